#!/usr/bin/env python3
"""Checks levels/pictures/*.bmp: every picture the levels use is there, is an
uncompressed bottom-up bitmap of the right size and depth, and has a real
transparent background (the bottom-left colour shows up elsewhere on the
border, and there is a figure that is not background).

    python3 tools/artgen/check_pictures.py [picture-dir]

Reads the files on its own, without the generator's code, so a fault in the
writer cannot hide itself.  Exits with status 1 and a list of problems if any.
"""

import os
import struct
import sys

# Id: (width, height, bits per pixel)
EXPECTED = {
    'PicOrangeBat': (32, 22, 24), 'PicMoneyBag': (16, 16, 4), 'PicHeart': (16, 16, 4),
    'PicSpeedUp': (16, 16, 4), 'PicZombie': (50, 50, 24), 'PicBlob': (32, 37, 24),
    'PicCat': (32, 37, 24), 'PicGhost': (32, 37, 24), 'PicRobot': (32, 37, 24),
    'PicIceStar': (40, 40, 24), 'PicAttackPlus': (16, 16, 4), 'PicKnife': (16, 16, 4),
    'PicCoin50': (20, 20, 8), 'PicHeart20': (16, 16, 4), 'PicStickGuard': (40, 40, 24),
    'PicBreastPlate': (16, 16, 8), 'PicSpikyGreen': (30, 45, 24), 'PicBaseballBat': (16, 16, 8),
    'PicBrassKnuckles': (16, 16, 8), 'PicHelmet': (16, 16, 8), 'PicPlasmaRifle': (16, 16, 8),
    'PicSpikyOrange': (30, 45, 24), 'PicStrongMan': (50, 50, 24), 'PicContinue': (16, 16, 4),
    'PicSpikedBall': (16, 16, 4), 'PicCross': (16, 16, 4), 'PicStick': (16, 16, 8),
    'PicWingedBoss': (148, 80, 24), 'PicFireHands': (48, 51, 24), 'PicHand': (47, 51, 24),
    'PicFireFace': (42, 46, 24), 'PicMindA': (16, 16, 8), 'PicDragon': (158, 161, 24),
    'PicRedSlime': (47, 51, 24), 'PicFireSpiderA': (61, 51, 24), 'PicFireSpiderB': (61, 51, 24),
    'PicMindB': (16, 16, 8), 'PicMindC': (16, 16, 8), 'PicMindD': (16, 16, 8),
    'PicVest': (16, 16, 8), 'PicKite': (16, 16, 8), 'PicFlameClub': (16, 16, 8),
    'PicOrb': (16, 16, 4), 'PicBossBird': (60, 60, 24), 'PicShield': (16, 16, 8),
    'PicTorch': (16, 16, 4), 'PicBlowGun': (16, 16, 8), 'PicHero2': (32, 50, 24),
    'PicHero': (32, 50, 24), 'PicTitle': (400, 90, 24),
}

# A figure must cover at least this share of the picture: a picture of
# nothing but background is a mistake.
MIN_FIGURE = 0.10


def decode(data):
    """Returns (header fields, rows of RGB tuples top row first) or raises ValueError."""
    if len(data) < 54:
        raise ValueError('only %d bytes' % len(data))
    magic, size, r1, r2, offset = struct.unpack_from('<2sIHHI', data, 0)
    (hsize, width, height, planes, bpp, compression, image_size,
     xppm, yppm, used, important) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    f = dict(magic=magic, size=size, reserved=(r1, r2), offset=offset, hsize=hsize,
             width=width, height=height, planes=planes, bpp=bpp, compression=compression,
             image_size=image_size, used=used, important=important)
    problems = []
    if magic != b'BM':
        problems.append('signature %r' % magic)
    if size != len(data):
        problems.append('file size field %d, file is %d bytes' % (size, len(data)))
    if (r1, r2) != (0, 0):
        problems.append('reserved fields %r' % ((r1, r2),))
    if hsize != 40:
        problems.append('info header of %d bytes, not 40' % hsize)
    if planes != 1:
        problems.append('%d planes' % planes)
    if compression != 0:
        problems.append('compression %d, not BI_RGB' % compression)
    if height <= 0 or width <= 0:
        problems.append('size %dx%d (rows must be stored bottom-up)' % (width, height))
    if bpp not in (4, 8, 24):
        problems.append('%d bits per pixel' % bpp)
    if problems:
        raise ValueError('; '.join(problems))
    entries = 0
    if bpp <= 8:
        entries = used or (1 << bpp)
        if entries != (1 << bpp):
            problems.append('palette of %d entries, not %d' % (entries, 1 << bpp))
    elif used:
        problems.append('a 24-bit picture with %d palette entries' % used)
    if offset != 54 + 4 * entries:
        problems.append('pixels at %d, expected %d' % (offset, 54 + 4 * entries))
    stride = ((width * bpp + 31) // 32) * 4
    if image_size not in (0, stride * height):
        problems.append('image size field %d, rows need %d' % (image_size, stride * height))
    if len(data) != offset + stride * height:
        problems.append('%d bytes, expected %d' % (len(data), offset + stride * height))
    if problems:
        raise ValueError('; '.join(problems))
    palette = []
    for i in range(entries):
        b, g, r, zero = data[54 + 4 * i:58 + 4 * i]
        palette.append((r, g, b))
    rows = []
    for y in range(height):                         # file row y is picture row height-1-y
        line = data[offset + y * stride: offset + (y + 1) * stride]
        used_bytes = (width * bpp + 7) // 8
        if any(line[used_bytes:]):
            problems.append('row %d has non-zero padding' % (height - 1 - y))
        row = []
        for x in range(width):
            if bpp == 24:
                b, g, r = line[3 * x: 3 * x + 3]
                row.append((r, g, b))
            else:
                if bpp == 8:
                    i = line[x]
                else:
                    i = (line[x // 2] >> 4) if x % 2 == 0 else (line[x // 2] & 15)
                row.append(palette[i])
        rows.append(row)
    rows.reverse()
    if problems:
        raise ValueError('; '.join(problems[:3]))
    return f, rows


def check_one(path, want):
    w, h, bpp = want
    with open(path, 'rb') as fh:
        data = fh.read()
    f, rows = decode(data)
    problems = []
    if (f['width'], f['height']) != (w, h):
        problems.append('%dx%d, expected %dx%d' % (f['width'], f['height'], w, h))
    if f['bpp'] != bpp:
        problems.append('%d bits per pixel, expected %d' % (f['bpp'], bpp))
    if problems:
        return problems, None
    key = rows[h - 1][0]
    border = [(x, 0) for x in range(w)] + [(x, h - 1) for x in range(w)]
    border += [(0, y) for y in range(1, h - 1)] + [(w - 1, y) for y in range(1, h - 1)]
    others = [p for p in border if p != (0, h - 1)]
    bg_border = sum(1 for x, y in others if rows[y][x] == key)
    if bg_border == 0:
        problems.append('bottom-left colour %r appears nowhere else on the border' % (key,))
    figure = sum(1 for row in rows for c in row if c != key)
    if figure < MIN_FIGURE * w * h:
        problems.append('figure covers only %d of %d pixels' % (figure, w * h))
    colours = len({c for row in rows for c in row})
    summary = 'key %02x%02x%02x, border %3d%% key, figure %3d%%, %3d colours' % (
        key + (100 * bg_border // len(others), 100 * figure // (w * h), colours))
    return problems, summary


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, '..', '..', 'levels', 'pictures')
    folder = os.path.normpath(folder)
    failures = 0
    for pid in sorted(EXPECTED):
        path = os.path.join(folder, pid + '.bmp')
        if not os.path.exists(path):
            print('FAIL %-17s missing' % pid)
            failures += 1
            continue
        try:
            problems, summary = check_one(path, EXPECTED[pid])
        except ValueError as e:
            problems, summary = [str(e)], None
        if problems:
            failures += 1
            print('FAIL %-17s %s' % (pid, '; '.join(problems)))
        else:
            w, h, bpp = EXPECTED[pid]
            print('ok   %-17s %3dx%-3d %2d bpp  %s' % (pid, w, h, bpp, summary))
    extra = sorted(n for n in os.listdir(folder)
                   if n.lower().endswith('.bmp') and n[:-4] not in EXPECTED)
    for n in extra:
        print('FAIL %-17s not a picture the levels use' % n)
        failures += 1
    print('%d pictures checked, %d problems' % (len(EXPECTED), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
