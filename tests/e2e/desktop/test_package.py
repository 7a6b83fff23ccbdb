#!/usr/bin/env python3
"""The Debian package: built with CPack from this build, unpacked into a scratch root and
checked as a software centre and Debian's tools check it.

Usage: test_package.py --build-dir build/linux

Builds kolvane_VERSION_ARCH.deb in a scratch folder, reads its control fields, unpacks it
with dpkg -x and checks every file it installs (program, compiled catalogs, menu entry,
icons, AppStream metadata, manual page, copyright and changelog); runs desktop-file-validate,
appstreamcli validate and lintian on them, and prints lintian's findings.
"""

import argparse
import gettext
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
METAINFO = "usr/share/metainfo/io.github.kolvane.Kolvane.metainfo.xml"
# The languages of the catalogs, and the original's, under which the menu entry and the
# metadata keep their original texts.
LANGUAGES = [name for line in (Path(__file__).resolve().parents[3] / "po" / "LINGUAS").read_text().splitlines()
             for name in line.split("#", 1)[0].split()]
ORIGINAL_LANGUAGE = "zh_CN"


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(command, timeout=300, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, **options)


def project_version(build_dir):
    cache = (build_dir / "CMakeCache.txt").read_text()
    found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache, re.M)
    check(found, "the build's cache has no project version")
    return found.group(1).strip()


def build_package(build_dir, out):
    result = run(["cpack", "-G", "DEB", "--config", str(build_dir / "CPackConfig.cmake"), "-B", str(out)],
                 cwd=build_dir)
    check(result.returncode == 0, f"cpack failed:\n{result.stdout}\n{result.stderr}")
    packages = sorted(out.glob("*.deb"))
    check(len(packages) == 1, f"cpack made {[p.name for p in packages]}, expected one .deb")
    return packages[0]


def check_control(package, version):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    check(package.name == f"kolvane_{version}_{arch}.deb",
          f"the package is named {package.name}, expected kolvane_{version}_{arch}.deb")
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section", "Maintainer", "Description"):
        fields[name] = run(["dpkg-deb", "-f", str(package), name]).stdout.strip()
    check(fields["Package"] == "kolvane" and fields["Version"] == version and fields["Architecture"] == arch,
          f"control fields {fields}")
    check(fields["Section"] == "games", f"section {fields['Section']!r}, expected games")
    for needed in ("libgtk-3-0", "libc6", "fonts-wqy-microhei"):
        check(needed in fields["Depends"], f"Depends lacks {needed}: {fields['Depends']}")
    check("<" in fields["Maintainer"] and "@" in fields["Maintainer"], f"maintainer {fields['Maintainer']!r}")
    print(f"{package.name}: Depends: {fields['Depends']}")


def png_size(path):
    data = path.read_bytes()
    check(data.startswith(b"\x89PNG\r\n\x1a\n") and data[12:16] == b"IHDR", f"{path} is not a PNG")
    width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
    check(depth == 8 and colour_type == 6, f"{path} must be 8-bit RGBA")
    return width, height


def check_files(root, version):
    program = root / "usr/games/kolvane"
    check(program.is_file() and not program.is_symlink() and os.access(program, os.X_OK),
          "usr/games/kolvane is missing or not executable")
    link = root / "usr/bin/kolvane"
    check(link.is_symlink() and os.readlink(link) == "../games/kolvane", "usr/bin/kolvane must lead to the game")
    # The stripped program still starts: without a display it says so and ends.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = run([str(program)], timeout=30, env=env)
    check(result.returncode == 1 and "display" in result.stderr, f"the installed program: {result.stderr!r}")

    entry = root / "usr/share/applications/kolvane.desktop"
    check(entry.is_file(), "the menu entry is missing")
    lines = entry.read_text(encoding="utf-8").splitlines()
    for wanted in ("Exec=kolvane", "Icon=kolvane", "Type=Application"):
        check(wanted in lines, f"the menu entry lacks {wanted}")
    result = run(["desktop-file-validate", str(entry)])
    check(result.returncode == 0 and not result.stdout.strip(),
          f"desktop-file-validate:\n{result.stdout}{result.stderr}")
    # The English comment for every desktop without a language of its own, the original for
    # zh_CN, and every catalog's language.
    check("Comment=Line up five balls of one colour" in lines and "Comment[zh_CN]=把五个同色的球排成一行" in lines,
          f"the menu entry's comments: {lines}")
    for language in LANGUAGES:
        if language != "en":
            check(any(line.startswith(f"Comment[{language}]=") for line in lines),
                  f"the menu entry has no comment in {language}")

    # Each catalog where gettext looks for it, in its own language.
    for language in LANGUAGES:
        catalog = root / f"usr/share/locale/{language}/LC_MESSAGES/kolvane.mo"
        check(catalog.is_file(), f"no catalog {language}")
        with catalog.open("rb") as file:
            header = gettext.GNUTranslations(file).info()
        check(header.get("language") == language, f"the catalog {language} says it is {header.get('language')}")

    for size in ICON_SIZES:
        icon = root / f"usr/share/icons/hicolor/{size}x{size}/apps/kolvane.png"
        check(icon.is_file(), f"no {size} x {size} icon")
        check(png_size(icon) == (size, size), f"the {size} x {size} icon is {png_size(icon)}")

    metainfo = root / METAINFO
    check(metainfo.is_file(), "the AppStream metadata is missing")
    text = metainfo.read_text(encoding="utf-8")
    languages = set(re.findall(r'<summary xml:lang="([^"]+)">', text))
    check("<summary>Line up five balls of one colour</summary>" in text
          and languages == {ORIGINAL_LANGUAGE} | set(LANGUAGES) - {"en"},
          f"the metadata's summaries are in {sorted(languages)}")
    for wanted in ("<id>io.github.kolvane.Kolvane</id>", "<metadata_license>CC0-1.0</metadata_license>",
                   "<project_license>MIT</project_license>", "<content_rating type=\"oars-1.1\"",
                   "<launchable type=\"desktop-id\">kolvane.desktop</launchable>", "<screenshot type=\"default\">",
                   f"<release version=\"{version}\""):
        check(wanted in text, f"the metadata lacks {wanted}")
    # No network here: the screenshot's address is checked for its form only.
    result = run(["appstreamcli", "validate", "--no-net", "--explain", str(metainfo)])
    print("appstreamcli validate:", result.stdout.strip().splitlines()[-1] if result.stdout.strip() else "(nothing)")
    check(result.returncode == 0, f"appstreamcli validate:\n{result.stdout}{result.stderr}")

    manual = root / "usr/share/man/man6/kolvane.6.gz"
    check(manual.is_file(), "the manual page kolvane.6.gz is missing")
    page = gzip.decompress(manual.read_bytes()).decode()
    check(re.search(r"^\.TH KOLVANE 6 ", page, re.M) and f"Kolvane {version}" in page, "the manual page's header")
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-"], input=page,
                 env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="0"))
    check(result.returncode == 0 and "line up five balls" in result.stdout and not result.stderr.strip(),
          f"man could not show the page cleanly: {result.stderr}")

    doc = root / "usr/share/doc/kolvane"
    copyright_text = (doc / "copyright").read_text()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "the copyright file is not in Debian's machine-readable format")
    for wanted in ("License: MIT", "License: CC0-1.0", "fonts-wqy-microhei"):
        check(wanted in copyright_text, f"the copyright file lacks {wanted}")
    changelog = gzip.decompress((doc / "changelog.gz").read_bytes()).decode()
    check(changelog.startswith(f"kolvane ({version})"), "the changelog does not open with this version")

    # Nothing else: every file is one of those above.
    expected = {"usr/games/kolvane", "usr/bin/kolvane", "usr/share/applications/kolvane.desktop", METAINFO,
                "usr/share/man/man6/kolvane.6.gz", "usr/share/doc/kolvane/copyright",
                "usr/share/doc/kolvane/changelog.gz"}
    expected |= {f"usr/share/icons/hicolor/{s}x{s}/apps/kolvane.png" for s in ICON_SIZES}
    expected |= {f"usr/share/locale/{language}/LC_MESSAGES/kolvane.mo" for language in LANGUAGES}
    found = {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}
    check(found == expected, f"unexpected files {sorted(found - expected)}, missing {sorted(expected - found)}")


def check_lintian(package):
    result = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", "--info", str(package)], timeout=600)
    findings = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    counts = {kind: sum(1 for line in findings if line.startswith(kind + ":")) for kind in "EWIP"}
    print(f"lintian: {counts['E']} errors, {counts['W']} warnings, {counts['I']} notes, {counts['P']} pedantic")
    for line in findings:
        print("  " + line)
    check(result.returncode == 0 and counts["E"] == 0, f"lintian reports errors:\n{result.stdout}{result.stderr}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=Path, required=True)
    args = parser.parse_args()
    build_dir = args.build_dir.resolve()
    scratch = Path(tempfile.mkdtemp(prefix="kolvane-package-"))
    try:
        version = project_version(build_dir)
        package = build_package(build_dir, scratch / "out")
        check_control(package, version)
        root = scratch / "root"
        result = run(["dpkg", "-x", str(package), str(root)])
        check(result.returncode == 0, f"dpkg -x failed: {result.stderr}")
        check_files(root, version)
        check_lintian(package)
    except TestFailure as failure:
        print(f"FAILED: package: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed: package")
    return 0


if __name__ == "__main__":
    sys.exit(main())
