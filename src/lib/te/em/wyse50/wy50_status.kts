# Wyse 50 family: the status line, its labels, and host-programmed keys.

# ESC f makes a status line below the screen: a plain attribute cell at
# column 0, the text after it; CR pads the rest and returns the cursor.
term wyse50 24x80
push "\e=\x25\x2a\efabc\r"
expect vstatus 1
expect vlines 24
row 24 " abc"
attrs 24 "1pe 79-"
cursor 5 10
push "X"
row 5 "          X"
paintcheck
# A second ESC f overwrites the text; CR pads it with spaces.
push "\efz\r"
row 24 " z"
cursor 5 11
# Controls in the text show as spaces; ESC is text here too.
push "\efa\ab\eGc\r"
row 24 " a b Gc"
cursor 5 11

# The text ends by itself after 79 characters; what follows goes to the
# screen.
term tvi925 24x80
push "\ef"
repeat 79 "x"
push "Z"
row 24 " xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
row 0 "Z"
cursor 0 1

# ESC z ( is status text too (wyse50).
term wyse50 24x80
push "\ez(hello\r"
row 24 " hello"
cursor 0 0

# Labels (wyse50 ESC z 0-7, 8-? the same fields): field n at column
# 1 + 10 n, 8 characters; longer text goes on to the screen.
term wyse50 24x80
push "\ez2LAB\r\ez9one\r"
row 24 "           one       LAB"
push "\ez0ABCDEFGHIJ"
row 24 " ABCDEFGH  one       LAB"
row 0 "IJ"
push "\ez?last\r"
row 24 " ABCDEFGH  one       LAB                                               last"

# In 132-column mode a label holds 7 characters.
term wyse50 24x80
push "\e`;\ez0ABCDEFGHIJ"
row 24 " ABCDEFG"
row 0 "HIJ"

# Without room for a status line the text vanishes and nothing changes.
term wyse50 250x80
push "abc\efxyz\rQ"
expect vstatus 0
expect _nostatus 0
row 0 "abcQ"
cursor 0 4
term tvi950 250x80
push "\efxyz"
push "\rQ"
row 0 "Q"

# ESC h removes the status line (all but wyse50, where it is nothing).
term tvi912 24x80
push "\efabc\r\eh"
expect vstatus 0
push "\efdef\r"
row 24 " def"
term wyse50 24x80
push "\efabc\r\ehA"
expect vstatus 1
row 0 "A"

# ESC A 1 x (wyse50): an attribute for the status line, placed at its
# column 0 (the status line is made when there is none); the main screen
# keeps its own.
term wyse50 24x80
push "\eA18"
expect vstatus 1
attrs 24 "1upe 79u"
term wyse50 24x80
push "\efab\r\eA14"
attrs 24 "1rpe 79r"
row 24 " ab"
push "\efxy\rc"
row 24 " xy"
attrs 24 "1rpe 79r"
attrs 0 "80-"
row 0 "c"
cursor 0 1
paintcheck

# Host-programmed keys (wyse50 ESC z): 0x40-O are F1-F16, 0x60-o
# Shift+F1-F16; the text runs to DEL.
term wyse50 24x80
key F1 "\x01\x40\r"
push "\ez\x40hello\r\x7f"
key F1 "hello\r"
push "\ezOf16\x7f\ez\x60sf1\x7f\ezosf16\x7f"
key F16 "f16"
key 329 "sf1"
key 344 "sf16"
key F2 "\x01A\r"
row 0 ""
# Ctrl+F1-F6 share the slots of F11-F16.
push "\ezJcf1\x7f"
key 349 "cf1"
key F11 "cf1"
# An empty text clears the key.
push "\ez\x40\x7f"
key F1 "\x01\x40\r"
# A programmed key is sent, never echoed.
set dupmode 1
fnkey F16
reply "f16"
row 0 ""
set dupmode 0
# Texts are cut at 63 bytes.
push "\ezA"
repeat 70 "k"
push "\x7f"
key F2 "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
# A reset forgets the programmed keys.
reset
key F16 "\x01O\r"

# Other ESC z selectors take the text up to CR without showing it.
term wyse50 24x80
push "\ez!junk\rA\ez\x7fB"
row 0 "AB"
key F1 "\x01\x40\r"

# Host keys refused: the sequence is read to its end and dropped; labels
# still work.
term wyse50 24x80
set m_bRefuseHostKeys 1
push "\ez\x40evil\x7fA"
key F1 "\x01\x40\r"
row 0 "A"
push "\ez1LBL\r"
row 24 "           LBL"

# ESC z is nothing on the other types.
term tvi950 24x80
push "\ez\x40x\x7f"
key F1 "\x01\x40\r"
row 0 "\x40x"
