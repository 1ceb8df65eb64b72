# The model must not use Qt Widgets. vindora_ohne_widgets(<target>) makes the
# compiler refuse any Widgets header in that target's own sources: a folder
# holding every QtWidgets header name, once bare (<QWidget>) and once under
# QtWidgets/ (<QtWidgets/qwidget.h>), each an #error, comes first on the
# target's include path. It is searched as -I, ahead of Qt's -isystem
# folders, so it wins even if Widgets became reachable through some link.

set(VINDORA_OHNE_WIDGETS_ORDNER ${CMAKE_BINARY_DIR}/ohne-widgets)

function(vindora_ohne_widgets_ordner_machen)
  get_target_property(ordner Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(kopfordner "")
  foreach(o IN LISTS ordner)
    if(o MATCHES "/QtWidgets$" AND IS_DIRECTORY "${o}")
      set(kopfordner "${o}")
    endif()
  endforeach()
  if(NOT kopfordner)
    message(FATAL_ERROR "QtWidgets header folder not found in ${ordner}")
  endif()
  file(GLOB namen LIST_DIRECTORIES false RELATIVE "${kopfordner}" "${kopfordner}/*")
  list(LENGTH namen anzahl)
  if(anzahl LESS 100)
    message(FATAL_ERROR "Only ${anzahl} headers in ${kopfordner}: is that Qt Widgets?")
  endif()
  foreach(name IN LISTS namen)
    set(text "#error \"Qt Widgets in a widget-free target: <${name}> belongs in src/ansicht or src/selbsttest\"\n")
    file(CONFIGURE OUTPUT "${VINDORA_OHNE_WIDGETS_ORDNER}/${name}" CONTENT "${text}")
    file(CONFIGURE OUTPUT "${VINDORA_OHNE_WIDGETS_ORDNER}/QtWidgets/${name}" CONTENT "${text}")
  endforeach()
endfunction()
vindora_ohne_widgets_ordner_machen()

function(vindora_ohne_widgets ziel)
  target_include_directories(${ziel} BEFORE PRIVATE ${VINDORA_OHNE_WIDGETS_ORDNER})
endfunction()
