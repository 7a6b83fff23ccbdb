#!/usr/bin/env python3
"""The page's Content-Security-Policy, made at build time over the page as it finally is.

Usage: page_policy.py --check PAGE.html...   (fails unless each page's policy is the one
                                             its scripts and styles call for)

The policy stands in the page's <meta http-equiv="Content-Security-Policy">, first in its
head, so that it holds wherever the page is opened (from disk, from any static host, as
the installable site) and needs no header of a server. It lets run what the page itself
holds and nothing else:
  script-src   the SHA-256 of each of the page's scripts, as it stands in the page, and
               'wasm-unsafe-eval', without which no WebAssembly compiles; no other script,
               no eval, no handler in an attribute;
  style-src    the SHA-256 of each style element; no style attribute;
  img-src      'self' and data: (the window's icon is drawn into a data: address);
  connect-src, worker-src, manifest-src  'self' (the installable site's service worker
               and manifest);
and nothing else of any kind (default-src, object-src 'none'), no <base> (base-uri) and no
form that sends anything anywhere (form-action).

seal() writes the policy into a page once every script and style of the page is in place
(make_page.py, and make_site.py for the site's page), so that a script changed anywhere in
the page's build is covered by the next build. What a hash cannot cover stops the build: an
inline handler (onclick=...) or a style attribute, a script or a style sheet from a file,
a javascript: address, and a script element holding "<!--" (where parsers may disagree on
its end, and with it on what the hash covers).
"""

import argparse
import base64
import hashlib
import html.parser
import re
import sys

META_START = '<meta http-equiv="Content-Security-Policy" content="'
META = re.compile(re.escape(META_START) + r'([^"]*)">')
# Script types that a browser runs (the others make data blocks, which run nothing and need
# no hash): none, a JavaScript MIME type, a module, and the kinds of inline JSON it reads.
RUNNING_TYPES = {"", "module", "importmap", "speculationrules", "application/ecmascript",
                 "application/javascript", "application/x-ecmascript", "application/x-javascript",
                 "text/ecmascript", "text/javascript", "text/javascript1.0", "text/javascript1.1",
                 "text/javascript1.2", "text/javascript1.3", "text/javascript1.4", "text/javascript1.5",
                 "text/jscript", "text/livescript", "text/x-ecmascript", "text/x-javascript"}
FIXED = ("img-src 'self' data:", "connect-src 'self'", "worker-src 'self'", "manifest-src 'self'",
         "object-src 'none'", "base-uri 'none'", "form-action 'none'")


class PolicyError(Exception):
    pass


def source_hash(text):
    """The hash source of an element's text, as a browser computes it: over the text's UTF-8
    bytes, after the parser has made every CR LF and CR a LF."""
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


class InlineCode(html.parser.HTMLParser):
    """The page's running scripts and its styles, in order, and what the policy cannot allow."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.scripts, self.styles, self.problems = [], [], []
        self.policies = 0
        self.before_policy = []  # the elements that come before the policy and need it
        self.open = None  # [kind, text] of the script or style element being read

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        for name, value in attrs:
            if name.startswith("on"):
                self.problems.append(f"<{tag}> has the handler attribute {name}")
            elif name == "style":
                self.problems.append(f"<{tag}> has a style attribute")
            elif name in ("href", "src", "action", "formaction") and (value or "").strip().lower().startswith(
                    "javascript:"):
                self.problems.append(f"<{tag}> has a javascript: address")
        if tag == "meta" and (attributes.get("http-equiv") or "").lower() == "content-security-policy":
            self.policies += 1
        elif tag in ("script", "style") or (tag == "link" and "stylesheet" in (attributes.get("rel") or "").lower()):
            if not self.policies:
                self.before_policy.append(tag)
            if tag == "link" or "src" in attributes:
                self.problems.append(f"<{tag}> loads a file, which the policy does not allow")
            kind = tag
            if tag == "script" and (attributes.get("type") or "").strip().lower() not in RUNNING_TYPES:
                kind = "data"
            if tag != "link":
                self.open = [kind, ""]

    def handle_data(self, data):
        if self.open:
            self.open[1] += data

    def handle_endtag(self, tag):
        if self.open and tag in ("script", "style"):
            kind, text = self.open
            self.open = None
            if tag == "script" and "<!--" in text:
                self.problems.append("a script element holds '<!--'")
            if kind == "script":
                self.scripts.append(text)
            elif kind == "style":
                self.styles.append(text)


def read(page):
    parser = InlineCode()
    parser.feed(page)
    parser.close()
    return parser


def policy_for(page):
    """The policy that page's own scripts and styles call for."""
    code = read(page)
    if code.problems:
        raise PolicyError("; ".join(code.problems))
    if code.policies != 1 or len(META.findall(page)) != 1:
        raise PolicyError(f"the page must have one {META_START}...\"> (it has {code.policies})")
    if code.before_policy:
        raise PolicyError(f"the policy must come before the page's scripts and styles (a <{code.before_policy[0]}> "
                          "comes first, and runs without it)")
    scripts = list(dict.fromkeys(source_hash(text) for text in code.scripts)) + ["'wasm-unsafe-eval'"]
    styles = list(dict.fromkeys(source_hash(text) for text in code.styles)) or ["'none'"]
    return "; ".join(("default-src 'none'", "script-src " + " ".join(scripts), "style-src " + " ".join(styles)) + FIXED)


def seal(page):
    """page with its policy written in, over its scripts and styles as they stand."""
    policy = policy_for(page)
    return META.sub(lambda match: f'{META_START}{policy}">', page)


def check(page):
    """Raises PolicyError unless page holds the policy that its scripts and styles call for."""
    expected = policy_for(page)
    stated = META.search(page).group(1)
    if stated != expected:
        raise PolicyError(f"the page's policy is\n  {stated}\nbut its scripts and styles call for\n  {expected}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", nargs="+", required=True, metavar="PAGE")
    args = parser.parse_args()
    failed = False
    for name in args.check:
        try:
            with open(name, encoding="utf-8") as file:
                check(file.read())
            print(f"{name}: every script and style is covered by the page's policy")
        except (OSError, PolicyError) as error:
            print(f"{name}: {error}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
