#!/usr/bin/env bash
# Every key that the Outline menu lists, pressed with real X events while the
# menus are there, runs its command exactly once: neither the menu's entry
# nor the view alone takes it twice, and it is one undo step. The outline is
# saved and read back after each step.
#
# usage: outline_keys.sh VANTOREL VANTOREL_TOOL
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/outline_state.sh"
vantorel=$1
tool=$2
outline_file="$work/keys.vtl"

printf 'A\n\tB\n\tC\nD\n' >"$work/keys.txt"
"$tool" import "$work/keys.txt" "$outline_file" --from text
start_display
start_program "$vantorel" "$outline_file"
now="L1 N0: A{B C} D"
expect "the document as read, A selected" "$now"

# changes KEY OUTLINE: the key gives OUTLINE; Ctrl+Z gives the outline before
# it back, and Ctrl+Y the outline after it again, which the next step sees.
changes() {
  press "$1"
  expect "$1" "$2"
  press ctrl+z
  expect "$1, then Ctrl+Z" "$now"
  press ctrl+y
  now=$2
}

# selects KEY FOLDED UNMOVED: a key that only moves the selection, seen by
# the fold key (E) pressed after it: E folds the item KEY selected, giving
# FOLDED. Undoing E and KEY, then E again folds the item selected before
# KEY, giving UNMOVED: KEY was one undo step. The selection is left where KEY
# put it, the outline as it was.
selects() {
  press "$1" e
  expect "$1 (seen by E)" "$2"
  press ctrl+z ctrl+z e
  expect "$1, E, Ctrl+Z twice, E" "$3"
  press ctrl+z "$1"
}

# sets KEY OUTLINE: a key that changes an option of the document or the
# view, which Undo leaves as it is, though the key is one undo step: after E
# folds the current item and KEY gives OUTLINE, two Undos unfold it again.
sets() {
  press e "$1" ctrl+z ctrl+z
  expect "E, $1, Ctrl+Z twice" "$2"
  now=$2
}

# In the chart. The file keeps no selection: A is selected.
changes Return "L1 N0: A{B C} 5 D"
changes Delete "L1 N0: A{B C} D"             # 5 goes, D is selected
changes ctrl+Left "L1 N0: D A{B C}"
changes ctrl+Right "L1 N0: A{B C} D"
changes ctrl+Down "L1 N0: A{B C D}"           # into the sibling before it
changes ctrl+Up "L1 N0: A{B C} D"             # out again, right of A
selects Home "L1 N0: A-{B C} D" "L1 N0: A{B C} D-"
selects Down "L1 N0: A{B- C} D" "L1 N0: A-{B C} D"
selects Right "L1 N0: A{B C-} D" "L1 N0: A{B- C} D"
selects Left "L1 N0: A{B- C} D" "L1 N0: A{B C-} D"
selects Up "L1 N0: A-{B C} D" "L1 N0: A{B- C} D"
selects End "L1 N0: A{B C} D-" "L1 N0: A-{B C} D"
press Home
changes e "L1 N0: A-{B C} D"
changes KP_Add "L1 N0: A{B C} D"
changes KP_Subtract "L1 N0: A-{B- C-} D"
changes KP_Multiply "L1 N0: A{B C} D"
sets i "L1 N1: A{B C} D"
sets w "L1 N1: A{B C} D"                      # the spacing, which no file keeps
sets i "L1 N0: A{B C} D"                      # numbers hidden again
sets g "L0 N0: A{B C} D"

# In the list.
selects Down "L0 N0: A{B- C} D" "L0 N0: A-{B C} D"
changes ctrl+Down "L0 N0: A{C B} D"
changes ctrl+Up "L0 N0: A{B C} D"
selects Down "L0 N0: A{B C-} D" "L0 N0: A{B- C} D"
changes ctrl+Right "L0 N0: A{B{C}} D"
changes ctrl+Left "L0 N0: A{B C} D"
selects Up "L0 N0: A{B- C} D" "L0 N0: A{B C-} D"
changes Left "L0 N0: A{B- C} D"               # folds B
changes Right "L0 N0: A{B C} D"               # unfolds B

# Ctrl+Shift+V pastes what Ctrl+C copied as a reference copy.
press ctrl+c
changes ctrl+shift+v "L0 N0: A{B Br C} D"

# Shift+F2 and F2 open the editor on the content of the copy and on the
# title of B, once: what is typed goes in once. A copy shows its instance's
# title.
press shift+F2 y Escape
expect "Shift+F2, y, Escape" "L0 N0: A{B Br(y) C} D"
press Up F2 z Escape
expect "Up, F2, z, Escape" "L0 N0: A{zB zBr(y) C} D"

# F3 opens one find dialog; Return finds C from B.
find_dialogs() { xdotool search --onlyvisible --name '^検索$' 2>/dev/null; }
press F3
has_find_dialog() { [ -n "$(find_dialogs)" ]; }
wait_for 10 has_find_dialog || fail "F3 showed no find dialog"
sleep 0.5
[ "$(find_dialogs | wc -l)" -eq 1 ] || fail "F3 showed $(find_dialogs | wc -l) find dialogs"
xdotool windowfocus --sync "$(find_dialogs)"
xdotool type --delay 50 'C'
xdotool key Return
no_find_dialog() { [ -z "$(find_dialogs)" ]; }
wait_for 10 no_find_dialog || fail "the find dialog did not close"
xdotool windowfocus --sync "$window"
press e
expect "F3, C, Return, E" "L0 N0: A{zB zBr(y) C-} D"

quit_program
echo "PASS: each key of the Outline menu ran its command once"
