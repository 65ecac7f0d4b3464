#!/usr/bin/env python3
"""The comparison of --against on the map page, in headless Chromium.

The example is drawn against today's data made from its own stations with
five changes (tests/today/against_consumers.py makes it). The legend counts
each change; each changed station is ringed in its change's colour on the
canvas; the card of a station that moved says what changed and shows it
then and now side by side; "changed only" leaves only the changed stations
drawn and in the table. The page logs no error.

Usage: against_page.py --export ZENDRIL_EXPORT --example WORLD3_BGL
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "map"))
from against_consumers import today_file  # noqa: E402
from map_checks import check, summary  # noqa: E402
from map_page import settle  # noqa: E402

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--export", required=True)
    parser.add_argument("--example", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        plain = subprocess.run([args.export, "-f", "geojson", args.example], capture_output=True)
        stations = [f["properties"] for f in json.loads(plain.stdout)["features"]]
        today = os.path.join(scratch, "earth_nav.dat.gz")
        changes, moved = today_file(stations, today)
        page = os.path.join(scratch, "compared.html")
        run = subprocess.run([args.export, "-f", "html", "--against", today, "-o", page, args.example],
                             capture_output=True, text=True)
        check(run.returncode == 0, "the page is written: %s" % run.stderr)

        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1366,900"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.get("file://" + page)
            settle(driver)
            legend = driver.find_element(By.ID, "legend").text
            for word, count in [("unchanged", "5,850"), ("gone", "1"), ("moved", "1"),
                                ("retuned", "2"), ("renamed", "1")]:
                check("%s %s" % (word, count) in legend, "the legend counts %s %s: %r" % (word, count, legend))

            # Centred and zoomed on the station that moved, its symbol drawn whole.
            index = driver.execute_script(
                "return window.navaidMap.stations.findIndex((s) => s.ident === arguments[0] && "
                "s.today === 'moved')", moved["ident"])
            check(index >= 0, "the station that moved is on the page")
            driver.execute_script(
                "const p = window.navaidMap; const s = p.stations[arguments[0]];"
                "p.centreOn(s.x, s.y, p.WIDTH / 64); p.drawNow();", index)
            settle(driver)
            drawn = {i: (x, y, not members) for i, x, y, _, members in
                     driver.execute_script("return document.getElementById('chart').drawnSymbols()")}
            check(index in drawn and drawn[index][2], "the station that moved is drawn whole")
            if index in drawn:
                x, y, _ = drawn[index]
                # The ring, SPRITE_HALF - 3 = 9 pixels right of its centre, in the change's colour.
                # The ring, 8 to 10 pixels right of its centre, in the change's colour.
                pixels = driver.execute_script(
                    "const c = document.getElementById('chart'); const r = window.devicePixelRatio || 1;"
                    "return [8, 9, 10].map((d) => Array.from(c.getContext('2d').getImageData("
                    "Math.round((arguments[0] + d) * r), Math.round(arguments[1] * r), 1, 1).data));", x, y)
                colour = driver.execute_script(
                    "return document.querySelector('[data-legend=\"today-moved\"]').dataset.colour")
                want = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
                check(any(all(abs(a - b) < 40 for a, b in zip(p[:3], want)) for p in pixels),
                      "the moved station's ring is %s: %s" % (colour, pixels))
                chart = driver.find_element(By.ID, "chart")
                size = chart.size
                ActionChains(driver).move_to_element_with_offset(
                    chart, int(x - size["width"] / 2), int(y - size["height"] / 2)).perform()
                time.sleep(0.2)
                card = driver.find_element(By.ID, "card")
                text = card.text
                check(card.is_displayed(), "hovering the station shows its card")
                check("moved 3.00 NM" in text, "the card says it moved three miles: %r" % text)
                cells = driver.execute_script(
                    "return Array.from(document.querySelectorAll('#card .card-compare span'))"
                    ".map((e) => [e.className, e.textContent, Math.round(e.getBoundingClientRect().top),"
                    " Math.round(e.getBoundingClientRect().left)])")
                then = [c for c in cells if c[0] == "card-then"]
                now = [c for c in cells if c[0] == "card-now"]
                check(len(then) == 4 and len(now) == 4, "then and now, four lines each: %s" % cells)
                if len(then) == 4 and len(now) == 4:
                    check(all(t[2] == n[2] and t[3] < n[3] for t, n in zip(then, now)),
                          "then and now side by side: %s" % cells)
                    check(now[3][1].startswith("%.6f" % moved["latitude"]),
                          "now: today's position: %s" % now[3][1])
                    check(then[1][1] == moved["name"], "then: the file's name: %s" % then[1][1])

            # Only the changed ones.
            driver.find_element(By.ID, "changed-only").click()
            driver.execute_script("const p = window.navaidMap; p.centreOn(p.WIDTH / 2, p.HEIGHT / 2, p.WIDTH); p.drawNow();")
            settle(driver)
            shown = driver.execute_script(
                "const p = window.navaidMap; return document.getElementById('chart').drawnSymbols()"
                ".map(([i]) => p.stations[i].today)")
            check(len(shown) >= 1 and all(t not in (None, "unchanged") for t in shown),
                  "changed only: none unchanged drawn: %s" % sorted(set(map(str, shown))))
            listed = driver.execute_script(
                "const p = window.navaidMap; return document.getElementById('station-table').listed()"
                ".map((i) => p.stations[i].today)")
            check(len(listed) == 5 and "unchanged" not in listed,
                  "changed only: the five changed in the table: %s" % listed)
            errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            check(not errors, "no console error: %s" % errors)
        finally:
            driver.quit()
    return summary("page comparison")


if __name__ == "__main__":
    sys.exit(main())
