#!/usr/bin/env bash
# tools/guest/boot.sh against a stand-in for qemu-system-x86_64 that follows a script: it
# crashes before or after the guest has reached its program, or boots and finishes with a
# status. Checks which crashes lead to a second boot, what boot.sh answers, and how many
# processors it gives the machine.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/machine"
cat >"$work/bin/qemu-system-x86_64" <<'QEMU'
#!/usr/bin/env bash
# Each start takes the next step of $FAKE_QEMU_STEPS (one word a start) and writes its
# processors (-smp) to $FAKE_QEMU_CALLS.
serial= smp=
while [[ $# -gt 0 ]]; do
  case $1 in
  -serial) serial=${2#file:}; shift 2 ;;
  -smp) smp=$2; shift 2 ;;
  *) shift ;;
  esac
done
echo "$smp" >>"$FAKE_QEMU_CALLS"
read -r -a steps <<<"$FAKE_QEMU_STEPS"
step=${steps[$(($(wc -l <"$FAKE_QEMU_CALLS") - 1))]:-none}
case $step in
crash-early) kill -SEGV $$ ;;
crash-late) echo "kolvane-guest: running /exchange/run-plan.sh" >>"$serial"; kill -SEGV $$ ;;
finish:*)
  echo "kolvane-guest: running /exchange/run-plan.sh" >>"$serial"
  echo "kolvane-guest: finished with status ${step#finish:}" >>"$serial"
  ;;
*) echo "fake qemu: no step for this start" >&2; exit 1 ;;
esac
QEMU
chmod +x "$work/bin/qemu-system-x86_64"

failures=0
# steps, boot.sh's expected status, expected starts, a text its standard error must hold
# (if any)
while IFS='|' read -r steps want_status want_starts want_text; do
  : >"$work/calls"
  status=0
  PATH="$work/bin:$PATH" FAKE_QEMU_STEPS=$steps FAKE_QEMU_CALLS=$work/calls \
    "$source_dir/tools/guest/boot.sh" --machine "$work/machine" --log "$work/serial.log" \
    -- /exchange/run-plan.sh 2>"$work/stderr" || status=$?
  starts=$(wc -l <"$work/calls")
  if [[ $status != "$want_status" || $starts != "$want_starts" ]] ||
    { [[ -n "$want_text" ]] && ! grep -qF "$want_text" "$work/stderr"; }; then
    echo "FAIL [$steps]: status $status (want $want_status), $starts starts (want $want_starts), standard error:" >&2
    sed 's/^/  /' "$work/stderr" >&2
    echo "  (want a line with: $want_text)" >&2
    failures=$((failures + 1))
  fi
  cpus=$(nproc)
  [[ $cpus -le 2 ]] || cpus=2
  if grep -qvx "$cpus" "$work/calls"; then
    echo "FAIL [$steps]: qemu was given $(sort -u "$work/calls" | paste -sd ' ') processors (want $cpus)" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
finish:3|3|1|
crash-early finish:0|0|2|booting it once more
crash-early crash-early|124|2|qemu crashed (signal 11) before /exchange/run-plan.sh finished
crash-late finish:0|124|1|qemu crashed (signal 11) before /exchange/run-plan.sh finished
CASES

[[ $failures -eq 0 ]] || exit 1
echo "boot.sh: every case answered as expected"
