"""The item pictures (16 x 16, the coin 20 x 20)."""

import math

import fonts
from canvas import Canvas
from registry import picture, grid_canvas


# -- pictures kept as grids --------------------------------------------------

for _pid in ('PicMoneyBag', 'PicBrassKnuckles', 'PicSpeedUp', 'PicKnife', 'PicOrb', 'PicTorch',
             'PicBreastPlate', 'PicHelmet', 'PicPlasmaRifle'):
    picture(_pid)(lambda w, h, _pid=_pid: grid_canvas(_pid))


@picture('PicHeart')
def heart(w, h):
    return grid_canvas('HeartBase')


@picture('PicHeart20')
def heart20(w, h):
    cv = grid_canvas('HeartBase')
    red = cv.get(7, 6)
    cv.recolour(cv.get(2, 3), red)          # no shine: the number goes there
    fonts.draw_tiny(cv, '20', 4, 4, (255, 255, 255), spacing=2)
    return cv


# -- helpers -----------------------------------------------------------------

def card(w, h, fill, edge=None):
    """A tile with clipped corners, so the corners stay transparent."""
    cv = Canvas(w, h)
    cv.rect(0, 0, w - 1, h - 1, edge or fill)
    if edge:
        cv.rect(1, 1, w - 2, h - 2, fill)
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        cv.set(x, y, cv.bg)
    return cv


def bold_text(cv, font_draw, text, x, y, colour, spacing):
    # a second copy one pixel to the right thickens every stroke
    font_draw(cv, text, x + 1, y, colour, spacing=spacing + 1)
    font_draw(cv, text, x, y, colour, spacing=spacing + 1)


def tapered(cv, x0, y0, x1, y1, r0, r1, c, only=None, steps=60):
    for i in range(steps + 1):
        t = i / steps
        cv.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r0 + (r1 - r0) * t, c, only)


# -- cards with letters --------------------------------------------------------

# Letters a little larger than the tiny font, so "AP +5" reads at a glance.
CARD_GLYPHS = {
    'A': '.##. #..# #..# #### #..# #..#',
    'P': '###. #..# #..# ###. #... #...',
    '+': '..... ..#.. ..#.. ##### ..#.. ..#..',
    '5': '#### #... ###. ...# #..# .##.',
}
CARD_FONT = {k: v.split() for k, v in CARD_GLYPHS.items()}


@picture('PicAttackPlus')
def attack_plus(w, h):
    cv = card(w, h, (255, 255, 255), (150, 150, 150))
    black = (0, 0, 0)
    fonts.draw_text(cv, CARD_FONT, 'AP', 3, 1, black)
    fonts.draw_text(cv, CARD_FONT, '+5', 3, 8, black)
    return cv


@picture('PicContinue')
def continue_card(w, h):
    cv = card(w, h, (255, 255, 255))
    fonts.draw_tiny(cv, 'Cont', 1, 1, (0, 0, 0))
    red, dark = (230, 30, 30), (150, 10, 10)
    for y in (7, 10, 13):
        cv.rect(1, y, w - 2, y, red)
        cv.rect(1, y + 1, w - 2, y + 1, dark)
    return cv


@picture('PicCoin50')
def coin50(w, h):
    cv = Canvas(w, h)
    c = (w - 1) / 2.0
    cv.disc(c, c, 9.6, (150, 96, 8))
    cv.disc(c, c, 8.7, (232, 180, 36))
    cv.disc(c - 1.2, c - 1.2, 7.0, (252, 212, 70), only=[(232, 180, 36)])
    cv.ring(c, c, 7.6, 6.8, (196, 140, 20))
    cv.disc(c - 4, c - 4.5, 1.2, (255, 248, 200))
    ink = (110, 60, 0)
    fonts.draw_tiny(cv, '50', 3, 7, ink)
    fonts.draw_text(cv, fonts.SMALL, '$', 11, 6, ink)
    return cv


# -- round things ------------------------------------------------------------

@picture('PicSpikedBall')
def spiked_ball(w, h):
    cv = Canvas(w, h)
    c = 7.5
    dark, olive, light, tip = (64, 64, 0), (128, 128, 0), (184, 184, 60), (160, 160, 40)
    for k in range(8):
        a = k * math.pi / 4 + math.pi / 8
        spike = [(c + 7.6 * math.cos(a), c + 7.6 * math.sin(a)),
                 (c + 3.0 * math.cos(a - 0.42), c + 3.0 * math.sin(a - 0.42)),
                 (c + 3.0 * math.cos(a + 0.42), c + 3.0 * math.sin(a + 0.42))]
        cv.poly(spike, tip)
    cv.disc(c, c, 4.1, olive)
    cv.disc(c - 1.3, c - 1.3, 2.2, light, only=[olive])
    cv.set(6, 6, (230, 230, 150))
    cv.disc(c + 1.6, c + 1.6, 2.0, (100, 100, 0), only=[olive])
    cv.outline(dark)
    cv.set(0, h - 1, cv.bg)
    return cv


@picture('PicCross')
def cross(w, h):
    cv = Canvas(w, h)
    c = 7.5
    cv.disc(c, c, 7.4, (110, 110, 120))
    cv.disc(c, c, 6.5, (255, 255, 255))
    cv.disc(c + 1.5, c + 1.5, 6.5, (222, 222, 230), only=[(255, 255, 255)])
    cv.disc(c, c, 5.4, (255, 255, 255))
    red = (220, 20, 20)
    cv.rect(6, 3, 9, 12, red)
    cv.rect(3, 6, 12, 9, red)
    cv.rect(9, 6, 9, 12, (170, 10, 10))
    cv.rect(6, 9, 12, 9, (170, 10, 10))
    cv.rect(6, 3, 9, 5, red)
    cv.rect(3, 6, 8, 8, red)
    return cv


# -- sticks and clubs ----------------------------------------------------------

@picture('PicStick')
def walking_stick(w, h):
    cv = Canvas(w, h)
    wood, shade, light = (150, 90, 40), (100, 56, 22), (200, 140, 80)
    # the crook: half a ring over the top, ending in a short drop
    for i in range(0, 181, 5):
        a = math.radians(180 + i)
        cv.disc(7.0 + 3.2 * math.cos(a), 4.5 + 3.2 * math.sin(a), 1.1, wood)
    cv.line(3.8, 4.5, 3.8, 6.5, wood, 2.2)
    cv.line(10.2, 4.5, 9.2, 14.0, wood, 2.2)
    cv.line(10.6, 5, 9.8, 14, shade)
    cv.line(6, 1.3, 8, 1.3, light)
    cv.rect(8, 13, 10, 14, (70, 40, 16))  # rubber tip
    cv.outline((50, 28, 10))
    return cv


@picture('PicBaseballBat')
def baseball_bat(w, h):
    cv = Canvas(w, h)
    wood, shade, light = (236, 200, 60), (190, 146, 28), (255, 240, 160)
    tapered(cv, 3.2, 12.8, 12.0, 4.0, 0.9, 2.4, wood)
    cv.disc(12.0, 4.0, 2.4, wood)
    tapered(cv, 4.6, 12.2, 12.8, 4.6, 0.5, 1.6, shade, only=[wood])
    tapered(cv, 4.0, 12.0, 11.0, 3.4, 0.3, 0.7, light, only=[wood])
    cv.disc(2.6, 13.4, 1.3, (200, 60, 40))          # knob
    cv.line(3.8, 11.0, 5.8, 13.0, (60, 60, 200))    # grip tape
    cv.outline((90, 60, 10))
    return cv


@picture('PicFlameClub')
def flame_club(w, h):
    cv = Canvas(w, h)
    wood, shade = (130, 80, 36), (84, 48, 18)
    tapered(cv, 3.0, 13.5, 9.5, 7.0, 1.0, 2.3, wood)
    tapered(cv, 4.0, 13.5, 10.4, 7.8, 0.4, 1.2, shade, only=[wood])
    cv.set(7, 10, (70, 40, 14))
    cv.set(5, 12, (70, 40, 14))
    red, orange, yellow, white = (220, 30, 10), (255, 130, 20), (255, 230, 60), (255, 255, 210)
    cv.poly([(5.5, 7.5), (6.5, 3.5), (8.5, 5.0), (9.5, 0.5), (11.0, 4.0), (13.5, 1.5),
             (13.0, 6.0), (15.0, 6.5), (12.5, 9.5), (9.0, 10.0)], red)
    cv.poly([(7.0, 7.5), (8.0, 5.0), (9.5, 6.0), (10.0, 2.5), (11.5, 5.5), (12.8, 3.8),
             (12.0, 7.5), (13.5, 7.5), (11.5, 9.0), (9.0, 9.0)], orange)
    cv.poly([(8.5, 7.5), (10.0, 5.0), (11.0, 6.8), (12.0, 6.0), (11.5, 8.5), (9.5, 8.5)], yellow)
    cv.set(10, 7, white)
    cv.outline((110, 20, 0), around=[wood, shade, (70, 40, 14)])
    return cv


@picture('PicBlowGun')
def blow_gun(w, h):
    cv = Canvas(w, h)
    tube, hi = (58, 44, 36), (110, 92, 78)
    cv.line(2.0, 13.0, 14.0, 2.0, tube, 2.2)
    cv.line(2.5, 12.0, 13.5, 1.8, hi)
    for t in (0.3, 0.55, 0.8):            # lashings
        x, y = 2.0 + 12.0 * t, 13.0 - 11.0 * t
        cv.disc(x, y, 1.5, (150, 110, 50))
        cv.set(x, y, (190, 150, 80))
    cv.disc(2.2, 12.8, 1.6, (30, 22, 18))  # mouthpiece
    cv.set(14, 1, (10, 10, 10))
    cv.outline((16, 12, 10))
    cv.set(0, h - 1, cv.bg)
    return cv


# -- gear -----------------------------------------------------------------------

@picture('PicVest')
def vest(w, h):
    cv = Canvas(w, h)
    red, shade, gold, lgold = (200, 28, 36), (140, 14, 24), (232, 184, 40), (255, 230, 120)
    body = [(2.6, 0.5), (5.6, 0.5), (7.5, 8.0), (9.4, 0.5), (12.4, 0.5), (12.6, 3.0),
            (14.5, 6.0), (14.5, 14.5), (0.5, 14.5), (0.5, 6.0), (2.4, 3.0)]
    cv.poly(body, red)
    cv.poly([(9.0, 14.5), (14.5, 14.5), (14.5, 6.0), (12.0, 3.5)], shade, only=[red])
    cv.line(5, 1, 7, 8, gold)           # trim down the opening
    cv.line(10, 1, 8, 8, gold)
    cv.line(1, 14, 14, 14, gold)        # hem
    cv.line(1, 6, 3, 3, gold)           # arm holes
    cv.line(14, 6, 12, 3, gold)
    cv.line(7, 9, 7, 13, (90, 6, 12))   # the two halves meet here
    for y in (9, 11, 13):
        cv.set(8, y, lgold)
    cv.set(3, 0, lgold)
    cv.outline((70, 20, 10))
    return cv


@picture('PicShield')
def shield(w, h):
    cv = Canvas(w, h)
    pink, edge, light, deep = (255, 120, 190), (204, 60, 140), (255, 196, 228), (226, 86, 160)
    outer = [(1.0, 0.6), (14.4, 0.6), (14.4, 7.0), (12.5, 11.0), (7.7, 14.6), (2.9, 11.0), (1.0, 7.0)]
    cv.poly(outer, edge)
    inner = [(2.2, 1.8), (13.2, 1.8), (13.2, 6.8), (11.6, 10.2), (7.7, 13.2), (3.8, 10.2), (2.2, 6.8)]
    cv.poly(inner, pink)
    cv.poly([(7.7, 1.8), (13.2, 1.8), (13.2, 6.8), (11.6, 10.2), (7.7, 13.2)], deep, only=[pink])
    cv.line(3, 3, 3, 7, light)
    cv.line(4, 2, 6, 2, light)
    cv.disc(7.7, 6.5, 1.6, (255, 240, 250))    # boss
    cv.set(8, 7, (200, 120, 170))
    cv.outline((110, 20, 70))
    return cv


@picture('PicKite')
def kite(w, h):
    cv = Canvas(w, h)
    top, right, bottom, left, cx, cy = (10.5, 0.3), (15.3, 4.5), (10.5, 11.5), (5.7, 4.5), 10.5, 4.5
    cv.poly([top, (cx, cy), left], (230, 40, 40))
    cv.poly([top, right, (cx, cy)], (250, 220, 40))
    cv.poly([left, (cx, cy), bottom], (40, 110, 230))
    cv.poly([(cx, cy), right, bottom], (60, 190, 70))
    cv.line(10.5, 1, 10.5, 11, (90, 60, 30))
    cv.line(6.5, 4.5, 14.5, 4.5, (90, 60, 30))
    cv.outline((60, 30, 20))
    # tail with bows in the kite's colours
    tail = [(10.5, 11.5), (9.5, 13.0), (7.0, 13.5), (5.0, 12.5), (2.5, 13.5), (1.0, 13.0)]
    cv.polyline(tail, (60, 30, 20))
    for (x, y), c in zip(((8, 13), (5, 12), (2, 13)), ((230, 40, 40), (250, 220, 40), (40, 110, 230))):
        cv.set(x, y - 1, c)
        cv.set(x, y + 1, c)
        cv.set(x - 1, y - 1, c)
        cv.set(x + 1, y + 1, c)
    return cv


# -- the four collages (Orn's memories) ------------------------------------------

def collage(patches, frame):
    """A framed tile of four patterned patches, top-left, top-right,
    bottom-left, bottom-right; each patch is (colour, second colour, pattern)."""
    cv = card(16, 16, frame)
    boxes = ((1, 1, 7, 7), (8, 1, 14, 7), (1, 8, 7, 14), (8, 8, 14, 14))
    for (x0, y0, x1, y1), (c1, c2, pattern) in zip(boxes, patches):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if pattern == 'stripes':
                    on = (x + y) % 3 == 0
                elif pattern == 'dots':
                    on = x % 2 == 0 and y % 2 == 0
                elif pattern == 'rows':
                    on = y % 2 == 0
                elif pattern == 'check':
                    on = (x // 2 + y // 2) % 2 == 0
                else:
                    on = False
                cv.set(x, y, c2 if on else c1)
    return cv


@picture('PicMindA')
def mind_a(w, h):
    cv = collage([((60, 80, 200), (90, 120, 230), 'stripes'),
                  ((250, 210, 60), (230, 170, 30), 'dots'),
                  ((150, 60, 170), (180, 100, 200), 'check'),
                  ((40, 170, 170), (30, 130, 130), 'rows')], (40, 30, 50))
    ink = (30, 200, 60)
    cells = fonts.layout(fonts.SMALL, '$')[0]
    for x, y in cells:
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (1, 1)):
            cv.set(5 + x + dx, 4 + y + dy, (10, 40, 10))
    for x, y in cells:
        cv.set(5 + x, 4 + y, ink)
    return cv


@picture('PicMindB')
def mind_b(w, h):
    cv = collage([((120, 190, 240), (170, 220, 250), 'rows'),
                  ((160, 110, 60), (130, 84, 40), 'check'),
                  ((140, 140, 150), (170, 170, 180), 'dots'),
                  ((240, 140, 40), (250, 180, 80), 'stripes')], (30, 40, 30))
    dark, green, light = (10, 60, 20), (40, 170, 60), (120, 220, 110)
    cv.rect(7, 9, 8, 13, (100, 60, 20))
    cv.disc(7.5, 6.0, 4.4, dark)
    cv.disc(7.5, 6.0, 3.6, green)
    cv.disc(6.5, 5.0, 1.6, light, only=[green])
    cv.rect(6, 13, 9, 13, (60, 34, 10))
    return cv


@picture('PicMindC')
def mind_c(w, h):
    cv = collage([((200, 30, 30), (240, 80, 60), 'stripes'),
                  ((120, 10, 20), (180, 30, 40), 'check'),
                  ((250, 110, 90), (220, 60, 50), 'dots'),
                  ((160, 20, 40), (110, 0, 20), 'rows')], (60, 0, 10))
    cv.disc(7.5, 7.5, 3.5, (255, 200, 180))
    cv.disc(7.5, 7.5, 2.5, (230, 20, 20))
    cv.disc(7.5, 7.5, 1.0, (90, 0, 0))
    return cv


@picture('PicMindD')
def mind_d(w, h):
    cv = collage([((90, 150, 90), (70, 120, 70), 'check'),
                  ((200, 190, 150), (170, 160, 120), 'rows'),
                  ((120, 90, 150), (150, 120, 180), 'stripes'),
                  ((210, 120, 60), (180, 90, 40), 'dots')], (40, 30, 20))
    edge, blue, gold = (20, 20, 60), (50, 80, 200), (250, 210, 60)
    sh = [(3.5, 2.6), (11.5, 2.6), (11.5, 7.5), (7.5, 12.6), (3.5, 7.5)]
    cv.poly([(2.6, 1.8), (12.4, 1.8), (12.4, 7.8), (7.5, 13.6), (2.6, 7.8)], edge)
    cv.poly(sh, blue)
    cv.rect(7, 3, 8, 11, gold)      # the cross on the shield
    cv.rect(4, 5, 11, 6, gold)
    return cv
