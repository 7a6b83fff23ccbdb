#!/usr/bin/env bash
# Boots the test machine under qemu-system-x86_64 (software emulation: no KVM is needed),
# runs one program in it and waits until the machine has powered off. The system disk is
# used through a snapshot and never changes; the exchange disk and, with
# --writable-prefix, the prefix disk keep what the guest writes on them.
#
# Usage: tools/guest/boot.sh --machine DIR [--exchange IMAGE] [--prefix-disk IMAGE]
#            [--writable-prefix] [--time-limit SECONDS] [--boot-limit SECONDS]
#            [--log FILE] -- PROGRAM
#   DIR holds vmlinuz, initrd.img and root.img (tools/guest/make-guest.sh). PROGRAM is a
#   path in the guest: on the system disk, or under /exchange or /prefix, where the
#   exchange and prefix disks are mounted. The serial console goes to FILE.
#
# Answers PROGRAM's exit status. When the machine does not reach PROGRAM within the boot
# limit (300 s), or runs past the time limit (1800 s) in all, it is stopped, one line
# says so on standard error, and the status is 124. No qemu process outlives this script.
#
# qemu itself has crashed while the guest's kernel was starting (a write through a
# memory region that was not there, seen with fifteen virtual processors): when it dies of
# a signal before the guest has reached PROGRAM, nothing has run yet, and the machine is
# booted once more, which one line says. A crash after that is reported, not retried.
set -euo pipefail

machine=
exchange=
prefix_disk=
prefix_mode=snapshot=on
time_limit=1800
boot_limit=300
log=
while [[ $# -gt 0 ]]; do
  case $1 in
  --machine) machine=$2; shift 2 ;;
  --exchange) exchange=$2; shift 2 ;;
  --prefix-disk) prefix_disk=$2; shift 2 ;;
  --writable-prefix) prefix_mode=snapshot=off; shift ;;
  --time-limit) time_limit=$2; shift 2 ;;
  --boot-limit) boot_limit=$2; shift 2 ;;
  --log) log=$2; shift 2 ;;
  --) shift; break ;;
  *) echo "boot.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ $# -eq 1 && -n "$machine" ]] || { echo "usage: boot.sh --machine DIR [options] -- PROGRAM" >&2; exit 2; }
program=$1
[[ -n "$log" ]] || log=$(mktemp --tmpdir kolvane-guest.XXXXXX.log)

drives=(-drive "file=$machine/root.img,format=raw,if=virtio,snapshot=on")
[[ -z "$exchange" ]] || drives+=(-drive "file=$exchange,format=raw,if=virtio")
[[ -z "$prefix_disk" ]] || drives+=(-drive "file=$prefix_disk,format=raw,if=virtio,$prefix_mode")

# -cpu max without SMAP: with it, wine's processes die in a kernel fault at an iret on
# the user stack under emulation. Two processors at most: the tests run one at a time, so
# more make them no faster (140 s against 134 s for the short set with fifteen), and each
# one more is one more thread in which qemu can crash.
cpus=$(nproc)
[[ $cpus -le 2 ]] || cpus=2
command=(
  qemu-system-x86_64 -nodefaults -no-user-config -machine pc,accel=tcg -cpu max,-smap
  -smp "$cpus" -m 3072 -display none -vga none -monitor none -nic none -no-reboot
  -serial "file:$log"
  -kernel "$machine/vmlinuz" -initrd "$machine/initrd.img"
  -append "root=/dev/vda rw console=ttyS0 panic=-1 quiet init=/sbin/kolvane-init kolvane_run=$program kolvane_limit=$time_limit"
  "${drives[@]}"
)

qemu=
# qemu is the child of timeout, which reaps it and ends when it has gone.
stop_qemu() {
  if [[ -n "$qemu" ]] && kill -0 "$qemu" 2>/dev/null; then
    pkill -KILL -P "$qemu" 2>/dev/null || true
    wait "$qemu" 2>/dev/null || true
  fi
}
trap stop_qemu EXIT
trap 'exit 143' TERM INT HUP

# One boot, watched until qemu has gone; qemu's status is left in qemu_status.
boot_once() {
  : >"$log"
  # timeout(1) is a second guard: were this script killed outright, it still ends qemu.
  timeout -s KILL $((time_limit + 60)) "${command[@]}" &
  qemu=$!
  local start=$SECONDS elapsed
  booted=false
  while kill -0 "$qemu" 2>/dev/null; do
    if [[ $booted == false ]] && grep -q '^kolvane-guest: running' "$log"; then
      booted=true
    fi
    elapsed=$((SECONDS - start))
    if [[ $booted == false && $elapsed -ge $boot_limit ]]; then
      stop_qemu
      echo "guest: the test machine did not boot within $boot_limit s (serial log: $log)" >&2
      exit 124
    fi
    if [[ $elapsed -ge $time_limit ]]; then
      stop_qemu
      echo "guest: the test machine ran past its limit of $time_limit s and was stopped (serial log: $log)" >&2
      exit 124
    fi
    sleep 1
  done
  qemu_status=0
  wait "$qemu" 2>/dev/null || qemu_status=$?
  qemu=
  # The last lines may have come after the last look.
  [[ $booted == true ]] || ! grep -q '^kolvane-guest: running' "$log" || booted=true
}

# Killed by a signal of its own fault: SIGILL, SIGABRT, SIGBUS, SIGFPE or SIGSEGV.
crashed() {
  case $qemu_status in
  132 | 134 | 135 | 136 | 139) return 0 ;;
  *) return 1 ;;
  esac
}

boot_once
if [[ $booted == false ]] && crashed; then
  cp "$log" "$log.crashed"
  echo "guest: qemu crashed (signal $((qemu_status - 128))) before the test machine booted; booting it once more (first serial log: $log.crashed)" >&2
  boot_once
fi
status=$(sed -n 's/^kolvane-guest: finished with status \([0-9]*\).*/\1/p' "$log" | tail -n 1)
if [[ -z "$status" ]]; then
  if crashed; then
    echo "guest: qemu crashed (signal $((qemu_status - 128))) before $program finished (serial log: $log)" >&2
  elif grep -q '^kolvane-guest: the time limit' "$log"; then
    echo "guest: the test machine ran past its limit of $time_limit s and powered itself off (serial log: $log)" >&2
  elif [[ $booted == false ]]; then
    echo "guest: the test machine stopped before it booted (serial log: $log)" >&2
  else
    echo "guest: the test machine stopped before $program finished (serial log: $log)" >&2
  fi
  exit 124
fi
exit "$status"
