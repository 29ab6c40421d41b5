#!/usr/bin/env bash
# The install step puts the program, its desktop entry, its icons and the
# .vtl file type in place, so that a desktop opens .vtl files with it.
#
# usage: install_layout.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || fail "install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

for file in bin/vantorel share/applications/vantorel.desktop share/mime/packages/vantorel.xml \
            share/icons/hicolor/32x32/apps/vantorel.png share/icons/hicolor/256x256/apps/vantorel.png \
            share/icons/hicolor/32x32/mimetypes/application-x-vantorel.png; do
  [ -s "$prefix/$file" ] || fail "$file not installed"
done
[ -x "$prefix/bin/vantorel" ] || fail "the program is not executable"

desktop="$prefix/share/applications/vantorel.desktop"
grep -qx 'Exec=vantorel %F' "$desktop" || fail "the desktop entry does not pass files to the program"
grep -qx 'MimeType=application/x-vantorel;' "$desktop" || fail "the desktop entry does not claim .vtl files"
grep -q 'pattern="\*\.vtl"' "$prefix/share/mime/packages/vantorel.xml" || fail "the file type has no *.vtl pattern"

# Where the shared MIME database tool exists, the install has built the
# database, and it maps .vtl to the type.
if command -v update-mime-database >/dev/null; then
  grep -q 'application/x-vantorel:\*\.vtl' "$prefix/share/mime/globs2" || fail ".vtl is not in the MIME database"
fi
echo "PASS: installed layout"
