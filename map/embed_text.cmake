# Turns a text file into a C++ source defining it as a string:
#   cmake -DINPUT=file -DOUTPUT=file.cc -DNAME=SYMBOL -DHEADER=x.h -DCLOSING=</script -P embed_text.cmake
# A raw string holds it as it is; CLOSING is what must not appear in it
# (the end of the HTML element it goes into), nor the raw string's end.
file(READ ${INPUT} text)
set(delimiter "zendril_embedded")
string(FIND "${text}" ")${delimiter}\"" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the end of the raw string it is embedded as")
endif()
string(TOLOWER "${text}" lower)
foreach(forbidden "${CLOSING}" "<!--")
  string(FIND "${lower}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds ${forbidden}, which would change its HTML element")
  endif()
endforeach()
# The longest string literal compilers need to take (clang warns past it).
string(LENGTH "${text}" length)
if(length GREATER 65535)
  message(FATAL_ERROR "${INPUT} is ${length} bytes, more than one string literal holds")
endif()
file(WRITE ${OUTPUT}.new "// Made from ${INPUT} at build time.\n#include \"${HEADER}\"\n\nconst char ${NAME}[] = R\"${delimiter}(${text})${delimiter}\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
