#!/usr/bin/env bash
# The outline at scale factors 2 and 1.5 draws like scale 1, scaled: the real
# program under Xvfb at QT_SCALE_FACTOR 1, 2 and 1.5, a screenshot of each
# layout, and each compared with the scale-1 one scaled up.
#
# At 2 every logical pixel is two device pixels: boxes, connectors and text
# runs must stand where scale 1 puts them within one device pixel. At 1.5 a
# one-pixel line covers one device pixel or two, depending on where its edges
# round, so lines get one device pixel of play; a glyph's side bearing is
# hinted to whole pixels at 16 px and at 24 px separately, which alone moves
# a text edge by up to 1.25 device pixels, so text runs get two. Text that
# stands apart from its box's edge at scale 1 must do so at every scale.
#
# usage: scale_factor.sh VANTOREL VANTOREL_TOOL
here=$(dirname "$0")
source "$here/lib.sh"
vantorel=$1
tool=$2
outline_file="$work/scaled.vtl"

printf 'Alpha\n\t| note one\n\tBeta\n\t\t| x1 y2\n\tGamma\nDelta\n\t| last\n' >"$work/scaled.txt"
"$tool" import "$work/scaled.txt" "$outline_file" --from text
start_display

# settled_screenshot FILE [BEFORE]: the screen once it differs from the dump
# BEFORE, if given, and two dumps half a second apart are alike.
settled_screenshot() {
  changed() { xwd -root -silent -out "$1" && ! cmp -s "$1" "$2"; }
  if [ -n "${2:-}" ]; then
    wait_for 20 changed "$1" "$2" || fail "the screen did not change"
  else
    xwd -root -silent -out "$1"
  fi
  alike() {
    sleep 0.5
    xwd -root -silent -out "$1.next"
    cmp -s "$1" "$1.next" || { mv "$1.next" "$1"; return 1; }
  }
  wait_for 20 alike "$1" || fail "the screen kept changing"
  rm -f "$1.next"
}

# shoot SCALE: screenshots of the chart and of the list at SCALE; the file is
# saved as it was read, so that the next run starts alike.
shoot() {
  QT_SCALE_FACTOR=$1 start_program "$vantorel" "$outline_file"
  settled_screenshot "$work/chart-$1.xwd"
  press g
  settled_screenshot "$work/list-$1.xwd" "$work/chart-$1.xwd"
  press g
  save_and_wait "$tool" "$outline_file"
  exit_from_file_menu
}
shoot 1
shoot 2
shoot 1.5

compare() { # compare LAYOUT SCALE LINE_TOLERANCE TEXT_TOLERANCE
  python3 "$here/xwd_scale_compare.py" "$work/$1-1.xwd" "$work/$1-$2.xwd" "$2" "$3" "$4" \
    || fail "the $1 at scale $2 does not draw like scale 1"
}
compare chart 2 1 1
compare list 2 1 1
compare chart 1.5 1 2
compare list 1.5 1 2
echo "PASS: the outline at scale factors 2 and 1.5 draws like scale 1, scaled"
