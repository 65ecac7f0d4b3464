// The export's reading: the lists zendril reads, with the export's sink at
// the end of each navaid: a station, written in a format.
#pragma once

#include <cstdint>
#include <cstdio>

#include "comparison.h"
#include "reading.h"
#include "station_writer.h"

struct ExportCounts {
  int64_t navaids = 0;          // navaids the reading handed on, before any filter
  int64_t exported = 0;         // stations written
  int64_t repeats = 0;          // records reached again through another chain, passed over
  int64_t overlapping = 0;      // VOR records sharing bytes with one read before, passed over
  int64_t cut = 0;              // records the end of the file cuts short, passed over
  int64_t unknown_records = 0;  // chain records of a type no reader knows
  int64_t chains_past_end = 0;  // chains that ran into the end of the file
  int64_t off_globe = 0;        // stations whose latitude lies beyond 90 degrees
  int chains = 0;               // channels of the index with a chain
  int chains_outside = 0;       // of those, chains that start past the end of the file
  int64_t file_length = -1;     // the input's length in bytes when opened; -1: not known
  int64_t length_after = -1;    // and once read: another length says it changed meanwhile
  int read_error = 0;           // errno of the first failed read, or 0
  ComparisonCounts compared;    // with --against: the stations written, compared
};

// Reads every navaid of the open world3.bgl `stream` (and closes it), and
// hands each station that options select to writer, between its begin and
// the end of the reading; once the writer says its output failed, the
// reading stops. length is the file's length, as stream_length told it when
// the file was opened. listing must be fresh. There is no keyboard stop, and
// the readers' notes are only counted. With `against`, each station written
// is compared with today's.
//
// Each record is exported once, and none that overlaps another VOR: the
// stations are never more than the bytes of the file over 41, the shortest
// record. Each long run of null records is read once, however many chains
// meet it; the other records of a chain are read again by each channel that
// reaches them (at most 195 readings of them).
ExportCounts export_stations(Listing& listing, std::FILE* stream, int64_t length,
                             StationWriter& writer, const WriterOptions& options,
                             const TodayIndex* against = nullptr);
