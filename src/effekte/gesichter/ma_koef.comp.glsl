// The skin-match coefficients (one thread): switched on only with at least
// 30 mask pixels and 10 samples on each side.
layout(local_size_x = 1, local_size_y = 1) in;
layout(std430, binding = 1) readonly buffer Perzentile { float perz[]; };
layout(std430, binding = 2) readonly buffer Summen { uint summen[]; };
layout(std430, binding = 3) writeonly buffer Koeffizienten { float koef[]; };

void main() {
    if (!imGitter(ivec2(gl_GlobalInvocationID.xy))) return;
    koef[0] = 0.0;
    if (perz[0] < 30.0 || summen[0] < 10u || summen[6] < 10u) return;
    float na = float(summen[0]), nf = float(summen[6]);
    vec3 am = vec3(float(int(summen[1])) / na, 128.0 + float(int(summen[2])) / na, 128.0 + float(int(summen[3])) / na);
    vec3 fm = vec3(float(int(summen[7])) / nf, 128.0 + float(int(summen[8])) / nf, 128.0 + float(int(summen[9])) / nf);
    vec2 as = sqrt(max(vec2(float(summen[4]), float(summen[5])) / na - (am.yz - 128.0) * (am.yz - 128.0), 0.0));
    vec2 fs = sqrt(max(vec2(float(summen[10]), float(summen[11])) / nf - (fm.yz - 128.0) * (fm.yz - 128.0), 0.0));
    vec2 spanne = clamp(fs / max(as, vec2(1.0)), 0.6, 1.6);
    koef[0] = 1.0;
    koef[1] = clamp(fm.x / max(am.x, 1.0), 0.45, 1.6);
    koef[2] = am.x;
    koef[3] = am.y;
    koef[4] = am.z;
    koef[5] = fm.y;
    koef[6] = fm.z;
    koef[7] = spanne.x;
    koef[8] = spanne.y;
}
