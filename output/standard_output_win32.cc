#include "standard_output.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

// The Windows C runtime writes each print call to a file, pipe or device at
// once: a system call per line, and a failure that ferror remembers without
// its cause. Only the console keeps that, so that lines show as they come.
// Standard output stays in text mode: each newline leaves as CR LF, as the
// DOS program wrote it.
bool prepare_standard_output() {
  DWORD mode = 0;
  if (GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode)) return true;
  std::setvbuf(stdout, nullptr, _IOFBF, 16384);
  return false;
}
