#!/usr/bin/python3
"""A scripted TN3270 / TN3270E host for tests.

Listens on 127.0.0.1, accepts one client, negotiates plain TN3270 (RFC 1576:
TERMINAL-TYPE, EOR and BINARY, TN3270E refused) or, with --tn3270e, TN3270E
(RFC 2355: DEVICE-TYPE, then an empty function list), and sends the host
records of the record files given. Every record the client sends is written
to the --replies file.

Record files are in wire form: the data-stream bytes of each record with
0xFF doubled, each record ended by IAC EOR (FF EF). Records are sent exactly
as they are in the file; in TN3270E sessions the file's records carry their
5-byte headers already.

With several record files the host alternates: it sends the first file,
waits for one record from the client (the answer to a typed AID, say), sends
the next, and so on.

usage: tn3270_host.py [--port N] [--port-file F] [--tn3270e] [--replies F]
                      [--lu NAME] [--timeout S] RECORDS [RECORDS...]

Standard output gets one line per event, flushed at once, so a driver can
follow the session:
    port N                    listening (also written to --port-file)
    terminal-type NAME        what the client announced
    tn3270e-functions LIST    (TN3270E) the agreed functions, space separated
    sent FILE RECORDS BYTES   one record file is out
    all-sent BYTES            every record file is out
    synced N                  the client has taken in every record (it
                              answered a timing mark sent behind them) and
                              had sent N records by then
    reply N BYTES             the client's N-th record (from 1) arrived
    closed                    the client closed the connection
Errors go to standard error and give exit status 1.
"""
import argparse
import os
import select
import socket
import sys
import time

# Run isolated (-I): the shared Telnet reader comes from this script's own
# directory, named explicitly.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from telnet_stream import (DO, DONT, EOR_MARK, E_ASSOCIATE, E_CONNECT, E_DEVICE_TYPE, E_FUNCTIONS, E_IS, E_REQUEST, E_SEND, IAC, OPT_BINARY, OPT_EOR, OPT_TM, OPT_TN3270E, OPT_TTYPE, SB, SE, TTYPE_IS, TTYPE_SEND, WILL, WONT, TelnetReader)
E_FUNCTION_NAMES = {0: "BIND-IMAGE", 1: "DATA-STREAM-CTL", 2: "RESPONSES",
                    3: "SCS-CTL-CODES", 4: "SYSREQ"}


class HostError(Exception):
    pass


def split_records(data, name="records"):
    """Splits a wire-form record file into records, each still in wire form
    (0xFF doubled) and without its IAC EOR."""
    records = []
    start = 0
    i = 0
    while i < len(data):
        if data[i] == IAC:
            if i + 1 >= len(data):
                raise HostError(f"{name}: a lone 0xFF at the end")
            if data[i + 1] == IAC:
                i += 2
                continue
            if data[i + 1] == EOR_MARK:
                records.append(data[start:i])
                i += 2
                start = i
                continue
            raise HostError(f"{name}: IAC {data[i + 1]} at offset {i}; "
                            "only FF FF and FF EF belong in a record file")
        i += 1
    if start != len(data):
        raise HostError(f"{name}: {len(data) - start} bytes after the last IAC EOR")
    return records


def emit(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Session(TelnetReader):
    """One client connection: a Telnet reader that hands out option
    commands, subnegotiations and 3270 records."""

    def __init__(self, sock, deadline):
        super().__init__()
        self.sock = sock
        self.deadline = deadline
        self.events = []        # ("will"|"wont"|"do"|"dont", opt), ("sb", bytes), ("record", wire bytes)
        self.closed = False
        self.his = {}           # option -> True/False as the client said WILL/WONT
        self.mine = {}          # option -> True/False as the client said DO/DONT
        self.asked_do = set()   # options we sent DO for
        self.offered = set()    # options we sent WILL for

    def send(self, data):
        self.sock.sendall(bytes(data))

    def do(self, opt):
        self.asked_do.add(opt)
        self.send([IAC, DO, opt])

    def will(self, opt):
        self.offered.add(opt)
        self.send([IAC, WILL, opt])

    def subneg(self, payload):
        body = bytearray()
        for b in payload:
            body.append(b)
            if b == IAC:
                body.append(IAC)
        self.send(bytes([IAC, SB]) + body + bytes([IAC, SE]))

    def _fill(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise HostError("timed out waiting for the client")
        ready, _, _ = select.select([self.sock], [], [], left)
        if not ready:
            raise HostError("timed out waiting for the client")
        try:
            chunk = self.sock.recv(65536)
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            self.closed = True
            return
        self.feed(chunk)

    def on_record(self, record):
        self.events.append(("record", record))

    def on_subneg(self, payload):
        self.events.append(("sb", payload))

    def on_option(self, cmd, opt):
        # Answer whatever we did not ask for with a refusal, once, so the
        # client cannot turn on an option this host does not speak (TN3270E
        # in a plain session above all).
        if cmd == WILL:
            if opt not in self.asked_do and self.his.get(opt) is not False:
                self.send([IAC, DONT, opt])
            self.his[opt] = opt in self.asked_do
        elif cmd == WONT:
            self.his[opt] = False
        elif cmd == DO:
            if opt not in self.offered and self.mine.get(opt) is not False:
                self.send([IAC, WONT, opt])
            self.mine[opt] = opt in self.offered
        elif cmd == DONT:
            self.mine[opt] = False
        self.events.append((("will", "wont", "do", "dont")[(WILL, WONT, DO, DONT).index(cmd)], opt))

    def next_event(self, kinds=None):
        """The next event of one of the kinds (others are dropped, records
        are kept for later); None when the client closed."""
        while True:
            for n, ev in enumerate(self.events):
                if kinds is None or ev[0] in kinds:
                    del self.events[n]
                    return ev
            # Keep records that arrive during negotiation; drop the rest.
            self.events = [e for e in self.events if e[0] == "record"]
            if self.closed:
                return None
            self._fill()

    def wait_option(self, opt, his=True):
        """Waits until the client answered our DO (his=True) or WILL for opt;
        True when it agreed."""
        table = self.his if his else self.mine
        while opt not in table:
            if self.closed:
                raise HostError("the client closed during negotiation")
            self._fill()
        return table[opt]


def wire(record):
    return record.replace(b"\xff", b"\xff\xff") + bytes([IAC, EOR_MARK])


def negotiate_tn3270(s):
    s.do(OPT_TTYPE)
    if not s.wait_option(OPT_TTYPE):
        raise HostError("the client refused TERMINAL-TYPE")
    s.subneg([OPT_TTYPE, TTYPE_SEND])
    while True:
        ev = s.next_event({"sb"})
        if ev is None:
            raise HostError("the client closed during negotiation")
        if ev[1][:2] == bytes([OPT_TTYPE, TTYPE_IS]):
            emit("terminal-type " + ev[1][2:].decode("ascii", "replace"))
            break
    for opt in (OPT_EOR, OPT_BINARY):
        s.do(opt)
        s.will(opt)
    for opt in (OPT_EOR, OPT_BINARY):
        if not s.wait_option(opt, his=True) or not s.wait_option(opt, his=False):
            raise HostError(f"the client refused option {opt}")


def negotiate_tn3270e(s, lu):
    s.do(OPT_TN3270E)
    if not s.wait_option(OPT_TN3270E):
        raise HostError("the client refused TN3270E")
    s.subneg([OPT_TN3270E, E_SEND, E_DEVICE_TYPE])
    while True:
        ev = s.next_event({"sb"})
        if ev is None:
            raise HostError("the client closed during TN3270E negotiation")
        p = ev[1]
        if p[:3] == bytes([OPT_TN3270E, E_DEVICE_TYPE, E_REQUEST]):
            rest = p[3:]
            dtype = _device_name(rest)
            emit("terminal-type " + dtype.decode("ascii", "replace"))
            s.subneg(bytes([OPT_TN3270E, E_DEVICE_TYPE, E_IS]) + dtype
                     + bytes([E_CONNECT]) + lu.encode("ascii"))
            break
    # The client asks for its functions; this host wants none, so it
    # answers with an empty REQUEST, which the client confirms with IS.
    for _ in range(4):
        ev = s.next_event({"sb"})
        if ev is None:
            raise HostError("the client closed during TN3270E negotiation")
        p = ev[1]
        if p[:2] != bytes([OPT_TN3270E, E_FUNCTIONS]) or len(p) < 3:
            continue
        funcs = p[3:]
        if p[2] == E_IS:
            emit("tn3270e-functions " + " ".join(E_FUNCTION_NAMES.get(f, str(f)) for f in funcs))
            if funcs:
                raise HostError("the client insists on TN3270E functions")
            return
        if p[2] == E_REQUEST:
            if not funcs:
                s.subneg([OPT_TN3270E, E_FUNCTIONS, E_IS])
                emit("tn3270e-functions ")
                return
            s.subneg([OPT_TN3270E, E_FUNCTIONS, E_REQUEST])
    raise HostError("no agreement on the TN3270E functions")


def _device_name(rest):
    # The device type runs up to CONNECT or ASSOCIATE, if either follows.
    for n, b in enumerate(rest):
        if b in (E_CONNECT, E_ASSOCIATE):
            return bytes(rest[:n])
    return bytes(rest)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("records", nargs="+")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--tn3270e", action="store_true")
    ap.add_argument("--replies")
    ap.add_argument("--lu", default="TERM0001")
    ap.add_argument("--unlock", action="store_true",
                    help="answer each client record after the last record file "
                    "with a Write that restores the keyboard")
    ap.add_argument("--timeout", type=float, default=20.0,
                    help="seconds for the whole session (default 20)")
    args = ap.parse_args()

    try:
        files = []
        for name in args.records:
            with open(name, "rb") as f:
                data = f.read()
            files.append((name, data, split_records(data, name)))
    except (OSError, HostError) as e:
        sys.stderr.write(f"tn3270_host: {e}\n")
        return 1

    deadline = time.monotonic() + args.timeout
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    port = listener.getsockname()[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{port}\n")
        os.replace(tmp, args.port_file)
    emit(f"port {port}")

    replies = open(args.replies, "wb") if args.replies else None
    try:
        ready, _, _ = select.select([listener], [], [], args.timeout)
        if not ready:
            raise HostError("no client connected")
        sock, _ = listener.accept()
        listener.close()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s = Session(sock, deadline)
        if args.tn3270e:
            negotiate_tn3270e(s, args.lu)
        else:
            negotiate_tn3270(s)

        count = 0

        def take_record():
            nonlocal count
            ev = s.next_event({"record"})
            if ev is None:
                return False
            count += 1
            if replies:
                replies.write(wire(ev[1]))
                replies.flush()
            emit(f"reply {count} {len(ev[1])}")
            return True

        total = 0
        for n, (name, data, records) in enumerate(files):
            if n > 0 and not take_record():
                raise HostError("the client closed before answering " + files[n - 1][0])
            for r in records:
                s.send(r + bytes([IAC, EOR_MARK]))
            total += len(data)
            emit(f"sent {name} {len(records)} {len(data)}")
        emit(f"all-sent {total}")
        # A timing mark behind the last record: the client answers it only
        # once it has taken in everything before it, so "synced" tells the
        # driver that the records were all processed.
        s.do(OPT_TM)
        while True:
            ev = s.next_event({"will", "wont"})
            if ev is None:
                raise HostError("the client closed before answering the timing mark")
            if ev[1] == OPT_TM:
                break
        emit("synced %d" % sum(1 for e in s.events if e[0] == "record"))
        while take_record():
            if args.unlock:
                # What a host does after an attention: it answers, and here the
                # answer is a Write that only restores the keyboard, so the
                # screen stays as the client left it.
                header = bytes(5) if args.tn3270e else b""
                s.send(header + bytes([0xF1, 0xC2, IAC, EOR_MARK]))
        emit("closed")
        return 0
    except (OSError, HostError) as e:
        sys.stderr.write(f"tn3270_host: {e}\n")
        return 1
    finally:
        if replies:
            replies.close()


if __name__ == "__main__":
    sys.exit(main())
