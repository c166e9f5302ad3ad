# Wyse 60: protect mode, field tabs, clears and sending the screen.

# Write-protected characters; with protect mode on, writing and the
# cursor skip them and SUB clears only the unprotected cells.
term wyse60 5x20
push "\e)ab\e(cd"
attrs 0 "2p 18-"
expect _dimattr 0
push "\e&\x1e"
cursor 0 2
push "\x1a"
row 0 "ab"
cursor 0 2
expect _protect 1
push "\e=\x20\x20XY"
row 0 "abXY"

# ESC ) and ESC ( only say whether written characters are protected: the
# current attribute stays as ESC G set it, and protected cells take their
# look (ESC ` 6, 7, A) when they are drawn, so a later change of that look
# reaches them all.
term wyse60 5x20
push "\eG4\e)a\e(b"
attrs 0 "1rp 1r 18-"
push "\e`A"
paintcheck

# Cursor motions in protect mode: CR, RS, FF, BS and LF step past
# protected cells.
term wyse60 5x20
push "\e)PP\e(\e=\x21\x20\e)PP\e(\e=\x20\x23\e&\r"
cursor 0 2
push "\b"
cursor 4 19
push "\f"
cursor 0 2
push "\e=\x20\x21\n"
cursor 1 2

# Field tab (HT, ESC i) to the start of the next unprotected field, back
# tab (ESC I) to the start of the previous one.
term wyse60 5x20
push "\e)PP\e(u\e)PP\e(rest\e&\e=\x20\x22\t"
cursor 0 5
push "\eI"
cursor 0 2
push "\ei"
cursor 0 5
# From the last field the search wraps round to the first one.
push "\e=\x24\x25\t"
cursor 0 2

# Protect mode on with no unprotected cell: the bell, nothing written.
term wyse60 2x5
push "\e,\e&X"
row 0 ""
row 1 ""

# ESC * ends protect mode; ESC + clears everything but keeps it.
term wyse60 5x20
push "\e)ab\e(cd\e&\e+"
row 0 ""
expect _protect 1
push "\e)ab\e(\e*"
row 0 ""
expect _protect 0
expect _dimattr 0

# ESC , clears to protected spaces and leaves protect mode.
term wyse60 3x10
push "abc\e&\e,"
attrs 0 "10p"
attrs 2 "10p"
expect _protect 0

# ESC : and ESC ; clear the unprotected cells in protect mode, all of the
# screen otherwise.
term wyse60 5x20
push "\e)ab\e(cd\e&\e:"
row 0 "ab"
push "xy\e;"
row 0 "ab"
push "\e'\e:"
row 0 ""

# ESC . clears with a fill byte, then protect mode is off.
term wyse60 3x10
push "\e)ab\e(\e&\e.-"
row 0 "ab--------"
row 2 "----------"
expect _protect 0
push "\e.="
row 0 "=========="

# ESC T erases unprotected cells to the end of the line in plain
# attributes and restores the current attribute. Write-protected text is
# shown in the protected-cell attribute (reverse).
term wyse60 3x20
push "012345\e)PQ\e(xyz\eG4\e&\e=\x20\x22\eT"
row 0 "01    PQxyz"
attrs 0 "6- 2p 12-"
cursor 0 2
push "\e'\etw"
row 0 "01w"
attrs 0 "2- 1r 17-"

# Sending the screen: only in block mode unless the session allows it.
term wyse60 5x10
push "ab\e4\e5\e6\e7\eS\es\eM"
reply ""
cursor 0 2

# ESC 5 in block and protect mode: FS for each protected run, US after each
# full line, CR at the end; ESC 7 marks protected runs with ESC ) and
# ESC (; ESC 6 and ESC 4 send the line.
term wyse60 5x10
push "ab\e)PQ\e(cd\r\nxy\e=\x22\x23\e&\eB\e5"
reply "ab\x1ccd    \x1fxy        \x1f   \r"
cursor 2 3
push "\e7"
reply "ab\e)PQ\e(cd    \x1fxy        \x1f   \r"
push "\e=\x21\x22\e6"
reply "xy\r"
push "\e4"
reply "xy\r"
push "\es"
reply "ab\e)PQ\e(cd    \x1fxy        \x1f          \x1f          \x1f          \x1f\r"
cursor 0 0
push "\eS"
reply "ab\x1ccd    \x1fxy        \x1f          \x1f          \x1f          \x1f\r"
push "\eM"
reply "a"

# Protect mode off: the cursor goes to the next line after a page.
term wyse60 5x10
push "ab\eB\e5"
reply "ab\r"
cursor 1 0

# Allowed in conversation mode: the text without the turnaround.
term wyse60 5x10
set m_bAllowScreenRead 1
push "ab\e5"
reply "ab"
cursor 1 0
push "\e=\x20\x22\e6"
reply "ab"
push "\e=\x20\x20\eM"
reply "a"
term wyse60-25 5x10
set m_bAllowScreenRead 1
push "q\e7"
reply "q"

# A session that starts in block mode: block, no-scroll and protect mode
# on both types.
term wyse60 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term wyse60-25 25x80
set sblockmode 1
reset
expect _blokmode 1
expect _protect 1
