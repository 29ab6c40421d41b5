#!/usr/bin/env bash
# End to end with real X pointer events where Qt's own handling of the
# pointer gets in the way: a click while the content editor is open (Qt
# moves the focus, which ends the edit and lays the outline out anew, before
# the view hears the press), a click on empty space while editing, and a
# drag whose button goes up below the main window (Qt still delivers that
# release to the view).
#
# usage: mouse_outside.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pointer.sh"
vantorel=$1
tool=$2

outline_file="$work/outline.vtl"
"$tool" new "$outline_file"
skip_without_font_layout "$outline_file"
start_display
start_program "$vantorel" "$outline_file"
xdotool windowsize --sync "$window" 900 700
xdotool windowmove --sync "$window" 0 0
sleep 0.5

# The document window fills the main window once its title bar, just above
# the outline, is double-clicked.
find_origin
xdotool mousemove --sync $((ox + 100)) $((oy - 10)) click --repeat 2 --delay 80 1
sleep 0.5
find_origin

# content FILE ID: an item's content as the file stores it, line breaks as \r\n.
content() {
  "$tool" dump "$1" | python3 -c '
import json, sys
def walk(items):
    for i in items:
        yield i
        yield from walk(i["children"])
item = next(i for i in walk(json.load(sys.stdin)["items"]) if i["id"] == int(sys.argv[1]))
print(item["content"].replace("\r", "\\r").replace("\n", "\\n"))' "$2"
}

# ---- clicks while editing: four items in list layout -----------------------
press Return Return Return g
save_and_wait "$tool" "$outline_file"
[ "$(outline "$outline_file")" = "Title001 Title002 Title003 Title004" ] ||
  fail "unexpected start: $(outline "$outline_file")"
read -r x4 y4 < <(at list 4 title)
bottom=$(layout "$outline_file" list |
  python3 -c 'import json,sys; print(max(i["content"][3] for i in json.load(sys.stdin)["items"]))')

press Home shift+F2
sleep 0.3
# Empty space below the outline: the edit stays open and takes the text.
xdotool mousemove --sync $((ox + 40)) $((oy + bottom + 40)) click 1
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 80 "y"
press Return Return
xdotool type --delay 80 "x"
# The fourth title as drawn, two lines below where the stored text will put
# it once the edit ends.
xdotool mousemove --sync "$x4" "$y4" click 1
sleep 0.3
press Delete
save_and_wait "$tool" "$outline_file"
[ "$(outline "$outline_file")" = "Title001 Title002 Title003" ] ||
  fail "the click while editing selected another item: $(outline "$outline_file")"
[ "$(content "$outline_file" 1)" = 'Content001y\r\n\r\nx' ] ||
  fail "the click on empty space ended the edit: $(content "$outline_file" 1)"

# ---- a release below the main window: thirty items in list layout ----------
press End
for _ in $(seq 27); do press Return; done
save_and_wait "$tool" "$outline_file"
before=$(outline "$outline_file")
[ "$(echo "$before" | wc -w)" -eq 30 ] || fail "expected thirty items: $before"
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r x1 y1 < <(at list 1 title)
drag "$x1" "$y1" "$x1" $((Y + HEIGHT + 30))
# Home changes nothing but, as every key command, marks the document
# modified, so that Ctrl+S writes it.
press Home
save_and_wait "$tool" "$outline_file"
quit_program
[ "$(outline "$outline_file")" = "$before" ] ||
  fail "a release outside the window dropped the item: $(outline "$outline_file")"
echo "PASS: clicks while editing and a release outside the window did what the user saw"
