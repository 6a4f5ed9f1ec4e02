#!/usr/bin/env python3
"""The real program's kept files (scores, settings) under what the machine
does to them, on Qt's offscreen platform.

    kept_files_test.py --veskgame BIN --script walkthrough.vsim --expected walkthrough.out [--rounds N]

A table of cases, each with the line the program says, its exit status and
the state of the files afterwards: FIFOs and /dev/zero in place of the
files (the program must return, not block), files over 1 MiB, relative XDG
paths, no HOME, two corrupt settings files in turn, a folder that cannot be
written; then three games on one data folder ending together, many times,
keep three rows. A game is the walkthrough replayed at speed 1000 with the
test's switch that enters its score.
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30
MIB = 1 << 20


class Failure(Exception):
    pass


class Home:
    """A home folder of its own for one case, with the XDG folders in it."""

    def __init__(self, top, name):
        self.root = os.path.join(top, name)
        self.data = os.path.join(self.root, "data", "veskgame")
        self.config = os.path.join(self.root, "config", "veskgame")
        self.cwd = os.path.join(self.root, "cwd")
        self.run = os.path.join(self.root, "run")
        for folder in (self.data, self.config, self.cwd):
            os.makedirs(folder)
        os.makedirs(self.run, mode=0o700)
        self.scores = os.path.join(self.data, "scores")
        self.conf = os.path.join(self.config, "veskgame.conf")

    def environment(self, **changes):
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME")}
        env.update(QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.run, HOME=self.root,
                   XDG_DATA_HOME=os.path.dirname(self.data), XDG_CONFIG_HOME=os.path.dirname(self.config))
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env


def said(err):
    """The program's own lines on stderr (Qt's plugin notes left out)."""
    return [line for line in err.splitlines() if line.startswith("veskgame:")]


def run_tool(args, home, option, **changes):
    try:
        result = subprocess.run([args.veskgame, option], capture_output=True, timeout=TIMEOUT, cwd=home.cwd,
                                env=home.environment(**changes), stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise Failure("veskgame %s did not return in %d s" % (option, TIMEOUT))
    return result.returncode, result.stdout.decode(), said(result.stderr.decode())


def start_game(args, home, name, **changes):
    out = open(os.path.join(home.root, name + ".out"), "wb")
    err = open(os.path.join(home.root, name + ".err"), "wb")
    game = subprocess.Popen([args.veskgame, "--replay", args.script, "--speed", "1000", "--replay-enters-scores"],
                            stdout=out, stderr=err, stdin=subprocess.DEVNULL, cwd=home.cwd,
                            env=home.environment(**changes))
    game.files = (out, err, name)
    return game


def finish_games(home, games):
    """Waits for every game to reach its final score, then ends them; their outputs."""
    outputs = []
    deadline = time.monotonic() + TIMEOUT * 4
    for game in games:
        out, err, name = game.files
        path = os.path.join(home.root, name + ".out")
        while "Final Score of" not in open(path, errors="replace").read():
            if game.poll() is not None or time.monotonic() > deadline:
                game.kill()
                raise Failure("%s ended or stalled before its final score (status %s):\n%s"
                              % (name, game.poll(), open(os.path.join(home.root, name + ".err")).read()))
            time.sleep(0.02)
    for game in games:
        game.terminate()
        game.wait(timeout=TIMEOUT)
        out, err, name = game.files
        out.close()
        err.close()
        outputs.append((open(os.path.join(home.root, name + ".out"), errors="replace").read(),
                        said(open(os.path.join(home.root, name + ".err"), errors="replace").read())))
    return outputs


def play(args, home, **changes):
    return finish_games(home, [start_game(args, home, "game", **changes)])[0]


def errors(out):
    return [line for line in out.splitlines() if line.startswith("error:")]


def listing(folder):
    return sorted(os.listdir(folder))


def expect(what, got, wanted):
    if got != wanted:
        raise Failure("%s:\n  got    %r\n  wanted %r" % (what, got, wanted))


def expect_lines(what, lines, patterns):
    if len(lines) != len(patterns) or not all(re.fullmatch(p, l) for p, l in zip(patterns, lines)):
        raise Failure("%s: the lines are\n  %s\nnot\n  %s" % (what, "\n  ".join(lines), "\n  ".join(patterns)))


def link_to(target):
    return lambda path: os.symlink(target, path)


def fill(size, head):
    def make(path):
        with open(path, "wb") as out:
            out.write(head + b"\n" * (size - len(head)))
    return make


def kind(path):
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return "link to " + os.readlink(path)
    return "FIFO" if stat.S_ISFIFO(mode) else "file" if stat.S_ISREG(mode) else "other"


# ---- The table ------------------------------------------------------------------------

def odd_file_cases():
    """Files that are no files: named, left as they are, the program returns."""
    for what, make, named, left in (("a FIFO", os.mkfifo, "a FIFO", "FIFO"),
                                    ("a link to /dev/zero", link_to("/dev/zero"), "a character device",
                                     "link to /dev/zero")):
        yield ("%s for the scores" % what, "scores", make, named, left)
        yield ("%s for the settings" % what, "conf", make, named, left)


def check_odd_files(args, top, score):
    for number, (what, which, make, named, left) in enumerate(odd_file_cases()):
        home = Home(top, "odd%d" % number)
        path = home.scores if which == "scores" else home.conf
        make(path)
        option = "--scores" if which == "scores" else "--passwords"
        status, out, lines = run_tool(args, home, option)
        expect(what + ": status", status, 0)
        expect(what + ": printed", out, "No scores yet.\n" if which == "scores" else "")
        end = "the scores are not kept" if which == "scores" else "using the default settings"
        expect_lines(what, lines, [re.escape("veskgame: %s is %s, not a file; %s" % (path, named, end))])
        # A game: the score that cannot be kept is told in the window, once.
        out, lines = play(args, home)
        expect_lines(what + " in a game", lines, [re.escape("veskgame: %s is %s, not a file; %s" % (path, named, end))])
        wanted = ["error: Your score of %d cannot be kept: %s is %s, not a file." % (score, path, named)] \
            if which == "scores" else []
        expect(what + ": told in the window", errors(out), wanted)
        expect(what + ": left as it was", kind(path), left)
        expect(what + ": nothing beside it", listing(os.path.dirname(path)), [os.path.basename(path)])


def check_large_files(args, top):
    for which, head, option in (("scores", b"veskgame scores 1\n", "--scores"),
                                ("conf", b"[passwords]\ntold=a\n", "--passwords")):
        what = "a %s of 1 MiB and a byte" % which
        home = Home(top, "large-" + which)
        path = home.scores if which == "scores" else home.conf
        fill(MIB + 1, head)(path)
        status, out, lines = run_tool(args, home, option)
        expect(what + ": status", status, 0)
        expect(what + ": printed", out, "No scores yet.\n" if which == "scores" else "")
        if which == "scores":
            pattern = re.escape("veskgame: %s is larger than 1 MiB; kept as %s.corrupt-" % (path, path)) + r"\d{14}"
        else:
            pattern = re.escape("veskgame: %s is larger than 1 MiB (kept as %s.corrupt); using the default settings"
                                % (path, path))
        expect_lines(what, lines, [pattern])
        kept = [name for name in listing(os.path.dirname(path)) if ".corrupt" in name]
        expect(what + ": set aside", len(kept), 1)
        expect(what + ": set aside whole", os.path.getsize(os.path.join(os.path.dirname(path), kept[0])), MIB + 1)
        expect(what + ": gone from its place", os.path.exists(path), False)


def check_two_corrupt_confs(args, top):
    home = Home(top, "corrupt")
    texts = ["[window\nscale=2\n", "[window]\nscale=banana\n"]
    for text in texts:
        with open(home.conf, "w") as out:
            out.write(text)
        status, out, lines = run_tool(args, home, "--passwords")
        expect("a corrupt conf: status", status, 0)
        expect_lines("a corrupt conf", lines, [re.escape("veskgame: %s is corrupt (kept as " % home.conf) + r".*\); "
                                                         r"using the default settings"])
    kept = {name: open(os.path.join(home.config, name)).read() for name in listing(home.config)
            if name != "veskgame.lock"}
    expect("two corrupt confs in turn", kept, {"veskgame.conf.corrupt": texts[0], "veskgame.conf.corrupt.2": texts[1]})


def check_paths(args, top, score):
    # Relative XDG paths are ignored: the files go under $HOME, none under the current folder.
    home = Home(top, "relative")
    os.makedirs(os.path.join(home.root, ".config", "veskgame"))
    with open(os.path.join(home.root, ".config", "veskgame", "veskgame.conf"), "w") as out:
        out.write("[passwords]\ntold=NearlyHadIt\n")
    os.makedirs(os.path.join(home.cwd, "config", "veskgame"))
    with open(os.path.join(home.cwd, "config", "veskgame", "veskgame.conf"), "w") as out:
        out.write("[passwords]\ntold=FromTheCurrentFolder\n")
    relative = dict(XDG_DATA_HOME="data", XDG_CONFIG_HOME="config")
    status, out, lines = run_tool(args, home, "--passwords", **relative)
    expect("relative XDG paths: --passwords", (status, out, lines), (0, "NearlyHadIt\n", []))
    out, lines = play(args, home, **relative)
    expect("relative XDG paths: a game's lines", (errors(out), lines), ([], []))
    table = open(os.path.join(home.root, ".local", "share", "veskgame", "scores")).read()
    expect("relative XDG paths: the table under $HOME", len(table.splitlines()), 2)
    expect("relative XDG paths: the current folder", listing(home.cwd), ["config"])

    # No HOME, no XDG: one line, nothing kept anywhere, the player told.
    home = Home(top, "nohome")
    roots = ["/.config/veskgame", "/.local/share/veskgame"]
    before = [os.path.exists(root) and listing(root) for root in roots]
    nothing = dict(HOME=None, XDG_DATA_HOME=None, XDG_CONFIG_HOME=None)
    out, lines = play(args, home, **nothing)
    expect_lines("no HOME", lines, [re.escape("veskgame: no home folder (HOME) and no XDG_CONFIG_HOME or "
                                              "XDG_DATA_HOME that is an absolute path; nothing is kept")])
    expect("no HOME: told in the window", errors(out),
           ["error: Your score of %d cannot be kept: there is no folder to keep it in." % score])
    expect("no HOME: nothing written", ([os.path.exists(root) and listing(root) for root in roots], listing(home.cwd)),
           (before, []))


def check_unwritable(args, top, score):
    home = Home(top, "unwritable")
    if os.geteuid() == 0:
        # Root writes into any folder; a folder where the lock must be stops it too.
        os.makedirs(os.path.join(home.data, "veskgame.lock"))
        why = "cannot lock %s/veskgame.lock: Is a directory" % home.data
    else:
        os.chmod(home.data, 0o555)
        why = "cannot lock %s/veskgame.lock: Permission denied" % home.data
    try:
        out, lines = play(args, home)
    finally:
        os.chmod(home.data, 0o755)
    expect_lines("a folder that cannot be written", lines, [re.escape("veskgame: " + why)])
    expect("a folder that cannot be written: told in the window", errors(out),
           ["error: Your score of %d cannot be kept: %s." % (score, why)])
    expect("a folder that cannot be written: no table", os.path.exists(home.scores), False)


def check_together(args, top, score, rounds):
    for round_ in range(rounds):
        home = Home(top, "together%d" % round_)
        games = [start_game(args, home, "game%d" % i) for i in range(3)]
        outputs = finish_games(home, games)
        for out, lines in outputs:
            expect("three games at once: lines", (errors(out), lines), ([], []))
        rows = open(home.scores).read().splitlines()
        expect("three games at once, round %d: the table" % (round_ + 1), rows[1:],
               ["%d\tLevel 5\t%s" % (score, rows[1].split("\t")[2])] * 3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--rounds", type=int, default=12)
    args = parser.parse_args()
    score = int(re.search(r"^message: Final Score of (\d+)$", open(args.expected).read(), re.M).group(1))
    top = tempfile.mkdtemp(prefix="vesk-kept-")
    try:
        check_odd_files(args, top, score)
        check_large_files(args, top)
        check_two_corrupt_confs(args, top)
        check_paths(args, top, score)
        check_unwritable(args, top, score)
        check_together(args, top, score, args.rounds)
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        print("(the folders are kept in %s)" % top)
        return 1
    shutil.rmtree(top, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
