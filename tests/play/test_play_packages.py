#!/usr/bin/env python3
"""What ./play.sh installs, from a clean machine's point of view, against what the build uses.

1. play.sh (and tools/install-deps.sh beside it, copied into a scratch tree) runs with
   stand-ins for apt-get, dpkg-query, id, sudo, cmake, xdpyinfo and python3 first on the
   PATH: a machine where nothing is installed, as a user or as root, or where everything is.
   The stand-ins record what is asked: the packages of each form, through sudo or not, in
   one install after one update, and the configure, build and start that follow. --help
   answers 0 and names each form. No tool of the tests is among the play lists, and
   ./test.sh's list (install-deps.sh without a set) still holds every one.

2. The lists against the build: the program's build is configured for real in a scratch
   folder, the `linux` and the `web` presets, with the test libraries hidden as on a machine
   that has only the play list (find_package of GoogleTest and Google Benchmark disabled,
   GoogleTest's sources pointed at nothing). What the configuration looked up is what the
   build uses: every file that a cache entry names (compilers, tools, the libraries of each
   pkg-config module, the font), the .pc file of every module of pkg_check_modules, and the
   file of every Python module that an execute_process imports. Each file's Debian package
   must come with the form's list (in it, or a dependency of a package in it), and each
   package of the list must bring at least one of them; only two are there for reasons the
   configuration cannot see, and those reasons are checked where they are written: the font
   of the Chinese texts, which the Debian package depends on, and x11-utils, whose xdpyinfo
   play.sh runs itself.

Usage: test_play_packages.py --source DIR --work DIR
"""

import argparse
import json
import os
import re
import shutil
import stat
import subprocess
import sys
from pathlib import Path

# Tools of the tests, the Windows programs and the package, which playing never needs.
TEST_TOOLS = {
    "mingw-w64", "g++-mingw-w64-i686-posix", "g++-mingw-w64-x86-64-posix", "wine64", "icoutils", "g++-multilib",
    "qemu-user", "qemu-system-x86", "debootstrap", "chromium", "clang", "libfuzzer-14-dev", "libclang-rt-14-dev",
    "llvm-14", "weston", "xsettingsd", "lintian", "appstream", "desktop-file-utils", "dpkg-dev", "xvfb", "openbox",
    "xdotool", "imagemagick", "libxtst-dev", "googletest", "libgtest-dev", "libbenchmark-dev",
    "locales", "at-spi2-core", "dbus-daemon", "python3-gi", "gir1.2-atspi-2.0",
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED: {message}", file=sys.stderr)
    return condition


# --- 1. The script against stand-ins -----------------------------------------------------

STAND_INS = {
    # Records its arguments, one call a line.
    "apt-get": 'echo "apt-get $*" >>"$PLAY_LOG"',
    # Knows only the packages of $PLAY_INSTALLED ("all" for every one).
    "dpkg-query": r'''package=${@: -1}
if [[ "$PLAY_INSTALLED" == all || " $PLAY_INSTALLED " == *" $package "* ]]; then
  printf 'install ok installed'
  exit 0
fi
echo "dpkg-query: no packages found matching $package" >&2
exit 1''',
    "id": '[[ "$1" == -u ]] && echo "$PLAY_UID"',
    "sudo": 'echo "sudo $1" >>"$PLAY_LOG"; exec "$@"',
    # The build makes a stand-in for the program, which records that it started.
    "cmake": r'''echo "cmake $*" >>"$PLAY_LOG"
if [[ "$1" == --build && " $* " == *" --target kolvane "* && "$3" == linux ]]; then
  mkdir -p build/linux
  printf '#!/usr/bin/env bash\necho "kolvane started" >>"$PLAY_LOG"\n' >build/linux/kolvane
  chmod +x build/linux/kolvane
fi''',
    "xdpyinfo": "exit 0",
    "python3": 'echo "python3 $*" >>"$PLAY_LOG"',
}


def make_tree(work):
    """A copy of the scripts in a scratch tree, and the stand-ins' folder."""
    tree = work / "tree"
    if tree.exists():
        shutil.rmtree(tree)
    (tree / "tools").mkdir(parents=True)
    return tree


def install_scripts(source, tree):
    for name in ("play.sh", "tools/install-deps.sh"):
        shutil.copy2(source / name, tree / name)
    bin_dir = tree.parent / "stand-ins"
    bin_dir.mkdir(exist_ok=True)
    for name, body in STAND_INS.items():
        path = bin_dir / name
        path.write_text("#!/usr/bin/env bash\n" + body + "\n")
        path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return bin_dir


def run_script(tree, bin_dir, arguments, uid=1000, installed="", display=":5", script="play.sh"):
    """Runs a script of the tree; answers (status, stdout, stderr, the recorded calls)."""
    log = tree.parent / "calls.log"
    log.write_text("")
    shutil.rmtree(tree / "build", ignore_errors=True)
    env = {
        "PATH": f"{bin_dir}:/usr/bin:/bin",
        "HOME": str(tree.parent),
        "PLAY_LOG": str(log),
        "PLAY_UID": str(uid),
        "PLAY_INSTALLED": installed,
    }
    if display:
        env["DISPLAY"] = display
    result = subprocess.run(["bash", str(tree / script), *arguments], cwd=tree, env=env, capture_output=True,
                            text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr, log.read_text().splitlines()


def installed_by(calls, as_root):
    """The packages of the one install that the calls hold, after one update; None when
    nothing was installed."""
    apt = [line for line in calls if line.startswith("apt-get ")]
    if not apt:
        return None
    check(len(apt) == 2 and apt[0] == "apt-get update -q", f"expected one update, then one install: {apt}")
    words = apt[-1].split()
    check(words[:5] == ["apt-get", "install", "-y", "-q", "--no-install-recommends"], f"the install: {apt[-1]}")
    sudo = [line for line in calls if line.startswith("sudo ")]
    if as_root:
        check(not sudo, f"as root, apt-get ran through sudo: {sudo}")
    else:
        check(sudo == ["sudo apt-get", "sudo apt-get"], f"as a user, apt-get must run through sudo: {sudo}")
    packages = words[5:]
    check(len(packages) == len(set(packages)), f"a package asked for twice: {packages}")
    return set(packages)


def check_script(source, work):
    """The forms of play.sh against the stand-ins; answers the list of each form."""
    tree = make_tree(work)
    bin_dir = install_scripts(source, tree)

    status, out, err, calls = run_script(tree, bin_dir, ["--help"])
    check(status == 0, f"./play.sh --help answered {status}")
    for form in ("./play.sh ", "./play.sh --web ", "./play.sh --web --serve", "./test.sh"):
        check(form in out, f"./play.sh --help does not tell of {form.strip()}:\n{out}")
    check(not calls, f"--help installed or built something: {calls}")
    for wrong in (["--wbe"], ["--web", "--serv"], ["--web", "--serve", "eighty"], ["--help", "--web"]):
        status, _, err, calls = run_script(tree, bin_dir, wrong)
        check(status == 2 and "usage" in err and not calls, f"./play.sh {' '.join(wrong)}: status {status}, {calls}")

    lists = {}
    forms = {
        "linux": ([], ["cmake --preset linux", "cmake --build --preset linux -j", "kolvane started"]),
        "web": (["--web"], ["cmake --preset web", "cmake --build --preset web -j"]),
        "web-serve": (["--web", "--serve", "9000"], ["cmake --preset web", "cmake --build --preset web -j",
                                                     "python3 tools/serve_site.py build/web/site --port 9000"]),
    }
    for form, (arguments, after) in forms.items():
        for uid in (1000, 0):
            status, out, err, calls = run_script(tree, bin_dir, arguments, uid=uid)
            check(status == 0, f"{form} as uid {uid}: status {status}\n{err}")
            packages = installed_by(calls, as_root=uid == 0)
            check(packages is not None, f"{form} on a clean machine installed nothing")
            if packages is None:
                continue
            if form in lists:
                check(packages == lists[form], f"{form}: another list as root than as a user")
            lists[form] = packages
            # Then the build of the form, and for the Linux program its start.
            rest = [line for line in calls if not line.startswith(("apt-get", "sudo"))]
            check(len(rest) == len(after) and all(line.startswith(want) for line, want in zip(rest, after)),
                  f"{form}: after the install {rest}, expected {after}")
            if form == "linux":
                check(" --target kolvane" in rest[1], f"the Linux form builds the program alone: {rest[1]}")
            if form == "web":
                check(" --target kolvane" in rest[1], f"the page's form builds the page alone: {rest[1]}")
                check(out.strip().endswith("build/web/kolvane.html") and len(out.strip().splitlines()) == 1,
                      f"./play.sh --web prints the page's path alone on standard output: {out!r}")
        # A machine that has everything installs nothing.
        status, _, err, calls = run_script(tree, bin_dir, arguments, installed="all")
        check(status == 0 and installed_by(calls, False) is None, f"{form} with everything installed: {calls}")
        # One that has part of the list installs the rest.
        if form in lists:
            have = sorted(lists[form])[:2]
            status, _, err, calls = run_script(tree, bin_dir, arguments, installed=" ".join(have))
            check(installed_by(calls, False) == lists[form] - set(have), f"{form} with {have} there: {calls}")
    check(lists.get("web") == lists.get("web-serve"), "--web and --web --serve need the same packages")

    # Without a display the Linux form installs nothing: it says so first.
    status, _, err, calls = run_script(tree, bin_dir, [], display=None)
    check(status == 1 and not calls and "display" in err, f"without a display: status {status}, {calls}")

    # ./test.sh installs every set: install-deps.sh without one.
    test_sh = (source / "test.sh").read_text()
    check(re.search(r"^tools/install-deps\.sh$", test_sh, re.M) is not None,
          "./test.sh runs tools/install-deps.sh for every set")
    status, _, err, calls = run_script(tree, bin_dir, [], script="tools/install-deps.sh")
    everything = installed_by(calls, False) or set()
    for form, packages in lists.items():
        check(packages <= everything, f"./test.sh's list lacks {sorted(packages - everything)} of {form}")
        check(not packages & TEST_TOOLS, f"{form} installs tools of the tests: {sorted(packages & TEST_TOOLS)}")
    check(TEST_TOOLS <= everything, f"./test.sh's list lacks {sorted(TEST_TOOLS - everything)}")
    return lists


# --- 2. The lists against what the build uses ----------------------------------------------

def dpkg_owners(path):
    """The Debian packages of a file and of each link on the way to it, nearest first: the
    nearest is the file's own (or, for a link that update-alternatives made, that of the
    nearest link that has one)."""
    chain = []
    current = os.path.normpath(str(path))
    for _ in range(16):
        result = subprocess.run(["dpkg-query", "-S", current], capture_output=True, text=True)
        owners = {name.split(":")[0] for line in result.stdout.splitlines()
                  if ": " in line and not line.startswith("diversion ")
                  for name in line.split(": ", 1)[0].split(", ")}
        if owners:
            chain.append(owners)
        if not os.path.islink(current):
            break
        current = os.path.normpath(os.path.join(os.path.dirname(current), os.readlink(current)))
    return chain


class Installed:
    """The packages of this machine with their dependencies, and what they provide."""

    def __init__(self):
        output = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Depends}, ${Pre-Depends}\t"
                                 "${Provides}\n"], capture_output=True, text=True, check=True).stdout
        self.depends = {}
        self.providers = {}
        for line in output.splitlines():
            name, status, depends, provides = (line.split("\t") + ["", "", ""])[:4]
            if not status.endswith(" installed"):
                continue
            self.depends[name] = [[self.bare(word) for word in group.split("|")]
                                  for group in depends.split(",") if group.strip()]
            for word in provides.split(","):
                if word.strip():
                    self.providers.setdefault(self.bare(word), set()).add(name)

    @staticmethod
    def bare(word):
        return re.sub(r"\(.*?\)", "", word).strip().split(":")[0]

    def resolve(self, name):
        """The installed package that stands for a name: itself, or one that provides it."""
        if name in self.depends:
            return {name}
        return self.providers.get(name, set())

    def closure(self, names):
        """The packages and all their dependencies, each alternative by an installed one."""
        found = set()
        todo = list(names)
        while todo:
            name = todo.pop()
            if name in found:
                continue
            found.add(name)
            for group in self.depends.get(name, []):
                choices = [package for word in group for package in sorted(self.resolve(word))]
                if choices and not any(choice in found for choice in choices):
                    todo.append(choices[0])
        return found


def configure_traced(source, folder, preset, extra):
    """Configures preset in folder with the test libraries hidden; answers the trace's calls."""
    shutil.rmtree(folder, ignore_errors=True)
    trace = folder.parent / f"{folder.name}.trace.json"
    command = ["cmake", "-S", str(source), "--preset", preset, "-B", str(folder),
               "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
               f"-DKOLVANE_GTEST_SOURCE_DIR={folder.parent / 'no-googletest'}", *extra,
               "--trace-expand", "--trace-format=json-v1", f"--trace-redirect={trace}"]
    result = subprocess.run(command, capture_output=True, text=True, timeout=600)
    if not check(result.returncode == 0, f"configuring {preset} without the test libraries failed:\n"
                 f"{result.stdout[-3000:]}\n{result.stderr[-3000:]}"):
        return [], ""
    calls = []
    for line in trace.read_text().splitlines():
        try:
            entry = json.loads(line)
        except json.JSONDecodeError:
            continue
        if "cmd" in entry:
            calls.append(entry)
    return calls, result.stdout


def used_files(folder, calls):
    """What a configuration looked up: (file, why) pairs."""
    used = []
    cache = (folder / "CMakeCache.txt").read_text()
    # Files, and the compilers, which a toolchain file may give as a plain string; a bare
    # name is a program on the PATH.
    for match in re.finditer(r"^([^#/\n][^:\n]*):(FILEPATH|STRING)=(.*)$", cache, re.M):
        name, kind, value = match.groups()
        if kind == "STRING" and not re.fullmatch(r"CMAKE_[A-Z]+_COMPILER", name):
            continue
        if value and not value.startswith("/"):
            value = shutil.which(value) or ""
        if value.startswith("/") and Path(value).is_file():
            used.append((value, f"the cache entry {name}"))
    used.append((shutil.which("cmake"), "cmake itself"))
    for call in calls:
        command, args = call["cmd"].lower(), call.get("args", [])
        if command == "pkg_check_modules":
            modules = [word for word in args[1:] if word not in (
                "REQUIRED", "QUIET", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH", "IMPORTED_TARGET", "GLOBAL")]
            for module in modules:
                module = re.split(r"[<>=]", module)[0]
                path = subprocess.run(["pkg-config", "--path", module], capture_output=True, text=True).stdout.strip()
                if check(path, f"pkg-config finds no {module}"):
                    used.append((path, f"pkg_check_modules({args[0]} ... {module}) in {call['file']}"))
        elif command == "execute_process" and "-c" in args:
            program = args[args.index("COMMAND") + 1]
            code = args[args.index("-c") + 1]
            imported = re.match(r"import\s+(.*)", code)
            if imported:
                used.append((program, f"execute_process({program} -c ...) in {call['file']}"))
                for module in (word.strip() for word in imported.group(1).split(",")):
                    where = subprocess.run([program, "-c", f"import {module}; print({module.split('.')[0]}.__file__)"],
                                           capture_output=True, text=True).stdout.strip()
                    if where:
                        used.append((where, f"{program} imports {module} ({call['file']})"))
    return used


def check_against_build(source, work, lists):
    installed = Installed()
    # Packages that the configuration cannot see the need of, with where that need is written.
    explained = {
        "fonts-wqy-microhei": ("the game's Chinese texts need it; its Debian package depends on it", lambda: (
            "fonts-wqy-microhei" in re.search(r'CPACK_DEBIAN_PACKAGE_DEPENDS\s+"([^"]*)"',
                                              (source / "packaging/linux/CMakeLists.txt").read_text()).group(1))),
        "x11-utils": ("play.sh tries the display with its xdpyinfo before the long build", lambda: (
            re.search(r"^\s*(elif|if) ! xdpyinfo\b", (source / "play.sh").read_text(), re.M) is not None
            and "x11-utils" in dpkg_owners(shutil.which("xdpyinfo") or "/usr/bin/xdpyinfo")[0])),
    }
    forms = {"linux": ("linux", []), "web": ("web", [])}
    for form, (preset, extra) in forms.items():
        packages = lists.get(form)
        if packages is None:
            continue
        folder = work / f"configure-{form}"
        calls, output = configure_traced(source, folder, preset, extra)
        if not calls:
            continue
        check("Kolvane: the tests are not built" in output,
              f"{form}: the configuration without GoogleTest must say that it leaves the tests out")
        pulled = installed.closure(packages)
        closures = {package: installed.closure({package}) for package in packages}
        brought = {package: set() for package in packages}
        for path, why in used_files(folder, calls):
            chain = dpkg_owners(path)
            if not chain:
                # The tree's own files, and what is not Debian's (a python3 of the user's own,
                # say), which a clean machine does not have.
                if not Path(path).resolve().is_relative_to(source):
                    print(f"{form}: {path} ({why}) belongs to no package; left out")
                continue
            # The file or what it leads to (a convenience link of another package may lead
            # to a tool that the list installs).
            check(any(owners & pulled for owners in chain), f"{form}: the build uses {path} ({why}) of "
                  f"{sorted(chain[0])}, which the list {sorted(packages)} does not install")
            for package in packages:
                if chain[0] & closures[package]:
                    brought[package].add(path)
        for package, paths in sorted(brought.items()):
            if paths:
                print(f"{form}: {package} brings {sorted(paths)[:3]}{' ...' if len(paths) > 3 else ''}")
            elif package in explained:
                reason, holds = explained[package]
                check(holds(), f"{form}: {package} is on the list because {reason}, which no longer holds")
                print(f"{form}: {package}: {reason}")
            else:
                check(False, f"{form}: {package} is on the list, but the build uses nothing it brings")
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    lists = check_script(args.source.resolve(), args.work.resolve())
    for form, packages in sorted(lists.items()):
        print(f"{form}: {' '.join(sorted(packages))}")
    check_against_build(args.source.resolve(), args.work.resolve(), lists)
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
