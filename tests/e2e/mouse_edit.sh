#!/usr/bin/env bash
# End to end with the mouse and the in-place editor: double-click a title,
# type Japanese text into it, end the edit with Escape, drag an item onto
# another in chart layout and in list layout, save with Ctrl+S and compare
# the saved outline. Real X pointer and key events throughout. xdotool types
# the text as key presses; no input method (composition) runs here.
#
# usage: mouse_edit.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pointer.sh"
vantorel=$1
tool=$2

outline_file="$work/outline.vtl"
"$tool" new "$work/outline.vtl"
skip_without_font_layout "$work/outline.vtl"
start_display
start_program "$vantorel" "$work/outline.vtl"

# Three items side by side in chart layout, saved so that the tool can lay
# them out as the program does.
press Return Return
save_and_wait "$tool" "$work/outline.vtl"
[ "$(outline "$work/outline.vtl")" = "Title001 Title002 Title003" ] || fail "unexpected start: $(outline "$work/outline.vtl")"

find_origin
# The document window fills the main window once its title bar, just above
# the outline, is double-clicked; then the whole outline shows unscrolled.
xdotool mousemove --sync $((ox + 100)) $((oy - 10)) click --repeat 2 --delay 80 1
sleep 0.5
find_origin

# Double-click the second title, type after its text, end with Escape.
read -r x y < <(at chart 2 title)
xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.5
xdotool key End
xdotool type --delay 80 "日本語のテキスト"
press Escape
save_and_wait "$tool" "$work/outline.vtl"
[ "$(outline "$work/outline.vtl")" = "Title001 Title002日本語のテキスト Title003" ] ||
  fail "the edit was not stored: $(outline "$work/outline.vtl")"

# Chart layout: the third box dropped just below the first box becomes its
# first child.
read -r x0 y0 < <(at chart 3 title)
read -r x1 y1 < <(at chart 1 content)
bottom=$(layout "$work/outline.vtl" chart |
  python3 -c 'import json,sys; print(next(i for i in json.load(sys.stdin)["items"] if i["id"] == 1)["content"][3])')
drag "$x0" "$y0" "$x1" $((oy + bottom + 6))
save_and_wait "$tool" "$work/outline.vtl"
[ "$(outline "$work/outline.vtl")" = "Title001[Title003] Title002日本語のテキスト" ] ||
  fail "the chart drop went wrong: $(outline "$work/outline.vtl")"

# List layout: the last item dropped on the upper half of the first one
# goes before it. After loading, ids are in document order: 1 Title001,
# 2 Title003, 3 the edited one.
press g
sleep 0.5
read -r x0 y0 < <(at list 3 title)
top=$(layout "$work/outline.vtl" list |
  python3 -c 'import json,sys; print(next(i for i in json.load(sys.stdin)["items"] if i["id"] == 1)["title"][1])')
read -r x1 _ < <(at list 1 title)
drag "$x0" "$y0" "$x1" $((oy + top + 2))
save_and_wait "$tool" "$work/outline.vtl"
quit_program

actual=$(outline "$work/outline.vtl")
[ "$actual" = "Title002日本語のテキスト Title001[Title003]" ] || fail "the list drop went wrong: $actual"
"$tool" dump "$work/outline.vtl" | grep -q '"layout": 0' || fail "the list layout was not saved"
echo "PASS: an outline edited in place and rearranged with the mouse in both layouts was saved as expected"
