"""What the map tests share: the checks' tally, runs of zendril-export, the
GeoJSON export as the list of stations a map must draw, and the map's
projection as a reader of the map works it out."""
import argparse
import json
import math
import os
import re
import subprocess

failures = []


# The sea's and the land's colours on the maps.
SEA = (0xC9, 0xDF, 0xF0)
LAND = (0xEF, 0xE8, 0xD4)

# Points of Natural Earth's 1:10m land about the mouths of the Elbe and
# the Eider, in a box where the maps draw it, each 4 to 50 px at 1200 px
# from the 1:50m coast.
COAST_10M_BOX = (53.5, 54.5, 8, 10)
COAST_10M = [(53.7074, 8.0299), (53.5251, 8.2315), (53.5065, 8.5375), (53.8898, 8.6275),
             (53.8611, 9.2827), (53.5757, 9.6931), (53.9067, 9.0307), (54.1178, 8.9875),
             (54.2343, 8.8471), (54.3018, 8.8579), (54.3660, 8.6959), (54.4825, 9.0127)]

# Points of GSHHG's high-resolution shore of Lake Michigan round Chicago,
# each 1 to 3 km from Natural Earth's 1:50m lake (6 to 25 px at 1200 px in
# the box; 2 to 8 px at a 20 NM scale bar).
LAKE_MICHIGAN_BOX = (41.5, 42.7, -88.2, -86.4)
LAKE_MICHIGAN = [(42.3528, -87.8297), (41.6372, -87.3978), (41.7719, -87.5689), (42.2408, -87.8175),
                 (41.9122, -86.6203), (42.1142, -87.7478), (41.6244, -87.3172), (41.7058, -87.5108),
                 (41.6294, -87.1897), (42.5556, -87.8089), (41.9494, -87.6500), (41.6917, -86.9894)]
# The same further north, where a map zoomed to a 20 NM scale bar over the
# middle of the lake shows them, each 1.5 to 7 km from the 1:50m lake.
LAKE_MICHIGAN_NORTH = [(43.2664, -86.2519), (42.7864, -87.7650), (44.1450, -87.5417),
                       (43.1792, -87.8778), (43.5983, -86.5378), (44.1383, -86.4325),
                       (42.3528, -87.8297), (42.2408, -87.8175), (42.1142, -87.7478)]
# A point in each of the Alps' large lakes, 1 km and more from its shore
# (Natural Earth's 1:50m lakes have the first two only).
ALPS_BOX = (45, 48, 5, 12)
ALPS_LAKES = [("Geneva", 46.46, 6.58), ("Constance", 47.59, 9.45), ("Neuchatel", 46.93, 6.93),
              ("Maggiore", 45.97, 8.65), ("Como", 46.0, 9.26), ("Garda", 45.54, 10.64),
              ("Zurich", 47.33, 8.56)]
# Taveuni, which the 180th meridian crosses from 16.79 to 16.96 S: Natural
# Earth's 1:10m land cuts it in two there.
TAVEUNI_BOX = (-17.2, -16.5, 179.5, -179.5)
TAVEUNI_ON_MERIDIAN = [-16.81, -16.84, -16.87, -16.90, -16.93]


def parse_arguments(doc):
    """The command line both map tests take: the export, the two fixture
    writers and the example."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--fixtures", required=True, help="map_fixtures")
    parser.add_argument("--export-fixtures", required=True, help="export_fixtures (all_bytes.bgl)")
    parser.add_argument("--example", required=True)
    return parser.parse_args()


def write_fixtures(args, work):
    """Both fixture writers' files, in work."""
    subprocess.run([args.fixtures, work], check=True)
    subprocess.run([args.export_fixtures, work], check=True)


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


def summary(what):
    """The exit status of a test: 1 when any check failed."""
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all %s checks passed" % what)
    return 0


class Export:
    """Runs of zendril-export, each into a file of its own in `work`."""

    def __init__(self, exe, work):
        self.exe = exe
        self.work = work
        self.runs = 0

    def run(self, source, fmt, box=None, extra=()):
        self.runs += 1
        path = os.path.join(self.work, "out%d.%s" % (self.runs, fmt))
        args = [self.exe, "-f", fmt, "-o", path, *extra]
        if box is not None:
            args += ["--box", ",".join(repr(v) for v in box)]
        args.append(source)
        run = subprocess.run(args, capture_output=True)
        check(run.returncode == 0, "%s of %s %s exits 0: %r" % (fmt, source, box, run.stderr))
        return path

    def stations(self, source, box=None, extra=()):
        """The features of the GeoJSON export: what a map must draw."""
        with open(self.run(source, "geojson", box, extra), encoding="utf-8") as f:
            return json.load(f)["features"]


def symbol_kind(properties):
    """A station's data-kind on the map."""
    if properties["kind"] == "NDB":
        return "NDB"
    return "VOR-ILS" if properties["ils"] else "VOR"


def longitude_span(box):
    south, north, west, east = box
    return east - west if west <= east else east - west + 360


# Web Mercator's limit, the latitude whose ordinate is pi.
MERCATOR_LIMIT = math.degrees(math.atan(math.sinh(math.pi)))


def mercator(latitude):
    """Mercator's ordinate of a latitude, held within the limit."""
    held = math.radians(max(-MERCATOR_LIMIT, min(MERCATOR_LIMIT, latitude)))
    return math.log(math.tan(math.pi / 4 + held / 2))


def mercator_latitude(y):
    return math.degrees(math.atan(math.sinh(y)))


def mercator_height(box, width):
    """The height of the map of `box`, `width` pixels wide, unrounded."""
    return (mercator(box[1]) - mercator(box[0])) / math.radians(longitude_span(box)) * width


def projection_of(box):
    """How a box is drawn: polar stereographic ("north", "south") when it
    reaches past Mercator's limit and lies in that pole's hemisphere."""
    south, north = box[0], box[1]
    if north > MERCATOR_LIMIT and south >= 0:
        return "north"
    if south < -MERCATOR_LIMIT and north <= 0:
        return "south"
    return "mercator"


def polar_view(box, width):
    """A polar view of `box`: the least rectangle round its sector of the
    plane (a sphere of radius 1 projected from the far pole), its middle
    meridian straight down from the north pole or up from the south one."""
    south, north, west, east = box
    pole = projection_of(box)
    half = longitude_span(box) / 2
    radius = lambda latitude: 2 * math.tan(math.radians(90 - abs(latitude)) / 2)
    outer = radius(south if pole == "north" else north)
    inner = radius(north if pole == "north" else south)
    right = outer if half >= 90 else outer * math.sin(math.radians(half))
    near = inner * math.cos(math.radians(half)) if half <= 90 else outer * math.cos(math.radians(half))
    top, bottom = (near, outer) if pole == "north" else (-outer, -near)
    return {"pole": pole, "central": west + half, "left": -right, "top": top, "across": 2 * right,
            "scale": width / (2 * right), "height": (bottom - top) / (2 * right) * width}


def map_height(box, width):
    """The height of the map of `box`, `width` pixels wide, unrounded."""
    if projection_of(box) != "mercator":
        return polar_view(box, width)["height"]
    return mercator_height(box, width)


def projected(box, width, height, latitude, longitude):
    """Where the map of `box`, width x height pixels, draws a position:
    Web Mercator, conformal, cut at its limit; or polar stereographic."""
    south, north, west, east = box
    if projection_of(box) != "mercator":
        v = polar_view(box, width)
        r = 2 * math.tan(math.radians(90 - latitude if v["pole"] == "north" else 90 + latitude) / 2)
        turn = math.radians(longitude - v["central"])
        x, y = r * math.sin(turn), r * math.cos(turn)
        if v["pole"] == "south":
            y = -y
        return (x - v["left"]) * v["scale"], (y - v["top"]) * v["scale"]
    if west > east and longitude < west:
        longitude += 360
    top, bottom = mercator(north), mercator(south)
    return ((longitude - west) / longitude_span(box) * width,
            (top - mercator(latitude)) / (top - bottom) * height)


def dm_value(text):
    """41°53.42′N as 41.890333; None when it is not such a text."""
    parts = re.fullmatch(r"(\d+)°(\d\d\.\d\d)′([NSEW]?)", text)
    if not parts:
        return None
    value = int(parts[1]) + float(parts[2]) / 60
    return -value if parts[3] in ("S", "W") else value


# An ident's letters in Morse code, which the station boxes draw.
MORSE = {"A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....",
         "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.",
         "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
         "Y": "-.--", "Z": "--..", "0": "-----", "1": ".----", "2": "..---", "3": "...--", "4": "....-",
         "5": ".....", "6": "-....", "7": "--...", "8": "---..", "9": "----."}


def unprojected(box, width, height, x, y):
    """The latitude and longitude (within -180..180) the map of `box`
    draws at a point."""
    south, north, west, east = box
    if projection_of(box) == "mercator":
        top, bottom = mercator(north), mercator(south)
        longitude = west + x / width * longitude_span(box)
        return (mercator_latitude(top - y / height * (top - bottom)), (longitude + 180) % 360 - 180)
    v = polar_view(box, width)
    px, py = x / v["scale"] + v["left"], y / v["scale"] + v["top"]
    if v["pole"] == "south":
        py = -py
    from_pole = 2 * math.degrees(math.atan(math.hypot(px, py) / 2))
    longitude = v["central"] + math.degrees(math.atan2(px, py))
    latitude = 90 - from_pole if v["pole"] == "north" else from_pole - 90
    return latitude, (longitude + 180) % 360 - 180


def map_miles_per_pixel(box, width, height, latitude):
    """Nautical miles a pixel of the map of `box` measures at a latitude."""
    if projection_of(box) == "mercator":
        return longitude_span(box) / width * 60 * math.cos(math.radians(latitude))
    v = polar_view(box, width)
    units_per_radian = 2 / (1 + math.sin(math.radians(abs(latitude))))
    return 60 * math.degrees(1) / (units_per_radian * v["scale"])
