#!/usr/bin/env python3
"""A game left during play, kept, and continued in a fresh start; a new
game in place of the one under way.

    saved_game_test.py {saved,new} --veskgame BIN --sim BIN --snapshot BIN --levels DIR

saved:
A game recorded with --record reaches level 3 (the password box answered,
the ghost on the move) and is left with Ctrl+Q: the kept game is the
recording itself. `--continue --record` hands it back where it was left:
its recording starts with the kept game, the window draws what
vesk-snapshot draws of it while the player plays on, and closing the
window keeps the whole; its replay prints vesk-sim's status of it and
keeps nothing. A game left on the start panel keeps nothing, a kept
game of another description is refused with one line, and a game that
cannot be kept says so once.

new: Ctrl+N on the start panel starts the program afresh at once, with
another seed: the recording in progress ends there, said in one line, and
replays in vesk-sim. During play it asks first: No plays on, Yes starts
afresh again, and neither keeps a game.
"""

import argparse
import os
import shutil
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


def to_level3(player, start):
    player.click(client_point(start, "PasswordLabel", "PnlStart"))
    player.wait_box(PASSWORD_TITLE)
    player.answer("DancingUnderSky")
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")


def left_in_level3(tools, session, start):
    player = start_game(tools, session, SEED, "first")
    to_level3(player, start)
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


def arguments_of(process):
    """The process's command line, as it was last started."""
    try:
        with open("/proc/%d/cmdline" % process.pid, "rb") as source:
            return source.read().decode().split("\0")[:-1]
    except OSError:
        return None


def started_afresh(session, tools, process, before):
    """Waits for the process to start again with other arguments and show
    its window; gives the seed it was started with."""

    def restarted():
        if process.poll() is not None:
            raise Failure("the game exited with %d instead of starting afresh" % process.returncode)
        now = arguments_of(process)
        return now if now and now != before else None

    arguments = wait_for("the game to start afresh", restarted)
    if "--record" in arguments or "--seed" not in arguments:
        raise Failure("a new game started with %r" % arguments)
    return session.wait_window(exact(tools.caption()), process), arguments


def new_game(tools, session):
    start = tools.objects(SEED, "", LAYOUT)
    player = start_game(tools, session, SEED, "renewed")
    game = game_of(session, "renewed")
    player.say("asks for a new game on the start panel")
    launched = arguments_of(game)
    session.key("ctrl+n")
    window, first = started_afresh(session, tools, game, launched)
    if first[first.index("--seed") + 1] == str(SEED):
        raise Failure("the new game has the old game's seed")
    said = [line for line in session.errors("renewed").splitlines() if line.startswith("veskgame:")]
    if said != ["veskgame: the recording into %s ends here: a new game begins" % player.recording]:
        raise Failure("starting afresh said %r" % said)
    ended_recording = player.recorded()
    tools.status(SEED, ended_recording)

    player = Player(session, window, player.recording)
    player.take_focus_back()
    to_level3(player, start)
    player.say("asks for a new game during play, and says No")
    session.key("ctrl+n")
    player.wait_box(MESSAGE_TITLE)
    player.close_box("Return")
    if arguments_of(game) != first or window not in session.windows_named(exact(tools.caption())):
        raise Failure("No left the game")
    player.say("asks again, and says Yes")
    session.key("ctrl+n")
    player.wait_box(MESSAGE_TITLE)
    session.key("alt+y")
    _, third = started_afresh(session, tools, game, first)
    if third[third.index("--seed") + 1] == first[first.index("--seed") + 1]:
        raise Failure("the third game has the second game's seed")
    if player.recorded() != ended_recording:
        raise Failure("the ended recording went on")
    if os.path.exists(saved_path(session)):
        raise Failure("a game left for a new one was kept")


def not_kept(tools, session, start):
    """A folder where the game is kept: the player is told once, in a box
    and on stderr, and the folder stays."""
    session.stop_all()
    os.remove(saved_path(session))
    os.mkdir(saved_path(session))
    # The password told before would be offered as the player types.
    shutil.rmtree(os.path.join(session.folder, "config"))
    player = start_game(tools, session, SEED, "unkept")
    to_level3(player, start)
    player.hold_until_recorded("Down", r"^hold Down$")
    player.say("quits with Ctrl+Q")
    session.key("ctrl+q")
    game = game_of(session, "unkept")

    def told():
        boxes = [w for w in session.windows_named(exact(MESSAGE_TITLE)) if w != player.window]
        return boxes[0] if boxes else None

    try:
        box = wait_for("the box that says the game was not kept", told)
    except Failure:
        state = "ran on" if game.poll() is None else "exited with %d" % game.returncode
        raise Failure("no box told it; the game %s and said %r" % (state, session.errors("unkept")))
    session.focus(box)
    session.key("Return")
    if ended(game, "the game to end once told") != 0:
        raise Failure("the game that could not be kept exited with %d" % game.returncode)
    said = [line for line in session.errors("unkept").splitlines() if line.startswith("veskgame:")]
    if len(said) != 1 or "could not be kept" not in said[0]:
        raise Failure("a game that could not be kept said %r" % said)
    if not os.path.isdir(saved_path(session)):
        raise Failure("the folder in the kept game's place was changed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["saved", "new"])
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--levels", required=True)
    args = parser.parse_args()
    tools = Tools(args)

    def body():
        with Session() as session:
            if args.case == "new":
                new_game(tools, session)
                return
            start = tools.objects(SEED, "", LAYOUT)
            left_on_start_panel(tools, session)
            kept = left_in_level3(tools, session, start)
            whole = continued(tools, session, start, kept)
            refused(tools, session, whole)
            not_kept(tools, session, start)

    run_test(body)


if __name__ == "__main__":
    main()
