#!/usr/bin/env python3
"""zendril-export's HTML map page, and its SVG map, in a real browser:
headless Chromium, driven by Selenium, opening them from a file.

The page of the bundled example logs no console error and makes no request
(the browser's own network log and the page's resource timing both say so;
its policy names its script and style by hash); its stations, read from
their data attributes, are the GeoJSON export's, in order, and each one in
view is drawn once at its place (the canvas's pixels show the kind's colour
at isolated ones); every kind has symbols in the world view, of the example
and of 50,000 stations. After each of several zoom steps labels are shown
for a fair share of the symbols in view, none over another label, a symbol
or a degree label, none past the edge, and each beside its symbol at least
the gap from it (boxes from the browser's own text metrics). A search by
ident, in any case, centres the station, rings and labels it; a wheel step
zooms about the pointer; the deepest zoom of any page, the world's
or a box's, Mercator or polar, shows as many miles across; dragging pans, two fingers pinch; the pointer's position is shown right to a pixel; hovering a symbol
shows a card with the fields of every station under the pointer, and a zoom
hides it; a click on a column head sorts the table, a click on a row or
Enter on it centres its station; Tab reaches the controls. The map fills
the window at any box shape under a header of one height. Zoomed in
close, Europe's page draws the coast within 2 px of the 1:10m land and the
Great Lakes' page, at a 20 NM scale bar, Lake Michigan's shore within 2 px
of GSHHG's; Taveuni's page has no coast along the 180th meridian, where
Natural Earth cuts it. Pages of
fixtures check what the example lacks: names of every byte, and a view
across the 180th meridian. The SVG maps of the example, whole and in boxes (narrow ones with their
title shortened to the width and their degree labels thinned),
have labels that overlap nothing and keep the gap from their symbols as
Chromium draws them. At zoom 1 the page thins its stations exactly as the
SVG of the same file and box draws them.
"""
import base64
import hashlib
import json
import math
import os
import re
import shutil
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from map_checks import (
    check, COAST_10M, dm_value, LAKE_MICHIGAN, LAKE_MICHIGAN_NORTH, TAVEUNI_BOX, TAVEUNI_ON_MERIDIAN, Export, LAND, mercator, mercator_latitude, MORSE, parse_arguments,
    projected, SEA, summary, symbol_kind, write_fixtures)

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

CHROMEDRIVER = "/usr/bin/chromedriver"
SVG = "{http://www.w3.org/2000/svg}"
WINDOW = (1366, 900)
# The centre dot of each kind's symbol.
DOT = {"VOR": (0x1a, 0x5f, 0xb4), "VOR-ILS": (0x0b, 0x7d, 0x41), "NDB": (0xa4, 0x23, 0x7f)}
SYMBOL_HALF = 6
# A label beside its symbol keeps this from the symbol's square.
LABEL_GAP = 1


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--window-size=%d,%d" % WINDOW):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def settle(driver):
    """Waits until the page has drawn its view and placed its labels."""
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));")
    for _ in range(200):
        if driver.execute_script("return document.getElementById('viewport').dataset.settled") == "true":
            return
        time.sleep(0.02)
    check(False, "the page settles")


def open_page(driver, path):
    driver.get_log("browser")
    driver.get_log("performance")
    driver.get("file://" + path)
    for _ in range(300):
        if driver.execute_script("return document.getElementById('station-table').dataset.ready"):
            break
        time.sleep(0.05)
    settle(driver)


def requests_made(driver, page):
    """The URLs the page asked for, besides itself."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if url != "file://" + page:
                urls.append(url)
    return urls


def console_errors(driver):
    return [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]


def check_clean(driver, page, what):
    check(console_errors(driver) == [], "%s: no console error: %s" % (what, console_errors(driver)))
    check(requests_made(driver, page) == [], "%s: no request: %s" % (what, requests_made(driver, page)))
    resources = driver.execute_script("return performance.getEntriesByType('resource').length")
    check(resources == 0, "%s: no resource loaded (%d)" % (what, resources))


# What the page shows: its view, the chart's place on the screen, what it
# has drawn, its labels' and degree labels' boxes as the browser lays them out.
STATE = """
const chart = document.getElementById('chart'), map = document.getElementById('map');
const r = chart.getBoundingClientRect();
const boxes = (sel) => Array.from(document.querySelectorAll(sel), t => {
  const b = t.getBoundingClientRect();
  return [t.dataset.ident === undefined ? t.textContent : t.dataset.ident, b.left, b.top, b.right, b.bottom]; });
return {view: chart.view(), rect: [r.left, r.top, r.width, r.height],
        width: map.viewBox.baseVal.width, height: map.viewBox.baseVal.height,
        box: ['south', 'north', 'west', 'east'].map(k => Number(map.dataset[k])),
        drawn: chart.drawnSymbols(), labels: boxes('#labels > *'),
        texts: Array.from(document.querySelectorAll('#labels > *'), t => [t.tagName, t.textContent,
          Array.from(t.querySelectorAll('text'), u => u.textContent),
          ((t.querySelector('path') || {getAttribute: () => ''}).getAttribute('d') || '').split('M').length - 1]), degrees: boxes('#degrees text'),
        idents: JSON.parse(document.getElementById('stations').textContent).ident};
"""

# The page's stations as its data block holds them: for each, its fields'
# texts by the names of the SVG's data attributes (none where it has none).
PAGE_STATIONS = """
const c = JSON.parse(document.getElementById('stations').textContent);
return c.ident.map((_, i) => Object.fromEntries(Object.keys(c).filter(k => c[k][i] !== null).map(k => [k, c[k][i]])));
"""


class Page:
    """The page's state at one moment, and where it puts a position."""

    def __init__(self, driver):
        self.state = driver.execute_script(STATE)

    def screen(self, latitude, longitude, turn=0):
        """Where a position lies on the screen; on the world's page, which
        goes on round the globe, `turn` maps to the east (or west)."""
        s = self.state
        x, y = projected(s["box"], s["width"], s["height"], latitude, longitude)
        x += turn * s["width"]
        v = s["view"]
        return (s["rect"][0] + (x - v["x"]) * v["zoom"], s["rect"][1] + (y - v["y"]) * v["zoom"])

    def wraps(self):
        south, north, west, east = self.state["box"]
        return east - west >= 360

    def turns(self):
        """The turns of the map in view: 0 alone but on the world's page."""
        if not self.wraps():
            return [0]
        v, width = self.state["view"], self.state["width"]
        return list(range(math.floor(v["x"] / width), math.floor((v["x"] + v["w"]) / width) + 1))

    def position(self, client_x, client_y):
        """The latitude and longitude under a point of the screen."""
        s = self.state
        v = s["view"]
        x = v["x"] + (client_x - s["rect"][0]) / v["zoom"]
        y = v["y"] + (client_y - s["rect"][1]) / v["zoom"]
        south, north, west, east = s["box"]
        span = east - west if west < east else east - west + 360
        longitude = west + x / s["width"] * span
        top, bottom = mercator(north), mercator(south)
        return mercator_latitude(top - y / s["height"] * (top - bottom)), (longitude + 180) % 360 - 180


def place_of(feature):
    longitude, latitude = feature["geometry"]["coordinates"]
    return latitude, longitude


def feature_place(page, feature):
    longitude, latitude = feature["geometry"]["coordinates"]
    return page.screen(latitude, longitude)


def station_named(stations, ident):
    return next(f for f in stations if f["properties"]["ident"] == ident)


def check_stations(driver, stations, what):
    """The page's stations are the export's, in order, with their fields."""
    fields = [[d["ident"], d["kind"], d["name"], d["frequency"], float(d["latitude"]), float(d["longitude"])]
              for d in driver.execute_script(PAGE_STATIONS)]
    want = []
    for f in stations:
        p = f["properties"]
        unit = "kHz" if p["kind"] == "NDB" else "MHz"
        longitude, latitude = f["geometry"]["coordinates"]
        want.append([p["ident"], symbol_kind(p), p["name"], "%s %s" % (p["frequency_text"], unit),
                     latitude, longitude])
    same = len(fields) == len(want) and all(
        a[:4] == b[:4] and abs(a[4] - b[4]) < 5e-7 and abs(a[5] - b[5]) < 5e-7 for a, b in zip(fields, want))
    check(same, "%s: the page's stations are the export's, in order (%d, %d)" % (what, len(fields), len(want)))


# The page's script's reading of each station, as the panel, card, table
# and search take it.
SCRIPT_STATIONS = """
return navaidMap.stations.map(st => [st.ident, st.kind, st.name, st.frequency, st.latitude, st.longitude,
  st.channel === undefined ? null : st.channel, st.offset, st.variation === undefined ? null : st.variation,
  st.latitudeText + ' ' + st.longitudeText]);
"""


def check_page_data(driver, exporter, source, what):
    """The page open in the driver carries each station of the SVG of the
    same file with the values of its data attributes, to the digit, and its
    title's position; its script reads them so; no script but its own ran."""
    svg = ET.parse(exporter.run(source, "svg")).getroot()
    svg_stations = {}
    for u in svg.iter(SVG + "use"):
        if u.get("data-ident") is None:
            continue
        fields = {k[len("data-"):]: v for k, v in u.attrib.items() if k.startswith("data-")}
        fields["position"] = u.find(SVG + "title").text.split("\n")[-1]
        svg_stations[(fields["kind"], fields["offset"])] = fields
    page = driver.execute_script(PAGE_STATIONS)
    differ = [(d, svg_stations.get((d["kind"], d["offset"]))) for d in page
              if d != svg_stations.get((d["kind"], d["offset"]))]
    check(len(page) == len(svg_stations) and not differ,
          "%s: the page's %d stations are the SVG's %d, every value to the digit (%d differ: %s)"
          % (what, len(page), len(svg_stations), len(differ), differ[:2]))
    read = driver.execute_script(SCRIPT_STATIONS)
    want = [[d["ident"], d["kind"], d["name"], d["frequency"], float(d["latitude"]), float(d["longitude"]),
             d.get("channel"), d["offset"], d.get("variation"), d["position"]] for d in page]
    check(read == want, "%s: the page's script reads each station as its data block holds it: %s"
          % (what, [(a, b) for a, b in zip(read, want) if a != b][:2]))
    # Its own scripts are those its policy names, one hash each beside the
    # style's.
    scripts, hashes = driver.execute_script(
        "return [document.querySelectorAll('script').length, document.querySelector("
        "'meta[http-equiv=\"Content-Security-Policy\"]').content.split(\"'sha256-\").length - 2];")
    check(scripts == hashes + 1, "%s: the page's %d scripts and its block of stations, no more: %d"
          % (what, hashes, scripts))


def check_names_page(driver, exporter, source, what):
    """The page of a file of odd names opens clean, holds its stations with
    the SVG's values and lists each name as it is; the export's stations."""
    page = exporter.run(source, "html")
    stations = exporter.stations(source)
    open_page(driver, page)
    check_clean(driver, page, what)
    check_stations(driver, stations, what)
    check_page_data(driver, exporter, source, what)
    names = [r[2] for r in every_row(driver)]
    check(names == [f["properties"]["name"] for f in stations], "%s: the table holds each name as it is" % what)
    return stations


def glob_fixtures(work, prefix):
    return [os.path.join(work, n) for n in os.listdir(work) if n.startswith(prefix) and n.endswith(".bgl")]


# Wheel steps in, one a frame, faster than a level's thinning at 50,000
# stations: each frame's level drawn and the view's own.
FAST_ZOOM = """
const done = arguments[0];
const viewport = document.getElementById('viewport'), chart = document.getElementById('chart');
const r = viewport.getBoundingClientRect();
const levels = [];
let n = 0;
function frame() {
  if (n > 0) levels.push(chart.levels());
  if (n === 8) { done(levels); return; }
  viewport.dispatchEvent(new WheelEvent('wheel', {deltaY: -160, clientX: r.left + r.width * 0.3,
    clientY: r.top + r.height * 0.4, bubbles: true, cancelable: true}));
  ++n;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
"""


def check_fast_zoom(driver, what):
    """Zoomed faster than its levels are thinned, the page draws the nearest
    level worked out meanwhile; once the view rests it draws, and labels,
    its own level's thinning, each station whole just where that keeps it."""
    levels = driver.execute_async_script(FAST_ZOOM)
    check(any(drawn != own for drawn, own in levels),
          "%s: a zoom faster than the thinning draws a level worked out meanwhile: %s" % (what, levels))
    settle(driver)
    (drawn_level, own), drawn, whole = driver.execute_script(
        "const c = document.getElementById('chart');"
        "return [c.levels(), c.drawnSymbols(), c.wholeAt(c.view().zoom)];")
    wrong = [d for d in drawn if bool(whole[d[0]]) != d[3]]
    check(drawn_level == own and drawn and not wrong,
          "%s: at rest the view's own level is drawn (%s, %s), %d stations of it whole or dots as it keeps"
          " them (%d not: %s)" % (what, drawn_level, own, len(drawn), len(wrong), wrong[:3]))
    check(Page(driver).state["labels"], "%s: at rest, labels" % what)


def in_chart(page, x, y, margin=0.0):
    left, top, width, height = page.state["rect"]
    return left - margin <= x <= left + width + margin and top - margin <= y <= top + height + margin


# A cluster's stations lie within the spacing of its mark, at a zoom
# between two levels of the thinning at most this far on the screen.
CLUSTER_REACH = 11 * 2 ** (1 / 4) + 0.01
CLUSTER_RADIUS = 5
SYMBOL_INK = 5.95


def check_drawn(driver, stations, what, clusters_expected=False):
    """Each station in view drawn once at its place, or counted once in a
    cluster whose mark lies at one of its stations, near them all, clear of
    every symbol's ink and every other mark; the kinds' colours at isolated
    symbols; every kind in view has whole symbols."""
    page = Page(driver)
    left, top = page.state["rect"][:2]
    # The chosen station and the route's are drawn over their clusters too.
    over = set(driver.execute_script(
        "const p = window.navaidMap, c = p.chosen();"
        "return [...(c ? [c.index] : []), ...p.pinned().map((st) => st.index)];"))
    drawn = page.state["drawn"]
    indexes = [i for d in drawn for i in (d[4] or [d[0]])]
    # On the world's page a station is drawn once a turn of the map in view.
    turn_px = page.state["width"] * page.state["view"]["zoom"]
    placed = []
    worst = 0
    far = []
    for index, x, y, _, members in drawn:
        want = feature_place(page, stations[index])
        turn = round((left + x - want[0]) / turn_px) if page.wraps() else 0
        worst = max(worst, abs(left + x - want[0] - turn * turn_px), abs(top + y - want[1]))
        if members is None and index in over and any(index in (d[4] or []) for d in drawn):
            continue
        for member in members or [index]:
            placed.append((member, turn))
            at = feature_place(page, stations[member])
            at = (at[0] + turn * turn_px, at[1])
            # Farther where its mark gave way to a degree label over it.
            if math.hypot(left + x - at[0], top + y - at[1]) > CLUSTER_REACH and \
                    not any(d[1] - CLUSTER_REACH - SYMBOL_HALF < at[0] < d[3] + CLUSTER_REACH + SYMBOL_HALF and
                            d[2] - CLUSTER_REACH - SYMBOL_HALF < at[1] < d[4] + CLUSTER_REACH + SYMBOL_HALF
                            for d in page.state["degrees"]):
                far.append(stations[member]["properties"]["ident"])
    check(len(placed) == len(set(placed)), "%s: no station drawn twice in a turn" % what)
    check(worst < 0.1, "%s: every symbol at its place (worst %.3f px)" % (what, worst))
    check(not far, "%s: each cluster's stations near its mark (%d are not: %s)" % (what, len(far), far[:5]))
    check(all(d[0] == d[4][0] and len(d[4]) >= 2 for d in drawn if d[4]),
          "%s: each cluster's mark at the first of its two or more stations" % what)
    marks = [(x, y) for _, x, y, _, members in drawn if members]
    shown = driver.execute_script(
        "const e = document.querySelector('#legend [data-legend=cluster]'); return e && !e.hidden && e.offsetWidth > 0;")
    check(shown == bool(marks), "%s: the legend shows the cluster's mark just where the map draws one (%s, %d)"
          % (what, shown, len(marks)))
    centres = [(x, y) for _, x, y, _, _ in drawn]
    reached = sum(1 for mx, my in marks for cx, cy in centres
                  if 0 < math.hypot(mx - cx, my - cy) < CLUSTER_RADIUS + SYMBOL_INK - 0.01)
    check(reached == 0, "%s: no cluster's mark reaches another or a symbol's ink (%d do)" % (what, reached))
    seen = set(placed)
    missing = [f["properties"]["ident"] for i, f in enumerate(stations) for turn in page.turns()
               if (i, turn) not in seen and in_chart(page, *page.screen(*place_of(f), turn), margin=-1)]
    check(missing == [], "%s: every station in view drawn: %s" % (what, missing[:10]))
    kinds_in_view = {symbol_kind(stations[i]["properties"]) for i in indexes}
    kinds_whole = {symbol_kind(stations[i]["properties"]) for i, _, _, _, members in drawn if not members}
    check(kinds_whole == kinds_in_view, "%s: every kind has symbols: %s of %s" % (what, kinds_whole, kinds_in_view))
    # Pixels of isolated whole symbols.
    isolated = []
    width, height = page.state["rect"][2:]
    for index, x, y, _, members in drawn:
        if not members and 2 <= x < width - 2 and 2 <= y < height - 2 and \
                all(math.hypot(x - ox, y - oy) > 9 or oi == index for oi, ox, oy, _, _ in drawn):
            isolated.append((index, x, y))
        if len(isolated) == 40:
            break
    pixels = driver.execute_script("""
      const chart = document.getElementById('chart'), c = chart.getContext('2d');
      const ratio = chart.width / chart.getBoundingClientRect().width;
      return arguments[0].map(([i, x, y]) => Array.from(c.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data.slice(0, 3)));
    """, isolated)
    wrong = [(stations[i]["properties"]["ident"], p) for (i, _, _), p in zip(isolated, pixels)
             if not all(abs(a - b) <= 24 for a, b in zip(p, DOT[symbol_kind(stations[i]["properties"])]))]
    check(isolated and not wrong, "%s: isolated symbols in their kind's colour (%d): %s" % (what, len(isolated), wrong[:5]))
    # A VOR's cluster: its edge blue above, and below too but where it
    # holds NDBs as well, whose dotted magenta takes the lower half.
    vor_marks = [(x, y, any(symbol_kind(stations[m]["properties"]) == "NDB" for m in members))
                 for i, x, y, _, members in drawn if members and symbol_kind(stations[i]["properties"]) == "VOR" and
                 8 <= x < width - 8 and 8 <= y < height - 8][:40]
    columns = driver.execute_script("""
      const chart = document.getElementById('chart'), c = chart.getContext('2d');
      const ratio = chart.width / chart.getBoundingClientRect().width;
      return arguments[0].map(([x, y]) => Array.from({length: 13}, (_, d) => Array.from(
        c.getImageData(Math.floor(x * ratio), Math.floor((y - 6 + d) * ratio), 1, 1).data.slice(0, 3))));
    """, [m[:2] for m in vor_marks])
    blue = lambda p: all(abs(a - b) <= 40 for a, b in zip(p, DOT["VOR"]))
    edges_wrong = [(x, y, mixed) for (x, y, mixed), column in zip(vor_marks, columns)
                   if not any(blue(p) for p in column[:4]) or any(blue(p) for p in column[9:]) == mixed]
    check((vor_marks or not clusters_expected) and not edges_wrong,
          "%s: VORs' clusters edged blue, below only where they hold no NDB (%d of %d not: %s)"
          % (what, len(edges_wrong), len(vor_marks), edges_wrong[:3]))
    return page


def overlaps(a, b):
    return a[0] < b[2] - 0.01 and b[0] < a[2] - 0.01 and a[1] < b[3] - 0.01 and b[1] < a[3] - 0.01


def too_close_beside(labels, symbols):
    """The labels, each [ident, left, top, right, bottom] as the browser lays
    its text out, that stand beside the nearest whole symbol of their ident,
    each [ident, x, y], closer to its square than the gap: text that runs
    past its label's box, there by the width of the room kept each side."""
    close = []
    for ident, left, top, right, bottom in labels:
        own = [s for s in symbols if s[0] == ident]
        if not own:
            continue
        _, x, y = min(own, key=lambda s: math.hypot(s[1] - (left + right) / 2, s[2] - (top + bottom) / 2))
        if abs(y - (top + bottom) / 2) > SYMBOL_HALF:
            continue  # above or below it
        gap = x - SYMBOL_HALF - right if right <= x else left - (x + SYMBOL_HALF)
        if gap < LABEL_GAP - 0.01:
            close.append((ident, round(gap, 3)))
    return close


def check_labels(driver, what, least_share, page=None):
    """Labels for a fair share of the whole symbols in view, over nothing."""
    page = page or Page(driver)
    left, top, width, height = page.state["rect"]
    labels = [l[1:] for l in page.state["labels"]]
    named = page.state["labels"]
    symbols = []
    for _, x, y, _, _ in page.state["drawn"]:
        symbols.append((left + x - SYMBOL_HALF, top + y - SYMBOL_HALF, left + x + SYMBOL_HALF, top + y + SYMBOL_HALF))
    # Symbols that may take labels: a cluster takes none.
    whole = [d for d in page.state["drawn"] if not d[4] and in_chart(page, left + d[1], top + d[2], margin=-8)]
    share = len(labels) / max(1, len(whole))
    check(share >= least_share, "%s: %d labels for %d symbols in view (%.2f, at least %.2f)"
          % (what, len(labels), len(whole), share, least_share))
    bad = [l for l in labels if l[0] < left - 0.5 or l[1] < top - 0.5 or l[2] > left + width + 0.5 or
           l[3] > top + height + 0.5]
    check(not bad, "%s: no label past the edge: %s" % (what, bad[:3]))
    pairs = [(a, b) for i, a in enumerate(labels) for b in labels[i + 1:] if overlaps(a, b)]
    check(not pairs, "%s: no two labels overlap (%d do: %s)" % (what, len(pairs), pairs[:2]))
    over = [(a, s) for a in labels for s in symbols if overlaps(a, s)]
    check(not over, "%s: no label over a symbol (%d are: %s)" % (what, len(over), over[:2]))
    idents = page.state["idents"]
    close = too_close_beside(named, [(idents[i], left + x, top + y) for i, x, y, _, members in page.state["drawn"]
                                     if not members])
    check(not close, "%s: each label's text %d px from its symbol at least (%d nearer: %s)"
          % (what, LABEL_GAP, len(close), close[:3]))
    degrees = [d[1:] for d in page.state["degrees"]]
    over_degree = sum(1 for a in labels for d in degrees if overlaps(a, d))
    check(over_degree == 0, "%s: no label over a degree label (%d are)" % (what, over_degree))
    # Degree labels clear of every symbol and cluster's mark, on both edges.
    under = [(d[0], s) for d in page.state["degrees"] for s in symbols if overlaps(d[1:], s)]
    check(not under, "%s: no degree label under a symbol (%d are: %s)" % (what, len(under), under[:2]))
    touching = [(a[0], b[0]) for i, a in enumerate(page.state["degrees"]) for b in page.state["degrees"][i + 1:]
                if overlaps(a[1:], b[1:])]
    check(not touching, "%s: no two degree labels overlap (%d do: %s)" % (what, len(touching), touching[:2]))
    anchors = driver.execute_script(
        "return Array.from(document.querySelectorAll('#degrees text'), t => t.getAttribute('text-anchor'));")
    if driver.execute_script("return window.navaidMap.projection === 'mercator'"):
        check(anchors.count("middle") >= 1 and anchors.count(None) >= 1,
              "%s: degree labels on both edges (%d, %d)" % (what, anchors.count("middle"), anchors.count(None)))
    return page


# Labels say more as the scale grows: from so many nautical miles a screen
# pixel at the middle of the view the frequency, from fewer a station box.
FREQUENCY_LABEL_MILES = 0.6
BOX_LABEL_MILES = 0.25


def check_label_detail(page, stations, what):
    """What each label says at the page's scale: the ident; the ident and
    its frequency; a station box of the name, the frequency and ident, and
    the ident's Morse code as so many strokes; where that has no room, the
    ident alone, but for most labels not. Returns the detail."""
    s = page.state
    left, top, width, height = s["rect"]
    latitude, _ = page.position(left + width / 2, top + height / 2)
    south, north, west, east = s["box"]
    span = east - west if west < east else east - west + 360
    miles = span / s["width"] * 60 * math.cos(math.radians(latitude)) / s["view"]["zoom"]
    detail = "box" if miles <= BOX_LABEL_MILES else "frequency" if miles <= FREQUENCY_LABEL_MILES else "ident"
    by_ident = {}
    for f in stations:
        by_ident.setdefault(f["properties"]["ident"], []).append(f["properties"])
    wrong = []
    shortened = 0
    for (ident, *_), (tag, text, lines, marks) in zip(s["labels"], s["texts"]):
        own = by_ident.get(ident, [])
        if detail != "ident" and tag == "text" and text == ident:
            shortened += 1
            continue
        if detail == "ident":
            right = tag == "text" and text == ident
        elif detail == "frequency":
            right = tag == "text" and any(text == "%s %s" % (ident, p["frequency_text"]) for p in own)
        else:
            code = sum(len(MORSE.get(c, "")) for c in ident.upper())
            right = tag == "g" and marks == code and any(
                lines == [p["name"], "%s %s" % (p["frequency_text"], ident)] for p in own)
        if not right:
            wrong.append((ident, tag, text))
    check(not wrong, "%s (%.2f NM a pixel): the labels say the %s (%d do not: %s)"
          % (what, miles, detail, len(wrong), wrong[:3]))
    check(shortened <= len(s["labels"]) / 2, "%s: most labels say the %s (%d of %d the ident alone)"
          % (what, detail, shortened, len(s["labels"])))
    return detail


def rose_mark_angles(driver, x, y):
    """The angles (-180..180, clockwise from up) at which the canvas shows
    a rose's north mark round the point x, y of the chart."""
    return driver.execute_script("""
      const [x, y] = arguments;
      const chart = document.getElementById('chart');
      const ratio = chart.width / chart.getBoundingClientRect().width;
      const c = chart.getContext('2d');
      const found = [];
      for (let step = 0; step < 720; ++step) {
        const a = step / 2 * Math.PI / 180;
        const px = Math.floor((x + 31 * Math.sin(a)) * ratio), py = Math.floor((y - 31 * Math.cos(a)) * ratio);
        const [r, g, b] = c.getImageData(px, py, 1, 1).data;
        if (Math.abs(r - 0xc0) + Math.abs(g - 0x1c) + Math.abs(b - 0x28) < 60) found.push(step / 2 < 180 ? step / 2 : step / 2 - 360);
      }
      return found;""", x, y)


def check_roses(driver, exporter, example):
    """A box's page close in: a compass rose round each VOR, its north mark
    as the canvas shows it pointing the station's variation east of north."""
    box = (60, 62, -152, -147)
    open_page(driver, exporter.run(example, "html", box))
    vors = [f for f in exporter.stations(example, box) if f["properties"]["kind"] == "VOR"]
    roses = driver.execute_script("return document.getElementById('chart').drawnRoses()")
    check(len(roses) == len(vors) > 0, "round Anchorage: a rose for each of its %d VORs (%d)" % (len(vors), len(roses)))
    for index, x, y, variation, turn in roses:
        check(turn == variation, "in Mercator a rose is turned by its variation alone (%s, %s)" % (turn, variation))
        angles = rose_mark_angles(driver, x, y)
        measured = sum(angles) / len(angles) if angles else None
        check(measured is not None and abs(measured - variation) < 2,
              "the page's rose at %.0f, %.0f points %s degrees, its variation %.2f" % (x, y, measured, variation))


def wheel(driver, point, delta):
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_viewport(int(point[0]), int(point[1])), 0, delta).perform()
    settle(driver)


def move_to(driver, x, y):
    """The mouse to a point of the window."""
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(round(x)), int(round(y)))
    actions.perform()


def graticule_lines(d):
    """The x of each meridian and the y of each parallel a graticule path draws."""
    return ([float(x) for x in re.findall(r"M(-?[\d.e+-]+) 0V", d)],
            [float(y) for y in re.findall(r"M0 (-?[\d.e+-]+)H", d)])


def search_for(driver, text):
    field = driver.find_element(By.ID, "search")
    field.clear()
    field.send_keys(text)
    field.send_keys(Keys.ENTER)
    settle(driver)


def chart_centre(page):
    left, top, width, height = page.state["rect"]
    return (left + width / 2, top + height / 2)


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def check_frame(driver, what):
    """The map fills the window below a header of one height."""
    frame = driver.execute_script("""
      const v = document.getElementById('viewport').getBoundingClientRect();
      const h = document.querySelector('header').getBoundingClientRect();
      return [v.left, v.width, v.bottom, h.height, window.innerHeight,
              document.documentElement.clientWidth, window.scrollY];""")
    left, width, bottom, header, inner, client_width, scroll = frame
    check(abs(left) < 0.5 and abs(width - client_width) < 0.5 and abs(bottom + scroll - inner) < 1.5,
          "%s: the map fills the window below the header: %s" % (what, frame))
    return header


# The deepest zoom of any page spans as much as the world's page at its
# deepest: 360/256 degrees of longitude (84.375 NM at the equator), so that
# a small box is not zoomed on to a screen of land with no degree on it.
DEEPEST_VIEW_MILES = 360 / 256 * 60


def check_deepest(driver, path, ident, what):
    """Zoomed in on a station with the + button until the view stops
    growing: the miles across it, by the scale bar, and its labels and
    degrees as at every other zoom."""
    open_page(driver, path)
    search_for(driver, ident)
    driver.execute_script("document.getElementById('search').blur()")
    zoom = None
    for _ in range(40):
        driver.find_element(By.ID, "zoom-in").click()
        settle(driver)
        now = driver.execute_script("return document.getElementById('chart').view().zoom")
        if now == zoom:
            break
        zoom = now
    state = Page(driver)
    text = driver.execute_script("return document.getElementById('scale-text').textContent")
    # The bar's length between the middles of its ends' 1 px ticks.
    bar = driver.execute_script("return document.getElementById('scale-line').getBoundingClientRect().width") - 1
    miles = float(text.split(" NM")[0])
    polar = driver.execute_script("return window.navaidMap.projection") != "mercator"
    # The bar's latitude, as it says it to a degree, on a polar page.
    middle = int(re.search(r"at (\d+)°", text)[1]) if polar else state.position(*chart_centre(state))[0]
    # Mercator's scale true at the equator, grown by 1/cos(latitude);
    # polar stereographic's at the pole, by 2/(1 + sin(latitude)).
    shrink = (1 + math.sin(math.radians(abs(middle)))) / 2 if polar else math.cos(math.radians(middle))
    across = miles / bar * state.state["rect"][2] / shrink
    check(abs(across / DEEPEST_VIEW_MILES - 1) < 0.01,
          "%s: at the deepest zoom the view spans %.1f NM where the map is true to scale, want %.1f (%s over %.1f px)"
          % (what, across, DEEPEST_VIEW_MILES, text, bar))
    check_labels(driver, what + " at the deepest zoom", 0.0, state)


def check_svg_labels(driver, path, what, least_share):
    """The SVG's labels as Chromium lays them out overlap nothing."""
    driver.get("file://" + path)
    state = driver.execute_script("""
      const map = document.getElementById('map');
      const box = (t) => { const b = t.getBBox(); return [b.x, b.y, b.x + b.width, b.y + b.height]; };
      return {labels: Array.from(document.querySelectorAll('#labels text'), box),
              named: Array.from(document.querySelectorAll('#labels text'), t => [t.textContent, ...box(t)]),
              degrees: Array.from(document.querySelectorAll('#degrees text'), box),
              uses: Array.from(document.querySelectorAll('#navaids > use'), u =>
                [u.x.baseVal.value, u.y.baseVal.value, /-in$|-lead$/.test(u.getAttribute('xlink:href')),
                 u.dataset.ident]),
              clusters: Array.from(document.querySelectorAll('#clusters > g > use'), u =>
                [u.x.baseVal.value, u.y.baseVal.value]),
              width: map.viewBox.baseVal.width, height: map.viewBox.baseVal.height};""")
    labels = state["labels"]
    whole = [u for u in state["uses"] if not u[2]]
    share = len(labels) / max(1, len(whole))
    check(share >= least_share, "%s: %d labels for %d symbols (%.2f)" % (what, len(labels), len(whole), share))
    # Symbols and the marks of clusters (a station of a cluster draws
    # nothing of its own).
    symbols = [(x - SYMBOL_HALF, y - SYMBOL_HALF, x + SYMBOL_HALF, y + SYMBOL_HALF)
               for x, y, counted, _ in state["uses"] if not counted]
    symbols += [(x - SYMBOL_HALF, y - SYMBOL_HALF, x + SYMBOL_HALF, y + SYMBOL_HALF)
                for x, y in state["clusters"]]
    check(all(l[0] >= -0.5 and l[1] >= -0.5 and l[2] <= state["width"] + 0.5 and l[3] <= state["height"] + 0.5
              for l in labels), "%s: no label past the edge" % what)
    pairs = [(a, b) for i, a in enumerate(labels) for b in labels[i + 1:] if overlaps(a, b)]
    check(not pairs, "%s: no two labels overlap (%d do: %s)" % (what, len(pairs), pairs[:2]))
    over = [(a, s) for a in labels for s in symbols if overlaps(a, s)]
    check(not over, "%s: no label over a symbol (%d are: %s)" % (what, len(over), over[:2]))
    close = too_close_beside(state["named"], [(u[3], u[0], u[1]) for u in whole])
    check(not close, "%s: each label's text %d px from its symbol at least (%d nearer: %s)"
          % (what, LABEL_GAP, len(close), close[:3]))
    over_degree = sum(1 for a in labels for d in state["degrees"] if overlaps(a, d))
    check(over_degree == 0, "%s: no label over a degree label (%d are)" % (what, over_degree))
    under = [(d, s) for d in state["degrees"] for s in symbols if overlaps(d, s)]
    check(not under, "%s: no degree label under a symbol or cluster's mark (%d are: %s)" % (what, len(under), under[:2]))
    edges = driver.execute_script(
        "const d = document.querySelectorAll('#degrees text');"
        "return [Array.from(d).filter(t => t.getAttribute('text-anchor') === 'middle').length, d.length];")
    check(edges[0] >= 1 and edges[1] - edges[0] >= 1, "%s: degree labels on both edges: %s" % (what, edges))
    kinds = driver.execute_script(
        "return Array.from(new Set(Array.from(document.querySelectorAll('#navaids > use'))"
        ".filter(u => !/-in$|-lead$/.test(u.getAttribute('xlink:href'))).map(u => u.dataset.kind)));")
    every = driver.execute_script(
        "return Array.from(new Set(Array.from(document.querySelectorAll('#navaids > use'), u => u.dataset.kind)));")
    check(sorted(kinds) == sorted(every), "%s: every kind has whole symbols: %s" % (what, kinds))


def check_svg_frame(driver, path, what):
    """The SVG's title fits its width, whole or cut and ended by an
    ellipsis, and no two degree labels overlap, as Chromium lays them out."""
    driver.get("file://" + path)
    state = driver.execute_script("""
      const box = (t) => { const b = t.getBBox(); return [b.x, b.y, b.x + b.width, b.y + b.height]; };
      const title = document.getElementById('map-title');
      return {title: box(title), shown: title.textContent,
              whole: document.querySelector('svg > title').textContent,
              width: document.documentElement.viewBox.baseVal.width,
              bottom: Array.from(document.querySelectorAll('#degrees text[text-anchor=middle]'), box),
              left: Array.from(document.querySelectorAll('#degrees text:not([text-anchor])'), box)};""")
    check(state["title"][0] >= 0 and state["title"][2] <= state["width"],
          "%s: the title fits the width %g: %s" % (what, state["width"], state["title"]))
    shown, whole = state["shown"], state["whole"]
    check(shown == whole or (shown.endswith("\u2026") and len(shown) > 1 and whole.startswith(shown[:-1])),
          "%s: the title is whole or shortened with an ellipsis: %r of %r" % (what, shown, whole))
    degrees = state["bottom"] + state["left"]
    pairs = [(a, b) for i, a in enumerate(degrees) for b in degrees[i + 1:] if overlaps(a, b)]
    check(not pairs, "%s: no two degree labels overlap (%d do: %s)" % (what, len(pairs), pairs[:2]))
    check(len(state["bottom"]) >= 3 and len(state["left"]) >= 3,
          "%s: degree labels left on both edges: %d, %d" % (what, len(state["bottom"]), len(state["left"])))
    return shown == whole


def check_views(driver, stations, places, zooms, least_share=0.05):
    """At each place (a name, latitude and longitude) and zoom of the whole
    map: every station drawn or counted in a cluster near it, and labels
    and degree labels over nothing."""
    for name, latitude, longitude in places:
        for zoom in zooms:
            x, y = Page(driver).screen(latitude, longitude)
            driver.execute_script(
                "const p = window.navaidMap, at = p.mapPoint(arguments[0], arguments[1]);"
                "p.centreOn(at.x, at.y, p.WIDTH / arguments[2]);", x, y, zoom)
            settle(driver)
            what = "%s at zoom %g" % (name, zoom)
            check_drawn(driver, stations, what)
            check_labels(driver, what, least_share)


def check_thinning_as_svg(driver, exporter, source, box, what):
    """The page open in the driver thins its stations at zoom 1 exactly as
    the SVG of the same file and box draws them: whole or as dots."""
    svg = ET.parse(exporter.run(source, "svg", box)).getroot()
    # A station is its kind and its record's offset: a VOR chain may read an
    # NDB's bytes, and both are then drawn.
    # Whole: drawn whole, the station a cluster's mark stands at, or one
    # that gave way to a degree label over it.
    svg_whole = {(u.get("data-kind") == "NDB", u.get("data-offset")):
                 not u.get("{http://www.w3.org/1999/xlink}href").endswith("-in") or
                 u.get("data-under-degrees") is not None
                 for g in svg.iter(SVG + "g") if g.get("id") == "navaids" for u in g.iter(SVG + "use")}
    offsets = [(d["kind"] == "NDB", d["offset"]) for d in driver.execute_script(PAGE_STATIONS)]
    whole = driver.execute_script("return document.getElementById('chart').wholeAt(1);")
    differ = [o for o, w in zip(offsets, whole) if svg_whole.get(o) != bool(w)]
    check(len(offsets) == len(svg_whole) and not differ,
          "%s: the page at zoom 1 thins its %d stations as the SVG does (%d differ: %s)"
          % (what, len(offsets), len(differ), differ[:5]))
    # And counts the same clusters at the same stations, but where the
    # SVG's stations gave way to its own degree labels (the page's lie
    # elsewhere): a cluster that took them in counts more, and one that
    # gave way none.
    xlink = "{http://www.w3.org/1999/xlink}href"
    uses = [u for g in svg.iter(SVG + "g") if g.get("id") == "navaids" for u in g.iter(SVG + "use")]
    counts = {(u.get("x"), u.get("y")): int(g.get("data-cluster"))
              for g in svg.iter(SVG + "g") if g.get("data-cluster") is not None for u in g.iter(SVG + "use")}
    gave = {(u.get("data-kind") == "NDB", u.get("data-offset")) for u in uses if u.get("data-under-degrees") is not None}
    svg_counts = {(u.get("data-kind") == "NDB", u.get("data-offset")):
                  counts.get((u.get("x"), u.get("y")), 0) if u.get(xlink).endswith("-lead") else 0 for u in uses}
    page_counts = driver.execute_script("return document.getElementById('chart').clustersAt(1);")
    differ = [(o, svg_counts.get(o), n) for o, n in zip(offsets, page_counts) if o not in gave and
              (svg_counts.get(o) != n if not gave else (svg_counts.get(o) or 0) < n)]
    check(not differ and (not any(svg_counts.values()) or any(page_counts)),
          "%s: the page at zoom 1 counts its clusters as the SVG does%s (%d differ: %s)"
          % (what, ", or fewer where the SVG's stations gave way to its degree labels" if gave else "",
             len(differ), differ[:5]))


def coast_missed(driver, state, coast):
    """The points of a coast (or a lake's shore) in view, and those of them
    without both land and water in the 5 by 5 pixels round them: the coast
    drawn more than 2 px from them."""
    points = [state.screen(*p) for p in coast]
    points = [p for p in points if in_chart(state, *p, margin=-3)]
    pixels = driver.execute_script("""
      const chart = document.getElementById('chart'), c = chart.getContext('2d');
      const r = chart.getBoundingClientRect(), ratio = chart.width / r.width;
      return arguments[0].map(([x, y]) => {
        const d = c.getImageData(Math.floor((x - r.left - 2) * ratio), Math.floor((y - r.top - 2) * ratio),
                                 Math.ceil(5 * ratio), Math.ceil(5 * ratio)).data;
        const all = [];
        for (let i = 0; i < d.length; i += 4) all.push([d[i], d[i + 1], d[i + 2]]);
        return all;
      });
    """, points)
    near = lambda pixel, colour: all(abs(a - b) <= 12 for a, b in zip(pixel, colour))
    missed = [p for p, around in zip(points, pixels)
              if not (any(near(q, LAND) for q in around) and any(near(q, SEA) for q in around))]
    return missed, points


def table_listed(driver):
    """The table's stations, by index, in its order."""
    return driver.execute_script("return document.getElementById('station-table').listed()")


def table_rows(driver, with_place=False):
    """The rows the table has made: each one's cells (after its place in the
    table's order)."""
    rows = driver.execute_script(
        "return Array.from(document.querySelectorAll('#station-table tbody tr:not(.spacer)'),"
        " r => [Number(r.getAttribute('aria-rowindex')) - 2].concat(Array.from(r.cells, c => c.textContent)));")
    return rows if with_place else [r[1:] for r in rows]


def every_row(driver):
    """Each row of the table as it is made, scrolled to from top to foot."""
    count = len(table_listed(driver))
    seen = {}
    for _ in range(count + 2):
        for row in table_rows(driver, with_place=True):
            seen[row[0]] = row[1:]
        if len(seen) >= count:
            break
        driver.execute_script("window.scrollBy(0, innerHeight / 2)")
        settle(driver)
    driver.execute_script("window.scrollTo(0, 0)")
    return [seen.get(i) for i in range(count)]


KIND_WORDS = {"VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB"}


def table_texts(feature):
    """A station's row as the table shows it."""
    p = feature["properties"]
    longitude, latitude = feature["geometry"]["coordinates"]

    def dm(value, positive, negative):
        hundredths = round(abs(value) * 6000)
        return "%d°%05.2f′%s" % (hundredths // 6000, hundredths % 6000 / 100, negative if value < 0 else positive)

    return [KIND_WORDS[symbol_kind(p)], p["ident"], p["name"],
            "%s %s" % (p["frequency_text"], "kHz" if p["kind"] == "NDB" else "MHz"),
            dm(latitude, "N", "S"), dm(longitude, "E", "W")]


def main():
    args = parse_arguments(__doc__)
    if not os.path.exists(CHROMEDRIVER):
        print("FAIL: %s is missing (apt-get install chromium chromium-driver python3-selenium)" % CHROMEDRIVER)
        return 1

    work = tempfile.mkdtemp(prefix="map_page.")
    driver = browser()
    try:
        write_fixtures(args, work)
        exporter = Export(args.export, work)

        # --- the example's SVG maps, as Chromium draws their labels ---
        check_svg_labels(driver, exporter.run(args.example, "svg"), "the example's SVG", 0.15)
        check_svg_labels(driver, exporter.run(args.example, "svg", (40, 45, -90, -80)),
                         "the Great Lakes SVG", 0.6)
        check_svg_labels(driver, exporter.run(args.example, "svg", (35, 60, -10, 30)), "Europe's SVG", 0.3)
        # Crowds counted in clusters, degree labels clear of them.
        check_svg_labels(driver, exporter.run(args.example, "svg", (30, 48, -120, -75)), "the eastern US's SVG", 0.3)
        check_svg_labels(driver, exporter.run(args.example, "svg", (41.4, 42.4, -88.2, -86.9)), "Chicago's SVG", 0.6)
        check_svg_labels(driver, exporter.run(os.path.join(work, "crowd_50000.bgl"), "svg"),
                         "the SVG of 50,000 stations", 0.01)
        # Narrow maps: the title shortened to the width, degree labels thinned.
        for width, box, title_whole in ((400, None, False), (400, (40, 45, -90, -80), False),
                                        (300, (35, 60, -10, 30), False), (1200, None, True)):
            narrow = exporter.run(args.example, "svg", box, ["--width", str(width)])
            what = "the example's SVG %s at --width %d" % (box or "", width)
            whole = check_svg_frame(driver, narrow, what)
            check(whole == title_whole, "%s: the title %s" % (what, "whole" if title_whole else "shortened"))
            check_svg_labels(driver, narrow, what, 0.0)

        # --- the deepest zoom, of the world's page and of boxes ---
        check_deepest(driver, exporter.run(args.example, "html"), "DPA", "the world's page")
        for box, ident in (((40, 45, -90, -80), "DPA"), ((41.5, 43, -88.2, -86.2), "OBK"), ((30, 46, 128, 146), "ZMO")):
            check_deepest(driver, exporter.run(args.example, "html", box), ident, "the page of %s" % (box,))
        check_deepest(driver, exporter.run(args.example, "html", (55, 90, -180, 180)), "KEF", "the page north of 55 N")

        # --- roses close in, round Anchorage (some 24 degrees east) ---
        check_roses(driver, exporter, args.example)

        # --- the example's page ---
        page = exporter.run(args.example, "html")
        stations = exporter.stations(args.example)
        open_page(driver, page)
        check_clean(driver, page, "the example")
        policy = driver.find_element(By.CSS_SELECTOR, 'meta[http-equiv="Content-Security-Policy"]').get_attribute("content")
        # The stations' block is data, which no browser runs.
        texts = driver.execute_script(
            "return Array.from(document.querySelectorAll('script:not(#stations), style'), e => e.textContent)")
        block = driver.execute_script("return document.getElementById('stations').type")
        check(block == "application/json", "the stations' block is data, not a script: %r" % block)
        hashes = ["'sha256-%s'" % base64.b64encode(hashlib.sha256(t.encode()).digest()).decode() for t in texts]
        check("unsafe-inline" not in policy and len(texts) >= 2 and policy.count("'sha256-") == len(texts) and
              all(h in policy for h in hashes),
              "the policy names each script and the style by its hash: %s" % policy)
        check_stations(driver, stations, "the example")
        check_thinning_as_svg(driver, exporter, args.example, None, "the example")
        header = check_frame(driver, "the example")
        check_drawn(driver, stations, "the example's world", clusters_expected=True)
        check_labels(driver, "the example's world", 0.05)

        # Zoom steps over Chicago: labels at each, over nothing.
        dpa = station_named(stations, "DPA")
        # The labels grow: the ident, then its frequency, then a box.
        details = [check_label_detail(Page(driver), stations, "the example's world")]
        for step in range(9):
            point = feature_place(Page(driver), dpa)
            wheel(driver, point, -300)
            check_drawn(driver, stations, "zoom step %d" % (step + 1))
            state = check_labels(driver, "zoom step %d" % (step + 1), 0.2)
            details.append(check_label_detail(state, stations, "zoom step %d" % (step + 1)))
        check(details[0] == "ident" and "frequency" in details and details[-1] == "box",
              "zooming in, the labels say the ident, then the frequency, then a box: %s" % details)
        # Europe and the eastern US, where crowds are clusters, at zooms
        # either side of a level of the thinning.
        check_views(driver, stations, [("Europe", 50, 10), ("the eastern US", 39, -97.5)], (2, 3.4, 6))

        # Search: an ident in any case; the station comes to the centre,
        # ringed and labelled.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        search_for(driver, "dpa")
        state = Page(driver)
        check(distance(feature_place(state, dpa), chart_centre(state)) < 3, "DPA found by 'dpa' lies at the centre")
        ring = driver.execute_script(
            "const r = document.getElementById('chosen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, r.width];")
        check(ring[2] > 10 and distance(ring, feature_place(state, dpa)) < 1, "DPA is ringed: %s" % ring)
        check("DPA" in [l[0] for l in state.state["labels"]], "DPA is labelled")
        check_labels(driver, "the chosen DPA", 0.2, state)
        check(driver.find_element(By.CSS_SELECTOR, "#station-table tr.chosen td:nth-child(2)").text == "DPA",
              "DPA's row is marked")
        check(check_frame(driver, "with a status") == header, "the header keeps its height")
        # A name, in any case, lists the stations that hold it.
        field = driver.find_element(By.ID, "search")
        field.clear()
        field.send_keys("du pag")
        listed = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#matches li")]
        check(any(item.startswith("DPA DU PAGE") and item.endswith("41°53.42′N 88°21.01′W") for item in listed),
              "'du pag' lists DPA with its position: %s" % listed)
        found = [stations[i]["properties"]["ident"] for i in table_listed(driver)]
        check(found == [item.split(" ")[0] for item in listed] and
              table_rows(driver)[0][1] == found[0], "the table shows what the search found: %s" % found)
        field.send_keys(Keys.ESCAPE)
        # A frequency: the stations on it first, then those it begins.
        field.clear()
        field.send_keys("108.4")
        listed = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#matches li")]
        on = [f["properties"]["ident"] for f in stations if f["properties"]["kind"] == "VOR" and
              f["properties"]["frequency_text"] == "108.40"]
        check(len(on) > 1 and [item.split(" ")[0] for item in listed[:len(on)]] == on and
              all("108.4" in item for item in listed), "'108.4' lists the stations on 108.40 MHz: %s" % listed[:5])
        field.send_keys(Keys.ESCAPE)

        # Hovering a symbol shows its card, which goes at a zoom.
        state = Page(driver)
        move_to(driver, *feature_place(state, dpa))
        card = driver.find_element(By.ID, "card")
        check(card.is_displayed() and "DU PAGE" in card.text and "108.40 MHz" in card.text and
              "41°53.42′N 88°21.01′W" in card.text and
              "record at byte %d" % dpa["properties"]["offset"] in card.text and
              "variation %s°" % dpa["properties"]["magnetic_variation"] in card.text,
              "hovering DPA shows its card: %r" % card.text)
        wheel(driver, feature_place(state, dpa), -100)
        check(not card.is_displayed(), "a zoom hides the card")

        # The pointer's position, to a pixel's worth of degrees.
        state = Page(driver)
        left, top, width, height = state.state["rect"]
        point = (int(left + width * 0.3), int(top + height * 0.6))
        move_to(driver, *point)
        shown = driver.find_element(By.ID, "pointer-position").text
        parts = re.fullmatch(r"([\d.]+)°([NS]) ([\d.]+)°([EW])", shown)
        want = state.position(*point)
        # A pixel is so much longitude, and cos(latitude) of that latitude.
        per_pixel = 360 / state.state["width"] / state.state["view"]["zoom"]
        if check(parts is not None, "the pointer's position is shown: %r" % shown):
            latitude = float(parts[1]) * (1 if parts[2] == "N" else -1)
            longitude = float(parts[3]) * (1 if parts[4] == "E" else -1)
            check(abs(latitude - want[0]) <= per_pixel * math.cos(math.radians(want[0])) and
                  abs(longitude - want[1]) <= per_pixel,
                  "the pointer is at %s, shown %r (a pixel is %.5f degrees)" % (want, shown, per_pixel))

        # Several symbols under the pointer: the card lists them all.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        state = Page(driver)
        drawn = state.state["drawn"]
        left, top = state.state["rect"][:2]
        # Over the largest cluster: the card lists its stations, and how
        # many more there are.
        crowded = max(drawn, key=lambda d: len(d[4] or []))
        move_to(driver, left + crowded[1], top + crowded[2])
        blocks, more = driver.execute_script(
            "return [document.querySelectorAll('#card .card-station').length,"
            " (document.querySelector('#card .card-more') || {}).textContent];")
        shown_more = re.fullmatch(r"and (\d+) more here: zoom in", more or "")
        check(blocks == 6 and len(crowded[4]) > 6 and shown_more and int(shown_more[1]) >= len(crowded[4]) - 6,
              "the card lists the stations of a cluster under the pointer (%d, %r)" % (blocks, more))

        # A wheel step zooms about the pointer.
        enw = station_named(stations, "ENW")
        ard = station_named(stations, "ARD")
        state = Page(driver)
        pointer = [round(v) for v in feature_place(state, enw)]
        far = feature_place(state, ard)
        wheel(driver, pointer, -200)
        after = Page(driver)
        zoom = after.state["view"]["zoom"] / state.state["view"]["zoom"]
        check(zoom > 1.2, "a wheel step zooms in (by %.2f)" % zoom)
        check(distance(feature_place(after, enw), pointer) < 1.5, "the station under the pointer stays there")
        check(abs(distance(feature_place(after, ard), pointer) / distance(far, pointer) - zoom) < 0.01,
              "the rest moves away from the pointer by the zoom")

        # Dragging pans the map with the pointer.
        start = feature_place(Page(driver), enw)
        actions = ActionBuilder(driver)
        actions.pointer_action.move_to_location(int(start[0]) + 5, int(start[1]) + 40).pointer_down() \
            .move_by(60, 20).move_by(60, 20).pointer_up()
        actions.perform()
        settle(driver)
        moved = feature_place(Page(driver), enw)
        check(abs(moved[0] - start[0] - 120) < 1.5 and abs(moved[1] - start[1] - 40) < 1.5,
              "a drag of 120, 40 moves the map as far: %s to %s" % (start, moved))

        # Round the globe: dragged east past 180 degrees the world's page
        # goes on, with no grey void; stations, land and labels repeat past
        # the seam, and the pointer reads real longitudes there.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        wheel(driver, chart_centre(Page(driver)), -600)
        state = Page(driver)
        left, top, width, height = state.state["rect"]
        for _ in range(12):
            v = state.state["view"]
            if v["x"] + v["w"] > state.state["width"] * 1.2:
                break
            actions = ActionBuilder(driver)
            actions.pointer_action.move_to_location(int(left + width * 0.8), int(top + height / 2)).pointer_down() \
                .move_by(-int(width * 0.3), 0).move_by(-int(width * 0.3), 0).pointer_up()
            actions.perform()
            settle(driver)
            state = Page(driver)
        v = state.state["view"]
        seam = left + (state.state["width"] - v["x"]) * v["zoom"]
        check(v["x"] + v["w"] > state.state["width"] * 1.1 and left < seam < left + width,
              "the world's page pans on past 180 E: %s" % v)
        outside = driver.execute_script("""
          const chart = document.getElementById('chart'), c = chart.getContext('2d');
          const r = chart.getBoundingClientRect(), ratio = chart.width / r.width;
          const [top, bottom] = arguments[0].map((y) => Math.round((y - r.top) * ratio));
          const data = c.getImageData(0, 0, chart.width, chart.height).data;
          let grey = 0, seen = 0;
          for (let y = Math.max(2, top + 2); y < Math.min(chart.height - 2, bottom - 2); y += 7)
            for (let x = 2; x < chart.width - 2; x += 7) {
              const i = 4 * (y * chart.width + x);
              ++seen;
              if (Math.abs(data[i] - 0xd6) <= 2 && Math.abs(data[i + 1] - 0xd6) <= 2 &&
                  Math.abs(data[i + 2] - 0xd2) <= 2) ++grey;
            }
          return [grey, seen];""", [max(top, state.screen(85, 0)[1]), min(top + height, state.screen(-85, 0)[1])])
        check(outside[1] > 1000 and outside[0] == 0, "no grey void east of 180: %d of %d pixels grey" % tuple(outside))
        check_drawn(driver, stations, "past 180 E")
        check_labels(driver, "past 180 E", 0.2)
        east_of_seam = [st for st in state.state["drawn"] if left + st[1] > seam + 5]
        check(east_of_seam and all(stations[i]["geometry"]["coordinates"][0] < 0 for i, _, _, _, _ in east_of_seam[:50]),
              "past the seam the stations of the western hemisphere, again: %d" % len(east_of_seam))
        label_idents = [l[0] for l in state.state["labels"] if l[1] > seam]
        check(label_idents, "labels past the seam: %s" % label_idents[:5])
        point = (int(round(seam + width * 0.1)), int(round(top + height * 0.5)))
        move_to(driver, *point)
        shown = driver.find_element(By.ID, "pointer-position").text
        parts = re.fullmatch(r"([\d.]+)°([NS]) ([\d.]+)°([EW])", shown)
        want = state.position(*point)
        per_pixel = 360 / state.state["width"] / v["zoom"]
        if check(parts is not None and parts[4] == "W", "past 180 the pointer reads a western longitude: %r" % shown):
            longitude = -float(parts[3])
            check(abs(longitude - want[1]) <= per_pixel and -180 <= longitude < 0,
                  "past 180 the pointer is at %.5f, shown %r (a pixel is %.5f degrees)" % (want[1], shown, per_pixel))

        # Shapes hold: at the middle latitude of a view zoomed into Europe, a
        # degree of longitude measures cos(latitude) of a degree of
        # latitude, as the browser drew the stations (within 2%).
        search_for(driver, "FFM")
        state = Page(driver)
        middle = state.position(*chart_centre(state))[0]
        drawn = [(stations[i]["geometry"]["coordinates"], x, y) for i, x, y, _, _ in state.state["drawn"]]
        across = [abs((b[1] - a[1]) / (b[0][0] - a[0][0])) for a, b in zip(drawn, drawn[1:])
                  if abs(b[0][0] - a[0][0]) > 1]
        down = [abs((b[2] - a[2]) / (b[0][1] - a[0][1])) for a, b in zip(drawn, drawn[1:])
                if abs(b[0][1] - a[0][1]) > 0.5 and all(abs(p[0][1] - middle) < 1.5 for p in (a, b))]
        if check(len(across) > 5 and len(down) > 5, "stations to measure by near FFM: %d, %d" % (len(across), len(down))):
            ratio = sorted(across)[len(across) // 2] / sorted(down)[len(down) // 2]
            want = math.cos(math.radians(middle))
            check(abs(ratio / want - 1) < 0.02, "at %.2f N a degree of longitude is %.4f of one of latitude, want %.4f"
                  % (middle, ratio, want))

        # Two fingers apart zoom by as much about the point between them.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        state = Page(driver)
        x, y = feature_place(state, enw)

        def touch(kind, spread):
            points = [] if spread is None else [{"x": x - spread, "y": y, "id": 0},
                                                {"x": x + spread, "y": y, "id": 1}]
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

        touch("touchStart", 40)
        for spread in (60, 80, 100, 120):
            touch("touchMove", spread)
        touch("touchEnd", None)
        settle(driver)
        after = Page(driver)
        check(abs(after.state["view"]["zoom"] / state.state["view"]["zoom"] - 3) < 0.05,
              "a pinch from 80 to 240 px zooms by 3")
        check(distance(feature_place(after, enw), (x, y)) < 1.5, "the pinch keeps ENW between the fingers")

        # The table: a click on a column head sorts it; a click on a row,
        # or Enter on it, centres its station.
        # The switch back to every station; rows are made only near the window.
        Select(driver.find_element(By.ID, "table-shows")).select_by_value("all")
        listed = table_listed(driver)
        rows = table_rows(driver)
        check(listed == list(range(len(stations))) and
              driver.find_element(By.ID, "station-table").get_attribute("aria-rowcount") == str(len(stations) + 1),
              "a row per station (%d)" % len(listed))
        check(0 < len(rows) < 200, "rows made for the window only (%d)" % len(rows))

        def column(what, text):
            """A column's texts in the table's order, as the export has them;
            the rows made show the same."""
            order = table_listed(driver)
            made = table_rows(driver, with_place=True)
            wrong = [r for r in made if r[1:] != [table_texts(stations[order[r[0]]])[i] for i in range(6)]]
            check(made and not wrong, "%s: the rows made show the table's order: %s" % (what, wrong[:2]))
            return [text(stations[i]) for i in order]

        def latitude(f):
            return f["geometry"]["coordinates"][1]

        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').click()
        shown = column("by latitude", latitude)
        check(shown == sorted(shown) and len(shown) == len(stations), "sorted by latitude, south first")
        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').click()
        shown = column("by latitude, north first", latitude)
        check(shown == sorted(shown, reverse=True), "a second click sorts north first")
        head = driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').find_element(By.XPATH, "..")
        check(head.get_attribute("aria-sort") == "descending", "the head tells the order")
        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="frequency"]').click()
        kilohertz = column("by frequency", lambda f: float(f["properties"]["frequency_text"]) *
                           (1 if f["properties"]["kind"] == "NDB" else 1000))
        check(kilohertz == sorted(kilohertz), "sorted by frequency, NDBs in kHz before VORs in MHz")
        # Scrolled far down, the rows there are made.
        driver.execute_script("window.scrollTo(0, document.body.scrollHeight * 0.6)")
        settle(driver)
        column("scrolled down", latitude)

        def centred(ident, what):
            """The chosen station, ringed, at the centre (idents repeat:
            the ring tells which station it is)."""
            state = Page(driver)
            ring = driver.execute_script(
                "const r = document.getElementById('chosen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];")
            status = driver.find_element(By.ID, "status").text
            check(distance(ring, chart_centre(state)) < 3 and status.startswith(ident + " "),
                  "%s centres %s: %s" % (what, ident, status))
            check_frame(driver, what)

        driver.execute_script("window.scrollTo(0, 0)")
        row = driver.find_elements(By.CSS_SELECTOR, "#station-table tbody tr:not(.spacer)")[3]
        ident = row.find_elements(By.TAG_NAME, "td")[1].text
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", row)
        row.click()
        settle(driver)
        centred(ident, "a click on its row")
        # The heads stay below the header, its real height.
        driver.execute_script("window.scrollBy(0, 3000)")
        heads = driver.execute_script(
            "return [document.querySelector('#station-table th').getBoundingClientRect().top,"
            " document.querySelector('header').getBoundingClientRect().bottom]")
        check(abs(heads[0] - heads[1]) < 1.5, "the table's heads stay just below the header: %s" % heads)
        rows = driver.find_elements(By.CSS_SELECTOR, "#station-table tbody tr:not(.spacer)")
        driver.execute_script("arguments[0].focus()", rows[10])
        driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
        focused = driver.switch_to.active_element
        ident = focused.find_elements(By.TAG_NAME, "td")[1].text
        check(focused == rows[11], "the arrow keys move along the rows")
        focused.send_keys(Keys.ENTER)
        settle(driver)
        centred(ident, "Enter on its row")

        # The keyboard: Tab to the search, Enter picks; Tab to the zoom.
        open_page(driver, page)
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
        active = driver.switch_to.active_element
        check(active.get_attribute("id") == "search", "Tab reaches the search first")
        active.send_keys("enw", Keys.ENTER)
        settle(driver)
        centred("ENW", "Enter in the search")
        zoom = Page(driver).state["view"]["zoom"]
        driver.switch_to.active_element.send_keys(Keys.TAB)
        active = driver.switch_to.active_element
        check(active.get_attribute("id") == "zoom-in", "Tab goes on to zoom in")
        active.send_keys(Keys.ENTER)
        settle(driver)
        check(abs(Page(driver).state["view"]["zoom"] / zoom - 2) < 1e-6, "Enter on zoom in zooms by 2")
        check_clean(driver, page, "the example after use")

        # --- boxes of other shapes: the map fills the window ---
        for box in [(25, 55, -95, -85), (40, 42, -180, 180)]:
            tall = exporter.run(args.example, "html", box)
            open_page(driver, tall)
            check_frame(driver, "the box %s" % (box,))
            check_thinning_as_svg(driver, exporter, args.example, box, "the box %s" % (box,))
            state = Page(driver)
            left, top, width, height = state.state["rect"]
            corners = [state.screen(box[0], box[2]), state.screen(box[1], box[3] if box[3] != 180 else 179.999)]
            xs = sorted(c[0] for c in corners)
            ys = sorted(c[1] for c in corners)
            fills = max((xs[1] - xs[0]) / width, (ys[1] - ys[0]) / height)
            check(fills > 0.98, "the box %s fills the map's width or height (%.2f)" % (box, fills))

        # --- Europe's page zoomed in close: the 1:10m land of its box ---
        europe = exporter.run(args.example, "html", (35, 60, -10, 30))
        open_page(driver, europe)
        outlines = lambda: driver.execute_script("return document.getElementById('viewport').dataset.outlines")
        check(outlines() == "view", "Europe's page opens on its own outlines (%s)" % outlines())
        mouth = (54.0, 8.9)
        for _ in range(40):
            state = Page(driver)
            if state.state["view"]["zoom"] >= 20:
                break
            wheel(driver, state.screen(*mouth), -300)
        state = Page(driver)
        check(outlines() == "finest", "zoomed into the Elbe, Europe's page draws the 1:10m land (%s, zoom %.1f)"
              % (outlines(), state.state["view"]["zoom"]))
        missed, points = coast_missed(driver, state, COAST_10M)
        check(len(points) >= 6 and not missed,
              "zoomed into the Elbe, the coast within 2 px of the 1:10m land's points (%d in view): %s"
              % (len(points), missed))

        # --- the Great Lakes' page at a 20 NM scale bar: GSHHG's lake shore ---
        lakes = exporter.run(args.example, "html", (38, 50, -93, -75))
        open_page(driver, lakes)
        middle = (43.0, -87.0)
        scale = lambda: driver.execute_script("return document.getElementById('scale-text').textContent")
        for _ in range(40):
            if scale().startswith("20 NM"):
                break
            state = Page(driver)
            wheel(driver, state.screen(*middle), -100)
        state = Page(driver)
        check(scale().startswith("20 NM") and outlines() == "finest",
              "over Lake Michigan a 20 NM scale bar, the finest outlines drawn (%s, %s)" % (scale(), outlines()))
        source = driver.execute_script("return document.querySelector('#legend .source').textContent")
        check("lakes: GSHHG" in source, "the Great Lakes' page credits GSHHG's lakes: %r" % source)
        missed, points = coast_missed(driver, state, LAKE_MICHIGAN + LAKE_MICHIGAN_NORTH)
        check(len(points) >= 6 and not missed,
              "at a 20 NM scale bar, Lake Michigan's shore within 2 px of GSHHG's (%d in view): %s"
              % (len(points), missed))

        # --- 50,000 stations: every kind stays in sight ---
        crowd = os.path.join(work, "crowd_50000.bgl")
        crowd_page = exporter.run(crowd, "html")
        open_page(driver, crowd_page)
        check_clean(driver, crowd_page, "50,000 stations")
        check_thinning_as_svg(driver, exporter, crowd, None, "50,000 stations")
        whole_kinds = set(driver.execute_script(
            "const kinds = JSON.parse(document.getElementById('stations').textContent).kind;"
            "return document.getElementById('chart').drawnSymbols().filter(d => !d[4]).map(d => kinds[d[0]]);"))
        check(whole_kinds == {"VOR", "NDB"}, "50,000 stations: VORs and NDBs both have symbols: %s" % whole_kinds)
        check_labels(driver, "50,000 stations", 0.01)
        crowd_stations = exporter.stations(crowd)
        check_views(driver, crowd_stations, [("50,000 stations over Europe", 50, 10)], (1.5, 3, 7), 0.01)
        check_fast_zoom(driver, "50,000 stations")
        check_labels(driver, "50,000 stations zoomed in fast", 0.01)

        # --- names of every byte ---
        stations = check_names_page(driver, exporter, os.path.join(work, "all_bytes.bgl"), "names of every byte")
        target = stations[4]
        search_for(driver, target["properties"]["ident"] or target["properties"]["name"])
        state = Page(driver)
        move_to(driver, *feature_place(state, target))
        card = driver.execute_script("return document.getElementById('card').textContent")
        check(target["properties"]["name"] in card, "the card holds the name %r: %r" % (target["properties"]["name"], card))

        # --- idents and names of markup that would end the block of stations ---
        stations = check_names_page(driver, exporter, os.path.join(work, "markup.bgl"), "names of markup")
        search_for(driver, "script")
        found = driver.execute_script("return Array.from(document.querySelectorAll('#matches li'), li => li.textContent)")
        check(len(found) == 4 and all(any(f["properties"]["name"] in li for f in stations) for li in found),
              "the search finds the four names with 'script' in them, as they are: %s" % found)
        for i, random_source in enumerate(sorted(glob_fixtures(work, "random_"))):
            page = exporter.run(random_source, "html")
            open_page(driver, page)
            check_clean(driver, page, "random names %d" % i)
            check_page_data(driver, exporter, random_source, "random names %d" % i)

        # --- Taveuni, which Natural Earth cuts along the 180th meridian ---
        source = os.path.join(work, "places.bgl")
        open_page(driver, exporter.run(source, "html", TAVEUNI_BOX))
        state = Page(driver)
        points = [state.screen(latitude, 180) for latitude in TAVEUNI_ON_MERIDIAN]
        # The pixels on the meridian and either side: land, under the
        # graticule's line there at most, no coast.
        pixels = driver.execute_script("""
          const chart = document.getElementById('chart'), c = chart.getContext('2d');
          const r = chart.getBoundingClientRect(), ratio = chart.width / r.width;
          return arguments[0].map(([x, y]) => [-1, 0, 1].map((dx) => Array.from(
            c.getImageData(Math.floor((x - r.left) * ratio) + dx, Math.floor((y - r.top) * ratio), 1, 1).data.slice(0, 3))));
        """, points)
        graticule_on_land = lambda p: all(b * 0.82 - 3 <= a <= b + 3 for a, b in zip(p, LAND))
        seams = [(latitude, near) for latitude, near in zip(TAVEUNI_ON_MERIDIAN, pixels)
                 if not all(graticule_on_land(p) for p in near)]
        check(not seams, "Taveuni's page draws no coast along the 180th meridian: %s" % seams)

        # --- a view across the 180th meridian, few stations with labels ---
        box = (-30, 75, 170, -170)
        page = exporter.run(source, "html", box)
        stations = exporter.stations(source, box)
        open_page(driver, page)
        check_clean(driver, page, "across the 180th meridian")
        check_stations(driver, stations, "across the 180th meridian")
        check_thinning_as_svg(driver, exporter, source, box, "across the 180th meridian")
        check_drawn(driver, stations, "across the 180th meridian")
        labels = sorted(l[0] for l in Page(driver).state["labels"])
        check(labels == ["EDG", "FJ"], "both stations labelled: %s" % labels)
        # The page draws the graticule the SVG of the same box draws, at
        # the width the page shows it: the same steps, the same lines, the
        # SVG's degrees among the page's.
        state = Page(driver)
        shown_width = state.state["width"] * state.state["view"]["zoom"]
        svg = ET.parse(exporter.run(source, "svg", box, ("--width", str(round(shown_width))))).getroot()
        svg_map = next(p for p in svg.iter(SVG + "svg") if p.get("id") == "map")
        svg_size = [float(v) for v in svg_map.get("viewBox").split()[2:]]
        svg_graticule = next(p for p in svg.iter(SVG + "path") if p.get("id") == "graticule")
        svg_degrees = sorted(t.text for g in svg.iter(SVG + "g") if g.get("id") == "degrees"
                             for t in g.iter(SVG + "text"))
        steps, lines, page_degrees = driver.execute_script(
            "const v = document.getElementById('viewport').dataset;"
            "return [[v.longitudeStep, v.latitudeStep], document.getElementById('chart').graticuleLines(),"
            " Array.from(document.querySelectorAll('#degrees text'), t => t.textContent)];")
        want_steps = [svg_graticule.get("data-longitude-step"), svg_graticule.get("data-latitude-step")]
        check(steps == want_steps, "the page's graticule steps are the SVG's: %s, %s" % (steps, want_steps))
        svg_lines = graticule_lines(svg_graticule.get("d"))
        want = [x / svg_size[0] for x in svg_lines[0]] + [y / svg_size[1] for y in svg_lines[1]]
        got = ([x / state.state["width"] for x in lines["meridians"]] +
               [y / state.state["height"] for y in lines["parallels"]])
        check(len(svg_lines[0]) == len(lines["meridians"]) and len(svg_lines[1]) == len(lines["parallels"]) and
              all(abs(a - b) < 1e-4 for a, b in zip(want, got)),
              "the page's graticule lines are the SVG's: %s, %s" % (got, want))
        # The SVG thins labels that would overlap; what it keeps the page shows.
        check(svg_degrees and set(svg_degrees) <= set(page_degrees),
              "the page's degrees hold the SVG's: %s, %s" % (sorted(page_degrees), svg_degrees))
        fiji = station_named(stations, "FJ")
        wheel(driver, feature_place(Page(driver), fiji), -300)
        state = Page(driver)
        label = next((l for l in state.state["labels"] if l[0] == "FJ"), None)
        place = feature_place(state, fiji)
        check(label is not None and 0 <= label[1] - (place[0] + SYMBOL_HALF) < 4 and label[4] - label[2] < 20,
              "after a zoom the label stays beside its symbol, at its size: %s, %s" % (label, place))
        degrees = [d[0] for d in state.state["degrees"]]
        check("180°" in degrees, "the graticule names the 180th meridian: %s" % degrees)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)

    return summary("page")


if __name__ == "__main__":
    sys.exit(main())
