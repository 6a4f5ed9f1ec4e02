#!/usr/bin/python3
"""What the page's main thread does from the navigation to the first frame.

    bench/web/trace.py [--site build-web/site] [--runs 9] [--page index.html?seed=1] [--list]

Each run opens the floor page, then the page, in headless Chromium with
the browser's tracing on (as the benchmark takes its turns), and sums the
page's main-thread events from the navigation's start to its first frame:
parsing the document and the scripts it runs, compiling and instantiating
the module, the collector's pauses (with why each began), style, layout
and the frame's commit. Medians of the runs; --list also prints the last
run's events of 0.25 ms and more, in order.
"""
import argparse
import collections
import json
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import web_test  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

CATEGORIES = ("devtools.timeline,disabled-by-default-devtools.timeline,v8,v8.wasm,blink.user_timing,loading,"
              "disabled-by-default-v8.gc")
# The events summed; the others nest in these or say little.
SUMMED = ["ParseHTML", "EvaluateScript", "v8.wasm.compileConsume", "wasm.OnBytesReceived", "wasm.FinishStreaming",
          "wasm.SyncInstantiate", "wasm.CompileLazy", "FunctionCall", "TimerFire", "FireAnimationFrame",
          "MajorGC", "MinorGC", "UpdateLayoutTree", "Layout", "PrePaint", "Paint", "Commit", "RunTask"]
# Where the collector's marking begins, and why.
GC_START = "V8.GCIncrementalMarkingStart"


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = web_test.CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=900,1000", "--force-device-scale-factor=1"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": False, "enablePage": False,
                                                         "traceCategories": CATEGORIES})
    return webdriver.Chrome(service=Service(web_test.DRIVER), options=options)


def traced(driver):
    events = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Tracing.dataCollected":
            events.append(message["params"])
    return events


def open_page(driver, url, ready):
    driver.get(url)
    web_test.wait_for(url, lambda: driver.execute_script("return " + ready))
    return driver.execute_script("return " + ready)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(HERE, "..", "..", "build-web", "site"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--page", default="index.html?seed=1")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    levels = os.path.abspath(os.path.join(HERE, "..", "..", "tools", "snapshot", "levels"))
    session = tempfile.mkdtemp(prefix="vesk-trace-")
    site = web_test.Site(os.path.abspath(args.site), levels, session)
    driver = start_browser(os.path.join(session, "profile"))
    ready = "window.veskPage && window.veskPage.firstFrame" if args.page.startswith("index") else "window.firstFrame"
    sums = collections.defaultdict(list)
    collections_started = []
    missed = [0]
    listed = []

    def count(events, first):
        # The page's main thread: the one that parsed it.
        parse = [e for e in events if e.get("name") == "ParseHTML" and args.page.split("?")[0] in
                 json.dumps(e.get("args", {}))]
        starts = [e for e in events if e.get("name") == "navigationStart"]
        if not parse or not starts:
            missed[0] += 1
            return
        pid, tid = parse[0]["pid"], parse[0]["tid"]
        zero = max(e["ts"] for e in starts if e["ts"] <= parse[0]["ts"])
        listed.clear()
        total = collections.defaultdict(float)
        for event in events:
            if event.get("pid") != pid or event.get("tid") != tid or event.get("ph") != "X":
                continue
            at, spent = (event["ts"] - zero) / 1000, event.get("dur", 0) / 1000
            if at < 0 or at > first:
                continue
            if event["name"] in SUMMED:
                total[event["name"]] += spent
            if event["name"] == GC_START:
                value = event.get("args", {}).get("value", {})
                collections_started.append("%.1f ms: %s (%.1f of %.1f MB)" % (
                    at, value.get("gc_reason", "?"), value.get("global_consumed_bytes", 0) / 1e6,
                    value.get("global_allocation_limit", 0) / 1e6))
            if spent >= 0.25:
                listed.append((at, spent, event["name"], json.dumps(event.get("args", {}))[:100]))
        for name in SUMMED:
            sums[name].append(total[name])
        sums["first frame (performance.now)"].append(first)

    try:
        # As the benchmark takes its turns: the floor, the page, the floor...
        # The browser hands a navigation's events over with the next one, so
        # the page's come with the floor's load that follows it. The first go
        # is not counted: the browser's tracing starts with it.
        first = None
        for run in range(-1, args.runs + 1):
            open_page(driver, site.url + "bench/floor.html", "window.firstFrame")
            time.sleep(0.3)
            events = traced(driver)
            if run >= 1:
                count(events, first)
            if run < args.runs:
                first = open_page(driver, site.url + args.page, ready)
        if args.list:
            for row in sorted(listed):
                print("%8.2f %6.2f  %-28s %s" % row)
        print("medians of %d navigations to %s, ms on the page's main thread (%d more not traced whole):" %
              (args.runs - missed[0], args.page, missed[0]))
        for name, values in sums.items():
            print("  %-30s %7.2f   (%s)" % (name, statistics.median(values), " ".join("%.1f" % v for v in values)))
        print("the collector's marking began in %d of %d:" % (len(collections_started), args.runs - missed[0]))
        for line in collections_started:
            print("  " + line)
    finally:
        driver.quit()
        site.close()


if __name__ == "__main__":
    main()
