// The fixed texts of the report, for composing expected output in tests.
#pragma once

#include <string>

struct RangeBox {
  int min_lat = -90, max_lat = 90, min_long = -180, max_long = 180;
};

std::string trace_banner();
std::string report_head(const RangeBox& range = {});
std::string vor_head();
std::string ndb_head();
std::string vor_count_line(long long count);
std::string ndb_count_line(long long count);

// The whole text report around the given lines.
std::string report(const std::string& vor_lines, long long vor_count, const std::string& ndb_lines,
                   long long ndb_count, const RangeBox& range = {});

// A text field as printed: padded with blanks to 29 characters.
std::string field29(const std::string& text);

// One text-report line, without the newline the list adds.
std::string vor_line(const std::string& freq, const std::string& text, const std::string& lat,
                     const std::string& lon);
std::string ndb_line(const std::string& freq, const std::string& text, const std::string& lat,
                     const std::string& lon);
