# Windows of a given process, for tests that run the program more than once
# or several programs side by side on one display. Source it after lib.sh.

# window_of PID TITLE [ROLE]: the visible window of process PID titled
# exactly TITLE (a search also matches windows that only hold the title
# somewhere in their properties) and, when given, of window role ROLE.
# xdotool's search matches any of its conditions unless told --all.
window_of() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] || continue
    if [ -n "${3:-}" ]; then
      xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -qF "= \"$3\"" || continue
    fi
    echo "$w"
    return 0
  done
}

# wait_window SECONDS PID TITLE [ROLE]: waits for that window and prints it.
wait_window() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds)) w
  while :; do
    w=$(window_of "$@")
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# wait_window_gone SECONDS PID TITLE [ROLE]
wait_window_gone() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while [ -n "$(window_of "$@")" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Gives window $1 the keyboard. Without a window manager nobody else does:
# a closed dialog hands the focus to no one.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; }

# The main window of process $1, whatever document it shows.
main_window_of() { xdotool search --all --onlyvisible --pid "$1" --name "^Vantorel - " 2>/dev/null | head -n 1; }

# save_as_in PID PATH: types PATH into the save dialog that program PID
# shows (Qt's own, in Japanese or English) and waits until the file is
# written. The name box completes what is typed from the folder: a Return
# may go to its list, and a user would press it once more.
save_as_in() {
  local pid=$1 path=$2 dialog=""
  save_dialog() { window_of "$pid" "名前を付けて保存"; window_of "$pid" "Save As"; }
  has_save_dialog() { [ -n "$(save_dialog)" ]; }
  wait_for 30 has_save_dialog || fail "no save dialog"
  dialog=$(save_dialog | head -n 1)
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$path"
  local attempt
  for attempt in 1 2 3; do
    xdotool key Return
    wait_for 10 test -s "$path" && return 0
    [ -n "$(save_dialog)" ] || break
    focus "$dialog"
  done
  fail "the save dialog did not save $path"
}

# The visible windows of process $1 as "name (role)", for failure messages.
windows_of() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    printf '"%s" (%s) ' "$(xdotool getwindowname "$w" 2>/dev/null)" \
      "$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.*= //p')"
  done
}

# open_file_menu PID KEYS...: opens the File menu of program PID with Alt+F,
# sends KEYS in it, and closes it with Escape, then leaves the menu bar
# with another Escape once the menu is gone (sent at once, the second one
# can reach the closing menu and leave the bar holding the keyboard). The
# program opens the menu only after handling every key sent before it.
open_file_menu() {
  local pid=$1 before
  shift
  count_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
  before=$(count_windows)
  menu_open() { [ "$(count_windows)" -gt "$before" ]; }
  menu_closed() { [ "$(count_windows)" -le "$before" ]; }
  xdotool key alt+f
  wait_for 60 menu_open || fail "the File menu did not open; windows: $(windows_of "$pid")"
  [ $# -eq 0 ] || xdotool key --delay 60 "$@"
  xdotool key Escape
  wait_for 60 menu_closed || fail "the File menu did not close; windows: $(windows_of "$pid")"
  xdotool key Escape
}

# send_keys KEY...: each key pressed in turn; "text:WORD" types WORD.
send_keys() {
  local key
  for key in "$@"; do
    case $key in
      text:*) xdotool type --delay 40 "${key#text:}" ;;
      *) xdotool key --delay 40 "$key" ;;
    esac
  done
}
