#!/usr/bin/env python3
"""zendril-export's SVG map as real consumers take it.

xmllint reads the map of the bundled example, of boxes of it, and of
fixtures whose station names and file name hold every byte. Every station
of the GeoJSON export is drawn once, in the same order, at the place the
projection gives it (Web Mercator, cut at its limit), with its fields in its title and attributes. rsvg-convert draws maps
of chosen boxes, and the pixels are checked: each station's colour at its
place, the sea at 30 N 40 W, land at 38 N 98 W, close in the coast within
2 px of the 1:10m land's points and Lake Michigan's shore within 2 px of
GSHHG's, the Alps' seven large lakes water, and no coast along the 180th
meridian where Natural Earth cuts an island. The example's map stays under 2 MB as SVG
and 2.8 MB as HTML (which holds the 1:50m outlines too), a box's under 0.5
MB as SVG and 1 MB as HTML (which may hold the 1:10m land of its box).
"""
import collections
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

from map_checks import (
    ALPS_BOX, ALPS_LAKES, check, COAST_10M, COAST_10M_BOX, dm_value, Export, LAKE_MICHIGAN,
    LAKE_MICHIGAN_BOX, LAND, longitude_span, mercator, TAVEUNI_BOX, TAVEUNI_ON_MERIDIAN,
    map_height, mercator_latitude, MORSE, parse_arguments, projected, SEA, summary,
    symbol_kind, write_fixtures)

SVG = "{http://www.w3.org/2000/svg}"
KIND_WORDS = {"VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB"}
# The map's colours: the dot at the heart of each symbol, the sea, the land.
DOT = {"VOR": (0x1A, 0x5F, 0xB4), "VOR-ILS": (0x0B, 0x7D, 0x41), "NDB": (0xA4, 0x23, 0x7F)}
# The page of a wide view carries the 1:50m outlines too, within 0.8 MB.
MOST_BYTES = {"svg": 2_000_000, "html": 2_800_000}
# A box's map, with the 1:10m land where it is drawn or zoomed into:
# Europe, the Great Lakes, the Alps, a degree round Chicago.
BOX_MOST_BYTES = {"svg": 500_000, "html": 1_000_000}
BUDGET_BOXES = [(35, 60, -10, 30), (38, 50, -93, -75), (45, 48, 5, 12), (41.4, 42.4, -88.2, -86.9)]


def xmllint(path, what):
    run = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True,
                         errors="replace")
    check(run.returncode == 0 and run.stderr == "", "xmllint takes %s: %s" % (what, run.stderr[:500]))


# --- the map ---------------------------------------------------------------

def map_frame(root):
    frame = root.find(SVG + "svg")
    view_box = [float(v) for v in frame.get("viewBox").split()]
    box = tuple(float(frame.get("data-" + side)) for side in ("south", "north", "west", "east"))
    return frame, box, view_box[2], view_box[3], float(frame.get("y"))


def same_position(text, latitude, longitude):
    """The title's position is the station's, to the hundredth of a minute
    it shows (the GeoJSON's six decimals may round the other way)."""
    parts = text.split(" ")
    if len(parts) != 2:
        return False
    values = [dm_value(p) for p in parts]
    if None in values:
        return False
    for part, value, sides in ((parts[0], latitude, "SN"), (parts[1], longitude, "WE")):
        if part[-1] in sides and part[-1] != sides[value > 0]:
            return False
    return abs(values[0] - latitude) * 60 < 0.0051 and abs(values[1] - longitude) * 60 < 0.0051


def drawing_order(symbols, features):
    """The symbols' features, and whether the symbols come in the order the
    map draws them: the stations of clusters first (NDBs, then VORs),
    whose marks stand for them, then NDBs, then VORs over them, each in the
    export's order."""
    index = {str(f["properties"]["offset"]): i for i, f in enumerate(features)}
    order = [index.get(s.get("data-offset"), -1) for s in symbols]
    if -1 in order or len(set(order)) != len(order):
        return None, False

    def group(symbol, i):
        ndb = features[i]["properties"]["kind"] == "NDB"
        if symbol.get("{http://www.w3.org/1999/xlink}href").endswith(("-in", "-lead")):
            return 0 if ndb else 1
        return 2 if ndb else 3

    keys = [(group(s, i), i) for s, i in zip(symbols, order)]
    return [features[i] for i in order], keys == sorted(keys)


def check_stations(svg_path, features, box, what):
    """Every station of the GeoJSON, once, at its place, in drawing order."""
    root = ET.parse(svg_path).getroot()
    frame, view, width, height, _ = map_frame(root)
    if box is not None:
        check(all(abs(a - b) < 1e-6 for a, b in zip(view, box)), "%s: the view is the box" % what)
    else:
        box = view
    expected_height = map_height(box, width)
    check(abs(height - max(1, round(expected_height))) < 1e-9,
          "%s: the map is %s high, conformal (%s)" % (what, height, expected_height))
    symbols = [u for u in frame.iter(SVG + "use") if u.get("data-ident") is not None]
    if not check(len(symbols) == len(features),
                 "%s: %d symbols for %d stations" % (what, len(symbols), len(features))):
        return symbols
    drawn, in_order = drawing_order(symbols, features)
    if not check(drawn is not None and in_order, "%s: each station once, in drawing order" % what):
        return symbols
    worst = 0
    for symbol, feature in zip(symbols, drawn):
        p = feature["properties"]
        longitude, latitude = feature["geometry"]["coordinates"]
        kind = symbol_kind(p)
        check(symbol.get("data-ident") == p["ident"], "%s: ident %r" % (what, p["ident"]))
        check(symbol.get("data-kind") == kind, "%s: %s is a %s" % (what, p["ident"], kind))
        unit = "kHz" if p["kind"] == "NDB" else "MHz"
        check(symbol.get("data-name") == p["name"] and
              symbol.get("data-frequency") == "%s %s" % (p["frequency_text"], unit),
              "%s: %s carries its name and frequency" % (what, p["ident"]))
        check(abs(float(symbol.get("data-latitude")) - latitude) < 5e-7 and
              abs(float(symbol.get("data-longitude")) - longitude) < 5e-7,
              "%s: %s carries its position" % (what, p["ident"]))
        check(symbol.get("data-channel") == (None if p["channel"] is None else str(p["channel"])) and
              symbol.get("data-offset") == str(p["offset"]),
              "%s: %s carries its channel and offset" % (what, p["ident"]))
        x, y = projected(box, width, height, latitude, longitude)
        worst = max(worst, abs(float(symbol.get("x")) - x), abs(float(symbol.get("y")) - y))
        lines = symbol.find(SVG + "title").text.split("\n")
        want = [p["ident"] + " " + p["name"], "%s %s %s" % (KIND_WORDS[kind], p["frequency_text"], unit)]
        check(lines[:2] == want, "%s: title %r, not %r" % (what, lines, want))
        check(len(lines) == 3 and same_position(lines[2], latitude, longitude),
              "%s: title %r places it at %s, %s" % (what, lines, latitude, longitude))
    check(worst < 0.02, "%s: every symbol within 0.02 px of its place (worst %.4f)" % (what, worst))
    return symbols


# --- pixels -----------------------------------------------------------------

def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB(A) PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at = 8
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    step = 4 if colour == 6 else 3
    stride = width * step
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, step)])
        previous = line
    return width, height, rows


def render(svg_path):
    png = svg_path + ".png"
    run = subprocess.run(["rsvg-convert", "-o", png, svg_path], capture_output=True, text=True)
    check(run.returncode == 0, "rsvg-convert draws %s: %s" % (svg_path, run.stderr))
    return read_png(png)


def exactly(pixel, colour):
    return all(abs(a - b) <= 2 for a, b in zip(pixel, colour))


def under_graticule(pixel, colour):
    """colour, or colour darkened by a graticule line over it (16% black at most)."""
    return all(b * 0.82 - 2 <= a <= b + 2 for a, b in zip(pixel, colour))


def check_pixels(exporter, source, box, what, stations=(), sea=(), land=()):
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    frame, view, width, height, top = map_frame(root)
    png_width, png_height, rows = render(svg)
    check(png_width == round(width), "%s: drawn %d wide" % (what, png_width))

    def pixel(latitude, longitude):
        x, y = projected(view, width, height, latitude, longitude)
        return rows[int(y + top)][int(x)]

    for feature in exporter.stations(source, box):
        p = feature["properties"]
        if stations and p["ident"] not in stations:
            continue
        longitude, latitude = feature["geometry"]["coordinates"]
        kind = symbol_kind(p)
        got = pixel(latitude, longitude)
        check(exactly(got, DOT[kind]), "%s: %s %s drawn in %s, not %s" % (what, kind, p["ident"], got, DOT[kind]))
    for latitude, longitude in sea:
        got = pixel(latitude, longitude)
        check(under_graticule(got, SEA), "%s: sea at %s, %s: %s" % (what, latitude, longitude, got))
    for latitude, longitude in land:
        got = pixel(latitude, longitude)
        check(under_graticule(got, LAND), "%s: land at %s, %s: %s" % (what, latitude, longitude, got))


def check_conformal(exporter, source, box, what, latitudes):
    """As rsvg draws the map of a box: the stations' centres, found by their
    kind's colour in the pixels, give a degree of longitude cos(latitude)
    of a degree of latitude at the view's middle and the other latitudes
    given, within 2%: shapes hold at every place, not at one parallel."""
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    frame, view, width, height, top = map_frame(root)
    _, _, rows = render(svg)
    centres = []
    symbols = [u for u in frame.iter(SVG + "use") if u.get("data-ident") is not None and
               not u.get("{http://www.w3.org/1999/xlink}href").endswith(("-in", "-lead"))]
    places = {str(f["properties"]["offset"]): f for f in exporter.stations(source, box)}
    for symbol in symbols:
        feature = places.get(symbol.get("data-offset"))
        if feature is None:
            continue
        colour = DOT[symbol_kind(feature["properties"])]
        x, y = projected(view, width, height, *reversed(feature["geometry"]["coordinates"]))
        # Within 3 px: the symbol's own dot, and no cluster's edge (6 px
        # off at the nearest).
        found = [(px, py) for py in range(int(y + top) - 3, int(y + top) + 4)
                 for px in range(int(x) - 3, int(x) + 4)
                 if 0 <= py < len(rows) and 0 <= px < width and exactly(rows[py][px], colour) and
                 math.hypot(px + 0.5 - x, py + 0.5 - y - top) <= 3]
        if found:
            centres.append((feature["geometry"]["coordinates"], sum(p[0] for p in found) / len(found),
                            sum(p[1] for p in found) / len(found)))
    # Each station against the one half the list on, by longitude and,
    # within 2 degrees of the latitude measured at, by latitude.
    centres.sort(key=lambda c: c[0][0])
    half = len(centres) // 2
    across = [abs((b[1] - a[1]) / (b[0][0] - a[0][0])) for a, b in zip(centres, centres[half:])
              if abs(b[0][0] - a[0][0]) > 2]
    for latitude in latitudes:
        near = sorted((c for c in centres if abs(c[0][1] - latitude) < 2), key=lambda c: c[0][1])
        half = len(near) // 2
        down = [abs((b[2] - a[2]) / (b[0][1] - a[0][1])) for a, b in zip(near, near[half:])
                if abs(b[0][1] - a[0][1]) > 1]
        if not check(len(across) > 3 and len(down) > 3,
                     "%s: stations to measure by at %s N: %d, %d" % (what, latitude, len(across), len(down))):
            continue
        ratio = sorted(across)[len(across) // 2] / sorted(down)[len(down) // 2]
        want = math.cos(math.radians(latitude))
        check(abs(ratio / want - 1) < 0.02, "%s: at %s N a degree of longitude is %.4f of one of latitude, want %.4f"
              % (what, latitude, ratio, want))


# A cluster's mark: a disc of this radius, its edge this wide; a whole
# symbol's ink reaches SYMBOL_INK from its centre, and whole symbols and
# clusters lie at least SYMBOL_SPACING apart.
CLUSTER_RADIUS = 5
CLUSTER_LINE = 1.2
SYMBOL_INK = 5.95
SYMBOL_SPACING = 11


def cluster_text(count):
    return str(count) if count < 1000 else "%dk" % (count // 1000)


def check_clusters(exporter, source, box, what, least=1, least_mixed=0):
    """As rsvg draws the map: every station drawn whole or counted in one
    cluster, whose mark (a disc with its count) lies at one of its
    stations, clear of every symbol's ink and every other mark, with its
    edge in its kind's colour and the map hidden under it. Returns how
    many clusters there are."""
    xlink = "{http://www.w3.org/1999/xlink}href"
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    frame, _, _, _, top = map_frame(root)
    uses = [u for u in frame.iter(SVG + "use") if u.get("data-ident") is not None]
    whole = [u for u in uses if not u.get(xlink).endswith(("-in", "-lead"))]
    counted = [u for u in uses if u.get(xlink).endswith(("-in", "-lead"))]
    group = next((g for g in frame.iter(SVG + "g") if g.get("id") == "clusters"), None)
    clusters = [] if group is None else [g for g in group if g.get("data-cluster") is not None]
    counts = [int(g.get("data-cluster")) for g in clusters]
    check(len(clusters) >= least and sum(counts) == len(counted) and all(c >= 2 for c in counts),
          "%s: %d clusters count the %d stations not drawn whole (%d), each two or more"
          % (what, len(clusters), len(counted), sum(counts)))
    # Each ident that is one station's: whether it is an NDB's.
    idents = collections.Counter(u.get("data-ident") for u in uses)
    family = {u.get("data-ident"): u.get("data-kind") == "NDB" for u in uses if idents[u.get("data-ident")] == 1}
    wrong_kinds = []
    in_place = {(u.get("x"), u.get("y")): u for u in counted if u.get(xlink).endswith("-lead")}
    check(len(in_place) == len(clusters), "%s: a station for each cluster's mark to stand at" % what)
    marks = []
    for g in clusters:
        mark = g.find(SVG + "use")
        text = g.find(SVG + "text")
        lead = in_place.get((mark.get("x"), mark.get("y")))
        shape = mark.get(xlink)[1:]
        mixed = shape.endswith("-mixed")
        kind = shape[:-len("-cluster-mixed" if mixed else "-cluster")]
        check(lead is not None and {"vor": "VOR", "ils": "VOR-ILS", "ndb": "NDB"}[kind] == lead.get("data-kind"),
              "%s: the cluster at %s, %s lies at a station of its kind" % (what, mark.get("x"), mark.get("y")))
        check(text.text == cluster_text(int(g.get("data-cluster"))),
              "%s: a cluster of %s says %r" % (what, g.get("data-cluster"), text.text))
        title = g.find(SVG + "title").text
        check(title.startswith("%s stations:" % g.get("data-cluster")), "%s: its title %r" % (what, title))
        # Where the title names them all, and each ident is one station's:
        # a mark of both VORs and NDBs just where it holds both.
        named = title.split(":", 1)[1].split()
        if len(named) == int(g.get("data-cluster")) and all(n in family for n in named):
            both = len({family[n] for n in named}) == 2
            if both != shape.endswith("-mixed"):
                wrong_kinds.append((title, shape))
        marks.append((float(mark.get("x")), float(mark.get("y")), kind, mixed))
    check(not wrong_kinds, "%s: a cluster's edge says whether it holds both VORs and NDBs (%d do not: %s)"
          % (what, len(wrong_kinds), wrong_kinds[:2]))
    # Clear of each other and of the symbols' ink, by their places.
    centres = [(float(u.get("x")), float(u.get("y"))) for u in whole] + [m[:2] for m in marks]
    cells = {}
    for i, (x, y) in enumerate(centres):
        cells.setdefault((x // SYMBOL_SPACING, y // SYMBOL_SPACING), []).append(i)
    near = 0
    for i, (x, y, *_) in enumerate(marks):
        me = len(whole) + i
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for j in cells.get((x // SYMBOL_SPACING + dx, y // SYMBOL_SPACING + dy), []):
                    if j != me and math.hypot(centres[j][0] - x, centres[j][1] - y) < CLUSTER_RADIUS + SYMBOL_INK - 1e-9:
                        near += 1
    check(near == 0, "%s: no cluster's mark reaches another mark or a symbol's ink (%d do)" % (what, near))
    # The marks as rsvg draws them: the edge in its kind's colour, the map
    # hidden under the disc.
    _, _, rows = render(svg)
    colours = {"vor": DOT["VOR"], "ils": DOT["VOR-ILS"], "ndb": DOT["NDB"]}
    # Those whole within the map (the degree labels keep clear of all).
    width = len(rows[0])
    marks = [m for m in marks if CLUSTER_RADIUS <= m[0] <= width - CLUSTER_RADIUS]
    pale = []
    showing = []
    mixed_count = 0
    for x, y, kind, mixed in marks[:300]:
        # The edge's pixels of each kind's colour, in its upper half and its
        # lower: a cluster of VORs and NDBs has its own kind's above, the
        # other's below; any other its own all round.
        other = "vor" if kind == "ndb" else "ndb"
        edge = {(k, upper): 0 for k in (kind, other) for upper in (True, False)}
        for py in range(int(y + top) - 6, int(y + top) + 7):
            for px in range(int(x) - 6, int(x) + 7):
                r = math.hypot(px + 0.5 - x, py + 0.5 - (y + top))
                if not (0 <= py < len(rows) and 0 <= px < len(rows[0])):
                    continue
                pixel = rows[py][px]
                if CLUSTER_RADIUS - CLUSTER_LINE + 0.2 <= r <= CLUSTER_RADIUS - 0.2 and abs(py + 0.5 - y - top) > 1:
                    for k in (kind, other):
                        if all(abs(a - b) <= 40 for a, b in zip(pixel, colours[k])):
                            edge[(k, py + 0.5 < y + top)] += 1
                if r <= 2.5 and (exactly(pixel, SEA) or exactly(pixel, LAND)):
                    showing.append((x, y))
        # A dotted NDB edge drawn at a pixel a pixel shows but a few faint
        # dots: of it, only that it holds no other colour.
        mixed_count += mixed
        solid = lambda k: k != "ndb"
        if mixed:
            right = edge[(kind, False)] == 0 and edge[(other, True)] == 0 and \
                (not solid(kind) or edge[(kind, True)] >= 2) and (not solid(other) or edge[(other, False)] >= 2)
        else:
            right = edge[(other, True)] + edge[(other, False)] == 0 and \
                edge[(kind, True)] + edge[(kind, False)] >= (6 if solid(kind) else 2)
        if not right:
            pale.append((x, y, kind, mixed, edge))
    check(not pale, "%s: every cluster's edge in its kinds' colours (%d are not: %s)" % (what, len(pale), pale[:3]))
    check(least_mixed <= mixed_count, "%s: %d clusters of VORs and NDBs, at least %d" % (what, mixed_count, least_mixed))
    check(not showing, "%s: the map hidden under every cluster (%d show it)" % (what, len(showing)))
    return len(clusters)


def check_coast(exporter, source, box, coast, what):
    """A coast drawn within 2 px of each point of its outline: land and sea
    both in the 5 by 5 pixels round it."""
    svg = exporter.run(source, "svg", box)
    frame, view, width, height, top = map_frame(ET.parse(svg).getroot())
    _, _, rows = render(svg)
    for latitude, longitude in coast:
        x, y = projected(view, width, height, latitude, longitude)
        near = [rows[int(y + top) + dy][int(x) + dx] for dy in range(-2, 3) for dx in range(-2, 3)]
        check(any(under_graticule(p, LAND) for p in near) and any(under_graticule(p, SEA) for p in near),
              "%s: no coast within 2 px of %s, %s" % (what, latitude, longitude))


def check_no_seam(exporter, source, box, latitudes, what):
    """Land where an island crosses the 180th meridian, all along it: no
    coast drawn on the meridian (the graticule, which has a line there, is
    taken out of the map before it is drawn)."""
    svg = exporter.run(source, "svg", box)
    tree = ET.parse(svg)
    frame, view, width, height, top = map_frame(tree.getroot())
    for parent in tree.getroot().iter():
        for child in list(parent):
            if child.get("id") == "graticule":
                parent.remove(child)
    tree.write(svg)
    _, _, rows = render(svg)
    for latitude in latitudes:
        x, y = projected(view, width, height, latitude, 180)
        near = [rows[int(y + top)][int(x) + dx] for dx in (-1, 0, 1)]
        check(all(exactly(p, LAND) for p in near),
              "%s: a coast along the meridian at %s S: %s" % (what, -latitude, near))


# File names of bytes that only look like UTF-8, each between plain letters.
ILL_FORMED_NAMES = [b"a" + bad + b"z.bgl" for bad in (
    b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\xaf", b"\xf0\x80\x80\xaf", b"\xed\xa0\x80",
    b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\xff\xfe", b"\x80\xbf")]


BORDER = (0x9a, 0x7f, 0x9a)


def check_border(exporter, source, box, latitude, west, east, what):
    """A country border drawn along a parallel between two longitudes: in
    the rows about it, pixels of the border's colour all along (its dashes
    leave gaps shorter than a tenth of the stretch)."""
    svg = exporter.run(source, "svg", box)
    frame, view, width, height, top = map_frame(ET.parse(svg).getroot())
    _, _, rows = render(svg)
    x0, y = projected(view, width, height, latitude, west)
    x1, _ = projected(view, width, height, latitude, east)
    near = [rows[int(y + top) + dy] for dy in (-1, 0, 1)]
    steps = 10
    found = 0
    for part in range(steps):
        xs = range(int(x0 + (x1 - x0) * part / steps), int(x0 + (x1 - x0) * (part + 1) / steps))
        if any(all(abs(a - b) <= 40 for a, b in zip(row[x], BORDER)) for row in near for x in xs):
            found += 1
    check(found == steps, "%s: the border along %s from %s to %s (%d of %d stretches)"
          % (what, latitude, west, east, found, steps))


def every_byte_name():
    """A file name of every byte but '/' and NUL."""
    return bytes(b for b in range(1, 256) if b != ord("/"))




ROSE_NORTH = (0xC0, 0x1C, 0x28)


def check_scale_bar(exporter, example):
    """The legend's scale bar, as rsvg draws it, measures the nautical
    miles it says at the view's middle latitude."""
    # The equator's bar as the page's says it: at 0°, north or south of it.
    for box in (None, (-1, 0.4, 10, 12), (41, 43, -89, -86), (60, 62, -152, -147)):
        svg = exporter.run(example, "svg", box)
        root = ET.parse(svg).getroot()
        frame, view, width, height, top = map_frame(root)
        scale = next((g for g in root.iter(SVG + "g") if g.get("id") == "scale"), None)
        if not check(scale is not None, "the SVG of %s has a scale bar" % (box,)):
            continue
        x, y, pixels = (float(v) for v in re.fullmatch(
            r"M([-\d.]+) ([-\d.]+)v6h([\d.]+)v-6", scale.find(SVG + "path").get("d")).groups())
        latitude = mercator_latitude((mercator(view[0]) + mercator(view[1])) / 2)
        miles_per_pixel = longitude_span(view) / width * 60 * math.cos(math.radians(latitude))
        miles = float(scale.get("data-miles"))
        text = scale.find(SVG + "text").text
        check(abs(pixels * miles_per_pixel / miles - 1) < 0.01 and
              text.startswith("%g NM" % miles) and text.endswith("at %d°%s" % (round(abs(latitude)), "" if round(abs(latitude)) == 0 else
                                          "N" if latitude >= 0 else "S")),
              "the bar of %s: %.1f px measure %.2f NM at %.1f°, it says %r" % (box, pixels, pixels * miles_per_pixel, latitude, text))
        _, _, rows = render(svg)
        legend_top = top + height
        drawn = [rows[int(legend_top + y + 6)][int(x + pixels * f)] for f in (0.25, 0.5, 0.75)]
        check(all(sum(p[:3]) < 3 * 90 for p in drawn), "rsvg draws the bar of %s: %s" % (box, drawn))


def check_roses(exporter, example):
    """Close in, each VOR has a compass rose whose north mark, as rsvg
    draws it, points the station's magnetic variation east of true north
    (up, Mercator being conformal); at the world's scale none."""
    root = ET.parse(exporter.run(example, "svg")).getroot()
    check(not [g for g in root.iter(SVG + "g") if g.get("id") == "roses"], "the world's map has no rose")
    box = (60, 62, -152, -147)  # round Anchorage, where the variation is some 24 degrees east
    svg = exporter.run(example, "svg", box)
    root = ET.parse(svg).getroot()
    frame, _, _, _, top = map_frame(root)
    roses = [u for g in root.iter(SVG + "g") if g.get("id") == "roses" for u in g]
    vors = [f for f in exporter.stations(example, box) if f["properties"]["kind"] == "VOR"]
    check(len(roses) == len(vors) > 0, "round Anchorage: a rose for each of its %d VORs (%d)" % (len(vors), len(roses)))
    _, _, rows = render(svg)
    for rose in roses:
        x, y = (float(v) for v in re.match(r"translate\(([-\d.]+) ([-\d.]+)\)", rose.get("transform")).groups())
        variation = float(rose.get("data-variation"))
        # The mark's pixels on a circle between its tip and its base.
        angles = []
        for step in range(720):
            angle = step / 2
            px = x + 31 * math.sin(math.radians(angle))
            py = y + top - 31 * math.cos(math.radians(angle))
            if exactly(rows[int(py)][int(px)], ROSE_NORTH) or sum(
                    abs(a - b) for a, b in zip(rows[int(py)][int(px)], ROSE_NORTH)) < 60:
                angles.append(angle if angle < 180 else angle - 360)
        measured = sum(angles) / len(angles) if angles else None
        check(measured is not None and abs(measured - variation) < 2,
              "the rose at %.0f, %.0f points %s degrees, its variation %.2f" % (x, y, measured, variation))


def check_label_details(exporter, example, places):
    """What the SVG's labels say by its scale and by --labels: the ident at
    the world's scale; the ident and frequency at 0.6 NM a pixel; a station
    box close in (its name, frequency and ident, its Morse code as strokes,
    a frame rsvg draws in the kind's colour); where the detail has no room,
    the ident alone, for a few."""
    cases = [((-90, 90, -180, 180), (), "ident"), ((45, 50, 0, 10), (), "frequency"),
             ((41, 43, -89, -86), (), "box"), (None, ("--labels", "box"), "box"),
             ((41, 43, -89, -86), ("--labels", "ident"), "ident"),
             ((41, 43, -89, -86), ("--labels", "frequency"), "frequency")]
    for box, extra, detail in cases:
        source = example if box else places
        what = "the SVG of %s %s %s" % (source, box or "", " ".join(extra))
        svg = exporter.run(source, "svg", box, extra)
        root = ET.parse(svg).getroot()
        stations = {}
        for f in exporter.stations(source, box):
            stations.setdefault(f["properties"]["ident"], []).append(f["properties"])
        group = next(g for g in root.iter(SVG + "g") if g.get("id") == "labels")
        said, shortened, wrong = 0, 0, []
        frames = []
        for label in group:
            if label.tag == SVG + "text":
                text = label.text
                if text in stations:
                    if detail == "ident":
                        said += 1
                    else:
                        shortened += 1
                    continue
                ident, _, frequency = text.partition(" ")
                if detail == "frequency" and any(p["frequency_text"] == frequency for p in stations.get(ident, [])):
                    said += 1
                    continue
                wrong.append(text)
                continue
            lines = [t.text for t in label.iter(SVG + "text")]
            ident = lines[1].split(" ")[-1] if len(lines) == 2 else ""
            marks = label.find(SVG + "path").get("d").count("M") if label.find(SVG + "path") is not None else 0
            own = stations.get(ident, [])
            if detail == "box" and marks == sum(len(MORSE.get(c, "")) for c in ident.upper()) and any(
                    lines == [p["name"], "%s %s" % (p["frequency_text"], ident)] for p in own):
                said += 1
                rect = label.find(SVG + "rect")
                frames.append((rect, symbol_kind(own[0])))
            else:
                wrong.append(lines)
        check(not wrong and said > 0 and shortened <= said,
              "%s: the labels say the %s (%d do, %d the ident alone; wrong: %r)" % (what, detail, said, shortened, wrong[:3]))
        if frames:
            frame, _, width, _, top = map_frame(root)
            png_width, _, rows = render(svg)
            framed = 0
            for rect, kind in frames:
                left, width = float(rect.get("x")), float(rect.get("width"))
                y = float(rect.get("y")) + top
                # The frame's top edge, a line on whole pixels: the
                # kind's colour, at most of five places along it (a glyph's
                # halo may touch it).
                framed += sum(exactly(rows[int(y)][int(left + width * i / 8)], DOT[kind])
                              for i in range(2, 7)) >= 3
            check(framed == len(frames), "%s: rsvg frames %d of %d boxes in the kind's colour" % (what, framed, len(frames)))


def main():
    args = parse_arguments(__doc__)
    for tool in ("xmllint", "rsvg-convert"):
        if shutil.which(tool) is None:
            print("FAIL: %s is not installed (apt-get install libxml2-utils librsvg2-bin)" % tool)
            return 1

    work = tempfile.mkdtemp(prefix="map_render.")
    try:
        write_fixtures(args, work)
        exporter = Export(args.export, work)
        example = args.example
        places = os.path.join(work, "places.bgl")
        empty = os.path.join(work, "empty.bgl")

        # The example, whole and in boxes; its map within its size budget.
        for fmt in ("svg", "html"):
            path = exporter.run(example, fmt)
            size = os.path.getsize(path)
            check(size < MOST_BYTES[fmt], "the example's %s map is %d bytes, under %d" % (fmt, size, MOST_BYTES[fmt]))
            if fmt == "svg":
                xmllint(path, "the example's map")
                symbols = check_stations(path, exporter.stations(example), None, "the example")
                check(len(symbols) == 5855, "the example draws its 5,855 stations")
        for box in BUDGET_BOXES:
            for fmt in ("svg", "html"):
                size = os.path.getsize(exporter.run(example, fmt, box))
                check(size < BOX_MOST_BYTES[fmt], "the example's %s map of %s is %d bytes, under %d"
                      % (fmt, box, size, BOX_MOST_BYTES[fmt]))
        for box in [(40, 45, -90, -80), (41.5, 42.5, -88.5, -87.5), (-50, 75, 100, -100),
                    (-90, 90, -180, 180), (20, 50, -130, -60)]:
            svg = exporter.run(example, "svg", box)
            xmllint(svg, "the example in %s" % (box,))
            check_stations(svg, exporter.stations(example, box), box, "the example in %s" % (box,))
        for only in ("vor", "ndb"):
            svg = exporter.run(example, "svg", (40, 45, -90, -80), ("--only", only))
            check_stations(svg, exporter.stations(example, (40, 45, -90, -80), ("--only", only)),
                           (40, 45, -90, -80), "the example's %ss" % only)

        # Names of every byte, and a file named with every byte.
        all_bytes = os.path.join(work, "all_bytes.bgl")
        svg = exporter.run(all_bytes, "svg")
        xmllint(svg, "the map of names of every byte")
        check_stations(svg, exporter.stations(all_bytes), None, "names of every byte")
        odd = os.path.join(os.fsencode(work), every_byte_name())
        shutil.copyfile(places, odd)
        run = subprocess.run([args.export, "-f", "svg", every_byte_name()], cwd=work, capture_output=True)
        check(run.returncode == 0, "the map of a file named with every byte: %r" % run.stderr)
        odd_svg = os.path.join(work, "odd.svg")
        with open(odd_svg, "wb") as f:
            f.write(run.stdout)
        xmllint(odd_svg, "the map of a file named with every byte")
        title = ET.parse(odd_svg).getroot().find(SVG + "title").text
        check(" !\"#$%&'()*+,-.0123456789" in title, "the title names the file: %r" % title[:80])
        # Names that are not UTF-8 though they look like it: overlong forms
        # (C0 AF is a slash), surrogates, values past U+10FFFF, bytes that
        # never lead or never follow. Every document's title is valid UTF-8,
        # each such byte shown as U+FFFD.
        for name in ILL_FORMED_NAMES:
            with open(os.path.join(os.fsencode(work), name), "wb") as f, open(places, "rb") as g:
                f.write(g.read())
            for fmt in ("svg", "html", "kml", "gpx"):
                what = "the %s of a file named %r" % (fmt, name)
                run = subprocess.run([args.export, "-f", fmt, name], cwd=work, capture_output=True)
                check(run.returncode == 0, "%s: exits 0: %r" % (what, run.stderr))
                if fmt != "html":
                    path = os.path.join(work, "odd." + fmt)
                    with open(path, "wb") as f:
                        f.write(run.stdout)
                    xmllint(path, what)
                try:
                    text = run.stdout.decode("utf-8")
                except UnicodeDecodeError as error:
                    check(False, "%s is UTF-8: %s" % (what, error))
                    continue
                shown = name.decode("utf-8", "replace")
                check(shown in text and "/" not in shown, "%s names it as %r" % (what, shown))

        # Random files and boxes: every station drawn once at its place.
        rng = random.Random(14)
        for n in range(8):
            source = os.path.join(work, "random_%d.bgl" % n)
            svg = exporter.run(source, "svg")
            xmllint(svg, "random file %d" % n)
            check_stations(svg, exporter.stations(source), None, "random file %d" % n)
            for _ in range(3):
                south, north = sorted(rng.uniform(-89, 89) for _ in range(2))
                north = max(north, south + 0.5)
                box = (round(south, 3), round(north, 3), round(rng.uniform(-180, 180), 3),
                       round(rng.uniform(-180, 180), 3))
                svg = exporter.run(source, "svg", box)
                check_stations(svg, exporter.stations(source, box), box,
                               "random file %d in %s" % (n, box))

        # Drawn for real: the station's colour at its place, sea and land.
        # Chukotka east of 180 degrees lies in a ring stored past 180.
        # Shapes hold: Europe, the Great Lakes, Scandinavia at 65 N.
        # Crowds as counted clusters: the world, Europe, the eastern US,
        # Chicago, and 50,000 stations.
        check_clusters(exporter, example, None, "the example's world", least=300, least_mixed=20)
        check_clusters(exporter, example, (35, 60, -10, 30), "Europe")
        check_clusters(exporter, example, (30, 48, -120, -75), "the eastern US")
        check_clusters(exporter, example, (41.4, 42.4, -88.2, -86.9), "Chicago", least=0)
        check_clusters(exporter, os.path.join(work, "crowd_50000.bgl"), None, "50,000 stations", least=1000)
        check_conformal(exporter, example, (35, 60, -10, 30), "Europe", (47.5, 40, 55))
        check_conformal(exporter, example, (40, 50, -95, -75), "the Great Lakes", (45, 42))
        check_conformal(exporter, example, (60, 70, 0, 40), "65 N", (65,))
        check_conformal(exporter, example, None, "the world", (40,))
        check_pixels(exporter, places, (-90, 90, -180, 180), "the world", sea=[(30, -40), (5, -160)],
                     land=[(38, -98), (-28, 122), (65, 125), (66, -175)])
        check_pixels(exporter, places, (15, 30, 5, 25), "the Sahara at 1:50m", land=[(25, 10)])
        check_pixels(exporter, places, (55, 70, 90, 110), "Siberia", land=[(60, 95)])
        check_pixels(exporter, places, (-35, -15, 120, 145), "Australia", land=[(-30, 130)])
        check_pixels(exporter, places, (-30, 75, 170, -170), "across the 180th meridian",
                     sea=[(0, -178), (30, 175)], land=[(66, -175)])
        check_pixels(exporter, places, (25, 45, -55, -25), "the Atlantic", sea=[(30, -40)])
        check_pixels(exporter, places, (30, 45, -110, -85), "the Great Plains", land=[(38, -98)])
        check_pixels(exporter, example, (20, 40, -50, -30), "the example's Atlantic", sea=[(30, -40)])
        # Close in the coast is the 1:10m one.
        check_coast(exporter, places, COAST_10M_BOX, COAST_10M, "the Elbe at 1:10m")
        # And the lakes with it: Lake Michigan's shore is GSHHG's, the Alps
        # have their large lakes.
        check_coast(exporter, places, LAKE_MICHIGAN_BOX, LAKE_MICHIGAN, "Lake Michigan close in")
        check_pixels(exporter, places, ALPS_BOX, "the Alps' lakes",
                     sea=[(latitude, longitude) for _, latitude, longitude in ALPS_LAKES])
        # Natural Earth cuts Taveuni along the 180th meridian: no coast there.
        check_no_seam(exporter, places, TAVEUNI_BOX, TAVEUNI_ON_MERIDIAN, "Taveuni at 1:10m")
        # The legend credits the lakes a map draws.
        for box, want in ((None, "Land, lakes, borders: Natural Earth"),
                          (ALPS_BOX, "Land, borders: Natural Earth \u00b7 lakes: GSHHG")):
            texts = [t.text for t in ET.parse(exporter.run(places, "svg", box)).getroot().iter(SVG + "text")
                     if t.text and "Natural Earth" in t.text]
            check(texts == [want], "the map of %s credits %r: %r" % (box, want, texts))
        # Lakes are water on the land, and countries have their borders.
        check_pixels(exporter, places, (40, 50, -95, -75), "the Great Lakes",
                     sea=[(43.5, -87.0), (47.6, -87.5), (44.8, -82.3)], land=[(38 + 6.5, -89.5), (45.5, -84.6 - 0.4)])
        check_pixels(exporter, places, (25, 60, -130, -30), "the lakes at 1:110m", sea=[(47.7, -88.0)],
                     land=[(40.0, -89.0)])
        check_border(exporter, places, (44, 54, -118, -98), 49.0, -116.5, -100.0,
                     "the United States and Canada")

        # A file with no station: the land, and a legend of no kind.
        svg = exporter.run(empty, "svg")
        xmllint(svg, "the empty map")
        root = ET.parse(svg).getroot()
        check(not [u for u in root.iter(SVG + "use") if u.get("data-ident") is not None],
              "the empty map draws no station")
        legend = [t.text for t in root.iter(SVG + "text") if t.text and re.match(r"(VOR|NDB)", t.text)]
        check(legend == [], "the empty map's legend names no kind: %r" % legend)
        # The legend names the kinds the map holds, with their counts.
        for source, box in ((places, None), (example, (41, 43, -89, -86))):
            root = ET.parse(exporter.run(source, "svg", box)).getroot()
            legend = [t.text for t in root.iter(SVG + "text") if t.text and re.match(r"(VOR|NDB)", t.text)]
            counts = {}
            for f in exporter.stations(source, box):
                kind = KIND_WORDS[symbol_kind(f["properties"])]
                counts[kind] = counts.get(kind, 0) + 1
            expected = ["%s %d" % (k, counts[k]) for k in KIND_WORDS.values() if k in counts]
            check(legend == expected, "the legend of %s %s: %r, the kinds present %r" % (source, box, legend, expected))
        check_pixels(exporter, empty, None, "the empty map", sea=[(30, -40)], land=[(38, -98)])

        # Few stations: each with its label; thousands: labels for many of
        # the symbols drawn whole (how they lie, Chromium checks).
        def labels_of(svg):
            root = ET.parse(svg).getroot()
            group = next(g for g in root.iter(SVG + "g") if g.get("id") == "labels")
            return [t.text for t in group.iter(SVG + "text")], root

        labels, _ = labels_of(exporter.run(places, "svg"))
        check(sorted(labels) == ["EDG", "FJ", "OZ", "PAC", "SAH", "SIB"], "a label for each: %r" % labels)
        names = sorted(f["properties"]["name"] for f in exporter.stations(places))
        check(names == ["DATE LINE WEST", "FIJI EAST", "OUTBACK", "PACIFIC", "SAHARA", "SIBERIA"],
              "the places' names: %r" % names)
        labels, root = labels_of(exporter.run(example, "svg"))
        whole = [u for u in root.iter(SVG + "use") if u.get("data-ident") is not None and
                 not u.get("{http://www.w3.org/1999/xlink}href").endswith(("-in", "-lead"))]
        check(len(labels) > len(whole) / 8, "the example's world: %d labels for %d symbols" % (len(labels), len(whole)))

        check_label_details(exporter, example, places)
        check_roses(exporter, example)
        check_scale_bar(exporter, example)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    return summary("map (%d exports)" % exporter.runs)


if __name__ == "__main__":
    sys.exit(main())
