# The host-written status line (DECSSDT, DECSASD), pages, the conformance
# level (DECSCL), DA, showing a character by its code, and tab stops.

# DECSSDT 0 or 1 shows an empty status line below the screen; the screen
# keeps its lines. Other values do nothing.
term vt220 24x80
push "\e[2$~\e[5$~"
expect vstatus 0
push "\e[1$~"
expect vstatus 1
expect vlines 24
expect Lines 25
term vt220 24x80
push "\e[0$~"
expect vstatus 1
# Without its intermediate the final means nothing.
term vt220 24x80
push "\e[1~"
expect vstatus 0

# DECSASD 1 moves writing to the status line, DECSASD 0 back to where the
# cursor was on the screen.
term vt220 24x80
push "\e[1$~\e[5;10H\e[1$}STATUS"
cursor 24 6
row 24 "STATUS"
push "\e[0$}X"
cursor 4 10
row 4 "         X"
row 24 "STATUS"
paintcheck

# DECSASD 1 without a status line makes one.
term vt220 24x80
push "\e[3;3H\e[1$}S\e[0$}"
expect vstatus 1
row 24 "S"
cursor 2 2

# Each display keeps its colours and attribute: the status line starts in
# the user's colours, blue stays on it, bold stays on the screen. Every
# move to the status line starts at its column 0.
term vt220 24x80
push "\e[1$~\e[1m\e[1$}A\e[44mB\e[0$}C\e[1$}D\e[0$}E"
row 0 "CE"
attrs 0 "2b/ef 78-/0f"
row 24 "DB"
attrs 24 "2-/09 78-/0f"
paintcheck

# Saying "main display" while writing there changes nothing, nor does
# saying "status line" twice.
term vt220 24x80
push "\e[1$~\e[31m\e[0$}A\e[1$}\e[1$}B\e[0$}C"
row 0 "AC"
attrs 0 "2-/4f 78-/0f"
row 24 "B"
attrs 24 "80-/0f"

# A full reset removes the status line; the screen keeps its lines.
term vt220 24x80
push "\e[1$}S\ec"
expect vstatus 0
expect vlines 24
cursor 0 0

# SU and SD leave the status line alone.
term vt220 5x10
push "\e[1$}S\e[0$}a\r\nb\r\nc\r\nd\r\ne\e[2S"
row 0 "c"
row 4 ""
row 5 "S"
push "\e[T"
row 0 ""
row 1 "c"
row 5 "S"
paintcheck

# CSI n z shows page n; a page that does not exist is not shown.
term vt220 24x80
push "one\e[2z"
expect _vcurpage 1
row 0 ""
push "two\e[1z"
expect _vcurpage 0
row 0 "one"
push "\e[2z"
row 0 "two"
push "\e[99z\e[0z\e[-1z\e[999999999z"
expect _vcurpage 1
push "\e[1z"
expect _vcurpage 0
paintcheck

# DECSCL on the VT300 group: level 1 turns 8-bit controls off; levels 2
# and 3 turn them on, 8-bit replies unless Pc is 1. The level is kept for
# the DECRQSS report.
term vt320 24x80
expect _vt200mode 2
push "\e[61\x22p"
expect _vt200mode 0
expect _vtc18out 0
expect _modeset 1
push "\e[62;1\x22p"
expect _vt200mode 2
expect _vtc18out 0
push "\eP$q\x22p\e\\"
reply "\eP0$r62;1\x22p\e\\"
push "\e[63;2\x22p"
expect _vtc18out 1
push "\e[64;1\x22p\e[62;3\x22p\e[62\x22q"
expect _vtc18out 1
# The 7-bit types stay 7-bit.
term vt320-7 24x80
push "\e[62\x22p"
expect _vt200mode 1
expect _vtc18out 1
# Outside the level group DECSCL does nothing.
term vt100 24x80
push "\e[62\x22p"
expect _modeset 0
expect _vt200mode 0
term ansi 25x80
push "\e[62\x22p"
expect _modeset 0

# DA: CSI > c asks for the secondary report, CSI > 0 c for the primary.
term vt220 24x80
set MBMode 0
push "\e[>c"
reply "\x9b>1;10;0c"
push "\e[>0c"
reply "\x9b?62;1;2;6;8;9c"
push "\e[c\e[0c"
reply "\x9b?62;1;2;6;8;9c\x9b?62;1;2;6;8;9c"
term vt100 24x80
push "\e[c"
reply "\e[?1;2c"

# CSI 0 ; Pn & ~ shows a character by its code: a byte of the terminal's
# character set, or a TCS code above 255; a code where a control would be
# shows its character too (5 is the club suit of the PC set). Other first
# parameters and out-of-range codes do nothing.
term vt220 3x20
push "\e[0;65&~\e[;67&~\e[1;66&~\e[0;5&~\e[0;688&~\e[0;176&~\e[0;99999&~\e[0;-3&~\e[0;68~"
row 0 "AC♣░░"
cursor 0 5
paintcheck

# Tab stops: TBC 3 clears them all (a tab then goes to the last column),
# TBC 0 the one at the cursor; ESC H sets one; CBT goes back one stop
# whatever its count.
term vt220 3x40
push "\e[3g\tX"
cursor 0 39
term vt220 3x40
push "\e[9G\e[g\r\tX"
cursor 0 17
push "\r\e[5G\eH\r\tY"
cursor 0 5
push "\e[1;21H\e[Z"
cursor 0 16
push "\e[9Z"
cursor 0 4
push "\e[1;1H\e[Z"
cursor 0 0

# A status line added under a screen that already shows text: the text is
# drawn again in the smaller cells.
term vt220 5x10
push "abc\e[1$~"
row 0 "abc"
paintcheck
