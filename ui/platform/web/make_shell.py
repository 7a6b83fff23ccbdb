#!/usr/bin/env python3
"""Writes the page's shell, the HTML around the program's script, at build time.

Usage: make_shell.py --template page_shell.html.in --texts res/texts.h
                     --font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --output shell.html
                     [--font-output kolvane-text.woff2]
                     [--catalogs SHARE_LOCALE --languages "en zh_TW" --layouts res/layouts.h]

The shell carries a subset of the CJK font of the Linux program (WenQuanYi Micro Hei, the
first face of its collection), made with fontTools' subsetter: every character of every
text in res/texts.h, printable ASCII (the digits among it) and nothing else, without its
hinting, as WOFF2 in a data element (#kolvane-font) from which the page's first script
makes the page's font, so that the page draws its texts alike in every browser. The subset
keeps the font's names, its licence among them, and the shell repeats the licence notice. The
template's @TEXT_NAME@ places take the texts of res/texts.h, HTML-escaped, every character
beyond ASCII as a character reference; @FONT_BASE64@ takes the font. A character of texts.h
that the font lacks stops the build.

With the compiled catalogs of the languages given, the shell carries them too: @CATALOGS@
takes, as JSON (ASCII, for a data element #kolvane-catalogs), each language's translations of
the texts of texts.h and the layouts of layouts.h: the originals once, under "texts", and
under "languages" each language's translations in their order (null for an original that
the language keeps); and @LANGUAGE_FONTS@ a
data element #kolvane-font-LANG for each language whose texts have characters that the
first subset lacks: a subset of the same font with those characters alone, and their
unicode-range in data-unicode-range, which the page adds to its font only when it speaks
that language, so that the others do not pay for it.
"""

import argparse
import base64
import html
import io
import json
import re
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "po"))
from catalogs import CONTEXT_SEPARATOR, language_tag, read_catalog, read_layouts, read_texts  # noqa: E402,F401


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


def ascii_html(text):
    """Text for the page: HTML-escaped, every character beyond ASCII as a character reference,
    so that the page stays ASCII."""
    return html.escape(text).encode("ascii", "xmlcharrefreplace").decode("ascii")


def page_catalogs(catalogs, languages, texts, layouts):
    """Each language's translations of what the page shows, the texts and the layouts, that
    differ from their originals (the others need no translation)."""
    originals = set(texts.values()) | {context + CONTEXT_SEPARATOR + layout for context, layout in layouts.values()}
    chosen = {}
    for language in languages:
        catalog = read_catalog(catalogs / language / "LC_MESSAGES" / "kolvane.mo")
        chosen[language] = {original: catalog[original] for original in sorted(originals)
                            if catalog.get(original, original) != original}
    return chosen


def catalogs_data(catalogs):
    """The catalogs as the page reads them: each original once, in "texts", and for each
    language the translations in the same order, null where it keeps the original."""
    originals = sorted({original for catalog in catalogs.values() for original in catalog})
    return {"texts": originals,
            "languages": {language: [catalog.get(original) for original in originals]
                          for language, catalog in catalogs.items()}}


def unicode_range(characters):
    return ",".join(f"U+{ord(character):04X}" for character in sorted(characters))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--template", type=Path, required=True)
    parser.add_argument("--texts", type=Path, required=True)
    parser.add_argument("--font", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--font-output", type=Path)
    parser.add_argument("--catalogs", type=Path)
    parser.add_argument("--languages", default="")
    parser.add_argument("--layouts", type=Path)
    args = parser.parse_args()

    texts = read_texts(args.texts)
    characters = set("".join(texts.values())) | {chr(code) for code in range(0x20, 0x7F)}
    font = subset_font(args.font, characters)
    if args.font_output:
        args.font_output.write_bytes(font)

    catalogs = {}
    if args.languages.split():
        if not args.catalogs or not args.layouts:
            sys.exit("make_shell.py: --languages needs --catalogs and --layouts")
        catalogs = page_catalogs(args.catalogs, args.languages.split(), texts, read_layouts(args.layouts))
    language_fonts = []
    for language, catalog in catalogs.items():
        extra = {c for text in catalog.values() for c in text if c not in "\n\t"} - characters
        if extra:
            packed = base64.b64encode(subset_font(args.font, extra)).decode("ascii")
            language_fonts.append(f'<script type="application/octet-stream" id="kolvane-font-{language}" '
                                  f'data-unicode-range="{unicode_range(extra)}">{packed}</script>')
    # JSON in a data element: ASCII, with nothing that could end the element.
    catalogs_json = json.dumps(catalogs_data(catalogs), ensure_ascii=True, sort_keys=True,
                               separators=(",", ":")).replace("<", "\\u003c")

    shell = args.template.read_text(encoding="utf-8")

    def text_of(match):
        name = match.group(1)
        if name not in texts:
            sys.exit(f"make_shell.py: the template names {name}, which texts.h does not define")
        return ascii_html(texts[name])

    # The texts first, then the data, in which no place is looked for.
    shell = re.sub(r"@(TEXT_\w+)@", text_of, shell)
    # Without scripts the page cannot tell which language to speak: it says it in each.
    failed = texts["TEXT_PAGE_FAILED"]
    data = {
        "@NOSCRIPT_TRANSLATIONS@": "".join(f'<p lang="{language_tag(language)}">{ascii_html(catalog.get(failed, failed))}</p>'
                                           for language, catalog in catalogs.items()),
        "@FONT_BASE64@": base64.b64encode(font).decode("ascii"),
        "@LANGUAGE_FONTS@": "\n".join(language_fonts),
        "@CATALOGS@": catalogs_json,
        "@LANGUAGES@": " ".join(catalogs),
    }
    for place in data:
        if shell.count(place) != 1:
            sys.exit(f"make_shell.py: the template must have {place} once")
    leftover = [place for place in re.findall(r"@[A-Z_0-9]+@", shell) if place not in data]
    if leftover:
        sys.exit(f"make_shell.py: the template has places this script does not fill: {leftover}")
    shell = re.sub("|".join(re.escape(place) for place in data), lambda match: data[match.group(0)], shell)
    args.output.write_text(shell, encoding="utf-8")


if __name__ == "__main__":
    main()
