#!/usr/bin/env bash
# End to end, as a user would: start the real program on a display of its
# own with a version 0 file, press Ctrl+S, quit from the File menu, and check
# with vantorel-tool that the file now holds version 2 with the same outline.
#
# usage: save_old_file.sh VANTOREL VANTOREL_TOOL VERSION0_FILE
source "$(dirname "$0")/lib.sh"

vantorel=$1
tool=$2
source=$3

cp "$source" "$work/outline.vtl"
before=$("$tool" dump "$work/outline.vtl")
grep -q '"version": 0,' <<<"$before" || fail "the test file is not of version 0"

start_display
start_program "$vantorel" "$work/outline.vtl"

xdotool key ctrl+s
version2() { "$tool" dump "$work/outline.vtl" | grep -q '"version": 2,'; }
wait_for 20 version2 || fail "Ctrl+S did not save the file as version 2"

exit_from_file_menu

after=$("$tool" dump "$work/outline.vtl")
strip_version() { sed -e 's/"version": [0-9]*, //'; }
[ "$(strip_version <<<"$before")" = "$(strip_version <<<"$after")" ] ||
  fail "the outline changed on saving:
before: $before
after:  $after"
echo "PASS: version 0 file saved as version 2 with the same outline"
