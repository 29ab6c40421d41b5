# Shared steps of the end-to-end tests that use the pointer: where the
# outline stands on the screen, where an item is drawn, and dragging. Source
# it after lib.sh; set tool to vantorel-tool and outline_file to the file the
# program shows (saved, so that the tool lays it out as the program does).

# screenshot FILE: the whole screen as an X window dump.
screenshot() { xwd -root -silent -out "$1"; }

# The screen point where two dumps first differ, top-most then left-most.
first_difference() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys

def load(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bytes_per_line, ncolors = fields[12], fields[19]
    start = header_size + 12 * ncolors
    return width, height, bytes_per_line, data[start:start + bytes_per_line * height]

w, h, bpl, a = load(sys.argv[1])
_, _, _, b = load(sys.argv[2])
bpp = bpl // w
top = left = None
for y in range(h):
    ra, rb = a[y * bpl:(y + 1) * bpl], b[y * bpl:(y + 1) * bpl]
    if ra == rb:
        continue
    x = next(i for i in range(len(ra)) if ra[i] != rb[i]) // bpp
    if top is None:
        top = y
    left = x if left is None else min(left, x)
if top is None:
    sys.exit(1)
print(left, top)
EOF
}

# layout FILE LAYOUT: every item's rectangles, measured as the program
# measures them.
layout() {
  "$tool" layout "$1" --layout "$2" --metrics font
}

# centre FILE LAYOUT ID PART: the document point at the middle of one part
# (title, content, marker) of an item.
centre() {
  layout "$1" "$2" | python3 -c '
import json, sys
item = next(i for i in json.load(sys.stdin)["items"] if i["id"] == int(sys.argv[1]))
l, t, r, b = item[sys.argv[2]]
print((l + r) // 2, (t + b) // 2)' "$3" "$4"
}

# The outline as titles, children in brackets.
outline() {
  "$tool" dump "$1" | python3 -c '
import json, sys
def show(items):
    return " ".join(i["title"] + ("[" + show(i["children"]) + "]" if i["children"] else "") for i in items)
print(show(json.load(sys.stdin)["items"]))'
}

# drag X0 Y0 X1 Y1 (screen): press, move in steps while the drag timer
# follows, release.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove --sync $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 ))
  sleep 0.3
  xdotool mousemove --sync "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}

# skip_without_font_layout FILE: ends the test as skipped (status 77) when
# the tool cannot lay FILE out with the program's font.
skip_without_font_layout() {
  if ! layout "$1" chart >/dev/null 2>&1; then
    echo "SKIP: vantorel-tool cannot lay an outline out with the program's font (layout --metrics font)"
    exit 77
  fi
}

# Where the outline's top-left corner is on the screen: with the first item
# selected the view is scrolled to the left, the chart's first box starts at
# that corner, and switching to list layout changes the picture from that
# very pixel on. Two switches leave the chart as it was.
changed() {
  screenshot "$work/list.xwd"
  first_difference "$work/chart.xwd" "$work/list.xwd" >"$work/origin"
}
find_origin() {
  press Home
  sleep 0.3
  screenshot "$work/chart.xwd"
  press g
  wait_for 10 changed || fail "switching the layout changed nothing on the screen"
  read -r ox oy <"$work/origin"
  press g
}

at() { # at LAYOUT ID PART -> screen x y
  local x y
  read -r x y < <(centre "$outline_file" "$1" "$2" "$3")
  echo $((ox + x)) $((oy + y))
}
