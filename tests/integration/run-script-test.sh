#!/usr/bin/env bash
# scripts/run as CI runs it: under Xvfb (no display) or --headless, against one simulated board.
# Passes when Zorvik ends with exit code 0 after the job was streamed, the shots exist (Xvfb) and
# no namespace, veth end, Xvfb or boardsim of the run is left. Skips (77) without root or netns.
#   run-script-test.sh SOURCE_DIR BUILD_DIR [--headless]
set -uo pipefail
source_dir="$1" build_dir="$2" mode="${3:-}"
if [ "$(id -u)" -ne 0 ] || ! ip netns list >/dev/null 2>&1; then
  echo "needs root and network namespaces"; exit 77
fi
run_dir="$(mktemp -d /tmp/zorvik-run-test-XXXXXX)"
trap 'rm -rf "$run_dir"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
log="$run_dir/run.log"
xvfb_before="$(pgrep -x Xvfb | sort)"
BUILD_DIR="$build_dir" ZORVIK_RUN_NO_SETUP=1 ZORVIK_RUN_DIR="$run_dir" "$source_dir/scripts/run" $mode >"$log" 2>&1 &
pid=$!
wait "$pid"
status=$?
cat "$log" | grep -v '^--'
fail=0
[ "$status" = 0 ] || { echo "FAIL: scripts/run ended with $status"; fail=1; }
grep -q "Zorvik ended with exit code 0" "$log" || { echo "FAIL: Zorvik did not end with 0"; fail=1; }
grep -q "^job: 4 channel" "$log" || { echo "FAIL: the job was not streamed"; fail=1; }
if [ "$mode" != "--headless" ]; then
  ls "$run_dir"/shots/dialog-*.png >/dev/null 2>&1 || { echo "FAIL: no dialog shot"; fail=1; }
  ls "$run_dir"/shots/main-window-*.png >/dev/null 2>&1 || { echo "FAIL: no main window shot"; fail=1; }
fi
ip netns list | grep -q "zorvik-run-$pid-" && { echo "FAIL: a namespace is left"; fail=1; }
ip -o link | grep -q "zr${pid}p" && { echo "FAIL: a veth end is left"; fail=1; }
# An Xvfb that appeared during the run with the script's screen and still runs is the run's.
for x in $(comm -13 <(echo "$xvfb_before") <(pgrep -x Xvfb | sort)); do
  tr '\0' ' ' <"/proc/$x/cmdline" 2>/dev/null | grep -q "1600x1000x24" && { echo "FAIL: an Xvfb is left"; fail=1; }
done
pgrep -f "$run_dir/Zorvik" >/dev/null && { echo "FAIL: Zorvik is left"; fail=1; }
pgrep -f "boardsim.*$run_dir/board" >/dev/null && { echo "FAIL: a boardsim is left"; fail=1; }
exit "$fail"
