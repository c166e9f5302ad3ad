#!/usr/bin/env bash
# End to end, 3270, with the program on a private Xvfb and sessions from a
# session file (emulate=25):
# 1. hercules serves its console on 127.0.0.1: the session must show the
#    host's logo screen (TN3270). The screen's text is read back through the
#    program's own selection and Copy (xclip); a screenshot is kept.
# 2. a scripted TN3270E host (tests/tn3270/tn3270_host.py) sends a log-in
#    panel; typing a name and Return must send the AID, the cursor and the
#    field in EBCDIC, the host's answer must show, and F3 and Pause must
#    send PF3 and Clear.
# 3. the same host with a log-in macro named in the session (autologin):
#    the macro waits for the panel's screen hash, then types the name and
#    Enter by itself.
# 4. a macro recorded from the Macro menu while typing a name and a
#    password (into the non-display field) holds no password, and played
#    back as the log-in macro of a new session it types the name again.
# 5. a session with a key map file of its own (keymap3270) where F3's
#    sequence means Enter; when the host hangs up, the tab says
#    Disconnected and keeps the screen.
#
#   e2e_tn3270.sh PROGRAM OUT_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool, xclip or hercules is not installed.
set -uo pipefail

prog=${1:?usage: e2e_tn3270.sh PROGRAM OUT_DIR}
outdir=${2:?usage: e2e_tn3270.sh PROGRAM OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$root/scripts/xvfb-lib.sh"
. "$here/e2e-lib.sh"
need_tools Xvfb xauth xdotool xwd xclip hercules
e2e_name=e2e_tn3270

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-3270.XXXXXX")
home=$tmp/home
server_pid=
prog_pid=
wid=

cleanup() {
  proc_stop "$prog_pid" 3
  proc_stop "$server_pid" 3
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$outdir" "$home/.Kestrel-VRN" "$tmp/runtime" "$tmp/herc"
chmod 700 "$home" "$tmp/runtime"
xvfb_start "$tmp/x" 1280x1024x24 || fail "could not start Xvfb"

# hercules, never IPLed, answers a 3270 client with its logo screen.
port=$(free_port)
cat >"$tmp/herc/hercules.cnf" <<CONF
CPUSERIAL 000611
CPUMODEL  3090
MAINSIZE  2
NUMCPU    1
ARCHMODE  S/370
CNSLPORT  127.0.0.1:$port
0010      3270
CONF
(cd "$tmp/herc" && exec hercules -d -f hercules.cnf </dev/null >hercules.log 2>&1) &
server_pid=$!
wait_port "$port" || fail "hercules did not listen on port $port: $(tail -3 "$tmp/herc/hercules.log")"

{
  echo "[(null)]"
  printf '%s\n' emulate=25 em3270idx=0 TE3270EnExAtt=1 commtype=1 node=127.0.0.1 "port=$port" default=1
} >"$home/.Kestrel-VRN/default.kcf"

start_3270_program() {
  env -i HOME="$home" USER=tester LOGNAME=tester PATH=/usr/local/bin:/usr/bin:/bin SHELL=/bin/sh \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$home/.config" RDROOT="${RDROOT:-$root}" \
    "$prog" >"$tmp/program.log" 2>&1 &
  prog_pid=$!
  wid=$(x11_wait_window "^Kestrel VRN - Connected to " 20 "$prog_pid") || fail "the 3270 session did not connect: $(tail -5 "$tmp/program.log") $(tail -5 "$tmp/host.log" 2>/dev/null)"
  timeout 5 xdotool windowmove --sync "$wid" 0 0 || true
  timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the main window"
  say "window $wid: \"$(x11_window_title "$wid")\""
}

# copy_screen TEXT: selects the window's text with the mouse and copies it
# (Ctrl+Shift+C) until the copy holds TEXT (15 s); prints the copy.
copy_screen() {
  local i screen geometry WIDTH HEIGHT
  for ((i = 0; i < 30; i++)); do
    sleep 0.5
    geometry=$(xdotool getwindowgeometry --shell "$wid") || return 1
    eval "$geometry"
    xdotool mousemove --window "$wid" 12 30 mousedown 1 mousemove --window "$wid" $((WIDTH - 20)) \
      $((HEIGHT - 60)) mouseup 1 >/dev/null || return 1
    xdotool key ctrl+shift+c
    sleep 0.3
    screen=$(xclip -o -selection clipboard 2>/dev/null)
    printf "%s\n" "$screen" >"$tmp/copied.txt"
    if [[ "$screen" == *"$1"* ]]; then
      printf "%s\n" "$screen"
      return 0
    fi
  done
  return 1
}

# host_said REGEX SECONDS: until a line of the scripted host's log matches.
host_said() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    grep -qE "$1" "$tmp/host.log" 2>/dev/null && return 0
    proc_alive "$server_pid" || return 1
    sleep 0.05
  done
  return 1
}

# start_host KEY=VALUE...: the scripted TN3270E host with the panel and the
# answer, and a session file for it with the settings given.
start_host() {
  port=$(free_port)
  rm -f "$tmp/replies.bin"
  /usr/bin/python3 "$root/tests/tn3270/tn3270_host.py" --port "$port" --tn3270e --unlock --timeout 60 \
    --replies "$tmp/replies.bin" "$tmp/panel.bin" "$tmp/answer.bin" >"$tmp/host.log" 2>&1 &
  server_pid=$!
  # It takes one client: its "port" line, not a test connection, tells it
  # listens.
  host_said '^port ' 10 || fail "the scripted host did not listen: $(tail -3 "$tmp/host.log")"
  {
    echo "[(null)]"
    printf '%s\n' emulate=25 em3270idx=0 TE3270EnExAtt=1 commtype=1 node=127.0.0.1 "port=$port" default=1 "$@"
  } >"$home/.Kestrel-VRN/default.kcf"
}

# stop_both: the program and the host.
stop_both() {
  proc_stop "$prog_pid" 3
  prog_pid=
  proc_stop "$server_pid" 3
  server_pid=
}

start_3270_program
screen=$(copy_screen MAINFRAME)
[[ "$screen" == *"Hercules Version"* && "$screen" == *"MAINFRAME"* ]] ||
  fail "the host's logo screen did not show; copied text: $(cat "$tmp/copied.txt")"
say "the logo screen shows: $(grep -m1 -o 'Hercules Version *: *[0-9.]*' <<<"$screen")"
xdotool mousemove --window "$wid" 12 30 click 1  # ends the selection
sleep 0.5
x11_screenshot "$wid" "$outdir/e2e_tn3270-hercules.png" || fail "the screenshot could not be taken"
say "screenshot: $outdir/e2e_tn3270-hercules.png"
stop_both

# ---- A scripted TN3270E host that answers --------------------------------------
/usr/bin/python3 - "$tmp" <<'PY' || fail "could not write the host's records"
import sys
d = sys.argv[1]
code = [0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
        0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
        0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F]
sba = lambda a: bytes([0x11, code[a >> 6], code[a & 63]])
e = lambda t: t.encode("cp037")
header = bytes(5)
# USER: an input field at 106; PASSWORD: a non-display input field at 131.
panel = (header + bytes([0xF5, 0xC3]) + sba(80) + bytes([0x1D, 0x60]) + e("KESTREL TEST HOST  USER:")
         + bytes([0x1D, 0xC0]) + bytes([0x13]) + sba(120) + bytes([0x1D, 0x60]) + e("PASSWORD:")
         + bytes([0x1D, 0x4C]) + sba(150) + bytes([0x1D, 0x60]))
answer = header + bytes([0xF5, 0xC3]) + sba(160) + e("HELLO JOE, THE HOST HEARD YOU")
for name, rec in (("panel.bin", panel), ("answer.bin", answer)):
    with open(f"{d}/{name}", "wb") as f:
        f.write(rec.replace(b"\xff", b"\xff\xff") + b"\xff\xef")
PY
start_host
start_3270_program
grep -q '^terminal-type IBM-3278-2-E' "$tmp/host.log" || fail "the host saw no TN3270E device type: $(cat "$tmp/host.log")"
xdotool type --delay 20 -- joe && xdotool key Return || fail "xdotool could not type"
host_said '^reply 1 ' 10 || fail "the host received no record after Return: $(cat "$tmp/host.log")"
# 00 00 00 00 00 (TN3270E header), 7D (Enter), the cursor after "joe"
# (position 109: C1 6D), SBA to the field (106: C1 6A), "joe" in EBCDIC,
# IAC EOR.
want="0000000000 7dc16d11c16a919685ffef"
want=${want// /}
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
[[ "$got" == "$want" ]] || fail "Enter sent $got, not $want"
say "Enter sent the TN3270E record $got"
screen=$(copy_screen 'HEARD YOU') || fail "the host's answer did not show; copied text: $(cat "$tmp/copied.txt")"
say "the host's answer shows"
xdotool mousemove --window "$wid" 12 30 click 1
x11_screenshot "$wid" "$outdir/e2e_tn3270-answer.png" || fail "the screenshot could not be taken"
say "screenshot: $outdir/e2e_tn3270-answer.png"
xdotool key F3 || fail "xdotool could not press F3"
host_said '^reply 2 ' 10 || fail "the host received no record after F3"
xdotool key Pause || fail "xdotool could not press Pause"
host_said '^reply 3 ' 10 || fail "the host received no record after Pause (Clear)"
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
[[ "$got" == *"ffef0000000000f3"* && "$got" == *"ffef00000000006dffef" ]] ||
  fail "F3 and Pause did not send PF3 and Clear: $got"
say "F3 sent PF3 (F3) and Pause sent Clear (6D)"
stop_both

# ---- The log-in macro -------------------------------------------------------------
# The panel's field attributes are at 80, 105, 120, 130 and 150: the screen
# hash is the MD5 of "0 80", "1 105", "2 120", "3 130", "4 150". The keys
# are the codes the window gives for "j", "o", "e" (characters 512 and up)
# and Return (13).
hash=$(printf '0 801 1052 1203 1304 150' | md5sum | cut -c1-32)
mkdir -p -m 700 "$home/.Kestrel-VRN/macros"
(
  umask 077
  printf 'T Log in\nH 127.0.0.1\nE IBM-3278-2-E\nh %s\nk 618 (?)\nk 623 (?)\nk 613 (?)\nk 13 (?)\n\n' "$hash" \
    >"$home/.Kestrel-VRN/macros/login.ksmacro"
)
start_host autologin=1 autologinMacroHash=login.ksmacro
start_3270_program
host_said '^reply 1 ' 10 || fail "the log-in macro sent nothing: $(cat "$tmp/host.log")"
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
[[ "$got" == "$want" ]] || fail "the log-in macro sent $got, not $want"
copy_screen 'HEARD YOU' >/dev/null || fail "the host's answer to the macro did not show"
say "the log-in macro typed the name and Enter: $got"
stop_both

# ---- Recording a macro ----------------------------------------------------------------
start_host
start_3270_program
copy_screen 'PASSWORD' >/dev/null || fail "the panel did not show"
xdotool mousemove --window "$wid" 12 30 click 1
xdotool key --delay 100 alt+m r || fail "could not open the Macro menu"
box=$(dialog '^Record Macro$') || fail "no Record Macro dialog appeared"
xdotool key ctrl+a && xdotool type --delay 20 -- "Log in joe" && xdotool key Return || fail "could not name the macro"
timeout 5 xdotool windowfocus --sync "$wid" || true
sleep 0.5
# The clicks above moved the cursor; Home (recorded too) goes to the user
# field.
xdotool key Home && xdotool type --delay 20 -- joe && xdotool key Tab &&
  xdotool type --delay 20 -- s3cret && xdotool key Return || fail "xdotool could not type"
host_said '^reply 1 ' 10 || fail "the host received nothing while recording"
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
[[ "$got" == *11c16a919685* && "$got" == *11c2c3a2f3839985a3* ]] ||
  fail "the host did not get the name and the password in their fields: $got"
copy_screen 'HEARD YOU' >/dev/null || fail "the host's answer did not show while recording"
xdotool mousemove --window "$wid" 12 30 click 1
xdotool key --delay 100 alt+m s || fail "could not stop the recording"
sleep 0.5
recorded=$(ls -t "$home/.Kestrel-VRN/macros/"*.ksmacro 2>/dev/null | grep -v /login.ksmacro | head -1)
[[ -n "$recorded" ]] || fail "no macro file was recorded"
say "recorded $(basename "$recorded"):"
sed 's/^/e2e:   /' "$recorded"
[[ "$(stat -c %a "$recorded")" == 600 ]] || fail "the macro file is not private: $(stat -c %a "$recorded")"
grep -q 's3cret' "$recorded" && fail "the macro file holds the password"
grep -qx 'p' "$recorded" || fail "the macro file has no password reference"
grep -q '^T Log in joe$' "$recorded" || fail "the macro file has not its title"
stop_both

# Played back as a new session's log-in macro: the name and Enter go again;
# no password store answers here, so the password is left out.
start_host autologin=1 "autologinMacroHash=$(basename "$recorded")"
start_3270_program
host_said '^reply 1 ' 10 || fail "the recorded macro sent nothing: $(cat "$tmp/host.log")"
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
# The name in the user field (SBA 106), nothing in the password field.
[[ "$got" == *11c16a919685ffef && "$got" != *11c2c3* ]] || fail "the recorded macro did not type the name: $got"
copy_screen 'HEARD YOU' >/dev/null || fail "the recorded macro did not reach the host's answer"
say "the recorded macro played back: $got"
stop_both

# ---- A key map of the session's own; the host hangs up ---------------------------------
printf '# F3 sends ESC 3; here it is Enter.\nmine { enter = %s; clear = %s; }\n' "'\\E3'" "'^z'" \
  >"$home/.Kestrel-VRN/mine.km"
start_host keymap3270=mine.km keymap3270Entry=mine
start_3270_program
copy_screen 'PASSWORD' >/dev/null || fail "the panel did not show"
xdotool key F3 || fail "xdotool could not press F3"
host_said '^reply 1 ' 10 || fail "F3 sent nothing with the session's key map"
got=$(od -An -tx1 -v "$tmp/replies.bin" | tr -d ' \n')
[[ "$got" == 00000000007d* ]] || fail "F3 did not send Enter through the session's key map: $got"
say "the session's key map made F3 send Enter: $got"
copy_screen 'HEARD YOU' >/dev/null || fail "the host's answer did not show"
proc_stop "$server_pid" 3
server_pid=
x11_wait_window '^Kestrel VRN - Disconnected' 10 "$prog_pid" >/dev/null || fail "the tab did not say Disconnected"
copy_screen 'HEARD YOU' >/dev/null || fail "the screen was not kept after the host hung up"
say "the host hung up: the tab says Disconnected and keeps the screen"
say "PASS"
