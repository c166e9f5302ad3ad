#!/usr/bin/python3
"""Compares kestrel-replay's 3270 engine with the reference emulator s3270.

usage: compare_s3270.py CASES_DIR KESTREL_REPLAY [--jobs N] [--case NAME]...
       compare_s3270.py CASES_DIR --s3270-only [--case NAME]...

For each case directory (see make_cases.py for what one holds) both
kestrel-replay and s3270 (through s3270_screen.py) get the same host records
and keys; their screen blocks must be equal line for line and the records
the terminal sent equal byte for byte. A case with an expect-diff file is
meant to differ from s3270: it is compared with the committed screen.txt
(and replies.bin; missing means no reply) instead.

Prints PASS or FAIL per case, with a unified diff of the screens and hex
dumps of differing replies. Exit status: 0 all passed, 1 some failed (or a
tool did not work), 77 (a skip for ctest) when s3270 is missing or
kestrel-replay does not have the tn3270 emulation yet.

--s3270-only prints s3270's screen and replies for each case, to look at.
"""
import argparse
import concurrent.futures
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import s3270_screen  # noqa: E402  (beside this script)

SKIP = 77


def probe(replay):
    """None when kestrel-replay runs the tn3270 emulation, else why not."""
    with tempfile.TemporaryDirectory(prefix="tn3270-probe-") as tmp:
        rec = os.path.join(tmp, "probe.bin")
        with open(rec, "wb") as f:
            f.write(b"\xf5\xc3\xff\xef")  # Erase/Write, nothing else
        try:
            p = subprocess.run([replay, "--emulation", "tn3270", "--size", "24x80", rec],
                               capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired) as e:
            raise SystemExit(f"compare_s3270: cannot run {replay}: {e}")
    err = p.stderr.decode("utf-8", "replace")
    if p.returncode == 2 and ("tn3270" in err.lower() or "emulation" in err.lower()):
        return err.strip().splitlines()[0] if err.strip() else "tn3270 not supported"
    return None


def read_case(d):
    def opt(name):
        path = os.path.join(d, name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read().strip()
    keys = os.path.join(d, "keys.txt")
    return dict(
        name=os.path.basename(d), dir=d,
        records=os.path.join(d, "records.bin"),
        keys=keys if os.path.exists(keys) else None,
        size=opt("size") or "24x80",
        codepage=opt("codepage"),
        tn3270e=os.path.exists(os.path.join(d, "tn3270e")),
        about=opt("about") or "",
        expect_diff=opt("expect-diff"))


def find_cases(cases_dir, only):
    names = sorted(n for n in os.listdir(cases_dir)
                   if os.path.exists(os.path.join(cases_dir, n, "records.bin")))
    if only:
        missing = [n for n in only if n not in names]
        if missing:
            raise SystemExit("compare_s3270: no such case: " + ", ".join(missing))
        names = [n for n in names if n in only]
    return [read_case(os.path.join(cases_dir, n)) for n in names]


def run_ours(case, replay):
    with tempfile.TemporaryDirectory(prefix="tn3270-ours-") as tmp:
        replies = os.path.join(tmp, "replies.bin")
        argv = [replay, "--emulation", "tn3270", "--size", case["size"], "--replies", replies]
        if case["codepage"]:
            argv += ["--set", "cp3270=" + case["codepage"]]
        if case["keys"]:
            argv += ["--keys", case["keys"]]
        argv.append(case["records"])
        try:
            p = subprocess.run(argv, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return None, None, "kestrel-replay took longer than 30 s"
        if p.returncode != 0:
            return None, None, (f"kestrel-replay exit status {p.returncode}: "
                                + p.stderr.decode("utf-8", "replace").strip())
        sent = b""
        if os.path.exists(replies):
            with open(replies, "rb") as f:
                sent = f.read()
        return p.stdout.decode("utf-8", "replace"), sent, None


def run_s3270(case):
    try:
        text, sent, notes = s3270_screen.screen_of(
            case["records"], case["keys"], case["size"], case["tn3270e"], case["codepage"])
        return text, sent, None, notes
    except (s3270_screen.Failure, OSError) as e:
        return None, None, f"s3270: {e}", []


def expected(case):
    with open(os.path.join(case["dir"], "screen.txt"), encoding="utf-8") as f:
        text = f.read()
    path = os.path.join(case["dir"], "replies.bin")
    sent = b""
    if os.path.exists(path):
        with open(path, "rb") as f:
            sent = f.read()
    return text, sent


def split_records(data):
    """Wire-form records (FF doubled, FF EF after each) as their bytes."""
    out, cur, i = [], bytearray(), 0
    while i < len(data):
        if data[i] == 0xFF and i + 1 < len(data):
            if data[i + 1] == 0xEF:
                out.append(bytes(cur))
                cur = bytearray()
                i += 2
                continue
            if data[i + 1] == 0xFF:
                cur.append(0xFF)
                i += 2
                continue
        cur.append(data[i])
        i += 1
    if cur:
        out.append(bytes(cur) + b" <no IAC EOR>")
    return out


def hexdump(data, indent="    "):
    lines = []
    for off in range(0, len(data), 16):
        chunk = data[off:off + 16]
        lines.append(f"{indent}{off:04x}  {chunk.hex(' ')}")
    return lines or [indent + "(empty)"]


def reply_report(ref_name, ref, ours):
    a, b = split_records(ref), split_records(ours)
    lines = [f"  replies differ: {ref_name} sent {len(a)} records, kestrel-replay {len(b)}"]
    for n in range(max(len(a), len(b))):
        ra = a[n] if n < len(a) else None
        rb = b[n] if n < len(b) else None
        if ra == rb:
            continue
        if ra is not None and rb is not None:
            first = next((i for i in range(min(len(ra), len(rb))) if ra[i] != rb[i]),
                         min(len(ra), len(rb)))
            lines.append(f"  record {n + 1}: first difference at byte {first} (0x{first:x})")
        for who, r in ((ref_name, ra), ("kestrel-replay", rb)):
            if r is None:
                lines.append(f"   {who}: no record {n + 1}")
            else:
                lines.append(f"   {who} record {n + 1} ({len(r)} bytes):")
                lines += hexdump(r)
    return lines


def compare_case(case, replay):
    """(passed, report lines)."""
    ours_text, ours_sent, err = run_ours(case, replay)
    if err:
        return False, ["  " + err]
    notes = []
    if case["expect_diff"]:
        ref_name = "expected"
        try:
            ref_text, ref_sent = expected(case)
        except OSError:
            return False, ["  this case differs from s3270 on purpose and needs our correct "
                           "output in screen.txt (and replies.bin if it sends anything)",
                           "  why it differs: " + case["expect_diff"]]
    else:
        ref_name = "s3270"
        ref_text, ref_sent, err, notes = run_s3270(case)
        if err:
            return False, ["  " + err]
    report = []
    if ours_text != ref_text:
        report.append("  screen differs:")
        report += ["  " + l.rstrip("\n") for l in difflib.unified_diff(
            ref_text.splitlines(True), ours_text.splitlines(True),
            fromfile=ref_name, tofile="kestrel-replay")]
    if ours_sent != ref_sent:
        report += reply_report(ref_name, ref_sent, ours_sent)
    if report:
        report.insert(0, "  " + case["about"])
        report += ["  s3270: " + n for n in notes]
    return not report, report


def show_s3270(cases, jobs):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(run_s3270, cases))
    bad = 0
    for case, (text, sent, err, notes) in zip(cases, results):
        print(f"=== {case['name']}: {case['about']}")
        if case["expect_diff"]:
            print("(differs on purpose: " + case["expect_diff"] + ")")
        if err:
            print("ERROR " + err)
            bad += 1
            continue
        sys.stdout.write(text)
        for n in notes:
            print("note: " + n)
        for i, r in enumerate(split_records(sent), 1):
            print(f"reply {i} ({len(r)} bytes):")
            print("\n".join(hexdump(r)))
    return 1 if bad else 0


def compare(cases, replay, jobs):
    """Runs the cases; prints the results in case order; exit status."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda c: compare_case(c, replay), cases))
    passed = failed = 0
    for case, (ok, report) in zip(cases, results):
        tag = " (against expected output)" if case["expect_diff"] else ""
        print(("PASS " if ok else "FAIL ") + case["name"] + tag)
        for line in report:
            print(line)
        passed += ok
        failed += not ok
    print(f"tn3270: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("cases_dir")
    ap.add_argument("replay", nargs="?")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--case", action="append", default=[])
    ap.add_argument("--s3270-only", action="store_true")
    args = ap.parse_args()
    return run(args.cases_dir, args.replay, args.jobs, args.case, args.s3270_only)


def run(cases_dir, replay, jobs=2, only=(), s3270_only=False):
    if shutil.which("s3270") is None:
        print("SKIP: s3270 is not installed")
        return SKIP
    cases = find_cases(cases_dir, only)
    if not cases:
        print(f"compare_s3270: no case in {cases_dir}")
        return 1
    if s3270_only:
        return show_s3270(cases, jobs)
    if not replay:
        print("compare_s3270: give KESTREL_REPLAY, or --s3270-only")
        return 2
    why = probe(replay)
    if why:
        print(f"SKIP: kestrel-replay has no tn3270 emulation yet ({why})")
        return SKIP
    sys.stdout.flush()
    return compare(cases, replay, jobs)


if __name__ == "__main__":
    sys.exit(main())
