#!/usr/bin/env bash
# The install step puts the programs, their manual pages, the desktop entry,
# the AppStream metadata, the icons at every usual size and the .vtl file
# type in place, so that a desktop lists the program and opens .vtl files
# with it.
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

files=(bin/vantorel bin/vantorel-tool share/applications/vantorel.desktop share/mime/packages/vantorel.xml
       share/metainfo/example.vantorel.Vantorel.metainfo.xml
       share/man/man1/vantorel.1.gz share/man/man1/vantorel-tool.1.gz
       share/doc/vantorel/copyright share/doc/vantorel/changelog.Debian.gz
       share/icons/hicolor/scalable/apps/vantorel.svg
       share/icons/hicolor/scalable/mimetypes/application-x-vantorel.svg)
for size in 16 22 24 32 48 64 128 256; do
  files+=("share/icons/hicolor/${size}x${size}/apps/vantorel.png"
          "share/icons/hicolor/${size}x${size}/mimetypes/application-x-vantorel.png")
done
for file in "${files[@]}"; do
  [ -s "$prefix/$file" ] || fail "$file not installed"
done
[ -x "$prefix/bin/vantorel" ] || fail "the program is not executable"
[ -x "$prefix/bin/vantorel-tool" ] || fail "vantorel-tool is not executable"

# Every PNG is as large as the folder it is in says (the header's width and
# height, big-endian at bytes 16 and 20).
for size in 16 22 24 32 48 64 128 256; do
  for png in "$prefix/share/icons/hicolor/${size}x${size}"/*/*.png; do
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
  done
done
# Manual pages are compressed without a time stamp, as packages want.
for page in vantorel vantorel-tool; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
  [ "$(od -An -tu4 -j4 -N4 "$prefix/share/man/man1/$page.1.gz" | tr -d ' ')" = 0 ] || fail "$page.1.gz has a time stamp"
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "$page.1.gz is not its manual page"
done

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
