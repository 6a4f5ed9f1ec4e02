"""The title banner of the start panel: the game's name, a tagline and a few
of the figures the player is about to meet."""

import fonts
from canvas import Canvas, mix
from registry import picture, BUILDERS

NAME = 'VeskGame'
TAGLINE = 'Put your role-playing skills to the test!'

CELL = 4                       # logo grid cell in pixels
FILL_TOP = (255, 244, 130)
FILL_MID = (255, 160, 24)
FILL_LOW = (214, 36, 18)
EDGE = (64, 10, 8)
SHADOW = (120, 40, 20)


def sprite(pid, w, h):
    return BUILDERS[pid](w, h)


def logo_mask():
    """Pixels of the name at CELL size, with the outer corners of every stroke
    rounded off so the letters look less like bricks."""
    cells, width = fonts.logo_cells(NAME)
    on = set(cells)
    mask = set()
    for cx, cy in cells:
        for dy in range(CELL):
            for dx in range(CELL):
                mask.add((cx * CELL + dx, cy * CELL + dy))
        for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            if (cx + sx, cy) in on or (cx, cy + sy) in on:
                continue
            x0 = cx * CELL + (0 if sx < 0 else CELL - 1)
            y0 = cy * CELL + (0 if sy < 0 else CELL - 1)
            for px, py in ((x0, y0), (x0 - sx, y0), (x0, y0 - sy)):
                mask.discard((px, py))
    return mask, width * CELL, fonts.LOGO_CAP * CELL


def draw_logo(cv, ox, oy):
    mask, w, h = logo_mask()
    # drop shadow, then a heavy outline, then the glowing fill
    for x, y in mask:
        for d in range(1, 5):
            cv.set(ox + x + d, oy + y + d, SHADOW)
    for x, y in mask:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                if abs(dx) + abs(dy) <= 3:
                    cv.set(ox + x + dx, oy + y + dy, EDGE)
    for x, y in mask:
        t = y / float(h - 1)
        c = mix(FILL_TOP, FILL_MID, t / 0.55) if t < 0.55 else mix(FILL_MID, FILL_LOW, (t - 0.55) / 0.45)
        cv.set(ox + x, oy + y, c)
    for x, y in mask:                       # a bright rim along the tops of strokes
        if (x, y - 1) not in mask or (x - 1, y) not in mask:
            cv.set(ox + x, oy + y, mix(cv.get(ox + x, oy + y), (255, 255, 255), 0.6))


def draw_tagline(cv, cx, y):
    tw = fonts.text_width(fonts.SMALL, TAGLINE)
    x = cx - tw // 2
    # a cream ribbon keeps the small letters readable on any background
    x0, x1, y0, y1 = x - 8, x + tw + 7, y - 4, y + 12
    cv.rect(x0 + 1, y0, x1 - 1, y1, (120, 60, 20))
    cv.rect(x0, y0 + 1, x1, y1 - 1, (120, 60, 20))
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, (255, 246, 216))
    cv.rect(x0 + 2, y1 - 2, x1 - 2, y1 - 1, (240, 214, 160))
    for tip in (-1, 1):                     # forked ends
        ex = x0 - 6 if tip < 0 else x1 + 1
        cv.poly([(ex, y0 + 3), (ex + 5, y0 + 3), (ex + 5, y1 - 1), (ex, y1 - 1), (ex + 3, (y0 + y1) / 2.0 + 1)]
                if tip < 0 else
                [(ex, y0 + 3), (ex + 5, y0 + 3), (ex + 2, (y0 + y1) / 2.0 + 1), (ex + 5, y1 - 1), (ex, y1 - 1)],
                (200, 120, 60))
    fonts.draw_text(cv, fonts.SMALL, TAGLINE, x, y, (90, 20, 10))


@picture('PicTitle')
def title(w, h):
    cv = Canvas(w, h)
    _, lw, lh = logo_mask()
    lx = (w - lw) // 2 - 2
    draw_logo(cv, lx, 8)
    draw_tagline(cv, w // 2, 67)
    # the hero on the left, facing the monsters on the right
    cv.blit(sprite('PicHero', 32, 50), 6, 36)
    cv.blit(sprite('PicKnife', 16, 16), 28, 45)        # raised in the waving hand
    cv.blit(sprite('PicHeart', 16, 16), 44, 70)
    cv.blit(sprite('PicOrangeBat', 32, 22), 362, 4)
    cv.blit(sprite('PicGhost', 32, 37), 358, 50)
    cv.blit(sprite('PicCoin50', 20, 20), 338, 68)
    cv.blit(sprite('PicMoneyBag', 16, 16), 40, 14)
    return cv
