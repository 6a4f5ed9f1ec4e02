#!/usr/bin/env python3
"""End-to-end tests of what the window offers around the game.

    window_extras_test.py CASE --veskgame BIN --sim BIN --snapshot BIN --levels DIR [--script FILE]

CASE is one of:
  scaling   at desktop scales of 100 to 300 % on screens of 1920x1080 and
            3840x2160, the window fits the screen and shows vesk-snapshot's
            picture scaled by a whole k, nearest neighbour; the same in
            fullscreen (F11) and after Ctrl+Plus and Ctrl+Minus
  settings  two runs with a private config folder: the position and the
            scale come back, a password the game told in the first is listed
            by --passwords; a corrupt settings file gives the defaults with
            one line on stderr
  sharing   two games at once on one config folder: the first is told a
            password and closed, then the second; the password stays. A
            password that cannot be kept is told in a box, once
  scores    a replayed game's end enters the table (a test-only switch), a
            corrupt table is kept aside, --scores prints the table
  framed    under a window manager that frames it, F11 and back again,
            several times, leave the window where it was

Exit status 77 (skipped) when no X server can be started.
"""

import argparse
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gametools import Tools, client_point  # noqa: E402
from xharness import TIMEOUT, Failure, Session, read_xwd_rows, run_test, wait_for  # noqa: E402

SCENE = (693, 700)
FACTORS = ["1", "1.25", "1.5", "2", "3"]
SCREENS = [(1920, 1080), (3840, 2160)]


def say(what):
    print(what, flush=True)


# ---- Pictures as rows of bytes (a 3840x2160 grab is too large for tuples)


def scaled_rows(picture, k):
    """vesk-snapshot's picture scaled by k, nearest neighbour, as byte rows."""
    rows = []
    for row in picture.rows:
        line = bytes(channel for pixel in row for channel in pixel * k)
        rows.extend([line] * k)
    return rows


def grab_rows(session, window):
    return read_xwd_rows(session.grab_dump(window))


# The rectangles of the start panel's labels (client pixels): their text may
# be drawn at the screen's own resolution, so it is not compared.
TEXT_RECTANGLES = []


def label_rectangles(tools):
    lines = tools.simulate(1, "dump\n").splitlines()
    panel = tools.objects(1, "", ["PnlStart"])["PnlStart"]
    panel_left, panel_top, _, _ = (int(v) for v in panel["rect"].split(","))
    found = []
    for line in lines:
        match = re.search(r" TLabel parent=PnlStart rect=(-?\d+),(-?\d+),(\d+),(\d+) visible=1", line)
        if match:
            left, top, width, height = (int(v) for v in match.groups())
            found.append((panel_left + left, panel_top + top, width, height))
    if not found:
        raise Failure("vesk-sim's dump names no label on the start panel")
    return found


def compared_spans(y, k):
    """The spans of a device row of the scene (at k) that are compared: all but the labels."""
    scene_y = y // k
    cuts = sorted((left * k, (left + width) * k) for left, top, width, height in TEXT_RECTANGLES
                  if top <= scene_y < top + height)
    spans, x = [], 0
    for start, end in cuts:
        if start > x:
            spans.append((x, start))
        x = max(x, end)
    spans.append((x, SCENE[0] * k))
    return spans


def check_scene(what, grabbed, expected, left, top, k, border=(0, 0, 0)):
    """The grab shows the scaled scene at left, top, the plain border elsewhere."""
    width, height, rows = grabbed
    scene_width, scene_height = SCENE[0] * k, SCENE[1] * k
    plain = bytes(border) * width
    for y in range(height):
        row = rows[y]
        if top <= y < top + scene_height:
            inside = row[left * 3 : (left + scene_width) * 3]
            wanted = expected[y - top]
            for start, end in compared_spans(y - top, k):
                if inside[start * 3 : end * 3] != wanted[start * 3 : end * 3]:
                    x = next(i for i in range(start * 3, end * 3) if inside[i] != wanted[i]) // 3
                    raise Failure("%s: at %d,%d of the scene the window differs from the picture scaled by %d"
                                  % (what, x, y - top, k))
            if row[: left * 3] != plain[: left * 3] or row[(left + scene_width) * 3 :] != plain[(left + scene_width) * 3 :]:
                raise Failure("%s: the border beside the scene is not plain on row %d" % (what, y))
        elif row != plain:
            raise Failure("%s: the border above or below the scene is not plain on row %d" % (what, y))


def round_half_up(text):
    whole, _, fraction = text.partition(".")
    return int(whole) + (1 if fraction and int(fraction[0]) >= 5 else 0)


def largest_fit(width, height):
    return max(1, min(width // SCENE[0], height // SCENE[1]))


def check_window(what, session, window, k, screen, expected, factor):
    """The window fits the screen and is the scene at k, plus less than one
    logical pixel of border where no whole logical size gives it exactly
    (693 x 700 at 150 % is 462 x 466.7 logical pixels)."""
    left, top, width, height = session.geometry(window)
    slack = math.ceil(float(factor)) - 1
    if not (SCENE[0] * k <= width <= SCENE[0] * k + slack and SCENE[1] * k <= height <= SCENE[1] * k + slack):
        raise Failure("%s: the window is %dx%d, not the scene at %d" % (what, width, height, k))
    if left < 0 or top < 0 or left + width > screen[0] or top + height > screen[1]:
        raise Failure("%s: the window at %d,%d, %dx%d does not fit the screen" % (what, left, top, width, height))
    settled(lambda: check_scene(what, grab_rows(session, window), expected[k], 0, 0, k))


def settled(check):
    """Runs the check until it passes: the window may not have drawn its new size yet."""
    last = []

    def passes():
        try:
            check()
            return True
        except Failure as failure:
            last[:] = [failure]
            return False

    try:
        wait_for("the window to be drawn", passes, timeout=10)
    except Failure:
        raise last[0] if last else Failure("the window was not drawn")


def wait_geometry(session, window, condition, what):
    def met():
        geometry = session.geometry(window)
        return geometry if condition(geometry) else None

    return wait_for(what, met)


def start_pictures(tools, session, script):
    """The start panel after the script, scaled by every k that fits a screen."""
    path = session.path("start.vsim")
    with open(path, "w") as out:
        out.write(script)
    start = tools.picture(None, path, session.path("start.png"))
    return {k: scaled_rows(start, k) for k in (1, 2, 3)}


def scaling(tools, args):
    TEXT_RECTANGLES.extend(label_rectangles(tools))
    session_picture = None
    for screen in SCREENS:
        with Session("%dx%d" % screen) as session:
            if session_picture is None:
                session_picture = start_pictures(tools, session, "# the start panel as it opens\n")
                # The Control key is a key-down event for the game: the hero's status is written.
                after_keys = start_pictures(tools, session, "key 17\n")
            for factor in FACTORS:
                what = "%s%% on %dx%d" % (int(float(factor) * 100), screen[0], screen[1])
                name = "game" + factor.replace(".", "_")
                game = session.start([tools.veskgame], name, QT_SCALE_FACTOR=factor,
                                     XDG_CONFIG_HOME=session.path("config-" + name))
                window = session.wait_window("^VeskGame", game)
                k = max(1, min(round_half_up(factor), largest_fit(*screen)))
                say("%s: the window at %d" % (what, k))
                wait_geometry(session, window, lambda g: g[2] >= SCENE[0] * k, "the window to take its size")
                check_window(what, session, window, k, screen, session_picture, factor)

                # Ctrl+Plus up to the largest scale that fits, then Ctrl+Minus down to 1.
                largest = largest_fit(*screen)
                scale = k
                for key, step in (("ctrl+plus", 1), ("ctrl+minus", -1)):
                    for _ in range(largest + 1):
                        session.key(key)
                        scale = max(1, min(largest, scale + step))
                        wait_geometry(session, window, lambda g: SCENE[0] * scale <= g[2] <= SCENE[0] * scale + 2,
                                      "the window at %d after %s" % (scale, key))
                        if scale in (1, largest) and (key, scale) != ("ctrl+plus", k):
                            check_window("%s after %s" % (what, key), session, window, scale, screen, after_keys, factor)
                session.key("ctrl+0")
                wait_geometry(session, window, lambda g: SCENE[0] * k <= g[2] <= SCENE[0] * k + 2,
                              "the window back at %d after Ctrl+0" % k)

                # Fullscreen: the largest k that fits, centred on a plain border.
                session.key("F11")
                wait_geometry(session, window, lambda g: (g[2], g[3]) == screen, "the window to fill the screen")
                full = largest_fit(*screen)
                settled(lambda: check_scene(what + " in fullscreen", grab_rows(session, window), after_keys[full],
                                            (screen[0] - SCENE[0] * full) // 2, (screen[1] - SCENE[1] * full) // 2,
                                            full))
                session.key("Escape")
                wait_geometry(session, window, lambda g: SCENE[0] * k <= g[2] <= SCENE[0] * k + 2,
                              "the window back from fullscreen")
                check_window(what + " after fullscreen", session, window, k, screen, after_keys, factor)
                session.stop_all()
                session.wait_no_window("^VeskGame")


def run_tool(tools, session, *options, **extra):
    result = subprocess.run([tools.veskgame] + list(options), capture_output=True, timeout=TIMEOUT,
                            env=session.environment(**extra), stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def enter_level4_password(session):
    """Answers the open password box with level 4's, and closes the message that tells the next."""
    box = wait_for("the password box", lambda: session.windows_named("^Enter password$"))[0]
    session.focus(box)
    session.type("NearlyHadIt")
    session.key("Return")
    message = wait_for("the message that tells the next password",
                       lambda: session.windows_named("^VeskGame$"))[0]
    session.focus(message)
    session.key("Return")
    wait_for("the message to close", lambda: not session.windows_named("^VeskGame$"))


def settings(tools, args):
    with Session("3840x2160") as session:
        config = os.path.join(session.folder, "config")
        start = tools.objects(1, "", ["PnlStart", "PasswordLabel"])

        # The first run: a password told, the window moved and made larger, Ctrl+Q.
        first = session.start([tools.veskgame], "first")
        window = session.wait_window("^VeskGame", first)
        # The desktop entry names the window's class, so the desktop finds its icon and name.
        entry = open(os.path.join(args.dist, "io.github.veskgame.veskgame.desktop")).read()
        wanted = re.search(r"^StartupWMClass=(.*)$", entry, re.M).group(1)
        wm_class = session.x("xprop", "-id", str(window), "WM_CLASS").decode()
        if re.findall(r'"([^"]*)"', wm_class)[-1:] != [wanted]:
            raise Failure("the window's class is %s, the desktop entry says %s" % (wm_class.strip(), wanted))
        session.x("xdotool", "windowmove", "--sync", str(window), "120", "90")
        # The key goes where the focus is: on a loaded machine the window may
        # not have taken it yet.
        session.focus(window)
        session.key("ctrl+plus")
        wait_geometry(session, window, lambda g: g[2] >= SCENE[0] * 2, "the window at 2")
        session.click(window, *[2 * c for c in client_point(start, "PasswordLabel", "PnlStart")])
        enter_level4_password(session)
        session.focus(window)
        session.key("ctrl+q")
        wait_for("the game to end by Ctrl+Q", lambda: first.poll() is not None)
        if first.returncode != 0:
            raise Failure("Ctrl+Q ended the game with %d" % first.returncode)

        status, out, err = run_tool(tools, session, "--passwords")
        if status != 0 or out != "NearlyHadIt\n" or err:
            raise Failure("--passwords printed %r (%r), status %d" % (out, err, status))

        # The second run: where the first left the window, at its scale.
        second = session.start([tools.veskgame], "second")
        window = session.wait_window("^VeskGame", second)
        left, top, width, height = wait_geometry(session, window, lambda g: g[2] >= SCENE[0] * 2,
                                                 "the window at 2 again")
        if (left, top, width, height) != (120, 90, SCENE[0] * 2, SCENE[1] * 2):
            raise Failure("the second run's window is at %d,%d, %dx%d" % (left, top, width, height))
        session.stop_all()

        # A corrupt file: the defaults (scale 1, centred), one line on stderr, the file kept aside.
        path = os.path.join(config, "veskgame", "veskgame.conf")
        with open(path, "w") as out:
            out.write("[window\nscale=banana\n")
        third = session.start([tools.veskgame], "third")
        window = session.wait_window("^VeskGame", third)
        left, top, width, height = session.geometry(window)
        if (width, height) != SCENE or (left, top) != ((3840 - SCENE[0]) // 2, (2160 - SCENE[1]) // 2):
            raise Failure("with a corrupt file the window is at %d,%d, %dx%d" % (left, top, width, height))
        session.stop_all()
        lines = session.errors("third").splitlines()
        if len(lines) != 1 or "corrupt" not in lines[0]:
            raise Failure("a corrupt settings file printed %r" % lines)
        if not os.path.exists(path + ".corrupt"):
            raise Failure("the corrupt settings file was not kept")


def sharing(tools, args):
    with Session("3840x2160") as session:
        start = tools.objects(1, "", ["PnlStart", "PasswordLabel"])
        first = session.start([tools.veskgame], "first")
        window = session.wait_window("^VeskGame", first)
        # The second game starts before the first is told anything, and stands apart.
        second = session.start([tools.veskgame], "second")
        other = wait_for("the second game's window",
                         lambda: [w for w in session.windows_named("^VeskGame") if w != window][:1])[0]
        session.x("xdotool", "windowmove", "--sync", str(other), "0", "0")

        session.click(window, *client_point(start, "PasswordLabel", "PnlStart"))
        enter_level4_password(session)
        for game, shown, name in ((first, window, "first"), (second, other, "second")):
            session.focus(shown)
            session.key("ctrl+q")
            wait_for("the %s game to end by Ctrl+Q" % name, lambda: game.poll() is not None)
            if game.returncode != 0:
                raise Failure("Ctrl+Q ended the %s game with %d" % (name, game.returncode))

        status, out, err = run_tool(tools, session, "--passwords")
        if status != 0 or out != "NearlyHadIt\n" or err:
            raise Failure("after the second game closed, --passwords printed %r (%r), status %d" % (out, err, status))
        text = open(os.path.join(session.folder, "config", "veskgame", "veskgame.conf")).read()
        if "@Invalid()" in text:
            raise Failure("the second game wrote over the first one's password:\n%s" % text)

        # A password that cannot be kept: a box says so, before the game's
        # own message, once; one line on stderr; the game goes on.
        unkept = os.path.join(session.folder, "unkept")
        os.makedirs(os.path.join(unkept, "veskgame", "veskgame.lock"))
        third = session.start([tools.veskgame], "third", XDG_CONFIG_HOME=unkept)
        window = session.wait_window("^VeskGame", third)
        session.click(window, *client_point(start, "PasswordLabel", "PnlStart"))
        box = wait_for("the password box", lambda: session.windows_named("^Enter password$"))[0]
        session.focus(box)
        session.type("NearlyHadIt")
        session.key("Return")
        answered = []
        for what in ("the box that says the password is not kept", "the message that tells the password"):
            shown = wait_for(what, lambda: [w for w in session.windows_named("^VeskGame$") if w not in answered])[0]
            session.focus(shown)
            session.key("Return")
            wait_for(what + " to close", lambda: shown not in session.windows_named("^VeskGame$"))
            answered.append(shown)
        session.focus(window)
        session.key("ctrl+q")
        wait_for("the third game to end by Ctrl+Q", lambda: third.poll() is not None)
        lines = [line for line in session.errors("third").splitlines() if line.startswith("veskgame:")]
        wanted = "veskgame: cannot lock %s/veskgame/veskgame.lock: Is a directory" % unkept
        if third.returncode != 0 or lines != [wanted]:
            raise Failure("a password that cannot be kept: status %d, lines %r" % (third.returncode, lines))


def scores(tools, args):
    with Session() as session:
        data = os.path.join(session.folder, "data", "veskgame")
        final = int(re.search(r"^message: Final Score of (\d+)$", open(args.expected).read(), re.M).group(1))

        # A corrupt table is set aside, and said so once.
        os.makedirs(data)
        with open(os.path.join(data, "scores"), "w") as out:
            out.write("not a table\n")
        status, out, err = run_tool(tools, session, "--scores")
        kept = [name for name in os.listdir(data) if name.startswith("scores.corrupt-")]
        if status != 0 or out != "No scores yet.\n" or len(err.splitlines()) != 1 or len(kept) != 1:
            raise Failure("--scores over a corrupt table: %r, %r, %d, kept %r" % (out, err, status, kept))

        # A replay is no player's game; with the test's switch its end counts.
        for options, counted in (([], False), (["--replay-enters-scores"], True)):
            game = session.start([tools.veskgame, "--replay", args.script, "--speed", "1000"] + options,
                                 "replay%d" % counted)
            wait_for("the replay to reach the final score", lambda: "Final Score of" in session.output(
                "replay%d" % counted), timeout=TIMEOUT * 8)
            session.stop_all()
            status, out, err = run_tool(tools, session, "--scores")
            listed = re.findall(r"^ *1 +(-?\d+) +Level 5 +\d{4}-\d\d-\d\d$", out, re.M)
            if counted and listed != [str(final)]:
                raise Failure("the replayed game's end is not in the table:\n%s%s" % (out, err))
            if not counted and out != "No scores yet.\n":
                raise Failure("a replay entered the table:\n%s" % out)


def framed(tools, args):
    with Session("1600x1200") as session:
        session.start_window_manager()
        game = session.start([tools.veskgame], "game")
        window = session.wait_window("^VeskGame", game)
        wait_for("the window framed", lambda: re.search(
            rb"= \d+, \d+, [1-9]\d*,", session.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)))
        before = session.geometry(window)
        for turn in range(3):
            session.focus(window)
            session.key("F11")
            wait_geometry(session, window, lambda g: g == (0, 0, 1600, 1200),
                          "the window to fill the screen (%d)" % turn)
            session.key("F11")
            try:
                wait_geometry(session, window, lambda g: g == before, "the window back (%d)" % turn)
            except Failure:
                raise Failure("after fullscreen %d the window is at %s, was at %s"
                              % (turn + 1, session.geometry(window), before))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["scaling", "settings", "sharing", "scores", "framed"])
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("--script")
    parser.add_argument("--expected")
    parser.add_argument("--dist", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist"))
    args = parser.parse_args()
    tools = Tools(args)
    run_test(lambda: {"scaling": scaling, "settings": settings, "sharing": sharing,
                      "scores": scores, "framed": framed}[args.case](tools, args))


if __name__ == "__main__":
    main()
