#!/usr/bin/env bash
# Two programs, one file, as two processes on one display driven by real X
# keys, every question answered by keys sent to its own window:
# - A saves; B, unmodified, is offered a reload and shows A's outline;
# - both edit, A saves: B is warned once, and not again at A's next save;
# - B saves: asked, Escape cancels and leaves A's file, Alt+O overwrites;
# - A, which declined B's outline, saves: asked, Return saves under another
#   name, and the file keeps B's outline.
#
# usage: two_programs.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
vantorel=$1
tool=$2

a_pid=""
b_pid=""
cleanup_both() {
  [ -n "$a_pid" ] && kill "$a_pid" 2>/dev/null || true
  [ -n "$b_pid" ] && kill "$b_pid" 2>/dev/null || true
  cleanup
}
trap cleanup_both EXIT

doc="$work/shared.vtl"
title="Vantorel - shared.vtl"
"$tool" new "$doc"

start_display
export XDG_STATE_HOME="$work/state"

launch() {
  "$vantorel" "$doc" >>"$work/vantorel.log" 2>&1 &
  local pid=$!
  wait_window 30 "$pid" "$title" >/dev/null || fail "no main window: $(cat "$work/vantorel.log")"
  echo "$pid"
}
a_pid=$(launch)
b_pid=$(launch)

# Keys to the main window of program $1.
keys_to() {
  focus "$(main_window_of "$1")"
  shift
  send_keys "$@"
}

stamp() { stat -c %i.%Y.%s "$1" 2>/dev/null || echo none; }

# save PID: Ctrl+S in that program, and waits until the file was replaced.
save() {
  local before
  before=$(stamp "$doc")
  keys_to "$1" ctrl+s
  replaced() { [ "$(stamp "$doc")" != "$before" ]; }
  wait_for 20 replaced || fail "Ctrl+S did not save"
}

# The titles of a saved outline, depth first, children in braces.
titles() {
  "$tool" dump "$1" | python3 -c '
import json, sys
out, stack = [], [(i, False) for i in reversed(json.load(sys.stdin)["items"])]
while stack:
    item, closing = stack.pop()
    if closing:
        out.append("}")
        continue
    out.append(item["title"])
    if item["children"]:
        out.append("{")
        stack.append((item, True))
        stack.extend((c, False) for c in reversed(item["children"]))
print(" ".join(out))'
}

expect_titles() {
  local actual
  actual=$(titles "$1")
  [ "$actual" = "$2" ] || fail "$3: expected \"$2\", found \"$actual\""
}

# edited PID WORD: waits until program PID has handled its keys up to an edit
# that typed WORD, as its recovery copy shows. A program handles keys when it
# gets to them, and a file that changes meanwhile would find it unmodified.
edited() {
  local pid=$1 word=$2
  copy_holds() {
    local f
    for f in "$XDG_STATE_HOME/vantorel/recovery/${pid}x"*.vtl; do
      [ -f "$f" ] && "$tool" dump "$f" | grep -q "\"title\": \"[^\"]*$word" && return 0
    done
    return 1
  }
  wait_for 30 copy_holds || fail "program $pid did not take the edit $word; its copies: $(cat "$XDG_STATE_HOME/vantorel/recovery/${pid}x"*.vtl 2>/dev/null | head -c 0; for f in "$XDG_STATE_HOME/vantorel/recovery/${pid}x"*.vtl; do [ -f "$f" ] && "$tool" dump "$f"; done)"
}

# ask PID ROLE KEY: the question of that role in that program, answered by KEY.
ask() {
  local w
  w=$(wait_window 20 "$1" Vantorel "$2") || fail "program $1 did not ask ($2); its windows: $(windows_of "$1")"
  focus "$w"
  xdotool key "$3"
  wait_window_gone 20 "$1" Vantorel "$2" || fail "$3 did not answer the question ($2)"
}

# quiet PID: program $1 shows no question for two seconds.
quiet() {
  local deadline=$((SECONDS + 2))
  while [ $SECONDS -lt $deadline ]; do
    [ -z "$(window_of "$1" Vantorel)" ] || fail "program $1 asked something unasked"
    sleep 0.2
  done
}

# A inserts an item and saves; B, unmodified, reloads.
keys_to "$a_pid" Return
save "$a_pid"
expect_titles "$doc" "Title001 Title002" "A's first save"
ask "$b_pid" vantorel-reload-changed Return
quiet "$a_pid"
# B's save writes what it shows: A's outline, without a question.
a_saved=$("$tool" dump "$doc")
save "$b_pid"
[ "$("$tool" dump "$doc")" = "$a_saved" ] || fail "B did not show A's outline after reloading"
quiet "$a_pid"

# Both edit; A saves twice. B is warned at the first save only.
keys_to "$a_pid" F2 text:ant Escape
keys_to "$b_pid" F2 text:bee Escape
edited "$b_pid" bee
save "$a_pid"
ask "$b_pid" vantorel-warn-changed Return
keys_to "$a_pid" F2 text:cat Escape
save "$a_pid"
quiet "$b_pid"
expect_titles "$doc" "Title001 catantTitle002" "A's third save"

# B saves: asked; Escape cancels.
before=$(stamp "$doc")
keys_to "$b_pid" ctrl+s
ask "$b_pid" vantorel-save-over-changed Escape
quiet "$b_pid"
[ "$(stamp "$doc")" = "$before" ] || fail "a cancelled save wrote the file"
expect_titles "$doc" "Title001 catantTitle002" "after B cancelled"

# Asked again; Alt+O overwrites with B's outline. A, unmodified, declines
# to reload it.
keys_to "$b_pid" ctrl+s
ask "$b_pid" vantorel-save-over-changed alt+o
replaced() { [ "$(stamp "$doc")" != "$before" ]; }
wait_for 20 replaced || fail "Overwrite did not save"
expect_titles "$doc" "beeTitle001 Title002" "B overwrote"
ask "$a_pid" vantorel-reload-changed Escape

# A edits and saves: asked; Return saves under another name.
keys_to "$a_pid" F2 text:dog Escape
keys_to "$a_pid" ctrl+s
ask "$a_pid" vantorel-save-over-changed Return
save_as_in "$a_pid" "$work/other.vtl"
wait_window 20 "$a_pid" "Vantorel - other.vtl" >/dev/null || fail "A does not show its new file"
expect_titles "$work/other.vtl" "Title001 dogcatantTitle002" "A under another name"
expect_titles "$doc" "beeTitle001 Title002" "the file after A saved elsewhere"
quiet "$b_pid"

echo "PASS: two programs on one file: reload, one warning, and each answer to the save question"
