#!/usr/bin/env python3
"""The page's font: DotGothic16 cut down to the characters the game can draw.

    fontsubset.py build FONT OUTDIR TEXTS.json   writes OUTDIR/DotGothic16-urno.woff2 and .ttf
    fontsubset.py check FONT TEXTS.json          fails on a drawable character the subset lacks

TEXTS.json is what urno-drawable-texts prints (the library's texts and the
texts built from numbers). To those come the code's own literal texts, read
from the game's sources, and a few whole ranges that texts made at run time
can use: printable ASCII, the kana, CJK punctuation and the full-width forms.
The full font is 4.4 MB; the page would wait for all of it before its first
frame.
"""
import json
import os
import re
import sys
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where the game's drawn texts are written in code (not the tools' or tests').
SOURCES = ["core", "game", "shop", "store", "ads", "sound", "app", "runtime"]
RANGES = [
    (0x20, 0x7E),      # ASCII: digits, separators, units, Latin names
    (0xA0, 0xFF),      # Latin-1: ×, ·, °
    (0x2010, 0x2027),  # dashes, quotes, the ellipsis
    (0x2190, 0x2193),  # arrows
    (0x25A0, 0x25CF),  # squares, triangles, circles
    (0x2600, 0x2606),  # stars
    (0x3000, 0x303F),  # CJK punctuation: 、。「」【】〜 and the ideographic space
    (0x3041, 0x309F),  # hiragana
    (0x30A0, 0x30FF),  # katakana, ー
    (0xFF01, 0xFF9F),  # full-width forms and half-width katakana
]
BASE = "DotGothic16-urno"


def code_texts(root=ROOT):
    """Every string literal in the game's C++ sources, decoded."""
    texts = set()
    for d in SOURCES:
        for dirpath, _, files in os.walk(os.path.join(root, d)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        texts.update(literals(f.read()))
    return texts


def literals(src):
    """The string literals of one C++ source, comments skipped."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            i = src.find("\n", i)
            i = n if i < 0 else i
        elif src.startswith("/*", i):
            i = src.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            m = re.compile(r"'(\\.|[^'\\\n])*'").match(src, i)
            i = m.end() if m else i + 1
        elif c == '"':
            raw = re.compile(r'R"([^(\s]*)\(').match(src, i - 1) if i > 0 and src[i - 1] == "R" else None
            if raw:
                end = src.index(")" + raw.group(1) + '"', raw.end())
                out.append(src[raw.end():end])
                i = end + len(raw.group(1)) + 2
            else:
                m = re.compile(r'"((\\.|[^"\\\n])*)"').match(src, i)
                if not m:
                    i += 1
                    continue
                out.append(unescape(m.group(1)))
                i = m.end()
        else:
            i += 1
    return out


def unescape(body):
    simple = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "a": "\a", "b": "\b",
              "f": "\f", "v": "\v", "?": "?"}

    def one(m):
        e = m.group(0)[1:]
        if e[0] in "uU":
            return chr(int(e[1:], 16))
        if e[0] == "x":
            return chr(int(e[1:], 16))
        return simple.get(e[0], e)
    return re.sub(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|.)", one, body)


def page_texts(root=ROOT):
    """The page's own texts around the game (its menu, the loading bar, the
    second tab's notice): every line of web/shell's pages and scripts that
    holds a character beyond ASCII, as the page shows them in the same font."""
    texts = set()
    shell = os.path.join(root, "web", "shell")
    for name in sorted(os.listdir(shell)):
        if name.endswith((".js", ".html")):
            with open(os.path.join(shell, name), encoding="utf-8") as f:
                texts.update(line.strip() for line in f if any(ord(c) > 0x7E for c in line))
    return texts


def drawable(texts_json):
    """Every drawable text, by where it comes from."""
    with open(texts_json, encoding="utf-8") as f:
        t = json.load(f)
    return {"library": sorted(t["library"]), "built": sorted(t["built"]), "code": sorted(code_texts()),
            "page": sorted(page_texts())}


def wanted(texts_json):
    chars = set()
    for texts in drawable(texts_json).values():
        for s in texts:
            chars.update(s)
    for a, b in RANGES:
        chars.update(chr(c) for c in range(a, b + 1))
    return {c for c in chars if drawn(c)}


def drawn(c):
    """Control characters (line breaks, the bytes of a file signature) have no glyph."""
    return unicodedata.category(c) != "Cc"


def build(font, outdir, texts_json):
    full = set(TTFont(font).getBestCmap())
    chars = sorted(ord(c) for c in wanted(texts_json) if ord(c) in full)
    for flavor, ext in ((None, "ttf"), ("woff2", "woff2")):
        opts = subset.Options()
        opts.flavor = flavor
        opts.layout_features = ["*"]
        opts.name_IDs = ["*"]
        opts.notdef_outline = True
        opts.recalc_bounds = False  # the line metrics stay the full font's (the layouts match the desktop's)
        f = subset.load_font(font, opts)
        s = subset.Subsetter(opts)
        s.populate(unicodes=chars)
        s.subset(f)
        path = os.path.join(outdir, "%s.%s" % (BASE, ext))
        subset.save_font(f, path, opts)
        print("font subset: %d characters, %s %d bytes" % (len(chars), os.path.basename(path), os.path.getsize(path)))


def check(font, texts_json):
    """Every drawable text against the subset's characters; the characters
    the full font itself lacks are named but cannot be the subset's fault."""
    have = set(TTFont(font).getBestCmap())
    full = set(TTFont(sys.argv[4]).getBestCmap()) if len(sys.argv) > 4 else None
    missing, absent, count = {}, {}, 0
    for where, texts in drawable(texts_json).items():
        for s in texts:
            count += 1
            for c in s:
                if not drawn(c) or ord(c) in have:
                    continue
                (absent if full is not None and ord(c) not in full else missing).setdefault(c, (where, s))
    for a, b in RANGES:
        for c in range(a, b + 1):
            if c not in have and (full is None or c in full):
                missing.setdefault(chr(c), ("range", "U+%04X-%04X" % (a, b)))
    print("font subset check: %d drawable texts, %d characters the subset lacks" % (count, len(missing)))
    for c, (where, s) in sorted(absent.items()):
        print("  not in the font at all: %r (U+%04X), in %s text %r" % (c, ord(c), where, s))
    for c, (where, s) in sorted(missing.items()):
        print("  MISSING %r (U+%04X), in %s text %r" % (c, ord(c), where, s))
    return 1 if missing else 0


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3], sys.argv[4])
        return 0
    if len(sys.argv) >= 4 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
