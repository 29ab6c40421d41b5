#!/usr/bin/env bash
# End to end, as a user would: copy a branch and read the system clipboard
# from another process, paste text another process put there with
# テキストとして貼り付け, and export from the File menu as text and as a
# picture, choosing the picture's type in the save dialog.
#
# usage: exchange.sh VANTOREL VANTOREL_TOOL VERSION2_FILE
source "$(dirname "$0")/lib.sh"

vantorel=$1
tool=$2
source=$3
command -v xclip >/dev/null || { echo "xclip missing"; exit 77; }

# The outline A (A1, A2 (A2a), A1 as a reference copy), B日本.
cp "$source" "$work/outline.vtl"

start_display
start_program "$vantorel" "$work/outline.vtl"

windows_before=$(visible_windows)
more_windows() { [ "$(visible_windows)" -gt "$windows_before" ]; }
as_before() { [ "$(visible_windows)" -eq "$windows_before" ]; }

# Copy A's branch; another program reads it as text and as OPML.
press Home ctrl+c
clipboard_has() { xclip -selection clipboard -o -t "$1" 2>/dev/null | grep -q "$2"; }
wait_for 10 clipboard_has UTF8_STRING '^A$' || fail "Copy put no text on the system clipboard"
xclip -selection clipboard -o -t UTF8_STRING >"$work/copied.txt"
printf 'A\n\t| a\n\tA1\n\t\t| a1\n\tA2\n\t\t| a2\n\t\tA2a\n\tA1\n\t\t| r\n' >"$work/expected.txt"
cmp "$work/copied.txt" "$work/expected.txt" || fail "the copied text is $(cat -A "$work/copied.txt")"
clipboard_has text/x-opml '<opml version="2.0">' || fail "Copy put no OPML on the system clipboard"
clipboard_has text/html '<li' || fail "Copy put no HTML on the system clipboard"

# Another program owns the clipboard now: Markdown list items.
printf -- '- X1\n  - X2 日本\n' | xclip -selection clipboard -i
wait_for 10 clipboard_has UTF8_STRING X1 || fail "xclip did not take the clipboard"
# B日本, then Edit > テキストとして貼り付け.
press End
xdotool key alt+e
wait_for 10 more_windows || fail "the Edit menu did not open"
xdotool key l
wait_for 10 as_before || fail "the Edit menu did not close"
save_and_wait "$tool" "$work/outline.vtl"
"$tool" export "$work/outline.vtl" --to text "$work/saved.txt" || fail "the saved file cannot be exported"
tail -n 2 "$work/saved.txt" >"$work/pasted.txt"
printf 'X1\n\tX2 日本\n' | cmp - "$work/pasted.txt" || fail "pasted as text: $(cat "$work/saved.txt")"

# File > エクスポート: the default type is text.
export_dialog() { xdotool search --onlyvisible --name '^エクスポート$' | head -n 1; }
has_export_dialog() { [ -n "$(export_dialog)" ]; }
no_export_dialog() { [ -z "$(export_dialog)" ]; }
open_export_dialog() {
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool key alt+f
  wait_for 10 more_windows || fail "the File menu did not open"
  xdotool key e
  wait_for 10 has_export_dialog || fail "File > Export showed no dialog"
  xdotool windowfocus --sync "$(export_dialog)"
  sleep 0.5
}
open_export_dialog
xdotool key ctrl+a
xdotool type --delay 20 "$work/menu"
xdotool key Return
wait_for 20 test -s "$work/menu.txt" || fail "File > Export wrote no menu.txt"
wait_for 10 no_export_dialog || fail "the export dialog stayed open"
cmp "$work/menu.txt" "$work/saved.txt" || fail "the exported text differs from the tool's"

# Again, the picture's type chosen in the dialog's type list (the last).
open_export_dialog
xdotool key ctrl+a
xdotool type --delay 20 "$work/picture"
xdotool key Tab End Return
wait_for 5 has_export_dialog && xdotool key Return
wait_for 20 test -s "$work/picture.png" || fail "File > Export wrote no picture.png: $(ls "$work")"
wait_for 10 no_export_dialog || fail "the export dialog stayed open"
"$tool" export "$work/outline.vtl" --to png "$work/tool.png" || fail "the tool wrote no picture"
python3 - "$work/picture.png" "$work/tool.png" <<'PY' || fail "the pictures differ in size"
import struct, sys
def size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])
a, b = size(sys.argv[1]), size(sys.argv[2])
print("menu", a, "tool", b)
sys.exit(0 if a == b and a[0] > 50 and a[1] > 50 else 1)
PY

# The closed dialog leaves the keyboard nowhere; the user clicks back.
xdotool windowfocus --sync "$window"
sleep 0.3
exit_from_file_menu
echo "exchange: ok"
