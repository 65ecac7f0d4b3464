#include "run_listing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console_keyboard.h"
#include "scenery_file_open.h"
#include "standard_output.h"

namespace {

void print_trace_banner(TextOutput& out, const Settings& settings) {
  put_format(out, "\nZENDRIL  by Kovantel\n\nVersion: %s\n\n", VERSION_TEXT);
  put_format(out, "Input from file: %s\n", settings.input_name);
  // Nothing names an output file: the report goes to standard output.
  put_format(out, "Output to file : %s\n", "");
}

void print_report_banner(TextOutput& out, const Settings& settings) {
  put_string(out,
             " \n Output of ZENDRIL.EXE  version 1.0\n\n List of Navaids in FS5 file: WORLD3.BGL \n"
             " Compiled by Kovantel \n \n");
  put_format(out, "  Latitude Range : %4d to %4d\n", settings.min_lat, settings.max_lat);
  put_format(out, "  Longitude Range: %4d to %4d\n", settings.min_long, settings.max_long);
  put_string(out, "\n");
}

// The list heads keep the carriage returns of the DOS original.
void print_list_head(TextOutput& out, const char* title) {
  put_format(out,
             " =============================================================\n %s\r\n\r\n"
             " Freq    ID   Name                       Latitude   Longitude\n"
             " ------  ---- -------------------------  ---------  ----------\n",
             title);
}

}  // namespace

void set_up_reading(ZendrilRun& run, TextOutput& out) {
  const Settings& settings = run.settings;
  Listing& listing = run.listing;
  listing.source.notes = &out;
  listing.source.echo_skipped = settings.hex_dump;
  listing.notes.chains = settings.hex_dump;
  listing.notes.record_bytes = settings.hex_dump && !settings.csv;
  listing.notes.null_records = settings.trace;
  LineSink& lines = run.lines;
  lines.out = &out;
  lines.source = &listing.source;
  lines.box = {settings.min_lat, settings.max_lat, settings.min_long, settings.max_long};
  lines.csv = settings.csv;
  lines.hex_dump = settings.hex_dump;
  listing.sink = line_sink(lines);
}

int run_listing(ZendrilRun& run, TextOutput& out) {
  const Settings& settings = run.settings;
  Listing& listing = run.listing;
  if (settings.trace) print_trace_banner(out, settings);

  std::FILE* stream = open_scenery_file(settings.input_name);
  if (stream == nullptr) {
    put_format(out, "Can't open file: %s\n", settings.input_name);
    return EXIT_CANNOT_OPEN;
  }
  set_up_reading(run, out);
  start_reading(listing, stream);

  if (!settings.csv) {
    print_report_banner(out, settings);
    print_list_head(out, "VOR LIST");
  }
  console_keyboard_start(standard_output_allows_key_stop());
  run.lines.count = 0;
  read_vor_list(listing);
  if (!settings.csv) {
    put_format(out, "\n %lld VORs in list.\n\n", static_cast<long long>(run.lines.count));
    print_list_head(out, "NDB LIST");
  }
  run.lines.count = 0;
  read_ndb_list(listing);
  if (!settings.csv)
    put_format(out, "\n %lld NDBs in list.\n", static_cast<long long>(run.lines.count));
  console_keyboard_stop();

  // A failing disk reads as the end of the data, so the report above is
  // complete as far as it goes; the status must still not claim success.
  if (int error = finish_reading(listing); error != 0) {
    std::fprintf(stderr, "zendril: %s: read error: %s\n", settings.input_name,
                 std::strerror(error));
    return EXIT_READ_ERROR;
  }
  return EXIT_LISTED;
}

int finish_output(TextOutput& out, int status) {
  int error = 0;
  if (close_standard_output(out, error)) return status;
  if (error != 0)
    std::fprintf(stderr, "zendril: write error: %s\n", std::strerror(error));
  else
    std::fputs("zendril: write error\n", stderr);
  return 1;
}
