#!/usr/bin/env bash
# End to end, as a user would: start the real program on a display of its
# own with a version 0 file, press Ctrl+S, quit from the File menu, and check
# with vantorel-tool that the file now holds version 2 with the same outline.
#
# usage: save_old_file.sh VANTOREL VANTOREL_TOOL VERSION0_FILE
set -euo pipefail

vantorel=$1
tool=$2
source=$3

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

cp "$source" "$work/outline.vtl"
before=$("$tool" dump "$work/outline.vtl")
grep -q '"version": 0,' <<<"$before" || fail "the test file is not of version 0"

# A display of our own; the server writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

# Settings and run-time files of this run only; the real windowing system.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

"$vantorel" "$work/outline.vtl" >"$work/vantorel.log" 2>&1 &
app_pid=$!

main_window() {
  xdotool search --onlyvisible --name '^Vantorel - outline\.vtl$' | head -n 1
}
has_main_window() { [ -n "$(main_window)" ]; }
wait_for 30 has_main_window || fail "no main window: $(cat "$work/vantorel.log")"
window=$(main_window)
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 200 200

xdotool key ctrl+s
version2() { "$tool" dump "$work/outline.vtl" | grep -q '"version": 2,'; }
wait_for 20 version2 || fail "Ctrl+S did not save the file as version 2"

# File > Exit by its mnemonics.
windows_before=$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)
xdotool key alt+f
menu_open() { [ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -gt "$windows_before" ]; }
wait_for 10 menu_open || fail "the File menu did not open"
xdotool key x
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 app_gone || fail "the program did not quit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/vantorel.log")"

after=$("$tool" dump "$work/outline.vtl")
strip_version() { sed -e 's/"version": [0-9]*, //'; }
[ "$(strip_version <<<"$before")" = "$(strip_version <<<"$after")" ] ||
  fail "the outline changed on saving:
before: $before
after:  $after"
echo "PASS: version 0 file saved as version 2 with the same outline"
