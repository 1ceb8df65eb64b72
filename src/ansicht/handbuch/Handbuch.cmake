# The two manuals, made at build time by our own small tool from the text
# sources beside it, next to the program (where the manual lookup finds
# them in the build tree) and installed to share/vindora.
add_executable(vindora_handbuchmacher ${CMAKE_CURRENT_LIST_DIR}/Handbuchmacher.cpp)
target_link_libraries(vindora_handbuchmacher PRIVATE vindora_ansicht vindora_gpu Qt6::Gui)

set(HANDBUCH_DATEIEN)
foreach(fall "de;Vindora-Handbuch;Vindora-Handbuch" "en;Vindora-Manual;Vindora Manual")
  list(GET fall 0 sprache)
  list(GET fall 1 name)
  list(GET fall 2 titel)
  set(quelle ${CMAKE_CURRENT_LIST_DIR}/handbuch-${sprache}.txt)
  set(pdf ${VINDORA_HANDBUCH_ORDNER}/${name}.pdf)
  add_custom_command(OUTPUT ${pdf}
    COMMAND vindora_handbuchmacher ${quelle} ${pdf} ${titel}
    DEPENDS vindora_handbuchmacher ${quelle}
    COMMENT "Handbuch ${name}.pdf"
    VERBATIM)
  list(APPEND HANDBUCH_DATEIEN ${pdf})
endforeach()
add_custom_target(vindora_handbuch ALL DEPENDS ${HANDBUCH_DATEIEN})
install(FILES ${HANDBUCH_DATEIEN} DESTINATION share/vindora)
