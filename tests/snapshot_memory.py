#!/usr/bin/env python3
"""vesk-snapshot's memory does not grow with what the script prints.

    snapshot_memory.py VESK_SNAPSHOT WORK

A script of 1,000 `dump` lines and one of 10,000 (each dump prints some
126 KB) are drawn; the longer may take at most 100 MB more at its peak
(resident, as the kernel counts it for the child) than the shorter. A
program that kept what the script printed would need more than a
gigabyte more. Both pictures must be the same.
"""

import os
import subprocess
import sys

SLACK_KB = 100 * 1024


def peak_kb(snapshot, work, lines):
    script = os.path.join(work, "dumps%d.vsim" % lines)
    with open(script, "w", encoding="utf-8") as out:
        out.write("# vesk-sim --seed 1\nclick BeginnerLabel\n" + "dump\n" * lines)
    picture = os.path.join(work, "dumps%d.png" % lines)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    # Freed memory held back by a sanitizer is no memory the program keeps.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=8"]))
    process = subprocess.Popen([snapshot, script, picture], env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("vesk-snapshot of %d dumps exited with %d" % (lines, process.returncode))
    with open(picture, "rb") as source:
        return usage.ru_maxrss, source.read()


def main():
    snapshot, work = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(work, "runtime"), mode=0o700, exist_ok=True)
    short, short_picture = peak_kb(snapshot, work, 1000)
    long, long_picture = peak_kb(snapshot, work, 10000)
    print("peak resident: %d KB for 1,000 dumps, %d KB for 10,000" % (short, long))
    if long_picture != short_picture:
        sys.exit("the pictures differ")
    if long > short + SLACK_KB:
        sys.exit("10,000 dumps took %d KB more than 1,000" % (long - short))


if __name__ == "__main__":
    main()
