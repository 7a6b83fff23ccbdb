#!/usr/bin/env python3
"""Makes the installable site of the game at build time: a folder for any static web host.

Usage: make_site.py --page kolvane.html --icons ICONS --texts res/texts.h
                    --worker service_worker.js --output build/web/site
                    [--catalogs SHARE_LOCALE --languages "en zh_TW"]

The folder holds:
  index.html            the page, with the site's links in its head: the web app manifest
                        (whose link also names the service worker, which the page registers
                        when it finds it), the theme colour, the tab's icon until the program
                        sets its own, and the icon of a home screen;
  manifest.webmanifest  the game's name (the main window's caption), its icons, theme colour
                        and display: standalone, so that a browser can install it as an app;
                        in the original language, with the name in each language of the
                        catalogs under "translations" (for the browsers that read them);
  manifest.LANG.webmanifest  the same in each language of the catalogs, which the page
                        links instead when it speaks that language;
  icon-192.png, icon-512.png  the icon at those sizes, drawn by the art program
                        (tools/art/draw_icons.py writes ICONS/SIZExSIZE/kolvane.png);
  service-worker.js     the worker (the template --worker) that keeps the site in the
                        browser's cache, so that the game starts and plays with no network
                        after one visit.

The worker carries the build: a digest of every other file of the site. A browser compares
the worker with the host's at every visit, so a new build, whose digest differs, installs
its worker at the next visit; that worker caches the new files under the new digest and
drops the older copy (service_worker.js says how). The same inputs make the same bytes.
The page's Content-Security-Policy is written again over index.html as it stands, so that
it covers whatever the site's page holds.
"""

import argparse
import hashlib
import json
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_page import fail, require_once  # noqa: E402
from make_shell import read_texts  # noqa: E402
from page_policy import PolicyError, seal  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "po"))
from catalogs import ORIGINAL_LANGUAGE, language_tag, read_catalog  # noqa: E402

THEME_COLOUR = "#3a6ea5"  # the page's desktop, behind the game window
ICON_SIZES = (192, 512)
MANIFEST = "manifest.webmanifest"
WORKER = "service-worker.js"
HEAD_END = "</head>"


def site_head():
    """The links that make the page a site's page, ASCII as the page is. The tab's icon is
    the site's until the program sets its own, so that the browser asks for no other."""
    return (f'<link rel="manifest" href="{MANIFEST}" data-kolvane-worker="{WORKER}">\n'
            f'<meta name="theme-color" content="{THEME_COLOUR}">\n'
            f'<link rel="icon" type="image/png" href="icon-{ICON_SIZES[0]}.png">\n'
            f'<link rel="apple-touch-icon" href="icon-{ICON_SIZES[0]}.png">\n')


def manifest(name, language):
    return {
        "name": name,
        "short_name": "Kolvane",
        "lang": language_tag(language),
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": THEME_COLOUR,
        "theme_color": THEME_COLOUR,
        "icons": [{"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"}
                  for size in ICON_SIZES],
    }


def manifest_file(language):
    return MANIFEST if not language else MANIFEST.replace(".", f".{language_tag(language)}.", 1)


def manifests(texts, catalogs):
    """The original's manifest, with the others' names under translations, and each language's."""
    caption = texts["TEXT_MAIN_CAPTION"]
    original = manifest(caption, ORIGINAL_LANGUAGE)
    files = {}
    if catalogs:
        original["translations"] = {language_tag(language): {"name": catalog.get(caption, caption)}
                                    for language, catalog in catalogs.items()}
    for language, catalog in [("", None)] + list(catalogs.items()):
        content = original if not language else manifest(catalog.get(caption, caption), language)
        files[manifest_file(language)] = (json.dumps(content, ensure_ascii=False, indent=2) + "\n").encode("utf-8")
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("page", "icons", "texts", "worker", "output"):
        parser.add_argument(f"--{name}", type=Path, required=True)
    parser.add_argument("--catalogs", type=Path)
    parser.add_argument("--languages", default="")
    args = parser.parse_args()
    page = args.page.read_text(encoding="ascii")
    require_once(page, [HEAD_END], args.page)
    catalogs = {language: read_catalog(args.catalogs / language / "LC_MESSAGES" / "kolvane.mo")
                for language in args.languages.split()}
    try:
        index = seal(page.replace(HEAD_END, site_head() + HEAD_END))
    except PolicyError as error:
        fail(f"the site's page has no policy that covers it: {error}")
    files = {"index.html": index.encode("ascii")}
    files.update(manifests(read_texts(args.texts), catalogs))
    for size in ICON_SIZES:
        icon = args.icons / f"{size}x{size}" / "kolvane.png"
        if not icon.is_file():
            fail(f"no icon {icon}: tools/art/draw_icons.py draws it")
        files[f"icon-{size}.png"] = icon.read_bytes()

    digest = hashlib.sha256()
    for name in sorted(files):
        digest.update(name.encode("ascii") + b"\0" + files[name] + b"\0")
    worker = args.worker.read_text(encoding="utf-8")
    require_once(worker, ("@BUILD@", "@FILES@"), args.worker)
    # The site's address itself ("./") is the page too: a browser asks for it first.
    cached = ["./"] + sorted(files)
    files[WORKER] = (worker.replace("@BUILD@", digest.hexdigest()[:16])
                     .replace("@FILES@", json.dumps(cached))).encode("utf-8")

    # The folder holds this build's files and nothing else.
    if args.output.exists():
        shutil.rmtree(args.output)
    args.output.mkdir(parents=True)
    for name, content in files.items():
        (args.output / name).write_bytes(content)


if __name__ == "__main__":
    main()
