// Where the export goes: standard output, or a file that is never written
// in place. The new content goes to a temporary file beside it, which is
// renamed over the file only once it is whole; on any failure, and when a
// signal ends the run, the temporary file is removed and the file stays as
// it was.
//
// One implementation per platform sits beside this header.
#pragma once

#include <cstdio>
#include <string>

struct ExportOutput {
  std::FILE* stream = nullptr;
  std::string path;       // the file to put in place; empty: written in place
  std::string temp_path;  // the file being written, until it is renamed
};

// Opens the output for path (empty: standard output, in binary mode: the
// formats' line ends are the same on every platform). A device or FIFO of
// that name is written in place. False with why.
bool open_export_output(const std::string& path, ExportOutput& output, std::string& error);

// Flushes and closes the output and, for a file, puts it in place. False
// with why; the file then stays as it was.
bool commit_export_output(ExportOutput& output, std::string& error);

// Gives up the output: the temporary file goes, the file stays as it was.
void abandon_export_output(ExportOutput& output);

// The platform's part, beside this header: the file's bytes onto the disk
// (0 or an errno), the temporary file renamed over the file (0 or why), and
// the temporary file removed.
int sync_to_disk(std::FILE* stream);
std::string rename_over(const std::string& from, const std::string& to);
void remove_file(const std::string& path);
void forget_temp(ExportOutput& output);
