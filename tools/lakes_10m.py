#!/usr/bin/env python3
"""Writes outlines/lakes_10m.cc, the lakes zendril-export draws close in:
the lakes of GSHHG's high resolution (Debian's gmt-gshhg-high 2.3.7-6),
simplified to about the detail of a 1:10m map.

    apt-get download gmt-gshhg-high=2.3.7-6
    python3 tools/lakes_10m.py gmt-gshhg-high_2.3.7-6_all.deb outlines/lakes_10m.cc

Needs GMT 6 (Debian's gmt), which reads GSHHG's binned file. The package is
checked against the SHA-256 Debian's archive publishes for it before
anything in it is read. Natural Earth's lakes come no finer than 1:50m in
the packages the other outlines are made from; GSHHG's (under the GNU
LGPL, version 3 or later) are its shorelines of level 2 (lakes) and 3
(islands in lakes, holes in the even-odd fill), which `gmt coast -M` gives
cut along GSHHG's bins and this joins again. A lake or island is kept from
MIN_AREA_KM2 up, its outline simplified by Douglas-Peucker to within
TOLERANCE_M of GSHHG's, on a grid of GRID_DEGREES, and written in the
land's 16-bit steps.
"""
import argparse
import hashlib
import io
import math
import os
import subprocess
import sys
import tarfile
import tempfile

import land_outlines as land

PACKAGE = "gmt-gshhg-high"
VERSION = "2.3.7-6"
# SHA256 of gmt-gshhg-high_2.3.7-6_all.deb in Debian's archive (bookworm).
SHA256 = "ad526a28262412fdfebcca097c2a2e606a7fa2e6f10a5770a3b5e05621357c01"
BINNED = "./usr/share/gmt-gshhg/binned_GSHHS_h.nc"
COPYRIGHT = "./usr/share/doc/gmt-gshhg-high/copyright"
# About what a 1:10m map shows: lakes of tens of square kilometres and
# more, their lines a few hundred metres apart.
MIN_AREA_KM2 = 30
TOLERANCE_M = 150.0
GRID_DEGREES = 0.0001
EARTH_RADIUS_M = 6371008.8
# Ends of two pieces of a shoreline cut along a bin's edge meet if they are
# this many degrees apart at most (each bin rounds its own points).
JOIN_SLACK = 1e-4


def read_deb(path):
    """The files of the package's data, once it is the published one."""
    data = open(path, "rb").read()
    digest = hashlib.sha256(data).hexdigest()
    if digest != SHA256:
        sys.exit(f"{path}: not the published {PACKAGE} {VERSION} (SHA-256 {digest})")
    if not data.startswith(b"!<arch>\n"):
        sys.exit(f"{path}: not a Debian package")
    at = 8
    while at + 60 <= len(data):
        name = data[at:at + 16].decode("ascii").strip().rstrip("/")
        size = int(data[at + 48:at + 58].decode("ascii").strip())
        body = data[at + 60:at + 60 + size]
        if name.startswith("data.tar"):
            files = {}
            with tarfile.open(fileobj=io.BytesIO(body), mode="r:*") as tar:
                for member in tar.getmembers():
                    if member.isfile():
                        files[member.name] = tar.extractfile(member).read()
            return files
        at += 60 + size + size % 2
    sys.exit(f"{path}: no data in the package")


def shorelines(binned):
    """GSHHG's lakes and islands in lakes as `gmt coast -M` writes them:
    (level, [(lon, lat), ...]) a piece, each cut along the bins it crosses."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "binned_GSHHS_h.nc"), "wb") as out:
            out.write(binned)
        text = subprocess.run(
            ["gmt", "coast", f"--DIR_GSHHG={folder}", "-Rd", "-Dh", "-W", f"-A{MIN_AREA_KM2}/2/3",
             "-M"], check=True, capture_output=True, text=True).stdout
    pieces = []
    for line in text.splitlines():
        if line.startswith(">"):
            pieces.append((int(line.split()[-1]), []))
        elif line.strip():
            lon, lat = (float(v) for v in line.split()[:2])
            pieces[-1][1].append((lon, lat))
    return [piece for piece in pieces if len(piece[1]) >= 2]


def joined(pieces):
    """The closed rings the pieces make, each (level, points with the first
    point again at the end), joined where one ends and the next begins."""
    rings = [(level, points) for level, points in pieces if points[0] == points[-1]]
    open_pieces = [(level, points) for level, points in pieces if points[0] != points[-1]]

    def key(point):
        return (round(point[0] / JOIN_SLACK), round(point[1] / JOIN_SLACK))

    def apart(a, b):
        """Degrees between two places, the 180th meridian being no edge."""
        across = abs(a[0] - b[0])
        return math.hypot(min(across, abs(across - 360)), a[1] - b[1])

    starts = {}
    for number, (_, points) in enumerate(open_pieces):
        starts.setdefault(key(points[0]), []).append(number)

    def going_on(end):
        near = []
        # A lake across the 180th meridian goes on at its other side.
        for lon in (end[0], end[0] - 360, end[0] + 360):
            kx, ky = key((lon, end[1]))
            near += [n for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                     for n in starts.get((kx + dx, ky + dy), []) if n not in used]
        near = [n for n in near if apart(open_pieces[n][1][0], end) <= JOIN_SLACK]
        return min(near, key=lambda n: apart(open_pieces[n][1][0], end)) if near else None

    used = set()
    left_open = 0
    for first in range(len(open_pieces)):
        if first in used:
            continue
        used.add(first)
        level, ring = open_pieces[first][0], list(open_pieces[first][1])
        while True:
            if apart(ring[-1], ring[0]) <= JOIN_SLACK and len(ring) > 2:
                ring[-1] = ring[0]
                rings.append((level, ring))
                break
            number = going_on(ring[-1])
            if number is None:
                left_open += 1
                break
            used.add(number)
            ring.extend(open_pieces[number][1][1:])
    if left_open:
        print(f"lakes_10m: {left_open} shorelines that do not close, left out", file=sys.stderr)
    return rings


def local_metres(ring):
    """The ring's points in metres on a plane about its mean latitude."""
    middle = sum(lat for _, lat in ring) / len(ring)
    along = math.cos(math.radians(middle)) * math.pi / 180 * EARTH_RADIUS_M
    up = math.pi / 180 * EARTH_RADIUS_M
    return [(lon * along, lat * up) for lon, lat in ring]


def simplified(ring):
    """Douglas-Peucker of a closed ring (its first point again at its end),
    the first point and the one farthest from it kept."""
    points = local_metres(ring)
    n = len(points) - 1
    far = max(range(n), key=lambda k: math.dist(points[k], points[0]))
    keep = [False] * (n + 1)
    keep[0] = keep[far] = keep[n] = True
    spans = [(0, far), (far, n)]
    while spans:
        a, b = spans.pop()
        if b - a < 2:
            continue
        (ax, ay), (bx, by) = points[a], points[b]
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy)
        worst, at = -1.0, a
        for k in range(a + 1, b):
            px, py = points[k][0] - ax, points[k][1] - ay
            off = abs(dx * py - dy * px) / length if length > 0 else math.hypot(px, py)
            if off > worst:
                worst, at = off, k
        if worst > TOLERANCE_M:
            keep[at] = True
            spans += [(a, at), (at, b)]
    return [p for p, kept in zip(ring, keep) if kept]


def on_grid(ring):
    """The ring's points on the grid, each differing from the one before."""
    points = []
    for lon, lat in ring:
        point = (round((lon + 180) / GRID_DEGREES), round((lat + 90) / GRID_DEGREES))
        if not points or point != points[-1]:
            points.append(point)
    return points


def planed(rings):
    turn = round(360 / GRID_DEGREES)
    poles = (0, round(180 / GRID_DEGREES))
    out = []
    # Lakes before the islands in them, each in GSHHG's order.
    for level in (2, 3):
        for ring_level, ring in rings:
            if ring_level != level:
                continue
            points = on_grid(simplified(ring))
            if points[0] != points[-1]:
                points.append(points[0])
            if len(set(points)) >= 3:
                out.append(land.plane_ring(points, turn, poles, poles[1] / 2))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("package", help=f"{PACKAGE}_{VERSION}_all.deb as apt-get download writes it")
    parser.add_argument("output", help="the C++ source to write (outlines/lakes_10m.cc)")
    args = parser.parse_args()
    files = read_deb(args.package)
    rings = planed(joined(shorelines(files[BINNED])))
    dataset = {"name": "LAKES_10M", "label": "lakes about 1:10m", "rings": rings,
               "scale": (GRID_DEGREES, GRID_DEGREES), "translate": (-180, -90)}
    notice = ("Lakes: GSHHG 2.3.7 (Global Self-consistent, Hierarchical, High-resolution\n"
              "Geography Database) by Paul Wessel and Walter H. F. Smith, Copyright 2014 The\n"
              "GMT Team, under the GNU Lesser General Public License, version 3 or later, as is\n"
              "this table, derived from its high resolution as Debian's gmt-gshhg-high\n"
              f"{VERSION} packages it. Debian's copyright file of that package:\n\n"
              + files[COPYRIGHT].decode("utf-8"))
    text = land.source([dataset], notice)
    # The land's heading gives way to this table's own.
    text = (f"// Lakes for the maps close in, from GSHHG's high resolution (Debian's\n"
            f"// {PACKAGE} {VERSION}). Written by tools/lakes_10m.py; do not edit.\n"
            + text[text.index("//\n"):])
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
