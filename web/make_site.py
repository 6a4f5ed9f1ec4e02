#!/usr/bin/python3
"""Completes the page's site folder once both builds are in it: the icons
(the hero's picture on the page's ground), the web app manifest and the
service worker, whose version is a digest of every file it keeps, so a new
build replaces the cache.

    make_site.py SITE PICTURE SW_TEMPLATE
"""
import hashlib
import json
import os
import struct
import sys
import zlib

GROUND = (0x3A, 0x3A, 0x3A)
# The files of one build; everything else the page fetches is shared.
BUILDS = {"vesk": ["vesk.js", "vesk.wasm"], "vesk-asyncify": ["vesk-asyncify.js", "vesk-asyncify.wasm"]}


def read_bmp(path):
    """A 24-bit uncompressed bitmap: its width, height and rows of RGB, top first."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:2] != b"BM":
        raise SystemExit("%s: not a bitmap" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        raise SystemExit("%s: not a 24-bit uncompressed bitmap" % path)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + y * stride
        rows.append([(data[at + x * 3 + 2], data[at + x * 3 + 1], data[at + x * 3]) for x in range(width)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def png(size, pixels):
    """An RGB PNG of size x size from pixels(x, y)."""
    raw = b"".join(b"\0" + bytes(c for x in range(size) for c in pixels(x, y)) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(picture, size):
    """The picture centred at the largest scale that fits with a margin,
    nearest neighbour; its corner colour (its transparent one) is the ground."""
    width, height, rows = picture
    key = rows[-1][0]
    scale = (size * 0.8) / max(width, height)
    w, h = width * scale, height * scale
    left, top = (size - w) / 2, (size - h) / 2

    def pixel(x, y):
        px, py = int((x - left) / scale), int((y - top) / scale)
        if x < left or y < top or px >= width or py >= height:
            return GROUND
        colour = rows[py][px]
        return GROUND if colour == key else colour

    return png(size, pixel)


def ico(image, size):
    """A one-image .ico holding a PNG."""
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image


def write(site, name, data):
    with open(os.path.join(site, name), "wb") as out:
        out.write(data)


def main():
    site, picture_path, template = sys.argv[1:4]
    picture = read_bmp(picture_path)
    write(site, "icon-192.png", icon(picture, 192))
    write(site, "icon-512.png", icon(picture, 512))
    write(site, "favicon.ico", ico(icon(picture, 32), 32))
    manifest = {
        "name": "VeskGame", "short_name": "VeskGame", "start_url": "index.html", "scope": "./",
        "display": "standalone", "background_color": "#3a3a3a", "theme_color": "#3a3a3a",
        "icons": [{"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
                  {"src": "icon-512.png", "sizes": "512x512", "type": "image/png"}],
    }
    write(site, "veskgame.webmanifest", (json.dumps(manifest, indent=2) + "\n").encode())

    own = {name for names in BUILDS.values() for name in names}
    shared = ["index.html", "head.js", "start.js", "page.js", "page.css", "favicon.ico", "icon-192.png",
              "icon-512.png", "veskgame.webmanifest"]
    shared += ["fonts/" + name for name in sorted(os.listdir(os.path.join(site, "fonts")))]
    digest = hashlib.sha256()
    for name in shared + sorted(own):
        path = os.path.join(site, name)
        if not os.path.exists(path):
            raise SystemExit("%s: missing from the site" % path)
        with open(path, "rb") as source:
            digest.update(name.encode() + b"\0" + source.read())
    with open(template, encoding="utf-8") as source:
        text = source.read()
    text = (text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@SHARED@", json.dumps(shared))
            .replace("@BUILDS@", json.dumps(BUILDS)))
    write(site, "sw.js", text.encode())


if __name__ == "__main__":
    main()
