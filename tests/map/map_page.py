#!/usr/bin/env python3
"""zendril-export's HTML map page in a real browser: headless Chromium,
driven by Selenium, opening the page from a file.

The page of the bundled example logs no console error and makes no request
(the browser's own network log and the page's resource timing both say
so); it draws one symbol per station of the GeoJSON export, in order, at
its place; a search by ident, in any case, centres the station and rings
it; a wheel step zooms about the pointer and symbols keep their size on
the screen; dragging pans, and two fingers pinch; hovering a symbol shows the card with the
station's name; a click on a column head sorts the table, a click on a row
centres the map on its station; Tab reaches the controls and Enter in the
search picks the first station found. Pages of fixtures check what the
example lacks: names of every byte, and a view across the 180th meridian.
"""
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
    check, dm_value, Export, parse_arguments, projected, summary, symbol_kind, write_fixtures)

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

CHROMEDRIVER = "/usr/bin/chromedriver"
SVG = "{http://www.w3.org/2000/svg}"


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1400,1000"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def settle(driver):
    """Waits two frames: the page draws a view change at the next one."""
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));")


def open_page(driver, path):
    driver.get_log("browser")
    driver.get_log("performance")
    driver.get("file://" + path)
    # The table is built once the map is on the screen.
    for _ in range(100):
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


def centre_of(driver, element):
    return driver.execute_script(
        "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
        element)


def symbol(driver, ident):
    return driver.find_element(By.CSS_SELECTOR, '#navaids > use[data-ident="%s"]' % ident)


# The map's box on the screen: where the whole SVG puts the map's viewport
# (the map's own bounding box is that of what it draws).
MAP_RECT = """
  const whole = document.getElementById('navaid-map'), map = document.getElementById('map');
  const m = whole.getScreenCTM();
  const rect = [m.e + m.a * map.x.baseVal.value, m.f + m.d * map.y.baseVal.value,
                m.a * map.width.baseVal.value, m.d * map.height.baseVal.value];
"""


def map_centre(driver):
    return driver.execute_script(MAP_RECT + "return [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2];")


def view_width(driver):
    return driver.execute_script("return document.getElementById('map').viewBox.baseVal.width")


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def check_clean(driver, page, what):
    check(console_errors(driver) == [], "%s: no console error: %s" % (what, console_errors(driver)))
    check(requests_made(driver, page) == [], "%s: no request: %s" % (what, requests_made(driver, page)))
    resources = driver.execute_script("return performance.getEntriesByType('resource').length")
    check(resources == 0, "%s: no resource loaded (%d)" % (what, resources))


def check_symbols(driver, stations, what):
    """One symbol per station, in order, at its place on the screen."""
    drawn = driver.execute_script(
        "return Array.from(document.querySelectorAll('#navaids > use'), u => [u.dataset.ident, u.dataset.kind]);")
    want = [[f["properties"]["ident"], symbol_kind(f["properties"])] for f in stations]
    check(drawn == want, "%s: one symbol per station in order (%d drawn, %d stations)"
          % (what, len(drawn), len(want)))
    # The screen place of each, against the projection of its position.
    places = driver.execute_script(MAP_RECT + """
      const box = ['south', 'north', 'west', 'east'].map(k => Number(map.dataset[k]));
      const uses = Array.from(document.querySelectorAll('#navaids > use'));
      return [...rect, box, uses.map(u => {
        const p = new DOMPoint(u.x.baseVal.value, u.y.baseVal.value).matrixTransform(u.getScreenCTM());
        return [p.x, p.y];
      })];
    """)
    left, top, width, height, box, screen = places
    worst = 0
    for feature, (x, y) in zip(stations, screen):
        longitude, latitude = feature["geometry"]["coordinates"]
        want_x, want_y = projected(box, width, height, latitude, longitude)
        worst = max(worst, abs(x - left - want_x), abs(y - top - want_y))
    check(worst < 0.1, "%s: every symbol at its place on the screen (worst %.3f px)" % (what, worst))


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


def main():
    args = parse_arguments(__doc__)
    if not os.path.exists(CHROMEDRIVER):
        print("FAIL: %s is missing (apt-get install chromium chromium-driver python3-selenium)" % CHROMEDRIVER)
        return 1

    work = tempfile.mkdtemp(prefix="map_page.")
    driver = browser()
    try:
        write_fixtures(args, work)

        # --- the example's world map ---
        exporter = Export(args.export, work)
        page = exporter.run(args.example, "html")
        stations = exporter.stations(args.example)
        open_page(driver, page)
        check_clean(driver, page, "the example")
        check_symbols(driver, stations, "the example")

        # Search: an ident in any case; the station comes to the centre.
        search_for(driver, "dpa")
        dpa = symbol(driver, "DPA")
        check(distance(centre_of(driver, dpa), map_centre(driver)) < 3,
              "DPA found by 'dpa' lies at the centre: %s, %s" % (centre_of(driver, dpa), map_centre(driver)))
        ring = driver.find_element(By.ID, "chosen")
        check(distance(centre_of(driver, ring), centre_of(driver, dpa)) < 1, "DPA is ringed")
        check(driver.find_element(By.CSS_SELECTOR, "#station-table tr.chosen td:nth-child(2)").text == "DPA",
              "DPA's row is marked")
        # A name, in any case, lists the stations that hold it.
        field = driver.find_element(By.ID, "search")
        field.clear()
        field.send_keys("du pag")
        listed = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#matches li")]
        check(any(item.startswith("DPA DU PAGE") for item in listed), "'du pag' lists DPA: %s" % listed)
        field.send_keys(Keys.ESCAPE)

        # A wheel step zooms about the pointer; symbols keep their size.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        enw = symbol(driver, "ENW")
        before_width = view_width(driver)
        before_size = driver.execute_script("return arguments[0].getBoundingClientRect().width", dpa)
        pointer = [int(v) for v in centre_of(driver, enw)]
        far = centre_of(driver, symbol(driver, "ARD"))
        ActionChains(driver).scroll_from_origin(ScrollOrigin.from_viewport(*pointer), 0, -200).perform()
        settle(driver)
        zoom = before_width / view_width(driver)
        check(zoom > 1.2, "a wheel step zooms in (by %.2f)" % zoom)
        check(distance(centre_of(driver, enw), pointer) < 1.5,
              "the station under the pointer stays there: %s, %s" % (centre_of(driver, enw), pointer))
        far_after = centre_of(driver, symbol(driver, "ARD"))
        check(abs(distance(far_after, pointer) / distance(far, pointer) - zoom) < 0.01,
              "the rest moves away from the pointer by the zoom")
        after_size = driver.execute_script("return arguments[0].getBoundingClientRect().width", dpa)
        check(abs(after_size - before_size) < 0.5, "symbols keep their size: %.2f, %.2f" % (before_size, after_size))

        # Dragging pans the map with the pointer.
        start = centre_of(driver, enw)
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "viewport")).click_and_hold() \
            .move_by_offset(60, 20).move_by_offset(60, 20).release().perform()
        settle(driver)
        moved = centre_of(driver, enw)
        check(abs(moved[0] - start[0] - 120) < 1.5 and abs(moved[1] - start[1] - 40) < 1.5,
              "a drag of 120, 40 moves the map as far: %s to %s" % (start, moved))

        # Two fingers apart zoom by as much about the point between them.
        driver.find_element(By.ID, "whole-map").click()
        settle(driver)
        width = view_width(driver)
        x, y = centre_of(driver, enw)

        def touch(kind, spread):
            points = [] if spread is None else [{"x": x - spread, "y": y, "id": 0},
                                                {"x": x + spread, "y": y, "id": 1}]
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

        touch("touchStart", 40)
        for spread in (60, 80, 100, 120):
            touch("touchMove", spread)
        touch("touchEnd", None)
        settle(driver)
        check(abs(width / view_width(driver) - 3) < 0.05, "a pinch from 80 to 240 px zooms by 3 (%.3f)"
              % (width / view_width(driver)))
        check(distance(centre_of(driver, enw), (x, y)) < 1.5, "the pinch keeps ENW between the fingers")

        # Hovering a symbol shows its card.
        search_for(driver, "DPA")
        ActionChains(driver).move_to_element(symbol(driver, "DPA")).perform()
        card = driver.find_element(By.ID, "card")
        dpa_fields = next(f["properties"] for f in stations if f["properties"]["ident"] == "DPA")
        check(card.is_displayed() and "DU PAGE" in card.text and "108.40 MHz" in card.text and
              "41°53.42′N 88°21.01′W" in card.text and
              "record at byte %d" % dpa_fields["offset"] in card.text,
              "hovering DPA shows its card: %r" % card.text)

        # The table: a click on a column head sorts it, a click on a row
        # centres its station.
        def column(index):
            return driver.execute_script(
                "return Array.from(document.querySelectorAll('#station-table tbody tr'),"
                " r => r.cells[arguments[0]].textContent);", index)

        rows = column(1)
        check(len(rows) == len(stations), "a row per station (%d)" % len(rows))
        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').click()
        shown = [dm_value(t) for t in column(4)]
        check(shown == sorted(shown) and len(shown) == len(stations), "sorted by latitude, south first")
        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').click()
        shown = [dm_value(t) for t in column(4)]
        check(shown == sorted(shown, reverse=True), "a second click sorts north first")
        head = driver.find_element(By.CSS_SELECTOR, 'button[data-sort="latitude"]').find_element(By.XPATH, "..")
        check(head.get_attribute("aria-sort") == "descending", "the head tells the order")
        driver.find_element(By.CSS_SELECTOR, 'button[data-sort="frequency"]').click()
        kilohertz = [float(t.split()[0]) * (1000 if t.endswith("MHz") else 1) for t in column(3)]
        check(kilohertz == sorted(kilohertz), "sorted by frequency, NDBs in kHz before VORs in MHz")
        row = driver.find_elements(By.CSS_SELECTOR, "#station-table tbody tr")[3]
        ident = row.find_elements(By.TAG_NAME, "td")[1].text
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", row)
        row.click()
        settle(driver)
        chosen = driver.find_element(By.CSS_SELECTOR, '#navaids > use[data-ident="%s"]' % ident) \
            if ident else None
        check(chosen is not None and distance(centre_of(driver, driver.find_element(By.ID, "chosen")),
                                              map_centre(driver)) < 3,
              "a click on %s's row centres it" % ident)

        # The keyboard: Tab to the search, Enter picks; Tab to the zoom.
        open_page(driver, page)
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
        active = driver.switch_to.active_element
        check(active.get_attribute("id") == "search", "Tab reaches the search first")
        active.send_keys("enw", Keys.ENTER)
        settle(driver)
        check(distance(centre_of(driver, symbol(driver, "ENW")), map_centre(driver)) < 3,
              "Enter in the search centres ENW")
        width = view_width(driver)
        driver.switch_to.active_element.send_keys(Keys.TAB)
        active = driver.switch_to.active_element
        check(active.get_attribute("id") == "zoom-in", "Tab goes on to zoom in")
        active.send_keys(Keys.ENTER)
        settle(driver)
        check(abs(width / view_width(driver) - 2) < 1e-6, "Enter on zoom in zooms by 2")
        check_clean(driver, page, "the example after use")

        # --- names of every byte ---
        source = os.path.join(work, "all_bytes.bgl")
        page = exporter.run(source, "html")
        stations = exporter.stations(source)
        open_page(driver, page)
        check_clean(driver, page, "names of every byte")
        check_symbols(driver, stations, "names of every byte")
        names = driver.execute_script(
            "return Array.from(document.querySelectorAll('#station-table tbody tr'), r => r.cells[2].textContent);")
        check(names == [f["properties"]["name"] for f in stations], "the table holds each name as it is")
        target = stations[4]["properties"]
        element = driver.find_elements(By.CSS_SELECTOR, "#navaids > use")[4]
        ActionChains(driver).move_to_element(element).perform()
        card = driver.execute_script("return document.getElementById('card').textContent")
        check(target["name"] in card, "the card holds the name %r: %r" % (target["name"], card))

        # --- a view across the 180th meridian, few stations with labels ---
        source = os.path.join(work, "places.bgl")
        box = (-30, 75, 170, -170)
        page = exporter.run(source, "html", box)
        stations = exporter.stations(source, box)
        open_page(driver, page)
        check_clean(driver, page, "across the 180th meridian")
        check_symbols(driver, stations, "across the 180th meridian")
        labels = driver.execute_script("return Array.from(document.querySelectorAll('#labels text'), t => t.textContent)")
        check(sorted(labels) == ["EDG", "FJ"], "both stations labelled: %s" % labels)
        # The page draws the graticule the SVG of the same box draws: the
        # same step, the same lines, the same degrees.
        svg = ET.parse(exporter.run(source, "svg", box)).getroot()
        svg_graticule = next(p for p in svg.iter(SVG + "path") if p.get("id") == "graticule")
        svg_degrees = sorted(t.text for g in svg.iter(SVG + "g") if g.get("id") == "degrees"
                             for t in g.iter(SVG + "text"))
        page_step, page_lines, page_degrees = driver.execute_script(
            "const g = document.getElementById('graticule');"
            "return [g.dataset.step, g.getAttribute('d'),"
            " Array.from(document.querySelectorAll('#degrees text'), t => t.textContent)];")
        check(page_step == svg_graticule.get("data-step"),
              "the page's graticule step is the SVG's: %s, %s" % (page_step, svg_graticule.get("data-step")))
        want, got = graticule_lines(svg_graticule.get("d")), graticule_lines(page_lines)
        check(len(want[0]) == len(got[0]) and len(want[1]) == len(got[1]) and
              all(abs(a - b) < 0.01 for a, b in zip(want[0] + want[1], got[0] + got[1])),
              "the page's graticule lines are the SVG's: %s, %s" % (got, want))
        check(sorted(page_degrees) == svg_degrees,
              "the page's degrees are the SVG's: %s, %s" % (sorted(page_degrees), svg_degrees))
        ActionChains(driver).scroll_from_origin(ScrollOrigin.from_viewport(*[int(v) for v in centre_of(
            driver, symbol(driver, "FJ"))]), 0, -300).perform()
        settle(driver)
        label = driver.execute_script(
            "const t = Array.from(document.querySelectorAll('#labels text')).find(t => t.textContent === 'FJ');"
            "const s = document.querySelector('#navaids > use[data-ident=FJ]').getBoundingClientRect();"
            "const r = t.getBoundingClientRect(); return [r.left - s.right, r.height];")
        check(label is not None and 0 <= label[0] < 6 and label[1] < 20,
              "after a zoom the label stays beside its symbol, at its size: %s" % label)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)

    return summary("page")


if __name__ == "__main__":
    sys.exit(main())
