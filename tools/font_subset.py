#!/usr/bin/env python3
"""Cuts the browser build's font down to the characters the game can draw: the code point ranges
its glyph atlas bakes (kRanges in platform/desktop/GlyphAtlas.cpp). A text is drawn from that
atlas only, so no other glyph of the font can ever show, and every one of them is kept: ASCII,
Latin-1, the typographic punctuation, the euro sign and the arrows, some 200 glyphs of the font's
6000. The hinting goes (stb_truetype draws the outlines unhinted); the outlines, the advances,
the kerning, the box a missing character draws and the font's names and licence stay as they are.

usage: font_subset.py GLYPH_ATLAS_CPP FONT OUT

Run at build time by cmake/FontSubset.cmake with Debian's python3-fonttools.
"""
import logging
import os
import re
import sys

TABLE = re.compile(r"kRanges\[\]\s*=\s*\{(.*?)\};", re.S)
RANGE = re.compile(r"\{\s*(0[xX][0-9a-fA-F]+|\d+)\s*,\s*(\d+)\s*\}")


def atlas_code_points(source_text):
    """The code points of the atlas's kRanges table ({first, count} pairs), or None without one."""
    table = TABLE.search(source_text)
    if not table:
        return None
    points = []
    for first, count in RANGE.findall(table.group(1)):
        start = int(first, 0)
        points.extend(range(start, start + int(count)))
    return points or None


def subset(font_path, out_path, code_points):
    from fontTools import subset as fs
    from fontTools import ttLib
    options = fs.Options()
    options.hinting = False
    options.notdef_outline = True
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    # It names each table it drops (FontForge's time stamp): nothing the game reads.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    font = ttLib.TTFont(font_path)
    cutter = fs.Subsetter(options)
    cutter.populate(unicodes=code_points)
    cutter.subset(font)
    font.save(out_path)


def main(argv):
    if len(argv) != 4:
        print("usage: font_subset.py GLYPH_ATLAS_CPP FONT OUT", file=sys.stderr)
        return 2
    atlas, font, out = argv[1:]
    with open(atlas, encoding="utf-8") as f:
        points = atlas_code_points(f.read())
    if not points:
        print(f"font_subset: {atlas} has no kRanges table of {{first, count}} pairs to cut the font to",
              file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    subset(font, out + ".part", points)
    os.replace(out + ".part", out)
    print(f"font_subset: {len(points)} characters, {os.path.getsize(font) // 1024} KB -> "
          f"{os.path.getsize(out) // 1024} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
