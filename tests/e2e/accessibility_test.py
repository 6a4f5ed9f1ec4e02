"""The game window as a screen reader reads it.

The real veskgame runs on a private X server with the accessibility bus of
a private D-Bus session (dbus-run-session, at-spi-bus-launcher), and the
test reads the window through AT-SPI as a screen reader does (pyatspi):

- the start panel's four entries are push buttons named by their captions,
  each with a press action; a mouse click in the middle of the rectangle
  the tree gives "Single player" and that button's press action record the
  same game, which enters level 1;
- after a few steps the status bars' panels are labels with the texts
  vesk-sim prints for the recording, and the item list lists the item the
  hero picked up;
- a reader listening is told of the changed statistics and the new item.

Exit status 77 (skipped) when there is no X server, no D-Bus session or
accessibility bus, or no pyatspi.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gametools import Tools, recorded_seed  # noqa: E402
from window_test import exact, start_game  # noqa: E402
from xharness import Failure, Session, Skip, run_test, stop, wait_for, _end_with_parent  # noqa: E402

SEED = 31
MENU = ["Single player", "2 players Internet", "Beginner's Level", "Enter Password"]
# From level 1's entry, four steps down and four to the right reach the Pen.
ITEM = "Pen"

# Set in the private D-Bus session this test starts itself in.
INSIDE = "VESK_A11Y_SESSION"

LAUNCHERS = (
    "/usr/libexec/at-spi-bus-launcher",
    "/usr/lib/at-spi2-core/at-spi-bus-launcher",
    "/usr/lib/x86_64-linux-gnu/at-spi2-core/at-spi-bus-launcher",
    "/usr/lib/aarch64-linux-gnu/at-spi2-core/at-spi-bus-launcher",
)


def bus_launcher():
    for path in LAUNCHERS:
        if os.access(path, os.X_OK):
            return path
    return shutil.which("at-spi-bus-launcher")


def ensure_session():
    """Runs this test again inside a D-Bus session of its own, once."""
    if os.environ.get(INSIDE):
        return
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError) as error:
        raise Skip("no pyatspi for %s (%s)" % (sys.executable, error))
    if shutil.which("dbus-run-session") is None:
        raise Skip("no accessibility bus: dbus-run-session not installed")
    if bus_launcher() is None:
        raise Skip("no accessibility bus: at-spi-bus-launcher not installed")
    env = dict(os.environ)
    env[INSIDE] = "1"
    command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    result = subprocess.run(command, env=env)
    sys.exit(result.returncode)


class Reader:
    """A screen reader's view of the game: the accessibility bus, the game's
    application on it, and what it has been told."""

    def __init__(self, session):
        self.session = session
        self.launcher = self.start_bus()
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib

        self.context = GLib.MainContext.default()
        import pyatspi

        self.pyatspi = pyatspi
        self.told = []
        self.listener = Atspi.EventListener.new(self.hear)
        for kind in ("object:property-change:accessible-name", "object:children-changed"):
            self.listener.register(kind)

    def start_bus(self):
        from gi.repository import Gio, GLib

        log = open(self.session.path("at-spi-bus.log"), "wb")
        try:
            launcher = subprocess.Popen(
                [bus_launcher(), "--launch-immediately"],
                stdout=log,
                stderr=log,
                env=self.session.environment(),
                preexec_fn=_end_with_parent,
            )
        finally:
            log.close()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def up():
            if launcher.poll() is not None:
                with open(self.session.path("at-spi-bus.log"), "rb") as source:
                    tail = source.read().decode(errors="replace").strip().splitlines()[-1:]
                ended = "at-spi-bus-launcher exited with %d" % launcher.returncode
                raise Skip("no accessibility bus: %s (%s)" % (ended, " ".join(tail)))
            reply = bus.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                GLib.Variant("(s)", ("org.a11y.Bus",)), None, Gio.DBusCallFlags.NONE, -1, None,
            )
            return reply.unpack()[0]

        wait_for("the accessibility bus", up)
        return launcher

    def close(self):
        self.listener.deregister("object:property-change:accessible-name")
        self.listener.deregister("object:children-changed")
        stop(self.launcher)

    def hear(self, event):
        # The source of an event from a game that has ended can no longer be
        # asked anything.
        from gi.repository import GLib

        try:
            event.source.clear_cache()
            role, name = event.source.get_role_name(), event.source.get_name()
        except GLib.Error:
            return
        self.told.append((event.type, role, name))

    def pump(self):
        while self.context.iteration(False):
            pass

    def window(self, title, process):
        """The game's window, once the game is on the bus and shows it (not
        that of a game before it, which the bus may list a while)."""

        def found():
            self.pump()
            desktop = self.pyatspi.Registry.getDesktop(0)
            desktop.clear_cache()
            for application in desktop:
                if application is None or application.name != "VeskGame":
                    continue
                if application.get_process_id() != process.pid:
                    continue
                for window in application:
                    if window is not None and window.name == title and window.childCount > 0:
                        return window
            return None

        return wait_for("the game's window on the accessibility bus", found)

    def children(self, node):
        self.pump()
        node.clear_cache()
        return [node.getChildAtIndex(i) for i in range(node.childCount)]

    def named(self, window, role, name):
        found = [child for child in self.children(window) if child.getRoleName() == role and child.name == name]
        return found[0] if len(found) == 1 else None

    def bars(self, window):
        """The texts of the status bars' panels, bar by bar, as vesk-sim joins them."""
        bars = [child for child in self.children(window) if child.getRoleName() == "status bar"]
        texts = []
        for bar in bars:
            panels = self.children(bar)
            roles = {panel.getRoleName() for panel in panels}
            if roles - {"label"}:
                raise Failure("a status bar holds %s, not labels" % ", ".join(sorted(roles)))
            texts.append(" | ".join(panel.name for panel in panels))
        return texts

    def items(self, window):
        lists = [child for child in self.children(window) if child.getRoleName() == "list"]
        if len(lists) != 1:
            raise Failure("the window holds %d lists, not the item list" % len(lists))
        entries = self.children(lists[0])
        roles = {entry.getRoleName() for entry in entries}
        if roles - {"list item"}:
            raise Failure("the item list holds %s, not list items" % ", ".join(sorted(roles)))
        return [entry.name for entry in entries]


def screen_middle(node):
    extents = node.queryComponent().getExtents(0)  # screen coordinates
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def commands(recording):
    """What the player did: the recording's commands but its clock and activation."""
    return [line for line in recording.splitlines() if line and not re.match(r"(#|wait |activate$|deactivate$)", line)]


def menu(reader, window):
    """The start panel's entries: push buttons by their captions, each pressable."""
    buttons = [child for child in reader.children(window) if child.getRoleName() == "push button"]
    names = sorted(button.name for button in buttons)
    if names != sorted(MENU):
        raise Failure("the start panel's push buttons are %r, not %r" % (names, sorted(MENU)))
    for button in buttons:
        action = button.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
        if actions != ["Press"]:
            raise Failure("the button %r has the actions %r" % (button.name, actions))
    return {button.name: button for button in buttons}


def bars_as_recorded(tools, reader, window, seed, player):
    """Waits until the status bars read what vesk-sim prints for the
    recording (the game may not have written its last tick yet); returns
    vesk-sim's status lines."""
    seen = {}

    def alike():
        status = tools.status(seed, player.recorded())
        seen["status"], seen["shown"] = status, reader.bars(window)
        return status if seen["shown"] == [status[0][len("status: ") :], status[1][len("enemy: ") :]] else None

    try:
        return wait_for("the status bars to read what vesk-sim prints", alike)
    except Failure:
        raise Failure(
            "the status bars read\n%s\nvesk-sim prints\n%s"
            % ("\n".join(seen.get("shown", [])), "\n".join(seen.get("status", [])))
        )


def accessible_game(tools, session):
    reader = Reader(session)
    try:
        title = tools.caption()

        # A mouse click in the middle of the button the tree gives.
        clicked = start_game(tools, session, SEED, "clicked")
        window = reader.window(title, session.processes[-1])
        point = screen_middle(menu(reader, window)["Single player"])
        clicked.say("clicks at %d,%d on the screen" % point)
        session.x("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1")
        clicked.wait_recorded("the click", r"^click ")
        by_mouse = clicked.recorded()
        session.stop_all()
        session.wait_no_window(exact(title))

        # The same button pressed through its action.
        pressed = start_game(tools, session, SEED, "pressed")
        window = reader.window(title, session.processes[-1])
        buttons = menu(reader, window)
        pressed.say("presses 'Single player' through its action")
        buttons["Single player"].queryAction().doAction(0)
        pressed.wait_recorded("the press", r"^click ")
        by_action = pressed.recorded()
        if commands(by_action) != commands(by_mouse):
            raise Failure("the press recorded %r, the click %r" % (commands(by_action), commands(by_mouse)))
        seed = recorded_seed(by_action)
        after_click = tools.status(seed, by_mouse)
        if tools.status(seed, by_action) != after_click or after_click[3] != "panel: PnlVeskWorld":
            raise Failure("after the press vesk-sim shows\n%s\nafter the click\n%s" % (
                "\n".join(tools.status(seed, by_action)), "\n".join(after_click)))
        wait_for("the start panel's buttons to go", lambda: not [
            child for child in reader.children(window) if child.getRoleName() == "push button"])

        # Taps down, then to the right onto the Pen: after each one the
        # status bars read what vesk-sim prints of the recording. The
        # first step writes the score (a change the window follows alone),
        # the Pen goes from the scene (one it describes anew). A tap held
        # past a tick of the clock takes a step more; the recording says
        # where the hero is.
        told_before = len(reader.told)

        def tap(key):
            presses = pressed.count_recorded(r"^key ")
            pressed.say("taps %s" % key)
            session.key(key)
            wait_for("the key to be recorded", lambda: pressed.count_recorded(r"^key ") > presses)
            return bars_as_recorded(tools, reader, window, seed, pressed)

        for _ in range(6):
            tap("Down")
            top = int(tools.objects(seed, pressed.recorded(), ["Vesk"])["Vesk"]["rect"].split(",")[1])
            if top >= 58:
                break
        for _ in range(6):
            status = tap("Right")
            if status[2] != "items:":
                break
        if status[2] != "items: " + ITEM or "Attack: 3" not in status[0]:
            raise Failure("the steps did not reach the %s:\n%s" % (ITEM, "\n".join(status)))
        items = reader.items(window)
        if items != [ITEM]:
            raise Failure("the item list reads %r, not %r" % (items, [ITEM]))

        # What a listening reader was told meanwhile.
        def told(kind, role, name):
            reader.pump()
            return any(t[0].startswith(kind) and t[1] == role and t[2] == name for t in reader.told[told_before:])

        for kind, role, name in (
            ("object:property-change:accessible-name", "label", "Score: 0"),
            ("object:property-change:accessible-name", "label", "Attack: 3"),
            ("object:children-changed:add", "list", ""),
        ):
            try:
                wait_for("the reader to be told of %s %r" % (role, name), lambda: told(kind, role, name))
            except Failure:
                raise Failure("no %s of the %s %r among %r" % (kind, role, name, reader.told[told_before:]))
    finally:
        reader.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["reader"])
    parser.add_argument("--veskgame", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--levels", required=True)
    args = parser.parse_args()
    tools = Tools(args)

    def body():
        ensure_session()
        with Session() as session:
            # Qt speaks to the accessibility bus only when asked to, or when
            # the desktop says a reader runs; here there is no desktop.
            os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            accessible_game(tools, session)

    run_test(body)


if __name__ == "__main__":
    main()
