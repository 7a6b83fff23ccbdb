"""What the build scripts that make each platform's form of the catalogs share: the original
texts of res/texts.h and layouts of res/layouts.h, the languages of po/LINGUAS, and the
compiled catalogs (kolvane.mo), read with Python's own gettext.

A catalog maps each original text (a msgid) to its translation; a msgid in a context is the
context, the character U+0004 and the msgid, as gettext keeps it.
"""

import gettext
import locale
import re
import sys
from pathlib import Path

ORIGINAL_LANGUAGE = "zh_CN"
CONTEXT_SEPARATOR = "\x04"
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}


def _defines(path, value_pattern):
    """The #define NAME VALUE lines of a header, continuation lines joined."""
    source = Path(path).read_text(encoding="utf-8").replace("\\\n", " ")
    return re.finditer(r"^#define (\w+)\s+" + value_pattern + r"\s*$", source, re.MULTILINE)


def _literal(pieces):
    """Adjacent C string literals (their insides) joined, escapes read."""
    return re.sub(r"\\(.)", lambda escape: ESCAPES.get(escape.group(1), escape.group(1)), "".join(pieces))


def read_texts(path):
    """The #define TEXT_NAME "..." "..." texts of texts.h, adjacent literals joined."""
    texts = {}
    for match in _defines(path, r'((?:"(?:[^"\\]|\\.)*"\s*)+)'):
        if match.group(1).startswith("TEXT_"):
            texts[match.group(1)] = _literal(re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2)))
    if not texts:
        sys.exit(f"no texts found in {path}")
    return texts


def read_layouts(path):
    """The layouts of layouts.h: LAYOUT_NAME -> (dialog, layout)."""
    layouts = {}
    for match in _defines(path, r'KOLVANE_LAYOUT\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\)'):
        layouts[match.group(1)] = (match.group(2), match.group(3))
    if not layouts:
        sys.exit(f"no layouts found in {path}")
    return layouts


def parse_layout(text):
    """A layout's numbers: (width, height), then each control's (left, top, width, height)."""
    parts = [part.split() for part in text.split(";")]
    if len(parts[0]) != 2 or any(len(part) != 4 for part in parts[1:]):
        raise ValueError(f"not a layout: {text!r}")
    try:
        numbers = [tuple(int(value) for value in part) for part in parts]
    except ValueError:
        raise ValueError(f"not a layout: {text!r}") from None
    return numbers[0], numbers[1:]


def read_linguas(path):
    """The languages that LINGUAS names: separated by blanks, # starts a comment."""
    languages = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        languages += line.split("#", 1)[0].split()
    return languages


def read_catalog(path):
    """A compiled catalog's translations, msgid -> msgstr (the header left out)."""
    with open(path, "rb") as file:
        translations = gettext.GNUTranslations(file)
    return {original: translation for original, translation in translations._catalog.items()
            if isinstance(original, str) and original and translation}


def translate(catalog, original, context=None):
    key = original if context is None else context + CONTEXT_SEPARATOR + original
    return catalog.get(key, original)


def windows_language(language):
    """The Windows language id of a catalog's language: its own locale (zh_TW) or, for a
    language alone (en), that language's default sublanguage (en_US)."""
    ids = {name: lcid for lcid, name in locale.windows_locale.items()}
    if language in ids:
        return ids[language]
    defaults = [lcid for name, lcid in ids.items() if name.split("_")[0] == language and lcid >> 10 == 1]
    if not defaults:
        sys.exit(f"no Windows language is known for the catalog {language}")
    return min(defaults)


def language_tag(language):
    """The language tag of a catalog's language, as a page or a manifest names it: zh-TW."""
    return language.replace("_", "-")
