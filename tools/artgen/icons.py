"""The application icon: the hero's head, drawn at 16 x 16 in sprites.txt
([IconVesk]) and scaled by whole factors with nearest-neighbour sampling, so
every size keeps square pixels.  A size that is not a multiple of 16 (24)
takes the largest whole factor that fits and a transparent margin around it."""

import os

import pngfile
from canvas import Canvas
from registry import grid_canvas

ICON_ID = 'io.github.veskgame.veskgame'
SIZES = (16, 24, 32, 48, 64, 128, 256)


def icon(size):
    source = grid_canvas('IconVesk')
    factor = size // source.w
    if factor < 1:
        raise ValueError('an icon of %d pixels is smaller than its %d-pixel source' % (size, source.w))
    margin = (size - source.w * factor) // 2
    cv = Canvas(size, size, source.bg)
    for y in range(source.h):
        for x in range(source.w):
            c = source.px[y][x]
            if c != source.bg:
                x0, y0 = margin + x * factor, margin + y * factor
                cv.rect(x0, y0, x0 + factor - 1, y0 + factor - 1, c)
    return cv


def write_all(folder):
    """Writes folder/hicolor/<N>x<N>/apps/<id>.png for every size."""
    for size in SIZES:
        target = os.path.join(folder, 'hicolor', '%dx%d' % (size, size), 'apps')
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, ICON_ID + '.png'), 'wb') as f:
            f.write(pngfile.encode(icon(size)))
    return len(SIZES)
