"""What the test peers share of Telnet (RFC 854, 885, 1091, 2355): the
command and option numbers, and a reader that splits a received byte stream
into 3270 records (ended by IAC EOR, 0xFF doubled inside), option commands
and subnegotiations."""

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
EOR_MARK = 239  # the EOR command: IAC EOR ends a record
OPT_BINARY, OPT_TM, OPT_TTYPE, OPT_EOR, OPT_TN3270E = 0, 6, 24, 25, 40
TTYPE_IS, TTYPE_SEND = 0, 1

# TN3270E subnegotiation codes (RFC 2355).
E_ASSOCIATE, E_CONNECT, E_DEVICE_TYPE, E_FUNCTIONS = 0, 1, 2, 3
E_IS, E_REASON, E_REJECT, E_REQUEST, E_SEND = 4, 5, 6, 7, 8


def find_se(b, start):
    """Index of the IAC SE that ends a subnegotiation starting at start, or
    -1 while it has not arrived."""
    j = start
    while j + 1 < len(b):
        if b[j] == IAC:
            if b[j + 1] == SE:
                return j
            j += 2
            continue
        j += 1
    return -1


class TelnetReader:
    """Feeds received bytes; calls on_record(bytes) for each 3270 record,
    on_option(cmd, opt) for WILL/WONT/DO/DONT and on_subneg(payload) for a
    subnegotiation (IAC doubling undone). A command cut by the end of a
    chunk waits for the next one."""

    def __init__(self):
        self.buf = bytearray()
        self.record = bytearray()

    def feed(self, chunk):
        self.buf += chunk
        b = self.buf
        i = 0
        while i < len(b):
            c = b[i]
            if c != IAC:
                self.record.append(c)
                i += 1
                continue
            if i + 1 >= len(b):
                break
            cmd = b[i + 1]
            if cmd == IAC:
                self.record.append(IAC)
                i += 2
            elif cmd == EOR_MARK:
                self.on_record(bytes(self.record))
                self.record.clear()
                i += 2
            elif cmd in (WILL, WONT, DO, DONT):
                if i + 2 >= len(b):
                    break
                self.on_option(cmd, b[i + 2])
                i += 3
            elif cmd == SB:
                end = find_se(b, i + 2)
                if end < 0:
                    break
                self.on_subneg(bytes(b[i + 2:end]).replace(b"\xff\xff", b"\xff"))
                i = end + 2
            else:
                i += 2  # NOP, GA and the like carry nothing for 3270
        del b[:i]

    def on_record(self, record):
        pass

    def on_option(self, cmd, opt):
        pass

    def on_subneg(self, payload):
        pass
