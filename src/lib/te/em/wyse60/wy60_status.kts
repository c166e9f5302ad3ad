# Wyse 60: the status line, labels and host-programmed keys.

# ESC f followed by abc CR on wyse60 writes abc into the status line and
# the cursor comes back.
term wyse60 24x80
push "\e=\x23\x24\efabc\r"
expect vstatus 1
row 24 "abc"
attrs 24 "80-"
cursor 3 4
push "X"
row 3 "    X"
# Again: CR pads the rest with spaces.
push "\efz\r"
row 24 "z"
cursor 3 5
paintcheck

# ESC f takes 80 characters, then the rest goes to the screen; ESC z ( is
# status text too.
term wyse60 24x80
push "\ef"
repeat 80 "s"
push "Z"
row 24 "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
row 0 "Z"
push "\ez(hello\r"
row 24 "hello"
cursor 0 1

# A sequence in the status text is obeyed, not shown.
term wyse60 24x80
push "\efab\eG4cd\r"
row 24 "abcd"
push "e"
row 0 "e"
attrs 0 "80-"

# Labels: ESC z 0-7 (8-? the same) at column 10 n, 9 characters wide.
term wyse60 24x80
push "\ez1one\r\ez;three\r"
row 24 "          one                 three"
push "\ez0ABCDEFGHIJK"
row 24 "ABCDEFGHI one                 three"
row 0 "JK"

# In 132-column mode a label holds 7 characters; without room for a
# status line the text vanishes.
term wyse60 24x80
push "\e`;\ez1ABCDEFGHIJ"
row 24 "          ABCDEFG"
row 0 "HIJ"
term wyse60 250x80
push "ab\efxyz\rQ"
row 0 "abQ"
expect vstatus 0
# ESC A 1 makes the status line when there is none.
term wyse60 24x80
push "\eA14"
expect vstatus 1
attrs 24 "80r"

# On wyse60-25 status text is discarded: nothing is shown, the cursor
# stays, no status line appears; ESC h does nothing.
term wyse60-25 25x80
push "\e=\x22\x22\eftext\r"
expect vstatus 0
cursor 2 2
push "\ez(more\r\ez3lbl\rA\eh"
expect vstatus 0
row 2 "  A"
row 0 ""
# Discarding stops after the field length too.
push "\ez2"
repeat 9 "x"
push "B"
row 2 "  AB"

# ESC h removes the status line of wyse60.
term wyse60 24x80
push "\efabc\r\eh"
expect vstatus 0

# ESC A 1 x (wyse60): every status-line cell takes the attribute; later
# status text is written in it; the main screen keeps its own.
term wyse60 24x80
push "\efab\r\eA14"
attrs 24 "80r"
row 24 "ab"
push "\efxy\rc"
attrs 24 "80r"
row 24 "xy"
attrs 0 "80-"
row 0 "c"
paintcheck
# ESC A 0 x is ESC G x.
push "\eA08d"
attrs 0 "1- 1u 78-"
term wyse60-25 25x80
push "\eA14A"
expect vstatus 0
row 0 "A"

# ESC z 0x40-O and 0x60-o program F1-F16 and Shift+F1-F16; the text runs
# to DEL.
term wyse60 24x80
push "\ez\x40one\x7f\ezOsixteen\x7f\ez\x60sone\x7f"
key F1 "one"
key F16 "sixteen"
key 329 "sone"
key F2 "\x01A\r"
row 0 ""

# ESC Z: one byte dropped, then a selector and text; the selectors 0x22,
# *, +, comma, - and . program Backspace, Home, Up, Down, Left and Right.
term wyse60 24x80
push "\eZ0\x40zf1\x7f"
key F1 "zf1"
push "\eZ0\"bs\x7f\eZ0*home\x7f\eZ0+up\x7f\eZ0,down\x7f\eZ0-left\x7f\eZ0.right\x7f"
key 319 "bs"
key HOME "home"
key UP "up"
key DOWN "down"
key LEFT "left"
key RIGHT "right"
push "\eZ0\x7fA"
row 0 "A"
# The text is at most 63 bytes: the next byte ends it and is dropped, what
# follows is ordinary output.
push "\r\ezA"
repeat 64 "k"
push "xy\x7f"
key F2 "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
row 0 "xy"
# A programmed key is sent, never echoed.
set dupmode 1
fnkey UP
reply "up"
row 0 "xy"

# Host keys refused: both forms are read to their end and dropped.
term wyse60 24x80
set m_bRefuseHostKeys 1
push "\ez\x40evil\x7f\eZ0+evil\x7fA"
key F1 "\x01\x40\r"
key UP "\v"
row 0 "A"
push "\ez2lbl\r"
row 24 "                    lbl"

# Other ESC z selectors take bytes up to CR or DEL without showing them.
term wyse60 24x80
push "\ez!junk\rA\ez\"junk\x7fB\ez\x7fC"
row 0 "ABC"
