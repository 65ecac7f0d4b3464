#include "run_listing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console_keyboard.h"
#include "scenery_file_open.h"
#include "standard_output.h"

namespace {

void print_trace_banner(const Settings& settings) {
  std::printf("\nZENDRIL  by Kovantel\n\nVersion: %s\n\n", VERSION_TEXT);
  std::printf("Input from file: %s\n", settings.input_name);
  // Nothing names an output file: the report goes to standard output.
  std::printf("Output to file : %s\n", "");
}

void print_report_banner(const Settings& settings) {
  std::fputs(
      " \n Output of ZENDRIL.EXE  version 1.0\n\n List of Navaids in FS5 file: WORLD3.BGL \n"
      " Compiled by Kovantel \n \n",
      stdout);
  std::printf("  Latitude Range : %4d to %4d\n", settings.min_lat, settings.max_lat);
  std::printf("  Longitude Range: %4d to %4d\n", settings.min_long, settings.max_long);
  std::fputs("\n", stdout);
}

// The list heads keep the carriage returns of the DOS original.
void print_list_head(const char* title) {
  std::printf(
      " =============================================================\n %s\r\n\r\n"
      " Freq    ID   Name                       Latitude   Longitude\n"
      " ------  ---- -------------------------  ---------  ----------\n",
      title);
}

}  // namespace

int run_listing(Listing& listing) {
  const Settings& settings = listing.settings;
  if (settings.trace) print_trace_banner(settings);

  std::FILE* stream = open_scenery_file(settings.input_name);
  if (stream == nullptr) {
    std::printf("Can't open file: %s\n", settings.input_name);
    return EXIT_CANNOT_OPEN;
  }
  start_reading(listing, stream);

  if (!settings.csv) {
    print_report_banner(settings);
    print_list_head("VOR LIST");
  }
  console_keyboard_start();
  read_vor_list(listing);
  if (!settings.csv) {
    std::printf("\n %lld VORs in list.\n\n", static_cast<long long>(listing.navaid.list_count));
    print_list_head("NDB LIST");
  }
  read_ndb_list(listing);
  if (!settings.csv)
    std::printf("\n %lld NDBs in list.\n", static_cast<long long>(listing.navaid.list_count));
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

int finish_output(int status) {
  int error = 0;
  if (close_standard_output(error)) return status;
  if (error != 0)
    std::fprintf(stderr, "zendril: write error: %s\n", std::strerror(error));
  else
    std::fputs("zendril: write error\n", stderr);
  return 1;
}
