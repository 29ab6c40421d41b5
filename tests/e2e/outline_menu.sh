#!/usr/bin/env bash
# The Outline menu and Redo with real X events: the menu opened by Alt+O and
# by a click on its title, entries chosen by their mnemonics and by clicks,
# each choice one command; Undo and Redo from the Edit menu, from Ctrl+Z,
# Ctrl+Y and Ctrl+Shift+Z walk the history back and forth, and a new command
# ends what can be redone. The outline is saved and read back after each
# step.
#
# usage: outline_menu.sh VANTOREL VANTOREL_TOOL
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/pointer.sh"
source "$here/outline_state.sh"
vantorel=$1
tool=$2
outline_file="$work/menu.vtl"

"$tool" new "$outline_file"
start_display
start_program "$vantorel" "$outline_file"
main_windows=$(shown_windows | wc -l)
expect "a new document" "L1 N0: 1"

# outline_menu MNEMONIC...: Alt+O, then the keys in the open menu.
outline_menu() {
  open_popup alt+o
  outline_title_x=$popup_x outline_title_y=$popup_y
  press "$@"
  popups_closed "$main_windows"
}
outline_menu n
expect "Outline > insert" "L1 N0: 1 2"
outline_menu n
expect "Outline > insert again" "L1 N0: 1 2 3"
outline_menu l
expect "Outline > move left (chart)" "L1 N0: 1 3 2"
outline_menu g
expect "Outline > list layout" "L0 N0: 1 3 2"
outline_menu r
expect "Outline > indent (list)" "L0 N0: 1{3} 2"
outline_menu i
expect "Outline > numbering" "L0 N1: 1{3} 2"
outline_menu s h
outline_menu e
expect "Outline > select > first item, then fold" "L0 N1: 1-{3} 2"

# By the pointer: a click on the menu's title (the menu opens below it), a
# click on an entry. Entries counted from the top, separators left out.
mouse_outline_menu() {
  open_popup click $((outline_title_x + 12)) $((outline_title_y - 8))
  click_entry "$1"
  popups_closed "$main_windows"
}
mouse_outline_menu 10 # unfold (Num +)
expect "clicked Outline > unfold" "L0 N1: 1{3} 2"
mouse_outline_menu 1 # insert: in a list, before the first child
expect "clicked Outline > insert" "L0 N1: 1{4 3} 2"

# Undo and Redo through the Edit menu, by mnemonics.
edit_menu() {
  open_popup alt+e
  edit_title_x=$popup_x edit_title_y=$popup_y
  press "$@"
  popups_closed "$main_windows"
}
edit_menu u
expect "Edit > Undo" "L0 N1: 1{3} 2"
edit_menu r
expect "Edit > Redo" "L0 N1: 1{4 3} 2"

# By their keys, past the start of what was undone and back.
press ctrl+z ctrl+z
expect "Ctrl+Z twice" "L0 N1: 1-{3} 2"
press ctrl+y
expect "Ctrl+Y" "L0 N1: 1{3} 2"
press ctrl+shift+z
expect "Ctrl+Shift+Z" "L0 N1: 1{4 3} 2"
press ctrl+y
expect "Ctrl+Y with nothing left to redo" "L0 N1: 1{4 3} 2"

# By the pointer through the Edit menu: Undo is its first entry, Redo the
# second.
mouse_edit_menu() {
  open_popup click $((edit_title_x + 12)) $((edit_title_y - 8))
  click_entry "$1"
  popups_closed "$main_windows"
}
mouse_edit_menu 1
expect "clicked Edit > Undo" "L0 N1: 1{3} 2"
mouse_edit_menu 2
expect "clicked Edit > Redo" "L0 N1: 1{4 3} 2"

# A new command after an Undo: nothing is left to redo, and Redo in the
# Edit menu is greyed: its mnemonic leaves the menu open.
press ctrl+z
outline_menu d
expect "Outline > delete after an Undo" "L0 N1: 2"
press ctrl+y ctrl+shift+z
expect "Ctrl+Y and Ctrl+Shift+Z after a new command" "L0 N1: 2"
open_popup alt+e
press r
sleep 0.5 # time for a choice to close the menu
[ "$(shown_windows | wc -l)" -gt "$main_windows" ] || fail "the greyed Redo was chosen by its mnemonic"
press Escape
popups_closed "$main_windows"
expect "Edit > Redo after a new command" "L0 N1: 2"
press ctrl+z
expect "Ctrl+Z undoes the delete" "L0 N1: 1{3} 2"

quit_program
echo "PASS: the Outline menu, Undo and Redo by keyboard and pointer"
