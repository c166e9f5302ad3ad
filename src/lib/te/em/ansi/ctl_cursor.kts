# Cursor motion of the ANSI/VT family: relative moves, absolute addressing,
# the scroll region's effect on them, origin mode, and host numbers that are
# absurd (huge, negative, missing).

# CUU stops at line 0, even from inside a scroll region.
term vt220 24x80
push "\e[2;10r\e[2;5H\e[3A"
cursor 0 4
push "\e[6;5H\e[A"
cursor 4 4
push "\e[0A"
cursor 3 4

# CUD stops at the region's bottom when it starts inside the region.
term vt220 24x80
push "\e[2;11r\e[10;1H\e[3B"
cursor 10 0
push "\e[B"
cursor 10 0
# From below the region only the last line stops it.
push "\e[13;1H\e[B"
cursor 13 0
push "\e[99B"
cursor 23 0

# CUD without a region stops at the last line.
term vt100 24x80
push "\e[20;1H\e[999999999B"
cursor 23 0

# CUF stops at the last column, CUB at column 0.
term vt220 24x80
push "\e[1;70H\e[5C"
cursor 0 74
push "\e[99C"
cursor 0 79
push "\e[200D"
cursor 0 0
push "\e[C\e[0C"
cursor 0 2
push "\e[D"
cursor 0 1

# Relative moves keep the text: they only move the cursor.
term vt220 5x20
push "abcdef\e[3DX\e[AY\e[2BZ"
row 0 "abcXYf"
row 1 ""
row 2 "     Z"
cursor 2 6
paintcheck

# A negative count is taken as the default: it never moves the cursor the
# other way, nor off the screen.
term vt220 24x80
push "\e[10;10H\e[-5A"
cursor 8 9
push "\e[-5B"
cursor 9 9
push "\e[-5C"
cursor 9 10
push "\e[-5D"
cursor 9 9
push "\e[1;1H\e[-99A\e[-99D"
cursor 0 0

# CNL and CPL go to column 0 of a line below / above.
term vt220 24x80
push "\e[5;20H\e[2E"
cursor 6 0
push "\e[1;20H\e[E"
cursor 1 0
push "\e[99E"
cursor 23 0
push "\e[5;20H\e[3F"
cursor 1 0
push "\e[99F"
cursor 0 0

# CHA and HPA choose a column of the cursor line; HPR moves right.
term vt220 24x80
push "\e[3;3H\e[10G"
cursor 2 9
push "\e[G"
cursor 2 0
push "\e[200G"
cursor 2 79
push "\e[5`"
cursor 2 4
push "\e[999`"
cursor 2 79
push "\e[1G\e[3a"
cursor 2 3
push "\e[999a"
cursor 2 79

# CUP and HVP: missing parameters are the home position; values beyond the
# screen are clamped; 0 counts as 1.
term vt220 24x80
push "\e[5;7H"
cursor 4 6
push "\e[H"
cursor 0 0
push "\e[12f"
cursor 11 0
push "\e[;40f"
cursor 0 39
push "\e[99;999H"
cursor 23 79
push "\e[0;0H"
cursor 0 0
push "\e[-3;-9H"
cursor 0 0
push "\e[99999999999999999999;3H"
cursor 23 2

# VPA chooses a line keeping the column; VPR moves down.
term vt220 24x80
push "\e[1;8H\e[12d"
cursor 11 7
push "\e[d"
cursor 0 7
push "\e[999d"
cursor 23 7
push "\e[5d\e[3e"
cursor 7 7
push "\e[99e"
cursor 23 7

# Origin mode: CUP and VPA count from the region's top; CHA and CNL keep
# the cursor on its own (absolute) line.
term vt220 24x80
push "\e[5;15r\e[?6h\e[1;1H"
cursor 4 0
expect _vorigin 4
push "\e[3;5H"
cursor 6 4
push "\e[20G"
cursor 6 19
push "\e[E"
cursor 7 0
push "\e[2d"
cursor 5 0
push "\e[?6l\e[1;1H"
cursor 0 0
expect _vorigin 0

# Origin mode without a region is the whole screen.
term vt220 24x80
push "\e[?6h\e[3;3H"
cursor 2 2
expect _vorigin 0

# Origin mode with a region from line 5: DECSC at absolute line 7, DECRC
# after moving returns to line 7 (not 7 + 5), column kept, origin mode
# restored; CHA then keeps the cursor on line 7.
term vt220 24x80
push "\e[6;20r\e[?6h\e[3;9H"
cursor 7 8
push "\e7\e[1;1H\e[?6l\e[1;1H"
cursor 0 0
expect _vorigin 0
push "\e8"
cursor 7 8
expect _vorigin 5
push "\e[2G"
cursor 7 1
push "\e[1;1H"
cursor 5 0

# SCOSC / SCORC are the same save and restore outside the VT300 group.
term ansi 24x80
push "\e[4;6H\e[s\e[H\e[u"
cursor 3 5
term vt220 24x80
push "\e[4;6H\e[s\e[H\e[u"
cursor 3 5
# The VT300 group gives CSI u another meaning: a plain one does nothing.
term vt320 24x80
push "\e[4;6H\e[s\e[H\e[u"
cursor 0 0
push "\e8"
cursor 3 5

# DECRC without a DECSC goes home (the values of the last reset).
term vt220 24x80
push "\e[10;10H\e8"
cursor 0 0

# DECSC keeps the attribute and the shifts; DECRC brings them back.
term vt220 24x80
push "\e[7m\e7\e[m\x0e\e8X"
attrs 0 "1r/0f 79-/0f"
expect GL 0
push "\x0e\e7\x0f\e8"
expect GL 1

# A pending wrap at the last column ends with a cursor move, even one that
# does not get anywhere.
term vt220 3x10
push "0123456789\e[AX"
row 0 "012345678X"
row 1 ""
cursor 0 9
paintcheck

# REP repeats the last graphic character shown, in its attribute, wrapping
# and scrolling as typed text does ("ansi" terminfo draws lines with it:
# "rep=%p1%c\E[%p2%{1}%-%db"). Other types ignore it.
term ansi 3x10
push "\e[7m-\e[4b\e[m|"
row 0 "-----|"
attrs 0 "5r/0f 5-/0f"
push "\e[2;9H=\e[2bX"
row 1 "        =="
row 2 "=X"
push "\e[3;1H\e[b"
row 2 "XX"
cursor 2 1
# Nothing to repeat before the first character; a count is a screenful at
# most (here 30: six cells on, two full lines, a scroll, four more).
term ansi 3x10
push "\e[9999999b"
row 0 ""
cursor 0 0
push "\e[1;4H\xe2\x94\x80\e[99999b"
row 0 "──────────"
row 1 "──────────"
row 2 "────"
cursor 2 4
term vt220 3x10
push "x\e[3b"
row 0 "x"
cursor 0 1
paintcheck
