#!/usr/bin/env python3
"""The page's Content-Security-Policy as the build writes it (ui/platform/web/page_policy.py):
every page the build made holds the policy that its scripts and styles call for, and a page
with code that the policy cannot cover, or changed after its policy was written, fails.

Usage: test_page_policy.py PAGE_POLICY.PY PAGE.html... [unittest options]
"""

import importlib.util
import re
import sys
import unittest
from pathlib import Path

policy = None  # the module page_policy, loaded from the command line
PAGES = []

SHELL = """<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="">
<!-- a comment, <script>not a script</script> -->
<style>
body { margin: 0; }
</style>
<script type="application/octet-stream" id="data">AAAA</script>
<script>
var first = 1;
</script>
</head>
<body>
<div hidden data-x="onclick"></div>
BODY
<script>
var second = "</scrip" + "t>";
</script>
</body>
</html>
"""


def directives(text):
    """The policy's directives, name to list of sources."""
    parts = (part.split() for part in text.split(";") if part.strip())
    return {part[0]: part[1:] for part in parts}


def stated(page):
    return re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page).group(1)


class BuiltPagesTest(unittest.TestCase):
    def test_each_page_of_the_build_holds_the_policy_its_code_calls_for(self):
        self.assertTrue(PAGES)
        for name in PAGES:
            with self.subTest(page=name):
                page = Path(name).read_text(encoding="ascii")
                policy.check(page)
                sources = directives(stated(page))
                # What the page runs is only its own: two scripts at least (the boot script and
                # the program), one style, WebAssembly; nothing inline by permission.
                self.assertGreaterEqual(len([s for s in sources["script-src"] if s.startswith("'sha256-")]), 2)
                self.assertIn("'wasm-unsafe-eval'", sources["script-src"])
                self.assertEqual(sources["default-src"], ["'none'"])
                for unsafe in ("'unsafe-inline'", "'unsafe-eval'", "'unsafe-hashes'", "*", "'self'"):
                    self.assertNotIn(unsafe, sources["script-src"] + sources["style-src"])
                # The policy comes before anything that runs.
                head = page[:page.index("</head>")]
                self.assertLess(head.index("Content-Security-Policy"), min(head.index("<script"), head.index("<style")))


class SealTest(unittest.TestCase):
    def test_the_hashes_are_those_of_the_running_scripts_and_styles(self):
        page = policy.seal(SHELL.replace("BODY", ""))
        sources = directives(stated(page))
        hashes = [policy.source_hash(text) for text in
                  ("\nvar first = 1;\n", '\nvar second = "</scrip" + "t>";\n', "\nbody { margin: 0; }\n")]
        # The data block, the comment and the attribute that reads like a handler are no code.
        self.assertEqual(sources["script-src"], hashes[:2] + ["'wasm-unsafe-eval'"])
        self.assertEqual(sources["style-src"], hashes[2:])
        policy.check(page)
        # CR LF reaches a browser's script as LF: the hash is the same.
        self.assertEqual(stated(policy.seal(page.replace("\n", "\r\n"))), stated(page))

    def test_a_page_changed_after_its_policy_fails_the_check(self):
        page = policy.seal(SHELL.replace("BODY", ""))
        for changed in (page.replace("var first = 1;", "var first = 2;"),
                        page.replace("margin: 0", "margin: 1px"),
                        page.replace("</body>", "<script>var third;</script>\n</body>"),
                        page.replace("</head>", "<style>p { color: red; }</style>\n</head>")):
            with self.assertRaises(policy.PolicyError):
                policy.check(changed)

    def test_code_that_no_hash_covers_stops_the_build(self):
        cases = {
            "a handler attribute": '<button onclick="go()">go</button>',
            "a style attribute": '<p style="color: red">red</p>',
            "a javascript: address": '<a href=" JavaScript:go()">go</a>',
            "a script from a file": '<script src="other.js"></script>',
            "a module from a file": '<script type="module" src="other.mjs"></script>',
            "a style sheet from a file": '<link rel="stylesheet" href="other.css">',
            "a script with a comment's start": "<script>var a = '<!--';</script>",
        }
        for what, body in cases.items():
            with self.subTest(what), self.assertRaises(policy.PolicyError):
                policy.seal(SHELL.replace("BODY", body))

    def test_the_policy_must_come_first_and_once(self):
        shell = SHELL.replace("BODY", "")
        late = shell.replace('<meta http-equiv="Content-Security-Policy" content="">\n', "").replace(
            "</head>", '<meta http-equiv="Content-Security-Policy" content="">\n</head>')
        twice = shell.replace("</head>", '<meta http-equiv="Content-Security-Policy" content="">\n</head>')
        none = shell.replace('<meta http-equiv="Content-Security-Policy" content="">\n', "")
        for what, page in (("late", late), ("twice", twice), ("none", none)):
            with self.subTest(what), self.assertRaises(policy.PolicyError):
                policy.seal(page)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: test_page_policy.py PAGE_POLICY.PY PAGE.html... [unittest options]")
    source = importlib.util.spec_from_file_location("page_policy", sys.argv.pop(1))
    policy = importlib.util.module_from_spec(source)
    source.loader.exec_module(policy)
    while len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PAGES.append(sys.argv.pop(1))
    unittest.main()
