"""Pictures of the heroes and the enemies."""

import math
import random

import fonts
from canvas import Canvas, scale
from registry import picture

INK = (20, 16, 24)


def mirror_pts(pts, w):
    return [(w - 1 - x, y) for x, y in pts]


def flame(cv, x, y, w, h, rng, colours=None, tongues=5, round_base=True):
    """A fire whose bottom sits on y, between x - w/2 and x + w/2, with tongues
    up to h pixels high; drawn as nested layers from red to white, each a
    smaller copy of the last so the hot core stays low in the middle."""
    colours = colours or [(200, 24, 8), (255, 110, 10), (255, 200, 40), (255, 250, 200)]
    pts = [(x - w / 2, y - h * 0.18)]
    for i in range(tongues):
        t = (i + 0.5) / tongues
        tx = x - w / 2 + w * t + rng.uniform(-w / tongues / 4, w / tongues / 4)
        centre = 1.0 - abs(t - 0.5) * 1.4
        pts.append((tx, y - h * (0.45 + 0.55 * centre) * rng.uniform(0.8, 1.0)))
        if i < tongues - 1:
            vx = x - w / 2 + w * (i + 1) / tongues
            pts.append((vx, y - h * (0.3 + 0.25 * centre)))
    pts.append((x + w / 2, y - h * 0.18))
    if round_base:
        for k in range(1, 8):                 # a rounded bottom, right to left
            a = k * math.pi / 8
            pts.append((x + w / 2 * math.cos(a), y - h * 0.18 + h * 0.18 * math.sin(a)))
    else:
        pts += [(x + w / 2, y), (x - w / 2, y)]
    ax, ay = x, y - h * 0.12
    for k, c in enumerate(colours):
        f = 1.0 - k * 0.22
        cv.poly([(ax + (px - ax) * f, ay + (py - ay) * f) for px, py in pts], c)


def eye(cv, cx, cy, rx, ry, look=(0.0, 0.0), pupil=1.6, white=(255, 255, 255), ink=INK, rim=0.9):
    cv.ellipse(cx, cy, rx + rim, ry + rim, ink)
    cv.ellipse(cx, cy, rx, ry, white)
    px, py = cx + look[0] * (rx - pupil * 0.8), cy + look[1] * (ry - pupil * 0.8)
    cv.disc(px, py, pupil, ink)
    cv.set(px - pupil * 0.5, py - pupil * 0.6, white)


# -- the heroes -----------------------------------------------------------------

def hero_head(cv, cx, cy, skin, hair, hair_dark):
    outline = (40, 24, 16)
    cv.disc(cx, cy, 10.3, outline)
    cv.disc(cx, cy, 9.4, skin)
    cv.disc(cx + 2.5, cy + 2.5, 8.0, scale(skin, 0.9), only=[skin])
    cv.disc(cx, cy, 7.6, skin)
    # spiky hair over the crown
    spikes = [(cx - 10, cy - 1), (cx - 9, cy - 7), (cx - 6, cy - 6), (cx - 5, cy - 12),
              (cx - 1.5, cy - 8.5), (cx + 1, cy - 13), (cx + 3, cy - 8.5), (cx + 7, cy - 11.5),
              (cx + 7, cy - 6.5), (cx + 10.5, cy - 6), (cx + 10, cy - 1), (cx + 6, cy - 4),
              (cx + 2, cy - 5.2), (cx - 3, cy - 4.6), (cx - 7, cy - 3)]
    cv.poly(spikes, hair)
    cv.poly([(cx - 4, cy - 8), (cx - 5, cy - 11.5), (cx - 1.5, cy - 7.5)], scale(hair, 1.35))
    cv.poly([(cx + 3, cy - 6), (cx + 7, cy - 10.5), (cx + 7, cy - 6)], hair_dark)
    # big round eyes looking a little to the right
    eye(cv, cx - 4.4, cy + 1.0, 2.9, 4.0, look=(0.4, 0.25), pupil=1.9, rim=0.7)
    eye(cv, cx + 4.4, cy + 1.0, 2.9, 4.0, look=(0.4, 0.25), pupil=1.9, rim=0.7)
    cv.line(cx - 1, cy + 7, cx + 2, cy + 7, outline)
    cv.set(cx - 2, cy + 6, outline)
    cv.set(cx + 3, cy + 6, outline)
    cv.set(cx - 7, cy + 4, (240, 140, 130))
    cv.set(cx + 8, cy + 4, (240, 140, 130))


@picture('PicHero')
def hero(w, h):
    cv = Canvas(w, h)
    ink = (16, 16, 20)
    skin = (255, 226, 190)
    # stick body: drawn first so the head sits over the neck
    cv.line(15.5, 19, 15.5, 34, ink, 2)
    cv.polyline([(15.5, 23), (10, 28), (6, 32)], ink, 2)        # left arm
    cv.polyline([(15.5, 23), (21, 27), (25.5, 24)], ink, 2)      # right arm waving
    cv.polyline([(15.5, 34), (11, 41), (9, 47)], ink, 2)         # legs
    cv.polyline([(15.5, 34), (20, 41), (22, 47)], ink, 2)
    cv.line(6, 47.5, 10, 47.5, ink, 2)                          # feet
    cv.line(21, 47.5, 25.5, 47.5, ink, 2)
    cv.disc(5.5, 32.5, 1.8, skin)
    cv.disc(26, 23.5, 1.8, skin)
    cv.outline((40, 24, 16), around=[skin])
    hero_head(cv, 15.5, 11.0, skin, (120, 70, 30), (80, 44, 16))
    return cv


@picture('PicHero2')
def hero2(w, h):
    cv = Canvas(w, h)
    ink = (16, 16, 20)
    skin = (255, 226, 190)
    red, shade, light = (220, 30, 36), (150, 14, 24), (255, 110, 100)
    # legs and arms first, the red body covers their tops
    cv.polyline([(13, 38), (11, 47)], ink, 2)
    cv.polyline([(18, 38), (20, 47)], ink, 2)
    cv.line(7.5, 47.5, 11, 47.5, ink, 2)
    cv.line(20, 47.5, 24, 47.5, ink, 2)
    cv.polyline([(10, 24), (5.5, 31)], red, 3)
    cv.polyline([(21, 24), (25.5, 31)], red, 3)
    cv.disc(5, 32.5, 1.9, skin)
    cv.disc(26, 32.5, 1.9, skin)
    body = [(10.5, 19.5), (20.5, 19.5), (23.5, 27), (24, 38.5), (7, 38.5), (7.5, 27)]
    cv.poly(body, red)
    cv.poly([(17, 19.5), (20.5, 19.5), (23.5, 27), (24, 38.5), (19, 38.5), (19, 27)], shade, only=[red])
    cv.line(10, 23, 9, 33, light)
    cv.line(8, 35, 23, 35, (250, 200, 60))       # belt
    cv.set(15, 35, (255, 240, 150))
    cv.set(16, 35, (255, 240, 150))
    cv.outline((60, 10, 10))
    hero_head(cv, 15.5, 11.0, skin, (240, 190, 60), (190, 130, 20))
    return cv


# -- the bat ----------------------------------------------------------------------

@picture('PicOrangeBat')
def orange_bat(w, h):
    cv = Canvas(w, h)
    orange, bone, belly = (255, 128, 16), (196, 78, 0), (255, 160, 50)
    wing = [(13.5, 7.0), (9.0, 3.5), (4.0, 1.5), (0.2, 1.0), (0.5, 5.0), (1.5, 11.0),
            (3.5, 9.6), (5.5, 14.0), (7.8, 11.6), (10.5, 15.8), (12.2, 13.4), (14.0, 15.0)]
    for side in (wing, mirror_pts(wing, w)):
        cv.poly(side, orange)
    # finger bones fanning out from the wrist
    for side in (1, -1):
        def sx(x):
            return x if side == 1 else w - 1 - x
        cv.line(sx(9), 3.5, sx(1.5), 10.5, bone)
        cv.line(sx(9), 3.5, sx(5.5), 13.5, bone)
        cv.line(sx(9), 3.5, sx(10.5), 15.2, bone)
    # body and head
    cv.ellipse(15.5, 11.5, 3.6, 5.5, belly)
    cv.ellipse(15.5, 11.5, 3.6, 5.5, belly)
    cv.disc(15.5, 6.5, 4.2, belly)
    cv.poly([(11.6, 5.0), (12.2, 0.0), (14.8, 3.0)], belly)
    cv.poly([(19.4, 5.0), (18.8, 0.0), (16.2, 3.0)], belly)
    cv.set(12, 2, (255, 120, 120))
    cv.set(19, 2, (255, 120, 120))
    # feet
    cv.line(14, 17, 14, 18, bone)
    cv.line(17, 17, 17, 18, bone)
    cv.outline((90, 34, 0))
    # face
    for x in (13, 17):
        cv.rect(x, 5, x + 1, 6, (255, 255, 255))
        cv.set(x + (1 if x == 13 else 0), 6, INK)
    cv.line(14, 9, 17, 9, (110, 20, 0))
    cv.set(14, 10, (255, 255, 255))
    cv.set(17, 10, (255, 255, 255))
    return cv


# -- the 32 x 37 monsters ----------------------------------------------------------

@picture('PicGhost')
def ghost(w, h):
    cv = Canvas(w, h)
    white, shade, edge = (252, 252, 255), (214, 220, 238), (96, 104, 150)
    cv.disc(15.5, 13.5, 12.0, white)
    cv.rect(4, 13, 27, 29, white)
    for i, x in enumerate((6.0, 11.8, 17.6, 23.4)):     # the wavy hem
        cv.disc(x, 29.5 + (i % 2), 3.2, white)
    for x in (8.9, 14.7, 20.5):
        cv.disc(x, 33.5, 2.4, cv.bg)
    cv.disc(19.5, 18.0, 11.0, shade, only=[white])
    cv.disc(14.0, 14.0, 10.5, white, only=[shade])
    cv.outline(edge)
    cv.ellipse(11.0, 13.0, 2.2, 3.4, INK)
    cv.ellipse(20.0, 13.0, 2.2, 3.4, INK)
    cv.set(10, 11, white)
    cv.set(19, 11, white)
    cv.ellipse(15.5, 20.5, 2.0, 2.6, INK)
    cv.rect(6, 16, 7, 16, (255, 190, 210))
    cv.rect(24, 16, 25, 16, (255, 190, 210))
    return cv


@picture('PicBlob')
def blob(w, h):
    cv = Canvas(w, h)
    body, shade, light, edge = (186, 236, 170), (136, 200, 124), (232, 255, 224), (56, 116, 60)
    cv.ellipse(15.5, 24.0, 14.0, 11.5, body)
    cv.ellipse(15.5, 17.0, 10.0, 10.5, body)
    cv.poly([(12.0, 8.5), (15.0, 3.0), (19.0, 8.5)], body)          # the little peak
    cv.ellipse(19.0, 28.0, 12.0, 8.0, shade, only=[body])
    cv.ellipse(15.0, 22.0, 12.0, 10.0, body, only=[shade])
    cv.ellipse(10.0, 14.0, 3.5, 4.5, light, only=[body])
    cv.set(9, 11, (255, 255, 255))
    cv.set(10, 11, (255, 255, 255))
    cv.rect(2, 35, 29, 35, shade)
    cv.outline(edge)
    eye(cv, 11.5, 21.0, 2.5, 3.0, look=(0.2, 0.3), pupil=1.4, rim=0.6)
    eye(cv, 19.5, 21.0, 2.5, 3.0, look=(0.2, 0.3), pupil=1.4, rim=0.6)
    cv.line(13, 28, 18, 28, edge)
    cv.set(12, 27, edge)
    cv.set(19, 27, edge)
    return cv


@picture('PicCat')
def cat(w, h):
    cv = Canvas(w, h)
    fur, rim = (22, 20, 26), (92, 88, 110)
    # tail curling up on the right
    cv.curve([(20, 33), (31, 34), (30, 22), (26, 16)], fur, 3.2)
    cv.ellipse(14.0, 27.0, 9.0, 9.0, fur)                 # haunches
    cv.ellipse(13.5, 20.0, 6.5, 8.0, fur)                 # chest
    cv.disc(13.5, 11.0, 6.5, fur)                         # head
    cv.poly([(7.2, 9.0), (7.0, 1.0), (12.0, 6.0)], fur)   # ears
    cv.poly([(15.0, 6.0), (20.0, 1.0), (19.8, 9.0)], fur)
    cv.rect(9, 30, 12, 35, fur)                           # front paws
    cv.rect(14, 30, 17, 35, fur)
    cv.rect(4, 34, 22, 35, fur)
    cv.outline(rim)
    cv.set(8, 4, (120, 60, 80))
    cv.set(18, 4, (120, 60, 80))
    for x in (10, 16):                                    # green eyes with slit pupils
        cv.rect(x, 10, x + 2, 12, (170, 230, 60))
        cv.rect(x + 1, 10, x + 1, 12, (0, 0, 0))
    cv.set(13, 14, (230, 120, 150))
    cv.set(14, 14, (230, 120, 150))
    cv.line(13, 16, 14, 16, (70, 66, 80))
    for y in (14, 16):                                    # whiskers
        cv.line(3, y - 1, 8, y, (160, 160, 170))
        cv.line(19, y, 24, y - 1, (160, 160, 170))
    cv.line(12, 31, 12, 35, (60, 58, 70))
    return cv


@picture('PicRobot')
def robot(w, h):
    cv = Canvas(w, h)
    grey, dark, light, edge = (160, 166, 174), (110, 116, 126), (208, 214, 222), (40, 44, 52)
    cv.line(15.5, 1, 15.5, 6, edge)                   # antenna
    cv.disc(15.5, 1.5, 1.5, (255, 60, 60))
    cv.rect(12, 6, 19, 7, dark)
    cv.rect(3, 8, 28, 31, grey)                       # the head box
    cv.rect(3, 8, 28, 9, light)
    cv.rect(3, 8, 4, 31, light)
    cv.rect(27, 8, 28, 31, dark)
    cv.rect(3, 30, 28, 31, dark)
    cv.rect(0, 15, 2, 23, dark)                       # ear bolts
    cv.rect(29, 15, 31, 23, dark)
    cv.rect(11, 32, 20, 35, dark)                     # neck
    for x in (5, 18):                                 # the red eye panels
        cv.rect(x, 12, x + 8, 19, edge)
        cv.rect(x + 1, 13, x + 7, 18, (200, 20, 20))
        cv.rect(x + 1, 13, x + 7, 14, (255, 90, 80))
        cv.rect(x + 2, 15, x + 3, 16, (255, 220, 210))
    cv.rect(8, 23, 23, 28, edge)                      # mouth grille
    for x in range(9, 23, 2):
        cv.rect(x, 24, x, 27, (190, 196, 204))
    for x, y in ((5, 10), (26, 10), (5, 29), (26, 29)):
        cv.set(x, y, edge)
    cv.outline(edge)
    return cv


# -- the 40 x 40 ones --------------------------------------------------------------

@picture('PicIceStar')
def ice_star(w, h):
    cv = Canvas(w, h)
    ice, light, deep, edge = (150, 210, 250), (226, 246, 255), (90, 160, 220), (30, 80, 150)
    c = 19.5
    pts = []
    for k in range(16):
        a = -math.pi / 2 + k * math.pi / 8
        r = 19.5 if k % 2 == 0 else 9.5
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    cv.poly(pts, ice)
    # each spike lit on one side, shaded on the other
    for k in range(0, 16, 2):
        a = -math.pi / 2 + k * math.pi / 8
        tip = (c + 19.5 * math.cos(a), c + 19.5 * math.sin(a))
        side = (c + 9.5 * math.cos(a - math.pi / 8), c + 9.5 * math.sin(a - math.pi / 8))
        other = (c + 9.5 * math.cos(a + math.pi / 8), c + 9.5 * math.sin(a + math.pi / 8))
        cv.poly([(c, c), tip, side], light if k in (12, 14, 0, 2) else ice, only=[ice])
        cv.poly([(c, c), tip, other], deep if k in (4, 6, 8, 10) else ice, only=[ice])
    cv.disc(c, c, 10.0, ice)
    cv.disc(c - 2, c - 2, 7.0, light, only=[ice])
    cv.disc(c, c, 7.0, ice)
    cv.outline(edge)
    eye(cv, 15.5, 18.0, 2.0, 2.6, look=(0.3, 0.2), pupil=1.3, ink=(10, 30, 80), rim=0.6)
    eye(cv, 23.5, 18.0, 2.0, 2.6, look=(-0.3, 0.2), pupil=1.3, ink=(10, 30, 80), rim=0.6)
    cv.line(13, 14, 17, 15, (10, 30, 80))                  # frowning brows
    cv.line(26, 14, 22, 15, (10, 30, 80))
    cv.curve([(15, 25), (19.5, 22), (24, 25)], (10, 30, 80))
    cv.set(3, 10, (255, 255, 255))
    cv.set(33, 27, (255, 255, 255))
    return cv


@picture('PicStickGuard')
def stick_guard(w, h):
    cv = Canvas(w, h)
    ink, steel, wood = (16, 16, 20), (150, 156, 166), (130, 84, 40)
    # the fork, held high in the right hand
    cv.line(29.5, 37, 29.5, 8, wood, 2)
    cv.rect(25, 7, 34, 8, steel)
    for x in (25, 29, 33):
        cv.rect(x, 1, x + 1, 7, steel)
        cv.set(x, 0, steel)
    cv.disc(15.5, 9.0, 5.0, ink)                            # head
    cv.disc(15.5, 9.0, 3.8, (255, 255, 255))
    cv.rect(13, 8, 14, 10, ink)
    cv.rect(17, 8, 18, 10, ink)
    cv.line(12, 6, 14, 7, ink)                              # angry brows
    cv.line(19, 6, 17, 7, ink)
    cv.poly([(10, 5), (15.5, -1), (21, 5)], (180, 30, 30))  # guard's cap
    cv.line(15.5, 14, 15.5, 27, ink, 2)
    cv.polyline([(15.5, 17), (22, 19), (29, 15)], ink, 2)   # arm up to the fork
    cv.polyline([(15.5, 17), (10, 22), (7, 27)], ink, 2)
    cv.polyline([(15.5, 27), (11, 33), (9, 38)], ink, 2)
    cv.polyline([(15.5, 27), (20, 33), (22, 38)], ink, 2)
    cv.line(6, 38.5, 10, 38.5, ink, 2)
    cv.line(21, 38.5, 25, 38.5, ink, 2)
    cv.outline((200, 200, 200), around=[steel])
    return cv


def spiky(w, h, skin, skin_dark, mane, mane_dark, seed):
    cv = Canvas(w, h)
    rng = random.Random(seed)
    edge = scale(skin_dark, 0.45)
    # the mane: a ring of spikes behind the head
    c = (14.5, 12.5)
    for k in range(15):
        a = math.pi * (0.8 + k * 1.4 / 14) + rng.uniform(-0.05, 0.05)
        r = rng.uniform(13.0, 15.5)
        tip = (c[0] + r * math.cos(a), c[1] + r * math.sin(a))
        b1 = (c[0] + 6 * math.cos(a - 0.32), c[1] + 6 * math.sin(a - 0.32))
        b2 = (c[0] + 6 * math.cos(a + 0.32), c[1] + 6 * math.sin(a + 0.32))
        cv.poly([tip, b1, b2], mane if k % 2 else mane_dark)
    # body, legs and arms
    cv.ellipse(14.5, 31.0, 8.0, 8.0, skin)
    cv.rect(9, 37, 12, 43, skin_dark)
    cv.rect(17, 37, 20, 43, skin_dark)
    cv.rect(6, 43, 12, 44, skin_dark)
    cv.rect(17, 43, 23, 44, skin_dark)
    cv.line(7, 26, 2, 34, skin, 3)
    cv.line(22, 26, 27, 34, skin, 3)
    for x in (1, 28):                                 # claws
        cv.set(x, 36, (250, 250, 240))
        cv.set(x + (1 if x == 1 else -1), 37, (250, 250, 240))
    cv.ellipse(16.5, 33.0, 4.5, 5.0, skin_dark, only=[skin])
    cv.disc(14.5, 13.0, 7.5, skin)                    # head
    cv.disc(16.0, 15.0, 6.0, skin_dark, only=[skin])
    cv.disc(13.5, 12.0, 6.0, skin)
    cv.outline(edge)
    eye(cv, 11.8, 11.5, 1.8, 2.2, look=(0.3, 0.3), pupil=1.1, white=(255, 255, 200), rim=0.5)
    eye(cv, 17.2, 11.5, 1.8, 2.2, look=(0.3, 0.3), pupil=1.1, white=(255, 255, 200), rim=0.5)
    cv.rect(10, 17, 19, 18, (60, 10, 10))             # grin with teeth
    for x in (11, 13, 16, 18):
        cv.set(x, 17, (255, 255, 255))
    return cv


@picture('PicSpikyGreen')
def spiky_green(w, h):
    return spiky(w, h, (90, 190, 70), (56, 140, 44), (255, 224, 40), (230, 170, 10), 7)


@picture('PicSpikyOrange')
def spiky_orange(w, h):
    return spiky(w, h, (250, 140, 40), (200, 96, 20), (60, 200, 70), (30, 140, 40), 11)


# -- 50 x 50 -------------------------------------------------------------------------

@picture('PicZombie')
def zombie(w, h):
    cv = Canvas(w, h)
    skin, skin_dark, edge = (120, 190, 90), (80, 140, 60), (30, 56, 24)
    shirt, shirt_dark = (96, 96, 160), (64, 64, 120)
    pants = (90, 70, 50)
    # legs mid-stride
    cv.line(20, 34, 15, 47, pants, 5)
    cv.line(24, 34, 29, 46, scale(pants, 0.8), 5)
    cv.rect(11, 46, 18, 48, (50, 40, 30))
    cv.rect(27, 46, 34, 48, (50, 40, 30))
    # far arm reaching forward
    cv.line(24, 19, 44, 18, scale(skin, 0.8), 4)
    # torso with a torn shirt
    cv.poly([(14, 15), (29, 15), (28, 36), (16, 36)], shirt)
    cv.poly([(16, 36), (19, 32), (21, 37), (24, 33), (27, 37), (28, 36)], shirt)
    cv.poly([(23, 15), (29, 15), (28, 36), (24, 36)], shirt_dark, only=[shirt])
    cv.poly([(18, 36), (20, 33), (22, 36)], skin)          # rip showing skin
    cv.line(17, 22, 20, 25, skin)
    # near arm reaching forward, hand drooping
    cv.line(20, 20, 42, 22, skin, 4)
    cv.poly([(41, 20), (47, 21), (48, 24), (46, 25), (42, 24)], skin)
    for y in (23, 25):
        cv.line(44, y, 47, y + 1, skin_dark)
    cv.rect(19, 19, 23, 22, shirt)                         # sleeve
    # head tilted forward
    cv.ellipse(25.5, 8.5, 7.0, 7.5, skin)
    cv.poly([(27, 12), (34, 11), (33, 16), (26, 16)], skin)  # jaw
    cv.ellipse(22.0, 10.0, 3.5, 5.0, skin_dark, only=[skin])
    cv.outline(edge)
    cv.disc(29.0, 6.5, 2.0, (255, 250, 200))               # staring eye
    cv.set(30, 7, (200, 0, 0))
    cv.set(29, 7, (200, 0, 0))
    cv.disc(24.5, 6.5, 1.4, (40, 20, 20))                  # hollow eye
    cv.line(28, 14, 33, 13, (60, 10, 10))
    cv.set(29, 14, (240, 240, 200))
    cv.set(31, 14, (240, 240, 200))
    for x, y in ((22, 2), (25, 1), (28, 2)):               # tufts of hair
        cv.line(x, y, x - 1, y - 2, (60, 50, 40))
    cv.rect(21, 4, 22, 5, (160, 60, 60))                   # a wound
    return cv


@picture('PicStrongMan')
def strong_man(w, h):
    cv = Canvas(w, h)
    skin, shade, light, edge = (226, 164, 112), (180, 118, 76), (246, 200, 156), (80, 40, 20)
    shorts, belt = (40, 70, 170), (30, 30, 40)
    # flexed arms: upper arm out, forearm up, fist by the head
    for s in (1, -1):
        def X(x):
            return x if s == 1 else w - 1 - x
        cv.line(X(17), 18, X(8), 19, skin, 7)
        cv.line(X(7), 20, X(6), 8, skin, 6)
        cv.disc(X(9.5), 16.0, 4.0, skin)                   # biceps
        cv.disc(X(6.5), 6.5, 3.6, skin)                    # fist
        cv.disc(X(10.0), 14.5, 2.0, light, only=[skin])
    # torso: broad shoulders, narrow waist
    cv.poly([(13, 14), (36, 14), (33, 33), (16, 33)], skin)
    cv.line(24.5, 19, 24.5, 33, shade)                     # breastbone and abs
    cv.curve([(15, 23), (19, 26), (24, 23)], shade)
    cv.curve([(25, 23), (30, 26), (34, 23)], shade)
    for y in (27, 30):
        cv.line(21, y, 28, y, shade)
    cv.disc(19, 19, 2.0, light, only=[skin])
    cv.set(19, 23, (160, 90, 70))
    cv.set(30, 23, (160, 90, 70))
    # shorts and legs
    cv.poly([(16, 33), (33, 33), (35, 41), (26, 41), (24.5, 38), (23, 41), (14, 41)], shorts)
    cv.rect(16, 33, 33, 34, belt)
    cv.rect(23, 33, 26, 34, (230, 190, 60))
    cv.rect(16, 41, 21, 47, skin)
    cv.rect(28, 41, 33, 47, skin)
    cv.rect(14, 47, 21, 48, (70, 40, 20))
    cv.rect(28, 47, 35, 48, (70, 40, 20))
    # head
    cv.rect(22, 10, 27, 14, skin)
    cv.ellipse(24.5, 6.5, 5.0, 6.0, skin)
    cv.poly([(19.5, 4.0), (21, 0.2), (28, 0.2), (29.5, 4.0), (26, 2.5), (23, 2.5)], (30, 24, 20))
    cv.outline(edge)
    cv.rect(21, 6, 23, 6, INK)
    cv.rect(26, 6, 28, 6, INK)
    cv.line(22, 10, 27, 10, (140, 60, 40))
    return cv


# -- level 4: things of fire -----------------------------------------------------------

@picture('PicFireHands')
def fire_hands(w, h):
    cv = Canvas(w, h)
    rng = random.Random(41)
    ink = (20, 10, 10)
    robe, robe_dark = (120, 30, 140), (80, 16, 96)
    # a robed stick wizard with both arms thrown up
    cv.poly([(23.5, 17), (31, 44), (16, 44)], robe)
    cv.poly([(23.5, 17), (31, 44), (24, 44)], robe_dark, only=[robe])
    cv.line(20, 45, 18, 49, ink, 2)
    cv.line(27, 45, 29, 49, ink, 2)
    cv.polyline([(23.5, 20), (15, 18), (9, 12)], ink, 2)
    cv.polyline([(23.5, 20), (32, 18), (38, 12)], ink, 2)
    cv.disc(23.5, 12.0, 4.6, ink)
    cv.disc(23.5, 12.0, 3.6, (250, 236, 210))
    cv.poly([(17.5, 9.5), (23.5, -1.0), (29.5, 9.5)], robe)          # pointed hat
    cv.rect(17, 8, 30, 9, robe_dark)
    cv.set(22, 12, ink)
    cv.set(25, 12, ink)
    cv.line(22, 14, 25, 14, ink)
    # the fire in his hands
    flame(cv, 9, 13, 13, 13, rng, tongues=4)
    flame(cv, 38, 13, 13, 13, rng, tongues=4)
    cv.disc(9, 12, 2.0, (255, 250, 220))
    cv.disc(38, 12, 2.0, (255, 250, 220))
    for _ in range(10):                                              # sparks
        cv.set(rng.randrange(2, 46), rng.randrange(0, 10), (255, 200, 40))
    cv.outline((90, 20, 0), around=[(200, 24, 8)])
    cv.set(0, h - 1, cv.bg)
    return cv


@picture('PicHand')
def hand(w, h):
    cv = Canvas(w, h)
    skin, shade, light, edge = (246, 140, 40), (200, 96, 20), (255, 192, 110), (100, 40, 0)
    cv.ellipse(23.0, 35.0, 12.0, 12.5, skin)                 # palm
    fingers = [(12.0, 26.0, 10.0, 12.0), (18.5, 25.0, 18.0, 3.5), (24.5, 25.0, 25.5, 1.5),
               (30.5, 26.0, 32.5, 4.5)]
    for x0, y0, x1, y1 in fingers:
        cv.line(x0, y0, x1, y1, skin, 5.2)
        cv.disc(x1, y1, 2.6, skin)
    cv.line(12, 34, 3, 24, skin, 5.5)                        # thumb out to the left
    cv.disc(3.0, 23.5, 2.8, skin)
    cv.rect(15, 44, 31, 50, skin)                            # wrist
    cv.ellipse(27.0, 40.0, 8.0, 8.0, shade, only=[skin])
    cv.ellipse(23.0, 36.0, 8.0, 8.0, skin, only=[shade])
    cv.outline(edge)
    # the gaps between the fingers and the lines of the palm
    for x0, x1 in ((15.2, 15.0), (21.5, 21.8), (27.5, 29.0)):
        cv.line(x0, 27, x1, 14, edge)
    cv.curve([(14, 33), (22, 36), (32, 31)], shade)
    cv.curve([(15, 38), (22, 40), (27, 46)], shade)
    for x1, y1 in ((18.0, 4.0), (25.5, 2.0), (32.5, 5.0), (10.0, 12.5)):
        cv.set(x1 - 1, y1, light)
    cv.line(13, 28, 9, 20, light)
    cv.rect(14, 48, 32, 50, (180, 20, 20))                   # bloody cuff
    cv.set(20, 47, (180, 20, 20))
    cv.set(26, 46, (180, 20, 20))
    cv.set(26, 47, (180, 20, 20))
    return cv


@picture('PicFireFace')
def fire_face(w, h):
    cv = Canvas(w, h)
    rng = random.Random(5)
    flame(cv, 20.5, 45, 40, 45, rng, tongues=6)
    face, face_dark = (255, 180, 60), (240, 120, 30)
    cv.ellipse(20.5, 28.0, 12.0, 13.5, face)
    cv.ellipse(24.0, 32.0, 10.0, 11.0, face_dark, only=[face])
    cv.ellipse(20.0, 27.0, 10.0, 11.0, face, only=[face_dark])
    socket = (60, 10, 0)
    for x, s in ((14.5, 1), (26.5, -1)):
        # slanted sockets, lower towards the nose, for a glare
        cv.poly([(x - 4.5, 23.5 - 1.5 * s), (x + 4.5, 23.5 + 1.5 * s), (x + 3.5, 28), (x - 3.5, 28)], socket)
        cv.ellipse(x, 25.5, 2.0, 1.6, (255, 20, 20))
        cv.set(x, 25, (255, 200, 180))
    cv.poly([(12, 34), (29, 34), (25, 40), (16, 40)], socket)    # open mouth
    for x in (14, 17, 20, 23, 26):
        cv.poly([(x, 34), (x + 2, 34), (x + 1, 36)], (255, 240, 200))
    cv.outline((120, 20, 0))
    cv.set(0, h - 1, cv.bg)
    return cv


@picture('PicRedSlime')
def red_slime(w, h):
    cv = Canvas(w, h)
    red, dark, light, edge = (220, 30, 30), (150, 10, 16), (255, 120, 110), (80, 0, 6)
    cv.disc(23.0, 19.0, 16.0, red)
    cv.rect(7, 19, 39, 38, red)
    # dripping hem of uneven drops
    for x, y, r in ((9.5, 39, 3.0), (16.0, 43, 3.3), (23.0, 40, 3.0), (30.0, 45, 3.2), (36.5, 40, 2.8)):
        cv.line(x, 36, x, y, red, r * 2)
        cv.disc(x, y, r, red)
    cv.disc(19.5, 48.5, 1.6, red)                            # a falling drop
    cv.disc(40.5, 48.0, 1.2, red)
    cv.disc(29.0, 27.0, 15.0, dark, only=[red])
    cv.disc(21.0, 21.0, 15.0, red, only=[dark])
    cv.ellipse(14.0, 11.0, 4.0, 3.0, light, only=[red])
    cv.set(12, 10, (255, 230, 220))
    cv.set(13, 10, (255, 230, 220))
    cv.outline(edge)
    for x in (16.5, 29.5):                                   # glowing eyes
        cv.ellipse(x, 21.0, 3.4, 4.0, (40, 0, 0))
        cv.ellipse(x, 21.5, 2.0, 2.4, (255, 230, 60))
    cv.curve([(15, 31), (23, 36), (31, 31)], (40, 0, 0), 2)
    return cv


def fire_spider(w, h, pose):
    cv = Canvas(w, h)
    rng = random.Random(60 + pose)
    leg, leg_dark = (70, 16, 10), (40, 8, 4)
    body, body_dark, light = (150, 20, 10), (90, 10, 6), (230, 80, 40)
    cx, cy = 30.0, 31.0
    # four legs a side, each a knee up and a foot down; the poses swap
    # which pair is lifted so the two pictures read as steps
    for side in (1, -1):
        for i in range(4):
            lift = ((i + pose) % 2) * 3
            hip = (cx + side * 4, cy + 2 + i * 1.5)
            knee = (cx + side * (12 + i * 2.5), cy - 9 + i * 3 - lift)
            foot = (cx + side * (17 + i * 4), cy + 16 - lift + (i % 2))
            cv.polyline([hip, knee, foot], leg if i % 2 else leg_dark, 2)
            cv.set(foot[0], foot[1] + 1, (255, 140, 20))
    cv.ellipse(cx, cy + 4, 8.0, 6.0, body)                   # head part
    cv.ellipse(cx, cy - 6, 11.0, 9.0, body)                  # abdomen
    cv.ellipse(cx + 3, cy - 3, 9.0, 7.0, body_dark, only=[body])
    cv.ellipse(cx - 1, cy - 7, 8.0, 6.0, body, only=[body_dark])
    cv.ellipse(cx - 4, cy - 10, 3.0, 2.0, light, only=[body])
    cv.outline((40, 0, 0))
    flame(cv, cx, cy - 11, 20, 19, rng, tongues=5)           # fire on its back
    for x in (-3, -1, 1, 3):                                 # a row of eyes
        cv.set(cx + x, cy + 5 - abs(x) // 2, (255, 230, 50))
    cv.line(cx - 2, cy + 9, cx - 1, cy + 11, (250, 240, 220))
    cv.line(cx + 2, cy + 9, cx + 1, cy + 11, (250, 240, 220))
    for _ in range(6):
        cv.set(cx + rng.randrange(-14, 15), rng.randrange(0, 8), (255, 200, 40))
    return cv


@picture('PicFireSpiderA')
def fire_spider_a(w, h):
    return fire_spider(w, h, 0)


@picture('PicFireSpiderB')
def fire_spider_b(w, h):
    return fire_spider(w, h, 1)


# -- the penguin boss --------------------------------------------------------------------

@picture('PicBossBird')
def boss_bird(w, h):
    cv = Canvas(w, h)
    grey, dark, belly, edge = (130, 136, 146), (90, 94, 104), (236, 238, 242), (30, 32, 40)
    orange = (250, 150, 30)
    cv.rect(18, 54, 27, 57, orange)                          # feet
    cv.rect(33, 54, 42, 57, orange)
    cv.ellipse(30.0, 35.0, 19.0, 20.0, grey)                 # body
    cv.disc(30.0, 15.0, 12.0, grey)                          # head
    cv.poly([(11.5, 26), (4, 42), (6, 46), (14, 38)], dark)  # flippers
    cv.poly([(48.5, 26), (56, 42), (54, 46), (46, 38)], dark)
    cv.ellipse(30.0, 38.0, 13.0, 15.0, belly)
    cv.ellipse(30.0, 17.0, 8.0, 7.0, belly)
    cv.ellipse(36.0, 44.0, 9.0, 9.0, (214, 216, 224), only=[belly])
    cv.ellipse(30.0, 38.0, 10.0, 12.0, belly, only=[(214, 216, 224)])
    cv.outline(edge)
    for x in (25.5, 34.5):                                   # angry eyes
        eye(cv, x, 15.0, 2.4, 2.6, look=(0.0, 0.3), pupil=1.3, rim=0.6)
    cv.line(21, 10, 27, 12, edge, 2)
    cv.line(39, 10, 33, 12, edge, 2)
    cv.poly([(26, 19), (34, 19), (30, 24)], orange)          # beak
    cv.line(26, 19, 34, 19, (200, 100, 10))
    fonts.draw_text(cv, fonts.SMALL, 'BOSS', 20, 34, (200, 20, 20))
    fonts.draw_text(cv, fonts.SMALL, 'BOSS', 21, 34, (200, 20, 20))
    return cv


# -- the level 3 boss: a pencil drawing of a winged giant ------------------------------------

PAPER = (248, 246, 238)


def pencil(cv, pts, rng, dark=False, width=1):
    """A hand-drawn stroke: the curve through pts with a little wobble."""
    lead = (58, 58, 64) if dark else (104, 104, 112)
    steps = 30
    prev = None
    for i in range(steps + 1):
        t = i / steps
        p = list(pts)
        while len(p) > 1:
            p = [(p[j][0] + (p[j + 1][0] - p[j][0]) * t, p[j][1] + (p[j + 1][1] - p[j][1]) * t)
                 for j in range(len(p) - 1)]
        cur = (p[0][0] + rng.uniform(-0.25, 0.25), p[0][1] + rng.uniform(-0.25, 0.25))
        if prev:
            cv.line(prev[0], prev[1], cur[0], cur[1], lead, width)
        prev = cur


def hatch(cv, x0, y0, x1, y1, rng, spacing=3, colour=(150, 150, 158)):
    """Diagonal shading strokes, only over the paper inside the figure."""
    for k in range(int(x0 - (y1 - y0)), int(x1) + 1, spacing):
        for y in range(int(y0), int(y1) + 1):
            x = k + (y - y0)
            if x0 <= x <= x1 and cv.inside(x, y) and cv.get(x, y) == PAPER and rng.random() < 0.85:
                cv.set(x, y, colour)


def on_paper(cv, p, colour):
    """A quadratic curve drawn only where it crosses paper."""
    for q in range(41):
        t = q / 40
        x = (1 - t) ** 2 * p[0][0] + 2 * (1 - t) * t * p[1][0] + t * t * p[2][0]
        y = (1 - t) ** 2 * p[0][1] + 2 * (1 - t) * t * p[1][1] + t * t * p[2][1]
        if cv.inside(int(x), int(y)) and cv.get(int(x), int(y)) == PAPER:
            cv.set(x, y, colour)


def stamp(dst, part, edge):
    """Outline a separately drawn part and lay it over the picture."""
    part.outline(edge)
    dst.blit(part, 0, 0)


@picture('PicWingedBoss')
def winged_boss(w, h):
    cv = Canvas(w, h)
    rng = random.Random(3)
    lead = (58, 58, 64)
    cx = 73.5
    # left wing: the bone along the top, then the feather tips and the notches
    # between them back to the shoulder
    wing = [(62, 28), (50, 14), (32, 4), (14, 2), (2, 8), (5, 22), (10, 19), (12, 34), (18, 29),
            (20, 44), (27, 38), (30, 52), (37, 45), (40, 58), (47, 50), (52, 62), (58, 47), (63, 45)]
    for pts in (wing, mirror_pts(wing, w)):
        part = Canvas(w, h)
        part.poly(pts, PAPER)
        part.outline(lead)
        # a row of small covert feathers under the bone
        for k in range(7):
            t = k / 6.0
            x = pts[1][0] + (pts[4][0] - pts[1][0]) * t
            y = pts[1][1] + (pts[4][1] - pts[1][1]) * t + 9
            on_paper(part, [(x - 3, y - 2), (x, y + 2), (x + 4, y - 2)], (110, 110, 118))
        # the long flight feathers, one stroke per notch, fanning from the bone
        for i in range(6, len(pts) - 1, 2):
            vx, vy = pts[i]
            root = (pts[1][0] + (pts[4][0] - pts[1][0]) * (1 - (i - 6) / 10.0),
                    pts[1][1] + (pts[4][1] - pts[1][1]) * (1 - (i - 6) / 10.0) + 4)
            on_paper(part, [root, ((root[0] + vx) / 2, (root[1] + vy) / 2 + 1), (vx, vy)], (96, 96, 104))
        hatch(part, 0, 44, w - 1, 64, rng, spacing=4)
        cv.blit(part, 0, 0)
    # legs and hips
    body = Canvas(w, h)
    body.poly([(64, 48), (83, 48), (85, 62), (84, 77), (77, 77), (75, 60), (72, 60), (70, 77),
               (63, 77), (62, 62)], PAPER)
    body.rect(61, 77, 70, 78, PAPER)
    body.rect(77, 77, 86, 78, PAPER)
    stamp(cv, body, lead)
    pencil(cv, [(73.5, 52), (73.5, 60)], rng)
    for s in (1, -1):
        def X(x):
            return x if s == 1 else w - 1 - x
        pencil(cv, [(X(66), 62), (X(67.5), 68), (X(65.5), 74)], rng)
    hatch(cv, 78, 50, 86, 76, rng)
    # a broad chest narrowing to the waist
    chest = Canvas(w, h)
    chest.poly([(57, 21), (90, 21), (84, 51), (63, 51)], PAPER)
    chest.rect(69, 15, 78, 22, PAPER)
    stamp(cv, chest, lead)
    pencil(cv, [(60, 27), (66, 35), (73, 31)], rng, dark=True)      # pecs
    pencil(cv, [(87, 27), (81, 35), (74, 31)], rng, dark=True)
    pencil(cv, [(73.5, 32), (73.5, 49)], rng)
    for y in (38, 43):                                              # abs
        pencil(cv, [(68, y), (73.5, y + 1), (79, y)], rng)
    hatch(cv, 80, 22, 90, 50, rng)
    # arms bent at the elbow, fists by the hips
    for s in (1, -1):
        def X(x):
            return x if s == 1 else w - 1 - x
        arm = Canvas(w, h)
        arm.line(X(59), 24, X(51), 38, PAPER, 8)
        arm.line(X(51), 38, X(57), 50, PAPER, 6.5)
        arm.disc(X(57.5), 52.5, 4.2, PAPER)
        stamp(cv, arm, lead)
        pencil(cv, [(X(55), 26), (X(50.5), 31), (X(52), 37)], rng)  # biceps
        pencil(cv, [(X(55), 51), (X(58), 50), (X(60), 52)], rng)    # knuckles
        if s == -1:
            hatch(cv, X(62), 22, X(46), 57, rng)
    # head with horns
    head = Canvas(w, h)
    head.ellipse(cx, 10, 6.5, 8.0, PAPER)
    head.poly([(67.5, 6), (64, -1), (70.5, 3)], PAPER)
    head.poly([(79.5, 6), (83, -1), (76.5, 3)], PAPER)
    stamp(cv, head, lead)
    pencil(cv, [(68, 8), (71, 9), (73, 10)], rng, dark=True)       # a scowl under heavy brows
    pencil(cv, [(79, 8), (76, 9), (74, 10)], rng, dark=True)
    cv.rect(70, 10, 71, 11, lead)
    cv.rect(76, 10, 77, 11, lead)
    pencil(cv, [(73.5, 11), (72.5, 14), (74, 14)], rng)
    pencil(cv, [(70, 16), (73.5, 15), (77, 16)], rng, dark=True)
    return cv


# -- the level 4 boss ------------------------------------------------------------------------

def bezier(pts, t):
    p = list(pts)
    while len(p) > 1:
        p = [(p[j][0] + (p[j + 1][0] - p[j][0]) * t, p[j][1] + (p[j + 1][1] - p[j][1]) * t)
             for j in range(len(p) - 1)]
    return p[0]


def tube(cv, pts, r0, r1, c, only=None, steps=80):
    """A thick stroke along a Bezier curve whose radius runs from r0 to r1."""
    for i in range(steps + 1):
        t = i / steps
        x, y = bezier(pts, t)
        cv.disc(x, y, r0 + (r1 - r0) * t, c, only)


@picture('PicDragon')
def dragon(w, h):
    cv = Canvas(w, h)
    rng = random.Random(99)
    edge = (70, 8, 0)
    red, red_dark, red_light = (214, 38, 24), (150, 18, 10), (246, 96, 60)
    yellow, yellow_dark = (255, 214, 50), (220, 160, 20)
    membrane, membrane_dark = (255, 172, 44), (236, 120, 24)

    # the red cloud it rides on: puffs on top of a flat-bottomed mass
    cloud = Canvas(w, h)
    base, light, shade = (206, 44, 40), (244, 110, 92), (160, 24, 30)
    cloud.ellipse(79, 146, 76, 11, base)
    puffs = [(14, 140, 10), (32, 133, 15), (56, 128, 17), (82, 130, 16), (106, 126, 18),
             (128, 132, 15), (146, 140, 10)]
    for x, y, r in puffs:
        cloud.disc(x, y, r, base)
    for x, y, r in puffs:
        cloud.disc(x - r * 0.3, y - r * 0.35, r * 0.55, light, only=[base])
    cloud.ellipse(79, 156, 74, 9, shade, only=[base, light])
    for x, y, r in puffs:                       # a rim of shade under each puff
        cloud.ellipse(x + r * 0.2, y + r * 0.75, r * 0.8, 2.0, shade, only=[base])
    stamp(cv, cloud, (90, 0, 10))

    # far wing, behind everything else
    far = Canvas(w, h)
    far.poly([(84, 66), (80, 36), (92, 14), (104, 34), (98, 40), (102, 54), (94, 56)], membrane_dark)
    far.line(84, 66, 80, 36, red_dark, 2)
    far.line(80, 36, 92, 14, red_dark, 2)
    stamp(cv, far, edge)

    # near wing: bone from the shoulder up to the wrist, fingers down to the edge
    wing = Canvas(w, h)
    shoulder, elbow, wrist = (94, 70), (116, 34), (140, 8)
    tips = [(156, 36), (152, 62), (136, 78), (116, 86)]
    notch = [(146, 40), (140, 62), (124, 72), (104, 84)]
    outline = [shoulder, elbow, wrist]
    for t, n in zip(tips, notch):
        outline += [t, n]
    wing.poly(outline, membrane)
    for t, n in zip(tips, notch):
        wing.poly([wrist, n, ((n[0] + t[0]) / 2 + 2, (n[1] + t[1]) / 2)], membrane_dark, only=[membrane])
    for t in tips:
        wing.line(wrist[0], wrist[1], t[0], t[1], red_dark, 2)
    wing.line(shoulder[0], shoulder[1], elbow[0], elbow[1], red, 4)
    wing.line(elbow[0], elbow[1], wrist[0], wrist[1], red, 3)
    wing.poly([(140, 8), (146, 0), (143, 9)], yellow)                # claw on the wrist
    stamp(cv, wing, edge)

    # tail curling round onto the cloud, ending in a spade
    tail = Canvas(w, h)
    path = [(104, 116), (140, 130), (156, 104), (136, 92)]
    tube(tail, path, 9, 2.5, red)
    tail.poly([(136, 92), (128, 84), (140, 80), (142, 92)], yellow)
    tube(tail, [(104, 112), (138, 124), (150, 104), (136, 94)], 3, 1, red_dark, only=[red])
    stamp(cv, tail, edge)

    # hind leg and body
    body = Canvas(w, h)
    body.ellipse(90, 98, 24, 28, red)
    body.ellipse(100, 112, 13, 15, red_dark)
    body.ellipse(98, 109, 10, 11, red)
    body.ellipse(96, 126, 12, 4, red_dark)                           # hind foot
    body.ellipse(94, 88, 14, 16, red_light, only=[red])
    body.ellipse(92, 94, 16, 20, red, only=[red_light])
    body.ellipse(78, 100, 12, 22, yellow)                            # belly plates
    stamp(cv, body, edge)
    for y in range(84, 122, 6):
        cv.curve([(68, y), (78, y + 2), (89, y)], yellow_dark)
    for x in (86, 92, 98, 104):                                      # claws
        cv.poly([(x, 127), (x + 4, 127), (x + 1, 132)], (255, 250, 230))

    # neck and head
    head = Canvas(w, h)
    tube(head, [(82, 80), (74, 64), (58, 54), (56, 40)], 13, 9, red)
    tube(head, [(74, 86), (64, 72), (50, 60), (46, 46)], 5, 4, yellow, only=[red])
    head.ellipse(50, 34, 16, 12, red)
    head.poly([(40, 27), (14, 33), (11, 40), (16, 44), (40, 44)], red)     # snout
    head.poly([(40, 44), (16, 46), (18, 52), (44, 50)], red_dark)          # open jaw
    head.ellipse(56, 30, 8, 6, red_light, only=[red])
    for base, mid, tip in (((56, 26), (70, 14), (82, 8)), ((62, 30), (76, 24), (88, 22))):
        tube(head, [base, mid, tip], 4, 1, yellow)                          # horns
    stamp(cv, head, edge)
    cv.poly([(14, 44), (42, 44), (42, 46), (16, 46)], (90, 0, 0))           # mouth
    for x in range(18, 40, 5):
        cv.poly([(x, 44), (x + 3, 44), (x + 1.5, 47)], (255, 255, 240))
    cv.ellipse(48, 31, 4.5, 3.2, (255, 230, 40))                            # eye
    cv.rect(48, 29, 49, 33, (40, 0, 0))
    cv.line(42, 26, 53, 28, edge, 2)                                        # brow
    cv.rect(17, 35, 19, 36, (60, 0, 0))                                     # nostril
    # spines along the back of the neck and body
    for t in (0.15, 0.35, 0.55, 0.75, 0.95):
        x, y = bezier([(64, 26), (72, 44), (90, 60), (104, 72)], t)
        cv.poly([(x - 3, y + 3), (x + 6, y - 6), (x + 3, y + 4)], yellow)
    for t in (0.2, 0.45, 0.7):
        x, y = bezier([(112, 88), (116, 100), (112, 112)], t)
        cv.poly([(x - 1, y - 3), (x + 7, y), (x - 1, y + 3)], yellow)

    # front claw raised
    arm = Canvas(w, h)
    tube(arm, [(74, 86), (64, 92), (58, 84)], 5, 3.5, red_dark)
    stamp(cv, arm, edge)
    for dx, dy in ((-5, -3), (-3, -6), (0, -7)):
        cv.line(58 + dx * 0.4, 84 + dy * 0.4, 58 + dx, 84 + dy, (240, 230, 200))

    # fire pouring from the mouth: a widening cone, hottest near the jaws
    path = [(14, 47), (6, 52), (3, 64), (6, 76)]
    layers = ((220, 30, 10, 1.0), (255, 130, 20, 0.68), (255, 230, 80, 0.36))
    for r, g, b, f in layers:
        for i in range(41):
            t = i / 40
            x, y = bezier(path, t)
            cv.disc(x, y, (2.5 + 8.5 * t) * f, (r, g, b))
    for i in range(7):                             # tongues licking off the cone
        t = 0.25 + i * 0.11
        x, y = bezier(path, t)
        r = 2.5 + 8.5 * t
        cv.poly([(x + r * 0.9, y - 1), (x + r + 5 + rng.uniform(0, 3), y - 4 - rng.uniform(0, 3)),
                 (x + r * 0.7, y + 2)], (220, 30, 10))
    for _ in range(14):
        cv.set(rng.randrange(0, 30), rng.randrange(30, 90), (255, 200, 40))
    return cv
