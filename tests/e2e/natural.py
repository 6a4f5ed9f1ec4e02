"""Natural scripts: what a player gives (a menu click or a password, then
taps, holds, key-downs, waits and box answers), made against vesk-sim.

Each is drawn from a seeded generator, run through vesk-sim, and where a
box finds no answer an answer is put in right there and the script tried
again, so every script plays to its end in vesk-sim."""

import random
import re
import subprocess

from xharness import TIMEOUT, Failure

# Mostly to the right, where the start panel's and the levels' spikes and
# enemies wait, so that boxes open on the way.
KEYS = ["Right", "Right", "Right", "Down", "Left", "Up"]
PASSWORDS = ["DancingUnderSky"]
TICK = 91


def _command(rng):
    kind = rng.choice(["tap", "hold", "hold", "key", "wait"])
    key = rng.choice(KEYS)
    if kind == "tap":
        return ["tap %s" % key, "wait %d" % rng.choice([TICK, 2 * TICK, 150])]
    if kind == "hold":
        # A hold whose length is no whole number of ticks.
        return ["hold %s" % key, "wait %d" % (rng.randint(1, 6) * TICK + rng.randint(1, TICK - 1)), "release all"]
    if kind == "key":
        return ["key %s" % key]
    return ["wait %d" % rng.randint(1, 400)]


def draw(rng, seed, length):
    """The lines of one natural script."""
    if rng.random() < 0.25:
        start = ["click PasswordLabel", "reply %s" % rng.choice(PASSWORDS)]
    else:
        start = ["click %s" % rng.choice(["SinglePlayerLabel", "BeginnerLabel"])]
    lines = ["# vesk-sim --seed %d" % seed] + start
    for _ in range(length):
        lines += _command(rng)
    return lines


def made_against(sim, lines, rng):
    """The script with the answers its boxes need, as vesk-sim plays it
    (with the seed of its first line)."""
    for _ in range(60):
        result = subprocess.run(
            [sim], input=("\n".join(lines) + "\n").encode(), capture_output=True, timeout=TIMEOUT
        )
        if result.returncode == 0:
            return lines
        found = re.match(r"vesk-sim: line (\d+): no answer", result.stderr.decode(errors="replace"))
        if result.returncode != 3 or not found:
            raise Failure("vesk-sim refused a natural script: %s\n%s" % (result.stderr.decode(), "\n".join(lines)))
        # The answer right after the command that opened the box.
        at = int(found.group(1)) - 1
        lines = lines[:at] + ["boxwait %d" % rng.randint(0, 300), "reply %d" % rng.randint(1, 5)] + lines[at:]
    raise Failure("a natural script kept finding boxes without answers:\n%s" % "\n".join(lines))


def scripts(sim, count, length=16, seed=16):
    """`count` natural scripts as texts, the same on every run."""
    rng = random.Random(seed)
    made = []
    for index in range(count):
        game_seed = rng.randint(1, 99)
        lines = made_against(sim, draw(rng, game_seed, length), rng)
        made.append("\n".join(lines) + "\n")
    return made


def answered(sim, lines, seed=16):
    """The lines with the answers their boxes need, as a script's text."""
    return "\n".join(made_against(sim, lines, random.Random(seed))) + "\n"
