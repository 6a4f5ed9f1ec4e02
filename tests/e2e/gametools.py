"""The game's own tools, as the window tests use them.

vesk-sim answers where things are (a label's rectangle, the secret number of
a pair of spikes for a seed) and what a script leads to (`status`);
vesk-snapshot draws the picture a script leads to.
"""

import os
import re
import subprocess

from xharness import TIMEOUT, Failure, read_png


class Tools:
    def __init__(self, args):
        self.veskgame = args.veskgame
        self.sim = args.sim
        self.snapshot = args.snapshot
        self.levels = args.levels

    def caption(self):
        """The main window's title, from the description of the window."""
        with open(os.path.join(self.levels, "Form1.yaml"), encoding="utf-8") as source:
            for line in source:
                if line.startswith("window:"):
                    found = re.search(r'Caption: "((?:[^"\\]|\\.)*)"', line)
                    if found:
                        return found.group(1)
        raise Failure("no caption for the window in Form1.yaml")

    def simulate(self, seed, script):
        """vesk-sim's transcript of a script given as text."""
        result = subprocess.run(
            [self.sim, "--seed", str(seed)],
            input=script.encode(),
            capture_output=True,
            timeout=TIMEOUT,
        )
        if result.returncode != 0:
            raise Failure(
                "vesk-sim exited with %d on the script:\n%s\n%s"
                % (result.returncode, script, result.stderr.decode(errors="replace"))
            )
        return result.stdout.decode()

    def objects(self, seed, script, names):
        """The object lines of `names` after the script, as dictionaries."""
        lines = self.simulate(seed, script + "\nprint %s\n" % " ".join(names)).splitlines()[-len(names) :]
        found = {}
        for line in lines:
            name, _, rest = line.partition(" ")
            if rest == "gone":
                found[name] = {}
                continue
            pairs = dict(re.findall(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)', rest))
            found[name] = pairs
        for name in names:
            if name not in found:
                raise Failure("vesk-sim printed no line for %s" % name)
        return found

    def status(self, seed, script):
        """The five lines `status` prints at the end of the script."""
        lines = self.simulate(seed, script + "\nstatus\n").splitlines()
        return lines[-5:]

    def picture(self, seed, script_path, out_path):
        """vesk-snapshot's picture of the script's end state."""
        command = [self.snapshot] + (["--seed", str(seed)] if seed is not None else []) + [script_path, out_path]
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run(command, capture_output=True, env=env, timeout=TIMEOUT)
        if result.returncode != 0:
            raise Failure(
                "vesk-snapshot exited with %d: %s" % (result.returncode, result.stderr.decode(errors="replace"))
            )
        return read_png(out_path)


def rectangle(pairs):
    left, top, width, height = (int(v) for v in pairs["rect"].split(","))
    return left, top, width, height


def client_point(objects, label, panel):
    """The middle of a label on a panel, in the window's client pixels."""
    left, top, width, height = rectangle(objects[label])
    panel_left, panel_top, _, _ = rectangle(objects[panel])
    return panel_left + left + width // 2, panel_top + top + height // 2


def recorded_seed(text):
    """The seed a recording names on its first line."""
    first = text.split("\n", 1)[0]
    found = re.fullmatch(r"# vesk-sim --seed (-?\d+)", first.strip())
    if not found:
        raise Failure("the recording does not start with '# vesk-sim --seed N': %r" % first)
    return int(found.group(1))


def status_bar_height(objects):
    """The height of the two status bars at the top of the window."""
    return sum(rectangle(objects[name])[3] for name in ("StatusBar1", "StatusEnemy1"))
