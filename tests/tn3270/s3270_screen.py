#!/usr/bin/python3
"""Shows what the reference emulator s3270 makes of a host's records.

usage: s3270_screen.py RECORDS [--keys KEYS] [--size RxC] [--tn3270e]
                       [--codepage CP] [--replies OUT] [--timeout S]

Starts tn3270_host.py with RECORDS (wire form: 0xFF doubled, each record
ended by IAC EOR) and s3270 as its client, waits until s3270 has taken in
every record, plays the keys of KEYS (the key file format of kestrel-replay:
one key a line, "text" in double quotes or a key name), and prints the screen
as kestrel-replay prints it:

    --- at <bytes of RECORDS>
    <one line per row, trailing blanks trimmed, UTF-8>
    cursor R C

The records the terminal sent (answers to read commands, AIDs) go to OUT in
wire form. Everything it starts it stops again by PID; it never waits longer
than --timeout seconds in all (default 20) and then fails with a message.
Exit status: 0 done, 1 failure, 2 bad arguments.
"""
import argparse
import os
import queue
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HOST = os.path.join(HERE, "tn3270_host.py")

# The models by their alternate screen size.
MODELS = {(24, 80): 2, (32, 80): 3, (43, 80): 4, (27, 132): 5}

# Key names of the key file and the s3270 actions they stand for.
SIMPLE_KEYS = {
    "enter": "Enter()", "clear": "Clear()", "tab": "Tab()",
    "backtab": "BackTab()", "home": "Home()", "newline": "Newline()",
    "eraseeof": "EraseEOF()", "eraseinput": "EraseInput()",
    "insert": "ToggleInsert()", "delete": "Delete()", "reset": "Reset()",
    "up": "Up()", "down": "Down()", "left": "Left()", "right": "Right()",
}
AID_KEYS = {"enter", "clear"}


class Failure(Exception):
    pass


def parse_size(text):
    m = re.fullmatch(r"(\d+)x(\d+)", text.strip())
    if not m or (int(m.group(1)), int(m.group(2))) not in MODELS:
        raise Failure(f"size {text!r}: use 24x80, 32x80, 43x80 or 27x132")
    return int(m.group(1)), int(m.group(2))


def string_action(text):
    # String() takes its argument in double quotes; inside, a backslash
    # starts one of String's own escapes, so backslashes and quotes are
    # given as backslash escapes and everything else as it is.
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        else:
            out.append(ch)
    return 'String("' + "".join(out) + '")'


def parse_keys(path):
    """The key file as a list of (s3270 action, is an AID key)."""
    keys = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n")
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if stripped.startswith('"'):
                if len(stripped) < 2 or not stripped.endswith('"'):
                    raise Failure(f"{path}:{n}: a text key needs its closing quote")
                keys.append((string_action(stripped[1:-1]), False))
                continue
            name = stripped.lower()
            m = re.fullmatch(r"(pf|pa)(\d+)", name)
            if m:
                num = int(m.group(2))
                if not (1 <= num <= (24 if m.group(1) == "pf" else 3)):
                    raise Failure(f"{path}:{n}: no key {stripped}")
                keys.append((f"{m.group(1).upper()}({num})", True))
            elif name in SIMPLE_KEYS:
                keys.append((SIMPLE_KEYS[name], name in AID_KEYS))
            else:
                raise Failure(f"{path}:{n}: unknown key {stripped!r}")
    return keys


class Host:
    """tn3270_host.py in the background; its event lines land in a queue."""

    def __init__(self, argv):
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.replies = 0
        self.events = []
        self.err = []
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_out(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\n"))
        self.lines.put(None)

    def _read_err(self):
        for raw in self.proc.stderr:
            self.err.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def wait_for(self, word, deadline):
        """Collects event lines until one starts with word; returns it."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"timed out waiting for the host's '{word}'" + self.why())
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                # Let the stderr reader finish so the message is complete.
                try:
                    self.proc.wait(timeout=2)
                except subprocess.TimeoutExpired:
                    pass
                time.sleep(0.05)
                raise Failure(f"the host ended before '{word}'" + self.why())
            self.events.append(line)
            if line.startswith("reply "):
                self.replies += 1
            if line.split(" ")[0] == word:
                return line

    def drain(self, wait):
        """Takes the event lines that arrive within wait seconds."""
        end = time.monotonic() + wait
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return
            if line is None:
                return
            self.events.append(line)
            if line.startswith("reply "):
                self.replies += 1

    def why(self):
        return (": " + " / ".join(self.err)) if self.err else ""


class S3270:
    """s3270 driven through its script interface on standard input and
    output: one action a line; the answer is data lines ("data: ..."), a
    status line and "ok" or "error"."""

    def __init__(self, argv, env, deadline):
        self.deadline = deadline
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, env=env)
        self.buf = b""
        self.status = ""

    def _line(self):
        while b"\n" not in self.buf:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise Failure("timed out waiting for s3270")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                raise Failure("timed out waiting for s3270")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise Failure("s3270 ended unexpectedly" + (": " + self.buf.decode("utf-8", "replace") if self.buf else ""))
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode("utf-8", "replace")

    verbose = False

    def run(self, action):
        """Runs one action; returns (ok, data lines)."""
        if self.verbose:
            sys.stderr.write(f"s3270 < {action}\n")
        try:
            self.proc.stdin.write(action.encode("utf-8") + b"\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Failure("s3270 ended unexpectedly")
        data = []
        while True:
            line = self._line()
            if line.startswith("data: ") or line == "data:":
                data.append(line[6:])
            elif line == "ok":
                return True, data
            elif line == "error":
                return False, data
            else:
                # The status line: keyboard state first (U unlocked, L
                # locked, E operator error).
                self.status = line
                if self.verbose:
                    sys.stderr.write(f"s3270 > {line}\n")

    def must(self, action):
        ok, data = self.run(action)
        if not ok:
            raise Failure(f"s3270 {action}: " + " / ".join(data))
        return data

    def screen(self):
        rows = [r.rstrip(" ") for r in self.must("Ascii()")]
        cur = self.must("Query(Cursor)")
        if len(cur) != 1 or not re.fullmatch(r"\d+ \d+", cur[0]):
            raise Failure(f"s3270 Query(Cursor) said {cur!r}")
        return rows, cur[0]


def stop(proc, grace=2.0):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def screen_of(records, keys=None, size="24x80", tn3270e=False, codepage=None, timeout=20.0):
    """s3270's screen block for the record file after the key file, the
    records it sent (wire form), and notes on keys it refused."""
    rows, cols = parse_size(size)
    key_list = parse_keys(keys) if keys else []
    with open(records, "rb") as f:
        total = len(f.read())
    if shutil.which("s3270") is None:
        raise Failure("s3270 is not installed")
    deadline = time.monotonic() + timeout
    notes = []

    tmp = tempfile.mkdtemp(prefix="s3270-screen-")
    host = s3 = None
    try:
        replies = os.path.join(tmp, "replies.bin")
        # -I -S: the host needs nothing but the standard library, and
        # starts faster without the site packages.
        argv = [sys.executable, "-I", "-S", HOST, "--replies", replies,
                "--timeout", str(timeout), records]
        if tn3270e:
            argv.append("--tn3270e")
        host = Host(argv)
        port = host.wait_for("port", deadline).split()[1]

        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # In TN3270E s3270 announces a 3278 whatever the model, as the RFC's
        # list of device names has it; in plain TN3270 a 3279.
        s3argv = ["s3270", "-utf8", "-model", f"3279-{MODELS[(rows, cols)]}-E",
                  # AID keys then return at once instead of waiting for the
                  # host to unlock the keyboard: the recorded host never does.
                  "-clear", "aidWait",
                  # s3270 turns trailing blanks into nulls to make room for
                  # inserts and leading nulls into blanks; a 3270 does
                  # neither, and neither does the engine compared.
                  "-clear", "blankFill",
                  # s3270's own default is its "bracket" page, which moves [ ].
                  "-codepage", "cp" + (codepage or "037")]
        s3 = S3270(s3argv, env, deadline)
        s3.must(f"Connect(127.0.0.1:{port})")

        # The host answers "synced" once s3270 returned its timing mark,
        # which it does only after taking in every record before it. The
        # screen must then hold still: two looks in a row that agree.
        synced = host.wait_for("synced", deadline)
        expected = int(synced.split()[1])
        shot = s3.screen()
        for _ in range(50):
            time.sleep(0.02)
            again = s3.screen()
            if again == shot:
                break
            shot = again
        else:
            raise Failure("the screen keeps changing after the last record")

        for n, (action, is_aid) in enumerate(key_list):
            ok, data = s3.run(action)
            if ok and is_aid:
                expected += 1
                if s3.status.startswith("L") and n + 1 < len(key_list):
                    # Input stays inhibited until the host answers, and the
                    # recorded host never does: a 3270 takes no more keys,
                    # while s3270 would wait for the unlock with the next.
                    notes.append(f"{len(key_list) - n - 1} keys after {action} not "
                                 "typed: the keyboard is locked until the host answers")
                    break
            elif not ok:
                # A key the terminal refuses (a protected field, a locked
                # keyboard) is part of what is compared, not a failure; a
                # refused AID key sends nothing.
                notes.append(f"{action} refused: {' / '.join(data)}")
        # Each AID key sends one record: wait until the host has them all,
        # and a moment more for any that was not expected.
        while host.replies < expected:
            host.wait_for("reply", deadline)
        host.drain(0.05)

        rows_text, cursor = s3.screen()
        out = [f"--- at {total}"] + rows_text + [f"cursor {cursor}"]

        # Quit() ends s3270 and with it the connection; the host then
        # reports "closed" once it has written its last reply.
        try:
            s3.run("Quit()")
        except Failure:
            pass
        try:
            s3.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            pass
        host.wait_for("closed", deadline)
        with open(replies, "rb") as f:
            sent = f.read()
        return "\n".join(out) + "\n", sent, notes
    finally:
        if s3:
            stop(s3.proc)
        if host:
            stop(host.proc)
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("records")
    ap.add_argument("--keys")
    ap.add_argument("--size", default="24x80")
    ap.add_argument("--tn3270e", action="store_true")
    ap.add_argument("--codepage")
    ap.add_argument("--replies")
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--verbose", action="store_true",
                    help="show each action and s3270's status line on standard error")
    args = ap.parse_args()
    S3270.verbose = args.verbose
    try:
        text, sent, notes = screen_of(args.records, args.keys, args.size, args.tn3270e,
                                      args.codepage, args.timeout)
        if args.replies:
            with open(args.replies, "wb") as f:
                f.write(sent)
    except (Failure, OSError) as e:
        sys.stderr.write(f"s3270_screen: {e}\n")
        return 1
    for note in notes:
        sys.stderr.write(f"s3270_screen: {note}\n")
    sys.stdout.buffer.write(text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
