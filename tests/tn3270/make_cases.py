#!/usr/bin/python3
"""Builds the comparison cases in cases/ from the readable descriptions
below: each case is a list of host records written with the helpers here
(commands, write control characters, orders and EBCDIC text), and
optionally the keys typed afterwards, the screen size, the host code page,
TN3270E, and a note when the case is meant to differ from s3270.

usage: make_cases.py [CASES_DIR]      (default: cases/ beside this script)

Every file this writes is committed; run it again after changing a case and
commit both. A case directory holds:
    records.bin   the host records in wire form (0xFF doubled, IAC EOR after each)
    about         one paragraph: what the case shows
    keys.txt      the typed keys, if any
    size          the screen size if not 24x80
    codepage      the host code page if not 037
    tn3270e       present for a TN3270E session (the records carry headers)
    expect-diff   why this case differs from s3270 on purpose
"""
import os
import sys

# --- The 3270 data stream -------------------------------------------------

# Commands as the SNA codes most hosts send, and the channel (CCW) codes.
W, EW, EWA, EAU, RB, RM, RMA, WSF = 0xF1, 0xF5, 0x7E, 0x6F, 0xF2, 0xF6, 0x6E, 0xF3
CCW_W, CCW_EW, CCW_EWA, CCW_EAU, CCW_RB, CCW_RM = 0x01, 0x05, 0x0D, 0x0F, 0x02, 0x06

# The six-bit code that makes a byte of 6 bits printable: 12-bit buffer
# addresses, write control characters and field attributes use it.
CODE = [0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
        0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
        0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F]

COLS = 80  # the row width that rc() uses; cases of other widths set it


def rc(row, col, cols=None):
    """Buffer address of a row and column (from 0)."""
    return row * (cols or COLS) + col


def addr12(a):
    assert 0 <= a < 4096
    return bytes([CODE[a >> 6], CODE[a & 0x3F]])


def addr14(a):
    assert 0 <= a < 16384
    return bytes([a >> 8, a & 0xFF])


def wcc(reset=False, alarm=False, restore=False, reset_mdt=False):
    bits = (0x40 if reset else 0) | (0x04 if alarm else 0) | \
        (0x02 if restore else 0) | (0x01 if reset_mdt else 0)
    return CODE[bits & 0x3F]


def fa(prot=False, num=False, bright=False, hidden=False, mdt=False):
    """A field attribute byte: protected, numeric, intensified, non-display,
    modified."""
    bits = (0x20 if prot else 0) | (0x10 if num else 0) | (0x01 if mdt else 0)
    if hidden:
        bits |= 0x0C
    elif bright:
        bits |= 0x08
    return CODE[bits]


CP = "cp037"  # the code page text() uses; cases of other code pages set it


def text(s):
    return s.encode(CP)


def sba(a, bits=12):
    return b"\x11" + (addr12(a) if bits == 12 else addr14(a))


def sf(**attrs):
    return b"\x1d" + bytes([fa(**attrs)])


def sfe(*pairs, **attrs):
    """Start Field Extended: the 3270 field attribute (type C0) plus more
    type/value pairs."""
    allp = [(0xC0, fa(**attrs))] + list(pairs)
    return b"\x29" + bytes([len(allp)]) + b"".join(bytes(p) for p in allp)


def sa(kind, value):
    return b"\x28" + bytes([kind, value])


def mf(*pairs):
    return b"\x2c" + bytes([len(pairs)]) + b"".join(bytes(p) for p in pairs)


def ic():
    return b"\x13"


def pt():
    return b"\x05"


def ge(code):
    return b"\x08" + bytes([code])


def ra(stop, char, graphic_escape=False, bits=12):
    """Repeat to Address: char (a str of one character, or an int code
    point for GE) up to, not including, stop."""
    a = addr12(stop) if bits == 12 else addr14(stop)
    c = bytes([char]) if isinstance(char, int) else text(char)
    return b"\x3c" + a + (b"\x08" if graphic_escape else b"") + c


def eua(stop):
    return b"\x12" + addr12(stop)


# Extended attribute types and values.
HIGHLIGHT, FOREGROUND, BACKGROUND, ALL = 0x41, 0x42, 0x45, 0x00
BLINK, REVERSE, UNDERSCORE, DEFAULT = 0xF1, 0xF2, 0xF4, 0x00
BLUE, RED, PINK, GREEN, TURQUOISE, YELLOW, WHITE = 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7


def write(cmd, wcc_byte, *orders):
    return bytes([cmd, wcc_byte]) + b"".join(orders)


def command(cmd):
    return bytes([cmd])


def structured_fields(cmd, *fields):
    """A Write Structured Field with each field given as (id bytes, data);
    the two-byte length is worked out here."""
    out = bytes([cmd])
    for body in fields:
        out += (len(body) + 2).to_bytes(2, "big") + body
    return out


def read_partition_query():
    return structured_fields(WSF, bytes([0x01, 0xFF, 0x02]))


def set_reply_mode(mode, *types):
    return structured_fields(WSF, bytes([0x09, 0x00, mode]) + bytes(types))


def wire(record):
    return record.replace(b"\xff", b"\xff\xff") + b"\xff\xef"


# --- A formatted panel that many cases use --------------------------------

def panel(comment=""):
    """A 24x80 entry panel: a title, four unprotected fields (name, a
    numeric age, a non-display password, an intensified comment), a hidden
    protected field, and the cursor in the name field."""
    return b"".join([
        sba(rc(0, 0)), sf(prot=True, bright=True), text("KESTREL 3270 TEST PANEL"),
        sba(rc(2, 0)), sf(prot=True), text("NAME ....:"),
        sba(rc(2, 12)), sf(), text("ALICE"),
        sba(rc(2, 33)), sf(prot=True),
        sba(rc(3, 0)), sf(prot=True), text("AGE .....:"),
        sba(rc(3, 12)), sf(num=True), text("42"),
        sba(rc(3, 16)), sf(prot=True),
        sba(rc(4, 0)), sf(prot=True), text("PASSWORD :"),
        sba(rc(4, 12)), sf(hidden=True), text("SECRET"),
        sba(rc(4, 25)), sf(prot=True),
        sba(rc(5, 0)), sf(prot=True), text("COMMENT .:"),
        sba(rc(5, 12)), sf(bright=True), text(comment),
        sba(rc(5, 53)), sf(prot=True),
        sba(rc(6, 0)), sf(prot=True, hidden=True), text("THIS TEXT IS NEVER SHOWN"),
        sba(rc(7, 0)), sf(prot=True), text("PF3=EXIT  PF24=RETRIEVE  PA2=CANCEL  CLEAR=QUIT"),
        sba(rc(2, 13)), ic(),
    ])


def panel_ew(comment=""):
    return write(EW, wcc(reset=True, restore=True, reset_mdt=True), panel(comment))


# --- The cases ------------------------------------------------------------

CASES = []


def case(name, about, records, keys=None, size=None, codepage=None,
         tn3270e=False, expect_diff=None):
    CASES.append(dict(name=name, about=about, records=records, keys=keys, size=size,
                      codepage=codepage, tn3270e=tn3270e, expect_diff=expect_diff))


def build_cases():
    global COLS, CP
    CASES.clear()
    COLS, CP = 80, "cp037"

    case("ew-formatted",
         "Erase/Write of a formatted panel: protected, unprotected, numeric, "
         "intensified and non-display fields (the password and the hidden "
         "line must not show), Insert Cursor in the name field.",
         [panel_ew("SOME REMARK")])

    case("unformatted",
         "Erase/Write without fields: text runs on across the row end, an "
         "SBA leaves nulls (blanks on screen) between, Insert Cursor at the end.",
         [write(EW, wcc(restore=True),
                text("UNFORMATTED SCREEN. THIS LINE IS LONGER THAN EIGHTY COLUMNS SO IT CONTINUES ON THE NEXT ROW."),
                sba(rc(5, 10)), text("AFTER A GAP"), sba(rc(23, 75)), text("LAST+FIRST"),
                sba(rc(10, 0)), ic())])

    case("unformatted-enter",
         "Typing on an unformatted screen and Enter: the reply carries the "
         "whole buffer with nulls left out, no SBA orders.",
         [write(EW, wcc(restore=True), text("HELLO"), sba(rc(1, 0)), text("WORLD"),
                sba(rc(3, 5)), ic())],
         keys=['"typed here"', "Enter"])

    case("sba-12-14",
         "Set Buffer Address in 12-bit and 14-bit form, to the first and the "
         "last position; text written at the last position wraps to position 0.",
         [write(EW, wcc(restore=True),
                sba(rc(1, 0), 12), text("12-BIT ROW 1"),
                sba(rc(2, 40), 14), text("14-BIT ROW 2 COL 40"),
                sba(rc(12, 79), 12), text("AB"),
                sba(rc(23, 78), 14), text("WXYZ"),
                sba(rc(20, 20), 14), ic())])

    case("ra",
         "Repeat to Address: a run on one row, a run whose stop address is "
         "before the current one (it wraps around the buffer end), and a GE "
         "character repeated.",
         [write(EW, wcc(restore=True),
                sba(rc(2, 5)), ra(rc(2, 15), "-"), text("|"),
                sba(rc(23, 70)), ra(rc(0, 10), "="),
                sba(rc(4, 0)), ra(rc(4, 20), 0xA2, graphic_escape=True),
                sba(rc(6, 0)), ra(rc(6, 0) + 1, "*"), text("ONE"),
                sba(rc(10, 0)), ic())])

    case("ra-whole-buffer",
         "Repeat to Address whose stop address is the current address fills "
         "the whole buffer; the text after it starts at that address again.",
         [write(EW, wcc(restore=True), sba(rc(5, 0)), ra(rc(5, 0), "*"),
                text("START HERE"), ic())])

    case("eua",
         "Erase Unprotected to Address clears only the unprotected positions "
         "between the current and the stop address; text after it lands at "
         "the stop address, which holds a field attribute: the character "
         "replaces it, so the field before runs on over KEEP 3.",
         [write(EW, wcc(restore=True),
                sba(rc(1, 0)), sf(prot=True), text("KEEP 1"),
                sba(rc(1, 10)), sf(), text("ERASE ME 1"),
                sba(rc(2, 0)), sf(prot=True), text("KEEP 2"),
                sba(rc(2, 10)), sf(), text("ERASE ME 2"),
                sba(rc(3, 0)), sf(prot=True), text("KEEP 3"),
                sba(rc(3, 10)), sf(), text("STAYS 3"),
                sba(rc(1, 14)), eua(rc(3, 0)), text("Z"),
                sba(rc(1, 11)), ic())])

    case("pt",
         "Program Tab: after SBA it only moves to the next unprotected field; "
         "after a character it also nulls the rest of the field; at an "
         "unprotected field attribute it moves one position; with no "
         "unprotected field after it, it stops at address 0.",
         [write(EW, wcc(restore=True),
                sba(rc(1, 0)), sf(prot=True), text("LABEL"),
                sba(rc(1, 10)), sf(), text("XXXXXXXXXXXXXXXXXXX"),
                sba(rc(1, 30)), sf(prot=True),
                sba(rc(1, 40)), sf(), text("YYYYYYYYYYYYYYYYYYY"),
                sba(rc(1, 60)), sf(prot=True),
                sba(rc(2, 10)), sf(), text("ZZZZZZZZZ"),
                sba(rc(2, 20)), sf(prot=True),
                sba(rc(3, 0)), sf(prot=True), text("END")),
          write(W, wcc(restore=True),
                sba(rc(0, 0)), pt(), text("AB"), pt(), text("CD"),
                sba(rc(2, 10)), pt(), text("Q"),
                sba(rc(3, 5)), pt(), text("TOP"), ic())])

    case("ge",
         "Graphic Escape characters (the APL/graphic set) among ordinary "
         "text: box corners and lines, and symbols.",
         [write(EW, wcc(restore=True),
                sba(rc(1, 1)), ge(0xC5), ge(0xA2), ge(0xA2), ge(0xD5),
                sba(rc(2, 1)), ge(0x85), text("GE"), ge(0x85),
                sba(rc(3, 1)), ge(0xC4), ge(0xA2), ge(0xA2), ge(0xD4),
                sba(rc(5, 1)), text("SYMBOLS:"), ge(0x8A), ge(0x8B), ge(0xBD), ge(0xAD),
                ge(0x9F), ge(0x70), ge(0x71), ge(0xBA),
                sba(rc(8, 0)), ic())])

    case("sfe-sa",
         "Start Field Extended with colour and highlighting, Set Attribute "
         "for colours of single characters and its reset; only the text and "
         "the field positions show in the screen text.",
         [write(EW, wcc(restore=True),
                sba(rc(0, 0)), sfe((FOREGROUND, RED), (HIGHLIGHT, REVERSE), prot=True),
                text("RED REVERSE TITLE"),
                sba(rc(2, 0)), sfe((FOREGROUND, YELLOW), prot=True), text("LABEL:"),
                sfe((HIGHLIGHT, UNDERSCORE), (FOREGROUND, TURQUOISE)), text("INPUT"),
                sba(rc(2, 40)), sfe(prot=True),
                sba(rc(4, 0)), sa(FOREGROUND, GREEN), text("GREEN "), sa(FOREGROUND, BLUE),
                text("BLUE "), sa(HIGHLIGHT, BLINK), text("BLINK "), sa(ALL, 0), text("PLAIN"),
                sba(rc(2, 8)), ic())])

    case("mf",
         "Modify Field: one field made non-display (its text disappears), "
         "one protected field made unprotected (a Tab stop afterwards: the "
         "typed Q lands there), one given a colour; MF moves one position on.",
         [write(EW, wcc(restore=True),
                sba(rc(1, 0)), sf(prot=True), text("VISIBLE THEN HIDDEN"),
                sba(rc(2, 0)), sf(prot=True), text("PROTECTED THEN OPEN"),
                sba(rc(3, 0)), sf(), text("INPUT FIELD"),
                sba(rc(3, 40)), sf(prot=True)),
          write(W, wcc(restore=True),
                sba(rc(1, 0)), mf((0xC0, fa(prot=True, hidden=True))),
                sba(rc(2, 0)), mf((0xC0, fa())), text("*"),
                sba(rc(3, 0)), mf((FOREGROUND, PINK), (0xC0, fa(bright=True))),
                sba(rc(3, 1)), ic())],
         keys=["Tab", '"Q"'])

    case("write-at-cursor",
         "A Write without SBA after an earlier Erase/Write starts at the "
         "cursor address (set by IC), not at 0; the cursor stays.",
         [write(EW, wcc(restore=True), text("FIRST WRITE"), sba(rc(10, 10)), ic()),
          write(W, wcc(restore=True), text("SECOND WRITE HERE"))])

    case("eau",
         "Erase All Unprotected: unprotected fields cleared, protected text "
         "kept, cursor to the first unprotected field.",
         [panel_ew("A COMMENT"),
          write(W, wcc(restore=True), sba(rc(20, 0)), ic()),
          command(EAU)])

    case("ewa-27x132",
         "Erase/Write Alternate on a model 5: a 27x132 screen, addresses "
         "beyond 24x80 in both SBA forms.",
         [ewa_wide()], size="27x132")

    case("ewa-then-ew",
         "Erase/Write Alternate to 27x132, then Erase/Write: back to the "
         "default 24x80 screen.",
         [ewa_wide(),
          write(EW, wcc(restore=True), sba(rc(23, 0)), text("BACK TO 24X80"), sba(rc(0, 0)), ic())],
         size="27x132")

    case("ewa-32x80",
         "Erase/Write Alternate on a model 3 (32x80).",
         [write(EWA, wcc(restore=True), sba(rc(0, 0)), text("MODEL 3 TOP"),
                sba(rc(31, 60)), text("MODEL 3 BOTTOM"), sba(rc(31, 79)), ic())],
         size="32x80")

    case("ewa-43x80",
         "Erase/Write Alternate on a model 4 (43x80), 14-bit addresses.",
         [write(EWA, wcc(restore=True), sba(rc(0, 0)), text("MODEL 4 TOP"),
                sba(rc(42, 60), 14), text("MODEL 4 BOTTOM"), sba(rc(30, 0), 14), ic())],
         size="43x80")

    case("ccw-codes",
         "The channel command codes (01 Write, 05 Erase/Write, 02 Read "
         "Buffer) as a non-SNA host sends them.",
         [write(CCW_EW, wcc(restore=True), sba(rc(0, 0)), sf(prot=True), text("CCW"),
                sba(rc(0, 10)), sf(), text("FIELD")),
          write(CCW_W, wcc(), sba(rc(1, 0)), text("WRITTEN BY 01"), sba(rc(0, 11)), ic()),
          command(CCW_RB)])

    # Typing.
    case("type-enter",
         "Typing into the fields of the panel (overtyping, Tab to the next "
         "field) and Enter: the reply has each modified field with SBA.",
         [panel_ew()],
         keys=['"BOB"', "Tab", '"7"', "Tab", '"PW"', "Tab", '"HELLO THERE"', "Enter"])

    case("type-numeric",
         "Typing digits and a decimal point into a numeric field; filling "
         "its last position moves the cursor past the protected field "
         "attribute after it.",
         [panel_ew()],
         keys=["Tab", '"1"', '"."', '"5"', "Enter"])

    case("numeric-letter",
         "A letter typed into a numeric field is refused with the bell and "
         "does not go in; the digit before it does.",
         [panel_ew()],
         keys=["Tab", '"7X"', "Enter"],
         expect_diff="s3270 has no numeric lock and takes the X. This terminal "
         "accepts only digits and the signs and separators of numbers "
         "(- . , $) in a numeric field and rings the bell for anything else, "
         "so the field holds 72 (the 2 that was there) and the cursor stays "
         "after the 7.")

    case("oerr-then-tab",
         "A character typed on a field attribute position is refused with the "
         "bell and changes nothing; the keyboard is not inhibited, so Tab, the "
         "next character and Enter go on.",
         [panel_ew()],
         keys=["Left", '"x"', "Tab", '"y"', "Enter"])

    case("insert-mode",
         "Insert mode: inserting into a field with nulls at its end shifts "
         "the text right; in a full field the insert is refused (overflow).",
         [panel_ew()],
         keys=["Insert", '"XY"', "Tab", '"9"', '"8"', "Reset", '"5"', "Enter"])

    case("delete-eraseeof",
         "Delete shifts the rest of the field left; EraseEOF nulls from the "
         "cursor to the field end; then typing and Enter.",
         [panel_ew("THE QUICK BROWN FOX")],
         keys=["Right", "Delete", "Tab", "Tab", "Tab", "Right", "Right", "Right", "Right",
               "EraseEOF", '"CAT"', "Enter"])

    case("eraseinput",
         "EraseInput clears every unprotected field and resets its MDT, the "
         "cursor goes to the first one; only what is typed after it is sent.",
         [write(EW, wcc(reset=True, restore=True, reset_mdt=True),
                panel("HOST SET MDT"),
                sba(rc(5, 12)), sf(bright=True, mdt=True))],
         keys=["Tab", '"11"', "EraseInput", '"NEW"', "Enter"])

    case("navigation",
         "Tab, BackTab, Home, NewLine and the arrows on the panel, a "
         "character typed at each stop to make the cursor's path visible.",
         [panel_ew()],
         keys=["Tab", '"a"', "Tab", '"b"', "BackTab", '"c"', "BackTab", "BackTab", '"d"',
               "Home", "Right", '"e"', "Down", "Down", '"f"', "NewLine", '"g"',
               "Up", "Left", '"h"', "Tab", "Tab", "Tab", '"9"', "Enter"])

    case("navigation-edges",
         "Tab over a field of length zero, into a field that wraps from the "
         "last row to the first, BackTab across the buffer end, NewLine on "
         "the last row.",
         [write(EW, wcc(restore=True),
                sba(rc(0, 21)), text("TOP"),
                sba(rc(1, 0)), sf(), sf(prot=True), text("EMPTY FIELD BEFORE ME"),
                sba(rc(1, 40)), sf(), text("ONE"),
                sba(rc(1, 50)), sf(prot=True),
                sba(rc(23, 70)), sf(), text("WRAPS AROUND"),
                sba(rc(0, 20)), sf(prot=True),
                sba(rc(1, 41)), ic())],
         keys=["Tab", '"w"', "Tab", '"o"', "BackTab", "BackTab", '"b"', "Home", '"h"',
               "Down", "Down", "NewLine", '"n"'])

    case("pf3", "PF3 sends AID F3 with the modified fields.",
         [panel_ew()], keys=['"ZED"', "PF3"])

    case("pf24", "PF24 sends AID 4C with the modified fields.",
         [panel_ew()], keys=["Tab", "Tab", '"XY"', "PF24"])

    case("pa2", "PA2 is a short read: the AID alone, the screen unchanged.",
         [panel_ew()], keys=['"ZED"', "PA2"])

    case("clear", "Clear is a short read (AID alone) and clears the screen.",
         [panel_ew()], keys=['"ZED"', "Clear"])

    case("clear-alt-size",
         "Clear on a model 5 showing the 27x132 screen returns it to 24x80.",
         [ewa_wide()], size="27x132", keys=["Clear"],
         expect_diff="s3270 clears the screen but keeps the alternate 27x132 "
         "size. On a 3270 the Clear key also puts the implicit partition back "
         "to its default size, as Erase/Write does: the screen is an empty "
         "24x80 one with the cursor at 0 0. The reply is the Clear AID alone "
         "(6D) either way. screen.txt and replies.bin hold that.")

    # Reads the host asks for.
    case("read-buffer",
         "Read Buffer: AID 60, the cursor address, and every position of the "
         "buffer (field attributes as SF orders, nulls as 00).",
         [panel_ew("RB"), command(RB)])

    case("read-modified",
         "Read Modified from the host: fields whose MDT the host set "
         "(unprotected and protected) are sent, the others not.",
         [panel_ew(),
          write(W, wcc(), sba(rc(3, 12)), sf(num=True, mdt=True),
                sba(rc(7, 0)), sf(prot=True, mdt=True)),
          command(RM)])

    case("read-modified-all",
         "Read Modified All from the host: as Read Modified when no short "
         "read AID is pending.",
         [panel_ew(), write(W, wcc(), sba(rc(2, 12)), sf(mdt=True)), command(RMA)])

    case("wcc-reset-mdt",
         "A Write whose WCC resets the MDT bits: the MDTs set by the host "
         "just before are gone, so Read Modified sends no field.",
         [panel_ew(), write(W, wcc(), sba(rc(2, 12)), sf(mdt=True)),
          write(W, wcc(reset_mdt=True, alarm=True)), command(RM)])

    case("wcc-restore",
         "The first Erase/Write does not restore the keyboard, the next "
         "Write does: the typed text goes in.",
         [write(EW, wcc(), panel()), write(W, wcc(restore=True))],
         keys=['"OK"', "Enter"])

    case("no-restore",
         "A session whose only write does not restore the keyboard: a Write "
         "without the restore bit does not inhibit input either, so the "
         "typed text goes in.",
         [write(EW, wcc(), panel())],
         keys=['"OK"', "Enter"])

    case("reply-mode-extended",
         "Set Reply Mode to extended field mode, then Read Buffer: fields "
         "come back as SFE with their extended attributes.",
         [write(EW, wcc(restore=True),
                sba(rc(0, 0)), sfe((FOREGROUND, RED), prot=True), text("RED"),
                sba(rc(0, 10)), sfe((HIGHLIGHT, UNDERSCORE)), text("IN"),
                sba(rc(0, 20)), sf(prot=True)),
          set_reply_mode(0x01), command(RB)])

    case("reply-mode-character",
         "Set Reply Mode to character mode for colour and highlighting, then "
         "Read Buffer: character attributes come back as SA orders.",
         [write(EW, wcc(restore=True),
                sba(rc(0, 0)), sf(prot=True), text("A"), sa(FOREGROUND, GREEN), text("BC"),
                sa(FOREGROUND, 0), text("D"), sa(HIGHLIGHT, REVERSE), text("E"),
                sba(rc(0, 10)), sf(prot=True)),
          set_reply_mode(0x02, FOREGROUND, HIGHLIGHT), command(RB)])

    case("query",
         "Read Partition Query: the terminal answers with its query replies.",
         [panel_ew(), read_partition_query()],
         expect_diff="The query replies describe the terminal itself (its "
         "usable area, colours, highlighting, character sets, reply modes, "
         "implicit partition), and our list and its contents differ from "
         "s3270's on purpose; screen.txt and replies.bin hold our own answer.")

    case("tn3270e",
         "A TN3270E session: each record carries its 5-byte header; a Read "
         "Buffer and an Enter give two replies, each with its header.",
         [bytes(5) + panel_ew(), bytes([0, 0, 0, 0, 1]) + command(RB)],
         tn3270e=True, keys=['"TN3270E"', "Enter"])

    CP = "cp273"
    case("codepage-273",
         "Host code page 273 (German): umlauts and sharp s shown and typed, "
         "the reply in code page 273.",
         [write(EW, wcc(restore=True), sba(rc(0, 0)), sf(prot=True), text("Größe: äöü ÄÖÜ ß § {}[]"),
                sba(rc(1, 0)), sf(), sba(rc(1, 30)), sf(prot=True), sba(rc(1, 1)), ic())],
         codepage="273", keys=['"Füße"', "Enter"])

    CP = "cp1140"
    case("codepage-1140",
         "Host code page 1140: the euro sign at 9F, typed and shown.",
         [write(EW, wcc(restore=True), sba(rc(0, 0)), sf(prot=True), text("PRICE: 10 € [X]"),
                sba(rc(1, 0)), sf(), sba(rc(1, 30)), sf(prot=True), sba(rc(1, 1)), ic())],
         codepage="1140", keys=['"5 €"', "Enter"])
    CP = "cp037"


def ewa_wide():
    """An Erase/Write Alternate screen of 27x132 with text in the corners."""
    c = 132
    return write(EWA, wcc(restore=True),
                 sba(rc(0, 0, c)), sf(prot=True, bright=True), text("MODEL 5 ALTERNATE SCREEN"),
                 sba(rc(0, 120, c)), text("TOP RIGHT"),
                 sba(rc(13, 60, c), 14), sf(), text("MIDDLE"), sba(rc(13, 80, c)), sf(prot=True),
                 sba(rc(26, 0, c), 14), text("BOTTOM LEFT"),
                 sba(rc(26, 120, c), 12), text("BOTTOM END"),
                 sba(rc(13, 61, c)), ic())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "cases")
    build_cases()
    os.makedirs(out, exist_ok=True)
    for c in CASES:
        d = os.path.join(out, c["name"])
        os.makedirs(d, exist_ok=True)
        # Files of an earlier run that the case no longer has would linger.
        for name in ("keys.txt", "size", "codepage", "tn3270e", "expect-diff"):
            if os.path.exists(os.path.join(d, name)):
                os.remove(os.path.join(d, name))
        with open(os.path.join(d, "records.bin"), "wb") as f:
            f.write(b"".join(wire(r) for r in c["records"]))
        with open(os.path.join(d, "about"), "w") as f:
            f.write(c["about"] + "\n")
        if c["keys"]:
            with open(os.path.join(d, "keys.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(c["keys"]) + "\n")
        if c["size"]:
            with open(os.path.join(d, "size"), "w") as f:
                f.write(c["size"] + "\n")
        if c["codepage"]:
            with open(os.path.join(d, "codepage"), "w") as f:
                f.write(c["codepage"] + "\n")
        if c["tn3270e"]:
            open(os.path.join(d, "tn3270e"), "w").close()
        if c["expect_diff"]:
            with open(os.path.join(d, "expect-diff"), "w") as f:
                f.write(c["expect_diff"] + "\n")
    print(f"{len(CASES)} cases in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
