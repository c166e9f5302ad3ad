#!/usr/bin/env bash
# End to end: logging in to a real SSH server and a real Telnet server on
# this machine from the window, the way a new user does it:
#   - OpenSSH's sshd: the unknown host key is accepted in its question box
#     and the password typed into the password box; the remote shell runs a
#     typed command and reports the terminal type and size;
#   - inetutils telnetd: the login and password typed at the host's own
#     prompts; the same checks.
# Both servers run on 127.0.0.1 with their own configuration, for a
# throw-away account that exists only in their mount namespace
# (tests/peers/testuser.sh). A screenshot of each logged-in window is left
# in OUT_DIR. Exit 77 (skipped) without Xvfb, xdotool, the servers or root.
#
#   e2e_network_login.sh PROGRAM OUT_DIR
set -uo pipefail

prog=${1:?usage: e2e_network_login.sh PROGRAM OUT_DIR}
outdir=${2:?usage: e2e_network_login.sh PROGRAM OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$root/scripts/xvfb-lib.sh"
. "$here/e2e-lib.sh"
need_tools Xvfb xauth xdotool xwd ssh-keygen openssl unshare /usr/sbin/sshd /usr/sbin/telnetd
need_test_account
e2e_name=e2e_network_login

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-net.XXXXXX")
chmod 755 "$tmp"  # the test account must reach its home below
home=$tmp/home
user=kvtest
password="pw-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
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

# session KEY=VALUE...: the default session file of the fresh home.
session() {
  local kv
  mkdir -p "$home/.Kestrel-VRN"
  {
    echo "[(null)]"
    printf '%s\n' emulate=11 lines=25 col=80 MBMode=1 colorfg0=8 colorbg0=1 CursorColor=8 default=1
    for kv in "$@"; do echo "$kv"; done
  } >"$home/.Kestrel-VRN/default.kcf"
}

# start_program: the program with the fresh home; sets prog_pid and wid
# once the main window shows.
start_program() {
  env -i HOME="$home" USER=tester LOGNAME=tester PATH=/usr/local/bin:/usr/bin:/bin SHELL=/bin/sh \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$home/.config" RDROOT="${RDROOT:-$root}" \
    "$prog" >"$tmp/program.log" 2>&1 &
  prog_pid=$!
  wid=$(x11_wait_window '^Kestrel VRN - ' 20 "$prog_pid") || fail "no main window within 20 s"
  timeout 5 xdotool windowmove --sync "$wid" 0 0 || true
}

focus_main() {
  timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the main window"
}

# remote_checks NAME: a typed command in the remote shell writes the
# terminal type and size to the account's home; checks and screenshot.
remote_checks() {
  local name=$1 out="$tmp/u/home/$1.txt"
  # shellcheck disable=SC2016  # for the remote shell
  type_line 'echo "$TERM $(stty size)" > $HOME/'"$name"'.txt; echo logged-in-'"$name" ||
    fail "xdotool could not type"
  wait_file "$out" '^linux 25 80$' 15 ||
    fail "$name: the remote shell wrote \"$(cat "$out" 2>/dev/null)\" (want \"linux 25 80\")"
  say "$name: remote shell reports TERM and size: $(cat "$out")"
  sleep 0.5
  x11_screenshot "$wid" "$outdir/$name.png" || fail "the screenshot could not be taken"
  say "screenshot: $outdir/$name.png"
}

mkdir -p "$outdir" "$home" "$tmp/runtime" "$tmp/u"
chmod 700 "$home" "$tmp/runtime"
xvfb_start "$tmp/x" 1280x1024x24 || fail "could not start Xvfb"

# ---- SSH -------------------------------------------------------------------
port=$(free_port)
ssh-keygen -q -t ed25519 -N '' -f "$tmp/hostkey" || fail "ssh-keygen failed"
cat >"$tmp/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $tmp/hostkey
PidFile none
UsePAM yes
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
StrictModes no
CONF
"$root/tests/peers/testuser.sh" "$tmp/u" "$user" "$password" \
  /usr/sbin/sshd -D -e -f "$tmp/sshd_config" 2>"$tmp/sshd.log" &
server_pid=$!
wait_port "$port" || fail "sshd did not listen on port $port: $(tail -3 "$tmp/sshd.log")"

session commtype=5 node=127.0.0.1 "sshport=$port" "user=$user" "sshConfigDir=$home/.ssh" usePub=0 useAuth=0
mkdir -p "$home/.ssh" && chmod 700 "$home/.ssh"
start_program
box=$(dialog '.*') || fail "no host key question appeared"
say "host key question: window $box \"$(x11_window_title "$box")\""
xdotool key --window "$box" alt+y || fail "could not answer Yes"
box=$(dialog '^Password entry$') || fail "no password box appeared"
xdotool type --delay 12 -- "$password" && xdotool key Return || fail "could not type the password"
x11_wait_window '^Kestrel VRN - Connected to ' 20 "$prog_pid" >/dev/null || fail "the SSH session did not connect"
grep -q '127.0.0.1' "$home/.ssh/known_hosts" 2>/dev/null || fail "the accepted host key was not stored"
focus_main
remote_checks e2e_ssh_login
proc_stop "$prog_pid" 3
prog_pid=
proc_stop "$server_pid" 3
server_pid=

# ---- Telnet ----------------------------------------------------------------
port=$(free_port)
"$root/tests/peers/testuser.sh" "$tmp/u" "$user" "$password" \
  /usr/bin/python3 "$root/tests/peers/mini-inetd.py" "$port" /usr/sbin/telnetd -h 2>"$tmp/telnetd.log" &
server_pid=$!
wait_port "$port" || fail "telnetd's listener did not start on port $port: $(tail -3 "$tmp/telnetd.log")"

session commtype=1 node=127.0.0.1 "port=$port"
start_program
x11_wait_window '^Kestrel VRN - Connected to ' 20 "$prog_pid" >/dev/null || fail "the Telnet session did not connect"
focus_main
# The host's own login: and Password: prompts take the typed answers.
sleep 2
type_line "$user" || fail "xdotool could not type"
sleep 1.5
xdotool type --delay 12 -- "$password" && xdotool key Return || fail "could not type the password"
sleep 2
remote_checks e2e_telnet_login
say "PASS"
