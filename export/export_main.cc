// zendril-export: the navaids of world3.bgl for today's map, GIS and GPS
// tools. The same reading as zendril's, a new end for each navaid.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "escaped_text.h"
#include "export_options.h"
#include "export_output.h"
#include "reading.h"
#include "scenery_file_open.h"
#include "standard_output.h"
#include "station_export.h"

namespace {

constexpr int EXIT_EXPORTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

Listing listing;  // the reading's buffers, as zendril has them

// One line on standard error. Names and arguments come from the user or a
// file's author: their control bytes are shown, never sent to the terminal.
void say(const std::string& line) {
  std::fprintf(stderr, "zendril-export: %s\n", shown_in_message(line).c_str());
}

int usage_error(const std::string& problem) {
  say(problem);
  std::fputs("Try 'zendril-export --help'.\n", stderr);
  return EXIT_USAGE;
}

int failure(const std::string& subject, const std::string& why) {
  say(subject + ": " + why);
  return EXIT_FAILED;
}

// "2 records of unknown type and 1 station off the globe", or empty.
std::string passed_over(int64_t unknown, int64_t off_globe) {
  std::string text;
  if (unknown > 0)
    text = std::to_string(unknown) + (unknown == 1 ? " record" : " records") + " of unknown type";
  if (off_globe > 0) {
    if (!text.empty()) text += " and ";
    text += std::to_string(off_globe) + (off_globe == 1 ? " station" : " stations") +
            " off the globe";
  }
  return text;
}

int print_and_close(void (*print)(std::FILE*)) {
  print(stdout);
  int cause = 0;
  if (!close_standard_stream(cause))
    return failure("write error", std::strerror(cause != 0 ? cause : EIO));
  return EXIT_EXPORTED;
}

int export_navaids(const ExportOptions& options) {
  const char* label = options.input_label.c_str();
  const char* reason = "cannot open";
  std::FILE* stream = options.input.empty() ? open_scenery_file(label)
                                            : open_scenery_path(label, reason);
  if (stream == nullptr) {
    if (options.input.empty()) {
      // The lookup tries several names: say why the plain one did not open.
      std::FILE* plain = open_scenery_path(label, reason);
      if (plain != nullptr) std::fclose(plain);
    }
    return failure(label, reason);
  }

  ExportOutput output;
  std::string error;
  if (!open_export_output(options.output, stream, output, error)) {
    std::fclose(stream);
    return failure(options.output.empty() ? "standard output" : options.output, error);
  }
  std::unique_ptr<StationWriter> writer = options.format->make(output.stream, options);
  ExportCounts counts = export_stations(listing, stream, *writer, options, output.stream);
  if (counts.read_error != 0) {
    abandon_export_output(output);
    return failure(label, std::string("read error: ") + std::strerror(counts.read_error));
  }
  if (!writer->end(error)) {
    abandon_export_output(output);
    say(error);
    return EXIT_FAILED;
  }
  if (!commit_export_output(output, error)) {
    return failure(options.output.empty() ? "write error" : options.output, error);
  }
  std::string skipped = passed_over(counts.unknown_records, counts.off_globe);
  if (!skipped.empty()) say(std::string(label) + ": " + skipped + " passed over");
  return EXIT_EXPORTED;
}

}  // namespace

int main(int argc, char** argv) {
  (void)prepare_standard_output();
  ExportOptions options;
  std::string problem;
  if (!parse_export_command_line(argc, argv, options, problem)) return usage_error(problem);
  if (options.help) return print_and_close(print_export_help);
  if (options.version) return print_and_close(print_export_version);
  const ExportFormat& format = *options.format;
  if (format.check != nullptr && !format.check(options, problem)) return usage_error(problem);
  if (!format.draws_map && options.width_given)
    return usage_error(std::string("--width is the width of an svg or html map; ") + format.name +
                       " draws none");
  if (format.needs_path && options.output.empty())
    return usage_error(std::string("format '") + format.name + "' writes a file: give --output");
  return export_navaids(options);
}
