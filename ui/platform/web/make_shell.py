#!/usr/bin/env python3
"""Writes the page's shell, the HTML around the program's script, at build time.

Usage: make_shell.py --template page_shell.html.in --texts res/texts.h
                     --font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --output shell.html
                     [--font-output kolvane-text.woff2]

The shell carries a subset of the CJK font of the Linux program (WenQuanYi Micro Hei, the
first face of its collection), made with fontTools' subsetter: every character of every
text in res/texts.h, printable ASCII (the digits among it) and nothing else, without its
hinting, as WOFF2 in a data element (#kolvane-font) from which the page's first script
makes the page's font, so that the page draws its texts alike in every browser. The subset
keeps the font's names, its licence among them, and the shell repeats the licence notice. The
template's @TEXT_NAME@ places take the texts of res/texts.h, HTML-escaped, every character
beyond ASCII as a character reference; @FONT_BASE64@ takes the font. A character of texts.h
that the font lacks stops the build.
"""

import argparse
import base64
import html
import io
import re
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}


def read_texts(path):
    """The #define TEXT_NAME "..." "..." texts of texts.h, adjacent literals joined."""
    source = Path(path).read_text(encoding="utf-8").replace("\\\n", " ")
    texts = {}
    for match in re.finditer(r'^#define (TEXT_\w+)\s+((?:"(?:[^"\\]|\\.)*"\s*)+)$', source, re.MULTILINE):
        pieces = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
        texts[match.group(1)] = re.sub(r"\\(.)", lambda escape: ESCAPES.get(escape.group(1), escape.group(1)),
                                       "".join(pieces))
    if not texts:
        sys.exit(f"make_shell.py: no texts found in {path}")
    return texts


def subset_font(font_path, characters):
    """The first face of the collection cut down to characters, as WOFF2 bytes."""
    face = TTCollection(font_path).fonts[0]
    cmap = face.getBestCmap()
    missing = sorted(c for c in characters if ord(c) not in cmap and c not in "\n\t")
    if missing:
        sys.exit("make_shell.py: the font lacks " + " ".join(f"U+{ord(c):04X} {c!r}" for c in missing))
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = ["*"]  # the copyright and licence (0, 13, 14) among them
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = ["*"]
    # Without its hinting programs the font is smaller and the browser readies it sooner; the
    # browsers draw it alike with or without them (they ignore a font's own hinting).
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters if c not in "\n\t"])
    subsetter.subset(face)
    # The subset keeps the font's own time of change, so that the same sources make the same
    # page (and the site the same digest, which a player's cached copy is checked against).
    face.recalcTimestamp = False
    out = io.BytesIO()
    subset.save_font(face, out, options)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--template", type=Path, required=True)
    parser.add_argument("--texts", type=Path, required=True)
    parser.add_argument("--font", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--font-output", type=Path)
    args = parser.parse_args()

    texts = read_texts(args.texts)
    characters = set("".join(texts.values())) | {chr(code) for code in range(0x20, 0x7F)}
    font = subset_font(args.font, characters)
    if args.font_output:
        args.font_output.write_bytes(font)

    shell = args.template.read_text(encoding="utf-8")
    shell = shell.replace("@FONT_BASE64@", base64.b64encode(font).decode("ascii"))

    def text_of(match):
        name = match.group(1)
        if name not in texts:
            sys.exit(f"make_shell.py: the template names {name}, which texts.h does not define")
        # As character references, so that the page stays ASCII.
        return html.escape(texts[name]).encode("ascii", "xmlcharrefreplace").decode("ascii")

    shell = re.sub(r"@(TEXT_\w+)@", text_of, shell)
    leftover = re.findall(r"@[A-Z_0-9]+@", shell)
    if leftover:
        sys.exit(f"make_shell.py: the template has places this script does not fill: {leftover}")
    args.output.write_text(shell, encoding="utf-8")


if __name__ == "__main__":
    main()
