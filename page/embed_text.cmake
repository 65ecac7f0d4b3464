# Turns a text file into a C++ source defining it as a string, and the
# text's SHA-256 as a content security policy names it ("sha256-" and the
# digest in base64):
#   cmake -DINPUT=file -DOUTPUT=file.cc -DNAME=SYMBOL -DHEADER=x.h [-DCLOSING=</script]
#         [-DHASH=ON] -P embed_text.cmake
# (with HASH, SYMBOL_HASH holds the hash).
# A raw string holds it as it is; CLOSING is what must not appear in it
# (the end of the HTML element it goes into), nor the raw string's end.
file(READ ${INPUT} text)
set(delimiter "zendril_embedded")
string(FIND "${text}" ")${delimiter}\"" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the end of the raw string it is embedded as")
endif()
if(CLOSING)
  string(TOLOWER "${text}" lower)
  foreach(forbidden "${CLOSING}" "<!--")
    string(FIND "${lower}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${INPUT} holds ${forbidden}, which would change its HTML element")
    endif()
  endforeach()
endif()
# The longest string literal compilers need to take (clang warns past it):
# a longer text is an array of its bytes and a zero byte, as a literal
# would be.
string(LENGTH "${text}" length)
if(length GREATER 65535)
  file(READ ${INPUT} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  set(definitions "const char ${NAME}[] = {\n${bytes}0};\n")
else()
  set(definitions "const char ${NAME}[] = R\"${delimiter}(${text})${delimiter}\";\n")
endif()
# Base64 of the digest's 32 bytes, three bytes (six hex digits) at a time.
string(SHA256 digest "${text}")
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(base64 "")
foreach(at RANGE 0 60 6)
  string(SUBSTRING "${digest}" ${at} 6 group)
  string(LENGTH "${group}" digits)
  if(digits EQUAL 4)
    set(group "${group}00")
  endif()
  math(EXPR bits "0x${group}")
  foreach(shift 18 12 6 0)
    math(EXPR index "(${bits} >> ${shift}) & 63")
    string(SUBSTRING "${alphabet}" ${index} 1 digit)
    string(APPEND base64 "${digit}")
  endforeach()
  if(digits EQUAL 4)
    string(SUBSTRING "${base64}" 0 43 base64)
    string(APPEND base64 "=")
  endif()
endforeach()

if(HASH)
  string(APPEND definitions "const char ${NAME}_HASH[] = \"sha256-${base64}\";\n")
endif()
file(WRITE ${OUTPUT}.new "// Made from ${INPUT} at build time.\n#include \"${HEADER}\"\n\n${definitions}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
