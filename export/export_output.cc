#include "export_output.h"

#include <cerrno>
#include <cstring>

#include "export_output_platform.h"
#include "standard_output.h"

namespace {

// Flushes and closes stream; 0, or the errno of the write that failed.
int close_written(std::FILE* stream, bool to_disk) {
  if (stream == standard_output_stream()) {
    int cause = 0;
    if (close_standard_stream(cause)) return 0;
    return cause != 0 ? cause : EIO;
  }
  // A flush of what is still buffered tries the write again and says why
  // it fails (ENOSPC for a full disk, not a bare I/O error).
  int cause = 0;
  if (!flush_stream(stream, cause) && cause == 0) cause = EIO;
  if (cause == 0 && to_disk) cause = sync_to_disk(stream);
  if (std::fclose(stream) != 0 && cause == 0) cause = errno != 0 ? errno : EIO;
  return cause;
}

}  // namespace

bool commit_export_output(ExportOutput& output, std::string& error) {
  bool in_place = output.temp_path.empty();
  int cause = close_written(output.stream, !in_place);
  output.stream = nullptr;
  if (cause != 0) {
    error = std::strerror(cause);
    abandon_export_output(output);
    return false;
  }
  if (in_place) return true;
  // Whole on the disk: now it takes the file's place.
  error = rename_over(output.temp_path, output.path);
  if (!error.empty()) {
    abandon_export_output(output);
    return false;
  }
  forget_temp(output);
  return true;
}

void abandon_export_output(ExportOutput& output) {
  if (output.stream != nullptr && output.stream != standard_output_stream())
    std::fclose(output.stream);
  output.stream = nullptr;
  if (!output.temp_path.empty()) remove_temp(output);
}
