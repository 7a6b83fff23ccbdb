#!/usr/bin/env bash
# Makes the test machine for the 32-bit Windows program: a Debian 12 guest for
# qemu-system-x86_64, with its own kernel (which runs 32-bit x86 code, unlike the kernels
# of our build machines), Debian's wine with its 32-bit half, a virtual X server, a window
# manager and the tools of the end-to-end drivers, and a wine prefix made once inside it.
# Everything comes from Debian's archive.
#
# Usage: tools/guest/make-guest.sh [--print-dir]
#   The last line of output is the folder of the machine: vmlinuz, initrd.img and root.img
#   (the system), and prefix.img (the ready wine prefix). It lives in
#   ~/.cache/kolvane/guest-KEY (under $XDG_CACHE_HOME when set), KEY being made from the
#   package list and this script's version, so that a changed list makes a new machine.
#   The prefix is made again, on the same system, when the scripts that make it change
#   (make-prefix.sh, and the tests' session.sh and wine-env.sh). When both are there,
#   nothing else happens; a new machine replaces those made before it. The downloaded
#   packages are kept in ~/.cache/kolvane/guest-packages for the next build. Each step's
#   time goes to standard error. --print-dir prints the folder and builds nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Raise the version whenever the way the machine is made changes.
version=2
suite=bookworm
mirror=${KOLVANE_GUEST_MIRROR:-http://deb.debian.org/debian}
security_mirror=${KOLVANE_GUEST_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

# What the guest needs: a kernel (the cloud flavour: virtio disks, no hardware drivers),
# wine with its 64-bit and 32-bit halves, and for the end-to-end drivers a virtual X
# server, a window manager, xdotool, xwininfo and xdpyinfo, ImageMagick's import and
# convert, Python, and a font with the Chinese texts; and the libraries of the Linux
# build's kolvane-snapshot, which draws the frames that the raster test holds against
# GDI's. Wine's X11 driver loads the X extensions' libraries when they are there, as on
# the build machines: both halves get them. Wine takes the user's language from the locale,
# and a locale that is not there for C: the locales of the tests' languages are made too.
x_extensions=(libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 libxfixes3 libxext6)
packages=(
  linux-image-cloud-amd64 initramfs-tools kmod
  wine wine64 wine32:i386
  "${x_extensions[@]}" "${x_extensions[@]/%/:i386}"
  xvfb openbox xdotool x11-utils imagemagick python3 fonts-wqy-microhei
  libpangocairo-1.0-0
  procps locales
)
locales=(en_US.UTF-8 en_GB.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8 zh_HK.UTF-8 de_DE.UTF-8)

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/kolvane
wine_scripts=$here/../../tests/e2e/wine
key=$( (echo "version $version $suite" && printf '%s\n' "${packages[@]}" "${locales[@]}" && cat "$here/init") | sha256sum |
  cut -c1-16)
prefix_key=$(cat "$here/make-prefix.sh" "$wine_scripts/session.sh" "$wine_scripts/wine-env.sh" | sha256sum | cut -c1-16)
machine=$cache_root/guest-$key
package_cache=$cache_root/guest-packages

if [[ "${1:-}" == --print-dir ]]; then
  echo "$machine"
  exit 0
fi
if [[ -f "$machine/complete" && "$(cat "$machine/prefix.key" 2>/dev/null)" == "$prefix_key" ]]; then
  echo "$machine"
  exit 0
fi

# One maker at a time: a second one waits, then finds the machine made.
mkdir -p "$cache_root"
exec 9>"$cache_root/guest.lock"
flock 9
if [[ -f "$machine/complete" && "$(cat "$machine/prefix.key" 2>/dev/null)" == "$prefix_key" ]]; then
  echo "$machine"
  exit 0
fi

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

step_name=
step_start=
step() {
  step_name=$1
  step_start=$SECONDS
  echo "== guest: $step_name" >&2
}
step_done() {
  printf -- '-- guest: %s: %d s\n' "$step_name" $((SECONDS - step_start)) >&2
}

work=$machine.work
root=$work/root
if [[ -f "$machine/complete" ]]; then
  # Only the prefix is out of date: it is made on the finished system.
  rm -rf "$work"
  mv "$machine" "$work"
  rm -f "$work/complete" "$work/prefix.key"
fi
mounted=()
unmount_all() {
  local index
  for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
    "${as_root[@]}" umount -l "${mounted[index]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT

# The system: debootstrap, the packages, the kernel and its initrd, and the disk image.
make_system() {
  "${as_root[@]}" rm -rf "$work"
  mkdir -p "$work" "$package_cache/debootstrap" "$package_cache/apt"

  step "debootstrap $suite (minbase)"
  "${as_root[@]}" debootstrap --variant=minbase --cache-dir="$package_cache/debootstrap" "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    echo "guest: debootstrap failed (log: $work/debootstrap.log)" >&2
    exit 1
  }
  step_done

  step "packages (${#packages[@]} named, with their dependencies)"
  bind() {
    "${as_root[@]}" mkdir -p "$2"
    "${as_root[@]}" mount --bind "$1" "$2"
    mounted+=("$2")
  }
  bind /proc "$root/proc"
  bind /sys "$root/sys"
  bind /dev "$root/dev"
  bind "$package_cache/apt" "$root/var/cache/apt/archives"
  in_root() {
    "${as_root[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 \
      chroot "$root" "$@"
  }
  "${as_root[@]}" tee "$root/etc/apt/sources.list" >/dev/null <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security_mirror $suite-security main
EOF
  # Nothing starts services in the folder; the guest runs no service but its tests.
  printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$root/usr/sbin/policy-rc.d" >/dev/null
  "${as_root[@]}" chmod +x "$root/usr/sbin/policy-rc.d"
  # The kernel's install makes an initrd that finds the virtio disks; no boot loader.
  printf 'do_symlinks = no\n' | "${as_root[@]}" tee "$root/etc/kernel-img.conf" >/dev/null
  in_root dpkg --add-architecture i386
  in_root apt-get update -q >"$work/apt.log" 2>&1
  # The 32-bit packages' maintainer scripts cannot run 32-bit programs on this machine's
  # kernel (GLib's gio-querymodules among them): such steps fail here and are done again in
  # the guest, which runs them (make-prefix.sh).
  # Nothing here needs to survive a power cut: dpkg may skip its flushes to the disk.
  if ! in_root apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
    "${packages[@]}" >>"$work/apt.log" 2>&1; then
    grep -E '^(E:|dpkg: error)' "$work/apt.log" >&2 || true
    if grep -q '^E: Unable to\|^E: Failed to fetch\|^E: Package' "$work/apt.log"; then
      echo "guest: installing the packages failed (log: $work/apt.log)" >&2
      exit 1
    fi
    echo "guest: some maintainer scripts failed here; the guest finishes them" >&2
  fi
  echo "$(in_root dpkg-query -W -f='.\n' | wc -l) packages installed" >&2
  printf '%s UTF-8\n' "${locales[@]}" | "${as_root[@]}" tee "$root/etc/locale.gen" >/dev/null
  in_root locale-gen >>"$work/apt.log" 2>&1
  step_done

  step "the system image"
  unmount_all
  "${as_root[@]}" install -m 0755 "$here/init" "$root/sbin/kolvane-init"
  "${as_root[@]}" rm -f "$root/usr/sbin/policy-rc.d"
  "${as_root[@]}" rm -rf "$root/usr/share/doc" "$root/usr/share/man"
  "${as_root[@]}" cp "$root"/boot/vmlinuz-* "$work/vmlinuz"
  "${as_root[@]}" cp "$root"/boot/initrd.img-* "$work/initrd.img"
  "${as_root[@]}" chown "$(id -u):$(id -g)" "$work/vmlinuz" "$work/initrd.img"
  "${as_root[@]}" mke2fs -q -F -t ext4 -L kolvane-root -d "$root" "$work/root.img" 4G >/dev/null
  "${as_root[@]}" chown "$(id -u):$(id -g)" "$work/root.img"
  "${as_root[@]}" rm -rf "$root"
  step_done
}

[[ -f "$work/root.img" ]] || make_system

step "the wine prefix, made in the guest"
# The exchange disk carries the scripts in: make-prefix.sh and the tests' wine scripts.
exchange=$work/exchange
rm -rf "$exchange" && mkdir -p "$exchange/wine"
install -m 0755 "$here/make-prefix.sh" "$exchange/make-prefix.sh"
cp "$wine_scripts/session.sh" "$wine_scripts/wine-env.sh" "$exchange/wine/"
mke2fs -q -F -t ext4 -L kolvane-exchange -d "$exchange" "$work/exchange.img" 64M >/dev/null
mke2fs -q -F -t ext4 -L kolvane-prefix "$work/prefix.img" 3G >/dev/null
if ! "$here/boot.sh" --machine "$work" --exchange "$work/exchange.img" --prefix-disk "$work/prefix.img" \
  --writable-prefix --time-limit 1500 --log "$work/prefix-boot.log" -- /exchange/make-prefix.sh; then
  echo "guest: making the wine prefix failed (serial log: $work/prefix-boot.log)" >&2
  exit 1
fi
grep '^kolvane-guest: the wine prefix took' "$work/prefix-boot.log" >&2 || true
rm -rf "$exchange" "$work/exchange.img"
step_done

echo "$prefix_key" >"$work/prefix.key"
touch "$work/complete"
rm -rf "$machine"
mv "$work" "$machine"
# Machines made from another package list or version are 4 GB each that nothing uses
# any more. (A test boot still running on one keeps its open disks until it ends.)
for old in "$cache_root"/guest-*; do
  if [[ -d "$old" && "$old" != "$machine" && "$old" != "$package_cache" && -f "$old/complete" ]]; then
    "${as_root[@]}" rm -rf "$old"
  fi
done
echo "$machine"
