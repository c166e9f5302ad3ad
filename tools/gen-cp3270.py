#!/usr/bin/env python3
"""Generate the EBCDIC host code page tables of the 3270 terminal.

Writes src/lib/ite/te3270/em/cp3270_tables.inc from glibc's iconv: for each
host code page, the Unicode character iconv gives for every single EBCDIC
byte 0x00-0xFF. Output is in code page order and carries no timestamps, so
two runs give the same bytes. With --check nothing is written: the script
exits 1 when the committed file differs from what it would write. Before
writing, the tables are checked (256 entries, every value within 16 bits,
the graphics 0x40-0xFE map to distinct characters); a failed check exits 2.

Standard library only; glibc's iconv is called through ctypes.
"""

import argparse
import ctypes
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INC_PATH = os.path.join(ROOT, "src", "lib", "ite", "te3270", "em", "cp3270_tables.inc")

# The host code pages: (setting value, glibc iconv name, description).
# The setting value is the CCSID as hosts and users write it; the list
# is in CCSID order, which puts the default 037 first.
PAGES = [
    ("037", "IBM037", "037 U.S./Canada"),
    ("273", "IBM273", "273 Germany/Austria"),
    ("277", "IBM277", "277 Denmark/Norway"),
    ("278", "IBM278", "278 Finland/Sweden"),
    ("280", "IBM280", "280 Italy"),
    ("284", "IBM284", "284 Spain/Latin America"),
    ("285", "IBM285", "285 United Kingdom"),
    ("297", "IBM297", "297 France"),
    ("500", "IBM500", "500 International"),
    ("871", "IBM871", "871 Iceland"),
    ("1047", "IBM1047", "1047 Open Systems Latin 1"),
    ("1140", "IBM1140", "1140 U.S./Canada with euro"),
    ("1141", "IBM1141", "1141 Germany/Austria with euro"),
    ("1142", "IBM1142", "1142 Denmark/Norway with euro"),
    ("1143", "IBM1143", "1143 Finland/Sweden with euro"),
    ("1144", "IBM1144", "1144 Italy with euro"),
    ("1145", "IBM1145", "1145 Spain/Latin America with euro"),
    ("1146", "IBM1146", "1146 United Kingdom with euro"),
    ("1147", "IBM1147", "1147 France with euro"),
    ("1148", "IBM1148", "1148 International with euro"),
    ("1149", "IBM1149", "1149 Iceland with euro"),
]

GRAPHIC_FIRST = 0x40   # space
GRAPHIC_LAST = 0xFE    # 0xFF is the EO control on every page
PER_LINE = 8


class Failure(Exception):
    """A table that cannot be generated or fails its checks."""


def libc_iconv():
    """glibc's iconv_open, iconv and iconv_close with their C signatures."""
    libc = ctypes.CDLL(None, use_errno=True)
    iconv_open = libc.iconv_open
    iconv_open.restype = ctypes.c_void_p
    iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    iconv = libc.iconv
    iconv.restype = ctypes.c_size_t
    iconv.argtypes = [ctypes.c_void_p,
                      ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                      ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
    iconv_close = libc.iconv_close
    iconv_close.restype = ctypes.c_int
    iconv_close.argtypes = [ctypes.c_void_p]
    return iconv_open, iconv, iconv_close


def convert_bytes(iconv_name):
    """The Unicode value iconv gives for each byte 0x00-0xFF on its own."""
    iconv_open, iconv, iconv_close = libc_iconv()
    cd = iconv_open(b"UTF-32LE", iconv_name.encode("ascii"))
    if cd is None or cd == ctypes.c_void_p(-1).value:
        raise Failure("iconv has no code page %s (see iconv -l)" % iconv_name)
    table = []
    try:
        for byte in range(256):
            iconv(cd, None, None, None, None)   # back to the initial state
            src = ctypes.create_string_buffer(bytes([byte]), 1)
            dst = ctypes.create_string_buffer(16)
            in_p = ctypes.c_char_p(ctypes.addressof(src))
            out_p = ctypes.c_char_p(ctypes.addressof(dst))
            in_left = ctypes.c_size_t(1)
            out_left = ctypes.c_size_t(16)
            rc = iconv(cd, ctypes.byref(in_p), ctypes.byref(in_left),
                       ctypes.byref(out_p), ctypes.byref(out_left))
            written = 16 - out_left.value
            if rc == ctypes.c_size_t(-1).value or in_left.value != 0 or written != 4:
                raise Failure("%s: iconv does not convert byte 0x%02X to one character"
                              % (iconv_name, byte))
            table.append(int.from_bytes(dst.raw[:4], "little"))
    finally:
        iconv_close(cd)
    return table


def check_table(name, table):
    """The promises the program relies on; raises Failure when one breaks."""
    if len(table) != 256:
        raise Failure("%s: %d entries, not 256" % (name, len(table)))
    for byte, u in enumerate(table):
        if not 0 <= u <= 0xFFFF:
            raise Failure("%s: byte 0x%02X is U+%X, beyond 16 bits" % (name, byte, u))
    # Typing and pasting turn Unicode back into EBCDIC: each graphic must be
    # the only byte showing its character, or a typed character would come
    # back as a different byte than the host sent.
    seen = {}
    for byte in range(GRAPHIC_FIRST, GRAPHIC_LAST + 1):
        u = table[byte]
        if u in seen:
            raise Failure("%s: bytes 0x%02X and 0x%02X both show U+%04X"
                          % (name, seen[u], byte, u))
        seen[u] = byte


def check_list():
    names = [name for name, _, _ in PAGES]
    if len(set(names)) != len(names):
        raise Failure("a code page is listed twice")
    if names[0] != "037":
        raise Failure("the default 037 must come first")
    if [int(n) for n in names] != sorted(int(n) for n in names):
        raise Failure("the code pages are not in CCSID order")


def ident(name):
    return "kCp%s" % name


def render(tables):
    lines = [
        "// EBCDIC host code pages of the 3270: the Unicode character of every",
        "// byte 0x00-0xFF, as glibc iconv converts the byte on its own.",
        "// Generated by tools/gen-cp3270.py; do not edit.",
        "",
    ]
    for (name, iconv_name, description), table in zip(PAGES, tables):
        lines.append("// %s (iconv %s)" % (description, iconv_name))
        lines.append("static const uint16_t %s[256] = {" % ident(name))
        for row in range(0, 256, PER_LINE):
            cells = ", ".join("0x%04X" % u for u in table[row:row + PER_LINE])
            lines.append("    %s,  // %02X" % (cells, row))
        lines.append("};")
        lines.append("")
    lines.append("static const Cp3270 kCp3270Pages[] = {")
    for name, _, description in PAGES:
        lines.append('    {"%s", "%s", %s},' % (name, description, ident(name)))
    lines.append("};")
    return "\n".join(lines) + "\n"


def generate():
    check_list()
    tables = []
    for name, iconv_name, _ in PAGES:
        table = convert_bytes(iconv_name)
        check_table(name, table)
        tables.append(table)
    return render(tables)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="exit 1 if the committed file is out of date")
    args = parser.parse_args()
    try:
        data = generate().encode("ascii")
    except Failure as e:
        sys.stderr.write("gen-cp3270: %s\n" % e)
        return 2
    try:
        with open(INC_PATH, "rb") as f:
            current = f.read()
    except OSError:
        current = None
    if current == data:
        return 0
    if args.check:
        sys.stderr.write("gen-cp3270: %s is out of date\n" % os.path.relpath(INC_PATH, ROOT))
        return 1
    with open(INC_PATH, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
