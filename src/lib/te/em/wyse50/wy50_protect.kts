# Wyse 50 family: protect mode, field motions and clears.

# Two protected characters; with protect mode on the cursor skips them and
# SUB clears only the unprotected cells, then goes to the first of them.
term wyse50 5x20
push "\e)ab\e(cd\r\nxyz\e&"
expect _protect 1
cursor 1 3
push "\x1e"
cursor 0 2
push "\x1a"
row 0 "ab"
row 1 ""
attrs 0 "2p 18-"
cursor 0 2
expect _protect 1
term tvi912 5x20
push "\e)ab\e(cd\e&\x1a"
row 0 "ab"
cursor 0 2

# Protect mode on moves off a protected cursor cell to the next
# unprotected one; writing skips protected cells.
term tvi950 5x20
push "\e)ab\e(\x1e\e&"
cursor 0 2
push "\e)P\e(\e'\e=\x20\x20\e&"
cursor 0 3
push "\e=\x20\x20XY"
row 0 "abPXY"
cursor 0 5

# A protected cell under the cursor in protect mode: a character goes to
# the next unprotected cell; with none left on the screen, the bell rings
# and nothing is written.
term adm1 2x5
push "\e)ab\e(\e&\e=\x20\x20Q"
row 0 "abQ"
term adm1 2x5
push "\e,\e&X"
row 0 ""
row 1 ""
cursor 0 0

# Cursor motions in protect mode: CR, RS, BS and FF move past protected
# cells; LF goes on to the next unprotected cell below.
term wyse50 5x20
push "\e)PP\e(\e=\x21\x20\e)PP\e(\e=\x20\x23\e&"
push "\r"
cursor 0 2
push "\b"
cursor 4 19
push "\f"
cursor 0 2
push "\e=\x20\x21\n"
cursor 1 2
push "\e=\x20\x30\x1e"
cursor 0 2
# VT and SYN do not look at protection.
push "\e=\x21\x20\x0b"
cursor 0 0
push "\x16"
cursor 1 0

# Field tab in protect mode: HT to the start of the next unprotected field;
# ESC I back to the start of the previous one.
term wyse50 5x20
push "\e)PP\e(u\e)PP\e(rest\e&\e=\x20\x22"
cursor 0 2
push "\t"
cursor 0 5
push "\eI"
cursor 0 2
term tvi925 5x20
push "\e)PP\e(u\e)PP\e(rest\e&\e=\x20\x22\t"
cursor 0 5
push "\eI"
cursor 0 2
term tvi912 5x20
push "\e)PP\e(u\e)PP\e(rest\e&\e=\x20\x25\eI"
cursor 0 2

# Protect mode off (ESC 0x27) makes protected cells ordinary for the
# cursor.
term tvi950 5x20
push "\e)ab\e(\e&\e'\x1e"
expect _protect 0
cursor 0 0

# ESC * clears everything and ends protect and write-protect modes.
term tvi925 5x20
push "\e)ab\e(cd\e&\e)\e*"
row 0 ""
attrs 0 "20-"
expect _protect 0
expect _dimattr 0
cursor 0 0

# ESC +: adm1, tvi925 and tvi950 in protect mode clear the unprotected
# cells; otherwise everything is cleared, protect mode staying as it was
# on tvi912 and tvi925 and ending on adm1 and wyse50.
term tvi950 5x20
push "\e)ab\e(cd\e&\e+"
row 0 "ab"
expect _protect 1
term adm1 5x20
push "\e)ab\e(cd\e&\e+"
row 0 "ab"
term tvi912 5x20
push "\e)ab\e(cd\e&\e+"
row 0 ""
expect _protect 1
term wyse50 5x20
push "\e)ab\e(cd\e&\e+"
row 0 ""
expect _protect 0
term tvi925 5x20
push "\e)ab\e(cd\e+"
row 0 ""
expect _protect 0

# ESC , clears to protected spaces; wyse50 also leaves protect mode.
term tvi925 3x10
push "abc\e&\e,"
row 0 ""
attrs 0 "10p"
attrs 2 "10p"
expect _protect 1
term wyse50 3x10
push "abc\e&\e,"
attrs 1 "10p"
expect _protect 0

# ESC : and ESC ; clear the unprotected cells in protect mode, the whole
# screen otherwise; ESC : on adm1 always clears the whole screen.
term tvi912 5x20
push "\e)ab\e(cd\e&\e:"
row 0 "ab"
push "xy\e;"
row 0 "ab"
push "\e'\e;"
row 0 ""
term adm1 5x20
push "\e)ab\e(cd\e&\e:"
row 0 ""
expect _protect 0
term adm1 5x20
push "\e)ab\e(cd\e&\e;"
row 0 "ab"

# ESC . (wyse50) clears with a fill byte: every cell outside protect mode,
# every unprotected cell in it; then the fill is a space again and protect
# mode is off.
term wyse50 3x10
push "\e.#"
row 0 "##########"
row 2 "##########"
expect _protect 0
push "\e*\e)ab\e(\e&\e.*"
row 0 "ab********"
row 1 "**********"
attrs 0 "2p 8-"
expect _protect 0
push "\e;"
row 0 ""

# ESC T erases from the cursor to the end of the line, in protect mode only
# up to the next protected cell; the cursor stays.
term tvi950 3x20
push "0123456789\e)PQ\e(xyz\e&\e=\x20\x23\eT"
row 0 "012       PQxyz"
cursor 0 3
push "\e'\eT"
row 0 "012"
attrs 0 "20-"
cursor 0 3
term wyse50 3x20
push "0123456789\e)PQ\e(xyz\e&\e=\x20\x23\eK"
row 0 "012       PQxyz"
cursor 0 3

# Clears with protect mode on keep the attribute cells (they are
# protected); the unprotected text after them keeps their attribute.
term tvi925 3x20
push "\eG4abc\e&\e;"
row 0 ""
attrs 0 "1rpe 19r"
cursor 0 1
paintcheck

# A reset ends protect, write-protect and block modes.
term tvi925 5x20
push "\e&\e)\eB"
reset
expect _protect 0
expect _dimattr 0
expect _blokmode 0
expect _emstate 0
