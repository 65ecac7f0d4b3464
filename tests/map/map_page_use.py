#!/usr/bin/env python3
"""zendril-export's HTML map page in use, in headless Chromium driven by
Selenium, as a mouse user, a keyboard user and a phone user.

A click on a station opens its panel: kind, ident with its Morse code,
name, frequency, position in degrees and minutes, and the distance and
course from the station chosen before it (great circle, within 0.1 nm and
0.1 degree of this test's own sum); the pointer's distance and course from
the chosen station follow it. Over a crowd the panel lists the stations to
choose from. On the keyboard Enter on the map opens the panel at the
station nearest the centre, an arrow goes to a station that way, Tab to the
next in reading order, R adds the station to the route and Escape closes
the panel. The route's legs and total are listed and drawn; the page's
address keeps them through a reload; its GPX route, a download made in the
page, is valid against GPX 1.1 and read by GDAL and gpsbabel, its CSV of
legs by Python's csv. A route across the 180th meridian takes the short
way over the seam, its legs drawn on whichever turn of the world's map the
view shows, from either end, their courses, distances, GPX and CSV right,
its stations labelled with their frequencies, its Print fitted to the
route; any station of it taken out again, its
neighbours joined. The table shows the stations in view and the Table
link leads to it. Printed to Chromium's own PDF the page takes one page,
with or without a route, and shows no control; the Print of a route of
up to 100 stations makes a card of one page, its chart and its legs in
columns, every figure whole. The dark preference and the
switch give the night's colours and back, every text at least 4.5:1, and
at night the chart's symbols, clusters' marks and compass roses at least
3:1 off the land and the sea, their kinds still told apart. No
window of 320 px and up scrolls sideways, nor has a control off the
screen; at any width the pointer's distance and course keep clear of the
legend; on an emulated phone a tap opens
the panel as a sheet at the foot that leaves the station in view. At
50,000 stations a sort takes less than 100 ms. The page makes no request.
"""
import argparse
import base64
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from map_checks import check, Export, summary
from map_page import (DOT, Page, browser, check_clean, feature_place, move_to, open_page, search_for, settle,
                      station_named)

from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

EARTH_NM = 6371008.8 / 1852
GPX_SCHEMA = "usr/share/pytrainer/schemas/Topografix_gpx11.xsd"


def great_circle(a, b):
    """Distance in nm (haversine) and initial true course in degrees."""
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    dl = math.radians(b[1] - a[1])
    h = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    nm = 2 * EARTH_NM * math.asin(math.sqrt(h))
    course = math.degrees(math.atan2(math.sin(dl) * math.cos(p2),
                                     math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl)))
    return nm, course % 360


def place(feature):
    longitude, latitude = feature["geometry"]["coordinates"]
    return latitude, longitude


def dm(value, positive, negative):
    hundredths = round(abs(value) * 6000)
    return "%d°%05.2f′%s" % (hundredths // 6000, hundredths % 6000 / 100, negative if value < 0 else positive)


def course_near(text, want):
    """A course text such as 045.2° within 0.1 degree of want."""
    got = float(text.rstrip("°"))
    return abs((got - want + 180) % 360 - 180) <= 0.1 + 1e-9


def panel_lines(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#panel-station > div'), d => [d.className, d.textContent]);")


def click_at(driver, x, y):
    """A mouse click at a point of the window."""
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(round(x)), int(round(y))).click()
    actions.perform()
    settle(driver)


def check_measure(text, a, b, what, variation=None):
    """'From X: 12.3 NM, 045.2° T' against the great circle from a to b;
    with the variation at a (degrees east), '046.4° M' after it."""
    nm, course = great_circle(a, b)
    parts = text.replace(",", "").split()
    at = parts.index("NM") if "NM" in parts else 0
    check(at > 0 and abs(float(parts[at - 1]) - nm) <= 0.1 and course_near(parts[at + 1], course) and
          parts[at + 2] == "T", "%s: %s, want %.2f nm %.2f°" % (what, text, nm, course))
    if variation is None:
        check("M" not in parts, "%s: no magnetic course without a variation: %s" % (what, text))
    else:
        check(len(parts) > at + 4 and parts[at + 4] == "M" and course_near(parts[at + 3], (course - variation) % 360),
              "%s: %s, want %.2f° M" % (what, text, (course - variation) % 360))


def route_legs(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#route-legs tbody tr'), r => Array.from(r.cells, c => c.textContent));")


def check_legs(legs, places, what):
    """The legs table's courses and distances, and its total, against the
    great circles between the places."""
    total = 0
    for i in range(1, len(places)):
        nm, course = great_circle(places[i - 1], places[i])
        total += nm
        check(abs(float(legs[i][4].split()[0]) - nm) <= 0.1 and legs[i][4].split()[1:] == ["NM"] and
              course_near(legs[i][3].split()[0], course),
              "%s, leg %d: %s, want %.2f nm %.2f°" % (what, i, legs[i], nm, course))
    return total


def unit_vector(place):
    lat, lon = math.radians(place[0]), math.radians(place[1])
    return (math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat))


def off_arc_nm(point, a, b):
    """How far a place lies from the great circle's short arc from a to b."""
    p, u, v = unit_vector(point), unit_vector(a), unit_vector(b)
    angle = lambda x, y: math.acos(max(-1, min(1, sum(i * j for i, j in zip(x, y)))))
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    size = math.sqrt(sum(c * c for c in n))
    across = abs(math.asin(max(-1, min(1, sum(i * j for i, j in zip(n, p)) / size))))
    # Beyond an end the distance to that end.
    if angle(u, p) + angle(p, v) > angle(u, v) + 1e-6 + 2 * across:
        return math.degrees(min(angle(u, p), angle(p, v))) * 60
    return math.degrees(across) * 60


def route_paths(driver):
    """The route's drawn lines, each a list of points on the screen."""
    d, left, top = driver.execute_script(
        "const r = document.getElementById('chart').getBoundingClientRect();"
        "return [document.getElementById('route-line').getAttribute('d'), r.left, r.top];")
    return [[(left + float(x), top + float(y)) for x, y in re.findall(r"[ML](-?[\d.]+) (-?[\d.]+)", part)]
            for part in re.findall(r"M[^M]*", d)] if d else []


def sea_pixel(driver, page):
    """The chart's colour at 30 N 40 W, in the Atlantic."""
    x, y = page.screen(30, -40)
    return driver.execute_script("""
      const chart = document.getElementById('chart'), r = chart.getBoundingClientRect();
      const ratio = chart.width / r.width;
      return Array.from(chart.getContext('2d').getImageData(Math.floor((arguments[0] - r.left) * ratio),
        Math.floor((arguments[1] - r.top) * ratio), 1, 1).data.slice(0, 3));""", x, y)


# The contrast of each text shown: its colour against the backgrounds under
# it composed down to the page's (WCAG's relative luminance); a label's
# fill against its halo.
COLOURS = """
const parse = (c) => { const m = c.match(/[\\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
const over = (top, under) => [0, 1, 2].map(i => top[i] * top[3] + under[i] * (1 - top[3])).concat([1]);
const lum = (c) => { const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]); };
const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
function background(el) {
  const layers = [];
  for (let e = el; e; e = e.parentElement) {
    const c = parse(getComputedStyle(e).backgroundColor);
    if (c[3] > 0) layers.push(c);
    if (c[3] === 1) break;
  }
  let colour = parse(getComputedStyle(document.getElementById('viewport')).backgroundColor);
  for (const layer of layers.reverse()) colour = over(layer, colour);
  return colour;
}
"""
CONTRAST = COLOURS + """
const worst = [];
for (const el of document.querySelectorAll('body *')) {
  if (el.closest('svg')) continue;
  const own = Array.from(el.childNodes).some(n => n.nodeType === 3 && n.textContent.trim() !== '');
  const r = el.getBoundingClientRect();
  if (!own || r.width === 0 || r.height === 0 || getComputedStyle(el).visibility === 'hidden') continue;
  if (r.bottom < 0 || r.top > innerHeight) continue;
  const c = ratio(over(parse(getComputedStyle(el).color), background(el)), background(el));
  worst.push([c, el.id || el.className || el.tagName, el.textContent.slice(0, 30)]);
}
for (const id of ['labels', 'degrees', 'route-labels']) {
  const s = getComputedStyle(document.getElementById(id));
  worst.push([ratio(parse(s.fill), parse(s.stroke)), id, 'fill on halo']);
}
// A station box's frequency, in its kind's colour, on the box.
for (const box of document.querySelectorAll('#labels [data-box]')) {
  const text = getComputedStyle(box.querySelector('.frequency')).fill;
  worst.push([ratio(parse(text), parse(getComputedStyle(box.querySelector('rect')).fill)), 'box', text]);
}
worst.sort((a, b) => a[0] - b[0]);
return worst;
"""


def check_contrast(driver, what):
    shown = driver.execute_script(CONTRAST)
    low = [w for w in shown if w[0] < 4.5]
    check(len(shown) > 10 and not low, "%s: every text of %d at least 4.5:1 (WCAG AA): %s" % (what, len(shown), low[:5]))


def luminance(rgb):
    """WCAG's relative luminance of a colour of 0-255 channels."""
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(rgb[0]) + 0.7152 * channel(rgb[1]) + 0.0722 * channel(rgb[2])


def contrast(a, b):
    x, y = luminance(a), luminance(b)
    return (max(x, y) + 0.05) / (min(x, y) + 0.05)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# The chart's pixels about each of the marks given ([x, y] in CSS px), out
# to `reach` px: [dx, dy, r, g, b], dx and dy in CSS px from its centre.
MARK_PIXELS = """
const chart = document.getElementById('chart'), c = chart.getContext('2d');
const ratio = chart.width / chart.getBoundingClientRect().width;
const reach = arguments[1];
return arguments[0].map(([x, y]) => {
  const left = Math.floor((x - reach) * ratio), top = Math.floor((y - reach) * ratio);
  const size = Math.ceil(2 * reach * ratio);
  const data = c.getImageData(left, top, size, size).data;
  const pixels = [];
  for (let j = 0; j < size; ++j) for (let i = 0; i < size; ++i) {
    const k = 4 * (j * size + i);
    pixels.push([(left + i + 0.5) / ratio - x, (top + j + 0.5) / ratio - y, data[k], data[k + 1], data[k + 2]]);
  }
  return pixels;
});"""

# The kinds' inks in the legend: each symbol's edge and dot, and the
# cluster mark's edge, against the legend's background.
LEGEND_INKS = COLOURS + """
const found = [];
for (const span of document.querySelectorAll('#legend [data-legend]')) {
  if (span.dataset.legend.startsWith('today-')) continue;
  const under = background(span);
  for (const part of span.querySelectorAll('svg [stroke], svg [data-dot]')) {
    const colour = part.hasAttribute('data-dot') ? part.getAttribute('fill') : part.getAttribute('stroke');
    if (colour === 'none') continue;
    const rgb = [1, 3, 5].map(i => parseInt(colour.slice(i, i + 2), 16)).concat([1]);
    found.push([span.dataset.legend, colour, ratio(rgb, under)]);
  }
}
return found;"""


def symbol_inks(driver):
    """Each kind's ink drawn on the chart, at symbols and clusters' marks
    clear of every other mark on a plain land or sea: the most contrasting
    pixel of its dot (within 1 px of its centre; none for a cluster) and of
    its edge (the rings, the hexagon, the disc's edge) against the land or
    sea beside it (8 to 11 px out), and the night's or day's land and sea
    fills: {kind: [(dot, edge, beside, land, sea), ...]}."""
    page = Page(driver)
    drawn = page.state["drawn"]
    width, height = page.state["rect"][2:]
    kinds = driver.execute_script("return window.navaidMap.stations.map((st) => st.kind)")
    palette = driver.execute_script("return window.navaidMap.palette")
    land, sea = hex_colour(palette["land"]), hex_colour(palette["sea"])
    chosen = []
    for index, x, y, _, members in drawn:
        kind = "cluster" if members else kinds[index]
        if kind not in ("VOR", "NDB", "cluster") or not (12 <= x < width - 12 and 12 <= y < height - 12):
            continue
        if sum(1 for _, ox, oy, _, _ in drawn if math.hypot(x - ox, y - oy) < 20) > 1:
            continue
        if sum(1 for k, _, _ in chosen if k == kind) < 8:
            chosen.append((kind, x, y))
    found = {}
    for (kind, x, y), pixels in zip(chosen, driver.execute_script(MARK_PIXELS, [m[1:] for m in chosen], 12)):
        ring = [tuple(p[2:]) for p in pixels if 8 <= math.hypot(p[0], p[1]) <= 11]
        beside = max(set(ring), key=ring.count)
        if not any(all(abs(a - b) <= 3 for a, b in zip(beside, fill)) for fill in (land, sea)):
            continue  # on a coast, a border or a line of the graticule
        best = lambda near, far: max((tuple(p[2:]) for p in pixels if near <= math.hypot(p[0], p[1]) <= far),
                                     key=lambda rgb: contrast(rgb, beside))
        dot = None if kind == "cluster" else best(0, 1)
        edge = best(4, 6) if kind == "cluster" else best(3, 6.5)
        found.setdefault(kind, []).append((dot, edge, beside, land, sea))
    return found


def check_symbol_contrast(driver, what, night):
    """At night each kind's symbols (VORs and NDBs) and the clusters' marks
    stand at least 3:1 (WCAG's non-text contrast) off the land and the sea
    both, dot and edge, VORs still blue and NDBs magenta, as the legend's;
    by day their dots are the kinds' own colours."""
    found = symbol_inks(driver)
    check(all(found.get(kind) for kind in ("VOR", "NDB", "cluster")),
          "%s: VORs, NDBs and clusters drawn clear of others: %s" % (what, {k: len(v) for k, v in found.items()}))
    if not night:
        wrong = [(kind, dot) for kind in ("VOR", "NDB") for dot, _, _, _, _ in found.get(kind, [])
                 if not all(abs(a - b) <= 24 for a, b in zip(dot, DOT[kind]))]
        check(not wrong, "%s: the symbols' dots in the kinds' day colours: %s" % (what, wrong[:4]))
        return
    figures = {}
    for kind, inks in found.items():
        figures[kind] = min(min(contrast(part, land), contrast(part, sea), contrast(part, beside))
                            for dot, edge, beside, land, sea in inks for part in (dot, edge) if part)
        print("%s: %s ink at least %.2f:1 off the land and the sea" % (what, kind, figures[kind]))
    check(figures and min(figures.values()) >= 3,
          "%s: symbols and clusters' marks at least 3:1 off the night's land and sea: %s" % (what, figures))
    blue = lambda rgb: rgb[2] > rgb[0] + 40 and rgb[2] > rgb[1]
    magenta = lambda rgb: rgb[0] > rgb[1] + 60 and rgb[2] > rgb[1] + 30
    check(all(blue(dot) for dot, _, _, _, _ in found.get("VOR", [])) and
          all(magenta(dot) for dot, _, _, _, _ in found.get("NDB", [])),
          "%s: VORs still blue, NDBs magenta: %s" % (what, {k: v[0][0] for k, v in found.items() if k != "cluster"}))
    legend = driver.execute_script(LEGEND_INKS)
    low = [part for part in legend if part[2] < 3]
    check(len(legend) >= 3 and not low, "%s: the legend's symbols at least 3:1 off its background: %s" % (what, low))


def check_rose_contrast(driver, what):
    """Close in on DPA, where VORs have compass roses: each rose's north
    mark (its middle) and its ring and ticks (their most contrasting blue
    pixel, away from the symbols) at least 3:1 off the night's land and
    sea."""
    search_for(driver, "dpa")
    driver.find_element(By.ID, "search").send_keys(Keys.ESCAPE)
    for _ in range(6):
        roses = driver.execute_script("return document.getElementById('chart').drawnRoses()")
        if len(roses) >= 3:
            break
        driver.find_element(By.ID, "zoom-in").click()
        settle(driver)
    palette = driver.execute_script("return window.navaidMap.palette")
    land, sea = hex_colour(palette["land"]), hex_colour(palette["sea"])
    state = Page(driver)
    symbols = [d[1:3] for d in state.state["drawn"]]
    radius = 34  # the roses' own, as the page draws them
    width, height = state.state["rect"][2:]
    roses = [r for r in roses if radius + 2 <= r[1] <= width - radius - 2 and radius + 2 <= r[2] <= height - radius - 2]
    north, ring = [], []
    for (_, x, y, _, turn), pixels in zip(roses, driver.execute_script(MARK_PIXELS, [r[1:3] for r in roses],
                                                                       radius + 2)):
        a = math.radians(turn)
        at = (radius - 5.5) * math.sin(a), -(radius - 5.5) * math.cos(a)
        middle = [tuple(p[2:]) for p in pixels if math.hypot(p[0] - at[0], p[1] - at[1]) <= 0.8]
        clear = lambda p: all(math.hypot(x + p[0] - sx, y + p[1] - sy) > 9 for sx, sy in symbols)
        if middle and clear(at):
            north.append(min(middle, key=lambda rgb: contrast(rgb, land)))
        blue = [tuple(p[2:]) for p in pixels if radius - 7 <= math.hypot(p[0], p[1]) <= radius + 1 and
                math.hypot(p[0] - at[0], p[1] - at[1]) > 10 and clear(p) and p[4] > p[2] + 20]
        if blue:
            ring.append(max(blue, key=lambda rgb: contrast(rgb, land)))
    figures = [min(min(contrast(rgb, land), contrast(rgb, sea)) for rgb in found) if found else 0
               for found in (north, ring)]
    print("%s: the roses' north marks at least %.2f:1, their rings %.2f:1 off the land and the sea"
          % ((what,) + tuple(figures)))
    check(len(north) >= 3 and len(ring) >= 3 and min(figures) >= 3,
          "%s: the roses (%d, %d) at least 3:1 off the land and the sea: %s" % (what, len(north), len(ring), figures))
    driver.find_element(By.ID, "whole-map").click()
    settle(driver)


def check_box_contrast(driver, what):
    """Close in on DPA, where labels are station boxes of every kind about
    it, and every text's contrast."""
    search_for(driver, "dpa")
    driver.find_element(By.ID, "search").send_keys(Keys.ESCAPE)
    for _ in range(6):
        kinds = driver.execute_script(
            "return Array.from(new Set(Array.from(document.querySelectorAll('#labels [data-box]'), b => b.dataset.kind)))")
        if len(kinds) >= 2:
            break
        driver.find_element(By.ID, "zoom-in").click()
        settle(driver)
    check(len(kinds) >= 2, "%s: station boxes of VORs and NDBs: %s" % (what, kinds))
    check_contrast(driver, what)
    driver.find_element(By.ID, "whole-map").click()
    settle(driver)


def in_rect(page, point):
    left, top, width, height = page.state["rect"]
    return left <= point[0] <= left + width and top <= point[1] <= top + height


# Paper in inches: Chromium's own Letter, and A4.
LETTER = (8.5, 11)
A4 = (8.27, 11.69)


def pdf_pages(driver, paper=LETTER):
    """The pages of the page printed by Chromium to PDF (Page.printToPDF)."""
    pdf = base64.b64decode(driver.execute_cdp_cmd(
        "Page.printToPDF", {"printBackground": True, "paperWidth": paper[0], "paperHeight": paper[1]})["data"])
    return len(re.findall(rb"/Type\s*/Page(?![s\w])", pdf))


def print_route(driver):
    """The route's Print button, the browser's print caught: how many times
    the page asked to print once its view was fitted."""
    driver.execute_script("window.printed = 0; window.print = () => { window.printed += 1; };")
    driver.find_element(By.ID, "route-print").click()
    for _ in range(100):
        if driver.execute_script("return window.printed"):
            break
        time.sleep(0.05)
    return driver.execute_script("return window.printed")


def wait_for_file(folder, suffix):
    """The download's file once the browser has written it: there, not
    empty, the same size twice."""
    size = -1
    for _ in range(100):
        names = [n for n in os.listdir(folder) if n.endswith(suffix)]
        if names:
            now = os.path.getsize(os.path.join(folder, names[0]))
            if now > 0 and now == size:
                return os.path.join(folder, names[0])
            size = now
        time.sleep(0.05)
    return None


def download_route(driver, folder, what):
    """The route's GPX file and its CSV's rows of legs, downloaded by the
    page's buttons into folder (None where a download did not come)."""
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    driver.find_element(By.ID, "route-gpx").click()
    gpx = wait_for_file(folder, ".gpx")
    check(gpx is not None, "%sthe GPX route is downloaded" % what)
    driver.find_element(By.ID, "route-csv").click()
    legs_csv = wait_for_file(folder, ".csv")
    check(legs_csv is not None, "%sthe CSV of legs is downloaded" % what)
    rows = None
    if legs_csv:
        with open(legs_csv, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
    return gpx, rows


def check_gpx(path, idents, schemas, schemas_required):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    schema = os.path.join(schemas, GPX_SCHEMA)
    if os.path.exists(schema):
        run = subprocess.run(["xmllint", "--noout", "--schema", schema, path], capture_output=True, text=True)
        check(run.returncode == 0, "the route's GPX is valid GPX 1.1: %s" % run.stderr[-600:])
    else:
        what = "no %s: tests/export/fetch_schemas.sh %s fetches it" % (schema, schemas)
        check(not schemas_required, what)
        print("NOT CHECKED against the schema:", what)
    run = subprocess.run(["ogrinfo", "-ro", "-al", "-so", path], capture_output=True, text=True)
    counts = {}
    layer = None
    for line in run.stdout.splitlines():
        if line.startswith("Layer name:"):
            layer = line.split(":", 1)[1].strip()
        elif line.startswith("Feature Count:") and layer:
            counts[layer] = int(line.split(":")[1])
    check(run.returncode == 0 and counts.get("routes") == 1 and counts.get("route_points") == len(idents),
          "GDAL reads one route of %d points: %s %s" % (len(idents), counts, run.stderr[-300:]))
    run = subprocess.run(["gpsbabel", "-r", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"],
                         capture_output=True, text=True)
    rows = list(csv.DictReader(run.stdout.splitlines()))
    names = [r.get("Name") for r in rows]
    check(run.returncode == 0 and names == idents, "gpsbabel reads the route's points %s: %s %s"
          % (idents, names, run.stderr[-300:]))
    return text


# A route over the 180th meridian: Auckland, Nadi (177 E), Faleolo (172 W),
# Pago Pago; each by its index among the example's stations.
ACROSS_180 = [("AA", "AUCKLAND"), ("NN", "NADI"), ("FA", "FALEOLO"), ("TUT", "PAGO PAGO")]


def check_route_across_180(driver, page, stations, downloads, schemas, schemas_required):
    """Its legs the great circles' short way, drawn on whichever turn of the
    world's map the view shows, on either side of the seam; its course,
    distance, GPX, CSV and address right."""
    indexes = [next(i for i, f in enumerate(stations) if (f["properties"]["ident"], f["properties"]["name"]) == st)
               for st in ACROSS_180]
    idents = [st[0] for st in ACROSS_180]
    places = [place(stations[i]) for i in indexes]
    address = "file://%s#route=%s" % (page, ",".join("%d.%s" % (i, st[0]) for i, st in zip(indexes, ACROSS_180)))
    driver.get("about:blank")
    driver.get(address)
    settle(driver)
    legs = route_legs(driver)
    check([l[1].split(" ")[0] for l in legs] == idents, "across 180: the address's route %s" % legs)
    total = check_legs(legs, places, "across 180")
    check(abs(float(driver.find_element(By.ID, "route-total").text.split()[0]) - total) <= 0.1 and total < 2500,
          "across 180: the total the short way, %.1f nm: %s" % (total, driver.find_element(By.ID, "route-total").text))

    # The seam in the middle of the view, reached from the east end of the
    # map and from its west end.
    for side, seam in (("the east end", 1), ("the west end", 0)):
        driver.execute_script("""
          const p = window.navaidMap;
          p.centreOn(arguments[0] * p.WIDTH, p.yOfLatitude(-27), p.WIDTH / 5);""", seam)
        settle(driver)
        state = Page(driver)
        paths = route_paths(driver)
        left, top, width, height = state.state["rect"]
        turn_px = state.state["width"] * state.state["view"]["zoom"]
        drawn = [(i, left + x, top + y) for i, x, y, _, _ in state.state["drawn"] if i in indexes]
        vertices = [p for path in paths for p in path]
        unmet = [stations[i]["properties"]["ident"] for i, x, y in drawn
                 if not any(math.hypot(x - vx, y - vy) < 0.5 for vx, vy in vertices)]
        check(len(drawn) == len(indexes) and not unmet,
              "across 180 from %s: a leg meets each station drawn in view (%d): %s" % (side, len(drawn), unmet))
        longest = max((math.hypot(a[0] - b[0], a[1] - b[1]) for path in paths for a, b in zip(path, path[1:])),
                      default=0)
        check(0 < longest < turn_px / 8, "across 180 from %s: no leg runs back across the map (%.0f px)" % (side, longest))
        shown = [p for p in vertices if left <= p[0] <= left + width and top <= p[1] <= top + height]
        per_pixel = 360 * 60 / turn_px
        off = max((min(off_arc_nm(state.position(*p), a, b) for a, b in zip(places, places[1:])) for p in shown),
                  default=None)
        # Each station of the route labelled with its frequency, at a
        # scale where other labels say the ident alone.
        said = driver.execute_script(
            "return Array.from(document.querySelectorAll('#labels text'), t => [t.dataset.ident, t.textContent])")
        want = ["%s %s" % (stations[i]["properties"]["ident"], stations[i]["properties"]["frequency_text"])
                for i in indexes]
        check(all(w in [t for _, t in said] for w in want) and
              any(t == i for i, t in said if i not in idents),
              "across 180 from %s: the route's stations labelled with their frequencies %s: %s"
              % (side, want, [t for i, t in said if i in idents]))
        boxes = driver.execute_script("""
          const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
          return [Array.from(document.querySelectorAll('#labels > *'), box),
                  Array.from(document.querySelectorAll('#route-labels text'), box)];""")
        over = [(a, b) for a in boxes[0] for b in boxes[1] if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]]
        check(boxes[1] and not over, "across 180 from %s: no station's label over a leg's: %s" % (side, over[:2]))
        check(len(shown) > 5 and off < 2 * per_pixel,
              "across 180 from %s: the drawn legs lie on the great circles (%d points, %.2f nm off, a pixel %.2f nm)"
              % (side, len(shown), off if off is not None else -1, per_pixel))

    # The keys across the seam, the map seen from its east end: FALEOLO,
    # drawn a turn east of its place on the map, is the station Enter
    # opens; an arrow goes on from where it is drawn.
    driver.execute_script("""
      const p = window.navaidMap;
      p.centreOn(p.WIDTH, p.yOfLatitude(-15), p.WIDTH / 12);""")
    settle(driver)
    faleolo = indexes[2]
    drawn = [(x, y) for i, x, y, *_ in Page(driver).state["drawn"] if i == faleolo]
    check(len(drawn) == 1, "FALEOLO drawn once in view: %s" % drawn)
    if drawn:
        left, top = Page(driver).state["rect"][:2]
        click_at(driver, left + drawn[0][0], top + drawn[0][1])
        viewport = driver.find_element(By.ID, "viewport")
        driver.execute_script("arguments[0].focus()", viewport)
        viewport.send_keys(Keys.ENTER)
        settle(driver)
        shown = dict(panel_lines(driver)).get("panel-ident", "").split(" ")[0]
        ring = lambda: driver.execute_script(
            "const r = document.getElementById('chosen').getBoundingClientRect(); return r.left + r.width / 2;")
        before = ring()
        label = driver.execute_script(
            "return Array.from(document.querySelectorAll('#labels text'), t => t.textContent)")
        check("FA 113.90" in label, "across 180: the chosen station of the route labelled with its frequency: %s" % label)
        check(shown == "FA" and abs(before - left - drawn[0][0]) < 1,
              "across 180: Enter opens FALEOLO where it is drawn: %s at %.0f, drawn at %.0f"
              % (shown, before - left, drawn[0][0]))
        viewport.send_keys(Keys.ARROW_RIGHT)
        settle(driver)
        after = ring()
        check(dict(panel_lines(driver)).get("panel-ident", "").split(" ")[0] != "FA" and before + 1 < after,
              "across 180: ArrowRight goes to a station to FALEOLO's right: %.0f to %.0f" % (before, after))
        viewport.send_keys(Keys.ESCAPE)

    # Print fits the view to the route, the short way across the seam.
    printed = print_route(driver)
    state = Page(driver)
    drawn = {i for i, x, y, _, _ in state.state["drawn"] if i in indexes and
             0 <= x <= state.state["rect"][2] and 0 <= y <= state.state["rect"][3]}
    across = state.state["view"]["w"] / state.state["width"]
    check(printed == 1 and drawn == set(indexes) and across < 0.2,
          "across 180: Print fits the view to the route (%.2f of the map across, %d of %d in view)"
          % (across, len(drawn), len(indexes)))

    folder = os.path.join(downloads, "across-180")
    os.mkdir(folder)
    gpx, rows = download_route(driver, folder, "across 180: ")
    if gpx:
        text = check_gpx(gpx, idents, schemas, schemas_required)
        points = [(float(a), float(b)) for a, b in re.findall(r'<rtept lat="([^"]+)" lon="([^"]+)"', text)]
        check(len(points) == len(places) and all(abs(a - c) < 1e-6 and abs(b - d) < 1e-6
                                                 for (a, b), (c, d) in zip(points, places)),
              "across 180: the GPX's points are the stations' places: %s" % points)
    if rows is not None:
        want = [great_circle(a, b) for a, b in zip(places, places[1:])]
        check([r["to"] for r in rows] == idents[1:] and
              all(abs(float(r["distance_nm"]) - nm) <= 0.1 and abs((float(r["true_course"]) - course + 180) % 360 - 180) <= 0.1
                  for r, (nm, course) in zip(rows, want)) and
              [float(r["to_longitude"]) for r in rows] == [round(p[1], 6) for p in places[1:]],
              "across 180: the CSV's legs, want %s: %s" % (want, rows))
    driver.get("about:blank")
    driver.get(address)
    settle(driver)
    check(route_legs(driver) == legs, "across 180: a reload keeps the route")

    # Any station taken out again, here NADI by the keyboard: AUCKLAND's leg
    # goes on to FALEOLO, the address and a reload follow.
    remove = driver.find_elements(By.CSS_SELECTOR, "#route-legs tbody .route-remove button")
    check(len(remove) == len(idents), "each station of the route has its Remove button (%d)" % len(remove))
    if len(remove) == len(idents):
        driver.execute_script("arguments[0].focus()", remove[1])
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        settle(driver)
        kept = [0, 2, 3]
        legs = route_legs(driver)
        check([l[1].split(" ")[0] for l in legs] == [idents[i] for i in kept],
              "Remove takes NADI out of the route: %s" % legs)
        check_legs(legs, [places[i] for i in kept], "NADI taken out")
        focused = driver.switch_to.active_element.get_attribute("title")
        check(focused == "Remove FA from the route", "the focus goes on to the next station's Remove: %r" % focused)
        check(driver.execute_script("return location.hash") ==
              "#route=" + ",".join("%d.%s" % (indexes[i], idents[i]) for i in kept),
              "the address follows: %s" % driver.execute_script("return location.hash"))
        address = driver.current_url
        driver.get("about:blank")
        driver.get(address)
        settle(driver)
        check(route_legs(driver) == legs, "a reload keeps the route a station shorter")


# The paper the card must fit, in CSS pixels: the narrower width of Letter
# and A4 turned landscape, and the lower height, inside the page's 10 mm
# margins.
PAPER = (980, 718)


def check_kneeboard(driver, page, stations):
    """Routes of 1 to 100 stations about the Mississippi print on one page of
    Chromium's own PDF: the route's chart, and its legs in columns of type no
    smaller than 7 pt, nothing past the paper's edge, no figure cut."""
    midwest = sorted((i for i, f in enumerate(stations) if f["properties"]["kind"] == "VOR" and
                      33 < place(f)[0] < 45 and -100 < place(f)[1] < -78), key=lambda i: place(stations[i])[1])
    for count in (1, 10, 25, 60, 100):
        chosen = [midwest[j * len(midwest) // count] for j in range(count)]
        driver.get("about:blank")
        driver.get("file://%s#route=%s" % (page, ",".join("%d.%s" % (i, stations[i]["properties"]["ident"])
                                                         for i in chosen)))
        settle(driver)
        check(print_route(driver) == 1, "a route of %d stations: Print prints" % count)
        for paper, name in ((LETTER, "Letter"), (A4, "A4")):
            pages = pdf_pages(driver, paper)
            check(pages == 1, "a route of %d stations prints on one page of %s (%d)" % (count, name, pages))
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": PAPER[0], "height": PAPER[1], "deviceScaleFactor": 1, "mobile": False})
        card = driver.execute_script("""
          const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
          const rows = Array.from(document.querySelectorAll('#route-legs tbody tr'));
          // Every figure whole: the cells but the station's name show all they hold.
          const cut = rows.flatMap(r => Array.from(r.cells).filter((c, i) => i !== 1 && c.scrollWidth > c.clientWidth + 0.5)
                                                           .map(c => c.textContent));
          const rects = rows.map(r => box(r));
          return {bottom: box(document.querySelector('main'))[3], width: document.documentElement.scrollWidth,
                  rows: rows.length, right: Math.max(...rects.map(r => r[2])), empty: rects.filter(r => r[3] <= r[1]).length,
                  font: parseFloat(getComputedStyle(rows[0]).fontSize), cut,
                  chart: box(document.getElementById('chart')), line: box(document.getElementById('route-line'))};""")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        check(card["bottom"] <= PAPER[1] and card["width"] <= PAPER[0] and card["right"] <= PAPER[0],
              "a route of %d stations: the card within the paper %s: %s" % (count, PAPER, card))
        check(card["rows"] == count and card["empty"] == 0 and not card["cut"] and card["font"] >= 7 * 96 / 72 - 0.01,
              "a route of %d stations: every leg in type of %.1f px, nothing cut: %s" % (count, card["font"], card["cut"][:6]))
        chart, line = card["chart"], card["line"]
        check(chart[3] - chart[1] >= 40 * 96 / 25.4 - 1 and chart[0] - 1 <= line[0] and line[2] <= chart[2] + 1 and
              chart[1] - 1 <= line[1] and line[3] <= chart[3] + 1,
              "a route of %d stations: the route's chart on the card, the route in it: %s %s" % (count, chart, line))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--fixtures", required=True, help="map_fixtures (crowd_50000.bgl)")
    parser.add_argument("--example", required=True)
    parser.add_argument("--schemas", required=True)
    parser.add_argument("--schemas-required", action="store_true")
    args = parser.parse_args()
    for tool in ("xmllint", "ogrinfo", "gpsbabel"):
        if not shutil.which(tool):
            print("FAIL: %s is missing (apt-get install libxml2-utils gdal-bin gpsbabel)" % tool)
            return 1

    work = tempfile.mkdtemp(prefix="map_page_use.")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    driver = browser()
    try:
        subprocess.run([args.fixtures, work], check=True)
        exporter = Export(args.export, work)
        page = exporter.run(args.example, "html")
        stations = exporter.stations(args.example)
        open_page(driver, page)

        # --- a mouse user: ENW, then DPA; DPA's panel says how far from ENW ---
        enw = station_named(stations, "ENW")
        dpa = station_named(stations, "DPA")
        search_for(driver, "enw")
        click_at(driver, *feature_place(Page(driver), enw))
        check(not driver.find_element(By.ID, "panel").get_attribute("hidden"), "a click opens the panel")
        search_for(driver, "dpa")
        click_at(driver, *feature_place(Page(driver), dpa))
        lines = dict(panel_lines(driver))
        p = dpa["properties"]
        check(lines.get("panel-kind") == "VOR" and lines.get("panel-name") == p["name"] and
              lines.get("panel-frequency") == p["frequency_text"] + " MHz",
              "DPA's panel: kind, name, frequency: %s" % lines)
        check(lines.get("panel-ident") == "DPA −·· ·−−· ·−", "DPA's ident with its Morse code: %r" % lines.get("panel-ident"))
        lat, lon = place(dpa)
        check(lines.get("panel-position") == "%s %s" % (dm(lat, "N", "S"), dm(lon, "E", "W")) ==
              "41°53.42′N 88°21.01′W", "DPA's position in degrees and minutes: %r" % lines.get("panel-position"))
        def variation(ident):
            v = driver.execute_script(
                "const c = JSON.parse(document.getElementById('stations').textContent);"
                "return c.variation[c.ident.indexOf(arguments[0])];", ident)
            return None if v is None else float(v)

        check_measure(lines.get("panel-from", ""), place(enw), place(dpa), "from ENW to DPA", variation("ENW"))
        # DPA, a VOR, has the variation of the file's year.
        dpa_variation = variation("DPA")
        check(lines.get("panel-variation") == "Variation %.1f° %s" % (abs(dpa_variation), "W" if dpa_variation < 0 else "E"),
              "DPA's variation: %r (%g)" % (lines.get("panel-variation"), dpa_variation))

        # The pointer's distance and course from DPA.
        state = Page(driver)
        x, y = feature_place(state, dpa)
        for dx, dy in ((120, -80), (-200, 150)):
            move_to(driver, x + dx, y + dy)
            text = driver.find_element(By.ID, "bearing").text
            check(text.startswith("DPA → "), "the pointer's bearing from DPA: %r" % text)
            check_measure(text, place(dpa), state.position(round(x + dx), round(y + dy)),
                          "DPA to the pointer at %+d %+d" % (dx, dy), dpa_variation)

        # A crowd: the world view over Chicago lists many stations.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        # Hovered first, the crowd's card keeps small, below the header and
        # in the window: the nearest station whole, the others a line each.
        move_to(driver, *feature_place(Page(driver), dpa))
        card = driver.execute_script("""
          const r = document.getElementById('card').getBoundingClientRect();
          return [r.top, r.bottom, document.querySelector('header').getBoundingClientRect().bottom, innerHeight,
                  Array.from(document.querySelectorAll('#card .card-station'), b => b.getBoundingClientRect().height)];""")
        top, bottom, header, window_height, blocks = card
        check(len(blocks) >= 4 and header <= top and bottom <= window_height and bottom - top <= window_height * 0.5 and
              all(h < 25 for h in blocks[1:]),
              "over a crowd the card keeps below the header, within half the window, a line a station but the "
              "nearest: %s" % card)
        click_at(driver, *feature_place(Page(driver), dpa))
        crowd = driver.find_elements(By.CSS_SELECTOR, ".panel-crowd button")
        listed = [b.text for b in crowd]
        check(len(crowd) > 3 and len(set(listed)) == len(listed),
              "over a crowd the panel lists its stations, each once (%d): %s" % (len(crowd), listed))
        height = driver.execute_script("return document.getElementById('panel').getBoundingClientRect().height")
        check(height < driver.execute_script("return innerHeight") * 0.9, "the crowd's panel fits (%d px)" % height)
        if len(crowd) > 3:
            want = crowd[2].find_element(By.TAG_NAME, "strong").text
            crowd[2].click()
            ident = dict(panel_lines(driver)).get("panel-ident", "")
            check(ident.split(" ")[0] == want, "a station chosen from the list fills the panel: %s, %s" % (want, ident))
        driver.find_element(By.ID, "panel-close").click()
        check(driver.find_element(By.ID, "panel").get_attribute("hidden") is not None, "Close closes the panel")

        # A cluster's mark: a click lists its stations, as Enter on the map
        # does with the mark at the middle; Escape closes the list.
        def crowd_listed():
            return [b.find_element(By.TAG_NAME, "strong").text
                    for b in driver.find_elements(By.CSS_SELECTOR, ".panel-crowd button")]

        state = Page(driver)
        left, top = state.state["rect"][:2]
        marks = [d for d in state.state["drawn"] if d[4] and 3 < len(d[4]) <= 40 and
                 in_rect(state, (left + d[1], top + d[2]))]
        if check(marks, "the world view draws clusters of a few stations"):
            mark = max(marks, key=lambda d: len(d[4]))
            members = [stations[i]["properties"]["ident"] or "?" for i in mark[4]]
            click_at(driver, left + mark[1], top + mark[2])
            listed = crowd_listed()
            check(set(members) <= set(listed), "a click on a cluster of %d lists its stations: %s, %s"
                  % (len(members), members, listed))
            driver.find_element(By.ID, "panel-close").click()
            driver.execute_script("const p = window.navaidMap, st = p.stations[arguments[0]]; p.centreOn(st.x, st.y);",
                                  mark[0])
            settle(driver)
            viewport = driver.find_element(By.ID, "viewport")
            driver.execute_script("arguments[0].focus()", viewport)
            viewport.send_keys(Keys.ENTER)
            settle(driver)
            listed = crowd_listed()
            check(listed[:len(members)] == members and
                  driver.find_element(By.CSS_SELECTOR, ".panel-count").text == "%d stations here" % len(members),
                  "Enter on a cluster's mark lists its stations: %s, %s" % (members, listed))
            viewport.send_keys(Keys.ESCAPE)
            check(driver.find_element(By.ID, "panel").get_attribute("hidden") is not None,
                  "Escape closes a cluster's list")
            # A double click zooms in on the cluster, twice as close, the
            # mark staying under the pointer.
            state = Page(driver)
            before = state.state["view"]["zoom"]
            drawn = next(d for d in state.state["drawn"] if d[0] == mark[0])
            at = (left + drawn[1], top + drawn[2])
            driver.execute_script(
                "document.getElementById('viewport').dispatchEvent(new MouseEvent('dblclick',"
                " {clientX: arguments[0], clientY: arguments[1], bubbles: true}));", *at)
            settle(driver)
            after = Page(driver)
            lead = stations[mark[0]]
            check(abs(after.state["view"]["zoom"] / before - 2) < 1e-6 and
                  math.hypot(*(a - b for a, b in zip(feature_place(after, lead), at))) < 1,
                  "a double click zooms in twice as close about the cluster: %.3f, %s"
                  % (after.state["view"]["zoom"] / before, feature_place(after, lead)))

        # --- a keyboard user ---
        search_for(driver, "dpa")
        # DPA moved to where the panel will lie, near the top right corner.
        driver.execute_script("""
          const p = window.navaidMap, st = p.chosen(), v = p.view(), r = p.chartRect();
          p.centreOn(st.x - (r.width / 2 - 80) / v.zoom, st.y + (r.height / 2 - 100) / v.zoom, v.w);""")
        settle(driver)
        viewport = driver.find_element(By.ID, "viewport")
        driver.execute_script("arguments[0].focus()", viewport)
        before = driver.execute_script("return window.scrollY")
        viewport.send_keys(Keys.ENTER)
        settle(driver)
        check(dict(panel_lines(driver)).get("panel-ident", "").startswith("DPA "),
              "Enter on the map opens the chosen station's panel")
        x, y = feature_place(Page(driver), dpa)
        box = driver.execute_script(
            "const r = document.getElementById('panel').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];")
        check(not (box[0] - 5 < x < box[2] + 5 and box[1] - 5 < y < box[3] + 5) and x < box[0],
              "the station is moved clear of the panel: %s, %s" % ((x, y), box))

        def shown_ident():
            return dict(panel_lines(driver)).get("panel-ident", "").split(" ")[0]

        def shown_place():
            return driver.execute_script(
                "const r = document.getElementById('chosen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];")

        start = shown_place()
        viewport.send_keys(Keys.ARROW_RIGHT)
        settle(driver)
        right = shown_place()
        check(shown_ident() != "DPA" and right[0] > start[0] + 1, "ArrowRight goes to a station to the right: %s" % shown_ident())
        viewport.send_keys(Keys.ARROW_LEFT)
        settle(driver)
        check(shown_place()[0] < right[0] - 1, "ArrowLeft comes back to the left")
        check(driver.switch_to.active_element == viewport, "the focus stays on the map")
        route = []
        for step in range(3):
            route.append(shown_ident())
            viewport.send_keys("r")
            viewport.send_keys(Keys.TAB)
            settle(driver)
        check(driver.switch_to.active_element == viewport and len(set(route)) == 3,
              "Tab moves among the stations in view: %s" % route)
        check(driver.execute_script("return window.scrollY") == before, "the keys do not scroll the page")
        viewport.send_keys(Keys.ESCAPE)
        check(driver.find_element(By.ID, "panel").get_attribute("hidden") is not None, "Escape closes the panel")
        viewport.send_keys(Keys.SPACE)
        check(driver.execute_script("return window.scrollY") == before, "Space on the map does not scroll the page")
        viewport.send_keys(Keys.ESCAPE)

        # --- the route: its legs, in the address, through a reload ---
        legs = route_legs(driver)
        check([l[1].split(" ")[0] for l in legs] == route, "the route lists its stations in order: %s" % legs)
        chosen = driver.execute_script(
            "const a = location.hash.slice(7).split(','); return a.map(p => Number(p.split('.')[0]));")
        places = [place(stations[i]) for i in chosen]
        total = check_legs(legs, places, "the keyboard's route")
        shown_total = driver.find_element(By.ID, "route-total").text
        check(abs(float(shown_total.split()[0]) - total) <= 0.1 and shown_total.endswith(" NM"), "the route's total %s, want %.2f" % (shown_total, total))
        check([stations[i]["properties"]["ident"] for i in chosen] == route, "the address names the route: %s" % chosen)
        line = driver.execute_script("return document.getElementById('route-line').getTotalLength()")
        check(line > 10, "the legs are drawn on the chart (%.0f px)" % line)
        address = driver.current_url
        check(address.startswith("file://" + page + "#route="), "the address holds the route: %s" % address)
        driver.get("about:blank")
        driver.get(address)
        settle(driver)
        again = route_legs(driver)
        check(again == legs, "a reload keeps the route: %s" % again)

        # Its GPX and CSV, downloads made in the page.
        gpx, rows = download_route(driver, downloads, "")
        if gpx:
            check_gpx(gpx, route, args.schemas, args.schemas_required)
        if rows is not None:
            check([r["to"] for r in rows] == route[1:] and
                  all(abs(float(r["distance_nm"]) - float(l[4].split()[0])) <= 0.05 for r, l in zip(rows, legs[1:])),
                  "the CSV holds the legs: %s" % rows)
        urls = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        check(urls == [], "the downloads ask nothing of the network: %s" % urls)
        check_clean(driver, page, "the page in use")

        # --- print: the route's Print fits the view to the route; one page,
        # in Chromium's own PDF, the route's legs on it ---
        printed = print_route(driver)
        state = Page(driver)
        outside = [i for i in chosen if not in_rect(state, feature_place(state, stations[i]))]
        check(printed == 1 and not outside,
              "Print fits the view to the route and prints: %s outside" % outside)
        leg_labels = driver.execute_script(
            "return Array.from(document.querySelectorAll('#route-labels text'), t => t.textContent)")
        check(len(leg_labels) == len(route) - 1 and all(l.endswith(" NM") and l.split()[0] == legs[i + 1][3].split()[0]
                                                         for i, l in enumerate(leg_labels)),
              "each leg is labelled with its course and distance: %s" % leg_labels)
        for what, address in (("with the route", driver.current_url), ("without a route", "file://" + page)):
            driver.get(address)
            settle(driver)
            pages = pdf_pages(driver)
            check(pages == 1, "printed %s: one page (%d)" % (what, pages))
        driver.get(address.split("#")[0] + "#" + "route=" + ",".join("%d.%s" % (i, stations[i]["properties"]["ident"])
                                                                  for i in range(0, 4000, 200)))
        settle(driver)
        pages = pdf_pages(driver)
        check(pages == 1, "printed with a route of 20 stations: one page (%d)" % pages)
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        shown = driver.execute_script("""
          return ['header h1', '#legend', '#readout', '#chart', '#route', '.controls', '#station-table', '#panel',
                  '.route-actions'].map(s => getComputedStyle(document.querySelector(s)).display !== 'none');""")
        check(shown == [True] * 5 + [False] * 4, "printed: the title, legend, scale, chart and legs, no controls: %s" % shown)
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

        # --- the table: the stations in view, a link to it from the map ---
        driver.find_element(By.ID, "whole-map").click()
        search_for(driver, "dpa")
        driver.find_element(By.ID, "search").send_keys(Keys.ESCAPE)
        Select(driver.find_element(By.ID, "table-shows")).select_by_value("view")
        for step in ("at DPA", "after a zoom out", "across 180"):
            if step == "across 180":
                # The seam in the middle of the view, from the map's east
                # end: the stations east of it are drawn a turn further east.
                driver.execute_script("""
                  const p = window.navaidMap;
                  p.centreOn(p.WIDTH, p.yOfLatitude(-20), p.WIDTH / 8);""")
            settle(driver)
            state = Page(driver)
            left, top, width, height = state.state["rect"]
            in_view = sorted({i for i, f in enumerate(stations) for turn in state.turns()
                              for x, y in [state.screen(*place(f), turn)]
                              if left <= x <= left + width and top <= y <= top + height})
            # The table follows once the view has rested a moment.
            for _ in range(100):
                listed = driver.execute_script("return document.getElementById('station-table').listed()")
                if sorted(listed) == in_view:
                    break
                time.sleep(0.05)
            check(sorted(listed) == in_view and len(in_view) > 5,
                  "the table shows the stations in view %s (%d, %d)" % (step, len(listed), len(in_view)))
            driver.find_element(By.ID, "zoom-out").click()
        # The whole map, whose table is long enough to scroll to.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        time.sleep(0.4)
        driver.find_element(By.ID, "to-table").click()
        time.sleep(0.3)
        heads = driver.execute_script(
            "return [document.querySelector('#station-table caption').getBoundingClientRect().top,"
            " document.querySelector('header').getBoundingClientRect().bottom, innerHeight]")
        check(-1 <= heads[0] - heads[1] < heads[2] / 2, "the link from the map leads to the table: %s" % heads)
        driver.execute_script("window.scrollTo(0, 0)")

        # --- night: asked by the system, or by the switch; text readable ---
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        open_page(driver, page)
        search_for(driver, "dpa")
        click_at(driver, *feature_place(Page(driver), dpa))
        driver.find_element(By.ID, "route-gpx")  # the route of the address is still there
        check(driver.execute_script("return document.documentElement.dataset.scheme") == "dark",
              "the dark preference gives the night's scheme")
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        sea = sea_pixel(driver, Page(driver))
        check(max(sea) < 80 and sea != [0, 0, 0], "at night the chart's sea is dark: %s" % (sea,))
        check_contrast(driver, "at night")
        check_symbol_contrast(driver, "at night", night=True)
        check_rose_contrast(driver, "at night, close in")
        check_box_contrast(driver, "at night, close in")
        driver.find_element(By.ID, "night").click()
        settle(driver)
        check(driver.execute_script("return document.documentElement.dataset.scheme") == "light" and
              driver.find_element(By.ID, "night").get_attribute("aria-pressed") == "false",
              "the switch gives the day's scheme back")
        sea = sea_pixel(driver, Page(driver))
        check(min(sea) > 120, "by day the chart's sea is light: %s" % (sea,))
        check_contrast(driver, "by day")
        check_symbol_contrast(driver, "by day", night=False)
        check_box_contrast(driver, "by day, close in")
        # And the switch to night again, the page open: the chart's symbols
        # drawn anew in the night's inks.
        driver.find_element(By.ID, "night").click()
        settle(driver)
        check_symbol_contrast(driver, "at night by the switch", night=True)
        driver.find_element(By.ID, "night").click()
        settle(driver)
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

        # --- windows of every width, a mouse on the map: the pointer's
        # distance and course from the chosen station widen the foot's
        # readout, which still keeps clear of the legend ---
        for width in (320, 480, 601, 700, 800, 1024, 1366):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": 700, "deviceScaleFactor": 1, "mobile": False})
            open_page(driver, page)
            search_for(driver, "dpa")
            driver.find_element(By.ID, "search").send_keys(Keys.ESCAPE)
            left, top, chart_width, chart_height = Page(driver).state["rect"]
            for across in (0.1, 0.5, 0.9):
                move_to(driver, left + chart_width * across, top + chart_height * 0.3)
                foot = driver.execute_script("""
                  const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
                                        return [r.left, r.top, r.right, r.bottom]; };
                  return [box('legend'), box('readout'), document.getElementById('bearing').textContent];""")
                legend, readout = foot[0], foot[1]
                apart = legend[2] <= readout[0] or readout[2] <= legend[0] or legend[3] <= readout[1] or readout[3] <= legend[1]
                check(foot[2].startswith("DPA → ") and apart and readout[2] <= width and legend[0] >= 0,
                      "at %d px with the pointer at %.1f across, the legend and the readout lie apart: %s"
                      % (width, across, foot))
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        # --- small windows and phones: nothing wider than the window, the
        # title on a line of its own, the legend clear of the scale ---
        # A route of long names below the map, too.
        long_names = sorted(range(len(stations)), key=lambda i: -len(stations[i]["properties"]["name"]))[:4]
        with_route = "%s#route=%s" % (page, ",".join("%d.%s" % (i, stations[i]["properties"]["ident"])
                                                     for i in long_names))
        for width in (320, 360, 390):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": 640, "deviceScaleFactor": 2, "mobile": True})
            open_page(driver, with_route)
            check(len(route_legs(driver)) == 4, "at %d px the route is there" % width)
            wide = driver.execute_script("""
              const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
                                    return [r.left, r.top, r.right, r.bottom]; };
              const title = document.querySelector('h1');
              return [document.documentElement.scrollWidth, innerWidth, visualViewport.scale,
                      Math.max(...Array.from(document.querySelectorAll('.controls > *'),
                                             e => e.getBoundingClientRect().right)),
                      title.getBoundingClientRect().width, getComputedStyle(title).textOverflow,
                      box('legend'), box('readout'),
                      Array.from(document.querySelectorAll('#degrees text'), t => {
                        const r = t.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })];""")
            # A page wider than the phone widens the window it lays out
            # (innerWidth) past the screen's width.
            scroll_width = wide.pop(0)
            check(scroll_width <= width and wide[0] == width and wide[1] == 1 and wide[2] <= width,
                  "no sideways scroll at %d px, every control on the screen: %s" % (width, [scroll_width] + wide[:3]))
            check(wide[3] >= 0.9 * width - 20 and wide[4] == "ellipsis",
                  "at %d px the title has the width, cut with an ellipsis: %s" % (width, wide[3:5]))
            legend, readout = wide[5], wide[6]
            apart = legend[2] <= readout[0] or readout[2] <= legend[0] or legend[3] <= readout[1] or readout[3] <= legend[1]
            check(apart, "at %d px the legend and the scale lie apart: %s %s" % (width, legend, readout))
            degrees = wide[7]
            touching = [(a, b) for i, a in enumerate(degrees) for b in degrees[i + 1:]
                        if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]]
            check(len(degrees) >= 4 and not touching,
                  "at %d px no two of %d degree labels overlap: %s" % (width, len(degrees), touching[:2]))
            # The table's figures whole: frequency, latitude and longitude.
            Select(driver.find_element(By.ID, "table-shows")).select_by_value("all")
            driver.execute_script("document.getElementById('station-table').scrollIntoView()")
            time.sleep(0.3)
            cut = driver.execute_script("""
              const rows = Array.from(document.querySelectorAll('#station-table tbody tr:not(.spacer)'));
              return [rows.length, rows.flatMap(r => [3, 4, 5].filter(i => r.cells[i].scrollWidth > r.cells[i].clientWidth)
                                                            .map(i => r.cells[i].textContent))];""")
            check(cut[0] > 10 and not cut[1], "at %d px the table's figures whole in %d rows: %s" % (width, cut[0], cut[1][:6]))

        # --- a phone: a tap opens a sheet at the foot, the station above it ---
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        open_page(driver, page)
        search_for(driver, "dpa")
        driver.find_element(By.ID, "search").send_keys(Keys.ESCAPE)
        driver.execute_script("document.activeElement.blur()")
        x, y = feature_place(Page(driver), dpa)
        for kind, points in (("touchStart", [{"x": x, "y": y, "id": 0}]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        settle(driver)
        sheet = driver.execute_script(
            "const r = document.getElementById('panel').getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];")
        check(not driver.find_element(By.ID, "panel").get_attribute("hidden") and
              abs(sheet[0]) < 1 and abs(sheet[2] - sheet[4]) < 1 and abs(sheet[3] - sheet[5]) < 1,
              "a tap opens the panel as a sheet at the foot: %s" % sheet)
        tapped = dict(panel_lines(driver)).get("panel-ident", "")
        check(tapped.startswith("DPA "), "the tapped station's panel: %r" % tapped)
        x, y = feature_place(Page(driver), dpa)
        check(0 < y < sheet[1] and 0 < x < sheet[4], "the station stays in view above the sheet: %s, %s" % ((x, y), sheet))
        # The sheet's buttons in sight whatever it lists, and a tap on Add
        # to route takes the station.
        buttons = driver.execute_script("""
          return ['panel-add', 'panel-close'].map(id => {
            const r = document.getElementById(id).getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return [id, Math.round(r.top), Math.round(r.bottom), hit && hit.id];
          });""")
        check(all(top >= sheet[1] and bottom <= sheet[5] and hit == name for name, top, bottom, hit in buttons),
              "the sheet's buttons in sight, over the crowd's list too: %s, sheet %s" % (buttons, sheet))
        add = driver.find_element(By.ID, "panel-add").rect
        tap = {"x": add["x"] + add["width"] / 2, "y": add["y"] + add["height"] / 2, "id": 0}
        for kind, points in (("touchStart", [tap]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        settle(driver)
        check(driver.execute_script("return location.hash").endswith(".DPA"), "a tap on Add to route takes DPA: %s"
              % driver.execute_script("return location.hash"))

        # Printed from the phone: the chart as narrow as the phone's, its
        # legend's every part and its scale on the paper within the chart's
        # frame.
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": PAPER[0], "height": PAPER[1], "deviceScaleFactor": 1, "mobile": False})
        printed = driver.execute_script("""
          const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
          return [box(document.getElementById('viewport')),
                  Array.from(document.querySelectorAll('#legend > *, #readout > *'), e => [e.textContent, box(e)])
                    .filter(([, b]) => b[2] > b[0])];""")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        frame, parts = printed
        outside = [t for t, b in parts if b[0] < frame[0] - 0.5 or b[2] > frame[2] + 0.5 or b[3] > frame[3] + 0.5]
        check(frame[2] - frame[0] < PAPER[0] / 2 and len(parts) >= 3 and not outside,
              "printed from a phone, the legend and the scale within the chart's frame %s: %s outside" % (frame, outside))

        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

        # --- a route across the 180th meridian ---
        check_route_across_180(driver, page, stations, downloads, args.schemas, args.schemas_required)

        # --- the kneeboard card: a route of up to 100 stations on one page ---
        check_kneeboard(driver, page, stations)

        # --- 50,000 stations: a sort within 100 ms ---
        crowd = exporter.run(os.path.join(work, "crowd_50000.bgl"), "html")
        open_page(driver, crowd)
        for _ in range(200):
            if driver.execute_script("return document.getElementById('station-table').dataset.ranked"):
                break
            time.sleep(0.05)
        for key in ("latitude", "name", "frequency", "ident", "name"):
            took = driver.execute_script("""
              const t = performance.now();
              document.querySelector('button[data-sort="' + arguments[0] + '"]').click();
              document.querySelector('#station-table tbody tr:not(.spacer)').getBoundingClientRect();
              return performance.now() - t;""", key)
            check(took < 100, "50,000 stations sorted by %s in %.0f ms (within 100)" % (key, took))
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)

    return summary("page in use")


if __name__ == "__main__":
    sys.exit(main())
