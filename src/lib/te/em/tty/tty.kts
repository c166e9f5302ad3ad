# TTY: a glass teletype that knows BS, HT, LF, CR and BEL and ignores every
# other control.

# Printable text is stored in the current attribute and advances.
term tty 5x20
push "Hello"
row 0 "Hello"
cursor 0 5
attrs 0 "20-"
paintcheck

# CR returns to column 0, LF moves down keeping the column.
term tty 5x20
push "abc\r\nde\nf"
row 0 "abc"
row 1 "de"
row 2 "  f"
cursor 2 3
paintcheck

# "A" HT "B" puts B at column 8 with spaces in columns 1-7.
term tty 5x20
push "A\tB"
row 0 "A       B"
cursor 0 9
attrs 0 "20-"
paintcheck

# The tab stops of a teletype are every eight columns from wherever it is.
term tty 5x20
push "abcdefghi\tX"
row 0 "abcdefghi       X"
cursor 0 17

# A tab near the end of the line stops at the last column.
term tty 5x20
push "abcdefghijklmnopq\t"
cursor 0 19
push "\t\t"
cursor 0 19
push "Z"
row 0 "abcdefghijklmnopq  Z"
cursor 1 0
paintcheck

# Without software tab expansion the display is sent the tab itself; the
# buffer gets the same spaces.
term tty 5x20
set vtabex 0
push "a\tb"
row 0 "a       b"
cursor 0 9
paintcheck

# BS moves left without touching the buffer; at column 0 nothing moves.
term tty 5x20
push "abc\b\b"
cursor 0 1
row 0 "abc"
push "X"
row 0 "aXc"
push "\r\b\b"
cursor 0 0
paintcheck

# A destructive backspace rubs out on the display only.
term tty 5x20
set vdestbs 1
push "abc\b"
cursor 0 2
row 0 "abc"

# Other controls and DEL are ignored: neither stored nor drawn, and the
# cursor stays. An escape sequence loses its ESC and shows the rest.
term tty 5x20
push "a\x01\x1b[1mb\x7fc\x00"
row 0 "a[1mbc"
cursor 0 6
attrs 0 "20-"
paintcheck
term tty 5x20
push "ab\x01\x02\x0b\x0c\x0e\x1b\x1f\x7f"
row 0 "ab"
cursor 0 2
paintcheck
push "\r\n"
repeat 8 "\x00\x05\x11\x13\x18\x1a\x1c\x1e"
cursor 1 0
row 1 ""
paintcheck

# BEL rings the bell and neither writes nor moves.
term tty 5x20
push "ab\a\acd"
row 0 "abcd"
cursor 0 4
paintcheck

# A full line wraps at once to the next line, which is marked as wrapped.
term tty 5x20
push "abcdefghijklmnopqrst"
cursor 1 0
row 0 "abcdefghijklmnopqrst"
lattr 0 0x40
push "uv"
row 1 "uv"
lattr 1 0
paintcheck

# LF on the bottom line scrolls, and the line scrolled off is kept.
term tty 3x10
push "one\r\ntwo\r\nthree\r\nfour"
row 0 "two"
row 1 "three"
row 2 "four"
cursor 2 4
sbcount 1
sb 1 "one"
paintcheck

# Wrapping on the bottom line scrolls too.
term tty 3x10
push "\n\n0123456789abc"
row 0 ""
row 1 "0123456789"
row 2 "abc"
lattr 1 0x40
cursor 2 3
sbcount 1
paintcheck

# Without scrolling the cursor wraps round to the top line, and the
# bottom-right cell is left alone.
term tty 3x10
set _vnoscroll 1
push "\n\nabcdefghijXY"
row 2 "abcdefghi"
row 0 "XY"
cursor 0 2
sbcount 0
push "\n\n\n"
cursor 0 2

# A burst of lines at the bottom scrolls the display in batches; the
# pixels end up as a full repaint draws them.
term tty 10x40
repeat 300 "line of text\r\n"
row 8 "line of text"
row 9 ""
cursor 9 0
sbcount 291
sb 1 "line of text"
paintcheck

# The run buffer is drawn when it fills, whatever fills it: carriage returns
# batched on the bottom line included.
term tty 4x20
push "\n\n\n"
repeat 700 "x\r"
row 3 "x"
cursor 3 0
paintcheck
term tty 4x20
set vtabex 0
push "\n\n\n"
repeat 300 "ab\t\r"
row 3 "ab"
paintcheck

# Bytes 0x80-0xFF are host code page characters (code page 437 here).
term tty 3x10
push "\xc4\xb3\xda\x82"
row 0 "─│┌é"
paintcheck

# Keys: BS, control-backspace DEL, keypad slash itself, keypad plus as
# keypad Enter, keypad star as keypad comma, the rest the default strings.
term tty 3x10
key BS "\b"
key C-BS "\x7f"
key 316 "/"
key 315 "\r"
key 314 ","
key F1 "\e]M"
key F3 "\e]O"
key F12 "\e]X"
key UP "\e]A"
key HOME "\e]H"
key 281 "0"
key 294 "\r"
key 301 "\x7f"
key 275 none
key PGUP none

# The emulation itself never answers the host.
term tty 3x10
push "\e[c\e[6n\x05\eZ"
reply ""
expect teloaded 21
expect _vemode 1
expect teflags 0

# Local echo: a key's string is shown before it is sent.
term tty 3x10
set dupmode 1
fnkey 292
fnkey 291
reply ",-"
row 0 ",-"
