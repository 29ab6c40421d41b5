#!/bin/bash
# Runs vantorel-bench's key presses in a real window on the X11 platform:
# starts Xvfb on a display of its own (1600 x 1200, room for the window with
# its 1280 x 1024 client area), gives the program a settings folder of its
# own, and prints vantorel-bench's JSON.
#
#   bench/x11-bench.sh VANTOREL_BENCH FILE [--runs N] [--display N]
set -euo pipefail

usage() {
  echo "usage: $0 VANTOREL_BENCH FILE [--runs N] [--display N]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
bench=$1
file=$2
shift 2
runs=7
display=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --display) [ $# -ge 2 ] || usage; display=$2; shift 2 ;;
    *) usage ;;
  esac
done
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "$0: xdotool is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number given is used as it is; else Xvfb picks a free one.
if [ -n "$display" ]; then
  Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$display" >"$work/display"
else
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
fi
export DISPLAY=":$(
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  cat "$work/display"
)"
for _ in $(seq 100); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=xcb "$bench" "$file" --x11 --runs "$runs"
