# IBM 3101 and 3151 outside field mode: controls, the cursor group, tab
# stops, the edit group, character sets, transparent display, the keyboard
# lock and bytes without a meaning.

# Text is written at the cursor; CR goes to column 0, LF, VT and FF feed a
# line keeping the column; SUB shows as a question mark; BEL and the other
# controls draw nothing and leave the cursor alone.
term ibm3151 5x20
push "ab\r\ncd"
row 0 "ab"
row 1 "cd"
cursor 1 2
push "\v"
cursor 2 2
push "\f"
cursor 3 2
push "\x1a\a\x01\x02\x05\x11\x13\x18\x1c\x1f"
row 3 "  ?"
cursor 3 3
# DEL is a character of its own: it takes a cell.
push "\x7fx"
cursor 3 5
# CR also feeds a line when the session adds line feeds.
set addlf 1
push "\r"
cursor 4 0

# LF on the last line scrolls the screen up.
term ibm3151 3x10
push "one\r\ntwo\r\nthree\n"
row 0 "two"
row 1 "three"
row 2 ""
cursor 2 5

# Writing wraps at once: the character on the last column sends the cursor
# to the next line, on the bottom line with a scroll (the bottom-right
# cell is written like any other).
term ibm3151 3x10
push "0123456789"
cursor 1 0
push "\eY\x22\x29Z"
row 1 "         Z"
row 2 ""
cursor 2 0
# Without automatic wrap the cursor stays on the last column and the next
# character replaces the last one.
term ibm3101 3x10
set _AMon 0
push "0123456789X"
row 0 "012345678X"
cursor 0 9

# BS and ESC D move left; from column 0 to the last column of the line
# above, from home to the last cell.
term ibm3151 5x20
push "\b"
cursor 4 19
push "\eY\x22\x20\b"
cursor 1 19
push "\eD"
cursor 1 18
push "\eH\eD"
cursor 4 19

# ESC A and ESC B wrap between the top and bottom lines; ESC C goes from
# the last column to column 0 of the next line and from the last cell home.
term ibm3151 5x20
push "\eY\x20\x25\eA"
cursor 4 5
push "\eB"
cursor 0 5
push "\eB\eB"
cursor 2 5
push "\eC"
cursor 2 6
push "\eY\x22\x33\eC"
cursor 3 0
push "\eY\x24\x33\eC"
cursor 0 0
push "\eY\x23\x24\eH"
cursor 0 0
term ibm3101 5x20
push "\eD\eA"
cursor 3 19
push "\eB\eC"
cursor 0 0

# Tab stops start every eight columns. HT goes to the next stop on the
# right; past the last one, with automatic wrap, to the first stop of the
# next line. ESC 2 goes back to the previous stop.
term ibm3151 5x20
push "\eY\x20\x23\t"
cursor 0 8
push "\t"
cursor 0 16
push "\t"
cursor 1 0
push "\eY\x21\x25\e2"
cursor 1 0
push "\e2"
cursor 0 16
# On the last line the forward wrap scrolls the screen.
push "\eY\x21\x20second\eY\x24\x31\t"
cursor 4 0
row 0 "second"
# On line 0 the backward wrap inserts a line at the top.
push "\eY\x20\x20\e2"
cursor 0 16
row 0 ""
row 1 "second"

# ESC 0 sets a stop at the cursor column, ESC 1 clears it.
term ibm3151 5x20
push "\eY\x20\x23\e0\eY\x20\x20\t"
cursor 0 3
push "\t"
cursor 0 8
push "\e1\eY\x20\x23\t"
cursor 0 16
term ibm3101 5x20
push "\eY\x20\x25\e0\eH\t"
cursor 0 5

# ESC SP 1 clears every stop. With automatic wrap a tab then goes home;
# without it HT and ESC 2 swing between the last column and column 0.
term ibm3151 5x20
push "\e 1\eY\x22\x25\t"
cursor 0 0
set _AMon 0
push "\eY\x22\x25\t"
cursor 2 19
push "\t"
cursor 2 0
push "\t"
cursor 2 19
push "\e2"
cursor 2 0
push "\e2"
cursor 2 19
# The same without automatic wrap when a stop lies only behind the cursor.
term ibm3151 5x20
set _AMon 0
push "\eY\x21\x31\t"
cursor 1 19
push "\t"
cursor 1 0
push "\e2"
cursor 1 19
push "\e2"
cursor 1 16
# The 3101 knows no ESC SP 1: its stops stay and the "1" is dropped.
term ibm3101 5x20
push "\e 1\t"
cursor 0 8
row 0 ""

# Outside field mode the edit group works on plain text. ESC I erases to
# the end of the line and ESC J to the end of the screen, the cursor
# staying; ESC K clears the whole screen and leaves the cursor home.
term ibm3151 4x10
push "0123456789abcdefghijABCDEFGHIJ"
push "\eY\x20\x25\eI"
row 0 "01234"
row 1 "abcdefghij"
cursor 0 5
push "\eY\x21\x23\eJ"
row 1 "abc"
row 2 ""
row 0 "01234"
cursor 1 3
push "\eK"
row 0 ""
row 1 ""
cursor 0 0

# ESC P inserts a blank at the cursor and ESC Q deletes the character
# there; the cursor stays. ESC N inserts a line at the cursor line and
# ESC O deletes it; both leave the cursor in column 0.
term ibm3151 4x10
push "0123456789\eY\x21\x20line1\eY\x22\x20line2"
push "\eY\x20\x23\eP"
row 0 "012 345678"
cursor 0 3
push "\eQ\eQ"
row 0 "01245678"
cursor 0 3
push "\eY\x21\x23\eN"
row 1 ""
row 2 "line1"
row 3 "line2"
cursor 1 0
push "\eY\x22\x24\eO"
row 1 ""
row 2 "line2"
row 3 ""
cursor 2 0

# ESC L clears everything: the screen, the tab stops and the mark; the
# cursor goes home.
term ibm3151 5x20
push "text\eE\eL"
row 0 ""
cursor 0 0
expect _marky -1
push "\eY\x21\x23\t"
cursor 0 0

# 8-bit reception: bytes with bit 7 are shown in G1, the graphics set; the
# others in G0, the host code page. SO and SI change nothing.
term ibm3151 5x20
expect G0 0
expect G1 1
expect GL 0
push "j\xeaj\x0fj\x0ej"
row 0 "j┘jjj"
# The graphics set: digits under ` to i, arrows under < = > ?, line
# drawing from j on; everything else is blank.
term ibm3151 5x40
push "\e<A`abi09<=>?jklmnopqrstuvwxyAz{|}~"
row 0 "012909►◄▲▼┘┐┌└┼■■─▬▬├┤┴┬│  ┐┘└┌■"
# DEL in the graphics set (0xFF received in 8-bit) is blank too.
term ibm3151 5x20
push "\x7f\xff\x7f"
row 0 "⌂ ⌂"
# ESC < and ESC > designate G0 and G1: "A" the graphics set, "B" and "@"
# the host code page; another byte designates nothing and is consumed.
term ibm3151 5x20
push "\e<Aj\e<Bj\e<Aj\e<@j"
row 0 "┘j┘j"
push "\e<Zj"
row 0 "┘j┘jj"
expect G0 0
push "\e>B"
expect G1 0
push "\e>A"
expect G1 1
push "\e>Q"
expect G1 1

# 7-bit reception: bytes lose bit 7, SI shifts to G1 and SO back to G0.
term ibm3151 5x20
set _vmaskpar 1
push "\xeaj\x0fj\x0ej"
row 0 "jj┘j"
push "\e>B\x0fj"
row 0 "jj┘jj"

# In block mode the bytes are taken whole, even with 7-bit reception, and
# do not choose the set: 0xEA is the host code page's.
term ibm3151 5x20
set sblockmode 1
reset
resize 5x20
set _vmaskpar 1
push "\eH\xeaj\x0fj"
row 0 "Ωj┘"

# The 3101 has no graphics set: the low seven bits of every byte are
# shown from the host code page.
term ibm3101 5x20
push "\xe1\xea\e<Aj"
row 0 "ajj"

# DLE STX: transparent display. Every byte is shown as it comes, not
# interpreted, up to DLE ETX; DLE DLE shows a DLE and another byte after
# DLE is dropped. What is shown is stored like any character: the window
# is drawn from the screen, so a glyph kept out of it would vanish at the
# next repaint.
term ibm3151 5x20
push "\eY\x21\x21\x10\x02x\x10\x10y\eY\x20\x20\r\n\x10Az\x10\x03"
row 0 ""
row 1 " x►y←Y  ♪◙z"
cursor 1 11
expect _emstate 0
paintcheck
push "Q"
row 1 " x►y←Y  ♪◙zQ"
# Any other byte after DLE is dropped.
term ibm3151 5x20
push "\x10Ab"
row 0 "b"
# On the 3101 DLE DC2 is no printer command: the DC2 goes too.
term ibm3101 5x20
push "\x10\x12ab"
row 0 "ab"

# ESC : locks the keyboard and ESC ; unlocks it.
term ibm3151 5x20
push "\e:"
expect _kdisable 1
push "\e;"
expect _kdisable 0
term ibm3101 5x20
push "\e:"
expect _kdisable 1

# ESC U and unknown bytes after ESC (a control, another ESC, letters
# without a command) are consumed without effect.
term ibm3151 5x40
push "a\eUb\eFc\eRd\eWe\e\rf\e\eg\eah\e ki\e!kj"
row 0 "abcdefghij"
cursor 0 10
term ibm3101 5x40
push "a\eUb\eFc\eRd\e\rf\e kg"
row 0 "abcdfg"
