#!/usr/bin/env python3
"""A hero held walking off the panel costs no memory for the ground passed.

    walk_memory.py VESK_SIM WORK

The hero is held Right on the start panel, where nothing stops him, for
2,000 and then 200,000 seconds of game time (some 22 steps a second, so he
ends 44 million pixels away). The longer walk may take at most 16 MB more at
its peak (resident, as the kernel counts it for the child) than the shorter;
an index that kept a cell for every place the hero passed would need more
than a hundred. Both walks must print what vesk-sim prints for them.
"""

import os
import subprocess
import sys

SLACK_KB = 16 * 1024


def walk(sim, work, seconds):
    script = os.path.join(work, "walk%d.vsim" % seconds)
    with open(script, "w", encoding="utf-8") as out:
        out.write("# vesk-sim --seed 1\nhold Right\n")
        for _ in range(seconds):  # line by line: the peak counts this process's memory up to the start
            out.write("wait 1000\n")
        out.write("print Vesk\n")
    env = dict(os.environ)
    # Freed memory held back by a sanitizer is no memory the program keeps.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=8"]))
    process = subprocess.Popen([sim, script], env=env, stdout=subprocess.PIPE)
    out = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("vesk-sim's walk of %d s exited with %d" % (seconds, os.waitstatus_to_exitcode(status)))
    if "parent=PnlStart" not in out:
        sys.exit("the walk of %d s printed no hero on the start panel:\n%s" % (seconds, out[-500:]))
    return usage.ru_maxrss


def main():
    sim, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    short = walk(sim, work, 2000)
    long = walk(sim, work, 200000)
    print("peak resident: %d KB after 2,000 s of walking, %d KB after 200,000 s" % (short, long))
    if long > short + SLACK_KB:
        sys.exit("the long walk took %d KB more than the short one" % (long - short))


if __name__ == "__main__":
    main()
