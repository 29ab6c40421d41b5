#!/usr/bin/env bash
# The main window as a user sees it: the caption of a maximised document
# window, Qt's own dialogs in Japanese, and starting without a document.
#
# usage: shell_window.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2
pixel() { python3 "$(dirname "$0")/xwd_pixel.py" "$@"; }

# Whatever language the desktop speaks.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en
"$tool" new "$work/long.vtl"
start_display
start_program "$vantorel" "$work/long.vtl"

# Double click on the document window's title bar maximises it; its view then
# reaches the right edge of the window area, which before is the area's grey.
eval "$(xdotool getwindowgeometry --shell "$window")"
probe="$((WIDTH - 20)),$((HEIGHT / 2))"
xwd -id "$window" -silent >"$work/before.xwd"
before=$(pixel "$work/before.xwd" "$probe")
[ -z "${SHELL_SHOTS:-}" ] || cp "$work/before.xwd" "$SHELL_SHOTS/before.xwd"
xdotool mousemove --window "$window" 120 "${TITLE_BAR_Y:-72}" click --repeat 2 --delay 80 1
maximised() {
  xwd -id "$window" -silent >"$work/after.xwd"
  [ "$(pixel "$work/after.xwd" "$probe")" != "$before" ]
}
wait_for 10 maximised || fail "a double click on the title bar did not maximise the document window"
sleep 0.3
caption=$(xdotool getwindowname "$window")
[ "$caption" = "Vantorel - long.vtl" ] || fail "the caption of the maximised window is \"$caption\""
# Switching documents while maximised keeps the composed caption.
xdotool key ctrl+n
new_caption() { [ "$(xdotool getwindowname "$window")" = "Vantorel - Vantorel1" ]; }
wait_for 10 new_caption || fail "after File New the caption is \"$(xdotool getwindowname "$window")\""

# File > Open is ours; Print Setup's title is Qt's own text.
dialog_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null; }
xdotool key ctrl+o
wait_for 10 dialog_named "開く" || fail "File > Open did not show a dialog named 開く"
if [ -n "${SHELL_SHOTS:-}" ]; then
  sleep 2
  xwd -id "$(xdotool search --onlyvisible --name '^開く$' | head -n 1)" -silent >"$SHELL_SHOTS/open.xwd"
fi
xdotool key Escape
gone() { ! dialog_named "$1"; }
wait_for 10 gone "開く" || fail "Escape did not close the open dialog"
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.5
xdotool key r
wait_for 10 dialog_named "ページ設定" || fail "Print Setup is not in Japanese: $(for w in $(xdotool search --onlyvisible --pid "$app_pid"); do xdotool getwindowname "$w"; done | tr '\n' '|')"
xdotool key Escape
wait_for 10 gone "ページ設定" || fail "Escape did not close Print Setup"
quit_program

# Started as a server, the program shows its window without a document.
"$vantorel" /Embedding >"$work/vantorel.log" 2>&1 &
app_pid=$!
bare() { xdotool search --onlyvisible --pid "$app_pid" --name '^Vantorel$' >/dev/null; }
wait_for 30 bare || fail "/Embedding did not show a main window titled Vantorel: $(cat "$work/vantorel.log")"
kill -0 "$app_pid" || fail "/Embedding ended the program"
quit_program
echo "PASS: maximised caption, Japanese dialogs, start without a document"
