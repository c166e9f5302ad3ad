#!/usr/bin/python3
"""Accepts TCP connections on 127.0.0.1 and runs a server program on each
one, with the connected socket as its standard input, output and error, the
way inetd runs a "nowait" service such as telnetd.

usage: mini-inetd.py PORT program [args...]

Stops on SIGTERM or SIGINT, and then ends the servers it started as well.
"""
import os
import signal
import socket
import sys


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: mini-inetd.py PORT program [args...]\n")
        return 2
    port = int(sys.argv[1])
    argv = sys.argv[2:]
    if not os.path.isabs(argv[0]):
        sys.stderr.write("mini-inetd.py: the program needs an absolute path\n")
        return 2

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)

    children = set()

    def reap(_signum, _frame):
        while True:
            try:
                pid, _status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            children.discard(pid)

    def stop(_signum, _frame):
        for pid in list(children):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        os._exit(0)

    signal.signal(signal.SIGCHLD, reap)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    # Python runs signal handlers between its own steps: a SIGTERM that
    # lands just before accept() blocks would wait for the next connection.
    # Waking up now and then lets the handler run in time.
    listener.settimeout(0.2)
    while True:
        try:
            conn, _peer = listener.accept()
        except socket.timeout:
            continue
        conn.settimeout(None)
        pid = os.fork()
        if pid == 0:
            try:
                signal.signal(signal.SIGCHLD, signal.SIG_DFL)
                signal.signal(signal.SIGTERM, signal.SIG_DFL)
                signal.signal(signal.SIGINT, signal.SIG_DFL)
                listener.close()
                for fd in (0, 1, 2):
                    os.dup2(conn.fileno(), fd)
                conn.close()
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        children.add(pid)
        conn.close()


if __name__ == "__main__":
    sys.exit(main())
