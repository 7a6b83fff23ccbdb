#!/usr/bin/env python3
"""Translates the menu entry or the AppStream metadata from the catalogs, at build time.

Usage: localize.py --kind desktop|metainfo --template FILE --po-dir po --output FILE

msgfmt (--desktop, or --xml with AppStream's rules) adds each language of po/LINGUAS to the
template, whose texts are the originals. Desktops and software centres show a text without
a language wherever they have none of the reader's, and expect it in English; so the English
translation becomes the text without a language, and the original that of zh_CN, its own
language. The template's comments, which speak of the template, are left out of a menu entry.
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path
from xml.dom import minidom

DEFAULT_LANGUAGE = "en"
ORIGINAL_LANGUAGE = "zh_CN"
DESKTOP_KEYS = ("Comment",)
METAINFO_RULES = "/usr/share/gettext/its/metainfo.its"


def fail(message):
    sys.exit(f"localize.py: {message}")


def msgfmt(*arguments):
    result = subprocess.run(["msgfmt", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"msgfmt failed: {result.stderr.strip()}")


def desktop(template, po_dir, output):
    with tempfile.TemporaryDirectory() as scratch:
        made = Path(scratch) / "entry.desktop"
        msgfmt("--desktop", f"--template={template}", "-d", str(po_dir), *(f"--keyword={key}" for key in DESKTOP_KEYS),
               "-o", str(made))
        lines = [line for line in made.read_text(encoding="utf-8").splitlines() if not line.startswith("#")]
    # Each key's lines together, at the place of its first: the text without a language (the
    # English one), then the others by language, the original's among them.
    keys = [line.partition("=")[0] for line in lines]
    base = [key.partition("[")[0] for key in keys]
    translated = {}
    for key, line in zip(keys, lines):
        if "[" in key and key.partition("[")[0] in DESKTOP_KEYS:
            translated.setdefault(key.partition("[")[0], {})[key.partition("[")[2].rstrip("]")] = line.partition("=")[2]
    out = []
    for key, name, line in zip(keys, base, lines):
        if name not in DESKTOP_KEYS:
            out.append(line)
            continue
        if key != name:
            continue
        languages = translated.get(name, {})
        if DEFAULT_LANGUAGE not in languages:
            fail(f"the catalog {DEFAULT_LANGUAGE} does not translate {name}")
        languages = dict(languages)
        out.append(f"{name}={languages.pop(DEFAULT_LANGUAGE)}")
        languages[ORIGINAL_LANGUAGE] = line.partition("=")[2]
        out += [f"{name}[{language}]={languages[language]}" for language in sorted(languages)]
    output.write_text("\n".join(out) + "\n", encoding="utf-8")


def metainfo(template, po_dir, output):
    with tempfile.TemporaryDirectory() as scratch:
        # msgfmt finds AppStream's rules by the file's name.
        named = Path(scratch) / "component.metainfo.xml"
        named.write_bytes(Path(template).read_bytes())
        made = Path(scratch) / "made.metainfo.xml"
        msgfmt("--xml", f"--template={named}", "-d", str(po_dir), "-o", str(made))
        document = minidom.parse(str(made))
    lang = "xml:lang"
    for element in document.getElementsByTagName("*"):
        if element.getAttribute(lang) != DEFAULT_LANGUAGE:
            continue
        original = element.previousSibling
        while original is not None and not (original.nodeType == original.ELEMENT_NODE
                                             and original.tagName == element.tagName
                                             and not original.hasAttribute(lang)):
            original = original.previousSibling
        if original is None:
            fail(f"no original text before <{element.tagName} xml:lang=\"{DEFAULT_LANGUAGE}\">")
        element.removeAttribute(lang)
        original.setAttribute(lang, ORIGINAL_LANGUAGE)
    # minidom keeps the lines inside the component, not those between the declaration and it.
    text = document.toxml(encoding="UTF-8").decode("utf-8").replace("?><", "?>\n<").replace("--><", "-->\n<")
    output.write_text(text + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kind", choices=("desktop", "metainfo"), required=True)
    parser.add_argument("--template", type=Path, required=True)
    parser.add_argument("--po-dir", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    args = parser.parse_args()
    (desktop if args.kind == "desktop" else metainfo)(args.template, args.po_dir, args.output)


if __name__ == "__main__":
    main()
