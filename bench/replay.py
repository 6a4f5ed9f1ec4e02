#!/usr/bin/env python3
"""replay.py -- a replay in the window on xcb and offscreen, run in turn.

    bench/replay.py [--runs N] [--pin X,A] [--speed S] GAME SCRIPT [LINE]

Each run is timed from the start of the program to the first line of its
standard output that holds LINE ("Final Score" unless given), then the
program is stopped. xcb runs on one private Xvfb; --pin puts Xvfb on CPU X
and the game on CPU A. Prints each side's times and the ratio of the medians.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def free_display():
    for number in range(140, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    sys.exit("replay.py: no free display")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pin", default="")
    parser.add_argument("--speed", default="1000")
    parser.add_argument("game")
    parser.add_argument("script")
    parser.add_argument("line", nargs="?", default="Final Score")
    args = parser.parse_args()
    server_cpu, game_cpu = args.pin.split(",") if args.pin else ("", "")
    pin = lambda cpu: ["taskset", "-c", cpu] if cpu else []

    display = free_display()
    server = subprocess.Popen(pin(server_cpu) + ["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24",
                                                 "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def one(platform):
        env = dict(os.environ, QT_QPA_PLATFORM=platform, DISPLAY=":%d" % display)
        begin = time.monotonic()
        game = subprocess.Popen(pin(game_cpu) + [args.game, "--replay", args.script, "--speed", args.speed],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        took = None
        for line in game.stdout:
            if args.line in line:
                took = time.monotonic() - begin
                break
        game.kill()
        game.wait()
        if took is None:
            sys.exit("replay.py: %s never printed %r" % (platform, args.line))
        return took

    times = {"xcb": [], "offscreen": []}
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists("/tmp/.X11-unix/X%d" % display):
            if time.monotonic() > deadline or server.poll() is not None:
                sys.exit("replay.py: Xvfb did not start")
            time.sleep(0.05)
        for _ in range(args.runs):
            for platform in times:
                times[platform].append(one(platform))
    finally:
        server.kill()
        server.wait()
    for platform, values in times.items():
        print("%-9s s: %s" % (platform, " ".join("%.3f" % value for value in values)))
    xcb, offscreen = statistics.median(times["xcb"]), statistics.median(times["offscreen"])
    print("median s: xcb %.3f, offscreen %.3f, xcb/offscreen %.2f" % (xcb, offscreen, xcb / offscreen))


if __name__ == "__main__":
    main()
