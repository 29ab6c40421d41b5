#!/usr/bin/env bash
# End to end with the mouse and the in-place editor: double-click a title,
# type Japanese text into it, end the edit with Escape, drag an item onto
# another in chart layout and in list layout, save with Ctrl+S and compare
# the saved outline. Real X pointer and key events throughout. xdotool types
# the text as key presses; no input method (composition) runs here.
#
# usage: mouse_edit.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2

# screenshot FILE: the whole screen as an X window dump.
screenshot() { xwd -root -silent -out "$1"; }

# The screen point where two dumps first differ, top-most then left-most.
first_difference() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys

def load(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bytes_per_line, ncolors = fields[12], fields[19]
    start = header_size + 12 * ncolors
    return width, height, bytes_per_line, data[start:start + bytes_per_line * height]

w, h, bpl, a = load(sys.argv[1])
_, _, _, b = load(sys.argv[2])
bpp = bpl // w
top = left = None
for y in range(h):
    ra, rb = a[y * bpl:(y + 1) * bpl], b[y * bpl:(y + 1) * bpl]
    if ra == rb:
        continue
    x = next(i for i in range(len(ra)) if ra[i] != rb[i]) // bpp
    if top is None:
        top = y
    left = x if left is None else min(left, x)
if top is None:
    sys.exit(1)
print(left, top)
EOF
}

# layout FILE LAYOUT: every item's rectangles, measured as the program
# measures them.
layout() {
  "$tool" layout "$1" --layout "$2" --metrics font
}

# centre FILE LAYOUT ID PART: the document point at the middle of one part
# (title, content, marker) of an item.
centre() {
  layout "$1" "$2" | python3 -c '
import json, sys
item = next(i for i in json.load(sys.stdin)["items"] if i["id"] == int(sys.argv[1]))
l, t, r, b = item[sys.argv[2]]
print((l + r) // 2, (t + b) // 2)' "$3" "$4"
}

# The outline as titles, children in brackets.
outline() {
  "$tool" dump "$1" | python3 -c '
import json, sys
def show(items):
    return " ".join(i["title"] + ("[" + show(i["children"]) + "]" if i["children"] else "") for i in items)
print(show(json.load(sys.stdin)["items"]))'
}

# drag X0 Y0 X1 Y1 (screen): press, move in steps while the drag timer
# follows, release.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove --sync $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 ))
  sleep 0.3
  xdotool mousemove --sync "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}

"$tool" new "$work/outline.vtl"
if ! layout "$work/outline.vtl" chart >/dev/null 2>&1; then
  echo "SKIP: vantorel-tool cannot lay an outline out with the program's font (layout --metrics font)"
  exit 77
fi
start_display
start_program "$vantorel" "$work/outline.vtl"

# Three items side by side in chart layout, saved so that the tool can lay
# them out as the program does.
press Return Return
save_and_wait "$tool" "$work/outline.vtl"
[ "$(outline "$work/outline.vtl")" = "Title001 Title002 Title003" ] || fail "unexpected start: $(outline "$work/outline.vtl")"

# Where the outline's top-left corner is on the screen: with the first item
# selected the view is scrolled to the left, the chart's first box starts at
# that corner, and switching to list layout changes the picture from that
# very pixel on. Two switches leave the chart as it was.
changed() {
  screenshot "$work/list.xwd"
  first_difference "$work/chart.xwd" "$work/list.xwd" >"$work/origin"
}
find_origin() {
  press Home
  sleep 0.3
  screenshot "$work/chart.xwd"
  press g
  wait_for 10 changed || fail "switching the layout changed nothing on the screen"
  read -r ox oy <"$work/origin"
  press g
}
find_origin
# The document window fills the main window once its title bar, just above
# the outline, is double-clicked; then the whole outline shows unscrolled.
xdotool mousemove --sync $((ox + 100)) $((oy - 10)) click --repeat 2 --delay 80 1
sleep 0.5
find_origin

at() { # at LAYOUT ID PART -> screen x y
  local x y
  read -r x y < <(centre "$work/outline.vtl" "$1" "$2" "$3")
  echo $((ox + x)) $((oy + y))
}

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
