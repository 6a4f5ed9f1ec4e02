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

    def tap_at_once(self, name):
        """A press and release in one go of the page's own thread, so that no
        tick of the game's clock comes between them however busy the machine."""
        code, _, key = KEYS[name]
        self.js("for (const type of ['keydown', 'keyup']) "
                "window.dispatchEvent(new KeyboardEvent(type, { code: arguments[0], key: arguments[1] }));", code, key)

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
    # game's next tick may still step for a key pressed since the last one:
    # so once the hero has settled, taps back along the same path, each
    # settled in turn.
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
        print("DEBUG settled %d" % moved)
        if moved == target:
            break
        page.tap_at_once("Left" if moved > target else "Right")
        wait_for("a step from x %d" % moved, lambda: x_of(page) != moved)
    print("DEBUG final %d" % x_of(page))
    if x_of(page) != target:
        raise Failure("the hero did not stop in the post's column: x %d, not %d" % (x_of(page), target))
    hold(page, "Down", lambda: page.boxes() > 0, "the trading post's box")
    wait_box(page, "Trade 10 defense for 1 continue")
    answer(page, None)
    if figures(page) != (before[0] + 1, before[1] - 10):
        raise Failure("Yes did not trade 10 defense for a continue: %r, before %r" % (figures(page), before))
    played_on(page, args, session, seed, prefix, "the trading post", "Vesk", r"^no\n(.*\n)*hold Left\n(.*\n)*yes\n")


def recorded_from(page, handle):
    current = page.driver.current_window_handle
    page.driver.switch_to.window(handle)
    try:
        return recorded(page)
    finally:
        page.driver.switch_to.window(current)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["replay", "picture", "play", "answers"])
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
