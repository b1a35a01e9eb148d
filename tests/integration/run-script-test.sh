#!/usr/bin/env bash
# scripts/run as CI runs it: under Xvfb (no display) or --headless, against one simulated board.
# Passes when Zorvik ends with exit code 0 after the job was streamed and printed (passes with dots
# on the board, by channel and drop size the job's, its media feed equal to what the passes ask), the printer type is shown, the shots exist (Xvfb) and
# no namespace, veth end, Xvfb or boardsim of the run is left. Skips (77) without root or netns.
# With --spray (headless) the machine sprays between passes (every second pass, a pause of
# seconds inside the job) and the job is long enough for several such pauses: the summary must
# still wait for the job's end.
#   run-script-test.sh SOURCE_DIR BUILD_DIR [--headless|--spray]
set -uo pipefail
source_dir="$1" build_dir="$2" mode="${3:-}"
spray=0
if [ "$mode" = "--spray" ]; then
  spray=1 mode=--headless
  export ZORVIK_RUN_SETTINGS="m_auto_clean=1 m_auto_clean_mode=1 m_auto_clean_pass_span=2"
  export ZORVIK_RUN_JOB="--height 38400"
fi
if [ "$(id -u)" -ne 0 ] || ! ip netns list >/dev/null 2>&1; then
  echo "needs root and network namespaces"; exit 77
fi
run_dir="$(mktemp -d /tmp/zorvik-run-test-XXXXXX)"
trap 'rm -rf "$run_dir"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# The run's single-copy lock apart from any other Zorvik on the machine.
export ZORVIK_RUNTIME_DIR="$run_dir/runtime"
mkdir -m 700 "$ZORVIK_RUNTIME_DIR"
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
# The job reached the boards: passes fired, with dots, on every board the summary lists.
grep -q "^printed: dots equal to the job's" "$log" || { echo "FAIL: the boards did not print the job's dots"; fail=1; }
grep -Eq "^board 0: passes [1-9][0-9]*, frames [1-9][0-9]*, dots [1-9][0-9]*$" "$log" ||
  { echo "FAIL: no pass with dots fired on board 0"; fail=1; }
grep -q "^job end: told by the program's day log" "$log" || { echo "FAIL: the job's end was not the program's"; fail=1; }
# Every channel of the job printed, by drop size, on board 0.
for c in 0 1 2 3; do
  grep -Eq "^  board 0 channel $c by drop size: [1-9][0-9]*/[1-9][0-9]*/[1-9][0-9]*$" "$log" ||
    { echo "FAIL: channel $c is not on board 0 in every drop size"; fail=1; }
done
if [ "$spray" = 1 ]; then
  sprays="$(cat "$run_dir"/Log/_*.txt 2>/dev/null | grep -c '打印中自动闪喷')"
  [ "${sprays:-0}" -ge 2 ] || { echo "FAIL: the machine sprayed ${sprays:-0} time(s) during the job"; fail=1; }
fi
# The media feed: board 0 took what the job's passes ask, a real feed (not 0, not 2^31 a pass).
feed_line="$(grep -E "^board 0: media pulses -?[0-9]+, the job's passes ask -?[0-9]+$" "$log")"
if [ -z "$feed_line" ]; then
  echo "FAIL: the media pulses of board 0 differ from what the job's passes ask, or are not shown"; fail=1
else
  pulses="$(sed -E 's/^board 0: media pulses (-?[0-9]+),.*/\1/' <<<"$feed_line")"
  [ "$pulses" -gt 0 ] && [ "$pulses" -lt 2147483648 ] || { echo "FAIL: media pulses $pulses"; fail=1; }
fi
# The print history holds the job's record, complete, with the job's own dots as drops (read by
# the history's independent reader).
history="$(find "$run_dir/data" -path '*PrintHistory/PrintHistory' -type f 2>/dev/null | head -n 1)"
job_dots="$(awk '/^job: / { print $4 }' "$log")"
if [ -z "$history" ]; then
  echo "FAIL: no print history record"; fail=1
else
  record="$(python3 "$source_dir/tests/history/history_reader.py" print "$history" | python3 -c '
import json, sys
r = json.load(sys.stdin)["records"]
print(len(r), r[-1]["cancelMark"] if r else "-", int(sum(r[-1][k] for k in ("smallDrops", "middleDrops", "bigDrops"))) if r else 0)')"
  [ "$record" = "1 N $job_dots" ] || { echo "FAIL: history record (count, cancel mark, drops) is '$record', job dots $job_dots"; fail=1; }
fi
# The printer type of the machine's "printerdef.txt": the status line, or the window's title.
grep -Eq "^(机型|Printer type): Sim_S1_8H_1G_Y_M_C_K|^(标题|Title): .*Sim_S1_8H_1G_Y_M_C_K" "$log" ||
  { echo "FAIL: the printer type is not shown"; fail=1; }
if [ "$mode" != "--headless" ]; then
  ls "$run_dir"/shots/dialog-*.png >/dev/null 2>&1 || { echo "FAIL: no dialog shot"; fail=1; }
  ls "$run_dir"/shots/main-window-*.png >/dev/null 2>&1 || { echo "FAIL: no main window shot"; fail=1; }
fi
ip netns list | grep -q "zorvik-run-$pid-" && { echo "FAIL: a namespace is left"; fail=1; }
ip -o link | grep -q "zr${pid}p" && { echo "FAIL: a veth end is left"; fail=1; }
# An Xvfb that appeared during the run and writes to the run folder's Xvfb log is the run's (other
# runs of the script on this machine have Xvfbs of their own).
for x in $(comm -13 <(echo "$xvfb_before") <(pgrep -x Xvfb | sort)); do
  [ "$(readlink "/proc/$x/fd/1" 2>/dev/null)" = "$run_dir/xvfb.log" ] && { echo "FAIL: an Xvfb is left"; fail=1; }
done
pgrep -f "$run_dir/Zorvik" >/dev/null && { echo "FAIL: Zorvik is left"; fail=1; }
pgrep -f "boardsim.*$run_dir/board" >/dev/null && { echo "FAIL: a boardsim is left"; fail=1; }
exit "$fail"
