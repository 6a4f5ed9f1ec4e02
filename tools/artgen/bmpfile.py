"""Writes uncompressed Windows bitmaps (BITMAPFILEHEADER + BITMAPINFOHEADER)."""

import struct


def _palette(canvas, size):
    """Colours in a fixed order: the transparent bottom-left colour first, then
    the rest as they first occur reading from the top.  Unused slots are black."""
    colours = [canvas.px[canvas.h - 1][0]]
    seen = set(colours)
    for row in canvas.px:
        for c in row:
            if c not in seen:
                seen.add(c)
                colours.append(c)
    if len(colours) > size:
        raise ValueError('%d colours do not fit a %d-entry palette' % (len(colours), size))
    return colours + [(0, 0, 0)] * (size - len(colours))


def encode(canvas, bpp):
    if bpp not in (4, 8, 24):
        raise ValueError('unsupported depth %d' % bpp)
    w, h = canvas.w, canvas.h
    stride = ((w * bpp + 31) // 32) * 4
    body = bytearray()
    palette = []
    index = {}
    if bpp != 24:
        palette = _palette(canvas, 1 << bpp)
        for i, c in enumerate(palette):
            index.setdefault(c, i)
    for y in range(h - 1, -1, -1):          # rows are stored bottom-up
        row = canvas.px[y]
        line = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line += bytes((b, g, r))
        elif bpp == 8:
            line += bytes(index[c] for c in row)
        else:
            for x in range(0, w, 2):
                hi = index[row[x]]
                lo = index[row[x + 1]] if x + 1 < w else 0
                line.append((hi << 4) | lo)
        line += bytes(stride - len(line))
        body += line
    pal_bytes = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal_bytes)
    size = offset + len(body)
    file_header = struct.pack('<2sIHHI', b'BM', size, 0, 0, offset)
    info_header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, len(body),
                              2835, 2835, len(palette), 0)
    return file_header + info_header + pal_bytes + bytes(body)
