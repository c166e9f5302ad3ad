#!/usr/bin/env bash
# End to end: a new SSH session made in the settings editor, the way a new
# user makes one, against OpenSSH's sshd on 127.0.0.1:
#   - File > Preferences opens "Connection Settings"; "+" adds an entry,
#     which gets the SSH connection, host, port, user and a name;
#   - the "SSH Keys" page generates an RSA key (in the background, with its
#     completion box); its public key is what the server accepts, and no
#     password is ever asked;
#   - "Connect" writes the session file and connects: the host key question
#     is answered, the key's passphrase typed, and the remote shell runs a
#     typed command.
# The editor's widgets are reached by their place in the dialog as it first
# opens. Screenshots of the dialog and of the connected window are left in
# OUT_DIR. Exit 77 (skipped) without Xvfb, xdotool, sshd or root.
#
#   e2e_settings_editor.sh PROGRAM OUT_DIR
set -uo pipefail

prog=${1:?usage: e2e_settings_editor.sh PROGRAM OUT_DIR}
outdir=${2:?usage: e2e_settings_editor.sh PROGRAM OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$root/scripts/xvfb-lib.sh"
. "$here/e2e-lib.sh"
need_tools Xvfb xauth xdotool xwd ssh-keygen openssl unshare /usr/sbin/sshd
need_test_account
e2e_name=e2e_settings_editor

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-edit.XXXXXX")
chmod 755 "$tmp"  # the test account must reach its home below
home=$tmp/home
user=kvtest
passphrase="pp-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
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

# click WINDOW X Y: a left click at (X, Y) of the window.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "xdotool could not click"
  sleep 0.3
}

# field WINDOW X Y TEXT: the text field at (X, Y) holds TEXT.
field() {
  click "$1" "$2" "$3"
  xdotool key ctrl+a && xdotool type --delay 12 -- "$4" || fail "xdotool could not type"
}

# A server that takes public keys only, from one file this test fills.
port=$(free_port)
ssh-keygen -q -t ed25519 -N '' -f "$tmp/hostkey" || fail "ssh-keygen failed"
touch "$tmp/authorized_keys"
chmod 644 "$tmp/authorized_keys"
cat >"$tmp/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $tmp/hostkey
PidFile none
UsePAM yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $tmp/authorized_keys
StrictModes no
CONF
"$root/tests/peers/testuser.sh" "$tmp/u" "$user" "unused-$passphrase" \
  /usr/sbin/sshd -D -e -f "$tmp/sshd_config" 2>"$tmp/sshd.log" &
server_pid=$!
wait_port "$port" || fail "sshd did not listen on port $port: $(tail -3 "$tmp/sshd.log")"

start_local_shell '^Kestrel VRN - Connected to Local Shell$'

# File > Preferences: the seventh entry of the File menu.
xdotool key alt+f && sleep 0.4 || fail "xdotool could not open the File menu"
for _ in 1 2 3 4 5 6; do xdotool key Down; done
xdotool key Return
ed=$(dialog '^Connection Settings$') || fail "Preferences opened no \"Connection Settings\" dialog"
sleep 0.5
x11_screenshot "$ed" "$outdir/e2e_settings_editor-dialog.png" || fail "the screenshot could not be taken"
say "the settings editor is open: $outdir/e2e_settings_editor-dialog.png"

click "$ed" 50 418                       # "+"
field "$ed" 620 58 "Loopback SSH"        # Configuration Name
click "$ed" 526 87                       # SSH
field "$ed" 620 115 127.0.0.1            # Hostname
field "$ed" 610 145 "$port"              # Port
field "$ed" 620 174 "$user"              # Username

click "$ed" 766 24                       # the "SSH Keys" page
field "$ed" 615 154 "$passphrase"
field "$ed" 615 183 "$passphrase"
click "$ed" 551 235                      # Generate
box=$(dialog '^Key Generation Completed$') || fail "the key generation did not report completion"
xdotool key Return || fail "could not close the completion box"
[[ -s "$home/.ssh/id_rsa.pub" && -s "$home/.ssh/id_rsa" ]] || fail "no key pair in $home/.ssh"
grep -q '^ssh-rsa AAAAB3NzaC1yc2E' "$home/.ssh/id_rsa.pub" || fail "the public key is no RSA key line"
say "an RSA key pair was generated: $(cut -c1-40 "$home/.ssh/id_rsa.pub")..."
cp "$home/.ssh/id_rsa.pub" "$tmp/authorized_keys"

ed=$(dialog '^Connection Settings$') || fail "the settings editor went away"
x11_screenshot "$ed" "$outdir/e2e_settings_editor-keys.png" || fail "the screenshot could not be taken"
click "$ed" 600 452                      # Connect
box=$(dialog '.*') || fail "no host key question appeared"
say "host key question: \"$(x11_window_title "$box")\""
xdotool key --window "$box" alt+y || fail "could not answer Yes"
box=$(dialog '^Private key passphrase$') || fail "no passphrase box for the key appeared"
xdotool type --delay 12 -- "$passphrase" && xdotool key Return || fail "could not type the passphrase"
x11_wait_window '^Kestrel VRN - Connected to ' 20 "$prog_pid" >/dev/null ||
  fail "the SSH session did not connect (title \"$(x11_window_title "$wid")\")"
say "connected: \"$(x11_window_title "$wid")\""
[[ -z "$(xdotool search --onlyvisible --name '^Password entry$' 2>/dev/null)" ]] || fail "a password was asked"

kcf=$(grep -l '^ConfigTitle=Loopback SSH$' "$home/.Kestrel-VRN/"*.kcf 2>/dev/null | head -1)
[[ -n "$kcf" ]] || fail "no session file holds the new entry"
for kv in commtype=5 node=127.0.0.1 "sshport=$port" "user=$user"; do
  grep -qx "$kv" "$kcf" || fail "the session file $kcf lacks $kv"
done
say "the entry was written to $kcf"

timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the main window"
# shellcheck disable=SC2016  # for the remote shell
type_line 'echo "$(id -un) $TERM" > $HOME/who.txt' || fail "xdotool could not type"
wait_file "$tmp/u/home/who.txt" "^$user " 15 ||
  fail "the remote shell wrote \"$(cat "$tmp/u/home/who.txt" 2>/dev/null)\""
say "the remote shell runs as $(cat "$tmp/u/home/who.txt")"
sleep 0.5
x11_screenshot "$wid" "$outdir/e2e_settings_editor.png" || fail "the screenshot could not be taken"
say "PASS"
