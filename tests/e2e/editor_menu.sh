#!/usr/bin/env bash
# End to end with real X key events: while a title is being edited, the Edit
# menu opened from the keyboard (Alt+E) pastes into the editor and leaves the
# edit open, so that what is typed next goes into the title too; a typed
# character that code page 932 cannot store is refused and the edit goes on.
#
# usage: editor_menu.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2

"$tool" new "$work/outline.vtl"
start_display
command -v xclip >/dev/null || { echo "SKIP: xclip is missing"; exit 77; }
start_program "$vantorel" "$work/outline.vtl"

# The clipboard holds text from another program.
printf 'clip' | xclip -selection clipboard -i

windows_before=$(visible_windows)
more_windows() { [ "$(visible_windows)" -gt "$windows_before" ]; }
as_before() { [ "$(visible_windows)" -eq "$windows_before" ]; }

# F2 opens the title editor with the cursor at its start.
press F2
xdotool key alt+e
wait_for 10 more_windows || fail "the Edit menu did not open"
xdotool key p
wait_for 10 as_before || fail "the Edit menu did not close"
# Alt alone, then Escape: the menu bar lets the keys go again.
press Alt_L Escape
press q eacute r Escape

save_and_wait "$tool" "$work/outline.vtl"
quit_program

title=$("$tool" dump "$work/outline.vtl" | python3 -c 'import json, sys; print(json.load(sys.stdin)["items"][0]["title"])')
[ "$title" = "clipqrTitle001" ] || fail "the title is \"$title\", not \"clipqrTitle001\""
echo "PASS: the Edit menu pasted into the open editor, which stayed open and refused é"
