# Renders the manual page as plain UTF-8 text: no bold by overstriking, no
# underlines, no terminal escapes.
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u ${INPUT}
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "groff failed on ${INPUT}: ${result}")
endif()
