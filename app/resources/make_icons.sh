#!/usr/bin/env bash
# Renders the program's icon and the document icon from their drawings into
# the PNG sizes a desktop's icon theme looks for, in this folder (or OUT_DIR).
# The PNGs are kept in the repository; the build target vantorel_icons runs
# this with the renderer it builds. --check draws them aside and fails when
# one in this folder differs: a drawing changed without them.
#
# usage: make_icons.sh [--check] RENDERER [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
renderer=$1
out=${2:-$here}
if $check; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"

# Sizes under 32 come from the 16-pixel drawings, drawn on their own pixel
# grid (22 and 24 show them centred, as panels expect); 32 and up from the
# 32-pixel ones.
for size in 16 22 24 32 48 64 128 256; do
  small=""
  case $size in 16 | 22 | 24) small=-16 ;; esac
  "$renderer" "$here/vantorel$small.svg" "$out/vantorel-$size.png" "$size"
  # document.png is the 32-pixel one, under the name it always had.
  name=document-$size.png
  [ "$size" = 32 ] && name=document.png
  "$renderer" "$here/document$small.svg" "$out/$name" "$size"
done

if $check; then
  stale=0
  for png in "$out"/*.png; do
    if ! cmp -s "$png" "$here/$(basename "$png")"; then
      echo "app/resources/$(basename "$png") differs from its drawing: build the target vantorel_icons" >&2
      stale=1
    fi
  done
  exit $stale
fi
