#!/usr/bin/env bash
# End to end: the program on a private virtual display with a fresh home
# directory and bash as the user's shell, driven through the keyboard the
# way a user drives it:
#   - the window reaches "Kestrel VRN - Connected to Local Shell" and the
#     configuration directory is created on first run;
#   - a typed command runs in the shell (its output lands in a file);
#   - the pseudo-terminal's size (`stty size`): the session's own at start;
#     unchanged when the window grows, as the font scales to fit; and, in
#     extend mode (Edit menu), following the window: larger when it grows
#     (never smaller, at least one dimension larger);
#   - Ctrl+C interrupts a busy foreground program within a second and the
#     shell takes commands again;
#   - a screenshot of the end state is left in OUT_DIR.
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
#
#   e2e_local_shell.sh PROGRAM OUT_DIR
set -uo pipefail

prog=${1:?usage: e2e_local_shell.sh PROGRAM OUT_DIR}
outdir=${2:?usage: e2e_local_shell.sh PROGRAM OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
title='Kestrel VRN - Connected to Local Shell'

. "$root/scripts/xvfb-lib.sh"
. "$here/e2e-lib.sh"
need_tools Xvfb xauth xdotool xwd
if [[ ! -x "$prog" ]]; then
  echo "e2e: FAIL: $prog is not an executable" >&2
  exit 1
fi

e2e_name=e2e_local_shell

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-e2e.XXXXXX")
home=$tmp/home
prog_pid=
shell_pid=
yes_pid=
wid=

cleanup() {
  proc_stop "$prog_pid" 3
  # Closing the pseudo-terminal hangs the shell up; whatever is left of
  # what this test started is stopped by its own PID.
  [[ -n "$yes_pid" ]] && proc_stop "$yes_pid" 1
  [[ -n "$shell_pid" ]] && proc_stop "$shell_pid" 1
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# now_ms: milliseconds on the wall clock, without starting a process.
now_ms() {
  local us=${EPOCHREALTIME//[.,]/}
  echo $((us / 1000))
}

# descendant PID NAME: the PID of a process called NAME below PID (from
# /proc, as procps may not be installed).
descendant() {
  local top=$1 name=$2 f stat pid ppid q
  local -A parent comm
  for f in /proc/[0-9]*/stat; do
    { stat=$(<"$f"); } 2>/dev/null || continue
    pid=${stat%% *}
    comm[$pid]=${stat#*(}
    comm[$pid]=${comm[$pid]%)*}
    # The command name may hold spaces; the fields after it are fixed.
    read -r _ ppid _ <<<"${stat##*) }"
    parent[$pid]=$ppid
  done
  for pid in "${!comm[@]}"; do
    [[ "${comm[$pid]}" == "$name" ]] || continue
    for ((q = ${parent[$pid]:-0}; q > 1; q = ${parent[$q]:-0})); do
      if ((q == top)); then
        echo "$pid"
        return 0
      fi
    done
  done
  return 1
}

# grow_window DX DY: makes the window DX pixels wider and DY higher.
grow_window() {
  # shellcheck disable=SC2034  # all set by the eval, WIDTH and HEIGHT used
  local w h WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  w=$WIDTH h=$HEIGHT
  timeout 5 xdotool windowsize --sync "$wid" $((w + $1)) $((h + $2)) ||
    fail "could not resize the window to $((w + $1))x$((h + $2))"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  say "window resized from ${w}x$h to ${WIDTH}x$HEIGHT pixels"
}

# stty_size NAME: types `stty size > $HOME/NAME` and waits for the answer.
stty_size() {
  rm -f "$home/$1"
  type_line "stty size > \$HOME/$1" || fail "xdotool could not type"
  wait_file "$home/$1" '^[0-9]+ [0-9]+$' 5 || fail "\`stty size\` wrote nothing to $home/$1 within 5 s"
}

# At the screen's corner the window stays whole on the screen as it grows
# below.
start_local_shell "^${title}\$"
[[ -d "$home/.Kestrel-VRN" ]] || fail "the configuration directory $home/.Kestrel-VRN was not created"

# shellcheck disable=SC2016  # $HOME is for the shell in the terminal
type_line 'echo kestrel-ok > $HOME/typed.txt' || fail "xdotool could not type"
wait_file "$home/typed.txt" '^kestrel-ok$' 10 ||
  fail "the typed command did not run: $home/typed.txt holds \"$(cat "$home/typed.txt" 2>/dev/null)\""
say "typed command ran"
shell_pid=$(descendant "$prog_pid" bash)

stty_size size1.txt
read -r rows1 cols1 <"$home/size1.txt"
say "stty size at start: $rows1 rows, $cols1 columns$([[ "$rows1 $cols1" == "25 80" ]] && echo " (the default session)")"
((rows1 >= 2 && rows1 <= 500 && cols1 >= 10 && cols1 <= 1000)) || fail "implausible terminal size $rows1 x $cols1"

# The session's screen keeps its lines and columns and the font scales with
# the window, until extend mode (Edit menu; Ctrl+E is the shell's while the
# terminal has the focus) lets lines and columns
# follow the window instead.
grow_window 120 60
sleep 0.5
stty_size size2.txt
read -r rows2 cols2 <"$home/size2.txt"
[[ "$rows2 $cols2" == "$rows1 $cols1" ]] ||
  fail "with the font scaling to the window, stty size changed from $rows1 $cols1 to $rows2 $cols2"
say "stty size after the resize, font scaled: $rows2 rows, $cols2 columns"

xdotool key alt+e && sleep 0.3 && xdotool key e || fail "xdotool could not open the Edit menu"
sleep 0.5
stty_size size3.txt
read -r rows3 cols3 <"$home/size3.txt"
say "stty size in extend mode: $rows3 rows, $cols3 columns"

grow_window 200 120
grown=no
for _ in 1 2 3 4; do
  sleep 0.5
  stty_size size4.txt
  read -r rows4 cols4 <"$home/size4.txt"
  if ((rows4 >= rows3 && cols4 >= cols3 && (rows4 > rows3 || cols4 > cols3))); then
    grown=yes
    break
  fi
done
[[ $grown == yes ]] ||
  fail "in extend mode the window grew but stty size is $rows4 $cols4 (was $rows3 $cols3)"
say "stty size after the resize in extend mode: $rows4 rows, $cols4 columns"

type_line 'yes > /dev/null' || fail "xdotool could not type"
for ((i = 0; i < 60; i++)); do
  yes_pid=$(descendant "$prog_pid" yes)
  [[ -n "$yes_pid" ]] && break
  sleep 0.05
done
[[ -n "$yes_pid" ]] || fail "\`yes\` did not start in the shell within 3 s"
sleep 0.3
t0=$(now_ms)
xdotool key ctrl+c || fail "xdotool could not press Ctrl+C"
while proc_alive "$yes_pid"; do
  (($(now_ms) - t0 <= 1000)) || fail "Ctrl+C did not interrupt \`yes\` within 1 s"
  sleep 0.01
done
say "Ctrl+C ended \`yes\` after $(($(now_ms) - t0)) ms or less"
yes_pid=
# shellcheck disable=SC2016  # $HOME is for the shell in the terminal
type_line 'echo after > $HOME/after.txt' || fail "xdotool could not type"
wait_file "$home/after.txt" '^after$' 5 || fail "the shell took no command after Ctrl+C"
say "the shell runs commands after Ctrl+C"

# Let the last echo and prompt be painted before the picture.
sleep 0.5
x11_screenshot "$wid" "$outdir/e2e_local_shell.png" || fail "the screenshot could not be taken"
say "screenshot: $outdir/e2e_local_shell.png"
proc_alive "$prog_pid" || fail "the program ended before the test did"
say "PASS"
