"""Drives the real game window on a private X server.

A Session starts its own Xvfb (the server picks a free display and reports
it), runs programs on it, drives them with xdotool and grabs windows with
xwd. Pictures are compared as lists of RGB rows, read by the small PNG and
XWD readers below, so nothing beyond Python's standard library is needed.

Every wait is a condition polled until a deadline, never a fixed sleep, so
a loaded machine only makes the tests slower.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# ctest reads this exit status as "skipped".
SKIP = 77

# A condition that is not met within this many seconds fails the test.
TIMEOUT = float(os.environ.get("VESK_E2E_TIMEOUT", "30"))


def _end_with_parent():
    # Linux: the X server and the programs end with the test, also when
    # the test itself is killed (a ctest timeout).
    try:
        import ctypes
        import signal

        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class Skip(Exception):
    """The environment cannot run the test (no X server, no tool)."""


class Failure(Exception):
    """The game did not do what the test expects."""


def run_test(body):
    """Runs body(), mapping the outcome onto an exit status for ctest."""
    try:
        body()
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        sys.exit(SKIP)
    except Failure as fault:
        print("FAILED: %s" % fault)
        sys.exit(1)
    print("passed")
    sys.exit(0)


def wait_for(what, condition, timeout=None):
    """Polls condition() until it returns something true; returns that."""
    deadline = time.monotonic() + (timeout or TIMEOUT)
    delay = 0.01
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s" % what)
        time.sleep(delay)
        delay = min(delay * 2, 0.1)


# ---- Pictures ---------------------------------------------------------------


class Picture:
    """An RGB picture: rows of (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def crop(self, left, top, width, height):
        return Picture(width, height, [row[left : left + width] for row in self.rows[top : top + height]])

    def differences(self, other):
        """The pixels where the two pictures differ, as (x, y, mine, theirs)."""
        if (self.width, self.height) != (other.width, other.height):
            raise Failure(
                "pictures differ in size: %dx%d and %dx%d" % (self.width, self.height, other.width, other.height)
            )
        found = []
        for y, (mine, theirs) in enumerate(zip(self.rows, other.rows)):
            if mine == theirs:
                continue
            for x, (a, b) in enumerate(zip(mine, theirs)):
                if a != b:
                    found.append((x, y, a, b))
        return found

    def write_png(self, path):
        """Saves the picture, for looking at a failure."""
        raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in self.rows)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw)))
            out.write(chunk(b"IEND", b""))


def _unfilter_png(raw, width, height, channels):
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    offset = 0
    for _ in range(height):
        kind = raw[offset]
        line = bytearray(raw[offset + 1 : offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise Failure("PNG row filter %d unknown" % kind)
        rows.append(line)
        previous = line
    return rows


def read_png(path):
    """Reads an 8-bit RGB or RGBA PNG, not interlaced (what Qt writes)."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("%s is not a PNG" % path)
    offset = 8
    header = None
    compressed = bytearray()
    while offset < len(data):
        (length,) = struct.unpack(">I", data[offset : offset + 4])
        kind = data[offset + 4 : offset + 8]
        body = data[offset + 8 : offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise Failure("%s has no header" % path)
    width, height, depth, color, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace:
        raise Failure("%s: PNG of depth %d, colour type %d, interlace %d not read" % (path, depth, color, interlace))
    lines = _unfilter_png(zlib.decompress(bytes(compressed)), width, height, channels)
    rows = [[tuple(line[x * channels : x * channels + 3]) for x in range(width)] for line in lines]
    return Picture(width, height, rows)


def _xwd_layout(data):
    """Where an XWD dump of a TrueColor window keeps its pixels: width,
    height, the offset of the first row, the bytes a row, and the byte of a
    pixel that holds each of red, green and blue."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32 or depth != 24:
        raise Failure(
            "XWD dump of format %d, depth %d, %d bits per pixel not read" % (pixmap_format, depth, bits_per_pixel)
        )
    offsets = []
    for mask in masks:
        shift = {0xFF0000: 16, 0xFF00: 8, 0xFF: 0}.get(mask)
        if shift is None:
            raise Failure("XWD colour mask %x not read" % mask)
        offsets.append(shift // 8 if byte_order == 0 else 3 - shift // 8)
    return width, height, header_size + colours * 12, bytes_per_line, offsets


def read_xwd_rows(data):
    """The rows of an XWD dump, each as the bytes R, G, B of every pixel:
    far quicker than tuples for a grab of a large screen."""
    width, height, start, bytes_per_line, offsets = _xwd_layout(data)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * 4]
        rgb = bytearray(width * 3)
        for channel, offset in enumerate(offsets):
            rgb[channel::3] = line[offset::4]
        rows.append(bytes(rgb))
    return width, height, rows


def read_xwd(data):
    """Reads a ZPixmap XWD dump of a TrueColor window (what xwd writes)."""
    width, height, rows = read_xwd_rows(data)
    return Picture(width, height, [[tuple(row[x : x + 3]) for x in range(0, width * 3, 3)] for row in rows])


def describe_differences(found, limit=5):
    lines = ["%d pixels differ" % len(found)]
    for x, y, mine, theirs in found[:limit]:
        lines.append("  at %d,%d: window %s, expected %s" % (x, y, mine, theirs))
    return "\n".join(lines)


# ---- The X session --------------------------------------------------------------


class Session:
    """A private Xvfb with the programs started on it."""

    TOOLS = ("Xvfb", "xdotool", "xwd", "xwininfo", "xmessage", "xev")

    def __init__(self, screen="1024x768"):
        self.screen = screen
        missing = [tool for tool in self.TOOLS if shutil.which(tool) is None]
        if missing:
            raise Skip("no X server for the window tests: %s not installed" % ", ".join(missing))
        self.folder = tempfile.mkdtemp(prefix="vesk-e2e-")
        self.processes = []
        self.server = None
        self.display = None

    def __enter__(self):
        self.start_server()
        return self

    def __exit__(self, *error):
        for process in reversed(self.processes):
            stop(process)
        if self.server:
            stop(self.server)
        if not os.environ.get("VESK_E2E_KEEP"):
            shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.folder, name)

    def start_window_manager(self, program="openbox"):
        """A window manager that frames the windows, running once it has taken the screen."""
        for tool in (program, "xprop"):
            if shutil.which(tool) is None:
                raise Skip("no window manager for the window tests: %s not installed" % tool)
        manager = self.start([program], "window-manager")

        def running():
            if manager.poll() is not None:
                raise Failure("%s exited with %d" % (program, manager.returncode))
            found = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
            return b"window id" in found

        wait_for("the window manager", running)
        return manager

    def start_server(self):
        read_end, write_end = os.pipe()
        log = open(self.path("xvfb.log"), "wb")
        # -displayfd: the server takes the first free display and writes its
        # number to the pipe once it accepts connections.
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen + "x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,),
                stdout=log,
                stderr=log,
                preexec_fn=_end_with_parent,
            )
        except OSError as error:
            raise Skip("no X server for the window tests: Xvfb does not start (%s)" % error)
        finally:
            os.close(write_end)
            log.close()
        number = b""
        deadline = time.monotonic() + TIMEOUT
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            stop(self.server)
            self.server = None
            with open(self.path("xvfb.log"), "rb") as log:
                tail = log.read().decode(errors="replace").strip().splitlines()[-1:]
            raise Skip("no X server for the window tests: Xvfb did not start (%s)" % " ".join(tail))
        self.display = ":" + number.strip().decode()

    def environment(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # The real window on the X server, at one scene pixel per screen pixel.
        env["QT_QPA_PLATFORM"] = "xcb"
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"):
            env.pop(name, None)
        env.setdefault("XDG_RUNTIME_DIR", self.folder)
        # The game remembers settings, passwords and scores: here, not in
        # the home folder of whoever runs the tests.
        env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
        env["XDG_DATA_HOME"] = os.path.join(self.folder, "data")
        env.update(extra)
        return env

    def start(self, command, name, **extra):
        """Starts a program on the display; its output goes to NAME.out/.err."""
        out = open(self.path(name + ".out"), "wb")
        err = open(self.path(name + ".err"), "wb")
        process = subprocess.Popen(
            command,
            stdout=out,
            stderr=err,
            stdin=subprocess.DEVNULL,
            env=self.environment(**extra),
            preexec_fn=_end_with_parent,
        )
        out.close()
        err.close()
        process.name = name
        self.processes.append(process)
        return process

    def output(self, name):
        with open(self.path(name + ".out"), "rb") as source:
            return source.read().decode(errors="replace")

    def errors(self, name):
        with open(self.path(name + ".err"), "rb") as source:
            return source.read().decode(errors="replace")

    def x(self, *command, check=True):
        """Runs an X tool on the display and returns its output."""
        result = subprocess.run(
            list(command), capture_output=True, env=self.environment(), timeout=TIMEOUT, stdin=subprocess.DEVNULL
        )
        if check and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace").strip()))
        return result.stdout

    # ---- Windows

    def windows_named(self, title):
        result = self.x("xdotool", "search", "--onlyvisible", "--name", title, check=False)
        return [int(word) for word in result.split()]

    def wait_window(self, title, process=None):
        """The one visible window whose title matches, once it is mapped."""

        def found():
            if process is not None and process.poll() is not None:
                raise Failure(
                    "%s exited with %d before its window %r showed" % (process.name, process.returncode, title)
                )
            windows = self.windows_named(title)
            return windows[0] if len(windows) == 1 else None

        return wait_for("a window named %r" % title, found)

    def wait_no_window(self, title, process=None):
        def gone():
            if process is not None and process.poll() is not None:
                raise Failure("%s exited with %d" % (process.name, process.returncode))
            return not self.windows_named(title)

        wait_for("the window %r to close" % title, gone)

    def geometry(self, window):
        """(left, top, width, height) of the window on the screen."""
        info = self.x("xwininfo", "-id", str(window)).decode()
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (
            int(values["Absolute upper-left X"]),
            int(values["Absolute upper-left Y"]),
            int(values["Width"]),
            int(values["Height"]),
        )

    def close(self, window):
        """Asks the window to close, as a window manager's close button does
        (WM_DELETE_WINDOW); xdotool has no command for it."""
        import ctypes

        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [
                ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12),
            ]

        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure("cannot open the display to close a window")
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = window
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.data[1] = 0  # CurrentTime
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def focused(self):
        return int(self.x("xdotool", "getwindowfocus", "-f").split()[0])

    def focus(self, window):
        self.x("xdotool", "windowfocus", "--sync", str(window))

    def grab(self, window):
        return read_xwd(self.grab_dump(window))

    def grab_dump(self, window):
        """The window's XWD dump, read later: reading takes far longer."""
        return self.x("xwd", "-silent", "-id", str(window))

    def stop_all(self):
        """Ends every program started on the display so far."""
        for process in reversed(self.processes):
            stop(process)
        self.processes = []

    def watch_windows(self):
        """Starts noting every top-level window that is mapped from now on."""
        return WindowWatch(self)

    # ---- Input, as a player gives it

    def click(self, window, x, y):
        self.x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")

    def key(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def key_down(self, key):
        self.x("xdotool", "keydown", key)

    def key_up(self, key):
        self.x("xdotool", "keyup", key)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "20", text)


class WindowWatch:
    """Notes the top-level windows mapped on the display (xev on the root).

    A probe window marks a point in time: once xev has reported the probe's
    mapping, it has reported every mapping before it."""

    def __init__(self, session):
        self.session = session
        self.process = session.start(["xev", "-root", "-event", "substructure"], "xev")
        self.probes = []
        # xev may not listen yet when the first probe maps: probe until it
        # reports one.
        deadline = time.monotonic() + TIMEOUT
        while not self.probe(patience=1.0):
            if time.monotonic() > deadline:
                raise Failure("xev reports no window mapped on the display")

    def mapped(self):
        pattern = r"^MapNotify event.*\n\s*event \S+, window (0x[0-9a-f]+)"
        return [int(w, 16) for w in re.findall(pattern, self.session.output("xev"), re.M)]

    def probe(self, patience=None):
        """Maps a window of its own and waits until xev has reported it;
        False when xev did not within `patience` seconds."""
        name = "probe%d" % len(self.probes)
        process = self.session.start(["xmessage", "-title", name, "-geometry", "+0+0", name], name)
        window = self.session.wait_window("^%s$" % name, process)
        # Ours, even when xev reports it late.
        self.probes.append(window)
        try:
            wait_for("xev to report the window %s" % name, lambda: window in self.mapped(), timeout=patience)
            return True
        except Failure:
            if patience is None:
                raise
            return False
        finally:
            stop(process)
            self.session.wait_no_window("^%s$" % name)

    def others(self, probe=True):
        """The windows mapped since the watch began, other than the probes;
        with `probe`, every mapping up to now is among them."""
        if probe:
            self.probe()
        return [w for w in self.mapped() if w not in self.probes]


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
