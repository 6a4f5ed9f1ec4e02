#!/usr/bin/env python3
"""Writes the game's 50 pictures to levels/pictures/<Id>.bmp and the
application icon to dist/icons/hicolor/<N>x<N>/apps/.

    python3 tools/artgen/make_pictures.py [output-dir]

Given a folder, writes the pictures there and the icons to its icons/
subfolder.  Everything is drawn from the grids in sprites.txt and the drawing
code in items.py, creatures.py, title.py and icons.py; the output is the same
byte for byte on every run, so the committed files can be checked against a
fresh build.
"""

import os
import sys

sys.dont_write_bytecode = True   # keep the source folder free of caches

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bmpfile        # noqa: E402
# importing the drawing modules registers their pictures
import creatures      # noqa: E402,F401
import icons          # noqa: E402
import items          # noqa: E402,F401
import title          # noqa: E402,F401
from registry import BUILDERS   # noqa: E402

# Id, width, height, bits per pixel: the pictures the level files refer to.
PICTURES = [
    ('PicOrangeBat', 32, 22, 24),
    ('PicMoneyBag', 16, 16, 4),
    ('PicHeart', 16, 16, 4),
    ('PicSpeedUp', 16, 16, 4),
    ('PicZombie', 50, 50, 24),
    ('PicBlob', 32, 37, 24),
    ('PicCat', 32, 37, 24),
    ('PicGhost', 32, 37, 24),
    ('PicRobot', 32, 37, 24),
    ('PicIceStar', 40, 40, 24),
    ('PicAttackPlus', 16, 16, 4),
    ('PicKnife', 16, 16, 4),
    ('PicCoin50', 20, 20, 8),
    ('PicHeart20', 16, 16, 4),
    ('PicStickGuard', 40, 40, 24),
    ('PicBreastPlate', 16, 16, 8),
    ('PicSpikyGreen', 30, 45, 24),
    ('PicBaseballBat', 16, 16, 8),
    ('PicBrassKnuckles', 16, 16, 8),
    ('PicHelmet', 16, 16, 8),
    ('PicPlasmaRifle', 16, 16, 8),
    ('PicSpikyOrange', 30, 45, 24),
    ('PicStrongMan', 50, 50, 24),
    ('PicContinue', 16, 16, 4),
    ('PicSpikedBall', 16, 16, 4),
    ('PicCross', 16, 16, 4),
    ('PicStick', 16, 16, 8),
    ('PicWingedBoss', 148, 80, 24),
    ('PicFireHands', 48, 51, 24),
    ('PicHand', 47, 51, 24),
    ('PicFireFace', 42, 46, 24),
    ('PicMindA', 16, 16, 8),
    ('PicDragon', 158, 161, 24),
    ('PicRedSlime', 47, 51, 24),
    ('PicFireSpiderA', 61, 51, 24),
    ('PicFireSpiderB', 61, 51, 24),
    ('PicMindB', 16, 16, 8),
    ('PicMindC', 16, 16, 8),
    ('PicMindD', 16, 16, 8),
    ('PicVest', 16, 16, 8),
    ('PicKite', 16, 16, 8),
    ('PicFlameClub', 16, 16, 8),
    ('PicOrb', 16, 16, 4),
    ('PicBossBird', 60, 60, 24),
    ('PicShield', 16, 16, 8),
    ('PicTorch', 16, 16, 4),
    ('PicBlowGun', 16, 16, 8),
    ('PicHero2', 32, 50, 24),
    ('PicHero', 32, 50, 24),
    ('PicTitle', 400, 90, 24),
]


def build(pid, w, h):
    cv = BUILDERS[pid](w, h)
    if (cv.w, cv.h) != (w, h):
        raise ValueError('%s drawn %dx%d, wanted %dx%d' % (pid, cv.w, cv.h, w, h))
    return cv


def main(argv):
    if len(argv) > 1:
        out = argv[1]
        icon_dir = os.path.join(out, 'icons')
    else:
        out = os.path.join(HERE, '..', '..', 'levels', 'pictures')
        icon_dir = os.path.join(HERE, '..', '..', 'dist', 'icons')
    out = os.path.normpath(out)
    icon_dir = os.path.normpath(icon_dir)
    os.makedirs(out, exist_ok=True)
    missing = [p for p, _, _, _ in PICTURES if p not in BUILDERS]
    if missing:
        raise SystemExit('no drawing for: ' + ', '.join(missing))
    for pid, w, h, bpp in PICTURES:
        data = bmpfile.encode(build(pid, w, h), bpp)
        with open(os.path.join(out, pid + '.bmp'), 'wb') as f:
            f.write(data)
    print('wrote %d pictures to %s' % (len(PICTURES), out))
    print('wrote %d icons to %s' % (icons.write_all(icon_dir), icon_dir))


if __name__ == '__main__':
    main(sys.argv)
