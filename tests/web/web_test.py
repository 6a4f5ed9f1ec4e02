#!/usr/bin/python3
"""The page in a real browser: headless Chromium driven over its DevTools
protocol (Selenium with chromium-driver), the page served from build-web/
by a static server of Python's standard library.

    web_test.py CASE --site build-web --sim build/vesk-sim --snapshot build/vesk-snapshot
                --scripts tests/scripts --levels tools/snapshot/levels

  replay   every script of tests/scripts that the replay accepts, replayed in
           the page, prints exactly vesk-sim's transcript (the walkthrough to
           its final score); the others are refused, naming their line
  picture  the canvas at the end of a replay against vesk-snapshot's picture
           of the same script: every pixel outside the labels' text
           rectangles identical; the share of identical text pixels is printed
  play     a game played with real key events, clicks and answers typed into
           the page's dialogs, recorded; vesk-sim reaches the same state from
           the recording. On the way: a ghost walks while a dialog is open,
           and the page losing the focus stops the game clock
  answers  played_level4 replayed up to the riddle, then up to the Fate
           Traders, recorded; the last steps taken with real keys and the
           riddle and the trading post answered in the page's dialogs;
           vesk-sim reaches the same state from the recording
  viewports  a table of screens: the canvas whole, at the largest whole scale
           that fits, its pixels square blocks on the screen; the game's
           keys never scroll the page
  touch    the on-screen pad on a phone: its steps record as the keys' do; a
           finger on it while another taps the menu and a box's button
  boxes    a table of (box, keys, answer) for Enter, Space, Escape, Tab and
           clicks beside the box; named dialogs, the focus after, the live region
  offline  the service worker keeps this build's files; a new build replaces
           them; without the network the game starts
  inputs   bad starts said over the canvas (replay=, a 404, a blocked face,
           script or module), the progress of a slow start, 200,000 lines

With --build asyncify the browser is one without JSPI (the page's scripts
find no WebAssembly.Suspending): the page runs the game built with ASYNCIFY.
Every case checks that the page runs the build it was meant to.
"""
import argparse
import base64
import collections
import functools
import http.server
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

TIMEOUT = float(os.environ.get("VESK_WEB_TIMEOUT", "60"))
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=TIMEOUT):
    end = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > end:
            raise Failure("timed out waiting for %s" % what)
        time.sleep(0.05)


# ---- The server and the browser ------------------------------------------------


class Site:
    """build-web/ at /, the scripts at /scripts/, the session's files at /session/."""

    def __init__(self, site, scripts, session, isolated=False):
        roots = {"/scripts/": scripts, "/session/": session}

        class Handler(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                # Cross-origin isolation (for the benchmarks: the page's clock
                # then runs in 5 us steps instead of 100 us).
                if isolated:
                    self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                    self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                http.server.SimpleHTTPRequestHandler.end_headers(self)

            def translate_path(self, path):
                for prefix, root in roots.items():
                    if path.startswith(prefix):
                        return os.path.join(root, os.path.basename(path.split("?")[0]))
                return http.server.SimpleHTTPRequestHandler.translate_path(self, path)

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# What the page's head decides from the browser: the build it runs.
BUILDS = {"jspi": "vesk", "asyncify": "vesk-asyncify"}
# A browser without JSPI, made before any of the page's scripts run.
WITHOUT_JSPI = "delete WebAssembly.Suspending; delete WebAssembly.promising;"


def start_browser(profile, build="jspi"):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--window-size=900,1000", "--force-device-scale-factor=1"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for flag in flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    if build == "asyncify":
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WITHOUT_JSPI})
    return driver


class Page:
    def __init__(self, driver, site, build="jspi"):
        self.driver = driver
        self.site = site
        self.build = BUILDS[build]

    def open(self, query=""):
        self.driver.get(self.site.url + "index.html" + query)
        wait_for("the page to start", lambda: self.js("return !!(window.veskPage && window.Module "
                                                       "&& (window.veskPage.started || window.veskPage.finished))"))
        ran = self.js("return window.veskBuild")
        if ran != self.build:
            raise Failure("the page runs %s, not %s" % (ran, self.build))

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def finished(self):
        return self.js("return window.veskPage.finished ? window.veskPage.code : null")

    def wait_finished(self, timeout=TIMEOUT):
        wait_for("the replay to finish", lambda: self.finished() is not None, timeout)
        return self.finished()

    def transcript(self):
        return self.js("return document.getElementById('transcript').textContent")

    def refusal(self):
        return self.js("return document.getElementById('refusal').textContent")

    def describe(self, names=""):
        return self.js("return window.veskPage.describe(arguments[0])", names)

    def objects(self, names):
        return parse_objects(self.describe(names))

    def canvas(self, final=False):
        data = self.js("return window.veskPage.finalPicture" if final else
                       "return document.getElementById('scene').toDataURL('image/png')")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    def boxes(self):
        return self.js("return Module.vesk.boxCount()")

    def box_prompt(self):
        return self.js("const b = document.querySelectorAll('#boxes .box'); "
                       "return b.length ? b[b.length - 1].querySelector('.prompt').textContent : null")

    # Real input, through the browser's own input pipeline.
    def key(self, kind, name, repeat=False):
        code, vk, key = KEYS[name]
        params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                  "autoRepeat": repeat}
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", params)

    def tap(self, name):
        self.key("keyDown", name)
        self.key("keyUp", name)

    def step_at_once(self, name):
        """Exactly one step: a key's repeat and its release in one go of the
        page's own thread. A fresh press steps again at the game's next tick
        (the key was pressed since the last one), and a held key at every
        tick; a repeat alone does neither, and nothing comes between the two."""
        code, _, key = KEYS[name]
        self.js("window.dispatchEvent(new KeyboardEvent('keydown', { code: arguments[0], key: arguments[1], repeat: true }));"
                "window.dispatchEvent(new KeyboardEvent('keyup', { code: arguments[0], key: arguments[1] }));", code, key)

    def type_text(self, text):
        self.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def click_scene(self, x, y):
        left, top, scale = self.js("const r = document.getElementById('scene').getBoundingClientRect(); "
                                   "return [r.left, r.top, r.width / 693];")
        point = {"x": left + (x + 0.5) * scale, "y": top + (y + 0.5) * scale, "button": "left", "clickCount": 1}
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(point, type="mouseMoved", button="none"))
        cursor = self.js("return document.getElementById('scene').style.cursor")
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(point, type="mousePressed"))
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(point, type="mouseReleased"))
        return cursor

    def log(self):
        return [entry["message"] for entry in self.driver.get_log("browser")]


KEYS = {
    "Left": ("ArrowLeft", 37, "ArrowLeft"), "Right": ("ArrowRight", 39, "ArrowRight"),
    "Up": ("ArrowUp", 38, "ArrowUp"), "Down": ("ArrowDown", 40, "ArrowDown"),
    "Enter": ("Enter", 13, "Enter"), "Escape": ("Escape", 27, "Escape"), "Space": ("Space", 32, " "),
    "W": ("KeyW", 87, "w"), "A": ("KeyA", 65, "a"),
    "Tab": ("Tab", 9, "Tab"), "PageDown": ("PageDown", 34, "PageDown"),
}


def parse_objects(text):
    """The `print` lines of a describe or of vesk-sim, by object name."""
    objects = {}
    for line in text.splitlines():
        words = line.split(" ")
        if len(words) > 2 and not line.startswith(("status:", "enemy:", "items:", "panel:", "timers:")):
            objects[words[0]] = dict(re.findall(r'(\w+)=("(?:[^"\\]|\\.)*"|\S*)', line))
    return objects


# ---- vesk-sim and vesk-snapshot ---------------------------------------------------


def script_header(path):
    seed, exit_code = 1, 0
    with open(path, encoding="utf-8") as source:
        for line in source.read().splitlines()[:5]:
            found = re.match(r"^# vesk-sim --seed (-?[0-9]+)", line)
            if found:
                seed = int(found.group(1))
            found = re.match(r"^# expect-exit ([0-9]+)", line)
            if found:
                exit_code = int(found.group(1))
    return seed, exit_code


def simulate(sim, seed, text):
    result = subprocess.run([sim, "--seed", str(seed)], input=text, capture_output=True, text=True, timeout=120)
    return result.stdout


# ---- The cases ---------------------------------------------------------------------


def replay_case(page, args):
    accepted = []
    for name in sorted(os.listdir(args.scripts)):
        if not name.endswith(".vsim"):
            continue
        path = os.path.join(args.scripts, name)
        seed, exit_code = script_header(path)
        page.open("?seed=%d&replay=scripts/%s&speed=1000" % (seed, name))
        code = page.wait_finished(timeout=5 * TIMEOUT)
        refusal = page.refusal()
        if code == 2 and not page.transcript():
            if not re.match(r"^veskgame: scripts/%s: line [0-9]+: " % re.escape(name), refusal):
                raise Failure("%s was refused without naming its line: %r" % (name, refusal))
            print("%s: refused: %s" % (name, refusal.strip()))
            continue
        with open(path[:-5] + ".out", encoding="utf-8") as expected_file:
            expected = expected_file.read()
        shown = page.transcript()
        if shown != expected:
            raise Failure("%s replayed in the page printed:\n%s\nvesk-sim printed:\n%s" % (name, shown, expected))
        if code != exit_code:
            raise Failure("%s ended the replay with %r, vesk-sim with %d (%s)" % (name, code, exit_code, refusal))
        accepted.append(name)
        print("%s: the page printed vesk-sim's transcript (%d lines)" % (name, shown.count("\n")))
    for needed in ("walkthrough.vsim", "played_level3.vsim", "played_level4.vsim"):
        if needed not in accepted:
            raise Failure("%s was not replayed" % needed)
    final = [line for line in page_lines(args, "walkthrough") if line.startswith("message: Final Score of ")]
    if final != ["message: Final Score of 150078"]:
        raise Failure("the walkthrough ended with %r" % final)


# The window's refusals, in the page: (file, text, address, refusal pattern
# or None when it plays, then printing what vesk-sim prints).
OTHER_MAKER = "# veskgame 0.1 description 0123456789abcdef\n"
REFUSAL_CASES = [
    ("other.vsim", "# vesk-sim --seed 1\n" + OTHER_MAKER + "echo on\n", "",
     r"^veskgame: session/other\.vsim: made by veskgame 0\.1 with another description \(0123456789abcdef, "
     r"this game's is [0-9a-f]{16}\); any-version=1 replays it anyway\n$"),
    ("other.vsim", "# vesk-sim --seed 1\n" + OTHER_MAKER + "echo on\n", "&any-version=1", None),
    ("long.vsim", "echo short\necho " + "x" * 70000 + "\n", "",
     r"^veskgame: session/long\.vsim: line 2: the line is longer than 65536 bytes\n$"),
    ("name.vsim", "echo short\nprint Vesk NoSuchThing\nwait 100x\n", "",
     r"^veskgame: session/name\.vsim: line 2: no object named NoSuchThing in the description\n$"),
    ("seeded.vsim", "# vesk-sim --seed 5\nprint VeskSpikes27\n", "", None),
    ("seeded.vsim", "# vesk-sim --seed 5\nprint VeskSpikes27\n", "&seed=1", None),
    ("seeded.vsim", "print VeskSpikes27\n", "&any-version=yes",
     r"^veskgame: any-version takes 1, not 'yes'\n$"),
    # A NUL is a byte of the line like any other, as vesk-sim reads it.
    ("nul.vsim", "echo before\n\0echo after\n", "", r"^veskgame: session/nul\.vsim: line 2: unknown command \\0echo\n$"),
]


def refusal_case(page, args, session):
    for name, text, query, refused in REFUSAL_CASES:
        with open(os.path.join(session, name), "w", encoding="utf-8") as out:
            out.write(text)
        page.open("?replay=session/%s&speed=1000%s" % (name, query))
        code = page.wait_finished(timeout=TIMEOUT)
        shown, refusal = page.transcript(), page.refusal()
        if refused:
            if code != 2 or shown or not re.match(refused, refusal):
                raise Failure("%s%s: ended %r printing %r, refused %r; wanted the refusal %s" %
                              (name, query, code, shown, refusal, refused))
            print("%s%s: refused: %s" % (name, query, refusal.strip()))
            continue
        seed = re.search(r"seed=(-?[0-9]+)", query) or re.match(r"^# vesk-sim --seed (-?[0-9]+)", text)
        expected = simulate(args.sim, int(seed.group(1)) if seed else 1, text)
        if code != 0 or refusal or shown != expected:
            raise Failure("%s%s: ended %r printing %r, refused %r; vesk-sim printed %r" %
                          (name, query, code, shown, refusal, expected))
        print("%s%s: played as vesk-sim plays it" % (name, query))


def page_lines(args, name):
    with open(os.path.join(args.scripts, name + ".out"), encoding="utf-8") as source:
        return source.read().splitlines()


def picture_case(page, args, session):
    scripts = [os.path.join(args.levels, name) for name in sorted(os.listdir(args.levels)) if name.endswith(".vsim")]
    scripts += [os.path.join(args.scripts, name + ".vsim") for name in ("played_level3", "played_level4")]
    text_same = text_all = ink_same_all = ink_all = 0
    for path in scripts:
        name = os.path.basename(path)
        seed, _ = script_header(path)
        shutil.copy(path, os.path.join(session, name))
        page.open("?seed=%d&replay=session/%s&speed=1000" % (seed, name))
        code = page.wait_finished(timeout=5 * TIMEOUT)
        if code == 2 and page.refusal():
            print("%s: refused by the replay, not compared: %s" % (name, page.refusal().strip()))
            continue
        shown = page.canvas(final=True)
        expected_path = os.path.join(session, name + ".png")
        subprocess.run([args.snapshot, "--seed", str(seed), path, expected_path], check=True, capture_output=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=120)
        expected = Image.open(expected_path).convert("RGB")
        if shown.size != expected.size:
            raise Failure("%s: the canvas is %r, vesk-snapshot's picture %r" % (name, shown.size, expected.size))
        texts = rectangles(page.js("return window.veskPage.finalLabels"))
        inside = set()
        for _, x, y, w, h in texts:
            inside.update((px, py) for px in range(x, x + w) for py in range(y, y + h))
        a, b = shown.load(), expected.load()
        edges = outline_band(rectangles(page.js("return window.veskPage.finalFigures")))
        outside = [(x, y) for y in range(shown.height) for x in range(shown.width)
                   if (x, y) not in inside and (x, y) not in edges and a[x, y] != b[x, y]]
        edge_same = sum(1 for p in edges if p not in inside and a[p] == b[p])
        edge_all = sum(1 for p in edges if p not in inside)
        if outside:
            folder = os.environ.get("VESK_WEB_ARTIFACTS")
            if folder:
                os.makedirs(folder, exist_ok=True)
                shown.save(os.path.join(folder, name + "-canvas.png"))
                expected.save(os.path.join(folder, name + "-expected.png"))
            xs, ys = [p[0] for p in outside], [p[1] for p in outside]
            raise Failure("%s: %d pixels outside the labels' text differ, within x %d-%d, y %d-%d" %
                          (name, len(outside), min(xs), max(xs), min(ys), max(ys)))
        if edge_all:
            print("%s: rounded outlines: %d of %d pixels identical" % (name, edge_same, edge_all))
        shares = []
        for label, x, y, w, h in texts:
            points = [(px, py) for px in range(x, x + w) for py in range(y, y + h)]
            same = sum(1 for p in points if a[p] == b[p])
            # The ink: what is not the rectangle's ground in either picture.
            ground = collections.Counter(b[p] for p in points).most_common(1)[0][0]
            ink = [p for p in points if a[p] != ground or b[p] != ground]
            ink_same = sum(1 for p in ink if a[p] == b[p])
            shares.append("%s %.1f%% (ink %.1f%%)" % (label, 100.0 * same / len(points),
                                                      100.0 * ink_same / len(ink) if ink else 100.0))
            text_same += same
            text_all += len(points)
            ink_same_all += ink_same
            ink_all += len(ink)
        print("%s: every pixel outside the labels' text is vesk-snapshot's; identical text pixels: %s" %
              (name, ", ".join(shares)))
    if text_all:
        print("identical text pixels overall: %.2f%% of %d in the rectangles, %.2f%% of %d pixels of ink" %
              (100.0 * text_same / text_all, text_all, 100.0 * ink_same_all / max(1, ink_all), ink_all))


def rectangles(text):
    found = []
    for line in text.splitlines():
        name, x, y, w, h = line.split(" ")
        found.append((name, int(x), int(y), int(w), int(h)))
    return found


def outline_band(figures):
    """The pixels within two pixels of a rounded or elliptic figure's
    outline: the window draws these aliased, the canvas smoothed."""
    band = set()
    for _, x, y, w, h in figures:
        cx, cy, rx, ry = x + w / 2, y + h / 2, max(w / 2, 0.5), max(h / 2, 0.5)
        for px in range(x, x + w):
            for py in range(y, y + h):
                dx, dy = (px + 0.5 - cx) / rx, (py + 0.5 - cy) / ry
                if abs((dx * dx + dy * dy) ** 0.5 - 1) * min(rx, ry) <= 2 or min(w, h) <= 4:
                    band.add((px, py))
    return band


def hold(page, key, until, what, repeat_every=0.033):
    """Holds a key, with the browser's repeats, until `until()` is true."""
    page.key("keyDown", key)
    try:
        end = time.time() + TIMEOUT
        while not until():
            if time.time() > end:
                raise Failure("timed out holding %s until %s" % (key, what))
            time.sleep(repeat_every)
            if not until():
                page.key("keyDown", key, repeat=True)
    finally:
        page.key("keyUp", key)


def wait_box(page, prompt_pattern):
    return wait_for("a box asking %r" % prompt_pattern,
                    lambda: page.boxes() > 0 and re.search(prompt_pattern, page.box_prompt() or ""))


def answer(page, text, key="Enter"):
    # The box answered is marked: another may open at once in its place.
    page.js("document.querySelector('#boxes .box:last-child').dataset.answered = '1'")
    if text is not None:
        page.js("document.querySelector('#boxes .box:last-child input').select()")
        page.type_text(text)
    page.key("keyDown", key)
    page.key("keyUp", key)
    wait_for("the box to close", lambda: not page.js("return !!document.querySelector('#boxes .box[data-answered]')"))


def held_together(recording, keys):
    """Whether the game's clock ever ticked with all the keys held."""
    held = set()
    for line in recording.splitlines():
        words = line.split(" ")
        if words[0] == "hold":
            held.update(words[1:])
        elif words[0] == "release":
            held = set() if words[1:] == ["all"] else held - set(words[1:])
        elif words[0] == "wait" and keys <= held:
            return True
    return False


def recorded(page):
    return page.js("return window.veskPage.recording()")


def play_case(page, args, session):
    seed = 13
    page.open("?seed=%d&record=1" % seed)
    # The canvas takes the focus once the game is on the screen.
    wait_for("the canvas to take the focus", lambda: page.js("return document.activeElement.id") == "scene")
    labels = {line.split(" ")[0]: [int(v) for v in line.split(" ")[1:]]
              for line in page.js("return window.veskPage.labelTexts()").splitlines()}
    start = page.objects("Vesk")["Vesk"]

    # The start panel: a tap is two steps, a hold with the browser's
    # repeats many, two keys at once step both ways on every tick.
    page.tap("Left")
    # Two steps: the key's own and the next tick's (a third, should the
    # browser be slow to release it past one more tick).
    wait_for("the tap's two steps", lambda: int(page.objects("Vesk")["Vesk"]["rect"].split(",")[0]) <=
             int(start["rect"].split(",")[0]) - 20)
    before = page.objects("Vesk")["Vesk"]["rect"]
    page.key("keyDown", "Down")
    for _ in range(6):
        time.sleep(0.033)
        page.key("keyDown", "Down", repeat=True)
    page.key("keyUp", "Down")
    page.key("keyDown", "Up")
    page.key("keyDown", "Right")
    time.sleep(0.4)
    page.key("keyUp", "Up")
    page.key("keyUp", "Right")
    if page.objects("Vesk")["Vesk"]["rect"] == before:
        raise Failure("held keys did not move the hero")
    text = recorded(page)
    for pattern in (r"^key Left$", r"^hold Down$"):
        if not re.search(pattern, text, re.M):
            raise Failure("the recording has no %r:\n%s" % (pattern, text))
    if not held_together(text, {"Up", "Right"}):
        raise Failure("the recording never holds Up and Right together:\n%s" % text)

    # The menu: the hand over the labels, a message box closed with Enter,
    # the password box answered wrong (asked again), cancelled with Escape,
    # then the password to level 3.
    x, y, w, h = labels["TwoPIntLab"]
    if page.click_scene(x + w // 2, y + h // 2) != "pointer":
        raise Failure("no hand over the menu label")
    wait_box(page, "not")
    answer(page, None)
    x, y, w, h = labels["PasswordLabel"]
    page.click_scene(x + w // 2, y + h // 2)
    wait_box(page, "password")
    answer(page, "letmein")
    wait_box(page, "password")
    answer(page, None, key="Escape")
    page.click_scene(x + w // 2, y + h // 2)
    wait_box(page, "password")
    answer(page, "DancingUnderSky")
    wait_box(page, "level 3")
    answer(page, None)

    # Level 3 on foot: right along the top, down into the spikes. While
    # their box is open the ghost walks; a wrong number, Escape, the right one.
    hold(page, "Right", lambda: int(page.objects("Vesk")["Vesk"]["rect"].split(",")[0]) >= 245, "x 245")
    spikes = page.objects("VeskSpikes27")["VeskSpikes27"]
    correct, total = int(spikes["correct"]), int(spikes["total"])
    hold(page, "Down", lambda: page.boxes() > 0, "the spikes' box")
    ghost = page.objects("Ghost")["Ghost"]["rect"]
    wait_for("the ghost to walk while the box is open", lambda: page.objects("Ghost")["Ghost"]["rect"] != ghost)
    answer(page, str(correct % total + 1))
    page.tap("Down")
    wait_box(page, "number")
    answer(page, None, key="Escape")
    page.tap("Down")
    wait_box(page, "number")
    answer(page, str(correct))
    if page.objects("VeskSpikes27").get("VeskSpikes27"):
        raise Failure("the right number left the spikes standing")

    # The page losing the focus is the game's deactivation: the clock stops
    # and a held key does not step; coming back restarts it.
    away = page.driver.current_window_handle
    page.driver.switch_to.new_window("tab")
    wait_for("the game to see the focus go", lambda: re.search(r"^deactivate$", recorded_from(page, away), re.M))
    page.driver.close()
    page.driver.switch_to.window(away)
    page.driver.execute_cdp_cmd("Page.bringToFront", {})
    wait_for("the game to see the focus come back", lambda: re.search(r"^deactivate\n(.*\n)*activate$",
                                                                      recorded(page), re.M))
    timers = page.describe().splitlines()[4]
    if not timers.startswith("timers: ControlTimer on"):
        raise Failure("the game clock is not running again: %s" % timers)

    recording, shown = same_state(page, args, session, seed, "played.vsim", "Vesk Ghost VeskSpikes27")
    # The game and the description that made it, as the window's recordings say.
    if not re.match(r"^# vesk-sim --seed %d\n# veskgame \S+ description [0-9a-f]{16}\n" % seed, recording):
        raise Failure("the recording does not begin with its seed and its maker:\n%s" % recording[:200])
    for pattern in (r"^click TwoPIntLab$", r"^click PasswordLabel$", r"^cancel$", r"^boxwait [0-9]+$",
                    r"^reply DancingUnderSky$", r"^deactivate$", r"^activate$"):
        if not re.search(pattern, recording, re.M):
            raise Failure("the recording has no %r" % pattern)
    print("played, recorded (%d lines) and reached by vesk-sim:\n%s" % (recording.count("\n"), shown))


def same_state(page, args, session, seed, name, names):
    """The page's state and vesk-sim's from the page's recording, the same;
    a marker key ends the recording's last command and the page's state is
    read in the same go. Returns the recording and the state."""
    recording, shown = page.js("Module._vesk_key_down(32, 0); return [window.veskPage.recording(), "
                               "window.veskPage.describe(arguments[0])];", names)
    with open(os.path.join(session, name), "w", encoding="utf-8") as out:
        out.write(recording)
    wanted = simulate(args.sim, seed, recording + "status\nprint %s\n" % names)
    wanted = "\n".join(wanted.splitlines()[-(5 + len(names.split())):]) + "\n"
    if shown != wanted:
        raise Failure("the page's state:\n%s\nvesk-sim's state from the recording:\n%s\nrecording in %s" %
                      (shown, wanted, os.path.join(session, name)))
    return recording, shown


def replay_then_play(page, session, seed, name, lines):
    """Replays `lines` in the page, recording; the game goes on after it.
    Returns the recording at the replay's end."""
    with open(os.path.join(session, name), "w", encoding="utf-8") as out:
        out.write("".join(line + "\n" for line in lines))
    page.open("?seed=%d&replay=session/%s&speed=1000&record=1" % (seed, name))
    code = page.wait_finished(timeout=2 * TIMEOUT)
    if code != 0 or page.refusal():
        raise Failure("%s: the replay ended %r: %s" % (name, code, page.refusal()))
    # The recording so far: its two first lines, the script, every key up
    # (then the clock's ticks since the replay's end).
    prefix = recorded(page)
    header = re.match(r"^# vesk-sim --seed %d\n# veskgame \S+ description [0-9a-f]{16}\n" % seed, prefix)
    script = "".join(line + "\n" for line in lines) + "release all\n"
    rest = prefix[header.end():] if header else ""
    if not rest.startswith(script) or not re.match(r"^(wait [0-9]+\n)*$", rest[len(script):]):
        raise Failure("%s: the recording after the replay is not the script and `release all`:\n%s" %
                      (name, prefix[-300:]))
    return prefix


def cut_before(lines, start, wanted, what):
    """The index of the first run of `wanted` lines from `start` on."""
    for i in range(start, len(lines) - len(wanted) + 1):
        if lines[i:i + len(wanted)] == wanted:
            return i
    raise Failure("played_level4.vsim has no %s (%r)" % (what, wanted))


def x_of(page):
    return int(page.objects("Vesk")["Vesk"]["rect"].split(",")[0])


def figures(page):
    """The hero's continues and defense, from the status line."""
    found = re.search(r"Continues: (-?[0-9]+) \| .* \| Defense: (-?[0-9]+) \|", page.describe().splitlines()[0])
    return int(found.group(1)), int(found.group(2))


def played_on(page, args, session, seed, prefix, what, names, pattern):
    """vesk-sim reaches the page's state from the replay's recording and
    the play after it, and that play has `pattern`."""
    recording, shown = same_state(page, args, session, seed, what.replace(" ", "-") + ".vsim", names)
    live = recording[len(prefix):]
    if not recording.startswith(prefix) or not re.search(pattern, live, re.M):
        raise Failure("%s: the recording after the replay has no %r:\n%s" % (what, pattern, live))
    print("%s answered in the page, recorded (%d lines after the replay's %d) and reached by vesk-sim:\n%s" %
          (what, live.count("\n"), prefix.count("\n"), shown))


def answers_case(page, args, session):
    path = os.path.join(args.scripts, "played_level4.vsim")
    seed, _ = script_header(path)
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()

    # The riddle: the script queues its answers, then the step into the
    # riddle's trigger opens it. Here that step is a real tap, the answer
    # typed into the dialog, and Enter closes the message that follows.
    riddle = cut_before(lines, 0, ["boxwait 330", "reply time", "boxwait 637", "key Up", "tap Up"], "riddle")
    prefix = replay_then_play(page, session, seed, "riddle.vsim", lines[:riddle])
    page.tap("Up")
    wait_box(page, "What am I")
    answer(page, "time")
    wait_box(page, "Good Job")
    answer(page, None)
    played_on(page, args, session, seed, prefix, "the riddle", "Vesk Ghost",
              r"^reply time\n(boxwait [0-9]+\n)*key Up\n")

    # The Fate Traders: the step down onto the post is a real tap; No in
    # the dialog (Escape), then back from the sign to the same post with
    # held keys, and Yes (Enter).
    post = cut_before(lines, riddle, ["key Down", "tap Down", "boxwait 367", "no"], "first trade")
    again = cut_before(lines, post + 4, ["key Down", "tap Down"], "walk back to the post")
    target = parse_objects(simulate(args.sim, seed, "\n".join(lines[:again]) + "\nprint Vesk\n"))["Vesk"]["rect"]
    target = int(target.split(",")[0])
    prefix = replay_then_play(page, session, seed, "traders.vsim", lines[:post])
    before = figures(page)
    page.tap("Down")
    wait_box(page, "Trade 10 defense for 1 continue")
    answer(page, None, key="Escape")
    if figures(page) != before:
        raise Failure("No traded: %r, before %r" % (figures(page), before))
    # A busy browser may let more ticks step before the key goes up, and the
    # game's next tick steps once more for a key pressed since the last one:
    # so once the hero has settled, single steps back along the same path.
    def settled():
        last, since = x_of(page), time.time()
        while time.time() - since < 0.4:
            time.sleep(0.05)
            if x_of(page) != last:
                last, since = x_of(page), time.time()
        return last

    hold(page, "Left", lambda: x_of(page) <= target, "x %d" % target)
    for _ in range(20):
        moved = settled()
        if moved == target:
            break
        page.step_at_once("Left" if moved > target else "Right")
        wait_for("a step from x %d" % moved, lambda: x_of(page) != moved)
    if x_of(page) != target:
        raise Failure("the hero did not stop in the post's column: x %d, not %d" % (x_of(page), target))
    hold(page, "Down", lambda: page.boxes() > 0, "the trading post's box")
    wait_box(page, "Trade 10 defense for 1 continue")
    answer(page, None)
    if figures(page) != (before[0] + 1, before[1] - 10):
        raise Failure("Yes did not trade 10 defense for a continue: %r, before %r" % (figures(page), before))
    played_on(page, args, session, seed, prefix, "the trading post", "Vesk", r"^no\n(.*\n)*hold Left\n(.*\n)*yes\n")


# ---- The page on every screen, by touch and keyboard, offline ------------------------


def set_viewport(page, width, height, scale, mobile=False):
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})


def scene_rect(page):
    return page.js("const r = document.getElementById('scene').getBoundingClientRect(); "
                   "return [r.left, r.top, r.width, r.height, innerWidth, innerHeight, devicePixelRatio];")


def screenshot(page, x, y, w, h):
    shot = page.driver.execute_cdp_cmd("Page.captureScreenshot", {
        "format": "png", "clip": {"x": x, "y": y, "width": w, "height": h, "scale": 1}})
    return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")


# Width, height and device scale.
VIEWPORTS = [(390, 844, 3), (844, 390, 3), (320, 480, 2), (800, 600, 1), (1366, 768, 1), (1920, 1080, 1.5),
             (3840, 2160, 2)]
# The scene's corner compared pixel by pixel: the status bars' text and borders.
CORNER = (160, 60)


def viewports_case(page, args, session):
    """Each viewport in turn on one page (each a resize or a change of scale
    alone): the canvas wholly inside it at the largest whole scale of device
    pixels per scene pixel that fits, its pixels square blocks on the
    screen; where not even one fits, as large as fits. The page's keys do
    not scroll the page, which a transcript makes longer than the screen."""
    width, height, scale = VIEWPORTS[0]
    set_viewport(page, width, height, scale)
    with open(os.path.join(session, "long.vsim"), "w", encoding="utf-8") as out:
        out.write("".join("echo a line below the game %d\n" % i for i in range(200)))
    page.open("?seed=3&replay=session/long.vsim&speed=1000")
    if page.wait_finished() != 0:
        raise Failure("the replay that fills the transcript ended %r: %s" % (page.finished(), page.refusal()))
    for width, height, scale in VIEWPORTS:
        set_viewport(page, width, height, scale)
        wait_for("the page at %dx%d@%g" % (width, height, scale),
                 lambda: scene_rect(page)[4:] == [width, height, scale])
        time.sleep(0.2)
        left, top, w, h, _, _, _ = scene_rect(page)
        where = "%dx%d@%g: canvas %.2f x %.2f at %.2f, %.2f" % (width, height, scale, w, h, left, top)
        if left < 0 or top < 0 or left + w > width + 1e-6 or top + h > height + 1e-6:
            raise Failure("%s: not wholly inside the viewport" % where)
        blocks = w * scale / 693
        if blocks >= 1:
            whole = round(blocks)
            # Layout keeps sizes in 64ths of a CSS pixel.
            if abs(w * scale - 693 * whole) > 0.05 or abs(h * scale - 700 * whole) > 0.05:
                raise Failure("%s: %.3f device pixels per scene pixel, not a whole number" % (where, blocks))
            if 693 * (whole + 1) <= width * scale and 700 * (whole + 1) <= height * scale:
                raise Failure("%s: %d device pixels per scene pixel where %d fit" % (where, whole, whole + 1))
            if abs(left * scale - round(left * scale)) > 0.05 or abs(top * scale - round(top * scale)) > 0.05:
                raise Failure("%s: off the device pixel grid" % where)
            # The screenshot a device pixel or two wider all round: the
            # screen's rounding of the canvas's place is the browser's.
            cw, ch = CORNER
            margin = 2
            shown = screenshot(page, left - margin / scale, top - margin / scale, (cw * whole + 2 * margin) / scale,
                               (ch * whole + 2 * margin) / scale)
            canvas = page.canvas().crop((0, 0, cw, ch))
            a, b = shown.load(), canvas.load()

            def misses(dx, dy):
                return sum(1 for y in range(ch * whole) for x in range(cw * whole)
                           if a[x + dx, y + dy] != b[x // whole, y // whole])

            wrong = min(misses(dx, dy) for dx in range(2 * margin + 1) for dy in range(2 * margin + 1)
                        if shown.size[0] >= cw * whole + dx and shown.size[1] >= ch * whole + dy)
            if wrong and os.environ.get("VESK_WEB_ARTIFACTS"):
                shown.save(os.path.join(os.environ["VESK_WEB_ARTIFACTS"], "corner-shown.png"))
                canvas.save(os.path.join(os.environ["VESK_WEB_ARTIFACTS"], "corner-canvas.png"))
            if wrong:
                raise Failure("%s: %d device pixels are not their scene pixel's %d x %d block" %
                              (where, wrong, whole, whole))
            print("%s: %d x %d blocks, the corner's pixels as the canvas holds them" % (where, whole, whole))
        else:
            if abs(w / h - 693 / 700) > 1e-3 or (w < width - 16 and h < height - 16):
                raise Failure("%s: not the largest fitting size" % where)
            print("%s: %.3f device pixels per scene pixel, smoothed" % (where, blocks))
    page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    set_viewport(page, 800, 600, 1)
    wait_for("the page at 800x600", lambda: scene_rect(page)[4:] == [800, 600, 1])
    page.js("window.scrollTo(0, 0); document.getElementById('scene').focus();")
    for key in ("PageDown", "Space", "Down", "Right"):
        page.tap(key)
    time.sleep(0.2)
    scrolled = page.js("return [window.scrollY, document.scrollingElement.scrollHeight, innerHeight]")
    if scrolled[1] <= scrolled[2]:
        raise Failure("the transcript does not reach below the screen: %r" % scrolled)
    if scrolled[0] != 0:
        raise Failure("the game's keys scrolled the page to %r" % scrolled[0])


def touch(page, kind, points):
    """Fingers by number at points; a touchEnd names the fingers lifted."""
    page.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points.items()]})


def centre(page, selector):
    return tuple(page.js("const r = document.querySelector(arguments[0]).getBoundingClientRect(); "
                         "return [r.left + r.width / 2, r.top + r.height / 2];", selector))


def scene_point(page, x, y):
    left, top, w, _, _, _, _ = scene_rect(page)
    return (left + (x + 0.5) * w / 693, top + (y + 0.5) * w / 693)


PAD_STEPS = ["Left", "Left", "Down", "Up", "Right", "Up"]


def steps_recorded(page, by_pad):
    """The steps taken one by one with the game's clock stopped (each press
    one step, nothing else between), by the pad or by the keys: the
    recording without its waits, and where the hero is."""
    page.open("?seed=13&record=1")
    page.js("Module._vesk_activation(0)")
    wait_for("the clock to stop", lambda: re.search(r"^deactivate$", recorded(page), re.M))
    for step in PAD_STEPS:
        before = page.objects("Vesk")["Vesk"]["rect"]
        if by_pad:
            at = centre(page, "#pad button[aria-label=%s]" % step)
            touch(page, "touchStart", {0: at})
            touch(page, "touchEnd", {0: at})
        else:
            page.tap(step)
        wait_for("a step %s" % step, lambda: page.objects("Vesk")["Vesk"]["rect"] != before)
    text = "".join(line + "\n" for line in recorded(page).splitlines() if not line.startswith("wait "))
    return text, page.objects("Vesk")["Vesk"]["rect"]


def touch_case(page, args, session):
    """A phone: the pad below the canvas, named for screen readers; its
    taps step as the arrow keys do (the same recording); a tap on the scene
    clicks; one finger holds the pad while another answers a box."""
    set_viewport(page, 390, 844, 3, mobile=True)
    page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.open("?seed=13&record=1")
    pad = page.js("const p = document.getElementById('pad'); if (p.hidden) return null; "
                  "const r = p.getBoundingClientRect(); return [r.left, r.top, r.width, r.height, "
                  "[...p.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')).sort()];")
    if pad is None:
        raise Failure("no pad on a touch screen")
    left, top, w, h, _, _, _ = scene_rect(page)
    if pad[4] != ["Down", "Left", "Right", "Up"]:
        raise Failure("the pad's buttons are named %r" % pad[4])
    if pad[1] < top + h or pad[1] + pad[3] > 844 or pad[0] < 0 or pad[0] + pad[2] > 390:
        raise Failure("the pad %r is not below the canvas %r, inside the screen" % (pad[:4], (left, top, w, h)))
    by_pad, there = steps_recorded(page, True)
    by_keys, there_by_keys = steps_recorded(page, False)
    if by_pad != by_keys or there != there_by_keys:
        raise Failure("the pad recorded:\n%s(the hero at %s)\nthe keys:\n%s(the hero at %s)" %
                      (by_pad, there, by_keys, there_by_keys))
    print("the pad's steps recorded as the keys' (the hero at %s):\n%s" % (there, by_pad))

    # Two fingers: one holds Down on the pad, the other taps the menu and
    # then the message's OK; the held key goes up when the first lets go.
    page.open("?seed=13&record=1")
    labels = {line.split(" ")[0]: [int(v) for v in line.split(" ")[1:]]
              for line in page.js("return window.veskPage.labelTexts()").splitlines()}
    x, y, w, h = labels["TwoPIntLab"]
    held = centre(page, "#pad button[aria-label=Down]")
    touch(page, "touchStart", {0: held})
    label = scene_point(page, x + w // 2, y + h // 2)
    touch(page, "touchStart", {0: held, 1: label})
    touch(page, "touchEnd", {1: label})
    wait_box(page, "not")
    ok = centre(page, "#boxes .box:last-child button")
    touch(page, "touchStart", {0: held, 2: ok})
    touch(page, "touchEnd", {2: ok})
    wait_for("the box to close", lambda: page.boxes() == 0)
    if not page.js("return document.querySelectorAll('#pad button.held').length"):
        raise Failure("the first finger's pad button let go while the other finger tapped")
    touch(page, "touchEnd", {0: held})
    text = recorded(page)
    for pattern in (r"^(hold|key) Down$", r"^click TwoPIntLab$", r"^release Down$|^key Down$"):
        if not re.search(pattern, text, re.M):
            raise Failure("the two fingers' recording has no %r:\n%s" % (pattern, text))
    if page.js("return document.querySelectorAll('#pad button.held').length"):
        raise Failure("a pad button stays held after the finger left it")
    print("one finger on the pad while the other tapped the menu and the box's OK")


def press(page, name, shift=False):
    code, vk, key = KEYS[name]
    for kind in ("keyDown", "keyUp"):
        params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                  "modifiers": 8 if shift else 0}
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", params)


def spikes_prefix(page, session):
    """Level 3 by its password, the hero walked to just above the spikes; a tap down opens their box."""
    prefix = replay_then_play(page, session, 13, "spikes.vsim",
                              ["reply DancingUnderSky", "click PasswordLabel", "hold Right", "wait %d" % (91 * 34),
                               "release Right", "wait 91", "hold Down", "wait %d" % (91 * 11), "release Down"])
    page.tap("Down")
    wait_box(page, "Enter a number")
    return prefix


def password_prefix(page, session):
    page.open("?seed=13&record=1")
    labels = {line.split(" ")[0]: [int(v) for v in line.split(" ")[1:]]
              for line in page.js("return window.veskPage.labelTexts()").splitlines()}
    x, y, w, h = labels["PasswordLabel"]
    prefix = recorded(page)
    page.click_scene(x + w // 2, y + h // 2)
    wait_box(page, "password")
    return prefix


def post_prefix(page, session, args):
    path = os.path.join(args.scripts, "played_level4.vsim")
    seed, _ = script_header(path)
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()
    riddle = cut_before(lines, 0, ["boxwait 330", "reply time", "boxwait 637", "key Up", "tap Up"], "riddle")
    post = cut_before(lines, riddle, ["key Down", "tap Down", "boxwait 367", "no"], "first trade")
    prefix = replay_then_play(page, session, seed, "traders.vsim", lines[:post])
    page.tap("Down")
    wait_box(page, "Trade 10 defense for 1 continue")
    return prefix


# (box, what is typed into its edit field, the keys, the answer recorded).
# "Shift+Tab" goes back; "outside" is a click on the dimmed scene beside the box,
# "beside" one on the page beside the canvas, "prompt" one on the box's text.
BOX_KEYS = [
    ("spikes", "4", ["Enter"], "reply 4"),
    ("spikes", "4", ["Tab", "Enter"], "reply 4"),
    ("spikes", "4", ["Tab", "Tab", "Enter"], "cancel"),
    ("spikes", "4", ["Tab", "Space"], "reply 4"),
    ("spikes", "4", ["Tab", "Tab", "Space"], "cancel"),
    ("spikes", "4", ["Shift+Tab", "Enter"], "cancel"),
    ("spikes", "4", ["Tab", "Tab", "Tab", "Enter"], "reply 4"),
    ("spikes", "4", ["Escape"], "cancel"),
    ("password", "letmein", ["outside", "beside", "Tab", "Tab", "Enter"], "cancel"),
    ("password", "letmein", ["Escape"], "cancel"),
    ("password", "DancingUnderSky", ["outside", "Enter"], "reply DancingUnderSky"),
    ("post", None, ["Tab", "Enter"], "no"),
    ("post", None, ["Tab", "Space"], "no"),
    ("post", None, ["Space"], "yes"),
    ("post", None, ["Tab", "Tab", "Enter"], "yes"),
    ("post", None, ["Shift+Tab", "Enter"], "no"),
    ("post", None, ["beside", "Tab", "Enter"], "no"),
    ("post", None, ["prompt", "Tab", "Enter"], "no"),
    ("post", None, ["Escape"], "no"),
    ("post", None, ["Enter"], "yes"),
]


def accessible(page):
    """The top box's role, its accessible name and its edit field's, as the browser computes them."""
    box = page.driver.find_elements(By.CSS_SELECTOR, "#boxes .box:last-child")[0]
    fields = box.find_elements(By.CSS_SELECTOR, "input")
    return (box.aria_role, box.get_attribute("aria-modal"), box.accessible_name,
            fields[0].accessible_name if fields else None)


def boxes_case(page, args, session):
    """The boxes from the keyboard: Enter presses the focused button (from
    the edit field, OK), Space the focused one, Escape cancels, Tab and
    Shift+Tab go round inside the box and a click beside it keeps the
    focus in it; the answer is the one recorded. The box is a named modal
    dialog; the focus comes back to the canvas, and Tab leaves it for the
    page's button when no box is open. The status bars are said as they change."""
    prefixes = {"spikes": lambda: spikes_prefix(page, session), "password": lambda: password_prefix(page, session),
                "post": lambda: post_prefix(page, session, args)}
    names = {"spikes": ("You hit spikes!", "Enter a number from 1 to 5"),
             "password": ("Enter password", "Enter password for certain level"),
             "post": (None, None)}
    for box, typed, keys, wanted in BOX_KEYS:
        prefix = prefixes[box]()
        before = figures(page)
        role, modal, name, field = accessible(page)
        caption, prompt = names[box]
        if role != "dialog" or modal != "true" or not name or (caption and (name != caption or field != prompt)):
            raise Failure("%s: the box is %r, aria-modal %r, named %r, its field %r" % (box, role, modal, name, field))
        page.js("document.querySelector('#boxes .box:last-child').dataset.answered = '1'")
        if typed is not None:
            page.js("document.querySelector('#boxes .box:last-child input').select()")
            page.type_text(typed)
        for key in keys:
            if key in ("outside", "beside", "prompt"):
                left, top, _, _, _, _, _ = scene_rect(page)
                x, y = {"outside": (left + 3, top + 3), "beside": (left / 2, top + 10),
                        "prompt": centre(page, "#boxes .box:last-child .prompt")}[key]
                point = {"x": x, "y": y, "button": "left", "clickCount": 1}
                page.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(point, type="mousePressed"))
                page.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(point, type="mouseReleased"))
                if not page.js("return !!document.activeElement.closest('#boxes .box:last-child')"):
                    raise Failure("%s %r: a click (%s) took the focus from the box" % (box, keys, key))
            elif key == "Shift+Tab":
                press(page, "Tab", shift=True)
            else:
                press(page, key)
        # Another box may follow at once in its place.
        wait_for("%s %r to close the box" % (box, keys),
                 lambda: not page.js("return !!document.querySelector('#boxes .box[data-answered]')"))
        # What follows (a message, a password asked again) is closed: the
        # recording has a click's answers once its handler is done.
        while page.boxes():
            page.js("document.querySelector('#boxes .box:last-child').dataset.answered = '1'")
            press(page, "Escape")
            wait_for("the next box to close",
                     lambda: not page.js("return !!document.querySelector('#boxes .box[data-answered]')"))
        live = recorded(page)[len(prefix):]
        answers = re.findall(r"^(reply .*|cancel|yes|no)$", live, re.M)
        if not answers or answers[0] != wanted:
            raise Failure("%s %r: answered %r, not %r:\n%s" % (box, keys, answers, wanted, live))
        print("%s %s: %s" % (box, " ".join(keys), wanted))

    # The last row's Yes traded defense for a continue; the live region says so.
    now = figures(page)
    if now == before:
        raise Failure("the trading post's Yes changed nothing: %r" % (now,))
    wait_for("the status said", lambda: "Continues: %d | " % now[0] in page.js(
        "return document.getElementById('said').textContent.split('\\n')[0]") and "| Defense: %d |" % now[1] in page.js(
        "return document.getElementById('said').textContent.split('\\n')[0]"))
    said = page.js("const s = document.getElementById('said'); return [s.getAttribute('aria-live'), s.textContent]")
    if said[0] != "polite" or "Life: " not in said[1] or "Cash: " not in said[1] or "Items:" not in said[1]:
        raise Failure("the live region is %r" % said)
    if page.js("return document.activeElement.id") != "scene":
        raise Failure("the focus is on %r after the box closed, not the canvas" % page.js(
            "return document.activeElement.outerHTML.slice(0, 80)"))
    press(page, "Tab")
    if page.js("return document.activeElement.id") != "download":
        raise Failure("Tab from the canvas went to %r, not the download button" % page.js(
            "return document.activeElement.outerHTML.slice(0, 80)"))
    print("the focus back on the canvas, Tab on to the download button; said: %r" % said[1])


def kept_files(page):
    """The service worker's caches and the files in them."""
    return page.driver.execute_async_script(
        "const done = arguments[0]; caches.keys().then(async (names) => { const all = []; "
        "for (const name of names) for (const r of await (await caches.open(name)).keys()) "
        "all.push(new URL(r.url).pathname.split('/').pop()); done([names, all]); });")


def offline_case(page, args, session):
    """Loaded once, the site is kept by the service worker (this build's
    files only, as the page fetched only this build's); a new build
    replaces the cache; with the network cut and the server gone, a reload
    starts the game. The site is a copy, built again here."""
    copy = os.path.join(session, "site")
    shutil.copytree(args.site, copy)
    page.site.close()
    page.site = Site(copy, args.scripts, session)
    page.open("?seed=2")
    own, other = page.build, ("vesk" if page.build == "vesk-asyncify" else "vesk-asyncify")
    fetched = [name.split("/")[-1] for name in page.js(
        "return performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)")]
    if own + ".wasm" not in fetched or own + ".js" not in fetched or other + ".wasm" in fetched or \
            other + ".js" in fetched:
        raise Failure("the page fetched %r" % fetched)
    wait_for("the service worker to take the page", lambda: page.js(
        "return !!navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'"))
    kept = kept_files(page)
    if len(kept[0]) != 1 or own + ".wasm" not in kept[1] or other + ".wasm" in kept[1] or "index.html" not in kept[1]:
        raise Failure("the caches hold %r" % kept)

    # A new build: one file changed, the site completed again.
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(copy, "start.js"), "a", encoding="utf-8") as out:
        out.write("window.veskRebuilt = true;\n")
    subprocess.run([sys.executable, os.path.join(source, "web", "make_site.py"), copy,
                    os.path.join(source, "levels", "pictures", "PicHero.bmp"), os.path.join(source, "web", "sw.js")],
                   check=True)
    page.open("?seed=2")

    def replaced():
        # A navigation's own check for a new worker may come late on a busy
        # machine; asking for it is what a page may do at any time.
        page.js("navigator.serviceWorker.getRegistration().then((r) => r && r.update()).catch(() => {});")
        names = kept_files(page)[0]
        return len(names) == 1 and names != kept[0]

    wait_for("the new build's cache in place of the old", replaced)
    kept = kept_files(page)
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    page.site.close()
    page.open("?seed=2")
    if not page.js("return window.veskPage.started") or page.refusal():
        raise Failure("offline, the page did not start: %r" % page.refusal())
    if not page.js("return window.veskRebuilt === true"):
        raise Failure("offline, the page is the old build's")
    if "Vesk" not in page.objects("Vesk"):
        raise Failure("offline, the game has no hero")
    print("offline: the game started from the service worker's %d files" % len(kept[1]))


class Foreign:
    """Another origin, which must never be asked for anything."""

    def __init__(self):
        self.asked = []
        asked = self.asked

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                asked.append(self.path)
                body = b"echo from elsewhere\n"
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://localhost:%d/x.vsim" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def notice(page):
    """The message over the canvas, if one shows."""
    return page.js("const n = document.getElementById('notice'); if (n.hidden) return null; "
                   "const r = n.getBoundingClientRect(), c = document.getElementById('scene').getBoundingClientRect(); "
                   "return [n.textContent.trim(), r.left <= c.left && r.top <= c.top && r.right >= c.right "
                   "&& r.bottom >= c.bottom];")


def open_failing(page, query):
    page.driver.get(page.site.url + "index.html" + query)
    wait_for("the page to give up", lambda: page.js("return !!(window.veskPage && window.veskPage.finished)"))
    return page.js("return window.veskPage.code"), notice(page)


def inputs_case(page, args, session):
    """Bad starts, each said over the canvas: an empty or foreign replay=,
    a missing script (with its HTTP status), a blocked face, a missing
    module. And a long script: 200,000 lines printed as vesk-sim prints
    them, the page answering between."""
    # Each start from the server, never from an offline copy.
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    foreign = Foreign()
    own = page.build
    try:
        starts = [
            ("?replay=", [], r"replay takes the address of a script, and is empty"),
            ("?replay=" + foreign.url, [], r"replay takes a script from this page's own site, not from "
                                           r"http://localhost:[0-9]+"),
            ("?replay=data:text/plain,echo%20hi", [], r"replay takes a script from this page's own site, not from data:"),
            ("?replay=scripts/nothere.vsim", [], r"cannot load scripts/nothere\.vsim: HTTP 404"),
            ("?record=yes", [], r"record takes 1, not 'yes'"),
            ("?seed=1", ["*/fonts/tahoma-bold.woff"], r"cannot load fonts/tahoma-bold\.woff: no answer"),
            ("?seed=1", ["*/%s.js" % own], r"cannot load %s\.js: no answer" % re.escape(own)),
            ("?seed=1", ["*/%s.wasm" % own], r"cannot load the game: %s\.wasm: no answer" % re.escape(own)),
        ]
        for query, blocked, wanted in starts:
            page.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": blocked})
            code, shown = open_failing(page, query)
            if code != 2 or not shown or not shown[1] or not re.search(wanted, shown[0]):
                raise Failure("%s blocking %r: ended %r, over the canvas %r; wanted %r" %
                              (query, blocked, code, shown, wanted))
            print("%s%s: %s" % (query, " blocking " + blocked[0] if blocked else "", shown[0]))
        page.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        if foreign.asked:
            raise Failure("the foreign site was asked for %r" % foreign.asked)
    finally:
        foreign.close()

    # A module the server does not have: the site without it.
    missing = os.path.join(session, "missing")
    shutil.copytree(args.site, missing)
    os.remove(os.path.join(missing, own + ".wasm"))
    bare = Site(missing, args.scripts, session)
    try:
        saved, page.site = page.site, bare
        code, shown = open_failing(page, "?seed=1")
        if code != 2 or not shown or not shown[1] or not re.search(r"%s\.wasm: HTTP 404" % re.escape(own), shown[0]):
            raise Failure("without %s.wasm: ended %r, over the canvas %r" % (own, code, shown))
        print("without %s.wasm: %s" % (own, shown[0]))
    finally:
        page.site = saved
        bare.close()

    # A slow line: the progress of the module's bytes over the canvas until the game starts.
    page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": False, "latency": 0, "downloadThroughput": 400000, "uploadThroughput": -1})
    page.driver.get(page.site.url + "index.html?seed=1")
    seen = set()
    wait_for("the game to start on a slow line", lambda: seen.add(tuple(page.js(
        "const n = document.getElementById('notice'), p = document.getElementById('loading'); "
        "return [n.hidden ? '' : n.textContent.trim(), p.hidden ? -1 : p.position]"))) or
        page.js("return !!(window.veskPage && window.veskPage.started)"), timeout=3 * TIMEOUT)
    page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    partly = sorted(position for text, position in seen if text.startswith("Loading VeskGame") and 0 < position < 1)
    if not partly or notice(page) is not None:
        raise Failure("loading slowly showed %r, and then %r" % (sorted(seen), notice(page)))
    print("a slow start showed the module's progress (%d steps seen up to %d %%), then the game" %
          (len(partly), 100 * partly[-1]))

    count = 200000
    text = "".join("echo line %d of many\n" % i for i in range(count))
    with open(os.path.join(session, "many.vsim"), "w", encoding="utf-8") as out:
        out.write(text)
    page.driver.get(page.site.url + "index.html?seed=1&replay=session/many.vsim&speed=1000")
    between = []
    end = time.time() + 5 * TIMEOUT
    while True:
        done, lines = page.js("return window.veskPage ? [window.veskPage.finished, window.veskPage.lines.length] "
                              ": [false, 0]")
        if done:
            break
        if 0 < lines < count:
            between.append(lines)
        if time.time() > end:
            raise Failure("the long replay did not finish")
        time.sleep(0.01)
    shown = page.transcript()
    if page.finished() != 0 or shown != simulate(args.sim, 1, text):
        raise Failure("%d lines: ended %r, the transcript is not vesk-sim's (%d bytes)" %
                      (count, page.finished(), len(shown)))
    if not between:
        raise Failure("the page never answered while %d lines were replayed" % count)
    print("%d lines as vesk-sim prints them; the page answered %d times on the way" % (count, len(between)))


def recorded_from(page, handle):
    current = page.driver.current_window_handle
    page.driver.switch_to.window(handle)
    try:
        return recorded(page)
    finally:
        page.driver.switch_to.window(current)


CASES = {"viewports": viewports_case, "touch": touch_case, "boxes": boxes_case, "offline": offline_case,
         "inputs": inputs_case}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["replay", "picture", "play", "answers", "viewports", "touch", "boxes",
                                         "offline", "inputs"])
    parser.add_argument("--site", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("--build", choices=sorted(BUILDS), default="jspi")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        print("SKIP: no page in %s (make web builds it)" % args.site)
        return 77
    session = tempfile.mkdtemp(prefix="vesk-web-")
    site = Site(os.path.abspath(args.site), os.path.abspath(args.scripts), session)
    driver = start_browser(os.path.join(session, "profile"), args.build)
    page = Page(driver, site, args.build)
    try:
        if args.case == "replay":
            replay_case(page, args)
            refusal_case(page, args, session)
        elif args.case == "picture":
            picture_case(page, args, session)
        elif args.case == "answers":
            answers_case(page, args, session)
        elif args.case in CASES:
            CASES[args.case](page, args, session)
        else:
            play_case(page, args, session)
    except Failure as failure:
        print("FAIL: %s" % failure)
        for line in page.log()[-20:]:
            print("  browser: %s" % line)
        return 1
    finally:
        driver.quit()
        site.close()
        if not os.environ.get("VESK_WEB_KEEP"):
            shutil.rmtree(session, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
