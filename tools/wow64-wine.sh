#!/usr/bin/env bash
# Builds wine in its WoW64 form, which runs 32-bit Windows programs inside a 64-bit process,
# from Debian's own source package of the installed wine, into a cache folder outside the
# tree. Its last line of output is that folder; when the build is already there, it does
# nothing else. Each step's time goes to standard error.
#
# Usage: tools/wow64-wine.sh [--print-dir]
#   The folder is $KOLVANE_WOW64_WINE, by default ~/.cache/kolvane/wine-wow64 (under
#   $XDG_CACHE_HOME when set); the source and the build tree are kept beside it, in
#   wine-wow64.work, so that an interrupted build goes on where it stopped.
#   --print-dir prints the folder and builds nothing.
#
# Everything comes from Debian's archive: the source through apt-get, from the archive the
# installed wine64 came from (apt checks it against the archive's signed index), and the
# build dependencies through apt-get build-dep.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

prefix=${KOLVANE_WOW64_WINE:-${XDG_CACHE_HOME:-$HOME/.cache}/kolvane/wine-wow64}
if [[ "${1:-}" == --print-dir ]]; then
  echo "$prefix"
  exit 0
fi
work=$prefix.work
jobs=$(nproc)

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
# Other builds may be installing at the same time: wait for the dpkg lock instead of failing.
apt_wait=(-o DPkg::Lock::Timeout=900)

step_name=
step_start=
step() {
  step_name=$1
  step_start=$SECONDS
  echo "== $step_name" >&2
}
step_done() {
  printf -- '-- %s: %d s\n' "$step_name" $((SECONDS - step_start)) >&2
}

"$here/install-deps.sh"

step "version of the installed wine"
read -r source_package version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' wine64)
stamp="$source_package $version i386,x86_64"
echo "$stamp" >&2
step_done

if [[ -f "$prefix/.kolvane-built" && "$(cat "$prefix/.kolvane-built")" == "$stamp" ]]; then
  echo "Already built: $prefix" >&2
  echo "$prefix"
  exit 0
fi

mkdir -p "$work"
if [[ ! -f "$work/src/.unpacked" ]]; then
  step "apt-get source $source_package=$version"
  # A private apt setup with one deb-src entry: the archive, suite and component that
  # hold the installed version. The machine's own sources stay as they are.
  archive_of_installed() {
    apt-cache madison wine64 |
      awk -F' *[|] *' -v v="$version" '$2 == v && $3 ~ /Packages$/ { split($3, w, " "); print w[1], w[2]; exit }'
  }
  origin=$(archive_of_installed)
  if [[ -z "$origin" ]]; then
    "${as_root[@]}" apt-get "${apt_wait[@]}" update -q
    origin=$(archive_of_installed)
  fi
  [[ -n "$origin" ]] || {
    echo "No archive in apt's lists has wine64 $version" >&2
    exit 1
  }
  read -r archive suite_component <<<"$origin"
  # dpkg-source unpacks the source package.
  dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q 'install ok installed' ||
    "${as_root[@]}" apt-get "${apt_wait[@]}" install -y -q --no-install-recommends dpkg-dev
  apt_dir="$work/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  echo "deb-src $archive ${suite_component%%/*} ${suite_component#*/}" | tee "$apt_dir/sources.list" >&2
  private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  apt-get "${private[@]}" update -q
  rm -rf "$work/src"
  mkdir -p "$work/src"
  (cd "$work/src" && apt-get "${private[@]}" source -q --only-source "$source_package=$version")
  touch "$work/src/.unpacked"
  step_done
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$source_package-*" | head -n 1)

step "apt-get build-dep (the packages Debian builds wine with)"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get "${apt_wait[@]}" build-dep -y -q --no-install-recommends "$source_dir"
step_done

# The source comes without its generated files: Debian's own rules make them (autoreconf,
# then the tables and headers wine's tools generate) and run configure, here with our
# options instead of Debian's. Maintainer mode, as in Debian's build, draws the icons from
# their SVG sources; the tests of wine itself are not needed to run programs and are a
# large part of the build; zlib is Debian's, as in Debian's build.
conflags="--prefix=$prefix --enable-archs=i386,x86_64 --with-mingw --enable-maintainer-mode --disable-tests"
conflags+=" ZLIB_PE_LIBS=z"
# A configured tree is reused as long as it was configured with the same options.
if [[ ! -f "$source_dir/Makefile" || "$(cat "$work/configured" 2>/dev/null)" != "$conflags" ]]; then
  step "configure --enable-archs=i386,x86_64"
  rm -f "$work/configured"
  (cd "$source_dir" && dh_autoreconf && make -f debian/rules override_dh_auto_configure CONFLAGS="$conflags") \
    >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    exit 1
  }
  # Both halves of the Windows side need a cross compiler, or there is no 32-bit side.
  grep -E '^configure: (WARNING|error)' "$work/configure.log" >&2 || true
  for arch in i386 x86_64; do
    grep -q "^${arch}_CC *= *[^ ]" "$source_dir/Makefile" || {
      echo "configure found no cross compiler for $arch" >&2
      exit 1
    }
  done
  echo "$conflags" >"$work/configured"
  step_done
fi

step "make -j$jobs"
# Wine's headers first, as Debian's rules do, then everything.
(nice -n 19 make -C "$source_dir/include" && nice -n 19 make -C "$source_dir" -j "$jobs") \
  >"$work/make.log" 2>&1 || {
  tail -n 40 "$work/make.log" >&2
  exit 1
}
step_done

step "make install into $prefix"
# Only a build of this script is replaced; any other folder there is left alone.
if [[ -e "$prefix" && ! -f "$prefix/.kolvane-built" ]] && [[ -n "$(ls -A "$prefix")" ]]; then
  echo "$prefix holds something else than a wine of this script; not replacing it" >&2
  exit 1
fi
rm -rf "$prefix"
make -C "$source_dir" install >"$work/install.log" 2>&1 || {
  tail -n 40 "$work/install.log" >&2
  exit 1
}
echo "$stamp" >"$prefix/.kolvane-built"
step_done

echo "$prefix"
