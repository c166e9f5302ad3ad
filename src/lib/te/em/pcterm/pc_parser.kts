# PC terminal: the terminal type, the controls, the escape table and the
# argument states.

# "pcterm" announces itself as a Wyse 60, asks for 25 lines and a
# scan-code keyboard.
term pcterm 25x80
expect teloaded 12
expect _vemode 1
expect teflags 0xC5
expect _vmaskpar 0
expect _prformfd 0
expect kbtype 4
expect vkbtype 0x80
expect _blokmode 0
expect _protect 0

# Bytes 0x20-0xFF are characters, DEL and the upper half of the host code
# page included; NUL and the controls the terminal does not know are
# dropped without a trace.
term pcterm 5x20
push "ab\x7f\xc4\xb3"
row 0 "ab⌂─│"
cursor 0 5
push "\x00\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x12\x13\x14\x15\x17\x18\x19\x1c\x1dc"
row 0 "ab⌂─│c"
cursor 0 6
paintcheck

# Cursor motions wrap round the screen: BS from home to the bottom-right
# cell, FF from there back home, VT up from the top line to the bottom
# one, SYN down from the bottom line to the top one; RS homes.
term pcterm 5x20
push "\b"
cursor 4 19
push "\f"
cursor 0 0
push "\x0b"
cursor 4 0
push "\x16"
cursor 0 0
push "\e=\x22\x25\x0b\x0b\f"
cursor 0 6
push "\x16\x16\b"
cursor 2 5
push "\x1e"
cursor 0 0

# CR returns to column 0; LF keeps the column and scrolls at the bottom.
term pcterm 3x10
push "abc\rX"
row 0 "Xbc"
cursor 0 1
push "\n\ndef"
row 0 "Xbc"
row 2 " def"
cursor 2 4
push "\n"
row 0 ""
row 1 " def"
row 2 ""
cursor 2 4

# BEL and US ring the bell: nothing is written and the cursor stays.
term pcterm 3x10
push "a\a\x1fb"
row 0 "ab"
cursor 0 2
paintcheck

# Tab stops (every eight columns after a reset): HT and ESC i go to the
# next one; with none ahead the cursor goes to the last column and stays
# there.
term pcterm 3x20
push "\t"
cursor 0 8
push "\ei\t"
cursor 0 19
push "\t\ei"
cursor 0 19
# ESC 1 sets a stop at the cursor, ESC 2 clears it, ESC 3 clears them all.
push "\r\e3\t"
cursor 0 19
push "\e=\x20\x25\e1\e=\x20\x2c\e1\r\t"
cursor 0 5
push "\e=\x20\x2c\e2\r\t\t"
cursor 0 19
# Outside protect mode the back tab does not move.
push "\e=\x20\x2a\eI"
cursor 0 10

# Cursor address ESC = line column, each as 0x20 + n; ESC - puts a page
# byte first, which is ignored. The cursor report ESC ? answers line and
# column the same way, then CR; ESC / puts the page first.
term pcterm 25x80
push "\e=\x25\x30"
cursor 5 16
push "\e?"
reply "\x25\x30\r"
push "\e/"
reply "0\x25\x30\r"
push "\e=\x20\x20\e-\x31\x25\x30"
cursor 5 16
# Bytes below SP count as 0; positions beyond the screen stop at its edge.
push "\e=\x05\x10"
cursor 0 0
push "\e=\x7f\xff"
cursor 24 79
push "\e-\x30\x22\x7f"
cursor 2 79
push "\e?"
reply "\x22\x6f\r"

# ESC [ and ESC D identify the terminal: NUL, "a".
term pcterm 5x10
push "\e[\eD"
reply "\x00a\x00a"

# ESC Q inserts a blank at the cursor, ESC W deletes the cursor character;
# the cursor stays.
term pcterm 5x10
push "abcd\e=\x20\x21\eQ"
row 0 "a bcd"
cursor 0 1
push "\eW\eW"
row 0 "acd"
cursor 0 1
# ESC E inserts a line at the cursor line, ESC R deletes it.
push "\r\nline1\r\nline2\e=\x21\x22\eE"
row 1 ""
row 2 "line1"
row 3 "line2"
cursor 1 0
push "\eR\eR"
row 1 "line2"
row 2 ""

# Insert mode (ESC Z, ESC r): characters push the rest of the line right.
# At the last column the character is inserted there and the line wraps.
term pcterm 5x10
push "abc\r\eZXY"
expect _vinsmode 1
row 0 "XYabc"
cursor 0 2
push "\er"
expect _vinsmode 0
push "Z"
row 0 "XYZbc"
push "\e=\x20\x29\eZQ\er"
row 0 "XYZbc    Q"
cursor 1 0
paintcheck

# Auto-wrap off (ESC 0): the last column is overwritten. ESC ~ turns it
# back on.
term pcterm 5x10
push "\e0"
expect _AMon 0
push "0123456789AB"
row 0 "012345678B"
cursor 0 9
push "\e~"
expect _AMon 1
push "C"
row 0 "012345678C"
cursor 1 0

# New-line mode (ESC 8): CR also moves down. ESC 9 ends it.
term pcterm 5x10
push "ab\e8\rc"
expect _vnlmode 1
row 1 "c"
cursor 1 1
push "\e9\rd"
expect _vnlmode 0
row 1 "d"
cursor 1 1

# Graphics (ESC $, ESC %): a byte shows the upper half of the host code
# page (here code page 437's line drawing).
term pcterm 5x10
push "\e$ZD3\e%Z"
row 0 "┌─│Z"
expect _vcharset 0
paintcheck

# ESC and a control byte show that byte as a character (code page 437
# glyphs), ESC, CR and BEL included.
term pcterm 5x10
push "\e\x01\e\x07\e\x1b\e\re"
row 0 "☺•←♪e"
cursor 0 5
paintcheck

# Reverse line feed (ESC j): up a line; on the top line the screen
# scrolls down.
term pcterm 5x10
push "top\e=\x21\x22\ej"
cursor 0 2
push "\ej"
row 0 ""
row 1 "top"
cursor 0 2

# Erases: ESC T / t to the end of the line, ESC Y / y to the end of the
# screen, from the cursor, which stays.
term pcterm 5x10
push "abcdef\r\nghijkl\r\nmnopqr\e=\x20\x22\eT"
row 0 "ab"
cursor 0 2
push "\e=\x21\x24\et"
row 1 "ghij"
push "\e=\x21\x21\eY"
row 1 "g"
row 2 ""
cursor 1 1
push "\e=\x20\x20XYZ\e=\x20\x21\ey"
row 0 "X"
# ESC e erases the last line, wherever the cursor is.
push "\e=\x24\x20bottom\e=\x22\x23\ee"
row 4 ""
cursor 2 3
# "Line 24" is the last line on any screen length.
term pcterm 30x10
push "\e=\x38\x20line24\e=\x3d\x20line29\e=\x20\x21\ee"
row 24 "line24"
row 29 ""
cursor 0 1

# Clears: ESC *, ESC +, ESC :, ESC ; and SUB clear the screen and home the
# cursor (outside protect mode).
term pcterm 3x10
push "abc\e*"
row 0 ""
cursor 0 0
push "abc\e+"
row 0 ""
cursor 0 0
push "abc\e:"
row 0 ""
push "abc\e;"
row 0 ""
push "abc\x1a"
row 0 ""
cursor 0 0
paintcheck

# ESC F fills the screen with "H" (alignment test).
term pcterm 3x5
push "\eF"
row 0 "HHHHH"
row 2 "HHHHH"
paintcheck

# ESC v records the personality the host asks for (0x22 Wyse 50, "4"
# Wyse 60, "5" PC terminal) for the session to reload; the installed
# emulation stays in force. Other bytes are dropped.
term pcterm 5x10
push "\ev4"
expect emode 10
expect tereload 1
expect teloaded 12
push "\ev\x22"
expect emode 14
push "\ev5"
expect emode 12
term pcterm 5x10
push "\ev7x"
expect emode 12
expect tereload 0
row 0 "x"

# ESC . digit: the caret shape; the digit is consumed, other bytes too.
term pcterm 5x10
push "\e.2a\e.9b"
row 0 "ab"

# ESC ] and ESC f: text up to CR is ignored, ESC included.
term pcterm 5x10
push "\e]hidden\eGx\r"
row 0 ""
expect _emstate 0
push "\efstatus\e=\x22\x22\rA"
row 0 "A"
cursor 0 1

# Keyboard lock (ESC #) and unlock (ESC 0x22).
term pcterm 5x10
push "\e#"
expect _kdisable 1
push "\e\x22"
expect _kdisable 0

# Unknown sequences are dropped: ESC and the byte vanish.
term pcterm 5x10
push "\eKa\e\x7fb\e\x00c\e\xc4d\eXe"
row 0 "abcde"
cursor 0 5
paintcheck

# On a display that would scroll when its bottom-right cell is written
# (automatic margins without the deferred wrap), that cell is left alone
# unless the line wraps at once.
term pcterm 3x5
set XN 0
push "\e0\e=\x22\x20abcdef"
row 2 "abcd"
cursor 2 4
paintcheck
push "\e~\e=\x22\x20ABCDE"
row 0 ""
row 1 "ABCDE"
