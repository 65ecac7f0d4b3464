#!/usr/bin/python3
"""Load and first paint of zendril-export's map page in headless Chromium.

    tools/map_page_bench.py [--export build/zendril-export] [--runs 10] [FILE]

Writes the HTML page (and the SVG) of FILE (default examples/world3.bgl),
opens each from a file in one headless Chromium session (apt-get install
chromium chromium-driver python3-selenium; run with /usr/bin/python3), and
prints for each the median, least and most of its timing over the runs:
first paint and first contentful paint, DOMContentLoaded, the load event,
and for the page the moments its script has drawn the map and built the
station table, the last of its start-up work (an SVG document has no paint
timing of its own in Chromium, and no script). A benchmark, not a test:
the figures depend on the machine.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Milliseconds from the start of the navigation. The page marks when its
# script has first drawn the map (the symbols at their size on the screen)
# and when the station table is built, the last of its start-up work.
TIMING = """
const n = performance.getEntriesByType('navigation')[0];
const at = (name, type) => (performance.getEntriesByName(name, type)[0] || {}).startTime;
return {"first paint": at('first-paint', 'paint'),
        "first contentful paint": at('first-contentful-paint', 'paint'),
        "DOMContentLoaded": n.domContentLoadedEventEnd, "load event": n.loadEventEnd,
        "map drawn by its script": at('map-drawn', 'mark'), "table built": at('table-built', 'mark')};
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", default="build/zendril-export")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--window", default="1400,1000")
    parser.add_argument("file", nargs="?", default="examples/world3.bgl")
    args = parser.parse_args()

    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=" + args.window):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    work = tempfile.mkdtemp(prefix="map_page_bench.")
    try:
        for fmt in ("html", "svg"):
            path = os.path.join(work, "map." + fmt)
            subprocess.run([args.export, "-f", fmt, "-o", path, args.file], check=True)
            samples = {}
            for _ in range(args.runs + 1):
                driver.get("about:blank")
                driver.get("file://" + path)
                # The table is built after the first paint.
                for _ in range(500):
                    if fmt == "svg" or driver.execute_script(
                            "return performance.getEntriesByName('table-built').length"):
                        break
                    time.sleep(0.01)
                for key, value in driver.execute_script(TIMING).items():
                    if value is not None:
                        samples.setdefault(key, []).append(value)
            print("%s: %s, %d bytes, %d runs (after one to warm up)"
                  % (fmt.upper(), args.file, os.path.getsize(path), args.runs))
            for key, values in samples.items():
                if len(values) < args.runs + 1:
                    continue  # not in every run: no figure
                values = values[1:]
                print("  %-24s median %7.1f ms   least %7.1f   most %7.1f"
                      % (key.replace("_", " "), statistics.median(values), min(values), max(values)))
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
