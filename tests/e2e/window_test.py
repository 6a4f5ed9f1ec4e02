#!/usr/bin/env python3
"""End-to-end tests of the real game window on a private X server.

    window_test.py CASE --veskgame BIN --sim BIN --snapshot BIN --levels DIR [--script FILE]

CASE is one of:
  beginner  a game played with xdotool as a player plays it, recorded with
            --record: the start panel's boxes, then the beginner's level;
            the recording, run headless, must reach the picture and the
            status bars the window showed
  password  the same for a password to level 3, where the ghost walks
            by its own clock
  pause     level 3 paused: nothing moves, the recording replays to the
            same picture and status
  replay    --replay of a script at high speed must reach the picture that
            vesk-snapshot draws of the same script
  ignored   the player's keys and clicks during a replay change nothing,
            after its end they play
  cli       --record into a path that cannot be written, or into a file
            another game records into, and --replay of a missing or
            malformed script fail at once, with one line of error;
            --record onto a full device, or a disk that fills, says so
            and the game goes on
  faults    --record into a pipe or a FIFO whose reader leaves, into a
            FIFO nobody reads, --replay of a pipe or a dangling link, of a
            file appended to during the play and of one cut without its
            last line feed: the line, the status and the file each leaves
  natural   natural scripts made against vesk-sim, replayed at speeds 1,
            4 and 20 (one with a long box, one with a focus change),
            print exactly what vesk-sim prints
  close     closing the window during a slow replay ends the program

Exit status 77 (skipped) when no X server can be started.
"""

import argparse
import os
import re
import shutil
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import natural  # noqa: E402
from gametools import Tools, client_point, recorded_seed, status_bar_height  # noqa: E402
from xharness import TIMEOUT, Failure, Session, describe_differences, read_xwd, run_test, stop, wait_for  # noqa: E402

SEED = 4242

SPIKES_TITLE = "You hit spikes!"
PASSWORD_TITLE = "Enter password"
MESSAGE_TITLE = "VeskGame"


def exact(title):
    """An xdotool name pattern that matches exactly this title."""
    return "^" + re.sub(r"([\\.^$|?*+()\[\]{}])", r"\\\1", title) + "$"


class Player:
    """Plays the game window through the X server, as a person would."""

    def __init__(self, session, window, recording):
        self.session = session
        self.window = window
        self.recording = recording
        self.box = None

    def say(self, what):
        # The steps taken, for reading a failure in the test's output.
        print("player: " + what, flush=True)

    def recorded(self):
        with open(self.recording, encoding="utf-8") as source:
            return source.read()

    def wait_recorded(self, what, pattern):
        """Waits until the recording has a line matching the pattern."""
        compiled = re.compile(pattern, re.M)
        return wait_for("the recording to show %s" % what, lambda: compiled.search(self.recorded()))

    def count_recorded(self, pattern):
        return len(re.findall(pattern, self.recorded(), re.M))

    def click(self, point):
        self.say("clicks at %d,%d" % point)
        self.session.click(self.window, *point)

    def wait_box(self, title):
        """Waits for a box with this title that was not seen before."""
        previous = self.box

        def shown():
            found = [w for w in self.session.windows_named(exact(title)) if w != previous]
            return found[0] if found else None

        self.box = wait_for("the box %r" % title, shown)
        self.say("box %r shown" % title)
        # A window manager gives a new box the focus; without one the box
        # asks for it itself, which the server may refuse as out of date.
        if self.session.focused() != self.box:
            self.session.focus(self.box)
        return self.box

    def close_box(self, *keys):
        """Answers the open box with the keys and waits until it is gone."""
        self.say("closes the box with %s" % " ".join(keys))
        self.session.key(*keys)
        box = self.box
        wait_for("the box to close", lambda: box not in self.session.windows_named("."))
        self.take_focus_back()

    def answer(self, text):
        """Types the answer into the open input box and confirms it with Enter."""
        self.say("types %r" % text)
        self.session.key("ctrl+a")
        self.session.type(text)
        self.close_box("Return")

    def take_focus_back(self):
        # Without a window manager nobody gives the focus back when a box
        # closes; the player clicks into the window, which here is this.
        if self.session.focused() != self.window:
            self.session.focus(self.window)

    def hold_until_recorded(self, key, pattern):
        """Holds a key until the game's clock has seen it held."""
        self.say("holds %s" % key)
        self.session.key_down(key)
        try:
            self.wait_recorded("the held key", pattern)
        finally:
            self.session.key_up(key)

    def hold_until_box(self, key, title):
        """Holds a key until walking into something opens the box."""
        self.say("holds %s" % key)
        self.session.key_down(key)
        try:
            self.wait_box(title)
        finally:
            self.session.key_up(key)


def start_game(tools, session, seed, name):
    """Starts the game with a seed, recording; returns its player."""
    recording = session.path(name + ".vsim")
    game = session.start([tools.veskgame, "--seed", str(seed), "--record", recording], name)
    window = session.wait_window(exact(tools.caption()), game)
    player = Player(session, window, recording)
    wait_for("the recording's first line", lambda: os.path.exists(recording) and "\n" in player.recorded())
    if recorded_seed(player.recorded()) != seed:
        raise Failure("the recording names another seed: %r" % player.recorded().split("\n", 1)[0])
    player.take_focus_back()
    return player


def focus_away_and_back(session, player, while_away=None):
    """Another window takes the focus, then the game gets it back."""
    away = session.start(["xmessage", "-geometry", "+0+0", "elsewhere"], "away")
    other = session.wait_window("^xmessage$", away)
    deactivations = player.count_recorded(r"^deactivate$")
    player.say("focuses another window")
    session.focus(other)
    # The game writes its deactivation once its next event comes; the
    # application's own deactivation, right after the window's, is that.
    wait_for("the game to see the focus go", lambda: player.count_recorded(r"^deactivate$") > deactivations)
    if while_away:
        while_away()
    session.key("Right")  # goes to the other window, not to the game
    activations = player.count_recorded(r"^activate$")
    player.say("focuses the game again")
    session.focus(player.window)
    wait_for("the game to see the focus come back", lambda: player.count_recorded(r"^activate$") > activations)
    stop(away)


def up_to(text, pattern, count):
    """The recording up to the end of the count-th line matching pattern."""
    matches = list(re.finditer(pattern, text, re.M))
    return text[: matches[count - 1].end()] + "\n"


def compare_at_rest(tools, session, player, objects, name, tries=8):
    """The window must show what vesk-snapshot draws of the recording.

    The grab is taken between two presses of a key that moves nothing, and
    counts once both presses' recordings draw the same picture: nothing
    changed between them (a ghost may step at any time), so the window
    showed exactly that while it was grabbed."""
    marker = r"^key 32$"
    seed = recorded_seed(player.recorded())
    problem = None
    for _ in range(tries):
        before = player.count_recorded(marker)
        session.key("space")
        wait_for("the first mark to be recorded", lambda: player.count_recorded(marker) > before)
        dump = session.grab_dump(player.window)
        session.key("space")
        wait_for("the second mark to be recorded", lambda: player.count_recorded(marker) > before + 1)
        grabbed = read_xwd(dump)
        text = player.recorded()
        scripts = []
        for index, count in enumerate((before + 1, before + 2)):
            path = session.path("%s-%d.vsim" % (name, index))
            with open(path, "w", encoding="utf-8") as out:
                out.write(up_to(text, marker, count))
            scripts.append(path)
        first = tools.picture(seed, scripts[0], session.path(name + "-0.png"))
        second = tools.picture(seed, scripts[1], session.path(name + "-1.png"))
        if first.differences(second):
            problem = "the scene changed while it was grabbed"
            player.say("the scene changed between the marks; once more")
            continue
        differences = grabbed.differences(first)
        if not differences:
            return
        # Perhaps not painted yet, where a closed box uncovered the window.
        problem = (grabbed, first, differences, scripts[0])
        player.say("the window differs from its recording; once more")
    if isinstance(problem, str):
        raise Failure("%s, %d times" % (problem, tries))
    grabbed, expected, differences, script = problem
    raise picture_failure(name, "picture of its recording", grabbed, expected, differences, objects, [script])


def picture_failure(name, what, grabbed, expected, differences, objects, keep):
    """The failure of a window that differs from vesk-snapshot's picture:
    says whether the status bars or the scene differ, and keeps both
    pictures and the scripts when VESK_E2E_ARTIFACTS names a folder."""
    folder = os.environ.get("VESK_E2E_ARTIFACTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        grabbed.write_png(os.path.join(folder, name + "-window.png"))
        expected.write_png(os.path.join(folder, name + "-expected.png"))
        for path in keep:
            shutil.copy(path, folder)
    bars = status_bar_height(objects)
    in_bars = grabbed.crop(0, 0, grabbed.width, bars).differences(expected.crop(0, 0, expected.width, bars))
    where = "the status bars" if in_bars else "the scene below the status bars"
    return Failure(
        "the %s window differs from vesk-snapshot's %s in %s: %s" % (name, what, where, describe_differences(differences))
    )


def compare_status(tools, session, player):
    """What the status bars showed, as the recording's replay in the real
    window prints it, against vesk-sim's status of the recording."""
    wanted = tools.status(recorded_seed(player.recorded()), player.recorded())
    session.stop_all()
    shown = replayed_status(tools, session, player.recording)
    if shown != wanted:
        raise Failure(
            "status bars shown:\n%s\nvesk-sim's status of the recording:\n%s" % ("\n".join(shown), "\n".join(wanted))
        )


LAYOUT = ["PnlStart", "PasswordLabel", "StatusBar1", "StatusEnemy1"]


def beginner_game(tools, session):
    """The start panel's boxes, then the beginner's level."""
    start = tools.objects(
        SEED, "", LAYOUT + ["TwoPIntLab", "BeginnerLabel", "VeskSpikes24", "VeskSpikes25"]
    )
    first_spikes = start["VeskSpikes24"]
    total, correct = int(first_spikes["total"]), int(first_spikes["correct"])
    wrong = correct % total + 1
    second_correct = start["VeskSpikes25"]["correct"]
    player = start_game(tools, session, SEED, "beginner")

    # The start panel: a message box closed with Enter, the password box
    # with a wrong word (it asks again), then a cheat code.
    player.click(client_point(start, "TwoPIntLab", "PnlStart"))
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")
    player.click(client_point(start, "PasswordLabel", "PnlStart"))
    player.wait_box(PASSWORD_TITLE)
    player.answer("letmein")
    player.wait_box(PASSWORD_TITLE)
    player.answer("GoldCoins!")
    # Single presses on the start panel.
    session.key("Left")
    session.key("Up")

    # The beginner's level: walk into the first spikes with the key held,
    # guess wrong, cancel, then give the right number.
    player.click(client_point(start, "BeginnerLabel", "PnlStart"))
    player.wait_recorded("the click on the beginner's level", r"^click BeginnerLabel$")
    player.hold_until_box("Right", SPIKES_TITLE)
    player.answer(str(wrong))
    session.key("Right")
    player.wait_box(SPIKES_TITLE)
    player.close_box("Escape")
    session.key("Right")
    player.wait_box(SPIKES_TITLE)
    player.answer(str(correct))

    focus_away_and_back(session, player)

    # On past the money bag, the bat (one exchange of blows a step) and the
    # heart to the second spikes, answered right at once.
    player.hold_until_box("Right", SPIKES_TITLE)
    player.answer(second_correct)
    for _ in range(3):
        session.key("Right")
    session.key_down("Down")
    session.key_up("Down")

    compare_at_rest(tools, session, player, start, "beginner")
    text = player.recorded()
    for command, count in ((r"^click (TwoPIntLab|PasswordLabel|BeginnerLabel)$", 3), (r"^cancel$", 1)):
        if len(re.findall(command, text, re.M)) != count:
            raise Failure("the recording does not have %d lines %s:\n%s" % (count, command, text))
    # The play went as the player meant it: the cheat code's cash, both
    # spikes destroyed by the numbers typed into the box.
    after = tools.objects(SEED, text, ["Vesk", "VeskSpikes24", "VeskSpikes25"])
    if after["Vesk"]["parent"] != "PnlBeginner" or int(after["Vesk"]["cash"]) < 100:
        raise Failure("the recorded game lost the cheat code's cash or the beginner's level: %r" % after["Vesk"])
    for spikes in ("VeskSpikes24", "VeskSpikes25"):
        if after[spikes]:
            raise Failure("the recorded game leaves %s standing" % spikes)
    compare_status(tools, session, player)


class SceneWatch:
    """Tells when the window shows something else than at the first look.
    Nothing else moves while no key is held: any change is the ghost."""

    def __init__(self, session, window):
        self.session = session
        self.window = window
        self.first = None

    def reset(self):
        self.first = None

    def moved(self):
        now = self.session.grab(self.window)
        if self.first is None:
            self.first = now
            return False
        return bool(now.differences(self.first))


def password_game(tools, session):
    """A password to level 3, where the ghost walks by its own clock, also
    while another window has the focus."""
    start = tools.objects(SEED, "", LAYOUT + ["Ghost"])
    player = start_game(tools, session, SEED, "password")
    ghost = start["Ghost"]
    watch = SceneWatch(session, player.window)
    ghost_moved = watch.moved

    player.click(client_point(start, "PasswordLabel", "PnlStart"))
    player.wait_box(PASSWORD_TITLE)
    player.answer("DancingUnderSky")
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")
    wait_for("the ghost to move", ghost_moved)
    player.hold_until_recorded("Down", r"^hold Down$")
    session.key("Right")
    session.key("Right")

    def ghost_moves_again():
        watch.reset()
        wait_for("the ghost to move while the game is in the background", ghost_moved)

    focus_away_and_back(session, player, ghost_moves_again)
    player.hold_until_recorded("Right", r"^hold Right$")
    compare_at_rest(tools, session, player, start, "password")
    after = tools.objects(SEED, player.recorded(), ["Vesk", "Ghost"])
    if after["Vesk"]["parent"] != "PnlLev3" or after["Ghost"]["rect"] == ghost["rect"]:
        raise Failure("the recorded game did not reach level 3 with a ghost on the move: %r" % after)
    compare_status(tools, session, player)


def compare_window(session, window, expected, objects, name, keep=()):
    """Waits until the grabbed window is the expected picture.

    The window may still be painting what a closed box uncovered, so the
    grab is repeated until it matches; the last grab's differences are the
    failure."""
    last = []

    def matches():
        grabbed = session.grab(window)
        last[:] = [grabbed, grabbed.differences(expected)]
        return not last[1]

    try:
        wait_for("the window to show vesk-snapshot's picture", matches, timeout=min(TIMEOUT, 10))
    except Failure:
        grabbed, differences = last
        raise picture_failure(name, "picture", grabbed, expected, differences, objects, keep)


def replayed_status(tools, session, recording):
    """The status lines the real window prints at the end of the recording."""
    script = session.path("status.vsim")
    with open(recording, encoding="utf-8") as source:
        text = source.read()
    with open(script, "w", encoding="utf-8") as out:
        out.write(text if text.endswith("\n") else text + "\n")
        out.write("status\necho end of replay\n")
    replay = session.start([tools.veskgame, "--replay", script, "--speed", "20"], "status")
    wait_for(
        "the replay to finish",
        lambda: replay_done(replay, session.output("status")),
    )
    lines = session.output("status").splitlines()
    end = lines.index("end of replay")
    return lines[end - 5 : end]


def replay_done(process, output):
    if "end of replay\n" in output:
        return True
    if process.poll() is not None:
        raise Failure("the replay exited with %d before its end" % process.returncode)
    return False


def replay(tools, session, script_path, speed):
    """A committed script replayed at high speed in the window prints what
    vesk-sim prints of it, and ends on the picture vesk-snapshot draws.

    After its end the replay goes on as a game, so the picture is compared
    only when nothing runs by itself there (no ghost clock on)."""
    with open(script_path, encoding="utf-8") as source:
        text = source.read()
    seed = recorded_seed(text)
    script = session.path("replay.vsim")
    with open(script, "w", encoding="utf-8") as out:
        out.write(text if text.endswith("\n") else text + "\n")
        out.write("status\nprint Vesk Ghost\necho end of replay\n")
    with open(script, encoding="utf-8") as source:
        wanted = tools.simulate(seed, source.read())
    game = session.start([tools.veskgame, "--replay", script, "--speed", speed], "replay")
    window = session.wait_window(exact(tools.caption()), game)
    # A long script takes its time on a loaded machine, whatever the speed.
    wait_for("the replay to finish", lambda: replay_done(game, session.output("replay")), timeout=5 * TIMEOUT)
    shown = session.output("replay")
    if shown != wanted:
        raise Failure("the replay printed:\n%s\nvesk-sim printed:\n%s" % (shown, wanted))
    timers = [line for line in wanted.splitlines() if line.startswith("timers: ")][-1]
    if re.search(r"Ghost\w* on", timers):
        print("the ghost's clock runs on after the script: picture not compared (%s)" % timers)
        return
    objects = tools.objects(seed, "", ["StatusBar1", "StatusEnemy1"])
    expected = tools.picture(seed, script, session.path("replay-expected.png"))
    compare_window(session, window, expected, objects, "replay", keep=[script])


def replay_ignores_player(tools, session):
    """While a replay runs, the player's keys and clicks change nothing;
    after its end they play."""
    objects = tools.objects(SEED, "", LAYOUT + ["SinglePlayerLabel", "BeginnerLabel"])
    script = session.path("ignored.vsim")
    with open(script, "w", encoding="utf-8") as out:
        # The long wait is the time the player tries to take over.
        out.write(
            "# vesk-sim --seed %d\nclick BeginnerLabel\necho the player tries\nwait 40000\n"
            "hold Right\nwait 455\nrelease Right\nstatus\nprint Vesk\necho end of replay\n" % SEED
        )
    with open(script, encoding="utf-8") as source:
        wanted = tools.simulate(SEED, source.read())
    game = session.start([tools.veskgame, "--replay", script, "--speed", "10"], "ignored")
    window = session.wait_window(exact(tools.caption()), game)
    wait_for("the replay to start", lambda: "the player tries\n" in session.output("ignored"))
    if session.focused() != window:
        session.focus(window)
    session.click(window, *client_point(objects, "SinglePlayerLabel", "PnlStart"))
    session.key("Down", "Down", "Left")
    session.key_down("Down")
    session.key_up("Down")
    if "end of replay" in session.output("ignored"):
        raise Failure("the replay ended before the player's input was given; the test needs a longer wait")
    wait_for("the replay to finish", lambda: replay_done(game, session.output("ignored")))
    shown = session.output("ignored")
    if shown != wanted:
        raise Failure("with the player's input the replay printed:\n%s\nvesk-sim printed:\n%s" % (shown, wanted))
    expected = tools.picture(SEED, script, session.path("ignored-expected.png"))
    compare_window(session, window, expected, objects, "ignored", keep=[script])
    # After its end the game is the player's.
    if session.focused() != window:
        session.focus(window)
    session.key("Down")
    wait_for("the hero to step after the replay's end", lambda: session.grab(window).differences(expected))


NATURAL_COUNT = 12
NATURAL_SPEEDS = ("1", "4", "20")


def play_replay(tools, session, name, text, speed, during=None):
    """Replays the script text in the window; returns what it printed and
    what vesk-sim prints of it. `during(game, window)` runs once the
    replay printed "half way"."""
    script = session.path(name + ".vsim")
    with open(script, "w", encoding="utf-8") as out:
        out.write(text + "status\nprint Vesk\necho end of replay\n")
    with open(script, encoding="utf-8") as source:
        wanted = tools.simulate(recorded_seed(text), source.read())
    game = session.start([tools.veskgame, "--replay", script, "--speed", speed], name)
    window = session.wait_window(exact(tools.caption()), game)
    if during:
        wait_for("the replay to reach half way", lambda: "half way\n" in session.output(name))
        during(game, window)
    wait_for("the replay to finish", lambda: replay_done(game, session.output(name)), timeout=3 * TIMEOUT)
    stop(game)
    return session.output(name), wanted


def natural_replays(tools, session):
    """Natural scripts made against vesk-sim print in the window exactly
    what vesk-sim prints, at every speed; so does one whose box stays open
    longer than a quarter of a second, and one during which another X
    client takes the focus and gives it back."""
    texts = natural.scripts(tools.sim, NATURAL_COUNT)
    # Into the spikes only if the script's time 0 is not the game clock's phase 0.
    texts.append("# vesk-sim --seed 9\nclick SinglePlayerLabel\nhold Right\nwait 500\nrelease all\nhold Down\n"
                 "wait 500\nrelease all\ntap Left\nwait 91\n")
    # A box open for 600 ms: the password box of the start panel.
    texts.append("# vesk-sim --seed 5\nboxwait 600\nreply letmein\nclick PasswordLabel\nboxwait 700\ncancel\n"
                 "hold Right\nwait 300\nrelease all\n")
    problems = []
    agreed = 0
    for index, text in enumerate(texts):
        for speed in NATURAL_SPEEDS:
            shown, wanted = play_replay(tools, session, "natural%d-%s" % (index, speed), text, speed)
            if shown == wanted:
                agreed += 1
            else:
                problems.append("script %d at speed %s printed:\n%s\nvesk-sim printed:\n%s\nthe script:\n%s"
                                % (index, speed, shown, wanted, text))
    # The focus goes to another client in the middle, and comes back.
    lines = texts[0].rstrip("\n").split("\n")
    middle = len(lines) // 2
    focused = natural.answered(tools.sim, lines[:middle] + ["echo half way", "wait 700"] + lines[middle:])

    def focus_away(game, window):
        away = session.start(["xmessage", "-geometry", "+0+0", "elsewhere"], "away")
        other = session.wait_window("^xmessage$", away)
        session.focus(other)
        session.key("Left")
        session.focus(window)
        stop(away)

    shown, wanted = play_replay(tools, session, "natural-focus", focused, "1", during=focus_away)
    if shown != wanted:
        problems.append("with the focus taken away the replay printed:\n%s\nvesk-sim printed:\n%s" % (shown, wanted))
    print("natural scripts: %d replays of %d scripts at speeds %s agreed with vesk-sim, %d did not"
          % (agreed, len(texts), ", ".join(NATURAL_SPEEDS), len(texts) * len(NATURAL_SPEEDS) - agreed))
    if problems:
        raise Failure("\n\n".join(problems))


def close_during_replay(tools, session):
    """At the slowest speed a box stays 40 s; closing the window meanwhile
    ends the program at once, and so does closing it in a long wait."""
    for name, body in (("box", "click TwoPIntLab\n"), ("wait", "wait 5000\n")):
        script = session.path("close-%s.vsim" % name)
        with open(script, "w", encoding="utf-8") as out:
            out.write("# vesk-sim --seed 1\necho started\n" + body + "echo never\n")
        game = session.start([tools.veskgame, "--replay", script, "--speed", "0.01"], "close-" + name)
        window = session.wait_window(exact(tools.caption()), game)
        wanted = "message: " if name == "box" else "started\n"
        wait_for("the replay to begin", lambda: wanted in session.output("close-" + name))
        session.close(window)
        wait_for("the game to end once its window is closed", lambda: game.poll() is not None, timeout=10)
        if "never" in session.output("close-" + name):
            raise Failure("the replay went on after its window closed")


def command_line(tools, session):
    """Bad options fail with one line of error before any window opens."""
    folder = session.path("cli")
    os.makedirs(folder)

    def script(name, third_line):
        path = os.path.join(folder, name + ".vsim")
        with open(path, "w", encoding="utf-8") as out:
            out.write("# vesk-sim --seed 1\nclick BeginnerLabel\n%s\nwait 100\n" % third_line)
        return path

    line_three = r"(\bline 3\b|:3\b)"
    made_elsewhere = os.path.join(folder, "elsewhere.vsim")
    with open(made_elsewhere, "w", encoding="utf-8") as out:
        out.write("# vesk-sim --seed 1\n# veskgame 0.1 description 0000000000000000\nwait 100\n")
    cases = [
        # (what, options, what the error line must name, the exit status or None for any but 0)
        ("--record into a missing folder", ["--record", os.path.join(folder, "missing", "game.vsim")], "missing", None),
        ("--record into a folder", ["--record", folder], re.escape(folder), None),
        ("--replay of a missing file", ["--replay", os.path.join(folder, "none.vsim")], "none\\.vsim", None),
        ("--replay of an unknown key", ["--replay", script("key", "hold Sideways")], line_three, None),
        ("--replay of an unknown command", ["--replay", script("command", "jump 3")], line_three, None),
        ("--replay of another description's recording", ["--replay", made_elsewhere], "another description", 2),
        ("--replay of a NUL byte", ["--replay", script("nul", "key Left\0")], r"line 3: unknown key Left\\0$", 2),
        ("--replay of a long line", ["--replay", script("long", "echo " + "x" * 70000)],
         r"line 3: the line is longer than 65536 bytes$", 2),
        ("--replay of a long word", ["--replay", script("word", "hold " + "K" * 5000)],
         r"line 3: unknown key K{60}\.\.\.$", 2),
    ]
    # Commands no player can give.
    for command in ("set Vesk.Left 100", "place 100 100", "step Right", "step2 Left", "fire VeskTrigger14"):
        name = command.split()[0]
        cases.append(("--replay of '%s'" % name, ["--replay", script(name, command)], line_three, 2))
    problems = []
    watch = session.watch_windows()
    for what, options, named, wanted_status in cases:
        before = len(watch.others())
        game = session.start([tools.veskgame] + options, "cli")
        opened = wait_for(
            "veskgame %s to exit" % " ".join(options),
            lambda: "window" if len(watch.others(probe=False)) > before else game.poll() is not None and "exit",
        )
        if opened == "window":
            stop(game)
            problems.append("%s: a window opened" % what)
            continue
        errors = session.errors("cli").strip().splitlines()
        if game.returncode == 0 or (wanted_status is not None and game.returncode != wanted_status):
            problems.append("%s: exit status %d" % (what, game.returncode))
        if len(errors) != 1:
            problems.append("%s: %d lines of error, not one: %r" % (what, len(errors), errors))
        elif not re.search(named, errors[0]):
            problems.append("%s: the error does not name %r: %r" % (what, named, errors[0]))
        if len(watch.others()) > before:
            problems.append("%s: a window opened before the error" % what)
    if os.path.exists(os.path.join(folder, "missing")):
        problems.append("--record made the missing folder")
    # A second game recording into the same file is refused before its
    # window opens; the first game's recording is left whole.
    shared = os.path.join(folder, "shared.vsim")
    first = session.start([tools.veskgame, "--seed", "1", "--record", shared], "first")
    window = session.wait_window(exact(tools.caption()), first)
    wait_for("the first recording's lines", lambda: os.path.exists(shared) and os.path.getsize(shared) > 0)
    before = open(shared, encoding="utf-8").read()
    second = session.start([tools.veskgame, "--seed", "2", "--record", shared], "second")
    wait_for("the second game to exit", lambda: second.poll() is not None)
    errors = session.errors("second").strip().splitlines()
    if second.returncode != 1 or len(errors) != 1 or shared not in errors[0]:
        problems.append("a second recorder into one file: exit %s, %r" % (second.returncode, errors))
    if not open(shared, encoding="utf-8").read().startswith(before):
        problems.append("the second recorder changed the first's file")
    # Recording onto a full device: said on stderr once, the game goes on,
    # and the exit status says the recording failed.
    full = session.start([tools.veskgame, "--seed", "1", "--record", "/dev/full"], "full")
    wait_for("the failed recording to be told", lambda: "stopped" in session.errors("full"))
    if full.poll() is not None:
        problems.append("the game ended when its recording failed")
    full_windows = [w for w in session.windows_named(exact(tools.caption())) if w != window]
    for shown in full_windows:
        session.close(shown)
    session.close(window)
    wait_for("the games to end", lambda: full.poll() is not None and first.poll() is not None)
    if full.returncode != 1 or len(session.errors("full").strip().splitlines()) != 1:
        problems.append("--record /dev/full: exit %s, %r" % (full.returncode, session.errors("full")))
    # A disk that fills while the game records: the file may grow to 300
    # bytes (the first lines fit, the keys' do not all).
    filling = os.path.join(folder, "filling.vsim")
    game = session.start(
        # SIGXFSZ at its default, as subprocess leaves it for the child.
        ["prlimit", "--fsize=300", "--", tools.veskgame, "--seed", "1", "--record", filling],
        "filling",
    )
    window = session.wait_window(exact(tools.caption()), game)
    if session.focused() != window:
        session.focus(window)
    for _ in range(40):
        session.key("Right", "Left")
        if "stopped" in session.errors("filling"):
            break
    wait_for("the full disk to be told", lambda: "stopped" in session.errors("filling"))
    # In one box, once, however the game goes on.
    boxes = lambda: [w for w in session.windows_named(exact(MESSAGE_TITLE)) if w != window]  # noqa: E731
    wait_for("the box that tells it", boxes)
    session.focus(window)
    session.key("Right", "Left", "Right")
    if len(boxes()) != 1:
        problems.append("a disk filling up: %d boxes tell it" % len(boxes()))
    if game.poll() is not None:
        problems.append("the game ended when the disk filled")
    for shown in session.windows_named(exact(tools.caption())):
        session.close(shown)
    wait_for("the game to end", lambda: game.poll() is not None)
    text = open(filling, encoding="utf-8").read()
    errors = session.errors("filling").strip().splitlines()
    if game.returncode != 1 or len(errors) != 1 or "the file-size limit (300 bytes) is reached" not in errors[0]:
        problems.append("a disk filling up: exit %s, %r" % (game.returncode, errors))
    if not text.endswith("\n") or len(text) > 300 or text.count("\n") < 3:
        problems.append("a disk filling up left a file that is no whole script: %r" % text)
    elif tools.simulate(1, text) is None:
        problems.append("vesk-sim does not play what the filling disk kept")
    if problems:
        raise Failure("\n".join(problems))


def faults(tools, session):
    """Pipes, FIFOs and files that change under a replay. Each case has the
    one line of error it must give, the exit status, and the state of its
    file afterwards. The game runs with SIGPIPE and SIGXFSZ at their
    defaults (subprocess restores them), as from a shell."""
    folder = session.path("faults")
    os.makedirs(folder)
    problems = []

    def one_line(name, pattern, status, process):
        errors = session.errors(name).strip().splitlines()
        if process.returncode != status:
            problems.append("%s: exit status %s, not %d" % (name, process.returncode, status))
        if len(errors) != 1 or not re.search(pattern, errors[0]):
            problems.append("%s: not one line matching %r: %r" % (name, pattern, errors))

    # Refused at once, before any window: a FIFO nobody reads must not hold
    # the start, a pipe cannot be read twice, a link to nothing is named so.
    unread = os.path.join(folder, "unread.fifo")
    os.mkfifo(unread)
    dangling = os.path.join(folder, "dangling.vsim")
    os.symlink(os.path.join(folder, "nowhere.vsim"), dangling)
    quick = [
        ("fifo-unread", [tools.veskgame, "--seed", "1", "--record", unread],
         r"^veskgame: cannot record into .*unread\.fifo: it is a FIFO that no program reads$", 1,
         lambda: stat.S_ISFIFO(os.lstat(unread).st_mode) or "the FIFO is no FIFO any more"),
        ("stdin-pipe", ["sh", "-c", 'printf "wait 1\\n" | "$0" --replay /dev/stdin', tools.veskgame],
         r"^veskgame: cannot read /dev/stdin: is a pipe, not a file$", 2, None),
        ("dangling", [tools.veskgame, "--replay", dangling],
         r"^veskgame: cannot read .*dangling\.vsim: is a dangling symbolic link$", 2,
         lambda: os.path.islink(dangling) and not os.path.exists(dangling) or "the link was changed"),
    ]
    watch = session.watch_windows()
    for name, command, pattern, status, after in quick:
        before = len(watch.others())
        game = session.start(command, name)
        wait_for("%s to exit" % name, lambda: game.poll() is not None)
        one_line(name, pattern, status, game)
        if len(watch.others()) > before:
            problems.append("%s: a window opened" % name)
        state = after() if after else True
        if state is not True:
            problems.append("%s: %s" % (name, state))

    def play_until_stopped(name, game):
        """Keys until the recording stops; one box tells it, the game goes on."""
        window = session.wait_window(exact(tools.caption()), game)
        if session.focused() != window:
            session.focus(window)
        for _ in range(40):
            session.key("Right", "Left")
            if "stopped" in session.errors(name):
                break
        wait_for("%s to be told" % name, lambda: "stopped" in session.errors(name))
        boxes = lambda: [w for w in session.windows_named(exact(MESSAGE_TITLE)) if w != window]  # noqa: E731
        wait_for("the box that tells it", boxes)
        session.focus(window)
        session.key("Right", "Left", "Right")
        if len(boxes()) != 1:
            problems.append("%s: %d boxes tell it" % (name, len(boxes())))
        if game.poll() is not None:
            problems.append("%s: the game ended when its recording stopped" % name)
        for shown in session.windows_named(exact(tools.caption())):
            session.close(shown)
        wait_for("%s to end" % name, lambda: game.poll() is not None)

    gone = r"^veskgame: The recording into %s stopped: the pipe's reader has gone\."
    # veskgame --record /dev/stdout | head -1: the first line is all head
    # takes; the game's status, not head's, is the command's.
    game = session.start(
        ["bash", "-c", '"$0" --seed 1 --record /dev/stdout | head -1; exit "${PIPESTATUS[0]}"', tools.veskgame],
        "pipe",
    )
    play_until_stopped("pipe", game)
    one_line("pipe", gone % "/dev/stdout", 1, game)
    if session.output("pipe") != "# vesk-sim --seed 1\n":
        problems.append("pipe: head printed %r" % session.output("pipe"))

    # A FIFO whose reader takes the first lines, then leaves.
    fifo = os.path.join(folder, "read.fifo")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    game = session.start([tools.veskgame, "--seed", "1", "--record", fifo], "fifo")
    taken = []

    def two_lines():
        try:
            taken.append(os.read(reader, 65536))
        except BlockingIOError:
            pass
        return b"".join(taken).count(b"\n") >= 2

    wait_for("the FIFO's first lines", two_lines)
    os.close(reader)
    play_until_stopped("fifo", game)
    one_line("fifo", gone % re.escape(fifo), 1, game)
    text = b"".join(taken).decode()
    if not text.startswith("# vesk-sim --seed 1\n# veskgame ") or not text.endswith("\n"):
        problems.append("fifo: the reader took %r" % text)

    # A replay plays what its file held when it started: lines appended
    # during the play (one a replay refuses) are not played.
    script = os.path.join(folder, "appended.vsim")
    played = "# vesk-sim --seed 1\nclick BeginnerLabel\necho appending\nwait 3000\nstatus\necho end of replay\n"
    with open(script, "w", encoding="utf-8") as out:
        out.write(played)
    wanted = tools.simulate(1, played)
    game = session.start([tools.veskgame, "--replay", script, "--speed", "2"], "appended")
    window = session.wait_window(exact(tools.caption()), game)
    wait_for("the replay to start", lambda: "appending\n" in session.output("appended"))
    with open(script, "a", encoding="utf-8") as out:
        out.write("set Vesk.Left 100\necho appended\n")
    if "end of replay" in session.output("appended"):
        problems.append("appended: the replay ended before the lines were appended; the test needs a longer wait")
    wait_for("the replay to finish", lambda: replay_done(game, session.output("appended")))
    session.close(window)
    wait_for("the appended replay to end", lambda: game.poll() is not None)
    if session.output("appended") != wanted or game.returncode != 0 or session.errors("appended").strip():
        problems.append(
            "appended: exit %s, printed %r, errors %r; vesk-sim printed %r"
            % (game.returncode, session.output("appended"), session.errors("appended"), wanted)
        )

    # A last line without its line feed plays as vesk-sim plays it.
    cut = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts", "cut_last_line.vsim")
    with open(cut, encoding="utf-8") as source:
        text = source.read()
    if text.endswith("\n"):
        problems.append("cut_last_line.vsim ends with a line feed")
    wanted = tools.simulate(recorded_seed(text), text)
    game = session.start([tools.veskgame, "--replay", cut, "--speed", "20"], "cut")
    window = session.wait_window(exact(tools.caption()), game)
    wait_for("the cut replay to print its last line", lambda: session.output("cut").count("\n") >= wanted.count("\n"))
    session.close(window)
    wait_for("the cut replay to end", lambda: game.poll() is not None)
    if session.output("cut") != wanted or game.returncode != 0:
        problems.append("cut: exit %s, printed %r; vesk-sim printed %r" % (game.returncode, session.output("cut"), wanted))
    if problems:
        raise Failure("\n".join(problems))


def pause_game(tools, session):
    """Level 3 paused: the ghost and the hero stand still, held keys do
    nothing, and the recording, which has no time for the pause, replays to
    the picture and the status bars the window shows."""
    start = tools.objects(SEED, "", LAYOUT)
    player = start_game(tools, session, SEED, "pause")
    player.click(client_point(start, "PasswordLabel", "PnlStart"))
    player.wait_box(PASSWORD_TITLE)
    player.answer("DancingUnderSky")
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")
    watch = SceneWatch(session, player.window)
    wait_for("the ghost to move", watch.moved)
    player.say("pauses")
    session.key("p")
    shown = []

    def steady():
        # Two grabs in a row alike: the dimmed scene is drawn and nothing moves.
        shown.append(session.grab(player.window))
        return len(shown) > 1 and not shown[-1].differences(shown[-2])

    wait_for("the paused scene", steady)
    paused = shown[-1]
    if not paused.differences(watch.first):
        raise Failure("the paused scene is not dimmed")
    recorded = player.recorded()
    # The ghost walks once a second; a held key would step on every tick.
    session.key_down("Right")
    time.sleep(2.5)
    session.key_up("Right")
    session.key("Down")
    differences = session.grab(player.window).differences(paused)
    if differences:
        raise Failure("something moved while paused: %s" % describe_differences(differences))
    player.say("goes on")
    session.key("p")
    watch.reset()
    wait_for("the ghost to move again", watch.moved)
    if re.search(r"Right|Down", player.recorded()[len(recorded) :]):
        raise Failure("keys given while paused are in the recording:\n%s" % player.recorded())
    compare_at_rest(tools, session, player, start, "pause")
    compare_status(tools, session, player)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument(
        "case", choices=["beginner", "password", "pause", "replay", "ignored", "cli", "faults", "natural", "close"]
    )
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("--script")
    parser.add_argument("--speed", default="20")
    args = parser.parse_args()
    tools = Tools(args)

    def body():
        with Session() as session:
            if args.case == "beginner":
                beginner_game(tools, session)
            elif args.case == "password":
                password_game(tools, session)
            elif args.case == "pause":
                pause_game(tools, session)
            elif args.case == "replay":
                replay(tools, session, args.script, args.speed)
            elif args.case == "ignored":
                replay_ignores_player(tools, session)
            elif args.case == "natural":
                natural_replays(tools, session)
            elif args.case == "close":
                close_during_replay(tools, session)
            elif args.case == "faults":
                faults(tools, session)
            else:
                command_line(tools, session)

    run_test(body)


if __name__ == "__main__":
    main()
