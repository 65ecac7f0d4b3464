#include "export_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "escaped_text.h"
#include "export_input.h"
#include "export_options.h"
#include "export_output.h"
#include "reading.h"
#include "scenery_file.h"
#include "scenery_file_open.h"
#include "scenery_stream.h"
#include "standard_output.h"
#include "station_export.h"

namespace {

std::FILE* messages = nullptr;  // where each entry point below says

// One line of the run's messages. Names and arguments come from the user or
// a file's author: their control bytes are shown, never sent to the terminal.
void say(const std::string& line) {
  std::fprintf(messages, "zendril-export: %s\n", shown_in_message(line).c_str());
}

int usage_error(const std::string& problem) {
  say(problem);
  std::fputs("Try 'zendril-export --help'.\n", messages);
  return EXIT_USAGE;
}

int failure(const std::string& subject, const std::string& why) {
  say(subject + ": " + why);
  return EXIT_FAILED;
}

// What the reading and the format passed over: "2 records of unknown type
// and 1 station off the globe", or empty.
std::string passed_over(const ExportCounts& counts, const StationWriter& writer) {
  std::vector<std::string> parts;
  auto count = [&](int64_t n, const char* one, const char* many) {
    if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
  };
  count(counts.repeats, "repeat of a record exported already",
        "repeats of records exported already");
  count(counts.overlapping, "record overlapping one read already",
        "records overlapping ones read already");
  count(counts.cut, "record cut short by the end of the file",
        "records cut short by the end of the file");
  count(counts.unknown_records, "record of unknown type", "records of unknown type");
  count(counts.chains_past_end, "chain past the end of the file",
        "chains past the end of the file");
  count(counts.off_globe, "station off the globe", "stations off the globe");
  if (std::string left_out = writer.passed_over(); !left_out.empty()) parts.push_back(left_out);
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 < parts.size() ? ", " : " and ";
    text += parts[i];
  }
  return text;
}

// Why a file held no navaid at all, as far as its shape tells.
std::string no_navaids(const ExportCounts& counts) {
  std::string text = "no navaids found";
  int64_t length = counts.file_length;
  if (length == 0) return text + ": the input is empty";
  if (length > 0 && length < HEADER_SIZE)
    return text + ": the input is " + std::to_string(length) + " bytes, shorter than the " +
           std::to_string(HEADER_SIZE) + "-byte header of a world3.bgl; is it one?";
  bool before_ndbs = length >= 0 && length <= static_cast<int64_t>(NDB_STRETCH_START);
  if (counts.chains == 0 && before_ndbs)
    return text + ": its VOR index is empty and it ends before the NDBs; is it a world3.bgl?";
  if (counts.chains > 0 && counts.chains_outside == counts.chains && before_ndbs)
    return text + ": all " + std::to_string(counts.chains) +
           " VOR chains start past the end of the file, which ends before the NDBs; is it a "
           "world3.bgl, or one cut short?";
  if (counts.chains_past_end > 0)
    return text + ": " + std::to_string(counts.chains_past_end) +
           (counts.chains_past_end == 1 ? " chain" : " chains") +
           " past the end of the file; is it cut short?";
  return text;
}

// The comparison's line: "against nav.dat.gz: 5461 matched, 11 moved, 31
// retuned, 75 renamed, 394 gone; 0 rows passed over".
std::string compared_line(const std::string& label, const ComparisonCounts& counts,
                          const TodayData& today) {
  std::string text = label + ": " + std::to_string(counts.matched) + " matched, " +
                     std::to_string(counts.moved) + " moved, " + std::to_string(counts.retuned) +
                     " retuned, " + std::to_string(counts.renamed) + " renamed, " +
                     std::to_string(counts.gone) + " gone";
  if (counts.not_compared > 0)
    text += ", " + std::to_string(counts.not_compared) + " not compared (it holds no " +
            (today.holds_vor   ? "NDB"
             : today.holds_ndb ? "VOR"
                               : "VOR or NDB") +
            ")";
  int64_t over = today.rows_passed_over;
  return text + "; " + std::to_string(over) + (over == 1 ? " row" : " rows") + " passed over";
}

// Today's data of --against, read whole and indexed; its stream is left
// open in `stream` for the output's check. False once said why.
bool read_against(const ExportOptions& options, const std::string& label, TodayData& today,
                  std::FILE*& stream) {
  std::string reason;
  stream = open_export_input(options.against, reason);
  if (stream == nullptr || !read_today_file(stream, today, reason)) {
    failure(label, reason);
    return false;
  }
  for (const std::string& note : today.notes) say(label + ":" + note);
  return true;
}

int print_and_close(void (*print)(std::FILE*)) {
  print(standard_output_stream());
  int cause = 0;
  if (!close_standard_stream(cause))
    return failure("write error", std::strerror(cause != 0 ? cause : EIO));
  return EXIT_EXPORTED;
}

}  // namespace

int export_navaids(const ExportOptions& options, std::FILE* messages_to) {
  messages = messages_to;
  const char* label = options.input_label.c_str();
  std::string reason;
  std::FILE* stream =
      options.input.empty() ? open_scenery_file(label) : open_export_input(options.input, reason);
  if (stream == nullptr) {
    if (options.input.empty()) {
      // The lookup tries several names: say why the plain one did not open.
      const char* why = "cannot open";
      std::FILE* plain = open_scenery_path(label, why);
      if (plain != nullptr) std::fclose(plain);
      reason = why;
    }
    return failure(label, reason);
  }

  // Measured at once: what the file holds is what it held when opened.
  int64_t length = stream_length(stream);
  // Today's data is read before the output is opened: it is an input too.
  TodayData today;
  TodayIndex index;
  std::FILE* against = nullptr;
  const std::string against_label = options.against == "-" ? STANDARD_INPUT_NAME : options.against;
  if (!options.against.empty()) {
    if (!read_against(options, against_label, today, against)) {
      if (against != nullptr) std::fclose(against);
      std::fclose(stream);
      return EXIT_FAILED;
    }
    index_today(today, index);
  }

  ExportOutput output;
  std::string error;
  // Standard input was read whole already: the file it came from is still
  // the input, which the output may not replace.
  std::FILE* input = options.input == "-" ? stdin : stream;
  bool opened = open_export_output(
      options.output, {input, options.against == "-" ? stdin : against}, output, error);
  if (against != nullptr) std::fclose(against);
  if (!opened) {
    std::fclose(stream);
    return failure(options.output.empty() ? "standard output" : options.output, error);
  }
  for (const std::string& left : output.left_before)
    say(left +
        ": a temporary file an earlier export left, ended before its end; remove it "
        "unless it is yours");
  std::unique_ptr<StationWriter> writer = options.format->make(output.stream, options);
  // The reading's buffers, as zendril has them: made here, not before main.
  Listing listing;
  ExportCounts counts = export_stations(listing, stream, length, *writer, options,
                                        options.against.empty() ? nullptr : &index);
  if (counts.read_error != 0) {
    abandon_export_output(output);
    return failure(label, std::string("read error: ") + std::strerror(counts.read_error));
  }
  if (counts.length_after != counts.file_length) {
    abandon_export_output(output);
    return failure(label, "changed size while it was read, from " +
                              std::to_string(counts.file_length) + " to " +
                              std::to_string(counts.length_after) + " bytes");
  }
  if (!writer->end(error)) {
    abandon_export_output(output);
    say(error);
    return EXIT_FAILED;
  }
  if (!commit_export_output(output, error)) {
    return failure(options.output.empty() ? "write error" : options.output, error);
  }
  std::string notice = writer->notice();
  if (!notice.empty()) say(notice);
  std::string skipped = passed_over(counts, *writer);
  if (counts.navaids == 0)
    say(std::string(label) + ": " + no_navaids(counts));
  else if (!skipped.empty())
    say(std::string(label) + ": " + skipped + " passed over");
  if (!options.against.empty()) say(compared_line(against_label, counts.compared, today));
  return EXIT_EXPORTED;
}

int prepare_export(int argc, char** argv, ExportOptions& options, std::FILE* messages_to) {
  messages = messages_to;
  std::string problem;
  if (!parse_export_command_line(argc, argv, options, problem)) return usage_error(problem);
  if (options.help || options.version) return EXPORT_GOES_ON;
  const ExportFormat& format = *options.format;
  if (format.check != nullptr && !format.check(options, problem)) return usage_error(problem);
  if (!format.draws_map && options.width_given)
    return usage_error(std::string("--width is the width of an svg or html map; ") + format.name +
                       " draws none");
  if (options.labels_given && std::string_view(format.name) != "svg")
    return usage_error(std::string("--labels chooses what an svg map's labels say; ") +
                       format.name + " has none to choose (the page's grow with its zoom)");
  if (format.needs_path && options.output.empty())
    return usage_error(std::string("format '") + format.name + "' writes a file: give --output");
  return EXPORT_GOES_ON;
}

int run_export(int argc, char** argv) {
  hold_standard_streams();
  (void)prepare_standard_output();
  ExportOptions options;
  if (int status = prepare_export(argc, argv, options, stderr); status != EXPORT_GOES_ON)
    return status;
  if (options.help) return print_and_close(print_export_help);
  if (options.version) return print_and_close(print_export_version);
  return export_navaids(options, stderr);
}
