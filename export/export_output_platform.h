// The platform's part of the export's output, beside export_output.h and
// used only by export_output.cc.
#pragma once

#include <cstdio>
#include <string>

#include "export_output.h"

// The file's bytes onto the disk: 0 or an errno.
int sync_to_disk(std::FILE* stream);

// The temporary file renamed over the file: empty, or why not.
std::string rename_over(const std::string& from, const std::string& to);

// The temporary file removed, and no longer known to the signal handlers.
void remove_temp(ExportOutput& output);

// The temporary file is the file now: the handlers leave it be.
void forget_temp(ExportOutput& output);
