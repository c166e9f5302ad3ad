# Character output and wrapping through the TTY: an automatic wrap marks
# the line it leaves, line feeds at the bottom scroll into the scrollback,
# and the display always matches a full repaint of the buffer.

term tty 5x10
push "abcdefghijKL"
row 0 "abcdefghij"
row 1 "KL"
lattr 0 0x40
lattr 1 0
cursor 1 2
paintcheck

# Line feeds keep the column; at the bottom the top line goes to the
# scrollback with its wrap mark.
push "\n"
cursor 2 2
push "\r\n\n\nbottom"
cursor 4 6
row 0 "KL"
row 4 "bottom"
sbcount 1
sb 1 "abcdefghij"
paintcheck

# A burst of line feeds at the bottom (jump scrolling batches them).
term tty 6x20
set jumpscroll 10
push "one\r\ntwo\r\nthree\r\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nlast"
cursor 5 4
row 5 "last"
row 0 ""
sbcount 26
sb 26 "one"
sb 25 "two"
sb 24 "three"
sb 23 ""
paintcheck

# Wrapping on the last line scrolls once per line.
term tty 3x8
push "\n\n0123456789abcdefghij"
row 0 "01234567"
row 1 "89abcdef"
row 2 "ghij"
lattr 0 0x40
lattr 1 0x40
lattr 2 0
cursor 2 4
sbcount 2
paintcheck

# Without scrolling the cursor wraps round to the top line.
term tty 3x8
set _vnoscroll 1
push "a\r\nb\r\nc\r\nd"
row 0 "d"
row 1 "b"
row 2 "c"
cursor 0 1
sbcount 0
