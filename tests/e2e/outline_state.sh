# Steps of the end-to-end tests that follow a document's outline command by
# command: save it, read it back in a short form, and find menu entries on
# the screen. Source it after lib.sh; set tool to vantorel-tool and
# outline_file to the file the program shows.

# The saved outline in short: "L<layout> N<numbering>: ", then the items by
# title (a new item's "TitleNNN" as NNN), "r" after a reference copy, "-"
# after a folded item, a content of its own in parentheses, children in
# braces: "L0 N1: 1-(text){3} 2r". A file keeps no selection (the first item
# is selected when it is read) and its ids follow the tree: a test sees where
# the selection went by what the next command does.
brief_outline() {
  "$tool" dump "$1" | python3 -c '
import json, re, sys
doc = json.load(sys.stdin)
def name(item):
    match = re.fullmatch(r"Title0*(\d+)", item["title"])
    return match.group(1) if match else item["title"]
def content(item):
    own = item["content"] and not re.fullmatch(r"Content0*\d+", item["content"])
    return "(%s)" % item["content"] if own else ""
def show(items):
    # A reference copy keeps no folding of its own.
    return " ".join(name(i) + ("r" if i["kind"] != "instance" else "")
                    + ("" if i.get("expanded", True) else "-") + content(i)
                    + ("{" + show(i["children"]) + "}" if i["children"] else "") for i in items)
print("L%d N%d: %s" % (doc["layout"], doc["numbering"], show(doc["items"])))'
}

# Ctrl+S, then waits until the file was replaced: a save writes a new file
# whatever the document holds, so an unchanged outline is seen as well.
save_now() {
  local before
  before=$(stat -c '%i %.9Y' "$outline_file")
  xdotool key ctrl+s
  replaced() { [ "$(stat -c '%i %.9Y' "$outline_file" 2>/dev/null)" != "$before" ]; }
  wait_for 20 replaced || fail "Ctrl+S did not save $outline_file"
}

# expect WHAT OUTLINE: saves and compares the outline with OUTLINE.
expect() {
  save_now
  local actual
  actual=$(brief_outline "$outline_file") || fail "$1: the saved outline cannot be read"
  [ "$actual" = "$2" ] || fail "$1: expected \"$2\", found \"$actual\""
  echo "ok: $1: $actual"
}

# The program's windows that are shown, one id a line.
shown_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | sort; }

# open_popup KEYS...: presses the keys (or "click X Y") and waits until a
# new window of the program shows; sets popup to it and popup_x, popup_y to
# its corner on the screen.
open_popup() {
  local before
  before=$(shown_windows)
  if [ "$1" = click ]; then
    xdotool mousemove --sync "$2" "$3" click 1
  else
    xdotool key "$@"
  fi
  new_window() { comm -13 <(echo "$before") <(shown_windows) | grep -q .; }
  wait_for 10 new_window || fail "no menu opened after $*"
  popup=$(comm -13 <(echo "$before") <(shown_windows) | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$popup" | sed -n 's/^X=/popup_x=/p; s/^Y=/popup_y=/p')"
}

# Waits until no popup of the program is shown any more.
popups_closed() {
  local main_windows=$1
  closed() { [ "$(shown_windows | wc -l)" -le "$main_windows" ]; }
  wait_for 10 closed || fail "a menu stayed open"
}

# click_entry DOWNS: in the open popup, where nothing is highlighted yet,
# finds the entry that DOWNS presses of Down would highlight (separators are
# skipped), then clicks it with the pointer.
click_entry() {
  local i
  xwd -id "$popup" -silent -out "$work/plain.xwd"
  for ((i = 0; i < $1; ++i)); do
    xdotool key Down
  done
  highlighted() {
    xwd -id "$popup" -silent -out "$work/lit.xwd" && first_difference "$work/plain.xwd" "$work/lit.xwd" >"$work/lit"
  }
  wait_for 10 highlighted || fail "Down highlighted no entry of the menu"
  local x y
  read -r x y <"$work/lit"
  # The highlight's top-left corner; the entry's text lies right of and below it.
  xdotool mousemove --sync $((popup_x + x + 24)) $((popup_y + y + 6)) click 1
}
