#!/usr/bin/env python3
"""zendril-export's maps of boxes near a pole, drawn polar stereographic,
as real consumers show them: the SVG through rsvg-convert, the page in
headless Chromium (Selenium).

Of the example's 55 to 90 N, its sectors clear of the pole and past a right
angle, and fixtures with stations at the poles, a degree from them and
farther (south too): every station once at its place, those beyond 85
degrees too, by a computation of the projection of its own (tan, sin and
cos); the graticule's meridians straight lines through the pole and its
parallels circles round it, so that every meridian crosses every parallel
at right angles; two stations near each other as far apart in pixels as
their great-circle distance over the local scale, within 2 %; the scale
bar within 1 % of what it says at the latitude it names, the middle's;
each rose's north mark, as rsvg draws it, pointing to the north pole (away
from the south one) turned by the station's variation; the land drawn
where the outlines say; labels over nothing as Chromium lays the SVG out.
In the page: the stations at their places, labels over nothing at the
whole map and zoomed in, the pointer's position read back within a pixel,
the card over a station, a search centring it, the scale bar within 1 %,
the distance and course from a chosen station to the pointer, a route's
leg from station to station, the roses as the canvas shows them, no wrap
at 180 degrees, and at zoom 1 the same thinning as the SVG's.
"""
import math
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy

from map_checks import (
    check, Export, map_height, map_miles_per_pixel, parse_arguments, polar_view, projected,
    projection_of, summary, unprojected, write_fixtures)
from map_page import (
    browser, chart_centre, check_clean, check_labels, check_svg_labels, check_thinning_as_svg,
    distance, move_to, open_page, Page, rose_mark_angles, search_for, settle, wheel)
from map_render import exactly, map_frame, render, ROSE_NORTH

from selenium.webdriver.common.by import By

SVG = "{http://www.w3.org/2000/svg}"
EARTH_NM = 6371008.8 / 1852


def great_circle_nm(a, b):
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    h = (math.sin((p2 - p1) / 2) ** 2 +
         math.cos(p1) * math.cos(p2) * math.sin(math.radians(b[1] - a[1]) / 2) ** 2)
    return 2 * EARTH_NM * math.asin(math.sqrt(h))


def place(feature):
    longitude, latitude = feature["geometry"]["coordinates"]
    return latitude, longitude


def svg_stations(root):
    frame = next(s for s in root.iter(SVG + "svg") if s.get("id") == "map")
    return [u for u in frame.iter(SVG + "use") if u.get("data-ident") is not None]


# Screen pixels the drawn meridians keep apart, but where the quarters
# meet at the pole: within so much of it they cannot.
MERIDIAN_SPACING = 40


def closest_meridians(segments, pole, width, height, zoom):
    """The least distance in screen pixels (map pixels times `zoom`) from a
    point of one drawn meridian, on the map and farther than the spacing
    from the pole, to another meridian; and the two."""
    if len(segments) < 2:
        return math.inf, None
    ends = numpy.array(segments, dtype=float)
    a, b = ends[:, 0:2], ends[:, 2:4]
    worst, pair = math.inf, None
    for i, (x0, y0, x1, y1) in enumerate(ends):
        count = max(2, int(math.hypot(x1 - x0, y1 - y0) * zoom * 2))
        t = numpy.linspace(0, 1, count)[:, None]
        points = numpy.hstack([x0 + t * (x1 - x0), y0 + t * (y1 - y0)])
        keep = ((points[:, 0] >= 0) & (points[:, 0] <= width) & (points[:, 1] >= 0) & (points[:, 1] <= height) &
                (numpy.hypot(points[:, 0] - pole[0], points[:, 1] - pole[1]) * zoom > MERIDIAN_SPACING))
        points = points[keep]
        if not len(points):
            continue
        for j in range(len(ends)):
            if j == i:
                continue
            along = b[j] - a[j]
            u = numpy.clip(((points - a[j]) @ along) / max(along @ along, 1e-12), 0, 1)
            nearest = a[j] + u[:, None] * along
            d = numpy.hypot(*(points - nearest).T).min() * zoom
            if d < worst:
                worst, pair = d, (tuple(ends[i]), tuple(ends[j]))
    return worst, pair


def check_fan(segments, pole, width, height, zoom, what):
    """No two drawn meridians nearer than the spacing, but round the pole."""
    worst, pair = closest_meridians(segments, pole, width, height, zoom)
    check(worst >= MERIDIAN_SPACING - 0.5,
          "%s: %d meridians never nearer than %d px but within that of the pole (nearest %.1f px: %s)"
          % (what, len(segments), MERIDIAN_SPACING, worst, pair))


def check_svg(exporter, source, box, what, stations=True):
    """The SVG of a polar box: its size, its stations at their places (some
    unless told there are none), its graticule round the pole, distances at
    the local scale, the scale bar. Returns the stations' places, by offset."""
    features = exporter.stations(source, box)
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    _, view, width, height, _ = map_frame(root)
    if box is None:
        box = view
    check(projection_of(box) != "mercator", "%s: the box %s is polar" % (what, box))
    check(height == max(1, round(map_height(box, width))),
          "%s: the map is %s high (%s)" % (what, height, map_height(box, width)))
    symbols = svg_stations(root)
    by_offset = {(f["properties"]["kind"] == "NDB", str(f["properties"]["offset"])): f for f in features}
    check(len(symbols) == len(features) and (len(features) > 0) == stations, "%s: %d symbols for %d stations" % (what, len(symbols), len(features)))
    worst = 0
    places = {}
    for symbol in symbols:
        feature = by_offset.get((symbol.get("data-kind") == "NDB", symbol.get("data-offset")))
        if not check(feature is not None, "%s: %s is a station of the file" % (what, symbol.get("data-ident"))):
            continue
        latitude, longitude = place(feature)
        x, y = projected(box, width, height, latitude, longitude)
        sx, sy = float(symbol.get("x")), float(symbol.get("y"))
        worst = max(worst, abs(sx - x), abs(sy - y))
        places[symbol.get("data-offset")] = (sx, sy, latitude, longitude, feature)
    check(worst < 0.02, "%s: every symbol within 0.02 px of its place (worst %.4f)" % (what, worst))
    beyond = [p for p in places.values() if abs(p[2]) > 85.06]
    if beyond:
        check(all(0 <= p[0] <= width and 0 <= p[1] <= height for p in beyond),
              "%s: the %d stations beyond 85 degrees lie on the map at their places" % (what, len(beyond)))

    # The graticule: each meridian a straight line on through the pole,
    # each parallel a circle round it, at the radius of its latitude.
    v = polar_view(box, width)
    pole = (-v["left"] * v["scale"], -v["top"] * v["scale"])
    d = next(p for p in root.iter(SVG + "path") if p.get("id") == "graticule").get("d")
    lines = re.findall(r"M([-\d.]+) ([-\d.]+)L([-\d.]+) ([-\d.]+)", d)
    circles = re.findall(r"M([-\d.]+) ([-\d.]+)A([\d.]+) [\d.]+ 0 1 0 ([-\d.]+) ([-\d.]+)", d)
    off_line = 0
    for x0, y0, x1, y1 in ((float(a) for a in line) for line in lines):
        length = math.hypot(x1 - x0, y1 - y0)
        off_line = max(off_line, abs((x1 - x0) * (pole[1] - y0) - (y1 - y0) * (pole[0] - x0)) / length)
    off_centre = 0
    for x0, y0, r, x1, y1 in ((float(a) for a in circle) for circle in circles):
        off_centre = max(off_centre, math.hypot((x0 + x1) / 2 - pole[0], y0 - pole[1]), abs(x0 - x1 - 2 * r))
    check(len(lines) >= 3 and len(circles) >= 2 and off_line < 0.05 and off_centre < 0.05,
          "%s: %d meridians through the pole (%.3f px off), %d parallels round it (%.3f px off): "
          "each crosses each at right angles" % (what, len(lines), off_line, len(circles), off_centre))
    check_fan([[float(a) for a in line] for line in lines], pole, width, height, 1, what)

    # The degree labels: a meridian's where its line from the pole leaves
    # the frame, a parallel's on its circle beside the middle meridian
    # (moved along it, clear of symbols, as far as its width or so).
    degrees = next(g for g in root.iter(SVG + "g") if g.get("id") == "degrees")
    off = []
    for text in degrees:
        label, x, y = text.text, float(text.get("x")), float(text.get("y"))
        parts = re.fullmatch(r"(\d+)°(?:(\d\d)′)?([NSEW]?)", label)
        if not check(parts is not None, "%s: a degree label %r" % (what, label)):
            continue
        degrees_of = int(parts.group(1)) + int(parts.group(2) or 0) / 60
        if parts.group(3) in ("N", "S"):
            latitude = degrees_of if parts.group(3) == "N" else -degrees_of
            circle = projected(box, width, height, latitude, v["central"])
            if not (width / 2 < x < width / 2 + 60) or abs(y + 2 - circle[1]) > 0.05:
                off.append((label, x, y, circle))
            continue
        longitude = -degrees_of if parts.group(3) == "W" else degrees_of
        far = projected(box, width, height, 0, longitude)
        dx, dy = far[0] - pole[0], far[1] - pole[1]
        # Where the ray from the pole leaves the frame.
        leave = min(t for t in ((0 - pole[0]) / dx if dx < 0 else (width - pole[0]) / dx if dx > 0 else math.inf,
                                (0 - pole[1]) / dy if dy < 0 else (height - pole[1]) / dy if dy > 0 else math.inf))
        ex, ey = pole[0] + leave * dx, pole[1] + leave * dy
        half = 4.5 * len(label) + 5  # half the label's width and its inset, at most
        if abs(x - ex) > half or abs(y - 3.5 - ey) > 13:
            off.append((label, x, y, (ex, ey)))
    check(len(degrees) >= 3 and not off, "%s: %d degree labels, each at its line (%d off: %s)"
          % (what, len(degrees), len(off), off[:3]))

    # The scale bar: true at the latitude it names, the map's middle.
    scale = next((g for g in root.iter(SVG + "g") if g.get("id") == "scale"), None)
    if check(scale is not None, "%s: a scale bar" % what):
        pixels = float(re.search(r"h([\d.]+)v-6", scale.find(SVG + "path").get("d")).group(1))
        miles = float(scale.get("data-miles"))
        middle = unprojected(box, width, height, width / 2, height / 2)[0]
        text = scale.find(SVG + "text").text
        said = re.search(r"at (\d+)°([NS])$", text)
        check(said is not None and int(said.group(1)) == round(abs(middle)) and
              said.group(2) == ("N" if middle >= 0 else "S"),
              "%s: the bar is true at the middle, %.2f degrees: %r" % (what, middle, text))
        measured = pixels * map_miles_per_pixel(box, width, height, middle)
        check(abs(measured / miles - 1) < 0.01,
              "%s: the bar's %.1f px measure %.2f NM, it says %g" % (what, pixels, measured, miles))

    # Pairs of stations near each other: their pixels over the local scale
    # are their great-circle distance. The scale is what the bar says at
    # the middle, times the projection's change with the latitude.
    if scale is not None:
        bar = miles / pixels
        middle = unprojected(box, width, height, width / 2, height / 2)[0]
        ordered = sorted(places.values(), key=lambda p: (p[2], p[3]))
        worst = 0
        pairs = 0
        for a, b in zip(ordered, ordered[1:]):
            nm = great_circle_nm(a[2:4], b[2:4])
            if not 20 < nm < 150:
                continue
            latitude = (a[2] + b[2]) / 2
            local = bar * (1 + math.sin(math.radians(abs(latitude)))) / (1 + math.sin(math.radians(abs(middle))))
            worst = max(worst, abs(math.hypot(a[0] - b[0], a[1] - b[1]) * local / nm - 1))
            pairs += 1
        if pairs:
            check(worst < 0.02, "%s: %d pairs of stations as far apart as their great circles, "
                  "at the local scale (worst %.2f %%)" % (what, pairs, 100 * worst))
    return svg, places


def check_land(exporter, source, box, sea, land, what):
    """rsvg draws sea and land where the outlines have them."""
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    _, _, width, height, top = map_frame(root)
    _, _, rows = render(svg)
    for latitude, longitude, want, word in [(*p, (0xc9, 0xdf, 0xf0), "sea") for p in sea] + \
                                           [(*p, (0xef, 0xe8, 0xd4), "land") for p in land]:
        x, y = projected(box, width, height, latitude, longitude)
        if not check(0 <= x < width and 0 <= y < height, "%s: %.1f, %.1f on the map" % (what, latitude, longitude)):
            continue
        pixel = rows[int(top + y)][int(x)]
        check(sum(abs(a - b) for a, b in zip(pixel[:3], want)) < 40,
              "%s: %s at %.1f, %.1f (%s)" % (what, word, latitude, longitude, pixel))


def check_svg_roses(exporter, source, box, what):
    """Each rose's north mark, as rsvg draws it, points to the north pole
    from its station (away from the south one), turned by the variation:
    magnetic north."""
    svg = exporter.run(source, "svg", box)
    root = ET.parse(svg).getroot()
    _, _, width, height, top = map_frame(root)
    v = polar_view(box, width)
    pole = (-v["left"] * v["scale"], -v["top"] * v["scale"])
    roses = [u for g in root.iter(SVG + "g") if g.get("id") == "roses" for u in g]
    check(len(roses) >= 2, "%s: roses close in (%d)" % (what, len(roses)))
    _, _, rows = render(svg)
    away = 0
    for rose in roses:
        x, y = (float(c) for c in re.match(r"translate\(([-\d.]+) ([-\d.]+)\)", rose.get("transform")).groups())
        if math.hypot(x - pole[0], y - pole[1]) < 1:
            continue  # at the pole every way is south
        away += 1
        variation = float(rose.get("data-variation"))
        to_pole = math.degrees(math.atan2(pole[0] - x, -(pole[1] - y)))
        if box[1] < 0:
            to_pole += 180
        angles = []
        for step in range(720):
            a = math.radians(step / 2)
            px, py = x + 31 * math.sin(a), y + top - 31 * math.cos(a)
            if 0 <= int(py) < len(rows) and 0 <= int(px) < len(rows[0]) and (
                    exactly(rows[int(py)][int(px)], ROSE_NORTH) or
                    sum(abs(c - d) for c, d in zip(rows[int(py)][int(px)], ROSE_NORTH)) < 60):
                angles.append(step / 2)
        if not check(angles, "%s: the rose at %.0f, %.0f has its north mark" % (what, x, y)):
            continue
        # The mean of the marked angles, round the circle.
        measured = math.degrees(math.atan2(sum(math.sin(math.radians(a)) for a in angles),
                                           sum(math.cos(math.radians(a)) for a in angles)))
        want = to_pole + variation
        check(abs((measured - want + 180) % 360 - 180) < 2,
              "%s: the rose at %.0f, %.0f points %.1f degrees; the pole lies %.1f, the variation %.2f"
              % (what, x, y, measured, to_pole, variation))
    check(away > 0, "%s: roses away from the pole (%d)" % (what, away))


def check_page(driver, exporter, source, box, what):
    """The page of a polar box: its stations at their places, the pointer
    read back, the scale bar, distance and course, a route, no wrap."""
    page = exporter.run(source, "html", box)
    open_page(driver, page)
    check_clean(driver, page, what)
    check_thinning_as_svg(driver, exporter, source, box, what)
    features = exporter.stations(source, box)
    p = Page(driver)
    s = p.state
    box = s["box"]
    worst = 0
    for index, x, y, *_ in s["drawn"]:
        latitude, longitude = place(features[index])
        sx, sy = p.screen(latitude, longitude)
        worst = max(worst, abs(sx - s["rect"][0] - x), abs(sy - s["rect"][1] - y))
    check(s["drawn"] and worst < 0.5, "%s: the page draws its %d stations at their places (worst %.3f px)"
          % (what, len(s["drawn"]), worst))

    # Labels over nothing, at the whole map and zoomed in about a station.
    check_labels(driver, what, 0.3, p)
    if s["drawn"]:
        _, x, y, *_ = s["drawn"][len(s["drawn"]) // 2]
        for step in range(3):
            wheel(driver, (s["rect"][0] + x, s["rect"][1] + y), -300)
            settle(driver)
            check_labels(driver, "%s, zoomed in %d" % (what, step + 1), 0.3)
        open_page(driver, page)

    # The pointer over a station reads back its place within a pixel.
    v = s["view"]
    per_pixel = None
    read = 0
    for index, x, y, *_ in s["drawn"][:40:4]:
        latitude, longitude = place(features[index])
        cx, cy = s["rect"][0] + x, s["rect"][1] + y
        move_to(driver, cx, cy)
        text = driver.find_element(By.ID, "pointer-position").text
        parts = re.fullmatch(r"([\d.]+)°([NS]) ([\d.]+)°([EW])", text)
        if not check(parts is not None, "%s: the pointer's position %r" % (what, text)):
            continue
        shown = (float(parts.group(1)) * (1 if parts.group(2) == "N" else -1),
                 float(parts.group(3)) * (1 if parts.group(4) == "E" else -1))
        # What a pixel each way from the pointer's whole pixel spans.
        near = [unprojected(box, s["width"], s["height"],
                            v["x"] + (round(cx) + dx - s["rect"][0]) / v["zoom"],
                            v["y"] + (round(cy) + dy - s["rect"][1]) / v["zoom"])
                for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        lat_span = max(abs(n[0] - latitude) for n in near)
        lon_span = max(abs((n[1] - longitude + 180) % 360 - 180) for n in near)
        check(abs(shown[0] - latitude) <= lat_span + 1e-6 and
              abs((shown[1] - longitude + 180) % 360 - 180) <= lon_span + 1e-6,
              "%s: the pointer over %s reads %r, within a pixel (%.4f, %.4f) of %.5f, %.5f"
              % (what, features[index]["properties"]["ident"], text, lat_span, lon_span, latitude, longitude))
        read += 1
    check(read > 0, "%s: the pointer read over some stations" % what)

    # The scale bar: true at the latitude it names, the middle of the view,
    # as drawn: from the middle of one end's 1 px tick to the other's.
    width_px = driver.execute_script("return document.getElementById('scale-line').getBoundingClientRect().width") - 1
    text = driver.find_element(By.ID, "scale-text").text
    said = re.fullmatch(r"([\d.]+) NM · [\d.]+ km at (\d+)°([NS]?)", text)
    if check(said is not None, "%s: the page's scale %r" % (what, text)):
        middle = unprojected(box, s["width"], s["height"], min(s["width"], max(0, v["x"] + v["w"] / 2)),
                             min(s["height"], max(0, v["y"] + v["h"] / 2)))[0]
        check(int(said.group(2)) == round(abs(middle)), "%s: the page's bar is true at %.2f: %r" % (what, middle, text))
        measured = width_px * map_miles_per_pixel(box, s["width"], s["height"], middle) / v["zoom"]
        check(abs(measured / float(said.group(1)) - 1) < 0.01,
              "%s: the page's bar of %.1f px measures %.2f NM, it says %r" % (what, width_px, measured, text))

    # The card over a station names it; a search centres the station found.
    if s["drawn"]:
        index, x, y, *_ = s["drawn"][-1]
        move_to(driver, s["rect"][0] + x, s["rect"][1] + y)
        card = driver.find_element(By.ID, "card")
        ident = features[index]["properties"]["ident"]
        check(card.is_displayed() and ident in card.text,
              "%s: the card over %s names it: %r" % (what, ident, card.text[:60]))
        search_for(driver, ident)
        found = Page(driver)
        latitude, longitude = place(features[index])
        check(distance(found.screen(latitude, longitude), chart_centre(found)) < 1.5,
              "%s: a search for %s centres it" % (what, ident))
        open_page(driver, page)

    # Distance and course from a chosen station to the pointer over another.
    if len(s["drawn"]) >= 2:
        (ia, xa, ya, *_), (ib, xb, yb, *_) = s["drawn"][0], s["drawn"][-1]
        a, b = place(features[ia]), place(features[ib])
        driver.execute_script("const m = window.navaidMap; m.choose(m.stations[arguments[0]], false);", ia)
        settle(driver)
        move_to(driver, s["rect"][0] + xb, s["rect"][1] + yb)
        text = driver.find_element(By.ID, "bearing").text if driver.find_elements(By.ID, "bearing") else ""
        found = re.search(r"([\d.]+) NM", text)
        nm = great_circle_nm(a, b)
        # The pointer lies on a whole pixel: within a pixel's miles of it.
        reach = 1.5 * map_miles_per_pixel(box, s["width"], s["height"], b[0]) / v["zoom"] + 0.1
        check(found is not None and abs(float(found.group(1)) - nm) <= reach,
              "%s: from %s to the pointer over %s: %r, the great circle %.1f nm"
              % (what, features[ia]["properties"]["ident"], features[ib]["properties"]["ident"], text, nm))
        # A route of the two: its leg runs from one station's place to the other's.
        driver.execute_script(
            "location.hash = 'route=' + arguments[0] + '.' + encodeURIComponent(arguments[1]) + ',' +"
            " arguments[2] + '.' + encodeURIComponent(arguments[3]);",
            ia, features[ia]["properties"]["ident"], ib, features[ib]["properties"]["ident"])
        settle(driver)
        d = driver.execute_script("return document.getElementById('route-line').getAttribute('d')") or ""
        ends = re.findall(r"[ML]([-\d.]+) ([-\d.]+)", d)
        p2 = Page(driver)
        want = [p2.screen(*a), p2.screen(*b)]
        got = [(float(e[0]) + p2.state["rect"][0], float(e[1]) + p2.state["rect"][1]) for e in (ends[:1] + ends[-1:])]
        check(len(ends) >= 2 and all(math.hypot(g[0] - w[0], g[1] - w[1]) < 0.2 for g, w in zip(got, want)),
              "%s: the route's leg runs from station to station: %s, want %s" % (what, got, want))
        driver.execute_script("location.hash = '';")

    # No wrap at 180 degrees: a long pan east stops with the middle on the map.
    driver.execute_script("const c = document.getElementById('chart').view();"
                          "window.navaidMap.centreOn(c.x + c.w / 2 + 10 * arguments[0], c.y + c.h / 2, c.w);",
                          s["width"])
    settle(driver)
    after = driver.execute_script("return document.getElementById('chart').view()")
    check(after["x"] + after["w"] / 2 <= s["width"] + 1e-6,
          "%s: the page pans within the plane, no wrap (middle at %.1f of %d)" % (what, after["x"] + after["w"] / 2, s["width"]))


def check_page_fan(driver, exporter, source, box, what):
    """The page's meridians at the whole map as the SVG's at its width, and
    at every zoom about the pole never nearer than the spacing but round it."""
    page = exporter.run(source, "html", box)
    open_page(driver, page)
    s = Page(driver).state
    lines = driver.execute_script("return document.getElementById('chart').graticuleLines();")
    pole = (lines["pole"]["x"], lines["pole"]["y"])
    shown_width = round(s["width"] * s["view"]["zoom"])
    root = ET.parse(exporter.run(source, "svg", box, ("--width", str(shown_width)))).getroot()
    _, _, width, height, _ = map_frame(root)
    d = next(p for p in root.iter(SVG + "path") if p.get("id") == "graticule").get("d")
    svg_lines = [[float(a) for a in line] for line in re.findall(r"M([-\d.]+) ([-\d.]+)L([-\d.]+) ([-\d.]+)", d)]
    v = polar_view(box, width)
    svg_pole = (-v["left"] * v["scale"], -v["top"] * v["scale"])
    svg_starts = sorted(math.hypot(x0 - svg_pole[0], y0 - svg_pole[1]) for x0, y0, _, _ in svg_lines)
    page_starts = sorted(math.hypot(x0 - pole[0], y0 - pole[1]) * s["view"]["zoom"]
                         for _, x0, y0, _, _ in lines["segments"])
    check(len(svg_starts) == len(page_starts) and all(abs(a - b) < 1 for a, b in zip(svg_starts, page_starts)),
          "%s: the page's meridians begin where the SVG's at its width do: %s, %s (steps %s, %s; zoom %s)"
          % (what, [round(r) for r in page_starts], [round(r) for r in svg_starts],
             driver.execute_script("return document.getElementById('viewport').dataset.longitudeStep;"),
             next(p for p in root.iter(SVG + "path") if p.get("id") == "graticule").get("data-longitude-step"),
             s["view"]["zoom"]))
    for step in range(4):
        s = Page(driver).state
        lines = driver.execute_script("return document.getElementById('chart').graticuleLines();")
        check_fan([m[1:] for m in lines["segments"]], pole, s["width"], s["height"], s["view"]["zoom"],
                  "%s, the page zoomed in %d" % (what, step))
        v = s["view"]
        centre = (s["rect"][0] + (pole[0] - v["x"]) * v["zoom"], s["rect"][1] + (pole[1] - v["y"]) * v["zoom"])
        inside = (s["rect"][0] < centre[0] < s["rect"][0] + s["rect"][2] and
                  s["rect"][1] < centre[1] < s["rect"][1] + s["rect"][3])
        wheel(driver, centre if inside else (s["rect"][0] + s["rect"][2] / 2, s["rect"][1] + s["rect"][3] / 2), -300)


def check_page_roses(driver, exporter, source, box, what):
    """The page's roses, as the canvas shows them, point to the pole turned
    by the variation."""
    open_page(driver, exporter.run(source, "html", box))
    s = Page(driver).state
    roses = driver.execute_script("return document.getElementById('chart').drawnRoses()")
    check(len(roses) >= 1, "%s: the page's roses close in (%d)" % (what, len(roses)))
    p = Page(driver)
    pole = p.screen(90 if box[1] > 0 else -90, 0)
    pole = (pole[0] - s["rect"][0], pole[1] - s["rect"][1])
    away = 0
    for index, x, y, variation, turn in roses:
        if math.hypot(x - pole[0], y - pole[1]) < 1:
            continue
        away += 1
        to_pole = math.degrees(math.atan2(pole[0] - x, -(pole[1] - y))) + (180 if box[1] < 0 else 0)
        angles = rose_mark_angles(driver, x, y)
        if not check(angles, "%s: the page's rose at %.0f, %.0f has its north mark" % (what, x, y)):
            continue
        measured = math.degrees(math.atan2(sum(math.sin(math.radians(a)) for a in angles),
                                           sum(math.cos(math.radians(a)) for a in angles)))
        want = to_pole + variation
        check(abs((measured - want + 180) % 360 - 180) < 2 and abs((turn - want + 180) % 360 - 180) < 0.5,
              "%s: the page's rose at %.0f, %.0f points %.1f degrees (turned %.1f); the pole lies %.1f, "
              "the variation %.2f" % (what, x, y, measured, turn, to_pole, variation))
    check(away > 0, "%s: the page's roses away from the pole (%d)" % (what, away))


def main():
    args = parse_arguments(__doc__)
    for tool in ("rsvg-convert", "/usr/bin/chromedriver"):
        if shutil.which(tool) is None:
            print("map_polar needs %s: apt-get install librsvg2-bin chromium-driver" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="zendril-polar-")
    try:
        write_fixtures(args, work)
        exporter = Export(args.export, work)
        poles = os.path.join(work, "poles.bgl")
        north_pole = os.path.join(work, "north_pole.bgl")
        boxes = [
            (args.example, (55, 90, -180, 180), "the example, 55 to 90 N"),
            (args.example, (70, 86, 10, 50), "the example, a sector clear of the pole"),
            (args.example, (60, 88, -150, 120), "the example, a sector past a right angle"),
            (poles, (80, 90, -180, 180), "stations at the north pole"),
            (poles, (-90, -80, -180, 180), "stations at the south pole"),
            (poles, (-89.5, -86, 140, -30), "the south across 180 degrees"),
            (north_pole, None, "the box round stations near the north pole"),
        ]
        # Views that hold the pole, whose meridians would crowd into a fan.
        fans = [
            (poles, (-90, -80, 150, -150), "a sector of the south", True),
            (poles, (-90, -82, 40, 100), "a sector of the south, east", False),
            (args.example, (80, 90, -180, 180), "the example, 80 to 90 N", False),
        ]
        svgs = [check_svg(exporter, source, box, what)[0] for source, box, what in boxes]
        for source, box, what, stations in fans:
            check_svg(exporter, source, box, what, stations)
        # The land where the outlines have it: Greenland's ice and Svalbard,
        # the Arctic Ocean; Antarctica round the south pole.
        # (Off the graticule's lines, which darken what they cross.)
        check_land(exporter, args.example, (55, 90, -180, 180), sea=[(87.3, 17.3), (73.3, -152.3)],
                   land=[(76.3, -41.3), (72.3, 97.3), (78.7, 16.2)], what="55 to 90 N")
        check_land(exporter, poles, (-90, -60, -180, 180), sea=[(-62.3, -122.3), (-63.3, 87.3)],
                   land=[(-82.3, 47.2), (-78.3, 107.3), (-85.3, -137.3)], what="round the south pole")
        # A sector whose frame stops short of the pole: Antarctica's ring
        # cut to it keeps the land round the pole, not a chord across it.
        check_land(exporter, poles, (-90, -80, 150, -150), sea=[(-81.3, 179.3)],
                   land=[(-87.3, 172.3), (-85.3, -172.3), (-88.3, -158.3), (-86.3, 157.3)],
                   what="a sector of the south")
        # Close in, at 1:10m, where a cut along a parallel takes steps of
        # more than half a turn: each goes its own way round the pole.
        check_land(exporter, poles, (-90, -82, 40, 100), sea=[],
                   land=[(-88.3, 70.3), (-85.3, 50.3), (-83.3, 88.3)], what="a sector of the south, east")
        check_land(exporter, poles, (-90, -87, -180, 180), sea=[],
                   land=[(-88.3, 10.3), (-89.3, -100.3), (-87.6, 150.3)], what="close in round the south pole")
        # A box from the equator: its frame's corners reach past it, into
        # the south, and are drawn too.
        check_land(exporter, args.example, (0, 86, -180, 180), sea=[(0.3, -25.3), (10.3, -140.3)],
                   land=[(22.3, 12.3), (-5.3, -50.3), (5.3, 20.3)], what="0 to 86 N")
        close_in = (88.8, 90, -180, 180)
        check_svg_roses(exporter, north_pole, close_in, "close in at the north pole")
        check_svg_roses(exporter, poles, (-90, -88.8, -180, 180), "close in at the south pole")

        driver = browser()
        try:
            for svg, (_, _, what) in zip(svgs, boxes):
                check_svg_labels(driver, svg, what + ", the SVG in Chromium", 0.3)
            for source, box, what in boxes[:1] + boxes[4:5] + boxes[6:]:
                check_page(driver, exporter, source, box, what)
            check_page_roses(driver, exporter, north_pole, close_in, "the page close in at the north pole")
            for source, box, what, _ in fans + [boxes[0] + (True,)]:
                check_page_fan(driver, exporter, source, box, "the page of " + what)
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary("polar map")


if __name__ == "__main__":
    sys.exit(main())
