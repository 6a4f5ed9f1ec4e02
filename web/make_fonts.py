#!/usr/bin/python3
"""Makes the page's web fonts from the Debian fonts the window draws with.

    make_fonts.py OUTDIR LEVELDIR GAMEDIR

Each face is cut down to the characters the game shows (printable ASCII and
whatever else the level description and the game's texts hold) and written
as WOFF. MS Sans Serif is a bitmap face: browsers draw no bitmap strikes,
so its 13-pixel strike becomes an outline font whose every pixel is a
square of 64 units on an em of 13 x 64, crisp at 13 px as the strike is.
"""
import logging
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont

WINE_FOLDERS = ["/usr/share/wine/fonts", "/usr/lib/wine/fonts", "/usr/share/fonts/truetype/wine"]
URW_FOLDER = "/usr/share/fonts/opentype/urw-base35"

# Output name -> the face the window uses for it.
OUTLINE_FACES = {
    "tahoma.woff": ("wine", "tahoma.ttf"),
    "tahoma-bold.woff": ("wine", "tahomabd.ttf"),
    "sans.woff": ("urw", "NimbusSans-Regular.otf"),
    "sans-bold.woff": ("urw", "NimbusSans-Bold.otf"),
    "sans-narrow-bold.woff": ("urw", "NimbusSansNarrow-Bold.otf"),
}
BITMAP_FACE = ("ms_sans_serif.ttf", 13, "ms-sans-serif-13.woff")
PIXEL = 64


def find(kind, name):
    folders = WINE_FOLDERS if kind == "wine" else [URW_FOLDER]
    for folder in folders:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    sys.exit("make_fonts.py: %s is not installed (in %s)" % (name, ", ".join(folders)))


def shown_characters(level_dir, game_dir):
    characters = set(chr(c) for c in range(0x20, 0x7F))
    for folder, suffix in ((level_dir, ".yaml"), (game_dir, ".cpp")):
        for name in sorted(os.listdir(folder)):
            if name.endswith(suffix):
                with open(os.path.join(folder, name), encoding="latin-1") as text:
                    characters.update(c for c in text.read() if ord(c) >= 0xA0)
    return characters


def subset(font, characters):
    options = Options()
    options.flavor = "woff"
    options.layout_features = ["kern"]
    options.name_IDs = [1, 2]
    options.notdef_outline = True
    subsetter = Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters])
    subsetter.subset(font)
    font.flavor = "woff"
    return font


def strike_rows(glyph):
    """The rows of a glyph's bitmap as lists of 0/1 (formats 1 and 2)."""
    metrics = glyph.metrics
    data = glyph.imageData
    fmt = glyph.getFormat()
    rows = []
    for y in range(metrics.height):
        row = []
        for x in range(metrics.width):
            if fmt == 1:
                bit = y * ((metrics.width + 7) // 8) * 8 + x
            elif fmt == 2:
                bit = y * metrics.width + x
            else:
                sys.exit("make_fonts.py: bitmap format %d is not read" % fmt)
            row.append((data[bit // 8] >> (7 - bit % 8)) & 1)
        rows.append(row)
    return rows


def outline_from_strike(path, ppem, characters):
    source = TTFont(path)
    strike_index = [s.bitmapSizeTable.ppemY for s in source["EBLC"].strikes].index(ppem)
    line = source["EBLC"].strikes[strike_index].bitmapSizeTable.hori
    bitmaps = source["EBDT"].strikeData[strike_index]
    cmap = source.getBestCmap()
    order = [".notdef"]
    glyphs = {}
    advances = {".notdef": (0, 0)}
    pen = TTGlyphPen(None)
    glyphs[".notdef"] = pen.glyph()
    mapping = {}
    for character in sorted(characters):
        name = cmap.get(ord(character))
        if name is None or name not in bitmaps:
            continue
        mapping[ord(character)] = name
        if name in glyphs:
            continue
        glyph = bitmaps[name]
        glyph.ensureDecompiled()
        metrics = glyph.metrics
        pen = TTGlyphPen(None)
        for y, row in enumerate(strike_rows(glyph)):
            top = (metrics.BearingY - y) * PIXEL
            for x, bit in enumerate(row):
                if not bit:
                    continue
                left = (metrics.BearingX + x) * PIXEL
                # Clockwise, as TrueType fills.
                pen.moveTo((left, top - PIXEL))
                pen.lineTo((left, top))
                pen.lineTo((left + PIXEL, top))
                pen.lineTo((left + PIXEL, top - PIXEL))
                pen.closePath()
        glyphs[name] = pen.glyph()
        advances[name] = (metrics.Advance * PIXEL, metrics.BearingX * PIXEL)
        order.append(name)
    builder = FontBuilder(ppem * PIXEL, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(mapping)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(advances)
    ascent, descent = line.ascender * PIXEL, -line.descender * PIXEL
    builder.setupHorizontalHeader(ascent=ascent, descent=-descent)
    builder.setupNameTable({"familyName": "Vesk MS Sans Serif", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0, usWinAscent=ascent,
                     usWinDescent=descent)
    builder.setupPost()
    builder.font.flavor = "woff"
    return builder.font


def main():
    # The bitmap tables fontTools cannot cut are dropped, as browsers ignore them anyway.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    if len(sys.argv) != 4:
        sys.exit("usage: make_fonts.py OUTDIR LEVELDIR GAMEDIR")
    out_dir, level_dir, game_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    characters = shown_characters(level_dir, game_dir)
    for output, (kind, name) in OUTLINE_FACES.items():
        subset(TTFont(find(kind, name)), characters).save(os.path.join(out_dir, output))
    name, ppem, output = BITMAP_FACE
    outline_from_strike(find("wine", name), ppem, characters).save(os.path.join(out_dir, output))


if __name__ == "__main__":
    main()
