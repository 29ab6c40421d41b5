# Shared steps of the end-to-end tests: a display of their own, the real
# program on it, and waiting for what a user would wait for. Source it.
set -euo pipefail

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
  [ -f "$work/vantorel.log" ] && cat "$work/vantorel.log" >&2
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

# Starts Xvfb and points DISPLAY, settings and run-time files at this run.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
  mkdir -p "$XDG_CONFIG_HOME" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
}

# start_program VANTOREL FILE: starts the program on FILE and focuses its
# main window, whose title names the file.
start_program() {
  "$1" "$2" >"$work/vantorel.log" 2>&1 &
  app_pid=$!
  local name
  name=$(basename "$2")
  main_window() { xdotool search --onlyvisible --name "^Vantorel - ${name//./\\.}\$" | head -n 1; }
  has_main_window() { [ -n "$(main_window)" ]; }
  wait_for 30 has_main_window || fail "no main window: $(cat "$work/vantorel.log")"
  window=$(main_window)
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 200 200
}

# Keys one at a time, each after the previous one was handled.
press() {
  local key
  for key in "$@"; do
    xdotool key --delay 60 "$key"
  done
}

# save_and_wait TOOL FILE: Ctrl+S, then waits until the file changed on disk.
save_and_wait() {
  local before
  before=$(stat -c %Y.%s "$2" 2>/dev/null || echo none)
  sleep 1.1 # a new modification time must be visible
  xdotool key ctrl+s
  saved() { [ "$(stat -c %Y.%s "$2" 2>/dev/null || echo none)" != "$before" ]; }
  wait_for 20 saved "$1" "$2" || fail "Ctrl+S did not save $2"
}

# The program's visible windows (menus and dialogs included).
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" | wc -l; }

# File > Exit by its mnemonics; the program must end with status 0.
exit_from_file_menu() {
  local before
  before=$(visible_windows)
  menu_open() { [ "$(visible_windows)" -gt "$before" ]; }
  xdotool key alt+f
  wait_for 10 menu_open || fail "the File menu did not open"
  xdotool key x
  app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  wait_for 20 app_gone || fail "the program did not quit"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

quit_program() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
