// A stand-in for the few declarations of the Windows C runtime's <io.h> (and
// the two flags of its <fcntl.h>) that zendril's Windows files use; see
// windows.h beside it.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int _O_RDONLY = 0x0000;
constexpr int _O_BINARY = 0x8000;

int _open_osfhandle(intptr_t handle, int flags);
std::FILE* _fdopen(int fd, const char* mode);
int _close(int fd);
