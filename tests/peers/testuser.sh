#!/bin/sh
# Runs a command in a private mount namespace where a throw-away login
# account exists, so that sshd and telnetd can authenticate a test user
# without touching the machine's own account files. Only the command's view
# of /etc/passwd, /etc/shadow, /etc/group and the PAM files changes; the
# namespace ends with the command.
#
# usage: testuser.sh DIR USER PASSWORD command [args...]
#   DIR       an empty scratch directory (the account's home is DIR/home)
#   USER      the account's name
#   PASSWORD  its password (also good for keyboard-interactive through PAM)
# Needs root (mount namespaces) and exec's the command as root; the command
# keeps the process id, so the caller stops it by that id. Exits 77 where no
# private mount namespace can be made (callers skip then), before any change.
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 DIR USER PASSWORD command [args...]" >&2
    exit 2
fi
dir=$1 user=$2 password=$3
shift 3
if [ "$(id -u)" != 0 ]; then
    echo "testuser.sh: needs root for a private mount namespace" >&2
    exit 77
fi
if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "testuser.sh: this machine allows no private mount namespace" >&2
    exit 77
fi

uid=42420
while getent passwd "$uid" >/dev/null 2>&1 || getent group "$uid" >/dev/null 2>&1; do
    uid=$((uid + 1))
done
hash=$(printf '%s\n' "$password" | openssl passwd -6 -stdin)

mkdir -p "$dir"
chmod 755 "$dir"
mkdir -p "$dir/home" "$dir/etc/pam.d"
chown "$uid:$uid" "$dir/home"
chmod 755 "$dir/home"
cp /etc/passwd "$dir/etc/passwd"
cp /etc/shadow "$dir/etc/shadow"
cp /etc/group "$dir/etc/group"
echo "$user:x:$uid:$uid:Kestrel test:$dir/home:/bin/sh" >>"$dir/etc/passwd"
echo "$user:$hash:19000:0:99999:7:::" >>"$dir/etc/shadow"
echo "$user:x:$uid:" >>"$dir/etc/group"
chmod 640 "$dir/etc/shadow"
# Plain Unix passwords and no session modules that need a full system
# (audit login ids, mail, message of the day).
for service in sshd login; do
    cat >"$dir/etc/pam.d/$service" <<PAM
auth     required pam_unix.so nullok
account  required pam_unix.so
password required pam_deny.so
session  required pam_permit.so
PAM
done

# sshd chroots its unprivileged half here; its own package makes it too.
mkdir -p /run/sshd
chmod 755 /run/sshd

exec unshare --mount --propagation private sh -c '
    d=$1; shift
    for f in passwd shadow group pam.d/sshd pam.d/login; do
        [ -e "/etc/$f" ] || continue
        mount --bind "$d/etc/$f" "/etc/$f"
    done
    exec "$@"' testuser "$dir" "$@"
