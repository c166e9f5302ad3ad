# shellcheck shell=bash
# Shell functions for running X programs on a private virtual display:
# start and stop Xvfb, wait for a window, take a screenshot.
# Source it from bash:  . scripts/xvfb-lib.sh
#
# Every server and program is stopped by the PID these functions were given;
# nothing is looked up by name. The display number is the first free one, as
# the server itself picks it (-displayfd), so several runs may share a machine.

XVFB_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XVFB_PID=

# proc_alive PID: true while the process exists and is not a zombie.
proc_alive() {
  local pid=$1 stat
  [[ -n "$pid" ]] || return 1
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  # The state follows the command name in parentheses, which may hold spaces.
  stat=${stat##*) }
  [[ "${stat:0:1}" != Z ]]
}

# proc_stop PID [GRACE_SECONDS]: SIGTERM, then SIGKILL after the grace time;
# reaps the process when it is a child of this shell.
proc_stop() {
  local pid=$1 grace=${2:-3} i
  [[ -n "$pid" ]] || return 0
  if proc_alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < grace * 10; i++)); do
      proc_alive "$pid" || break
      sleep 0.1
    done
    if proc_alive "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

# xvfb_start DIR [WxHxD]: starts Xvfb on the first free display, with its
# authorization file and log in DIR (created, private). Exports DISPLAY and
# XAUTHORITY; sets XVFB_PID. Returns non-zero with a message when the server
# does not come up within 10 seconds.
xvfb_start() {
  local dir=$1 screen=${2:-1280x1024x24} cookie n i
  mkdir -p "$dir" && chmod 700 "$dir" || return 1
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server takes every cookie in its file whatever the display number,
  # so one entry made before the number is known is enough for it; the
  # client's entry for the real number is added once the server reports it.
  : >"$dir/Xauthority"
  xauth -q -f "$dir/Xauthority" add :0 . "$cookie" || return 1
  : >"$dir/display"
  # -noreset: without it the server resets whenever its last client leaves
  # (each xdotool or xwd call), and a program connecting at that moment may
  # be refused.
  Xvfb -displayfd 3 -auth "$dir/Xauthority" -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for ((i = 0; i < 100; i++)); do
    n=$(head -n1 "$dir/display" 2>/dev/null)
    [[ "$n" =~ ^[0-9]+$ ]] && break
    if ! proc_alive "$XVFB_PID"; then
      echo "Xvfb exited at start-up; its log:" >&2
      sed 's/^/  /' "$dir/xvfb.log" >&2
      XVFB_PID=
      return 1
    fi
    sleep 0.1
  done
  if ! [[ "$n" =~ ^[0-9]+$ ]]; then
    echo "Xvfb did not report a display within 10 s" >&2
    xvfb_stop
    return 1
  fi
  xauth -q -f "$dir/Xauthority" add ":$n" . "$cookie" || { xvfb_stop; return 1; }
  export DISPLAY=":$n" XAUTHORITY="$dir/Xauthority"
}

# xvfb_stop: stops the server started by xvfb_start.
xvfb_stop() {
  [[ -n "$XVFB_PID" ]] || return 0
  proc_stop "$XVFB_PID" 5
  XVFB_PID=
}

# x11_wait_window REGEX TIMEOUT_SECONDS [PID]: prints the id of the first
# visible window whose title matches REGEX. Fails when the time runs out or,
# with PID, as soon as that process has ended.
x11_wait_window() {
  local regex=$1 timeout=$2 pid=${3:-} i wid
  for ((i = 0; i < timeout * 10; i++)); do
    wid=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1)
    if [[ -n "$wid" ]]; then
      echo "$wid"
      return 0
    fi
    if [[ -n "$pid" ]] && ! proc_alive "$pid"; then
      return 1
    fi
    sleep 0.1
  done
  return 1
}

# x11_window_title WID: the window's current title.
x11_window_title() {
  xdotool getwindowname "$1" 2>/dev/null
}

# x11_screenshot WID|root OUT.png: the window's contents (or the whole
# screen) as a PNG.
x11_screenshot() {
  local target=$1 out=$2 tmp rc=0
  tmp=$(mktemp "${TMPDIR:-/tmp}/shot.XXXXXX.xwd") || return 1
  if [[ "$target" == root ]]; then
    xwd -silent -root >"$tmp" || rc=1
  else
    xwd -silent -nobdrs -id "$target" >"$tmp" || rc=1
  fi
  if ((rc == 0)); then
    /usr/bin/python3 "$XVFB_LIB_DIR/xwd2png.py" "$tmp" "$out" || rc=1
  fi
  rm -f "$tmp"
  return $rc
}

# x11_text_lines WID: the lines of text on the window's terminal area, one
# "top bottom left right" per line (see xwd2png.py --lines).
x11_text_lines() {
  local tmp rc=0
  tmp=$(mktemp "${TMPDIR:-/tmp}/shot.XXXXXX.xwd") || return 1
  xwd -silent -nobdrs -id "$1" >"$tmp" && /usr/bin/python3 "$XVFB_LIB_DIR/xwd2png.py" --lines "$tmp" || rc=1
  rm -f "$tmp"
  return $rc
}
