# Compresses INPUT into OUTPUT as Debian has its documents: the highest
# level, with no file name or time stamp in the header (gzip -9n), so that
# the same input always gives the same bytes.
execute_process(
  COMMAND ${GZIP} -9 -n -c ${INPUT}
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${result}")
endif()
