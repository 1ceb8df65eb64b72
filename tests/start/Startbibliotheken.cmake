# The program must not load FFmpeg at its start: the libraries it names
# (DT_NEEDED) hold none of FFmpeg's, which opens on first use. Run as
# cmake -DPROGRAMM=<file> -P Startbibliotheken.cmake.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${PROGRAMM} OUTPUT_VARIABLE eintraege RESULT_VARIABLE ergebnis)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "readelf ${PROGRAMM}: ${ergebnis}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" benannt "${eintraege}")
list(LENGTH benannt anzahl)
if(anzahl EQUAL 0)
  message(FATAL_ERROR "${PROGRAMM} names no library: not a dynamically linked program?")
endif()
foreach(eintrag ${benannt})
  if(eintrag MATCHES "lib(avformat|avcodec|avutil|avdevice|avfilter|swresample|swscale)\\.so")
    message(FATAL_ERROR "${PROGRAMM} loads FFmpeg at its start: ${eintrag}")
  endif()
endforeach()
message(STATUS "${anzahl} libraries, none of FFmpeg's")
