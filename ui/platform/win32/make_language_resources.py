#!/usr/bin/env python3
"""Writes the Windows program's resources in every language of its catalogs, at build time.

Usage: make_language_resources.py --script res/kolvane.rc --texts res/texts.h
           --layouts res/layouts.h --catalogs SHARE_LOCALE --languages "en zh_TW"
           --output-script languages.rc --output-header languages.h

For each language, languages.rc holds a LANGUAGE block with the dialog templates of
kolvane.rc, their texts translated and, where the catalog gives a dialog a layout of its own
(the translation of its layout in res/layouts.h), its size and its controls' rectangles from
that layout; and the string table of kolvane.rc, translated, with IDS_LANGUAGE naming the
catalog. languages.h defines KOLVANE_VERSION_TABLES, a string table of the version resource
for each language (its file description translated, the other strings those of kolvane.rc),
and KOLVANE_VERSION_TRANSLATIONS, the (language, code page) pairs that the version resource
adds to the original's. kolvane.rc includes both when the build names them.
"""

import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "po"))
from catalogs import (parse_layout, read_catalog, read_layouts, read_texts, translate,  # noqa: E402
                      windows_language)

UNICODE_CODE_PAGE = 1200
CONTROL = re.compile(r"^(\s*)(DEFPUSHBUTTON|LTEXT|EDITTEXT)(\s+)(.*)$")


def fail(message):
    sys.exit(f"make_language_resources.py: {message}")


def literal(text):
    """A resource script's string: a quote doubled, a backslash escaped, UTF-8 otherwise."""
    return '"' + text.replace("\\", "\\\\").replace('"', '""') + '"'


def read_script(path):
    """The dialog statements of the script (each a list of lines, from its DIALOGEX line to its
    END) and the string table's lines (id, value)."""
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    dialogs, strings = [], []
    index = 0
    while index < len(lines):
        line = lines[index]
        if re.match(r"^\w+\s+DIALOGEX\b", line):
            end = next(i for i in range(index, len(lines)) if lines[i].strip() == "END")
            dialogs.append(lines[index:end + 1])
            index = end + 1
            continue
        if line.strip() == "STRINGTABLE":
            end = next(i for i in range(index, len(lines)) if lines[i].strip() == "END")
            for entry in lines[index + 2:end]:
                name, value = entry.split(None, 1)
                strings.append((name, value.strip()))
            index = end + 1
            continue
        index += 1
    if not dialogs or not strings:
        fail(f"{path} has no dialogs or no string table")
    return dialogs, strings


def text_of(token, texts, catalog):
    """A TEXT_ macro or a string literal of the script, translated."""
    token = token.strip()
    if token in texts:
        return literal(translate(catalog, texts[token]))
    if token.startswith('"'):
        return token
    fail(f"cannot read the text {token}")


def dialog_in(lines, language, texts, layouts, catalog):
    """One dialog statement in the language: texts translated, its layout the catalog's."""
    name = lines[0].split()[0]
    layout_name = "LAYOUT_" + name[len("IDD_"):]
    size = rectangles = None
    if layout_name in layouts:
        context, original = layouts[layout_name]
        original_size, original_rectangles = parse_layout(original)
        try:
            size, rectangles = parse_layout(translate(catalog, original, context))
        except ValueError as error:
            fail(f"the {language} catalog's layout of {name}: {error}")
        if len(rectangles) != len(original_rectangles):
            fail(f"the {language} catalog's layout of {name} has {len(rectangles)} controls, "
                 f"the dialog {len(original_rectangles)}")
    out = []
    control = 0
    for line in lines:
        header = re.match(r"^(\w+\s+DIALOGEX\s+\S+,\s*\S+,\s*)(\d+),\s*(\d+)(.*)$", line)
        caption = re.match(r"^(CAPTION\s+)(.*)$", line)
        item = CONTROL.match(line)
        if header:
            if size is not None:
                if layout_name in layouts and (int(header.group(2)), int(header.group(3))) != original_size:
                    fail(f"{layout_name} in layouts.h gives {name} another size than kolvane.rc")
                line = f"{header.group(1)}{size[0]}, {size[1]}{header.group(4)}"
        elif caption:
            line = caption.group(1) + text_of(caption.group(2), texts, catalog)
        elif item:
            arguments = [argument.strip() for argument in item.group(4).split(",")]
            has_text = item.group(2) != "EDITTEXT"
            first = 2 if has_text else 1
            if has_text:
                arguments[0] = text_of(arguments[0], texts, catalog)
            if rectangles is not None:
                if tuple(int(value) for value in arguments[first:first + 4]) != original_rectangles[control]:
                    fail(f"{layout_name} in layouts.h gives control {control} of {name} another place than "
                         "kolvane.rc")
                arguments[first:first + 4] = [str(value) for value in rectangles[control]]
            control += 1
            line = f"{item.group(1)}{item.group(2)}{item.group(3)}{', '.join(arguments)}"
        out.append(line)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("script", "texts", "layouts", "catalogs", "output-script", "output-header"):
        parser.add_argument("--" + name, type=Path, required=True)
    parser.add_argument("--languages", required=True)
    args = parser.parse_args()

    texts = read_texts(args.texts)
    layouts = read_layouts(args.layouts)
    dialogs, strings = read_script(args.script)
    script = ["// Generated by make_language_resources.py from the catalogs; do not edit.",
              "#pragma code_page(65001)", ""]
    tables, translations = [], []
    for language in args.languages.split():
        catalog = read_catalog(args.catalogs / language / "LC_MESSAGES" / "kolvane.mo")
        language_id = windows_language(language)
        script.append(f"LANGUAGE 0x{language_id & 0x3FF:02X}, 0x{language_id >> 10:02X}")
        script.append("")
        for dialog in dialogs:
            script += dialog_in(dialog, language, texts, layouts, catalog)
            script.append("")
        script += ["STRINGTABLE", "BEGIN"]
        for name, value in strings:
            shown = literal(language) if name == "IDS_LANGUAGE" else text_of(value, texts, catalog)
            script.append(f"    {name} {shown}")
        script += ["END", ""]

        description = literal(translate(catalog, texts["TEXT_FILE_DESCRIPTION"]))
        tables.append(f'BLOCK "{language_id:04x}{UNICODE_CODE_PAGE:04x}" BEGIN '
                      'VALUE "CompanyName", VERSION_COMPANY '
                      f'VALUE "FileDescription", {description} '
                      'VALUE "FileVersion", VERSION_FILE '
                      'VALUE "InternalName", VERSION_NAME '
                      'VALUE "LegalCopyright", VERSION_COPYRIGHT '
                      'VALUE "OriginalFilename", VERSION_NAME '
                      'VALUE "ProductName", VERSION_PRODUCT '
                      'VALUE "ProductVersion", VERSION_FILE END')
        translations.append(f", 0x{language_id:04X}, {UNICODE_CODE_PAGE}")

    header = ["// Generated by make_language_resources.py from the catalogs; do not edit.",
              "#pragma code_page(65001)",
              "#define KOLVANE_VERSION_TABLES " + " ".join(tables),
              "#define KOLVANE_VERSION_TRANSLATIONS " + " ".join(translations), ""]
    args.output_script.write_text("\n".join(script), encoding="utf-8")
    args.output_header.write_text("\n".join(header), encoding="utf-8")


if __name__ == "__main__":
    main()
