// The hologram's colour (8-bit RGB).
const vec3 HOLO_FARBE = vec3(90.0, 210.0, 255.0);
