# ANSI/VT parser: printable text and the C0 controls, in ground state and
# inside sequences.

# Printable text is placed and advances; DEL is ignored.
term vt220 5x20
push "Hel\x7flo"
row 0 "Hello"
cursor 0 5
expect _emstate 0
paintcheck

# CR and LF; LF keeps the column.
term vt100 5x20
push "abc\r\nde\nf"
row 0 "abc"
row 1 "de"
row 2 "  f"
cursor 2 3

# VT is a line feed too.
term vt100 5x20
push "ab\vc"
row 1 "  c"

# FF is a line feed on the VT types and "ansi".
term vt100 5x20
push "ab\fc"
row 0 "ab"
row 1 "  c"
term ansi 5x20
push "ab\fc"
row 0 "ab"
row 1 "  c"

# On the SCO consoles FF clears the screen.
term scoansi 5x20
push "ab\r\ncd\fX"
row 0 "X"
row 1 ""
term at386 5x20
push "ab\r\ncd\f"
row 0 ""
row 1 ""

# With a scroll region set, the SCO form feed clears only the region's
# lines, line by line, which leaves the cursor at the start of the region's
# last line.
term scoansi 5x20
push "l0\r\nl1\r\nl2\r\nl3"
set _vscregion 1
set _vscregtop 1
set _vscregbot 2
push "\f"
row 0 "l0"
row 1 ""
row 2 ""
row 3 "l3"
cursor 2 0

# New-line mode: LF, VT and FF also return the carriage, on the bottom line
# as well (the display follows the scroll to column 0).
term vt100 3x20
set _vnlmode 1
push "ab\ncd\nef\ngh"
row 0 "cd"
row 1 "ef"
row 2 "gh"
cursor 2 2
paintcheck

# BS moves left, not past column 0, without erasing.
term vt220 5x20
push "abc\b\bX\b\b\b\bY"
row 0 "YXc"
cursor 0 1

# A destructive backspace rubs out on the display only; the buffer keeps
# the character.
term vt220 5x20
set vdestbs 1
push "abc\b"
row 0 "abc"
cursor 0 2

# BS at the last column with a wrap pending clears the wrap and moves left.
term vt100 5x10
push "0123456789"
expect XNwrap 1
push "\bX"
row 0 "01234567X9"
row 1 ""
cursor 0 9
expect XNwrap 0

# BEL changes nothing on the screen; NUL, ENQ and the other C0 bytes
# without a meaning are ignored (no answer-back is sent).
term vt220 5x20
push "a\a\0\x01\x05\x06b\x10\x11\x12\x13\x14\x15\x16\x17\x19\x1c\x1d\x1e\x1fc"
row 0 "abc"
cursor 0 3
reply ""

# SO and SI shift G1 and G0 into GL.
term vt220 5x20
push "\x0e"
expect GL 1
push "\x0f"
expect GL 0

# Controls inside a sequence act, and the sequence continues.
term vt220 5x20
push "\e[2\r\nCX"
row 1 "  X"
term vt220 5x20
push "abcd\e[\b2CX"
row 0 "abcd X"
cursor 0 6
term vt220 5x20
push "\e[1\n;5H"
cursor 0 4
term vt220 5x20
push "\e(\r0"
expect G0 15

# CAN abandons a sequence; the bytes after it are text.
term vt220 5x20
push "\e[5\x18AB"
row 0 "AB"
expect _emstate 0

# SUB abandons it too and leaves a shaded block.
term vt220 5x20
push "\e[5\x1aAB"
row 0 "\xe2\x96\x91AB"
cursor 0 3

# SUB in ground state shows the block.
term vt100 5x20
push "a\x1ab"
row 0 "a\xe2\x96\x91b"

# ESC in the middle of a sequence starts a new one...
term vt220 5x20
push "\e[1;2\e[3CX"
row 0 "   X"
term ansi 5x20
push "\e[1;2\e[3CX"
row 0 "   X"
term at386 5x20
push "\e[1;2\e[3CX"
row 0 "   X"

# ...except on "scoansi", which drops the sequence and the ESC.
term scoansi 5x20
push "\e[1;2\e[3CX"
row 0 "[3CX"
expect _emstate 0
term scoansi 5x20
push "\e\eAB"
row 0 "AB"

# GS is a back tab on the AT386 console only.
term at386 5x20
push "\e[1;12H\x1dX"
row 0 "        X"
term scoansi 5x20
push "\e[1;12H\x1dX"
row 0 "           X"

# A reset always returns to ground state.
term vt220 5x20
push "\e[12"
reset
expect _emstate 0
push "\e[HX"
row 0 "X"
