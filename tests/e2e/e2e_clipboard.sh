#!/usr/bin/env bash
# End to end: selection, copy and paste in the program's window on a private
# virtual display, with bash as the user's shell, X's own clipboard tool
# (xclip) on the other side and the mouse and keys driven through XTEST:
#   - a drag over a line holding accented letters and box drawing sets the
#     primary selection to exactly the characters shown, and Copy
#     (Ctrl+Shift+C) puts the same text on the clipboard;
#   - Paste (Ctrl+Shift+V) of a multi-line text with an embedded ESC reaches
#     a program reading the terminal without the ESC, each line whole;
#   - a paste at bash's prompt, which asks for bracketed paste, runs once
#     Return is pressed; the middle button pastes the primary selection;
#   - a paste of a megabyte arrives whole and in order.
# Exit 77 (skipped) when Xvfb, xdotool or xclip is not installed.
#
#   e2e_clipboard.sh PROGRAM OUT_DIR
set -uo pipefail

prog=${1:?usage: e2e_clipboard.sh PROGRAM OUT_DIR}
outdir=${2:?usage: e2e_clipboard.sh PROGRAM OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$root/scripts/xvfb-lib.sh"
. "$here/e2e-lib.sh"
need_tools Xvfb xauth xdotool xwd xclip

e2e_name=e2e_clipboard

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-e2e.XXXXXX")
home=$tmp/home
prog_pid=
clip_pid=
wid=

cleanup() {
  [[ -n "$clip_pid" ]] && proc_stop "$clip_pid" 1
  proc_stop "$prog_pid" 3
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# offer SELECTION FILE: xclip owns SELECTION (clipboard or primary) with
# FILE's bytes until the next offer.
offer() {
  [[ -n "$clip_pid" ]] && proc_stop "$clip_pid" 1
  xclip -quiet -selection "$1" -i <"$2" >/dev/null 2>&1 &
  clip_pid=$!
  local i
  for ((i = 0; i < 50; i++)); do
    cmp -s "$2" <(xclip -o -selection "$1" 2>/dev/null) && return 0
    sleep 0.05
  done
  fail "xclip did not take the $1 selection"
}

# wait_same FILE WANT SECONDS: until FILE holds exactly WANT's bytes.
wait_same() {
  local i
  for ((i = 0; i < $3 * 20; i++)); do
    cmp -s "$1" "$2" && return 0
    proc_alive "$prog_pid" || fail "the program ended unexpectedly"
    sleep 0.05
  done
  return 1
}

start_local_shell '^Kestrel VRN - Connected to Local Shell$'

# Rows 0 and 1 measure the cells (10 and 30 X's), row 3 is the line to
# select: "café ╔═╗ naïve", 14 characters.
selected="café ╔═╗ naïve"
# shellcheck disable=SC2016
type_line 'clear; printf "XXXXXXXXXX\nXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n\ncaf\303\251 \342\225\224\342\225\220\342\225\227 na\303\257ve\n\n"' ||
  fail "xdotool could not type"
lines=()
for ((i = 0; i < 100; i++)); do
  mapfile -t lines < <(x11_text_lines "$wid")
  ((${#lines[@]} >= 4)) && break
  sleep 0.1
done
((${#lines[@]} >= 4)) || fail "the printed lines did not show (text lines seen: ${#lines[@]})"
read -r top0 bottom0 left0 right0 <<<"${lines[0]}"
read -r top1 _ _ right1 <<<"${lines[1]}"
span=$((right1 - right0))   # 20 cells
rowh=$((top1 - top0))
((span >= 20 && rowh >= 4)) || fail "implausible cells: 20 cells $span pixels, a row $rowh pixels"
cell_x() { echo $((left0 + $1 * span / 20 + span / 40)); }
row_y() { echo $((top0 + $1 * rowh + (bottom0 - top0) / 2)); }
say "cells of $((span / 20)) x $rowh pixels, text from ($left0, $top0)"

# Drag from the first to the last character of row 3.
y=$(row_y 3)
xdotool mousemove --window "$wid" "$(cell_x 0)" "$y" mousedown 1 \
  mousemove --window "$wid" "$(cell_x 6)" "$y" \
  mousemove --window "$wid" "$(cell_x 13)" "$y" mouseup 1 || fail "xdotool could not drag"
sleep 0.3
x11_screenshot "$wid" "$outdir/e2e_clipboard-selection.png" || fail "the screenshot could not be taken"
got=$(xclip -o -selection primary 2>/dev/null)
[[ "$got" == "$selected" ]] || fail "the primary selection holds \"$got\", not \"$selected\""
say "the drag set the primary selection to \"$got\""
printf 'stale' | xclip -selection clipboard -i 2>/dev/null
xdotool key ctrl+shift+c || fail "xdotool could not press Ctrl+Shift+C"
for ((i = 0; i < 40; i++)); do
  got=$(xclip -o -selection clipboard 2>/dev/null)
  [[ "$got" == "$selected" ]] && break
  sleep 0.05
done
[[ "$got" == "$selected" ]] || fail "Copy put \"$got\" on the clipboard, not \"$selected\""
say "Copy put \"$got\" on the clipboard"

# A program that reads the terminal gets the pasted lines as data.
type_line 'cat > $HOME/paste.txt' || fail "xdotool could not type"
printf 'line one\n\033[31mline two \303\251\n' >"$tmp/clip1"
printf 'line one\n[31mline two \303\251\n' >"$tmp/want1"
offer clipboard "$tmp/clip1"
sleep 0.3
xdotool key ctrl+shift+v && sleep 0.3 && xdotool key ctrl+d || fail "xdotool could not paste"
wait_same "$home/paste.txt" "$tmp/want1" 5 ||
  fail "the pasted lines arrived as $(od -c "$home/paste.txt" | head -5)"
say "a multi-line paste with an ESC arrived without the ESC"

# At bash's prompt (bracketed paste) the text waits for Return.
printf 'echo bracket-ok > $HOME/bracket.txt' >"$tmp/clip2"
printf 'bracket-ok\n' >"$tmp/want2"
offer clipboard "$tmp/clip2"
xdotool key ctrl+shift+v && sleep 0.5 || fail "xdotool could not paste"
[[ -e "$home/bracket.txt" ]] && fail "the pasted command ran before Return"
xdotool key Return
wait_same "$home/bracket.txt" "$tmp/want2" 5 || fail "the command pasted at the prompt did not run"
say "a paste at bash's prompt ran on Return"

printf 'echo middle-ok > $HOME/middle.txt' >"$tmp/clip3"
printf 'middle-ok\n' >"$tmp/want3"
offer primary "$tmp/clip3"
xdotool mousemove --window "$wid" "$(cell_x 5)" "$(row_y 2)" click 2 && sleep 0.3 && xdotool key Return ||
  fail "xdotool could not click"
wait_same "$home/middle.txt" "$tmp/want3" 5 || fail "the middle button did not paste the primary selection"
say "the middle button pasted the primary selection"

# A megabyte, line by line.
seq 1 140000 >"$tmp/big"
offer clipboard "$tmp/big"
type_line 'cat > $HOME/big.txt' || fail "xdotool could not type"
sleep 0.3
xdotool key ctrl+shift+v || fail "xdotool could not paste"
for ((i = 0; i < 600; i++)); do
  [[ -s "$home/big.txt" ]] && (($(stat -c %s "$home/big.txt") >= $(stat -c %s "$tmp/big"))) && break
  proc_alive "$prog_pid" || fail "the program ended during a large paste"
  sleep 0.1
done
xdotool key ctrl+d
wait_same "$home/big.txt" "$tmp/big" 10 ||
  fail "the large paste arrived as $(stat -c %s "$home/big.txt") bytes, not $(stat -c %s "$tmp/big") in order"
say "a paste of $(stat -c %s "$tmp/big") bytes arrived whole and in order"

sleep 0.5
x11_screenshot "$wid" "$outdir/e2e_clipboard.png" || fail "the screenshot could not be taken"
say "screenshot: $outdir/e2e_clipboard.png"
proc_alive "$prog_pid" || fail "the program ended before the test did"
say "PASS"
