"""Picture builders by id, and the grids of sprites.txt."""

import os

from canvas import Canvas, hexcolour, MAGENTA

BUILDERS = {}


def picture(pid):
    """Registers a function (width, height) -> Canvas as the drawing of pid."""
    def register(fn):
        if pid in BUILDERS:
            raise ValueError('two drawings for ' + pid)
        BUILDERS[pid] = fn
        return fn
    return register


_GRIDS = None


def _load():
    grids = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sprites.txt')
    name = None
    legend = rows = None
    with open(path) as f:
        lines = f.read().split('\n')
    for n, raw in enumerate(lines + [''], 1):
        line = raw.rstrip()
        if line.startswith('#'):
            continue
        if line.startswith('['):
            name = line.strip('[]')
            legend, rows = {}, []
            continue
        if name is None:
            continue
        if not line:
            if rows:
                grids[name] = _finish(name, legend, rows)
            name = None
            continue
        parts = line.split()
        if len(parts) >= 3 and parts[1] == '=' and len(parts[0]) == 1:
            legend[parts[0]] = hexcolour(parts[2])
        else:
            rows.append(line)
    return grids


def _finish(name, legend, rows):
    width = len(rows[0])
    for r in rows:
        if len(r) != width:
            raise ValueError('%s: row %r is %d wide, not %d' % (name, r, len(r), width))
        for ch in r:
            if ch not in legend:
                raise ValueError('%s: %r has no colour' % (name, ch))
    return legend, rows


def grid(name):
    global _GRIDS
    if _GRIDS is None:
        _GRIDS = _load()
    return _GRIDS[name]


def grid_canvas(name):
    legend, rows = grid(name)
    cv = Canvas(len(rows[0]), len(rows), legend.get('.', MAGENTA))
    cv.grid(rows, legend)
    return cv
