#!/usr/bin/python3
"""The page's figures beside their floors, in headless Chromium.

    bench/web/measure.py [--site build-web/site] [--runs 9]

- navigation to the first frame: the game's page (no replay) against the
  floor page (bench/web/floor.html: the same canvas, one plain frame);
- one step's frame on level 4 (tools/snapshot/levels/level4.vsim replayed,
  then the hero steps right and left): the frame the game draws against a
  floor that draws the same changed region with plain canvas calls (as in
  the window, the step's entry finds what changed; that walk is timed and
  printed apart);
- what a browser with JSPI fetches, each file gzip-compressed, and the
  other build's files apart.

Medians of the runs; the machine should be quiet.
"""
import argparse
import gzip
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import web_test  # noqa: E402


# Frames timed per run, on each side.
FRAMES = 5000


def first_frame(driver, url, ready):
    driver.get(url)
    web_test.wait_for("the first frame", lambda: driver.execute_script("return %s" % ready))
    return driver.execute_script("return %s" % ready)


# What the page fetches besides its faces, in a browser with JSPI; the
# service worker then keeps the same files.
PAGE_FILES = ["index.html", "head.js", "page.css", "page.js", "start.js", "vesk.js", "vesk.wasm", "favicon.ico",
              "veskgame.webmanifest", "sw.js", "icon-192.png", "icon-512.png"]
OTHER_BUILD = ["vesk-asyncify.js", "vesk-asyncify.wasm"]


def served_files(site):
    return PAGE_FILES + [os.path.join("fonts", name) for name in sorted(os.listdir(os.path.join(site, "fonts")))]


def compressed(site, name):
    with open(os.path.join(site, name), "rb") as source:
        return len(gzip.compress(source.read(), 9))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(HERE, "..", "..", "build-web", "site"))
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    site_dir = os.path.abspath(args.site)
    levels = os.path.abspath(os.path.join(HERE, "..", "..", "tools", "snapshot", "levels"))
    session = tempfile.mkdtemp(prefix="vesk-bench-")
    site = web_test.Site(site_dir, levels, session)
    # The frames are timed on a clock of 5 us steps: cross-origin isolated.
    isolated = web_test.Site(site_dir, levels, session, isolated=True)
    driver = web_test.start_browser(os.path.join(session, "profile"))
    try:
        game, floor = [], []
        for _ in range(args.runs):
            floor.append(first_frame(driver, site.url + "bench/floor.html", "window.firstFrame"))
            game.append(first_frame(driver, site.url + "index.html?seed=1",
                                    "window.veskPage && window.veskPage.firstFrame"))
        g, f = statistics.median(game), statistics.median(floor)
        print("navigation to first frame: page %.1f ms, floor %.1f ms, ratio %.2f" % (g, f, g / f))

        steps = []
        regions = []
        for _ in range(args.runs):
            page = web_test.Page(driver, isolated)
            page.open("?seed=14&replay=scripts/level4.vsim&speed=1000")
            page.wait_finished()
            if not page.js("return crossOriginIsolated"):
                raise web_test.Failure("the page is not cross-origin isolated: its clock is too coarse")
            # Once to warm up: the browser first runs new code in its quick
            # tier, and both sides are timed in their steady state. The page
            # times each frame apart (the steps between are not its work), so
            # many frames make the mean of a 5 us clock exact.
            page.js("return Module._vesk_bench_steps(1000)")
            # The region read in the same go: the page's own asks of the game share its text.
            step, region = page.js("return [Module._vesk_bench_steps(%d), "
                                   "Module.UTF8ToString(Module._vesk_bench_region())]" % FRAMES)
            steps.append(step)
            regions.append(region)
        x, y, w, h = (int(v) for v in regions[-1].split(" ")[:4])
        walk = statistics.median(float(r.split(" ")[4]) for r in regions)
        floors = []
        for _ in range(args.runs):
            driver.get(isolated.url + "bench/floor.html")
            web_test.wait_for("the floor page", lambda: driver.execute_script("return window.firstFrame"))
            driver.execute_script("return Module._floor_region(%d, %d, %d, %d, 1000)" % (x, y, w, h))
            floors.append(driver.execute_script("return Module._floor_region(%d, %d, %d, %d, %d)" % (x, y, w, h, FRAMES)))
        s, fl = statistics.median(steps), statistics.median(floors)
        print("one step's frame on level 4 (region %dx%d at %d,%d): page %.4f ms, floor %.4f ms, ratio %.2f" %
              (w, h, x, y, s, fl, s / fl))
        print("  page per run: %s ms" % " ".join("%.4f" % v for v in steps))
        print("  floor per run: %s ms" % " ".join("%.4f" % v for v in floors))
        print("finding what the step changed (the walk over the visible controls, once per change): %.3f ms" % walk)

        total = 0
        for name in served_files(site_dir):
            size = compressed(site_dir, name)
            total += size
            print("  %-28s %8d bytes gzip-compressed" % (name, size))
        print("what the page fetches with JSPI, gzip-compressed: %d bytes (%.2f MiB)" % (total, total / 1048576))
        for name in OTHER_BUILD:
            print("  %-28s %8d bytes gzip-compressed (fetched instead of vesk.* without JSPI)" %
                  (name, compressed(site_dir, name)))
    finally:
        driver.quit()
        site.close()
        isolated.close()


if __name__ == "__main__":
    main()
