#!/usr/bin/env python3
"""Checks what Kolvane.exe is made of: a GUI program that imports only Windows' own DLLs,
and its resources: every resource by type, id and language, the dialog templates, the
string table and the version resource decoded and held against the texts of res/texts.h,
and the manifest's processor architecture. With the folder of the compiled catalogs, each
language of po/LINGUAS too: its templates (the original's but for their texts, and the
layout its catalog gives) and its string table against its catalog, and its version table.

Usage: check_resources.py PROGRAM TEXTS_H ARCHITECTURE OBJDUMP [SHARE_LOCALE]
"""

import re
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "po"))
from catalogs import parse_layout, read_catalog, read_layouts, read_linguas, windows_language  # noqa: E402

CHINESE = 0x0804
ENGLISH_US = 0x0409
RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 2, 3, 5, 6, 14, 16, 24
# The string table's block: the ids 256 to 271, IDS_LANGUAGE first.
STRING_BLOCK = 17
STRING_IDS = ("IDS_LANGUAGE", "TEXT_MESSAGE_CAPTION", "TEXT_CONFIRM_EXIT", "TEXT_CONFIRM_REPLAY", "TEXT_LEVEL_UP",
              "TEXT_GAME_OVER_RESTART", "TEXT_KEEP_LEVEL", "TEXT_EMPTY_NAME", "TEXT_SCORE_LINE", "TEXT_LEVEL_LINE",
              "TEXT_RECORD_LINE", "TEXT_NO_RECORD_LINE", "TEXT_NAME_SHORTENED")

WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX = 0x80000000, 0x10000000, 0x00C00000, 0x00080000, \
    0x00020000
WS_CHILD, WS_TABSTOP, WS_GROUP, WS_BORDER = 0x40000000, 0x00010000, 0x00020000, 0x00800000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x8
WS_EX_APPWINDOW = 0x40000
BS_DEFPUSHBUTTON, ES_AUTOHSCROLL, SS_LEFT = 0x1, 0x80, 0x0
BUTTON, EDIT, STATIC = 0x80, 0x81, 0x82

failures = []


def expect(expected, actual, what):
    if expected != actual:
        failures.append(f"{what}: expected {expected!r}, got {actual!r}")


def read_texts(path):
    """The #define NAME "..." texts of texts.h, with adjacent literals joined."""
    source = open(path, encoding="utf-8").read().replace("\\\n", " ")
    texts = {}
    for match in re.finditer(r'^#define (TEXT_\w+)\s+((?:"[^"]*"\s*)+)$', source, re.MULTILINE):
        texts[match.group(1)] = "".join(re.findall(r'"([^"]*)"', match.group(2)))
    return texts


def list_resources(program):
    """Each resource's languages, by its type and id."""
    resources = {}
    output = subprocess.run(["wrestool", "-l", program], capture_output=True, text=True, check=True).stdout
    for line in output.splitlines():
        match = re.match(r"--type=(\d+) --name=(\d+) --language=(\d+)", line)
        if match:
            resources.setdefault((int(match.group(1)), int(match.group(2))), []).append(int(match.group(3)))
    return {key: sorted(languages) for key, languages in resources.items()}


def extract(program, kind, name, language=CHINESE):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", f"--language={language}",
                           program], capture_output=True, check=True).stdout


def parse_strings(data):
    """A block of the string table: sixteen strings, each its length in units, then its units."""
    reader = Reader(data)
    strings = []
    for _ in range(16):
        length = reader.take("H")
        strings.append(data[reader.offset:reader.offset + 2 * length].decode("utf-16-le"))
        reader.offset += 2 * length
    return strings


class Reader:
    def __init__(self, data, offset=0):
        self.data = data
        self.offset = offset

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.offset)
        self.offset += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def align(self, boundary=4):
        self.offset = (self.offset + boundary - 1) // boundary * boundary

    def string(self):
        end = self.offset
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        text = self.data[self.offset:end].decode("utf-16-le")
        self.offset = end + 2
        return text

    def name_or_ordinal(self):
        if self.take("H") == 0xFFFF:
            return self.take("H")
        self.offset -= 2
        return self.string()


def parse_dialog(data):
    """An extended dialog template (DLGTEMPLATEEX) and its items."""
    reader = Reader(data)
    version, signature = reader.take("HH")
    expect((1, 0xFFFF), (version, signature), "extended dialog template signature")
    _, ex_style, style, count, x, y, cx, cy = reader.take("IIIHhhhh")
    dialog = {"ex_style": ex_style, "style": style, "rect": (x, y, cx, cy), "menu": reader.name_or_ordinal(),
              "class": reader.name_or_ordinal(), "caption": reader.string()}
    if style & DS_SETFONT:
        points, weight, italic, charset = reader.take("HHBB")
        dialog["font"] = (points, weight, italic, charset, reader.string())
    items = []
    for _ in range(count):
        reader.align()
        _, item_ex_style, item_style, ix, iy, icx, icy, item_id = reader.take("IIIhhhhi")
        item = {"ex_style": item_ex_style, "style": item_style, "rect": (ix, iy, icx, icy), "id": item_id,
                "class": reader.name_or_ordinal(), "text": reader.name_or_ordinal()}
        extra = reader.take("H")
        reader.offset += extra
        items.append(item)
    dialog["items"] = items
    return dialog


def check_dialog(program, name, expected, language=CHINESE):
    dialog = parse_dialog(extract(program, RT_DIALOG, name, language))
    for key in ("caption", "style", "ex_style", "rect", "font"):
        expect(expected[key], dialog.get(key), f"dialog {name} {key}")
    expect(len(expected["items"]), len(dialog["items"]), f"dialog {name} number of controls")
    for index, (want, item) in enumerate(zip(expected["items"], dialog["items"])):
        for key in want:
            expect(want[key], item[key], f"dialog {name} control {index} {key}")


def parse_version(data):
    """VS_VERSIONINFO: the fixed part, the strings of each table and the Translation words."""
    def block(offset):
        reader = Reader(data, offset)
        length, value_length, kind = reader.take("HHH")
        key = reader.string()
        reader.align()
        value_start = reader.offset
        value_size = value_length * 2 if kind == 1 else value_length
        reader.offset = value_start + value_size
        reader.align()
        children = []
        while reader.offset < offset + length:
            child = block(reader.offset)
            children.append(child)
            reader.offset += child["length"]
            reader.align()
        return {"length": length, "key": key, "kind": kind, "value": data[value_start:value_start + value_size],
                "children": children}

    root = block(0)
    fixed = struct.unpack_from("<13I", root["value"])
    info = {"key": root["key"], "signature": fixed[0], "file_version": (fixed[2] >> 16, fixed[2] & 0xFFFF,
            fixed[3] >> 16, fixed[3] & 0xFFFF), "product_version": (fixed[4] >> 16, fixed[4] & 0xFFFF,
            fixed[5] >> 16, fixed[5] & 0xFFFF), "file_os": fixed[8], "file_type": fixed[9], "tables": {},
            "translation": None}
    for child in root["children"]:
        if child["key"] == "StringFileInfo":
            for table in child["children"]:
                info["tables"][table["key"]] = {entry["key"]: entry["value"].decode("utf-16-le").rstrip("\0")
                                                for entry in table["children"]}
        elif child["key"] == "VarFileInfo":
            for var in child["children"]:
                if var["key"] == "Translation":
                    words = struct.unpack(f"<{len(var['value']) // 2}H", var["value"])
                    info["translations"] = list(zip(words[0::2], words[1::2]))
                    info["translation"] = info["translations"][0]
    return info


# Windows' own libraries; the C runtime is the system's msvcrt.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "comctl32.dll", "msvcrt.dll"}


def check_program(program, architecture, objdump):
    headers = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
    imports = sorted(name.lower() for name in re.findall(r"DLL Name: (\S+)", headers))
    expect([], [name for name in imports if name not in SYSTEM_DLLS], "DLLs beyond Windows' own")
    expect(True, "kernel32.dll" in imports and "user32.dll" in imports, "imports of kernel32 and user32")
    subsystem = re.search(r"^Subsystem\s+(\w+)", headers, re.MULTILINE)
    expect(2, int(subsystem.group(1), 16) if subsystem else None, "subsystem (Windows GUI)")
    magic = re.search(r"^Magic\s+(\w+)", headers, re.MULTILINE)
    expect("010b" if architecture == "x86" else "020b", magic.group(1) if magic else None,
           "PE32 for x86, PE32+ for amd64")


def check_languages(program, texts, languages, original_strings):
    """Each language's templates are the original's with the texts translated and the
    catalog's layout; its string table is the original's translated, naming its language."""
    layouts = read_layouts(Path(__file__).resolve().parents[3] / "res" / "layouts.h")
    layout_of = {143: layouts["LAYOUT_ABOUTBOX"], 147: layouts["LAYOUT_USERINFO"]}
    for language, (name, catalog) in languages.items():
        def translated(text):
            return catalog.get(text, text) if text else text
        for dialog_id in (102, 143, 147):
            original = parse_dialog(extract(program, RT_DIALOG, dialog_id))
            shown = parse_dialog(extract(program, RT_DIALOG, dialog_id, language))
            what = f"{name}'s dialog {dialog_id}"
            expect(translated(original["caption"]), shown["caption"], f"{what} caption")
            for key in ("style", "ex_style", "font"):
                expect(original[key], shown[key], f"{what} {key}")
            rects = [item["rect"] for item in original["items"]]
            size = original["rect"][2:]
            if dialog_id in layout_of:
                context, layout = layout_of[dialog_id]
                size, rects = parse_layout(catalog.get(context + "\x04" + layout, layout))
            expect((0, 0) + tuple(size), shown["rect"], f"{what} size")
            expect(len(original["items"]), len(shown["items"]), f"{what} number of controls")
            for index, (want, item) in enumerate(zip(original["items"], shown["items"])):
                for key in ("style", "id", "class"):
                    expect(want[key], item[key], f"{what} control {index} {key}")
                expect(tuple(rects[index]), item["rect"], f"{what} control {index} place")
                expect(translated(want["text"]) if isinstance(want["text"], str) else want["text"], item["text"],
                       f"{what} control {index} text")
        strings = parse_strings(extract(program, RT_STRING, STRING_BLOCK, language))
        expect([name] + [catalog.get(text, text) for text in original_strings[1:13]] + [""] * 3, strings,
               f"{name}'s string table")


def main():
    program, texts_path, architecture, objdump = sys.argv[1:5]
    catalogs_dir = Path(sys.argv[5]) if len(sys.argv) > 5 else None
    texts = read_texts(texts_path)
    check_program(program, architecture, objdump)

    # The catalogs' languages, each with its Windows language.
    languages = {}
    if catalogs_dir is not None:
        for language in read_linguas(Path(texts_path).resolve().parents[1] / "po" / "LINGUAS"):
            languages[windows_language(language)] = (language,
                                                     read_catalog(catalogs_dir / language / "LC_MESSAGES" / "kolvane.mo"))
    everywhere = sorted([CHINESE] + list(languages))

    resources = list_resources(program)
    wanted = {(RT_DIALOG, 102): everywhere, (RT_DIALOG, 143): everywhere, (RT_DIALOG, 147): everywhere,
              (RT_STRING, STRING_BLOCK): everywhere,
              (RT_GROUP_ICON, 128): [CHINESE], (RT_VERSION, 1): [CHINESE], (RT_MANIFEST, 1): [ENGLISH_US]}
    for bitmap in (133, 134, 135, 136, 137, 138, 142, 145, 146):
        wanted[(RT_BITMAP, bitmap)] = [CHINESE]
    for key, language in wanted.items():
        expect(language, resources.get(key), f"resource type {key[0]} id {key[1]} languages")
    unexpected = sorted(key for key in resources if key not in wanted and key[0] != RT_ICON)
    expect([], unexpected, "resources beyond the script's")
    expect(1, sum(1 for key in resources if key[0] == RT_GROUP_ICON), "icon groups")

    popup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    check_dialog(program, 102, {
        "caption": texts["TEXT_MAIN_CAPTION"], "style": popup | WS_VISIBLE | WS_MINIMIZEBOX,
        "ex_style": WS_EX_APPWINDOW, "rect": (0, 0, 437, 277), "font": (9, 0, 0, 1, "宋体"), "items": []})
    child = WS_CHILD | WS_VISIBLE
    static = {"style": child | WS_GROUP | SS_LEFT, "id": -1, "class": STATIC}
    check_dialog(program, 143, {
        "caption": texts["TEXT_ABOUT_CAPTION"], "style": popup | DS_FIXEDSYS, "ex_style": 0,
        "rect": (0, 0, 277, 103), "font": (8, 400, 0, 1, "MS Shell Dlg"), "items": [
            {"style": child | WS_TABSTOP | BS_DEFPUSHBUTTON, "id": 1, "class": BUTTON, "rect": (220, 83, 50, 14),
             "text": texts["TEXT_OK_BUTTON"]},
            dict(static, rect=(7, 7, 263, 37), text=texts["TEXT_ABOUT_DESCRIPTION"]),
            dict(static, rect=(140, 57, 130, 11), text=texts["TEXT_ABOUT_CONTACT_FIRST"]),
            dict(static, rect=(7, 43, 263, 10), text=texts["TEXT_ABOUT_NOTE"]),
            dict(static, rect=(141, 68, 126, 8), text=texts["TEXT_ABOUT_CONTACT_SECOND"])]})
    check_dialog(program, 147, {
        "caption": texts["TEXT_USERINFO_CAPTION"], "style": popup | DS_FIXEDSYS, "ex_style": 0,
        "rect": (0, 0, 209, 71), "font": (8, 400, 0, 1, "MS Shell Dlg"), "items": [
            {"style": child | WS_TABSTOP | BS_DEFPUSHBUTTON, "id": 1, "class": BUTTON, "rect": (152, 50, 50, 14),
             "text": texts["TEXT_OK_BUTTON"]},
            {"style": child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "id": 1000, "class": EDIT,
             "rect": (7, 34, 195, 14), "text": ""},
            dict(static, rect=(14, 7, 188, 20), text=texts["TEXT_USERINFO_PROMPT"])]})
    # The texts the player reads, word for word.
    expect("    Kolvane是简单易玩的小游戏，适合办公族，在工作之余小换脑筋，游戏的规则很易学，每移动一次彩球，就会有球加入"
           "棋盘，如果移动一个球，能组成五个以上同色球，就可消去一路，同时没有球加入，移动球到达的位置要有通道可过。",
           texts["TEXT_ABOUT_DESCRIPTION"], "the About box's description")
    expect("请输入你的名字", texts["TEXT_USERINFO_CAPTION"], "the name dialog's caption")
    expect("哎呀，英雄啊！看来你不辜负党对你的期望嘛！请阁下输入高姓大名：", texts["TEXT_USERINFO_PROMPT"],
           "the name dialog's prompt")
    expect("确定", texts["TEXT_OK_BUTTON"], "the OK button")
    expect(True, texts["TEXT_MAIN_CAPTION"].startswith("Kolvane("), "the game window's caption")

    original_strings = parse_strings(extract(program, RT_STRING, STRING_BLOCK))
    expect(["zh_CN"] + [texts[name] for name in STRING_IDS[1:]] + [""] * 3, original_strings, "the string table")
    check_languages(program, texts, languages, original_strings)

    version = parse_version(extract(program, RT_VERSION, 1))
    expect("VS_VERSION_INFO", version["key"], "version resource key")
    expect(0xFEEF04BD, version["signature"], "fixed file information signature")
    expect((1, 0, 0, 1), version["file_version"], "file version")
    expect((1, 0, 0, 1), version["product_version"], "product version")
    expect(0x4, version["file_os"], "file OS (VOS__WINDOWS32)")
    expect(1, version["file_type"], "file type (application)")
    expect(["080403a8"] + [f"{language:04x}04b0" for language in languages], list(version["tables"]),
           "string tables")
    for language, (name, catalog) in languages.items():
        table = version["tables"].get(f"{language:04x}04b0", {})
        expect(catalog[texts["TEXT_FILE_DESCRIPTION"]], table.get("FileDescription"), f"{name}'s file description")
        for key in ("FileVersion", "ProductVersion", "InternalName", "OriginalFilename", "CompanyName",
                    "LegalCopyright", "ProductName"):
            expect(version["tables"].get("080403a8", {}).get(key), table.get(key), f"{name}'s version string {key}")
    expect([(0x0804, 0x03A8)] + [(language, 1200) for language in languages], version.get("translations"),
           "the version's languages")
    strings = version["tables"].get("080403a8", {})
    for key, value in (("FileVersion", "1.0.0.1"), ("ProductVersion", "1.0.0.1"), ("InternalName", "Kolvane.exe"),
                       ("OriginalFilename", "Kolvane.exe")):
        expect(value, strings.get(key), f"version string {key}")
    for key in ("CompanyName", "FileDescription", "ProductName", "LegalCopyright"):
        expect(True, bool(strings.get(key)), f"version string {key} present")
    expect((0x0804, 0x03A8), version["translation"], "Translation")

    manifest = extract(program, RT_MANIFEST, 1, ENGLISH_US).decode("utf-8")
    expect(True, 'name="Microsoft.Windows.Common-Controls"' in manifest, "manifest names the common controls")
    expect(True, 'version="6.0.0.0"' in manifest, "manifest asks for version 6")
    expect(True, f'processorArchitecture="{architecture}"' in manifest, f"manifest architecture {architecture}")
    expect(True, 'publicKeyToken="6595b64144ccf1df"' in manifest, "manifest public key token")

    for failure in failures:
        print("FAILED:", failure)
    print(f"{'PASSED' if not failures else 'FAILED'}: resources of {program}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
