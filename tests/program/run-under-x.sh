#!/usr/bin/env bash
# Runs a program test binary on an X server of its own (Xvfb, 1600x1000) with a window manager
# (openbox), as the program meets a desktop; both end with it. Exit code 77 (skipped) when Xvfb
# or openbox is missing.
#   run-under-x.sh BINARY [ARGS...]
set -uo pipefail
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "needs Xvfb and openbox"; exit 77; }
work="$(mktemp -d /tmp/zorvik-x-XXXXXX)"
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display itself and writes its number once it takes connections. A
# loaded machine may take long to get there: the wait ends on the number or on the server's end
# (ctest's time-out bounds the rest). Under load a server has been seen to end at its start, its
# keymap compile failed: it is started again, up to five times.
for xvfb_try in 1 2 3 4 5; do
  : >"$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${ZORVIK_PROGRAM_SCREEN:-1600x1000x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  wait "$xvfb_pid" 2>/dev/null
  echo "Xvfb did not start (try $xvfb_try):"; cat "$work/xvfb.log"
  xvfb_pid=""
done
[ -s "$work/display" ] || exit 1
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# openbox owns the screen once it has set its supporting-window property; the tests start then.
# On a loaded machine openbox has been seen to end at once, unable to open the display the server
# had just announced: it is started again while the server runs (the tests without a window
# manager would fail in ways that hide why). Each look is bounded: a connection the server took
# while openbox held it grabbed at its start was never served (xprop waited 11 minutes), so a look
# that does not answer is given up and made again on a new connection.
wm_tries=0
until timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if [ -z "$wm_pid" ] || ! kill -0 "$wm_pid" 2>/dev/null; then
    if [ -n "$wm_pid" ]; then
      wait "$wm_pid" 2>/dev/null
      echo "openbox ended (try $wm_tries):"; cat "$work/openbox.log"
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended:"; cat "$work/xvfb.log"; exit 1; }
    [ "$wm_tries" -lt 5 ] || { echo "openbox did not start; Xvfb:"; cat "$work/xvfb.log"; exit 1; }
    wm_tries=$((wm_tries + 1))
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
  fi
  sleep 0.1
done
# A stop request (ctest's time-out) reaches the test, which removes its boards and links.
"$@" &
test_pid=$!
trap 'kill -TERM "$test_pid" 2>/dev/null' TERM INT
wait "$test_pid"
status=$?
if kill -0 "$test_pid" 2>/dev/null; then wait "$test_pid"; status=$?; fi
exit "$status"
