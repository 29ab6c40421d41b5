#!/usr/bin/env bash
# The command line without a display: help and version of both programs,
# registering for the current user and removing it again, and printing to a
# printer that does not exist.
#
# usage: command_line.sh VANTOREL VANTOREL_TOOL VERSION
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2
version=$3

# No display, no platform: these switches must not need one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$HOME"

# run NAME COMMAND...: status in $status, output in $work/NAME.out and .err.
run() {
  local name=$1
  shift
  status=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
}

for program in "$vantorel" "$tool"; do
  name=$(basename "$program")
  run help "$program" --help
  [ "$status" -eq 0 ] || fail "$name --help ended with $status: $(cat "$work/help.err")"
  [ ! -s "$work/help.err" ] || fail "$name --help wrote to stderr: $(cat "$work/help.err")"
  grep -q -- '--version' "$work/help.out" || fail "$name --help does not list --version"
  run version "$program" --version
  [ "$status" -eq 0 ] || fail "$name --version ended with $status"
  [ "$(cat "$work/version.out")" = "$name (Vantorel) $version" ] || fail "$name --version: $(cat "$work/version.out")"
done
"$vantorel" --help >"$work/help.out"
for switch in /p /pt /Register /Unregister /Embedding /Automation /dde --print-to-pdf; do
  grep -q -- "$switch" "$work/help.out" || fail "--help does not list $switch"
done
run wrong env QT_QPA_PLATFORM=offscreen "$vantorel" --frobnicate
[ "$status" -eq 2 ] || fail "an unknown switch ended with $status"
grep -q -- '--help' "$work/wrong.err" || fail "an unknown switch does not point at --help"

# Registering installs what the install step installs, with the desktop
# entry starting this very program.
run register "$vantorel" /REGISTER
[ "$status" -eq 0 ] || fail "/Register ended with $status: $(cat "$work/register.err")"
files="applications/vantorel.desktop mime/packages/vantorel.xml icons/hicolor/16x16/apps/vantorel.png
       icons/hicolor/32x32/apps/vantorel.png icons/hicolor/48x48/apps/vantorel.png
       icons/hicolor/256x256/apps/vantorel.png icons/hicolor/32x32/mimetypes/application-x-vantorel.png"
for file in $files; do
  [ -s "$XDG_DATA_HOME/$file" ] || fail "/Register did not install $file"
  grep -qx "installed $XDG_DATA_HOME/$file" "$work/register.out" || fail "/Register did not report $file"
done
absolute=$(readlink -f "$vantorel")
grep -qx "Exec=$absolute %F" "$XDG_DATA_HOME/applications/vantorel.desktop" \
  || fail "the desktop entry does not start $absolute: $(grep Exec "$XDG_DATA_HOME/applications/vantorel.desktop")"
if command -v update-mime-database >/dev/null; then
  grep -q 'application/x-vantorel:\*\.vtl' "$XDG_DATA_HOME/mime/globs2" || fail ".vtl is not in the user's MIME database"
  grep -q '^ran update-mime-database' "$work/register.out" || fail "/Register did not report the MIME database"
fi

run unregister "$vantorel" --unregister
[ "$status" -eq 0 ] || fail "--unregister ended with $status: $(cat "$work/unregister.err")"
for file in $files; do
  [ ! -e "$XDG_DATA_HOME/$file" ] || fail "--unregister left $file"
done
if command -v update-mime-database >/dev/null; then
  ! grep -q 'application/x-vantorel' "$XDG_DATA_HOME/mime/globs2" || fail ".vtl stayed in the user's MIME database"
fi

# Printing to a printer that is not there is an error on stderr.
"$tool" new "$work/a.vtl"
run printto env QT_QPA_PLATFORM=offscreen "$vantorel" -PT "$work/a.vtl" "No Such Printer"
[ "$status" -eq 1 ] || fail "/pt to an unknown printer ended with $status"
grep -q 'No Such Printer' "$work/printto.err" || fail "/pt did not name the unknown printer: $(cat "$work/printto.err")"
echo "PASS: help, version, registration and printing from the command line"
