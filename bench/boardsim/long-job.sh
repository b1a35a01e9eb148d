#!/usr/bin/env bash
# A long job on the run script's machine (scripts/run --headless: Zorvik on boardsim boards over
# veth), with each boardsim's memory and CPU time sampled as its passes fire. Prints, per board,
# the resident memory and the CPU time per pass over the first ten passes against the last ten,
# the peak resident memory, and the run's own summary (dots by channel and drop size).
#   bench/boardsim/long-job.sh BUILD_DIR BOARDS RIPSEND_OPTIONS...
#   bench/boardsim/long-job.sh build 1 --width 400 --height 200000 --timeout 3600000
# Needs root and network namespaces, and Zorvik, boardsim and ripsend built in BUILD_DIR.
set -uo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(realpath "$1")" boards="$2"
shift 2
run_dir="$(mktemp -d /tmp/zorvik-longjob-XXXXXX)"
trap 'rm -rf "$run_dir"' EXIT
export ZORVIK_RUNTIME_DIR="$run_dir/runtime"
mkdir -m 700 "$ZORVIK_RUNTIME_DIR"
samples="$run_dir/samples.txt"
ticks="$(getconf CLK_TCK)"

BUILD_DIR="$build_dir" ZORVIK_RUN_NO_SETUP=1 ZORVIK_RUN_DIR="$run_dir" ZORVIK_BOARDS="$boards" \
  ZORVIK_RUN_JOB="$*" "$source_dir/scripts/run" --headless >"$run_dir/run.log" 2>&1 &
run_pid=$!

# The boardsim of board i: the process whose command line names its report (one grep over all).
sim_pid() {
  local f
  # The NUL between the option and its value is in a process's command line, not in grep's own.
  f="$(grep -lsaP -- "--report\\x00\\Q$run_dir/board$1.report\\E\\x00" /proc/[0-9]*/cmdline 2>/dev/null | head -n 1)"
  f="${f#/proc/}"
  echo "${f%/cmdline}"
}
declare -A pids last
while kill -0 "$run_pid" 2>/dev/null; do
  for ((i = 0; i < boards; i++)); do
    [ -n "${pids[$i]:-}" ] || pids[$i]="$(sim_pid "$i")"
    pid="${pids[$i]}"
    [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || continue
    passes="$(awk '$1 == "passes" { print $2 }' "$run_dir/board$i.report" 2>/dev/null)"
    [ -n "$passes" ] && [ "$passes" != "${last[$i]:-}" ] || continue
    last[$i]="$passes"
    # utime + stime (fields 14 and 15; the command name in brackets may hold blanks).
    cpu="$(sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')"
    rss="$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")"
    hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
    echo "$i $passes $cpu $rss $hwm" >>"$samples"
  done
  sleep 0.2
done
wait "$run_pid"
status=$?

grep -E "^ripsend|^Zorvik does not" "$run_dir/run.log"
sed -n '/^== summary/,$p' "$run_dir/run.log" | grep -v '^--'
echo "== boardsim per pass (run exit code $status, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
for ((i = 0; i < boards; i++)); do
  awk -v b="$i" -v hz="$ticks" '
    $1 == b { n++; pass[n] = $2; cpu[n] = $3; rss[n] = $4; if ($5 > peak) peak = $5 }
    END {
      if (n < 3) { printf "board %d: too few samples (%d)\n", b, n; exit }
      # The first ten passes against the last ten, from the samples nearest to them.
      f = 1; while (f < n && pass[f] < 1) f++
      e = f; while (e < n && pass[e] < pass[f] + 10) e++
      l = n; s = n; while (s > 1 && pass[s] > pass[n] - 10) s--
      first = (cpu[e] - cpu[f]) / hz / (pass[e] - pass[f] > 0 ? pass[e] - pass[f] : 1)
      lastc = (cpu[l] - cpu[s]) / hz / (pass[l] - pass[s] > 0 ? pass[l] - pass[s] : 1)
      printf "board %d: %d passes; CPU %.3f s/pass (passes %d-%d), %.3f s/pass (passes %d-%d); " \
             "RSS %.1f MB at pass %d, %.1f MB at pass %d; peak %.1f MB\n",
             b, pass[n], first, pass[f], pass[e], lastc, pass[s], pass[l], rss[e] / 1024, pass[e], rss[l] / 1024, pass[l], peak / 1024
    }' "$samples"
done
exit "$status"
