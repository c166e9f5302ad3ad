#!/usr/bin/env python3
"""Generate the code-page data file and the built-in TCS tables.

Writes src/lib/tcs/codepage.dat and src/lib/tcs/tcs_generated.inc from
Python's codecs (which carry the Unicode consortium and IANA mapping
tables). Output is sorted and carries no timestamps, so two runs give the
same bytes. With --check nothing is written: the script exits 1 when the
committed files differ from what it would write.

Standard library only.
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DAT_PATH = os.path.join(ROOT, "src", "lib", "tcs", "codepage.dat")
INC_PATH = os.path.join(ROOT, "src", "lib", "tcs", "tcs_generated.inc")

TCS_FIRST = 512          # first displayable TCS code
TCS_COUNT = 608          # displayable codes 512-1119
TCS_LAST = TCS_FIRST + TCS_COUNT - 1
TCS_QUESTION = 512 + ord("?")   # stands for a character that cannot be shown
TCS_SPACE = 512 + ord(" ")
UNICODE_LIMIT = 0x4000   # the inverse table only looks below this
SECTION_LIMIT = 527072   # the reader's whole-section buffer
LINE_LIMIT = 255         # the reader's line buffer

# The IBM PC shows glyphs, not controls, at bytes 1-31 and 127.
PC_GRAPHICS = (
    "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
    "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
    "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
)
PC_DEL = "\u2302"
PC_NUL = "\u2400"

# Codes 768 and up that the built-in DEC tables already name: they must
# keep exactly these characters.
FIXED = {
    768: "\u00C0", 769: "\u00C1", 770: "\u00C2", 772: "\u00A9", 774: "\u00B3",
    777: "\u00B9", 779: "\u00C3", 780: "\u00C8", 781: "\u00CA", 782: "\u00CB",
    783: "\u00CC", 784: "\u00CD", 785: "\u00CE", 786: "\u00CF", 787: "\u00D0",
    788: "\u00D2", 789: "\u00D3", 790: "\u00D4", 791: "\u00D5", 792: "\u00D8",
    793: "\u00D9", 794: "\u00DB", 797: "\u00E3", 798: "\u00F5", 803: "\u00DA",
    804: "\u00A4", 805: "\u0152", 806: "\u0178", 807: "\u0153", 834: "\u00F8",
    1098: "\u00B8",
    802: "\u2015",
    810: "\u259A",   # the quadrant checkerboard (DEC graphics uses 689, U+2592)
    811: "\u2409", 812: "\u240C", 813: "\u240D", 814: "\u240A",
    815: "\u2424", 816: "\u240B",
    817: "\u23BA", 818: "\u23BB", 819: "\u23AF", 820: "\u23BC", 821: "\u23BD",
    822: "\u2260",
    824: "\u2501",
}

# User code pages: (section name, codec). Their order is also the order in
# which their characters claim the free codes from 768 up.
USER_PAGES = [
    ("STD 437 MS-DOS Latin US", "cp437"),
    ("STD 850 MS-DOS Latin 1", "cp850"),
    ("STD 852 MS-DOS Latin 2", "cp852"),
    ("STD 858 MS-DOS Latin 1 Euro", "cp858"),
    ("STD 860 MS-DOS Portuguese", "cp860"),
    ("STD 863 MS-DOS Canadian French", "cp863"),
    ("STD 865 MS-DOS Nordic", "cp865"),
    ("STD 866 MS-DOS Cyrillic", "cp866"),
    ("STD 1250 Windows Latin 2", "cp1250"),
    ("STD 1251 Windows Cyrillic", "cp1251"),
    ("STD 1252 Windows Latin 1", "cp1252"),
    ("STD ISO 8859-1 Latin 1", "latin-1"),
    ("STD ISO 8859-2 Latin 2", "iso8859-2"),
    ("STD ISO 8859-5 Cyrillic", "iso8859-5"),
    ("STD ISO 8859-15 Latin 9", "iso8859-15"),
    ("STD KOI8-R Cyrillic", "koi8-r"),
]
# Scheme names the program uses directly for the two Windows pages.
BARE_PAGES = [("1250", "cp1250"), ("1251", "cp1251")]

# DEC Technical character set, 0x21-0x7E (None: not defined). The sigma
# pieces 0x31-0x37 have no Unicode equivalent.
DEC_TECHNICAL = [
    0x23B7, 0x250C, 0x2500, 0x2320, 0x2321, 0x2502, 0x23A1, 0x23A3,   # 21-28
    0x23A4, 0x23A6, 0x239B, 0x239D, 0x239E, 0x23A0, 0x23A8, 0x23AC,   # 29-30
    None, None, None, None, None, None, None, None,                   # 31-38
    None, None, None, 0x2264, 0x2260, 0x2265, 0x222B, 0x2234,         # 39-40
    0x221D, 0x221E, 0x00F7, 0x0394, 0x2207, 0x03A6, 0x0393, 0x223C,   # 41-48
    0x2243, 0x0398, 0x00D7, 0x039B, 0x21D4, 0x21D2, 0x2261, 0x03A0,   # 49-50
    0x03A8, None, 0x03A3, None, None, 0x221A, 0x03A9, 0x039E,         # 51-58
    0x03A5, 0x2282, 0x2283, 0x2229, 0x222A, 0x2227, 0x2228, 0x00AC,   # 59-60
    0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7,   # 61-68
    0x03B9, 0x03B8, 0x03BA, 0x03BB, None, 0x03BD, 0x2202, 0x03C0,     # 69-70
    0x03C8, 0x03C1, 0x03C3, 0x03C4, None, 0x0192, 0x03C9, 0x03BE,     # 71-78
    0x03C5, 0x03B6, 0x2190, 0x2191, 0x2192, 0x2193,                   # 79-7E
]
GREEK = [c for c in range(0x0391, 0x03AA) if c != 0x03A2] + list(range(0x03B1, 0x03CA))
# Blocks whose unused characters pad the code space: shapes that look like
# nothing a host would mean as text.
FILLER_BLOCKS = [(0x2500, 0x2580), (0x2580, 0x25A0), (0x25A0, 0x2600)]

# DEC Special Graphics. 0x61 "a" is the checkerboard, which DEC terminals,
# xterm, the Linux console and libvterm all show as U+2592 MEDIUM SHADE:
# code page 437's 0xB1 (TCS 689), drawn from the first terminal font.
DEC_GRAPHICS = {
    95: TCS_SPACE, 96: 516, 97: 689, 98: 811, 99: 812, 100: 813, 101: 814,
    102: 760, 103: 753, 104: 815, 105: 816, 106: 729, 107: 703, 108: 730,
    109: 704, 110: 709, 111: 817, 112: 818, 113: 708, 114: 820, 115: 821,
    116: 707, 117: 692, 118: 705, 119: 706, 120: 691, 121: 755, 122: 754,
    123: 739, 124: 822, 125: 668, 126: 761, 127: TCS_SPACE,
}

# DEC Multinational differs from ISO 8859-1 at these positions (None: not
# defined by DEC, shown blank).
DEC_MCS_CHANGES = {
    0xA0: None, 0xA4: None, 0xA6: None, 0xAC: None, 0xAD: None, 0xAE: None,
    0xAF: None, 0xB4: None, 0xB8: None, 0xBE: None, 0xD0: None, 0xDE: None,
    0xF0: None, 0xFE: None, 0xFF: None,
    0xA8: "\u00A4", 0xD7: "\u0152", 0xDD: "\u0178", 0xF7: "\u0153",
    0xFD: "\u00FF",
}

DOUBLE_BYTE = [
    # (unicode->code section, code->unicode section, codec, leads, trails)
    ("Unicode To GB2312.uni", "GB2312 To Unicode.uni", "gb2312",
     range(0xA1, 0xFF), [range(0xA1, 0xFF)]),
    ("Unicode To Big5.uni", "Big5 To Unicode.uni", "big5",
     range(0x81, 0xFF), [range(0x40, 0x7F), range(0xA1, 0xFF)]),
    ("Unicode to SJIS.uni", "SJIS To Unicode.uni", "shift_jis",
     list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)),
     [range(0x40, 0x7F), range(0x80, 0xFD)]),
]


def fail(msg):
    sys.stderr.write("gen-codepage: " + msg + "\n")
    sys.exit(2)


def decode_byte(codec, b):
    """The character a code page gives a printable byte, or None."""
    try:
        s = bytes([b]).decode(codec)
    except UnicodeDecodeError:
        return None
    if len(s) != 1:
        return None
    c = ord(s)
    # C0, DEL and C1 are controls, not characters to display.
    if c < 0x20 or 0x7F <= c <= 0x9F:
        return None
    return s


def is_control_byte(b):
    return b < 0x20 or b == 0x7F


# ---------------------------------------------------------------- code space

def cp437_row():
    row = [PC_NUL] + list(PC_GRAPHICS)
    for b in range(0x20, 0x100):
        row.append(PC_DEL if b == 0x7F else bytes([b]).decode("cp437"))
    return row


def needed_characters():
    """Characters the user code pages need, in claim order."""
    for _, codec in USER_PAGES[1:]:
        for b in range(0x20, 0x100):
            ch = decode_byte(codec, b)
            if ch is not None:
                yield ch, True
    for c in DEC_TECHNICAL:
        if c is not None:
            yield chr(c), False
    for c in GREEK:
        yield chr(c), False


def build_code_space():
    """Unicode character of every TCS code 512-1119, as a list of 608."""
    table = [None] * TCS_COUNT
    used = set()
    for i, ch in enumerate(cp437_row()):
        table[i] = ch
        used.add(ch)
    for code, ch in FIXED.items():
        if ch in used:
            fail("fixed code %d repeats U+%04X" % (code, ord(ch)))
        table[code - TCS_FIRST] = ch
        used.add(ch)
    free = [i for i in range(TCS_COUNT) if table[i] is None]
    pos = 0
    for ch, required in needed_characters():
        if ch in used:
            continue
        if pos == len(free):
            if required:
                fail("code pages need more than %d codes (U+%04X has no room)"
                     % (TCS_LAST - 767, ord(ch)))
            continue
        table[free[pos]] = ch
        used.add(ch)
        pos += 1
    fillers = (chr(c) for lo, hi in FILLER_BLOCKS for c in range(lo, hi)
               if chr(c) not in used)
    for i in free[pos:]:
        ch = next(fillers, None)
        if ch is None:
            fail("no filler characters left")
        table[i] = ch
        used.add(ch)
    return table


# ---------------------------------------------------------------- tables

def page_in(codec, to_tcs):
    """Byte -> TCS for all 256 bytes of a code page."""
    out = []
    for b in range(256):
        if is_control_byte(b):
            out.append(TCS_FIRST + b)
            continue
        ch = decode_byte(codec, b)
        out.append(TCS_QUESTION if ch is None else to_tcs[ch])
    return out


def page_out(codec, cpi):
    """TCS -> byte; a printable byte wins over a control position."""
    out = {}
    for b in range(256):
        if decode_byte(codec, b) is not None:
            out.setdefault(cpi[b], b)
    for b in range(256):
        if is_control_byte(b):
            out.setdefault(TCS_FIRST + b, b)
    return out


def dec_graphics():
    table = {i: TCS_FIRST + i for i in range(32, 95)}
    table.update(DEC_GRAPHICS)
    return table


def dec_multinational(to_tcs):
    table = {}
    for i in range(32, 128):
        c = 128 + i
        ch = DEC_MCS_CHANGES.get(c, chr(c))
        table[i] = TCS_SPACE if ch is None else to_tcs[ch]
    return table


def term_tcs1():
    return {t: t - TCS_FIRST for t in range(513, 768)}


def term_tcs2():
    table = {691 + i: 65 + i for i in range(40)}
    table.update({817: 149, 818: 150, 819: 151, 820: 152, 821: 153,
                  802: 155, 824: 157})
    # The DEC graphics glyphs take the places the classic VT font layout
    # gives them: byte = DEC graphics character - 95.
    table.update({810: 2, 811: 3, 812: 4, 813: 5, 814: 6, 815: 9, 816: 10,
                  822: 29})
    taken = set(table.values())
    free = [b for b in list(range(105, 149)) + [154, 156] +
            list(range(158, 256)) + list(range(1, 65)) if b not in taken]
    for i, t in enumerate(range(1023, TCS_LAST + 1)):
        table[t] = free[i]
    return table


def term_tcs3():
    return {t: t - 767 for t in range(768, 1023)}


def unicode_font(space):
    return {TCS_FIRST + i: ord(ch) for i, ch in enumerate(space)
            if 0x20 <= ord(ch) <= 0xFF}


def double_byte(codec, leads, trail_ranges):
    to_uni = {}
    for lead in leads:
        for rng in trail_ranges:
            for trail in rng:
                try:
                    s = bytes([lead, trail]).decode(codec)
                except UnicodeDecodeError:
                    continue
                if len(s) == 1 and ord(s) <= 0xFFFF:
                    to_uni[lead * 256 + trail] = ord(s)
    from_uni = {}
    for u in sorted(set(to_uni.values())):
        # The encoder picks the preferred code where a set repeats a character.
        try:
            enc = chr(u).encode(codec)
        except UnicodeEncodeError:
            continue
        if len(enc) == 2:
            from_uni[u] = enc[0] * 256 + enc[1]
    return from_uni, to_uni


def array_of(mapping):
    return [mapping.get(TCS_FIRST + i, 0) for i in range(TCS_COUNT)]


# ---------------------------------------------------------------- output

def section_text(name, mapping):
    lines = ["[%s]" % name]
    lines += ["%d=%d" % (k, mapping[k]) for k in sorted(mapping)]
    return "\n".join(lines) + "\n"


def build(space):
    to_tcs = {ch: TCS_FIRST + i for i, ch in enumerate(space)}
    sections = []
    pages = {}
    for name, codec in USER_PAGES + BARE_PAGES:
        cpi = page_in(codec, to_tcs)
        pages[name] = (codec, cpi)
        sections.append((name + ".cpi", dict(enumerate(cpi))))
        sections.append((name + ".cpo", page_out(codec, cpi)))
    sections.append(("VT200 Special Graphics Mapping.cpi", dec_graphics()))
    sections.append(("VT100 Special Graphics Mapping.cpi", dec_graphics()))
    sections.append(("VT200 Multinational Mapping.cpi", dec_multinational(to_tcs)))
    terms = [term_tcs1(), term_tcs2(), term_tcs3()]
    for n, t in enumerate(terms, 1):
        sections.append(("STD TERM TCS%d.cpo" % n, t))
    sections.append(("Unicode Font.cpo", unicode_font(space)))
    sections.append(("Unicode2TCS.uni", {ord(ch): t for ch, t in to_tcs.items()}))
    for name_to, name_from, codec, leads, trails in DOUBLE_BYTE:
        from_uni, to_uni = double_byte(codec, leads, trails)
        sections.append((name_to, from_uni))
        sections.append((name_from, to_uni))
    return sections, pages, terms


DAT_HEADER = """\
; Code-page tables of the translation character set (TCS).
; Generated by tools/gen-codepage.py from Python's codecs; do not edit.
; Regenerate with: python3 tools/gen-codepage.py
; Sections: name.cpi byte=TCS, name.cpo TCS=byte, name.uni code=code.
"""


def render_dat(sections):
    return DAT_HEADER + "".join("\n" + section_text(n, m) for n, m in sections)


def c_array(decl, values, per_line):
    rows = []
    for i in range(0, len(values), per_line):
        rows.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return decl + " = {\n" + "\n".join(rows) + "\n};\n"


def render_inc(space, terms):
    text = ("// Generated by tools/gen-codepage.py from the same mappings as "
            "codepage.dat. Do not edit.\n")
    for n, t in enumerate(terms, 1):
        text += c_array("const unsigned char TCStoTERMTCS%d[608]" % n, array_of(t), 16)
    text += "// Unicode character of each displayable TCS code 512-1119 (entry TCS - 512).\n"
    text += c_array("const unsigned short TCSBuiltinUnicode[608]",
                    ["0x%04X" % ord(ch) for ch in space], 8)
    return text


# ---------------------------------------------------------------- self-check

def check(cond, msg):
    if not cond:
        fail("self-check failed: " + msg)


def self_check(space, sections, pages, terms, dat):
    check(len(DEC_TECHNICAL) == 0x7E - 0x21 + 1, "DEC Technical table size")
    values = [ord(ch) for ch in space]
    check(len(values) == TCS_COUNT, "code space size")
    check(len(set(values)) == TCS_COUNT, "Unicode values are not distinct")
    check(max(values) < UNICODE_LIMIT, "a Unicode value is not below 0x4000")
    check(min(values) >= 0x20 and not any(0x7F <= v <= 0x9F for v in values),
          "a code maps to a control character")
    for code, ch in FIXED.items():
        check(space[code - TCS_FIRST] == ch, "fixed code %d moved" % code)
    by_name = dict(sections)
    uni = by_name["Unicode2TCS.uni"]
    # The program's inverse takes the highest Unicode value under 0x4000
    # that maps to a code, so each code's own character must be that value.
    inverse = {}
    for u in sorted(uni):
        inverse[uni[u]] = u
    for i, v in enumerate(values):
        check(inverse.get(TCS_FIRST + i) == v, "round trip of TCS %d" % (TCS_FIRST + i))
    for c in range(0x20, 0x7F):
        check(uni[c] == TCS_FIRST + c, "ASCII U+%04X" % c)
    for name, (codec, cpi) in pages.items():
        cpo = by_name[name + ".cpo"]
        for b in range(256):
            if decode_byte(codec, b) is not None:
                check(cpo.get(cpi[b]) == b, "%s byte %d round trip" % (name, b))
            check(TCS_FIRST <= cpi[b] <= TCS_LAST, "%s byte %d" % (name, b))
    for n, t in enumerate(terms, 1):
        check(all(1 <= b <= 255 for b in t.values()), "TERM TCS%d byte range" % n)
        check(len(set(t.values())) == len(t), "TERM TCS%d bytes repeat" % n)
    t2 = terms[1]
    check(all(t2[691 + i] == 65 + i for i in range(40)), "TERM TCS2 box drawing")
    for name, mapping in sections:
        size = len(section_text(name, mapping)) - len(name) - 3
        check(size < SECTION_LIMIT, "section %s is %d bytes" % (name, size))
    check(all(len(line) <= LINE_LIMIT for line in dat.split("\n")), "line length")
    check(dat.isascii(), "data file is not ASCII")


# ---------------------------------------------------------------- main

def generate():
    space = build_code_space()
    sections, pages, terms = build(space)
    dat = render_dat(sections)
    self_check(space, sections, pages, terms, dat)
    return {DAT_PATH: dat, INC_PATH: render_inc(space, terms)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="exit 1 if the committed files are out of date")
    args = parser.parse_args()
    outputs = generate()
    stale = []
    for path, text in outputs.items():
        data = text.encode("ascii")
        try:
            with open(path, "rb") as f:
                current = f.read()
        except OSError:
            current = None
        if current == data:
            continue
        stale.append(path)
        if not args.check:
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        for path in stale:
            sys.stderr.write("gen-codepage: %s is out of date\n" % os.path.relpath(path, ROOT))
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
