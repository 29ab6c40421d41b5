#!/usr/bin/env bash
# A random editing session by real X keys (insert, type titles, move, delete,
# undo), once on an untitled document and once on a saved file; the program
# is killed with SIGKILL at a random moment, started again, the recovery is
# accepted with Return and the document saved. The saved outline must be the
# recovery copy the killed program left, and that copy the outline after the
# last action sent or, when the kill caught that action before its copy was
# complete, the one before it. The outlines after each action come from a
# reference run of the same keys that waits for each action's copy.
#
# The program handles keys when it gets to them: on a busy machine it may be
# several actions behind the keys sent, and those actions have not ended
# when it is killed. So before the last action the test waits until the
# program has handled every key sent (the File menu it opens shows that)
# and the copy is written; the kill then falls at a random moment of the
# last action, while its keys are sent or after.
#
# usage: recovery_kill.sh VANTOREL VANTOREL_TOOL [RUNS] [SEED]
# RUNS kills of each kind (default 1); prints one line a run and a summary.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
vantorel=$1
tool=$2
runs=${3:-1}
seed=${4:-$$}
RANDOM=$seed
echo "seed $seed"

# VANTOREL_E2E_DISPLAY=N runs on a display of one's own, :N, for long loops
# on a machine that others' tests share.
if [ -n "${VANTOREL_E2E_DISPLAY:-}" ]; then
  # The server of the run before may still be going away: a new one would
  # fail to start while the test talked to the old one.
  wait_for 20 test ! -e "/tmp/.X$VANTOREL_E2E_DISPLAY-lock" || true
  Xvfb ":$VANTOREL_E2E_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$VANTOREL_E2E_DISPLAY"
  wait_for 20 xdotool getmouselocation || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
  mkdir -p "$XDG_CONFIG_HOME" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
else
  start_display
fi

# The program on the given arguments; waits for its main window.
launch() {
  "$vantorel" "$@" >>"$work/vantorel.log" 2>&1 &
  app_pid=$!
  has_main_window() { [ -n "$(main_window_of "$app_pid")" ]; }
  wait_for 30 has_main_window || fail "no main window: $(cat "$work/vantorel.log")"
  focus "$(main_window_of "$app_pid")"
}

# One action: its keys, separated by spaces; "text:WORD" types WORD.
send_action() {
  # shellcheck disable=SC2086 # the words are the keys
  send_keys $1
}

random_action() {
  local words=(ab cat dog kiwi mango x)
  case $((RANDOM % 9)) in
    0 | 1) echo "Return" ;;
    2) echo "F2 text:${words[RANDOM % ${#words[@]}]} Escape" ;;
    3) echo "ctrl+Up" ;;
    4) echo "ctrl+Down" ;;
    5) echo "ctrl+Right" ;;
    6) echo "Up" ;;
    7) echo "Delete" ;;
    8) echo "ctrl+z" ;;
  esac
}

window_named() { window_of "$app_pid" "$1"; }

copy_of() { ls "$1"/*.vtl 2>/dev/null | head -n 1; }
stamp() { local f; f=$(copy_of "$1"); [ -n "$f" ] && stat -c %i.%Y.%s "$f" || echo none; }
# A write in flight leaves a temporary file beside the copy.
writing() { ls "$1" 2>/dev/null | grep -qvE '\.(vtl|info|lock)$'; }

# Waits until every key was handled and the copy in folder $1 written: the
# writes of handled commands were handed to the writer before the menu
# opened, and one that has not started yet starts within the half second.
settle() {
  open_file_menu "$app_pid"
  local last now quiet=0
  last=$(stamp "$1")
  for _ in $(seq 600); do
    sleep 0.1
    now=$(stamp "$1")
    if [ "$now" = "$last" ] && ! writing "$1"; then
      quiet=$((quiet + 1))
      [ $quiet -ge 5 ] && return 0
    else
      quiet=0
      last=$now
    fi
  done
  fail "the recovery copy never stood still"
}

dump_or_none() { if [ -n "$1" ]; then "$tool" dump "$1"; else echo none; fi; }

# One run: kind is "untitled" or "file".
run_once() {
  local kind=$1 n=$((6 + RANDOM % 10)) i actions=() args=()
  for ((i = 1; i <= n; i++)); do actions[i]=$(random_action); done
  local doc="$work/doc.vtl"
  if [ "$kind" = file ]; then
    "$tool" new "$work/initial.vtl"
    args=("$doc")
  fi

  # The reference run: the outline after each action, from its copy.
  export XDG_STATE_HOME="$work/ref-state"
  rm -rf "$XDG_STATE_HOME" && mkdir -p "$XDG_STATE_HOME"
  local ref="$XDG_STATE_HOME/vantorel/recovery"
  [ "$kind" = file ] && cp "$work/initial.vtl" "$doc"
  launch "${args[@]}"
  local refs=()
  if [ "$kind" = file ]; then refs[0]=$("$tool" dump "$doc"); else refs[0]=none; fi
  for ((i = 1; i <= n; i++)); do
    send_action "${actions[i]}"
    settle "$ref"
    refs[i]=$(dump_or_none "$(copy_of "$ref")")
  done
  quit_program

  # The killed run.
  export XDG_STATE_HOME="$work/kill-state"
  rm -rf "$XDG_STATE_HOME" && mkdir -p "$XDG_STATE_HOME"
  local rec="$XDG_STATE_HOME/vantorel/recovery"
  [ "$kind" = file ] && cp "$work/initial.vtl" "$doc"
  launch "${args[@]}"
  local last=$((1 + RANDOM % n))
  for ((i = 1; i < last; i++)); do send_action "${actions[i]}"; done
  settle "$rec"
  # The kill falls while the keys of the last action are sent or after.
  local delay
  delay=$(printf %03d $((RANDOM % 400)))
  (
    sleep "0.$delay"
    kill -KILL "$app_pid"
  ) &
  local killer=$!
  send_action "${actions[last]}" 2>/dev/null || true
  wait "$killer"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  local twin
  twin=$(dump_or_none "$(copy_of "$rec")")
  local matched=other
  if [ "$twin" = "${refs[last]}" ]; then
    matched=last
  elif [ "$twin" = "${refs[last - 1]}" ]; then
    matched=previous
  fi

  if [ "$twin" = none ]; then
    echo "run $kind: $last of $n actions sent, no copy yet ($matched)"
    [ "$matched" != other ] || fail "no recovery copy although actions had ended"
    count[none]=$((${count[none]:-0} + 1))
    return 0
  fi

  # Start again, accept with Return, save.
  launch "${args[@]}"
  recovery_dialog() { window_named "ドキュメントの復元"; }
  has_dialog() { [ -n "$(recovery_dialog)" ]; }
  wait_for 20 has_dialog || fail "no recovery dialog"
  focus "$(recovery_dialog)"
  xdotool key Return
  no_dialog() { [ -z "$(recovery_dialog)" ]; }
  wait_for 20 no_dialog || fail "Return did not close the recovery dialog"
  # Without a window manager the closed dialog hands the focus to no one.
  focus "$(main_window_of "$app_pid")"
  local saved=$doc
  if [ "$kind" = untitled ]; then
    saved="$work/recovered-$RANDOM.vtl"
    xdotool key ctrl+s
    save_as_in "$app_pid" "$saved"
  else
    save_and_wait "$tool" "$doc"
  fi
  local after
  after=$("$tool" dump "$saved")
  quit_program
  [ "$after" = "$twin" ] || fail "the saved recovered outline differs from the copy:
copy:  $twin
saved: $after"
  echo "run $kind: $last of $n actions sent, recovered the outline after the $matched action"
  [ "$matched" != other ] || fail "the copy is neither the outline after the last action nor after the one before:
copy: $twin
last: ${refs[last]}
prev: ${refs[last - 1]}
actions: ${actions[*]:1:last}"
  count[$matched]=$((${count[$matched]:-0} + 1))
}

declare -A count
for ((r = 1; r <= runs; r++)); do
  run_once untitled
  run_once file
done
echo "PASS: $((2 * runs)) killed sessions recovered; after the last action: ${count[last]:-0}, after the one before: ${count[previous]:-0}; no change yet, no copy: ${count[none]:-0}"
