#!/usr/bin/env python3
"""A game left during play, kept, and continued in a fresh start.

    saved_game_test.py --veskgame BIN --sim BIN --snapshot BIN --levels DIR

A game recorded with --record reaches level 3 (the password box answered,
the ghost on the move) and is left with Ctrl+Q: the kept game is the
recording itself. `--continue --record` hands it back where it was left:
its recording starts with the kept game, the window draws what
vesk-snapshot draws of it while the player plays on, and closing the
window keeps the whole; its replay prints vesk-sim's status of it and
keeps nothing. A game left on the start panel keeps nothing, and a kept
game of another description is refused with one line.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gametools import Tools, client_point  # noqa: E402
from window_test import (  # noqa: E402
    LAYOUT,
    MESSAGE_TITLE,
    PASSWORD_TITLE,
    SEED,
    Player,
    SceneWatch,
    compare_at_rest,
    compare_status,
    exact,
    start_game,
)
from xharness import Failure, Session, run_test, wait_for  # noqa: E402


def saved_path(session):
    return os.path.join(session.folder, "data", "veskgame", "save.vsim")


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def ended(process, what):
    wait_for(what, lambda: process.poll() is not None)
    return process.returncode


def game_of(session, name):
    return next(p for p in session.processes if getattr(p, "name", None) == name)


def left_on_start_panel(tools, session):
    game = session.start([tools.veskgame, "--seed", str(SEED)], "idle")
    window = session.wait_window(exact(tools.caption()), game)
    session.close(window)
    if ended(game, "the game on the start panel to end") != 0:
        raise Failure("the game left on the start panel exited with %d" % game.returncode)
    if os.path.exists(saved_path(session)):
        raise Failure("a game left on the start panel was kept")


def left_in_level3(tools, session, start):
    player = start_game(tools, session, SEED, "first")
    player.click(client_point(start, "PasswordLabel", "PnlStart"))
    player.wait_box(PASSWORD_TITLE)
    player.answer("DancingUnderSky")
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")
    watch = SceneWatch(session, player.window)
    wait_for("the ghost to move", watch.moved)
    player.hold_until_recorded("Down", r"^hold Down$")
    player.say("quits with Ctrl+Q")
    session.key("ctrl+q")
    if ended(game_of(session, "first"), "the game to end on Ctrl+Q") != 0:
        raise Failure("the game left with Ctrl+Q exited with %d" % game_of(session, "first").returncode)
    kept = read(saved_path(session))
    if kept != player.recorded():
        raise Failure("the kept game is not its recording:\n%s\n---\n%s" % (kept, player.recorded()))
    return kept


def continued(tools, session, start, kept):
    recording = session.path("continued.vsim")
    game = session.start([tools.veskgame, "--continue", "--record", recording], "continued")
    window = session.wait_window(exact(tools.caption()), game)
    player = Player(session, window, recording)
    head = kept + "release all\n"
    wait_for("the continued game's recording", lambda: os.path.exists(recording) and player.recorded().startswith(head))
    player.take_focus_back()
    # The first game held only Down: a held Right is the continued game's.
    player.hold_until_recorded("Right", r"^hold Right$")
    compare_at_rest(tools, session, player, start, "continued")
    after = tools.objects(SEED, player.recorded(), ["Vesk"])
    if after["Vesk"]["parent"] != "PnlLev3":
        raise Failure("the continued game is not on level 3: %r" % after)
    player.say("closes the window")
    session.close(window)
    if ended(game, "the continued game to end on closing") != 0:
        raise Failure("the continued game exited with %d" % game.returncode)
    whole = read(saved_path(session))
    if whole != player.recorded():
        raise Failure("the kept game is not the continued game's recording:\n%s\n---\n%s" % (whole, player.recorded()))
    compare_status(tools, session, player)
    if read(saved_path(session)) != whole:
        raise Failure("a replay changed the kept game")
    return whole


def refused(tools, session, whole):
    lines = whole.split("\n")
    if not lines[1].startswith("# veskgame ") or " description " not in lines[1]:
        raise Failure("the kept game's second line names no description: %r" % lines[1])
    lines[1] = lines[1].rsplit(" ", 1)[0] + " 0123456789abcdef"
    other = "\n".join(lines)
    with open(saved_path(session), "w", encoding="utf-8") as out:
        out.write(other)
    game = session.start([tools.veskgame, "--continue"], "refused")
    if ended(game, "the refused game to end") != 2:
        raise Failure("a kept game of another description exited with %d" % game.returncode)
    said = [line for line in session.errors("refused").splitlines() if line.startswith("veskgame:")]
    if len(said) != 1:
        raise Failure("a kept game of another description said %r" % said)
    if read(saved_path(session)) != other:
        raise Failure("the refused game's file was changed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--levels", required=True)
    args = parser.parse_args()
    tools = Tools(args)

    def body():
        with Session() as session:
            start = tools.objects(SEED, "", LAYOUT)
            left_on_start_panel(tools, session)
            kept = left_in_level3(tools, session, start)
            whole = continued(tools, session, start, kept)
            refused(tools, session, whole)

    run_test(body)


if __name__ == "__main__":
    main()
