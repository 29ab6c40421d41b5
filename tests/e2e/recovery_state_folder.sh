#!/usr/bin/env bash
# The real program with a state folder it cannot write, driven by real X
# keys: once where the folder would be is a file, once on a full disk (a
# small tmpfs of the program's own, where a mount namespace can be made).
# Editing goes on, the status bar shows a note (its pixels differ from those
# of a program whose copies are written), nothing is written until the next
# change after the folder can be written again, and that copy and the saved
# file hold every edit, those made meanwhile included.
#
# usage: recovery_state_folder.sh VANTOREL VANTOREL_TOOL
# Exits 77 after the first case when no tmpfs can be mounted.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
vantorel=$1
tool=$2
here=$(dirname "$0")

doc="$work/doc.vtl"
title="Vantorel - doc.vtl"
start_display

# launch [PREFIX...]: the program on doc, started by the given command.
launch() {
  "$@" "$vantorel" "$doc" >>"$work/vantorel.log" 2>&1 &
  app_pid=$!
  window=$(wait_window 30 "$app_pid" "$title") || fail "no main window: $(cat "$work/vantorel.log")"
}

keys() {
  focus "$window"
  send_keys "$@"
}

# The status bar's rows of the main window, as the program shows them now.
shot() { xwd -id "$window" -silent >"$work/$1.xwd" || fail "no screenshot"; }
bar_diff() { python3 "$here/xwd_rows_diff.py" "$work/$1.xwd" "$work/$2.xwd" 14; }

copies() { ls "$1"/vantorel/recovery/*.vtl 2>/dev/null || true; }
has_copy() { [ -n "$(copies "$1")" ]; }

# A program whose copies are written: the status bar as it should look.
"$tool" new "$doc"
export XDG_STATE_HOME="$work/good"
launch
keys Return
wait_for 20 has_copy "$XDG_STATE_HOME" || fail "no copy in a writable folder"
sleep 0.5
shot normal
quit_program

# check_blocked STATE: the program runs with its copies going nowhere; the
# keys edit, the bar shows the note, no copy is made.
check_blocked() {
  keys Return F2 text:blocked Escape
  sleep 1
  [ -z "$(copies "$1")" ] || fail "a copy was written although the folder could not be written"
  shot blocked
  [ "$(bar_diff normal blocked)" -gt 20 ] || fail "the status bar says nothing while copies cannot be written"
  # A menu's prompts take the message pane and give it back: the note stays.
  open_file_menu "$app_pid" Down Down
  sleep 0.5
  shot after-menu
  [ "$(bar_diff blocked after-menu)" -eq 0 ] || fail "the note went away with a menu's prompt"
}

# check_resumed STATE: the folder can be written again; nothing happens
# until the next change, which writes a copy of every edit and takes the
# note away. A save then writes that same outline.
check_resumed() {
  sleep 1
  [ -z "$(copies "$1")" ] || fail "a copy was written before the next change"
  keys F2 text:again Escape
  wait_for 20 has_copy "$1" || fail "the next change wrote no copy"
  sleep 0.5
  shot resumed
  [ "$(bar_diff normal resumed)" -eq 0 ] || fail "the note stayed after a copy was written"
  local copy
  copy=$("$tool" dump "$(copies "$1" | head -n 1)")
  save_and_wait "$tool" "$doc"
  [ "$("$tool" dump "$doc")" = "$copy" ] || fail "the copy and the saved outline differ"
  local titles
  titles=$(grep -o '"title": "[^"]*"' <<<"$copy" | cut -d'"' -f4 | tr '\n' ' ')
  [ "$titles" = "Title001 againblockedTitle002 " ] || fail "edits were lost: $titles"
}

# Where the folder would be is a file.
"$tool" new "$doc"
export XDG_STATE_HOME="$work/blocked"
touch "$XDG_STATE_HOME"
launch
check_blocked "$XDG_STATE_HOME"
rm "$XDG_STATE_HOME"
check_resumed "$XDG_STATE_HOME"
quit_program
echo "a state folder that is a file: passed"

# A full disk: a tmpfs mounted in a mount namespace of the program's own,
# filled before the program starts; the test sees it through /proc.
if unshare -m true 2>/dev/null; then
  ns=(unshare -m)
elif unshare -Urm true 2>/dev/null; then
  ns=(unshare -Urm)
else
  echo "no mount namespace can be made here: a full disk is not tested"
  exit 77
fi
"$tool" new "$doc"
export XDG_STATE_HOME="$work/full"
mkdir "$XDG_STATE_HOME"
# The program's own mount of the folder, once it runs.
inside() { echo "/proc/$app_pid/root$XDG_STATE_HOME"; }
launch "${ns[@]}" sh -c 'mount -t tmpfs -o size=64k tmpfs "$XDG_STATE_HOME" &&
  mkdir -p "$XDG_STATE_HOME/vantorel/recovery" &&
  { head -c 1M /dev/zero >"$XDG_STATE_HOME/filler" 2>/dev/null || true; } && exec "$@"' sh
[ -f "$(inside)/filler" ] || fail "the program does not run on its tmpfs"
check_blocked "$(inside)"
rm "$(inside)/filler"
check_resumed "$(inside)"
quit_program
echo "PASS: a state folder that cannot be written, as a file and on a full disk"
