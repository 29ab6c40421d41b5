#!/usr/bin/env bash
# End to end, as a user would: in the real program on a display of its own,
# copy a branch, paste it from the keys and from the Edit menu, undo a paste,
# find a Japanese text with F3, paste a reference copy there with
# Ctrl+Shift+V, save, quit, and check the saved outline with vantorel-tool.
#
# usage: clipboard_find.sh VANTOREL VANTOREL_TOOL VERSION0_FILE
source "$(dirname "$0")/lib.sh"

vantorel=$1
tool=$2
source=$3

# The outline A (A1, A2 (A2a)), B日本.
cp "$source" "$work/outline.vtl"

start_display
start_program "$vantorel" "$work/outline.vtl"

windows_before=$(visible_windows)
more_windows() { [ "$(visible_windows)" -gt "$windows_before" ]; }
as_before() { [ "$(visible_windows)" -eq "$windows_before" ]; }

# The list layout, then A2 with its child A2a; copy it.
xdotool key g Down Down ctrl+c
# After B日本, folded; again from the Edit menu, folded; one too many, undone.
xdotool key End ctrl+v Left
xdotool key alt+e
wait_for 10 more_windows || fail "the Edit menu did not open"
xdotool key p
wait_for 10 as_before || fail "the Edit menu did not close"
xdotool key Left ctrl+v ctrl+z

# F3 from the first item finds B日本 (the file keeps no selection, so a
# reference copy of A2 pasted with Ctrl+Shift+V marks the place).
xdotool key Home F3
find_dialog() { xdotool search --onlyvisible --name '^検索$' | head -n 1; }
has_find_dialog() { [ -n "$(find_dialog)" ]; }
wait_for 10 has_find_dialog || fail "F3 showed no find dialog"
xdotool windowfocus --sync "$(find_dialog)"
xdotool type --delay 50 '日本'
xdotool key Return
no_find_dialog() { [ -z "$(find_dialog)" ]; }
wait_for 10 no_find_dialog || fail "the find dialog did not close"
xdotool windowfocus --sync "$window"
xdotool key ctrl+shift+v

save_and_wait "$tool" "$work/outline.vtl"
# The find dialog goes with the program.
exit_from_file_menu

# Reading gives ids anew in document order and selects the first item only.
item() { # id title content expanded selected children
  printf '{"id": %s, "kind": "instance", "title": "%s", "content": "%s", "expanded": %s, "selected": %s, "children": [%s]}' "$@"
}
a2a() { item "$1" A2a "" true 0 ""; }
expected="{\"version\": 2, \"layout\": 0, \"numbering\": 0, \"boxWidth\": 20, \"nextId\": 11, \"items\": [\
$(item 1 A a true 1 "$(item 2 A1 a1 true 0 ""), $(item 3 A2 a2 true 0 "$(a2a 4)")"), \
$(item 5 'B日本' 'x\ny' true 0 ""), \
{\"id\": 6, \"kind\": \"reference\", \"target\": 3, \"title\": \"A2\", \"content\": \"a2\", \"selected\": 0, \"children\": []}, \
$(item 7 A2 a2 false 0 "$(a2a 8)"), \
$(item 9 A2 a2 false 0 "$(a2a 10)")]}"
actual=$("$tool" dump "$work/outline.vtl")
[ "$actual" = "$expected" ] || fail "the saved outline is not as expected
expected: $expected
actual:   $actual"
echo "PASS: copied, pasted twice, pasted as a reference copy, found 日本, saved"
