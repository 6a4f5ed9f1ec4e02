"""Writes 8-bit RGBA PNG files; the canvas's background colour becomes
fully transparent.  No time or text chunks, so equal pictures give equal
files."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)


def encode(canvas):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)                       # filter type None for every row
        for c in row:
            raw += bytes(c) + (b'\x00' if c == canvas.bg else b'\xff')
    header = struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', header)
            + _chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + _chunk(b'IEND', b''))
