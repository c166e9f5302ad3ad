#!/usr/bin/python3
"""Records hercules's logo screen anew and compares kestrel-replay with
s3270 on those very bytes.

usage: hercules_live.py KESTREL_REPLAY

The committed recordings (cases/hercules-logo-*) are fixed data; this test
takes a fresh one, from the hercules installed here, as a model 2 (24x80)
and a model 5 (27x132) terminal. The logo carries the host name, the
hercules version and such, which vary from machine to machine: both sides
get the same bytes, so that does not matter.

Exit status: 0 all passed, 1 a difference or a failure, 77 (a skip for
ctest) when hercules or s3270 is missing or kestrel-replay has no tn3270
emulation yet.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare_s3270  # noqa: E402  (beside this script)

SESSIONS = [("hercules-live-m2", "IBM-3278-2", "24x80"),
            ("hercules-live-m5", "IBM-3278-5", "27x132")]


def record(cases, name, terminal, size):
    d = os.path.join(cases, name)
    os.makedirs(d)
    p = subprocess.run([sys.executable, "-I", "-S", os.path.join(HERE, "record_hercules.py"),
                        os.path.join(d, "records.bin"), "--terminal", terminal],
                       capture_output=True, text=True, timeout=60)
    with open(os.path.join(d, "size"), "w") as f:
        f.write(size + "\n")
    with open(os.path.join(d, "about"), "w") as f:
        f.write(f"hercules's logo screen, recorded just now for an {terminal}.\n")
    return p.returncode, p.stderr.strip()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: hercules_live.py KESTREL_REPLAY\n")
        return 2
    replay = sys.argv[1]
    for tool in ("hercules", "s3270"):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed")
            return compare_s3270.SKIP
    why = compare_s3270.probe(replay)
    if why:
        print(f"SKIP: kestrel-replay has no tn3270 emulation yet ({why})")
        return compare_s3270.SKIP
    with tempfile.TemporaryDirectory(prefix="hercules-live-") as cases:
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(lambda s: record(cases, *s), SESSIONS))
        for (name, _, _), (rc, err) in zip(SESSIONS, results):
            if rc != 0:
                print(f"FAIL {name}: recording hercules failed (status {rc}): {err}")
                return 1
            print(err)
        sys.stdout.flush()
        return compare_s3270.run(cases, replay)


if __name__ == "__main__":
    sys.exit(main())
