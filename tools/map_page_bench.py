#!/usr/bin/python3
"""Load and frame times of zendril-export's map page in headless Chromium.

    tools/map_page_bench.py [--export build/zendril-export] [--runs 10]
                            [--window 1366,768] [--no-svg] [--box S,N,W,E] [FILE ...]

Writes the HTML page (and the SVG) of each FILE (default
examples/world3.bgl), opens each from a file in one headless Chromium
session (apt-get install chromium chromium-driver python3-selenium; run
with /usr/bin/python3), and prints for each the median, least and most of
its timing over the runs: first paint, DOMContentLoaded, the load event,
and for the page the moments its script has drawn the map and built the
station table, the last of its start-up work. Then, on the page, the
frames of a run of zoom steps (the wheel about a point, in and out) and of
a drag: the time between one frame and the next while every frame changes
the view, median and most (60 Hz is 16.7 ms). Then, on fresh loads of the
page, from one second after the start: ten zoom steps in, a drag there
(where the view turns to finer outlines), ten steps out and a drag again,
each run's longest frame and each part's frames (--no-use to leave it
out). A benchmark, not a test: the
figures depend on the machine. tests/map/map_fixtures DIR writes
DIR/crowd_50000.bgl, a file of 50,000 stations to time.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Milliseconds from the start of the navigation.
TIMING = """
const n = performance.getEntriesByType('navigation')[0];
const at = (name, type) => (performance.getEntriesByName(name, type)[0] || {}).startTime;
return {"first paint": at('first-paint', 'paint'),
        "DOMContentLoaded": n.domContentLoadedEventEnd, "load event": n.loadEventEnd,
        "map drawn by its script": at('map-drawn', 'mark'), "table built": at('table-built', 'mark')};
"""

# Each frame changes the view once (a wheel step or a pointer move, sent
# from the frame before) and the page draws it in the next: the gaps
# between frames are what a user sees.
FRAMES = """
const [kind, count, done] = arguments;
const viewport = document.getElementById('viewport');
const r = viewport.getBoundingClientRect();
const x = r.left + r.width * 0.45, y = r.top + r.height * 0.4;
const gaps = [];
let last = null, n = 0;
if (kind === 'pan') {
  viewport.dispatchEvent(new PointerEvent('pointerdown', {pointerId: 7, button: 0, clientX: x, clientY: y, bubbles: true}));
}
function frame(t) {
  if (last !== null) gaps.push(t - last);
  last = t;
  if (n === count) {
    if (kind === 'pan') viewport.dispatchEvent(new PointerEvent('pointerup', {pointerId: 7, bubbles: true}));
    done(gaps);
    return;
  }
  if (kind === 'zoom') {
    // Ten steps in, ten out, about the same point.
    const inward = Math.floor(n / 10) % 2 === 0;
    viewport.dispatchEvent(new WheelEvent('wheel', {deltaY: inward ? -120 : 120, clientX: x, clientY: y,
                                                    bubbles: true, cancelable: true}));
  } else {
    const dx = 8 * (n % 40 < 20 ? n % 40 : 40 - n % 40);
    viewport.dispatchEvent(new PointerEvent('pointermove', {pointerId: 7, clientX: x + dx, clientY: y + dx / 3, bubbles: true}));
  }
  ++n;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
"""


# From one second after the start of a fresh page: zoom steps in, a drag,
# steps out, a drag; each frame's gap with the part it belongs to.
IN_USE = """
const done = arguments[0];
const viewport = document.getElementById('viewport');
const r = viewport.getBoundingClientRect();
const x = r.left + r.width * 0.45, y = r.top + r.height * 0.4;
const parts = [['zoom in', 10], ['drag after zoom in', 60], ['zoom out', 10], ['drag after zoom out', 60]];
const gaps = [];
let part = 0, n = 0, last = null;
function start() {
  if (performance.now() < 1000 || !performance.getEntriesByName('table-built').length) {
    setTimeout(start, 10);
    return;
  }
  requestAnimationFrame(frame);
}
function frame(t) {
  if (last !== null) gaps.push([parts[part][0], t - last]);
  last = t;
  if (n === parts[part][1]) {
    if (parts[part][0].startsWith('drag')) viewport.dispatchEvent(new PointerEvent('pointerup', {pointerId: 7, bubbles: true}));
    n = 0;
    if (++part === parts.length) {
      done(gaps);
      return;
    }
  }
  const kind = parts[part][0];
  if (kind.startsWith('zoom')) {
    viewport.dispatchEvent(new WheelEvent('wheel', {deltaY: kind === 'zoom in' ? -120 : 120, clientX: x, clientY: y,
                                                    bubbles: true, cancelable: true}));
  } else {
    if (n === 0) viewport.dispatchEvent(new PointerEvent('pointerdown', {pointerId: 7, button: 0, clientX: x, clientY: y, bubbles: true}));
    const dx = 8 * (n % 40 < 20 ? n % 40 : 40 - n % 40);
    viewport.dispatchEvent(new PointerEvent('pointermove', {pointerId: 7, clientX: x + dx, clientY: y + dx / 3, bubbles: true}));
  }
  ++n;
  requestAnimationFrame(frame);
}
start();
"""


def figures(label, values, unit="ms"):
    print("  %-24s median %7.1f %s   least %7.1f   most %7.1f"
          % (label, statistics.median(values), unit, min(values), max(values)))


def wait_for_table(driver):
    for _ in range(3000):
        if driver.execute_script("return performance.getEntriesByName('table-built').length"):
            return
        time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", default="build/zendril-export")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--window", default="1366,768")
    parser.add_argument("--no-svg", action="store_true", help="time the page only")
    parser.add_argument("--no-use", action="store_true", help="leave out the frames of fresh pages")
    parser.add_argument("--box", help="the export's --box, for the map of a box")
    parser.add_argument("files", nargs="*", default=["examples/world3.bgl"])
    args = parser.parse_args()

    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=" + args.window):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(600)
    work = tempfile.mkdtemp(prefix="map_page_bench.")
    try:
        for source in args.files:
            for fmt in ("html",) if args.no_svg else ("html", "svg"):
                path = os.path.join(work, "map." + fmt)
                box = ["--box=" + args.box] if args.box else []
                subprocess.run([args.export, "-f", fmt, "-o", path, *box, source], check=True)
                samples = {}
                for _ in range(args.runs + 1):
                    driver.get("about:blank")
                    driver.get("file://" + path)
                    if fmt == "html":
                        wait_for_table(driver)
                    for key, value in driver.execute_script(TIMING).items():
                        if value is not None:
                            samples.setdefault(key, []).append(value)
                print("%s: %s, %d bytes, %d runs (after one to warm up), window %s"
                      % (fmt.upper(), source, os.path.getsize(path), args.runs, args.window))
                for key, values in samples.items():
                    if len(values) == args.runs + 1:
                        figures(key, values[1:])
                if fmt != "html":
                    continue
                for kind, label in (("zoom", "zoom step frame"), ("pan", "drag frame")):
                    gaps = []
                    for _ in range(max(1, args.runs // 2)):
                        gaps += driver.execute_async_script(FRAMES, kind, 60)
                    figures(label, gaps)
                if args.no_use:
                    continue
                longest = []
                parts = {}
                for _ in range(args.runs):
                    driver.get("about:blank")
                    driver.get("file://" + path)
                    gaps = driver.execute_async_script(IN_USE)
                    longest.append(max(gap for _, gap in gaps))
                    for part, gap in gaps:
                        parts.setdefault(part, []).append(gap)
                print("  from 1 s after the start of each of %d fresh pages:" % args.runs)
                for part, values in parts.items():
                    figures(part, values)
                figures("longest frame of a run", longest)
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
