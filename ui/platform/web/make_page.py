#!/usr/bin/env python3
"""Puts a program of the page into the page's shell, one self-contained HTML file, at build time.

Usage: make_page.py --shell shell.html --boot boot.js --script NAME.js --program NAME.wasm
                    --output NAME.html

The shell (written by make_shell.py) has three places: {{{ PROGRAM }}} takes the program's
WebAssembly, deflated and in base64, as the text of a script element that does not run;
{{{ BOOT }}} the boot script, which hands that text to the browser to decode, inflate and
compile while the page is still being parsed; {{{ SCRIPT }}} emscripten's script of the
program (its runtime, the page's script and the libraries). Deflated, the WebAssembly takes
some 40 % of its size: the browser reads every character of the page twice (its parser and
its look-ahead for resources), which costs its thread more than the inflating does.
The page must be ASCII: a browser keeps an ASCII document in half the memory and reads it
faster, so a character beyond ASCII in the shell or a script stops the build. Last, the page's
Content-Security-Policy is written over the page as it then stands (page_policy.py): the
hashes of every script and style in it.
"""

import argparse
import base64
import re
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from page_policy import PolicyError, seal  # noqa: E402

PLACES = ("{{{ PROGRAM }}}", "{{{ BOOT }}}", "{{{ SCRIPT }}}")


def fail(message):
    sys.exit(f"{Path(sys.argv[0]).name}: {message}")


def path_arguments(description, names):
    """The command line of a build script of the page: --NAME PATH for each of names, all required."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in names:
        parser.add_argument(f"--{name}", type=Path, required=True)
    return parser.parse_args()


def require_once(text, places, where):
    """Stops the build unless each of places stands in text exactly once."""
    for place in places:
        if text.count(place) != 1:
            fail(f"{where} must have {place} once")


def main():
    args = path_arguments(__doc__, ("shell", "boot", "script", "program", "output"))
    shell = args.shell.read_text(encoding="utf-8")
    require_once(shell, PLACES, args.shell)
    scripts = {}
    for name in (args.boot, args.script):
        scripts[name] = name.read_text(encoding="utf-8")
        # A script stands inside a script element, which these would end or confuse.
        for breaking in ("</script", "<!--"):
            if breaking in scripts[name].lower():
                fail(f"{name} holds {breaking!r}, which cannot stand inside a script element")
    program = args.program.read_bytes()
    if program[:4] != b"\0asm":
        fail(f"{args.program} is not WebAssembly")
    # Raw DEFLATE, as the boot script's DecompressionStream("deflate-raw") takes it.
    deflater = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    packed = base64.b64encode(deflater.compress(program) + deflater.flush()).decode("ascii")

    # One pass, so that no text put in is searched for another place.
    filling = {PLACES[0]: packed, PLACES[1]: f"<script>\n{scripts[args.boot]}</script>",
               PLACES[2]: f"<script>\n{scripts[args.script]}\n</script>"}
    page = re.sub("|".join(re.escape(place) for place in PLACES), lambda match: filling[match.group(0)], shell)
    if not page.isascii():
        at = next(index for index, character in enumerate(page) if not character.isascii())
        fail(f"the page must be ASCII; it has {page[at]!r} in {page[max(0, at - 60):at + 20]!r}")
    try:
        page = seal(page)
    except PolicyError as error:
        fail(f"the page's policy cannot be made: {error}")
    args.output.write_text(page, encoding="ascii")


if __name__ == "__main__":
    main()
