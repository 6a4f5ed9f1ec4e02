"""Small RGB canvas with the drawing operations the picture scripts need.

Pixel (x, y) has its centre at (x, y); y grows downwards.  Every shape is
clipped to the canvas, so drawing code may overshoot the edges freely.
"""

import math

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def hexcolour(text):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16))


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1), rounded to integers."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c)


class Canvas:
    def __init__(self, w, h, bg=MAGENTA):
        self.w = w
        self.h = h
        self.bg = bg
        self.px = [[bg] * w for _ in range(h)]

    # -- basic access -------------------------------------------------------

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def set(self, x, y, c):
        x = int(x)
        y = int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def copy(self):
        other = Canvas(self.w, self.h, self.bg)
        other.px = [row[:] for row in self.px]
        return other

    def is_bg(self, x, y):
        return self.px[y][x] == self.bg

    # -- filled shapes ------------------------------------------------------

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, corners inclusive."""
        for y in range(max(0, y0), min(self.h - 1, y1) + 1):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w - 1, x1) + 1):
                row[x] = c

    def ellipse(self, cx, cy, rx, ry, c, only=None):
        """Filled ellipse.  `only`, when given, limits painting to pixels that
        currently hold one of those colours (handy for shading inside a shape)."""
        for y in range(max(0, int(math.floor(cy - ry))), min(self.h - 1, int(math.ceil(cy + ry))) + 1):
            for x in range(max(0, int(math.floor(cx - rx))), min(self.w - 1, int(math.ceil(cx + rx))) + 1):
                dx = (x - cx) / rx if rx else 0.0
                dy = (y - cy) / ry if ry else 0.0
                if dx * dx + dy * dy <= 1.0 and (only is None or self.px[y][x] in only):
                    self.px[y][x] = c

    def disc(self, cx, cy, r, c, only=None):
        self.ellipse(cx, cy, r, r, c, only)

    def ring(self, cx, cy, r_out, r_in, c):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if r_in < d <= r_out:
                    self.px[y][x] = c

    def poly(self, pts, c, only=None):
        """Filled polygon (even-odd rule) through the given (x, y) points."""
        n = len(pts)
        ys = [p[1] for p in pts]
        for y in range(max(0, int(math.floor(min(ys)))), min(self.h - 1, int(math.ceil(max(ys)))) + 1):
            xs = []
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(math.ceil(xs[i]))), min(self.w - 1, int(math.floor(xs[i + 1]))) + 1):
                    if only is None or self.px[y][x] in only:
                        self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        """Straight line; width > 1 stamps round discs along it."""
        if width <= 1:
            x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
            dx = abs(x1 - x0)
            dy = -abs(y1 - y0)
            sx = 1 if x0 < x1 else -1
            sy = 1 if y0 < y1 else -1
            err = dx + dy
            while True:
                self.set(x0, y0, c)
                if x0 == x1 and y0 == y1:
                    break
                e2 = 2 * err
                if e2 >= dy:
                    err += dy
                    x0 += sx
                if e2 <= dx:
                    err += dx
                    y0 += sy
            return
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        r = width / 2.0
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r - 0.01, c)

    def polyline(self, pts, c, width=1):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def curve(self, pts, c, width=1, steps=40):
        """Quadratic / cubic Bezier through control points."""
        def at(t):
            p = list(pts)
            while len(p) > 1:
                p = [(p[i][0] + (p[i + 1][0] - p[i][0]) * t, p[i][1] + (p[i + 1][1] - p[i][1]) * t)
                     for i in range(len(p) - 1)]
            return p[0]
        prev = at(0.0)
        for i in range(1, steps + 1):
            cur = at(i / steps)
            self.line(prev[0], prev[1], cur[0], cur[1], c, width)
            prev = cur

    def flood(self, x, y, c):
        target = self.px[y][x]
        if target == c:
            return
        stack = [(x, y)]
        while stack:
            x, y = stack.pop()
            if 0 <= x < self.w and 0 <= y < self.h and self.px[y][x] == target:
                self.px[y][x] = c
                stack.extend(((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))

    # -- whole-picture passes ----------------------------------------------

    def outline(self, c, diagonal=False, around=None):
        """Paint background pixels that touch the figure with colour c.
        `around` limits the figure to the given colours."""
        src = [row[:] for row in self.px]
        nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            nb += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if src[y][x] != self.bg:
                    continue
                for dx, dy in nb:
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < self.w and 0 <= yy < self.h:
                        v = src[yy][xx]
                        if v != self.bg and (around is None or v in around):
                            self.px[y][x] = c
                            break

    def recolour(self, old, new):
        for row in self.px:
            for i, v in enumerate(row):
                if v == old:
                    row[i] = new

    def blit(self, other, ox, oy, skip_bg=True):
        for y in range(other.h):
            for x in range(other.w):
                v = other.px[y][x]
                if skip_bg and v == other.bg:
                    continue
                self.set(ox + x, oy + y, v)

    def grid(self, rows, legend, ox=0, oy=0, sx=1, sy=1):
        """Paint a text grid; characters missing from the legend are skipped."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in legend:
                    self.rect(ox + i * sx, oy + j * sy, ox + i * sx + sx - 1, oy + j * sy + sy - 1, legend[ch])

    def mirror_x(self):
        for row in self.px:
            row.reverse()
