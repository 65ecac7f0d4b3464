# Renders a manual page as plain ASCII text with CR LF line ends, to read
# the same in Notepad and with `type` in cmd.exe: no hyphenation and left
# adjusted, so that no word is broken across lines and no blanks are
# stretched; no bold or underlining by overstriking, no terminal escapes.
# The degree sign becomes a blank that never breaks, as in the report's own
# "45 59.00N". The text is for the Windows zip: the register windows set
# to 1 gives the page's words for the console and cmd.exe. Any groff
# warning, or any byte left that is not printable ASCII, fails the build.
set(prologue ${OUTPUT}.prologue)
file(WRITE ${prologue} ".nh\n.ad l\n.char \\[de] \\~\n.nr windows 1\n")
execute_process(
  COMMAND ${GROFF} -ww -man -Tascii -rHY=0 -P-c -P-b -P-u ${prologue} ${INPUT}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
file(REMOVE ${prologue})
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff failed on ${INPUT} (${result}):\n${warnings}")
endif()
string(REGEX MATCH "[^\n -~]" stray "${text}")
if(NOT stray STREQUAL "")
  message(FATAL_ERROR "the text of ${INPUT} holds a byte that is not printable ASCII")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
