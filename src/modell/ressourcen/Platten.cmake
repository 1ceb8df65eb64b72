# Start records and example loops of the crate, made at build time by our own
# generator and compiled into the application's resources (top level ":/").
add_executable(vindora_plattenmacher ${CMAKE_CURRENT_LIST_DIR}/Plattenmacher.cpp)
target_link_libraries(vindora_plattenmacher PRIVATE vindora_kern)

# Must match the generator's table; it refuses to run otherwise.
set(PLATTEN_NAMEN
  "1 Schlagzeug 96 BPM.wav" "2 Bass 96 BPM.wav" "3 Gitarre 96 BPM.wav" "4 Beat 96 BPM.wav"
  "1-2 Schlagzeug 120 BPM.wav" "1-3 Halbes Tempo 96 BPM.wav"
  "2-2 Bass Achtel 96 BPM.wav" "2-3 Bass Oktaven 96 BPM.wav"
  "3-2 Orgel 96 BPM.wav" "3-3 Arpeggio 96 BPM.wav"
  "4-2 Klatschen 96 BPM.wav" "4-3 Shaker 96 BPM.wav")
set(PLATTEN_ORDNER ${CMAKE_CURRENT_BINARY_DIR}/platten)
set(PLATTEN_DATEIEN)
foreach(name IN LISTS PLATTEN_NAMEN)
  list(APPEND PLATTEN_DATEIEN "${PLATTEN_ORDNER}/${name}")
endforeach()

add_custom_command(OUTPUT ${PLATTEN_DATEIEN}
  COMMAND vindora_plattenmacher ${PLATTEN_ORDNER} ${PLATTEN_NAMEN}
  DEPENDS vindora_plattenmacher
  COMMENT "Platten der Plattenkiste"
  VERBATIM)

# A plain resource would become a 26 MB C++ source that takes longer to
# compile than the rest of the application; rcc patches the data straight
# into an object file instead. The object sits in the static library, so the
# crate code references its initialiser (Q_INIT_RESOURCE) to keep it linked.
set(PLATTEN_QRC ${CMAKE_CURRENT_BINARY_DIR}/vindora_platten.qrc)
set(PLATTEN_EINTRAEGE "")
foreach(name IN LISTS PLATTEN_NAMEN)
  string(APPEND PLATTEN_EINTRAEGE "    <file alias=\"${name}\">platten/${name}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${PLATTEN_QRC} CONTENT
  "<RCC>\n  <qresource prefix=\"/\">\n${PLATTEN_EINTRAEGE}  </qresource>\n</RCC>\n")
qt_add_big_resources(PLATTEN_OBJEKT ${PLATTEN_QRC})
target_sources(vindora_modell PRIVATE ${PLATTEN_OBJEKT})
