#!/usr/bin/env python3
"""Round trip of the example: CSV -> world3_from_csv -> world3.bgl -> zendril /E.

Checks, in this order:
  1. the tool regenerates examples/world3.bgl byte for byte (tool and committed
     file never drift apart);
  2. an independent reading of the regenerated file (index, chains, NDB
     stretch, walked the way zendril walks them) finds exactly the stations
     the tool's manifest says it wrote, in the same order;
  3. every station written matches its source row (type, frequency,
     identifier, folded name, coordinates encoded independently here), every
     usable VOR of the list is written, and the NDBs written are the nearest
     ones to the default centre;
  4. zendril /E lists every station written, in file order, with its
     frequency, identifier, name and coordinate texts computed here from the
     raw values; each line has six fields; the text report's counts agree and
     a range box keeps just the stations inside it.

Without --zendril only steps 1-3 run.
"""

import argparse
import csv
import io
import math
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

HEADER_SIZE = 2000
VOR_INDEX_OFFSET = 0x81
VOR_CHANNELS = 195
NDB_START = 0x10779
NDB_END = 0x26ADA
VOR_NAME_WIDTH = 24
NDB_NAME_WIDTH = 23
CENTRE = (41.8594, -87.6081)  # the tool's default: Meigs Field, Chicago

VOR_TYPES = {"VOR", "VOR-DME", "VORTAC"}
NDB_TYPES = {"NDB", "NDB-DME"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def s24(data, at):
    v = data[at] | data[at + 1] << 8 | data[at + 2] << 16
    return v - 0x1000000 if v > 0x7FFFFF else v


# --- Reading the file the way zendril does ----------------------------------

def decode_bgl(data):
    """Returns the stations found, as tuples in listing order."""
    found = []
    header = data[:HEADER_SIZE].ljust(HEADER_SIZE, b"\0")
    for channel in range(VOR_CHANNELS):
        v = s24(header, VOR_INDEX_OFFSET + 5 * channel)
        if v == 0:
            continue
        pos = v + 0x80
        seen_vor = False
        while True:
            if pos >= len(data):
                fail("channel %d: chain runs off the end of the file" % channel)
                break
            t = data[pos]
            if t == 0x00:
                pos += 1
            elif t in (0x04, 0x05):
                size = 44 if t == 0x04 else 54
                rec = data[pos:pos + size]
                if len(rec) < size:
                    fail("channel %d: VOR record cut short at %d" % (channel, pos))
                    break
                found.append(("VOR", pos, channel, bytes(rec[15:44]),
                              s24(rec, 5), s24(rec, 8)))
                seen_vor = True
                pos += size
            elif t == 0x15:
                pos += 9
                if seen_vor:
                    break
            else:
                fail("channel %d: record type %02X at %d" % (channel, t, pos))
                break
    pos = NDB_START
    while pos < NDB_END:
        # The scan for a record start is not bounded by the end of the stretch.
        while pos < len(data) and data[pos] not in (0x04, 0x05):
            pos += 9 if data[pos] == 0x15 else 1
        if pos >= len(data):
            break
        rec = data[pos:pos + 41]
        if pos + 41 > NDB_END:
            fail("NDB record at %d runs past the end of the NDB stretch" % pos)
        found.append(("NDB", pos, bytes(rec[1:4]), bytes(rec[13:41]),
                      s24(rec, 4), s24(rec, 7)))
        pos += 41
    return found


# --- Independent encodings --------------------------------------------------

def fold(text):
    out = []
    for ch in text:
        if " " <= ch < "\x7f":
            out.append(ch)
        elif ch < " ":
            out.append(" ")
        else:
            base = [c for c in unicodedata.normalize("NFKD", ch) if " " <= c < "\x7f"]
            out.append(base[0] if base else "?")
    return "".join(out).replace('"', "'").upper()


def round_half_away(x):
    whole = math.trunc(x)
    if abs(x - whole) >= 0.5:
        whole += 1 if x > 0 else -1
    return whole


def encode(degrees, divisor_degrees, scale):
    raw = round_half_away(degrees / divisor_degrees * scale)
    return max(-8388608, min(8388607, raw))


def angle(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dp, dl = math.radians(lat2 - lat1), math.radians(lon2 - lon1)
    a = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * math.asin(math.sqrt(min(1.0, a)))


# --- How zendril prints -----------------------------------------------------

def coordinate_text(raw, divisor, span, threshold, letters):
    letter = letters[1] if raw < 0 else letters[0]
    deg = abs(raw) / divisor * span
    whole = int(deg)
    minutes = (deg - whole) * 60.0
    fmt = "%3d %2.2f%c" if minutes > threshold else "%3d  %2.2f%c"
    sign = -1 if raw < 0 else 1
    return fmt % (whole, minutes, letter), sign * whole


def latitude_text(raw):
    return coordinate_text(raw, 5000857.0, 90.0, 9.99, "NS")


def longitude_text(raw):
    return coordinate_text(raw, 8388608.0, 180.0, 9.9, "EW")


def vor_frequency_text(channel):
    khz = 108200 + 50 * channel
    return "%d.%02d" % (khz // 1000, khz % 1000 // 10)


def ndb_frequency_text(khz_text):
    whole, tenths = khz_text.split(".")
    return "%d.%s" % (int(whole), tenths)


def expected_lines(manifest):
    """zendril's /E fields for each station, with whole degrees for /R."""
    lines = []
    for m in manifest:
        lat, lat_deg = latitude_text(int(m["lat_raw"]))
        lon, lon_deg = longitude_text(int(m["lon_raw"]))
        ident = m["ident"].ljust(4)
        if m["kind"] == "VOR":
            freq = vor_frequency_text(int(m["channel"]))
            name = m["name"].ljust(VOR_NAME_WIDTH)
        else:
            freq = ndb_frequency_text(m["frequency_khz"])
            # The NDB field's last character lies past the record: a blank.
            name = m["name"].ljust(NDB_NAME_WIDTH) + " "
        lines.append(([m["kind"], freq, ident, name, lat, lon], lat_deg, lon_deg))
    return lines


# --- Checks -----------------------------------------------------------------

def check_against_file(found, manifest):
    if len(found) != len(manifest):
        fail("file holds %d stations, the manifest %d" % (len(found), len(manifest)))
    for f, m in zip(found, manifest):
        kind, pos = f[0], f[1]
        where = "%s row %s at %d" % (m["kind"], m["row"], int(m["offset"]))
        if kind != m["kind"] or pos != int(m["offset"]):
            fail("%s: the file has a %s at %d there" % (where, kind, pos))
            return
        text = f[3].decode("ascii", "replace")
        want = m["ident"].ljust(4) + " " + m["name"]
        width = VOR_NAME_WIDTH if kind == "VOR" else NDB_NAME_WIDTH
        want = want.ljust(5 + width)
        if text != want:
            fail("%s: text field %r, manifest says %r" % (where, text, want))
        if (f[4], f[5]) != (int(m["lat_raw"]), int(m["lon_raw"])):
            fail("%s: coordinates %d,%d in the file" % (where, f[4], f[5]))
        if kind == "VOR":
            if f[2] != int(m["channel"]):
                fail("%s: on channel %d" % (where, f[2]))
        else:
            b1, b2, b3 = f[2]
            bcd = "%X%02X.%d" % (b2, b1, b3)
            if ndb_frequency_text(bcd) != ndb_frequency_text(m["frequency_khz"]):
                fail("%s: frequency bytes %02X %02X %02X" % (where, b1, b2, b3))


def check_against_source(rows, manifest, tool_stdout):
    by_row = {i + 1: r for i, r in enumerate(rows)}
    written = set()
    for m in manifest:
        row = int(m["row"])
        r = by_row.get(row)
        where = "%s row %d (id %s)" % (m["kind"], row, m["id"])
        if r is None:
            fail(where + ": no such row in the CSV")
            continue
        written.add(row)
        types = VOR_TYPES if m["kind"] == "VOR" else NDB_TYPES
        width = VOR_NAME_WIDTH if m["kind"] == "VOR" else NDB_NAME_WIDTH
        khz = float(r["frequency_khz"])
        checks = [
            ("type", r["type"] in types, r["type"]),
            ("id", m["id"] == r["id"], r["id"]),
            ("frequency", float(m["frequency_khz"]) == khz, r["frequency_khz"]),
            ("ident", m["ident"] == fold(r["ident"]), r["ident"]),
            ("name", m["name"] == fold(r["name"])[:width], r["name"]),
            ("latitude", int(m["lat_raw"]) == encode(float(r["latitude_deg"]), 90.0, 5000857.0),
             r["latitude_deg"]),
            ("longitude", int(m["lon_raw"]) == encode(float(r["longitude_deg"]), 180.0, 8388608.0),
             r["longitude_deg"]),
        ]
        if m["kind"] == "VOR":
            checks.append(("channel", int(m["channel"]) == (khz - 108200) / 50, r["frequency_khz"]))
        for label, ok, source in checks:
            if not ok:
                fail("%s: %s differs from the source's %r" % (where, label, source))

    def usable(r):
        try:
            khz = float(r["frequency_khz"])
            lat, lon = float(r["latitude_deg"]), float(r["longitude_deg"])
        except ValueError:
            return False
        if not 1 <= len(fold(r["ident"])) <= 4 or abs(lat) > 90 or abs(lon) > 180:
            return False
        if r["type"] in VOR_TYPES:
            return 108200 <= khz <= 117900 and (khz - 108200) % 50 == 0
        return r["type"] in NDB_TYPES and 190 <= khz <= 1750

    vors = [i for i, r in by_row.items() if r["type"] in VOR_TYPES and usable(r)]
    missing = [i for i in vors if i not in written]
    if missing:
        fail("%d usable VORs not written, first row %d" % (len(missing), missing[0]))

    ndbs = [i for i, r in by_row.items() if r["type"] in NDB_TYPES and usable(r)]
    dist = {i: angle(CENTRE[0], CENTRE[1], float(by_row[i]["latitude_deg"]),
                     float(by_row[i]["longitude_deg"])) for i in ndbs}
    kept = [i for i in ndbs if i in written]
    dropped = [i for i in ndbs if i not in written]
    if len(kept) < 2000:
        fail("only %d NDBs written" % len(kept))
    if kept and dropped and max(dist[i] for i in kept) > min(dist[i] for i in dropped) + 1e-12:
        fail("an NDB left out is nearer to the centre than one written")

    m = re.search(r"left out (\d+) rows", tool_stdout)
    if not m or int(m.group(1)) != len(rows) - len(manifest):
        fail("tool reports %s left out, expected %d" %
             (m.group(1) if m else "nothing", len(rows) - len(manifest)))


def run_zendril(zendril, workdir, *switches):
    result = subprocess.run([zendril, *switches], cwd=workdir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        fail("zendril %s exited with %d" % (" ".join(switches), result.returncode))
    if result.stderr:
        fail("zendril %s wrote to stderr: %r" % (" ".join(switches), result.stderr[:200]))
    return result.stdout.decode("ascii", "replace")


def check_listing(zendril, workdir, expected, switches, want):
    out = run_zendril(zendril, workdir, *switches)
    got = list(csv.reader(io.StringIO(out, newline="")))
    label = "zendril " + " ".join(switches)
    bad = [(k, line) for k, line in enumerate(got) if len(line) != 6]
    if bad:
        fail("%s: %d lines without 6 fields, first line %d: %r" %
             (label, len(bad), bad[0][0] + 1, bad[0][1]))
    want_rows = [fields for fields, lat, lon in expected if want(lat, lon)]
    if got != want_rows:
        for k, (g, w) in enumerate(zip(got, want_rows)):
            if g != w:
                fail("%s: line %d is %r, expected %r" % (label, k + 1, g, w))
                break
        else:
            fail("%s: %d lines, expected %d" % (label, len(got), len(want_rows)))
    return len(want_rows)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--csv", required=True)
    ap.add_argument("--committed", required=True)
    ap.add_argument("--zendril")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as workdir:
        bgl = os.path.join(workdir, "world3.bgl")
        manifest_path = os.path.join(workdir, "manifest.csv")
        tool = subprocess.run([args.tool, args.csv, bgl, "--manifest", manifest_path],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if tool.returncode != 0:
            print(tool.stdout + tool.stderr)
            fail("world3_from_csv exited with %d" % tool.returncode)
            return 1
        print(tool.stdout, end="")

        with open(bgl, "rb") as f:
            data = f.read()
        with open(args.committed, "rb") as f:
            committed = f.read()
        if data != committed:
            first = next((k for k, (a, b) in enumerate(zip(data, committed)) if a != b),
                         min(len(data), len(committed)))
            fail("regenerated world3.bgl differs from %s (sizes %d and %d, first at byte %d);"
                 " remake it with the command in examples/README.md" %
                 (args.committed, len(data), len(committed), first))

        with open(manifest_path, newline="") as f:
            manifest = list(csv.DictReader(f))
        with open(args.csv, encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))

        check_against_file(decode_bgl(data), manifest)
        check_against_source(rows, manifest, tool.stdout)

        if args.zendril:
            expected = expected_lines(manifest)
            everything = check_listing(zendril=args.zendril, workdir=workdir,
                                       expected=expected, switches=["/E"],
                                       want=lambda lat, lon: True)
            check_listing(args.zendril, workdir, expected, ["/e/r40,45,-90,-80"],
                          lambda lat, lon: 40 <= lat <= 45 and -90 <= lon <= -80)
            report = run_zendril(args.zendril, workdir)
            vors = sum(1 for m in manifest if m["kind"] == "VOR")
            for count, what in ((vors, "VORs"), (everything - vors, "NDBs")):
                if "\n %d %s in list.\n" % (count, what) not in report:
                    fail("text report does not count %d %s" % (count, what))
            print("zendril lists all %d stations as written" % everything)

    if failures:
        print("%d failures" % len(failures))
        return 1
    print("round trip ok: %d stations" % len(manifest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
