#!/usr/bin/python3
"""Records the screens a real 3270 host sends: hercules's logo.

usage: record_hercules.py OUT [--terminal IBM-3278-2] [--tn3270e]
                          [--quiet S] [--timeout S] [--port P]

Starts hercules (no IPL) with a configuration of its own in a temporary
directory: one local non-SNA 3270 device, the console port on 127.0.0.1 and a
free port. Connects to it as a TN3270 client announcing the terminal type
given, records every record the host sends until it has been quiet for
--quiet seconds (default 1.5), and writes them in wire form (0xFF doubled,
IAC EOR after each record) to OUT. With --tn3270e the client also agrees to
TN3270E if the host offers it (hercules 3 does not; the session is then plain
TN3270 and the tool says so). Stops hercules by its PID afterwards.

With --port the tool does not start hercules and connects to a host already
listening on 127.0.0.1:P instead (handy to record any other TN3270 host).

Exit status: 0 recorded, 1 failure, 77 hercules is not installed.
"""
import argparse
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# Run isolated (-I): the shared Telnet reader comes from this script's own
# directory, named explicitly.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from telnet_stream import (DO, DONT, EOR_MARK, E_DEVICE_TYPE, E_FUNCTIONS, E_IS, E_REQUEST, E_SEND, IAC,
                           OPT_BINARY, OPT_EOR, OPT_TN3270E, OPT_TTYPE, SB, SE, WILL, WONT,
                           TelnetReader)

CONFIG = """\
# A machine that is never IPLed: hercules answers a 3270 client with its
# logo screen all the same.
CPUSERIAL 000611
CPUMODEL  3090
MAINSIZE  2
XPNDSIZE  0
NUMCPU    1
ARCHMODE  S/370
PANRATE   SLOW
CNSLPORT  127.0.0.1:{port}
0010      3270
"""


class Failure(Exception):
    pass


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def connect(port, deadline):
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            if time.monotonic() > deadline:
                raise Failure(f"nothing listens on 127.0.0.1:{port}")
            time.sleep(0.1)


class Client(TelnetReader):
    """The client side of TN3270 / TN3270E negotiation, and the records."""

    def __init__(self, sock, terminal, tn3270e):
        super().__init__()
        self.sock = sock
        self.terminal = terminal.encode("ascii")
        self.tn3270e = tn3270e
        self.in_tn3270e = False
        self.records = []
        self.notes = []

    def send(self, data):
        self.sock.sendall(bytes(data))

    def subneg(self, payload):
        self.send(bytes([IAC, SB]) + bytes(payload).replace(b"\xff", b"\xff\xff")
                  + bytes([IAC, SE]))

    def on_record(self, record):
        self.records.append(record)

    def on_subneg(self, payload):
        self.subnegotiation(payload)

    def on_option(self, cmd, opt):
        self.option(cmd, opt)

    def option(self, cmd, opt):
        wanted = {OPT_BINARY, OPT_TTYPE, OPT_EOR}
        if self.tn3270e:
            wanted.add(OPT_TN3270E)
        if cmd == DO:
            self.send([IAC, WILL if opt in wanted else WONT, opt])
            if opt == OPT_TN3270E:
                self.notes.append("the host offers TN3270E")
        elif cmd == WILL:
            self.send([IAC, DO if opt in (OPT_BINARY, OPT_EOR) else DONT, opt])

    def subnegotiation(self, p):
        if p[:2] == bytes([OPT_TTYPE, 1]):          # TERMINAL-TYPE SEND
            self.subneg(bytes([OPT_TTYPE, 0]) + self.terminal)
        elif p[:3] == bytes([OPT_TN3270E, E_SEND, E_DEVICE_TYPE]):
            self.subneg(bytes([OPT_TN3270E, E_DEVICE_TYPE, E_REQUEST]) + self.terminal)
        elif p[:3] == bytes([OPT_TN3270E, E_DEVICE_TYPE, E_IS]):
            # No functions: records then carry only the 3270 data header.
            self.subneg([OPT_TN3270E, E_FUNCTIONS, E_REQUEST])
        elif p[:3] == bytes([OPT_TN3270E, E_FUNCTIONS, E_REQUEST]):
            self.subneg(bytes([OPT_TN3270E, E_FUNCTIONS, E_IS]) + p[3:])
            self.in_tn3270e = True
        elif p[:3] == bytes([OPT_TN3270E, E_FUNCTIONS, E_IS]):
            self.in_tn3270e = True


def record(port, terminal, tn3270e, quiet, deadline):
    sock = connect(port, deadline)
    sock.setblocking(False)
    client = Client(sock, terminal, tn3270e)
    last = time.monotonic()
    try:
        while True:
            now = time.monotonic()
            if now > deadline:
                raise Failure("the host kept sending past the time-out")
            if client.records and now - last >= quiet:
                break
            wait = min(deadline - now, quiet - (now - last) if client.records else deadline - now)
            ready, _, _ = select.select([sock], [], [], max(0.0, wait))
            if not ready:
                if not client.records and time.monotonic() > deadline:
                    raise Failure("the host sent no record")
                continue
            chunk = sock.recv(65536)
            if not chunk:
                break
            client.feed(chunk)
            last = time.monotonic()
    finally:
        sock.close()
    if not client.records:
        raise Failure("the host sent no record")
    return client


def start_hercules(tmp, port):
    cfg = os.path.join(tmp, "hercules.cnf")
    with open(cfg, "w") as f:
        f.write(CONFIG.format(port=port))
    log = open(os.path.join(tmp, "hercules.log"), "wb")
    # -d: no control panel on a terminal; hercules stays in the foreground
    # as this one process, so its PID is the one to stop. It runs in the
    # temporary directory, where it finds no startup command file.
    proc = subprocess.Popen(["hercules", "-d", "-f", cfg], cwd=tmp,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    return proc


def stop(proc):
    if proc.poll() is not None:
        return
    # SIGTERM makes hercules shut down in order, once it is up; one still
    # starting may not have its handler yet, hence the kill after a while.
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=3)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out")
    ap.add_argument("--terminal", default="IBM-3278-2")
    ap.add_argument("--tn3270e", action="store_true")
    ap.add_argument("--quiet", type=float, default=1.5)
    ap.add_argument("--timeout", type=float, default=30.0)
    ap.add_argument("--port", type=int)
    args = ap.parse_args()

    deadline = time.monotonic() + args.timeout
    proc = None
    tmp = tempfile.mkdtemp(prefix="record-hercules-")
    try:
        port = args.port
        if port is None:
            if shutil.which("hercules") is None:
                sys.stderr.write("record_hercules: hercules is not installed\n")
                return 77
            port = free_port()
            proc = start_hercules(tmp, port)
        client = record(port, args.terminal, args.tn3270e, args.quiet, deadline)
    except (Failure, OSError) as e:
        msg = str(e)
        logfile = os.path.join(tmp, "hercules.log")
        if proc is not None and os.path.exists(logfile):
            with open(logfile, errors="replace") as f:
                msg += "\nhercules said:\n" + "".join(f.readlines()[-10:])
        sys.stderr.write(f"record_hercules: {msg}\n")
        return 1
    finally:
        if proc is not None:
            stop(proc)
        shutil.rmtree(tmp, ignore_errors=True)

    with open(args.out, "wb") as f:
        for r in client.records:
            f.write(r.replace(b"\xff", b"\xff\xff") + bytes([IAC, EOR_MARK]))
    mode = "TN3270E" if client.in_tn3270e else "TN3270"
    for note in client.notes:
        sys.stderr.write(f"record_hercules: {note}\n")
    sys.stderr.write(f"record_hercules: {len(client.records)} records as {args.terminal} "
                     f"({mode}) in {args.out}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
