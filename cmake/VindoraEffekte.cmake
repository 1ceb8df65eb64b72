# Build helpers for the GPU layer and the effect families.
#
# vindora_shader_einbetten(<target> <namespace> <file.glsl>...)
#   Embeds the .glsl files into the generated header "<namespace>_shader.h"
#   (namespace shader::<namespace>) on <target>'s include path. Rebuilt when
#   any of the files or the prelude changes.
#
# vindora_effektfamilie(<name> QUELLEN <file.cpp>... SHADER <file.glsl>...)
#   The library of one effect family in src/effekte/<name>/: its C++ and its
#   embedded shaders, linked to the GPU layer. The family's C++ defines
#   `void familie_<name>(Effektliste&)`, which adds its effects' factories.

set(VINDORA_SHADERWERKZEUG ${CMAKE_CURRENT_LIST_DIR}/ShaderWerkzeug.cmake)
set(VINDORA_QUELLWURZEL ${PROJECT_SOURCE_DIR}/src)

function(vindora_shader_einbetten ziel namensraum)
  set(dateien "")
  foreach(d IN LISTS ARGN)
    get_filename_component(a "${d}" ABSOLUTE)
    list(APPEND dateien "${a}")
  endforeach()
  set(kopf ${CMAKE_CURRENT_BINARY_DIR}/shader/${namensraum}_shader.h)
  string(REPLACE ";" "|" dateien_arg "${dateien}")
  add_custom_command(
    OUTPUT ${kopf}
    COMMAND ${CMAKE_COMMAND} -DMODUS=einbetten -DNAMENSRAUM=${namensraum} -DAUSGABE=${kopf}
            -DQUELLWURZEL=${VINDORA_QUELLWURZEL} "-DDATEIEN=${dateien_arg}" -P ${VINDORA_SHADERWERKZEUG}
    DEPENDS ${dateien} ${VINDORA_SHADERWERKZEUG} ${VINDORA_QUELLWURZEL}/gpu/shader/vorspann.glsl
    COMMENT "Embedding shaders of ${namensraum}"
    VERBATIM)
  target_sources(${ziel} PRIVATE ${kopf})
  target_include_directories(${ziel} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/shader)
endfunction()

function(vindora_effektfamilie name)
  cmake_parse_arguments(F "" "" "QUELLEN;SHADER" ${ARGN})
  set(ziel vindora_effekte_${name})
  add_library(${ziel} STATIC ${F_QUELLEN})
  target_include_directories(${ziel} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ziel} PUBLIC vindora_gpu)
  if(F_SHADER)
    vindora_shader_einbetten(${ziel} ${name} ${F_SHADER})
  endif()
  set_property(GLOBAL APPEND PROPERTY VINDORA_EFFEKTFAMILIEN ${name})
endfunction()
