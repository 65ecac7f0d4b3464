// Finding and opening world3.bgl in the current directory.
#pragma once

#include <cstdio>

// The scenery file both programs read unless told of another.
constexpr const char* INPUT_NAME = "world3.bgl";

// Opens `name` for binary reading: the exact name first, then a name that
// differs only in ASCII case (users copy WORLD3.BGL off DOS disks; on
// Windows the file system ignores case itself). Only a readable regular
// file counts: a directory or a device of that name is refused, and a FIFO
// is never waited on. Returns nullptr when none opens.
//
// One implementation per platform sits beside this header.
std::FILE* open_scenery_file(const char* name);

// Opens `path` exactly as given (any name, any folder) for binary reading,
// on the same terms: only a readable regular file. Returns nullptr with why
// in `reason` when it does not open.
std::FILE* open_scenery_path(const char* path, const char*& reason);
