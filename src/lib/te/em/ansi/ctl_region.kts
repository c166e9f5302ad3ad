# The scroll region (DECSTBM) and the sequences that scroll it: IND, NEL,
# RI and line feeds at its margins.

# t = 1 and b = the last line: the region is off and the cursor goes home.
term vt220 24x80
push "\e[5;5H\e[1;24r"
cursor 0 0
expect _vscregion 0
expect _vscregtop 0
expect _vscregbot 23

# CSI r alone switches the region off and leaves the cursor alone.
term vt220 24x80
push "\e[3;20r\e[5;5H\e[r"
cursor 4 4
expect _vscregion 0
expect _vscregtop 0
expect _vscregbot 23

# A top margin alone runs to the last line; the cursor goes home.
term vt220 24x80
push "\e[5;5H\e[5r"
cursor 0 0
expect _vscregion 1
expect _vscregtop 4
expect _vscregbot 23

# A bottom margin alone starts at line 1.
term vt220 24x80
push "\e[5;5H\e[;10r"
cursor 0 0
expect _vscregion 1
expect _vscregtop 0
expect _vscregbot 9

# Margins that make no region switch it off without moving the cursor:
# bottom not below top, bottom beyond the screen, top on the last line.
term vt220 24x80
push "\e[3;9r\e[5;5H\e[10;5r"
cursor 4 4
expect _vscregion 0
push "\e[3;9r\e[5;5H\e[10;10r"
cursor 4 4
expect _vscregion 0
push "\e[3;9r\e[5;5H\e[2;25r"
cursor 4 4
expect _vscregion 0
push "\e[3;9r\e[5;5H\e[24;24r"
cursor 4 4
expect _vscregion 0
push "\e[23;24r"
expect _vscregion 1
expect _vscregtop 22
expect _vscregbot 23
cursor 0 0

# Huge and negative margins never make a region outside the screen.
term vt220 24x80
push "\e[5;5H\e[-5;99999999r"
cursor 4 4
expect _vscregion 0
push "\e[-5;12r"
expect _vscregion 1
expect _vscregtop 0
expect _vscregbot 11

# The SCO consoles have no region: DECSTBM only switches it off.
term scoansi 25x80
push "\e[5;5H\e[2;10r"
expect _vscregion 0
cursor 4 4
term at386 25x80
push "\e[2;10r"
expect _vscregion 0

# Line feeds at the region's bottom scroll only the region.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf"
push "\e[2;4r\e[4;1H\nX"
row 0 "a"
row 1 "c"
row 2 "d"
row 3 "X"
row 4 "e"
row 5 "f"
cursor 3 1
paintcheck

# IND keeps the column; NEL goes to column 0; both scroll the region at
# its bottom margin.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf"
push "\e[2;4r\e[4;3H\eDX"
row 1 "c"
row 3 "  X"
cursor 3 3
push "\eEY"
row 1 "d"
row 2 "  X"
row 3 "Y"
row 4 "e"
cursor 3 1
paintcheck

# IND and NEL below the region move down without scrolling anything.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf"
push "\e[2;3r\e[5;2H\eD"
cursor 5 1
row 0 "a"
row 4 "e"
push "\e[5;2H\eE"
cursor 5 0

# IND ends a pending wrap like LF: the next character goes below, not two
# lines down.
term vt220 4x10
push "0123456789\eDX"
row 0 "0123456789"
row 1 "         X"
row 2 ""
cursor 1 9
paintcheck

# RI moves up; on line 0 without a region the screen scrolls down and the
# column is kept.
term vt220 4x10
push "a\r\nb\r\nc\r\nd\e[2;3H\eM"
cursor 0 2
push "\eMX"
row 0 "  X"
row 1 "a"
row 2 "b"
row 3 "c"
cursor 0 3
paintcheck

# RI at the region's top scrolls the region down; lines outside stay.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf"
push "\e[2;4r\e[2;4H\eMX"
row 0 "a"
row 1 "   X"
row 2 "b"
row 3 "c"
row 4 "e"
row 5 "f"
cursor 1 4
paintcheck

# RI on line 0 above a region scrolls the region, not the screen: the
# cursor stays on line 0.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf"
push "\e[3;5r\e[1;2H\eM"
cursor 0 1
row 0 "a"
row 1 "b"
row 2 ""
row 3 "c"
row 4 "d"
row 5 "f"
paintcheck

# DECCOLM switches the region off (and clears the screen).
term vt220 24x80
push "\e[5;10rtext\e[?3h"
expect _vscregion 0
expect vcols 132
row 0 ""
push "\e[5;10r\e[?3l"
expect _vscregion 0
expect vcols 80

# A burst of line feeds at the bottom of a scroll region moves the region's
# pixels once; text written meanwhile, a second region and a line deleted
# in between all end up where a full repaint puts them.
term vt220 8x20
push "top\e[8;1Hbottom\e[2;6r\e[6;1H"
repeat 12 "line\r\n"
push "end\e[3;7r\e[7;1Hx\n\ny\e[4;1H\e[M\e[r"
row 0 "top"
row 7 "bottom"
paintcheck

# Line feeds at the bottom of a region, then a line deleted lower in it
# before anything is drawn: two different sets of lines scroll, each by
# its own count.
term vt220 8x20
push "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\e[2;6r\e[6;1H"
push "a\nb\nc\n\e[4;1H\e[M"
row 1 "4"
row 2 "a"
row 3 "  c"
row 6 "6"
paintcheck
