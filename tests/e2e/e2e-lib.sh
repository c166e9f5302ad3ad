# shellcheck shell=bash
# What the end-to-end scripts share: messages, failing with a screenshot,
# waiting for a file the remote or local shell writes, typing a line.
# The script sets e2e_name, outdir, tmp, and later prog_pid and wid.

say() { echo "e2e: $*"; }

# need_tools TOOL...: the test is skipped (exit 77) unless every tool is
# installed.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "e2e: SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

# need_test_account: the servers' throw-away account (tests/peers/testuser.sh)
# needs root and a private mount namespace; the test is skipped without.
need_test_account() {
  if [[ $(id -u) -ne 0 ]] || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "e2e: SKIP: the servers' test account needs root and a private mount namespace"
    exit 77
  fi
}

fail() {
  echo "e2e: FAIL: $*" >&2
  if [[ -n "${wid:-}" ]] && x11_screenshot "$wid" "$outdir/$e2e_name-failed.png" 2>/dev/null; then
    echo "e2e: screenshot of the failure: $outdir/$e2e_name-failed.png" >&2
  fi
  if [[ -s "$tmp/program.log" ]]; then
    echo "e2e: the program's last output:" >&2
    tail -n 30 "$tmp/program.log" | sed 's/^/  /' >&2
  fi
  exit 1
}

# wait_file FILE REGEX SECONDS: until FILE's content matches REGEX. The
# shell creates the file before the command writes, so the content counts.
wait_file() {
  local file=$1 regex=$2 limit=$3 i
  for ((i = 0; i < limit * 20; i++)); do
    [[ -f "$file" && "$(cat "$file")" =~ $regex ]] && return 0
    proc_alive "$prog_pid" || fail "the program ended unexpectedly"
    sleep 0.05
  done
  return 1
}

# type_line TEXT: types TEXT and Return into the focused window, through the
# XTEST extension as real key presses.
type_line() {
  xdotool type --delay 12 -- "$1" && xdotool key Return
}

# start_local_shell TITLE: a quiet, predictable interactive bash (short
# prompt, no history file) as the user's shell in $home, the program on a
# private display, its window titled TITLE (a regular expression) focused at
# the screen's corner. Sets prog_pid and wid.
start_local_shell() {
  local title=$1 status
  mkdir -p "$outdir" "$home" "$tmp/runtime"
  chmod 700 "$home" "$tmp/runtime"
  printf '%s\n' "PS1='\$ '" 'PROMPT_COMMAND=' 'unset HISTFILE' >"$home/.bashrc"
  xvfb_start "$tmp/x" 1280x1024x24 || fail "could not start Xvfb"
  say "display $DISPLAY, home $home"
  env -i HOME="$home" USER="${USER:-$(id -un)}" LOGNAME="${USER:-$(id -un)}" \
    PATH=/usr/local/bin:/usr/bin:/bin SHELL=/bin/bash LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$home/.config" \
    RDROOT="${RDROOT:-$root}" \
    "$prog" >"$tmp/program.log" 2>&1 &
  prog_pid=$!
  if ! wid=$(x11_wait_window "$title" 20 "$prog_pid"); then
    if ! proc_alive "$prog_pid"; then
      status=0
      wait "$prog_pid" || status=$?
      prog_pid=
      fail "the program ended (exit status $status) before its window said \"$title\""
    fi
    fail "no window titled \"$title\" within 20 s"
  fi
  say "window $wid: \"$(x11_window_title "$wid")\""
  # No window manager runs here: the window gets the keyboard focus directly.
  timeout 5 xdotool windowfocus --sync "$wid" || fail "could not give the window the keyboard focus"
  timeout 5 xdotool windowmove --sync "$wid" 0 0 || fail "could not move the window"
}

# dialog REGEX: the id of the program's visible window, other than the main
# one, whose title matches REGEX (10 s), focused for typing (no window
# manager runs here to do that).
dialog() {
  local i d
  for ((i = 0; i < 100; i++)); do
    for d in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
      [[ "$d" != "$wid" && "$(x11_window_title "$d")" =~ $1 ]] || continue
      timeout 5 xdotool windowfocus --sync "$d" >/dev/null 2>&1 || true
      echo "$d"
      return 0
    done
    proc_alive "$prog_pid" || return 1
    sleep 0.1
  done
  return 1
}

# free_port: a TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# wait_port PORT: until something accepts connections there (10 s, less
# when the server, server_pid, ends first).
wait_port() {
  local i
  for ((i = 0; i < 100; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    proc_alive "$server_pid" || return 1
    sleep 0.1
  done
  return 1
}
