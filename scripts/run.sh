#!/usr/bin/env bash
# `make run`: starts the terminal. With a display it simply runs there.
# Without one it starts a private Xvfb, runs the program in it with the
# user's own shell and home directory, waits until the local shell is
# connected and its prompt is on the screen, saves a screenshot, prints
# where, and stops the program and the server again.
#
#   scripts/run.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
prog=$build/bin/kestrel-vrn
title='Kestrel VRN - Connected to Local Shell'
limit=20

if [[ ! -x "$prog" ]]; then
  echo "run: $prog is not built (make build)" >&2
  exit 1
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$prog"
fi

for tool in Xvfb xauth xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "run: no display (DISPLAY is unset) and $tool is missing to make one; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done

. "$root/scripts/xvfb-lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-run.XXXXXX")
prog_pid=
cleanup() {
  proc_stop "$prog_pid" 3
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "run: $*" >&2
  if [[ -s "$work/program.log" ]]; then
    echo "run: the program's last output:" >&2
    tail -n 20 "$work/program.log" | sed 's/^/  /' >&2
  fi
  exit 1
}

xvfb_start "$work/x" 1280x1024x24 || fail "could not start a virtual display (Xvfb)"
echo "run: no display; running kestrel-vrn on the virtual display $DISPLAY"

# The virtual display is X11 whatever the user's session prefers.
QT_QPA_PLATFORM=xcb "$prog" >"$work/program.log" 2>&1 &
prog_pid=$!
started=$SECONDS

if ! wid=$(x11_wait_window "^${title}\$" "$limit" "$prog_pid"); then
  if ! proc_alive "$prog_pid"; then
    status=0
    wait "$prog_pid" || status=$?
    prog_pid=
    fail "kestrel-vrn ended (exit status $status) before its window said \"$title\""
  fi
  seen=$(xdotool search --pid "$prog_pid" --name . 2>/dev/null | while read -r w; do
    printf ' "%s"' "$(x11_window_title "$w")"
  done)
  fail "no window titled \"$title\" within $limit s (windows of the program:${seen:- none})"
fi

# The banner is on the screen before the shell has started; the prompt is
# the next line of text below it. Until then only the caret shows there.
prompt=no
while ((SECONDS - started < limit)); do
  lines=$(x11_text_lines "$wid" | wc -l) || lines=0
  if ((lines >= 2)); then
    prompt=yes
    break
  fi
  proc_alive "$prog_pid" || fail "kestrel-vrn ended while the shell was starting"
  sleep 0.25
done
# Let the batch that brought the prompt finish painting.
sleep 0.3

shots="$(cd "$build" && pwd)/screenshots"
mkdir -p "$shots"
png="$shots/kestrel-vrn-$(date +%Y%m%d-%H%M%S).png"
x11_screenshot "$wid" "$png" || fail "the screenshot could not be taken"

if [[ $prompt != yes ]]; then
  echo "run: screenshot: $png" >&2
  fail "the window is connected but no shell prompt appeared within $limit s"
fi
echo "run: kestrel-vrn connected to the local shell; screenshot: $png"
