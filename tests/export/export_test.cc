// zendril-export's reading through the real binary: the same stations as
// the report, the box and kind filters, the input file and standard input,
// each record once, what the input holds said, memory in bounds, and crafted
// files. Its command line, its output and each format's fields have files of
// their own beside this one and in tests/formats.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "export_runs.h"
#include "format_table.h"
#include "run_zendril.h"

namespace {

namespace fs = std::filesystem;

TEST(Export, TheSameStationsInTheSameOrderAsTheReport) {
  SceneryImage image = mixed_file();
  RunResult report = run_zendril(image, {"/E"});
  RunResult exported = run_zendril_export(image, {"-f", "csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::vector<std::vector<std::string>> listed;
  for (auto& record : csv_records(report.out))
    if (record[0] == "VOR" || record[0] == "NDB") listed.push_back(record);
  auto rows = export_rows(exported);
  ASSERT_EQ(rows.size(), 7u);
  ASSERT_EQ(rows.size(), listed.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["kind"], listed[i][0]);
    EXPECT_EQ(rows[i]["frequency_text"], listed[i][1]);
    EXPECT_EQ(rows[i]["ident"], trimmed(listed[i][2]));
    EXPECT_EQ(rows[i]["name"], trimmed(listed[i][3]));
  }
  EXPECT_EQ(rows[1]["ils"], "true");
  EXPECT_EQ(rows[0]["ils"], "false");
  EXPECT_EQ(rows[3]["name"], "DELTA \"Q\", X");
  // The readers' notes never enter the export: one line on stderr says
  // what was passed over.
  EXPECT_NE(report.out.find("Unknown record type: 07"), std::string::npos);
  EXPECT_EQ(exported.out.find("Unknown"), std::string::npos);
  EXPECT_EQ(exported.err,
            export_printed("zendril-export: world3.bgl: 1 record of unknown type passed over\n"));
}

TEST(Export, AStationBeyondNinetyDegreesIsNotOnTheGlobe) {
  SceneryImage image;
  chain(image, 0, 2000,
        {vor(5000857, 0, "N90 EXACTLY"), vor(5000858, 0, "OFF JUST"), vor(-5000858, 0, "OFF SOUTH"),
         vor(8388607, 0, "OFF FAR"), vor(-5000857, 0, "S90"), separator()});
  ndb_stretch(image, {ndb(0x52, 0x03, 5, 6000000, 0, "OFFN")});
  RunResult result = run_zendril_export(image, {"-f", "csv"});
  EXPECT_EQ(result.status, 0);
  auto rows = export_rows(result);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["latitude"], "90.000000");
  EXPECT_EQ(rows[1]["latitude"], "-90.000000");
  EXPECT_EQ(result.err,
            export_printed("zendril-export: world3.bgl: 4 stations off the globe passed over\n"));
  RunResult vors = run_zendril_export(image, {"-f", "csv", "--only", "vor"});
  EXPECT_EQ(vors.err,
            export_printed("zendril-export: world3.bgl: 3 stations off the globe passed over\n"));
}

TEST(Export, TheBoxIncludesItsEdgesAndMayCrossTheAntimeridian) {
  // Longitudes the raw scale holds exactly: 168.75 is 180 x 60/64.
  SceneryImage image =
      vors_at_longitudes({-180, -174.375, -168.75, -90, 0, 45, 90, 168.75, 174.375});
  const struct {
    std::string box, idents;
  } cases[] = {
      {"-90,90,-180,180", "V0 V1 V2 V3 V4 V5 V6 V7 V8 "},
      {"0,0,45,90", "V5 V6 "},
      {"0,10,45.000001,90", "V6 "},
      {"0.000001,10,-180,180", ""},
      {"-1,0,-90,-90", "V3 "},
      {"-5,5,168.75,-168.75", "V0 V1 V2 V7 V8 "},
      {"-5,5,174.375,-174.375", "V0 V1 V8 "},
      {"-5,5,170,-170", "V0 V1 V8 "},
      {"-5,5,180,-180", "V0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    RunResult result = run_zendril_export(image, {"-f", "csv", "--box", c.box});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(idents(result), c.idents);
  }
  EXPECT_EQ(idents(run_zendril_export(image, {"-fcsv", "--box=0,0,0,0"})), "V4 ");
}

TEST(Export, OnlyOneKind) {
  SceneryImage image = mixed_file();
  EXPECT_EQ(idents(run_zendril_export(image, {"-f", "csv", "--only", "vor"})),
            "ABCD ILS1 CHAR DELT ");
  EXPECT_EQ(idents(run_zendril_export(image, {"--only=ndb", "--format=csv"})), "NB LONG ZERO ");
  // KML has a folder for each kind asked for, also an empty one.
  RunResult kml = run_zendril_export(SceneryImage{}, {"-f", "kml"});
  EXPECT_NE(kml.out.find(
                "<Folder>\n<name>VOR</name>\n</Folder>\n<Folder>\n<name>NDB</name>\n</Folder>\n"),
            std::string::npos);
  RunResult ndbs = run_zendril_export(SceneryImage{}, {"-f", "kml", "--only", "ndb"});
  EXPECT_EQ(ndbs.out.find("<name>VOR</name>"), std::string::npos);
  EXPECT_NE(ndbs.out.find("<name>NDB</name>"), std::string::npos);
}

TEST(Export, TheInputFile) {
  SceneryImage image = mixed_file();
  // The default is found as zendril finds it, whatever its case.
  EXPECT_EQ(export_rows(run_zendril_export(image, {"-fcsv"}, named("WORLD3.BGL"))).size(), 7u);
  // A file given is opened as given.
  RunOptions elsewhere = named("sub.bgl");
  EXPECT_EQ(export_rows(run_zendril_export(image, {"-fcsv", "sub.bgl"}, elsewhere)).size(), 7u);
  const struct {
    std::vector<std::string> args;
    RunOptions options;
    std::string err;
  } failures[] = {
      {{}, no_file(), "zendril-export: world3.bgl: No such file or directory\n"},
      {{"none.bgl"}, {}, "zendril-export: none.bgl: No such file or directory\n"},
      {{}, directory_named("world3.bgl"), "zendril-export: world3.bgl: Is a directory\n"},
      // The lookup never waits on a FIFO; a FIFO given as FILE is read.
      {{}, fifo_named("world3.bgl"), "zendril-export: world3.bgl: not a regular file\n"},
  };
  for (const auto& f : failures) {
    if (export_under_wine()) break;  // the system's own words differ there
    SCOPED_TRACE(f.err);
    RunResult result = run_zendril_export(image, f.args, f.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, f.err);
  }
}

TEST(Export, ReadErrorEndsWithStatusOne) {
  if (export_under_wine()) GTEST_SKIP() << "no /proc under wine";
  RunResult result = run_zendril_export(SceneryImage{}, {}, symlink_to("/proc/self/mem"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zendril-export: world3.bgl: read error: Input/output error\n");
}

TEST(Export, AFileOnStandardInputIsReadAsAFile) {
  // Past the 64 MiB a pipe may bring: a file has no such limit.
  const SceneryImage image = mixed_file();
  RunOptions options;
  options.zeros_to = (size_t{64} << 20) + 4096;
  const RunResult named = run_zendril_export(image, {"-f", "csv", "world3.bgl"}, options);
  options.stdin_path = "world3.bgl";
  const RunResult result = run_zendril_export(image, {"-f", "csv", "-"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, named.out);
  EXPECT_EQ(result.err, export_printed("zendril-export: standard input: 1 record of unknown type "
                                       "passed over\n"));
}

TEST(Export, EachRecordIsExportedOnceHoweverManyChainsReachIt) {
  const SceneryImage many = many_stations();
  // The chain runs on over the NDB stretch, whose scan reads the VORs' bytes
  // as NDBs of their own, as zendril lists them.
  size_t ndbs = 0;
  for (auto& record : csv_records(run_zendril(many, {"/E"}).out)) ndbs += record[0] == "NDB";
  ASSERT_GT(ndbs, 2000u);
  // The most bytes one station takes, in the formats that have a bound of
  // their own; 1000 in any other.
  const std::map<std::string, size_t> per_station = {
      {"geojson", 400}, {"kml", 900}, {"gpx", 760}, {"csv", 200}};
  for (const ExportFormat* format : export_formats()) {
    if (format->draws_map) continue;  // the maps' own tests draw many stations
    SCOPED_TRACE(format->name);
    RunResult result = run_zendril_export(many, {"-f", format->name});
    EXPECT_EQ(result.status, 0);
    // 10,000 records once each: within a small multiple of the input.
    const auto bound = per_station.find(format->name);
    EXPECT_LT(result.out.size(),
              (10000 + ndbs) * (bound != per_station.end() ? bound->second : 1000));
    EXPECT_LT(result.out.size(), 32 * many.bytes.size());
  }
  auto rows = export_rows(run_zendril_export(many, {"-f", "csv"}));
  ASSERT_EQ(rows.size(), 10000u + ndbs);
  EXPECT_EQ(rows.front()["offset"], "2000");
  EXPECT_EQ(rows[9999]["offset"], std::to_string(2000 + 44 * 9999));
  EXPECT_EQ(rows[9999]["channel"], "0");  // the first channel that reached it
  EXPECT_EQ(rows[10000]["kind"], "NDB");

  // Chains that share their records, exactly counted: 195 channels, one
  // chain of 100 VORs that ends as it should.
  SceneryImage shared;
  Bytes records;
  const Bytes record = vor(4000000, -3000000, "SHRD SHARED"), end = separator();
  for (int i = 0; i < 100; ++i) records.insert(records.end(), record.begin(), record.end());
  records.insert(records.end(), end.begin(), end.end());
  place(shared, 2000, records);
  for (int channel = 0; channel < 195; ++channel) index_entry(shared, channel, 2000 - 0x80);
  RunResult result = run_zendril_export(shared, {"-f", "csv"});
  EXPECT_EQ(export_rows(result).size(), 100u);
  EXPECT_EQ(result.err,
            export_printed("zendril-export: world3.bgl: 19400 repeats of records exported "
                           "already passed over\n"));
  // zendril still lists what the index reaches: every channel's VORs.
  RunResult report = run_zendril(shared, {"/E"});
  size_t listed = 0;
  for (size_t at = report.out.find("SHRD"); at != std::string::npos;
       at = report.out.find("SHRD", at + 1))
    ++listed;
  EXPECT_EQ(listed, 19500u);
}

TEST(Export, WhatTheInputHoldsIsSaid) {
  SceneryImage text;
  const std::string passwd = "root:x:0:0:root:/root:/bin/bash\n";
  for (size_t i = 0; i < 30; ++i)
    place(text, static_cast<uint32_t>(i * passwd.size()), Bytes(passwd.begin(), passwd.end()));
  SceneryImage cut;  // the chains of a real file, the file cut at 5,000 bytes
  for (int channel = 0; channel < 144; ++channel) index_entry(cut, channel, 158426 + 44 * channel);
  truncate(cut, 5000);
  SceneryImage no_index;
  truncate(no_index, 3000);
  SceneryImage ends_in_a_chain;  // a VOR and then the end of the file
  chain(ends_in_a_chain, 0, 2000, {vor(4000000, -3000000, "LAST ONE")});
  chain(ends_in_a_chain, 1, 2044, {});
  SceneryImage zeros;
  truncate(zeros, kNdbStretchEnd);
  const std::string name = "zendril-export: world3.bgl: ";
  const struct {
    const char* what;
    const SceneryImage& image;
    std::string err;
  } cases[] = {
      {"an empty file", SceneryImage{}, name + "no navaids found: the input is empty\n"},
      {"a text file", text,
       name + "no navaids found: the input is 960 bytes, shorter than the 2000-byte header of a "
              "world3.bgl; is it one?\n"},
      {"a file cut short", cut,
       name + "no navaids found: all 144 VOR chains start past the end of the file, which ends "
              "before the NDBs; is it a world3.bgl, or one cut short?\n"},
      {"no VOR index", no_index,
       name + "no navaids found: its VOR index is empty and it ends before the NDBs; is it a "
              "world3.bgl?\n"},
      {"an index and NDB stretch of zeros", zeros, name + "no navaids found\n"},
      {"a chain that runs off the end", ends_in_a_chain,
       name + "2 chains past the end of the file passed over\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult result = run_zendril_export(c.image, {"-f", "csv"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, export_printed(c.err));
  }
}

TEST(Export, StandardInputAndPipesAreReadWhole) {
  const SceneryImage image = mixed_file();
  const std::string bytes = bytes_of(image);
  const std::string expected = run_zendril_export(image, {"-f", "csv"}).out;
  const std::string unknown = " 1 record of unknown type passed over\n";
  const std::string too_long =
      "zendril-export: standard input: longer than 64 MiB, the most read from a pipe or device\n";
  RunOptions piped;
  piped.stdin_piped = true;
  piped.stdin_bytes = bytes;
  RunResult from_pipe = run_zendril_export(image, {"-f", "csv", "-"}, piped);
  EXPECT_EQ(from_pipe.status, 0);
  EXPECT_EQ(from_pipe.out, expected);
  EXPECT_EQ(from_pipe.err, export_printed("zendril-export: standard input:" + unknown));
  RunResult nothing = run_zendril_export(image, {"-f", "csv", "-"});  // stdin is /dev/null
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(
      nothing.err,
      export_printed("zendril-export: standard input: no navaids found: the input is empty\n"));
  // The limit, and a byte past it.
  for (size_t length : {size_t{64} << 20, (size_t{64} << 20) + 1}) {
    SCOPED_TRACE(length);
    RunOptions big = piped;
    big.stdin_bytes = bytes + std::string(length - bytes.size(), '\0');
    RunResult result = run_zendril_export(image, {"-f", "csv", "-"}, big);
    if (length == size_t{64} << 20) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, expected);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, export_printed(too_long));
    }
  }
  if (export_under_wine()) return;
  // A FIFO given as FILE waits for its writer and is read whole.
  RunOptions fifo = fifo_named("feed.bgl");
  std::thread writer;
  fifo.before_run = [&](const std::string& dir) {
    writer = std::thread([path = dir + "/feed.bgl", &bytes] {
      int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
      close(fd);
    });
  };
  fifo.after_run = [&](const std::string&) { writer.join(); };
  RunResult from_fifo = run_zendril_export(image, {"-f", "csv", "feed.bgl"}, fifo);
  EXPECT_EQ(from_fifo.status, 0);
  EXPECT_EQ(from_fifo.out, expected);
  EXPECT_EQ(from_fifo.err, "zendril-export: feed.bgl:" + unknown);
  // So is a device, up to the limit.
  RunResult zero = run_zendril_export(image, {"/dev/zero"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.err,
            "zendril-export: /dev/zero: longer than 64 MiB, the most read from a pipe "
            "or device\n");
  // Standard input from the file -o names is still the input.
  RunOptions from_file;
  from_file.stdin_path = "world3.bgl";
  std::map<std::string, std::string> left;
  from_file.after_run = [&](const std::string& dir) { left = entries_of(dir); };
  RunResult same = run_zendril_export(image, {"-", "-f", "csv", "-o", "world3.bgl"}, from_file);
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err, "zendril-export: world3.bgl: is the input file\n");
  EXPECT_EQ(left, (std::map<std::string, std::string>{{"world3.bgl", bytes}}));
}

// The export's own high-water mark of memory, in KiB, from /proc (0: it
// is not running).
long export_high_water_kib(long pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code unknown;
  if (fs::read_symlink(proc + "/exe", unknown).filename() != "zendril-export") return 0;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct MemoryUse {
  long at_start = 0;  // KiB held before reading, waiting for its output to open
  long peak = 0;      // KiB held at the most
};

// Runs the export into a FIFO (-o export-fifo) and watches its memory: it opens
// its input, then waits for the FIFO's reader, which comes only once that
// moment's high-water mark is known; then the reader takes the export
// through to its end. A child's rusage would not do: it counts the test's
// own pages from before the exec, and a sanitizer build makes those as
// many as the bound.
// lay, when given, lays further bytes into the scratch directory before the
// run; meanwhile, when given, is called while the export waits for its reader.
MemoryUse export_memory_use(
    const SceneryImage& image, const std::vector<std::string>& args, RunResult& result,
    const std::function<void(const std::string& dir)>& lay = nullptr,
    const std::function<void(const std::string& dir)>& meanwhile = nullptr) {
  std::vector<std::string> to_fifo = args;
  to_fifo.insert(to_fifo.end(), {"-o", "export-fifo"});
  const std::string children = "/proc/self/task/" + std::to_string(gettid()) + "/children";
  MemoryUse use;
  std::thread watcher;
  RunOptions options;
  options.before_run = [&](const std::string& dir) {
    if (lay) lay(dir);
    const std::string fifo = dir + "/export-fifo";
    if (mkfifo(fifo.c_str(), 0644) != 0) std::abort();
    watcher = std::thread([&use, &meanwhile, children, dir, fifo] {
      long pid = 0;
      for (int tries = 0; pid == 0 && tries < 10000; ++tries) {
        std::ifstream list(children);
        for (long child; list >> child;)
          if (export_high_water_kib(child) > 0) pid = child;
        if (pid == 0) usleep(1000);
      }
      // Waiting in its open of the FIFO: what it holds stays as it is.
      for (int sample = 0; sample < 100; ++sample) {
        use.at_start = std::max(use.at_start, export_high_water_kib(pid));
        usleep(1000);
      }
      if (meanwhile) meanwhile(dir);
      // Read until the end, or until the export is gone without one.
      int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      pollfd wait_for{fd, POLLIN, 0};
      char chunk[65536];
      for (bool running = pid != 0; fd >= 0;) {
        const long now = export_high_water_kib(pid);
        use.peak = std::max(use.peak, now);
        if (poll(&wait_for, 1, 1) > 0) {
          if (read(fd, chunk, sizeof chunk) == 0) break;
        } else if (!running) {
          break;
        }
        running = now > 0;
      }
      if (fd >= 0) close(fd);
    });
  };
  options.after_run = [&](const std::string&) { watcher.join(); };
  result = run_zendril_export(image, to_fifo, options);
  use.peak = std::max(use.peak, use.at_start);
  return use;
}

TEST(Export, MemoryDoesNotGrowWithTheFile) {
  if (export_under_wine()) GTEST_SKIP() << "the child's peak is wine's under wine";
  const SceneryImage many = many_stations();
  for (const char* format : {"geojson", "kml"}) {
    SCOPED_TRACE(format);
    RunResult result;
    const MemoryUse use = export_memory_use(many, {"-f", format}, result);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_GT(use.at_start, 0) << "the export's memory was never seen";
    // What a program holds at its start (the C library's, a sanitizer's)
    // aside, a few megabytes at most.
    EXPECT_LT(use.peak - use.at_start, 6 * 1024)
        << "KiB at the peak of the run, " << use.at_start << " at its start";
  }
}

// Crafted files: records read twice by kind, overlapping chains, null runs
// of gigabytes, stations spread over a sparse file, and a file cut short.

// The kinds and identifiers of the stations zendril's /E lists, in order.
std::vector<std::string> listed_stations(const RunResult& report) {
  std::vector<std::string> listed;
  for (auto& record : csv_records(report.out))
    if (record[0] == "VOR" || record[0] == "NDB")
      listed.push_back(record[0] + " " + trimmed(record[2]));
  return listed;
}

std::vector<std::string> exported_stations(const RunResult& csv) {
  std::vector<std::string> exported;
  for (auto& row : export_rows(csv)) exported.push_back(row["kind"] + " " + row["ident"]);
  return exported;
}

// Lays pieces at offsets into the file at path, which runs on in zeros to
// length: gigabytes cost nothing on disk.
void lay_sparse(const std::string& path, uint64_t length,
                const std::vector<std::pair<uint64_t, Bytes>>& pieces) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(length)) != 0) std::abort();
  for (const auto& [at, bytes] : pieces)
    if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
        static_cast<ssize_t>(bytes.size()))
      std::abort();
  close(fd);
}

TEST(CraftedInput, AChainIntoTheNdbStretchLosesNoNdb) {
  // Channel 0 points at an NDB: zendril lists its bytes read as a VOR, then
  // the NDB itself. Both are stations of their own.
  SceneryImage image;
  ndb_stretch(image, {ndb(0x52, 0x03, 5, 2000000, -1000000, "NB   BEACON"), zeros(3), gap(),
                      ndb(0x50, 0x17, 0, -1000000, 2000000, "LW   LONGWAVE")});
  index_entry(image, 0, static_cast<int32_t>(kNdbStretchStart - 0x80));
  RunResult report = run_zendril(image, {"/E"});
  RunResult csv = run_zendril_export(image, {"-f", "csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(listed_stations(report).size(), 3u);
  EXPECT_EQ(exported_stations(csv), listed_stations(report));
  auto rows = export_rows(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["offset"], rows[1]["offset"]);  // one offset, two kinds
  EXPECT_EQ(rows[1]["name"], "BEACON");
  // Only NDBs asked for: the same NDBs.
  EXPECT_EQ(export_rows(run_zendril_export(image, {"-f", "csv", "--only=ndb"})).size(), 2u);
}

// 44 chains that start a byte apart on a stretch of 0x04 bytes: every byte
// starts a record of one of them.
SceneryImage chains_a_byte_apart() {
  SceneryImage image;
  for (int channel = 0; channel < 44; ++channel) index_entry(image, channel, 2000 + channel - 0x80);
  place(image, 2000, Bytes(160000, 0x04));
  return image;
}

TEST(CraftedInput, RecordsThatOverlapArePassedOverAndTheOutputStaysInProportion) {
  const SceneryImage image = chains_a_byte_apart();
  // Every format: at most 32 bytes for each byte of the input, beside a
  // fixed part of at most 4 MiB (the map's land, the page's script, and the
  // NDBs, whose bytes a chain may read as VORs too).
  for (const char* format : {"geojson", "kml", "gpx", "csv", "xplane", "svg", "html"}) {
    SCOPED_TRACE(format);
    uintmax_t size = 0;
    RunOptions options;
    options.after_run = [&size](const std::string& dir) { size = fs::file_size(dir + "/out"); };
    RunResult result = run_zendril_export(image, {"-f", format, "-o", "out"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_LE(size, 32 * image.bytes.size() + (4u << 20));
  }
  RunResult csv = run_zendril_export(image, {"-f", "csv"});
  auto rows = export_rows(csv);
  // Channel 0's records, back to back (the last cut short by the end of
  // the file), and the NDB stretch's.
  size_t vors = 0;
  for (auto& row : rows) vors += row["kind"] == "VOR";
  EXPECT_EQ(vors, 160000 / 44);
  const std::regex message(
      export_printed("zendril-export: world3.bgl: (\\d+) records overlapping ones read already, 1 "
                     "record cut short by the end of the file and 44 chains past the end of the "
                     "file passed over\n"));
  std::smatch count;
  ASSERT_TRUE(std::regex_match(csv.err, count, message)) << csv.err;
  EXPECT_GT(std::stol(count[1]), 150000);
}

TEST(CraftedInput, ChannelsOnOneNullChainOfGigabytesReadItOnce) {
  if (export_under_wine()) GTEST_SKIP() << "gigabytes through wine take too long";
  // 195 channels on one chain of nulls that runs to the end of a 2 GiB
  // sparse file: each channel read it again once, for minutes.
  SceneryImage image;
  for (int channel = 0; channel < 195; ++channel) index_entry(image, channel, 2000 - 0x80);
  RunOptions options;
  options.zeros_to = size_t{2} << 30;
  options.time_limit_ms = 40000;
  RunResult result = run_zendril_export(image, {"-f", "csv"}, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "zendril-export: world3.bgl: no navaids found: 195 chains past the end "
            "of the file; is it cut short?\n");
}

TEST(CraftedInput, MemoryFollowsTheStationsNotTheFile) {
  if (export_under_wine()) GTEST_SKIP() << "the child's peak is wine's under wine";
  // 16,384 VORs 64 KiB apart on one chain of nulls: a gigabyte of sparse file.
  constexpr int kStations = 16384;
  SceneryImage image;
  index_entry(image, 0, 2000 - 0x80);
  truncate(image, 2000);
  std::vector<std::pair<uint64_t, Bytes>> pieces;
  for (uint64_t i = 0; i < kStations; ++i)
    pieces.push_back({kNdbStretchEnd + (i << 16), vor(4000000, -3000000, "SPRD SPREAD")});
  const uint64_t end = kNdbStretchEnd + (uint64_t{kStations} << 16);
  pieces.push_back({end, separator()});
  RunResult result;
  const MemoryUse use = export_memory_use(
      image, {"-f", "csv"}, result,
      [&](const std::string& dir) { lay_sparse(dir + "/world3.bgl", end + 9, pieces); });
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_GT(use.at_start, 0) << "the export's memory was never seen";
  EXPECT_LT(use.peak - use.at_start, 6 * 1024)
      << "KiB at the peak of the run, " << use.at_start << " at its start";
}

TEST(CraftedInput, ARecordCutByTheEndOfTheFileIsCountedNotShown) {
  // The file ends 20 bytes into an NDB's name, and 30 into a VOR's record.
  SceneryImage image;
  ndb_stretch(image, {ndb(0x52, 0x03, 5, 2000000, -1000000, "NB   BEACON"), zeros(100),
                      ndb(0x50, 0x17, 0, -1000000, 2000000, "CUT  SHORT NAME")});
  truncate(image, kNdbStretchStart + 41 + 100 + 20);
  SceneryImage vor_cut;
  chain(vor_cut, 0, 2000, {vor(1000, 2000, "VVV  WHOLE"), vor(3000, 4000, "CCC  CUT")});
  truncate(vor_cut, 2000 + 44 + 30);
  const std::string name = "zendril-export: world3.bgl: ";
  const struct {
    const char* what;
    const SceneryImage& image;
    size_t listed, exported;
    std::string err;
  } cases[] = {
      {"an NDB", image, 2, 1, name + "1 record cut short by the end of the file passed over\n"},
      {"a VOR", vor_cut, 2, 1,
       name + "1 record cut short by the end of the file and 1 chain past the end of the file "
              "passed over\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listed_stations(run_zendril(c.image, {"/E"})).size(), c.listed);
    RunResult csv = run_zendril_export(c.image, {"-f", "csv"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(export_rows(csv).size(), c.exported);
    EXPECT_EQ(csv.err, export_printed(c.err));
    // No byte past the end shows as text: 0xFF is U+00A0 in CP437.
    EXPECT_EQ(run_zendril_export(c.image, {"-f", "geojson"}).out.find("\u00a0"), std::string::npos);
    EXPECT_EQ(run_zendril_export(c.image, {"-f", "kml"}).out.find("\xc2\xa0"), std::string::npos);
  }
}

TEST(CraftedInput, ARecordCutByTheEndOfAFileOfGigabytesIsCountedNotShown) {
  // The same cut VOR past 2 GiB, where a 32-bit file position cannot say the
  // file's length: the export measures it in 64 bits on every system.
  constexpr uint64_t kAt = (uint64_t{1} << 31) + 2000;
  SceneryImage image;
  index_entry(image, 0, static_cast<int32_t>(static_cast<uint32_t>(kAt - 0x80)));
  truncate(image, 2000);
  Bytes records = vor(1000, 2000, "VVV  WHOLE");
  const Bytes cut = vor(3000, 4000, "CCC  CUT");
  records.insert(records.end(), cut.begin(), cut.begin() + 30);
  RunOptions options;
  options.before_run = [&](const std::string& dir) {
    lay_sparse(dir + "/world3.bgl", kAt + 44 + 30, {{kAt, records}});
  };
  // zendril lists the cut VOR and, where the NDB stretch's nulls run on into
  // the chain, its bytes again as an NDB; the export leaves out the cut one.
  RunResult report = run_zendril(image, {"/E"}, options);
  RunResult csv = run_zendril_export(image, {"-f", "csv"}, options);
  EXPECT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> listed = listed_stations(report);
  ASSERT_EQ(listed.size(), 3u) << report.out;
  EXPECT_EQ(exported_stations(csv), (std::vector<std::string>{listed[0], listed[2]})) << csv.out;
  EXPECT_EQ(csv.err, export_printed("zendril-export: world3.bgl: 1 record cut short by the end of "
                                    "the file and 1 chain past the end of the file passed over\n"));
}

TEST(CraftedInput, AFileThatChangesSizeWhileReadFails) {
  if (export_under_wine()) GTEST_SKIP() << "no FIFO under wine";
  const SceneryImage image = mixed_file();
  const struct {
    const char* what;
    long long new_length;
  } cases[] = {{"cut short", 60000}, {"grown", 300000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The export measures its input, then waits for the reader of its
    // output; meanwhile the file changes.
    RunResult result;
    export_memory_use(image, {"-f", "csv"}, result, nullptr, [&](const std::string& dir) {
      fs::resize_file(dir + "/world3.bgl", static_cast<uintmax_t>(c.new_length));
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zendril-export: world3.bgl: changed size while it was read, from " +
                              std::to_string(image.bytes.size()) + " to " +
                              std::to_string(c.new_length) + " bytes\n");
  }
}

}  // namespace
