#!/usr/bin/env bash
# End to end from the keyboard alone: in both layouts, insert, move, indent,
# outdent, fold and delete items with real X key events, save with Ctrl+S and
# compare the saved outline.
#
# usage: keyboard_outline.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2

"$tool" new "$work/outline.vtl"
start_display
start_program "$vantorel" "$work/outline.vtl"

# Chart layout: two new items after the first, then the last one a place left.
press Return Return ctrl+Left              # 001 003 002
# List layout: indent, insert, move up, outdent, indent again, fold, delete.
press g Control_R+Right                    # 001{003} 002
press Down Return                          # 001{003} 002 004
press ctrl+Up                              # 001{003} 004 002
press Up ctrl+Left                         # 001 003 004 002
press Down Up Control_L+Right              # 001{003} 004 002
press Home e                               # 001 folded
press End Delete                           # 001{003} 004, 004 selected
press Home KP_Add Shift_R+e                # keypad + unfolds 001; Shift+E is unbound
save_and_wait "$tool" "$work/outline.vtl"
quit_program

expected='{"version": 2, "layout": 0, "numbering": 0, "boxWidth": 20, "nextId": 4, "items": [{"id": 1, "kind": "instance", "title": "Title001", "content": "Content001", "expanded": true, "selected": 1, "children": [{"id": 2, "kind": "instance", "title": "Title003", "content": "Content003", "expanded": true, "selected": 0, "children": []}]}, {"id": 3, "kind": "instance", "title": "Title004", "content": "Content004", "expanded": true, "selected": 0, "children": []}]}'
actual=$("$tool" dump "$work/outline.vtl")
[ "$actual" = "$expected" ] || fail "the saved outline differs:
expected: $expected
actual:   $actual"
echo "PASS: an outline built from the keyboard in both layouts was saved as expected"
