# Inserting and deleting lines (IL, DL, ESC R) and scrolling the screen or
# the region (SU, SD), with and without a scroll region; counts from the
# host are bounded by the lines they can move.

# IL without a region: blank lines at the cursor, the bottom lines are
# lost, the cursor goes to column 0.
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[2;4H\e[2L"
row 0 "a"
row 1 ""
row 2 ""
row 3 "b"
row 4 "c"
cursor 1 0
paintcheck

# DL without a region: the lines below move up, blank lines come in at
# the bottom.
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[2;4H\e[2M"
row 0 "a"
row 1 "d"
row 2 "e"
row 3 ""
row 4 ""
cursor 1 0
paintcheck

# IL and DL inside a region move only the region's lines; the cursor
# returns to where it was.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf\e[2;4r\e[3;3H\e[L"
row 0 "a"
row 1 "b"
row 2 ""
row 3 "c"
row 4 "e"
row 5 "f"
cursor 2 2
push "\e[2;2H\e[M"
row 1 ""
row 2 "c"
row 3 ""
row 4 "e"
cursor 1 1
paintcheck

# A region that ends on the last line: IL pushes lines off its bottom.
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[2;5r\e[3;1H\e[L"
row 0 "a"
row 1 "b"
row 2 ""
row 3 "c"
row 4 "d"
paintcheck

# Absurd counts cost no more than the lines there are.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf\e[2;4r\e[2;1H\e[999999999L"
row 0 "a"
row 1 ""
row 2 ""
row 3 ""
row 4 "e"
row 5 "f"
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf\e[2;4r\e[3;1H\e[999999999M"
row 1 "b"
row 2 ""
row 3 ""
row 4 "e"
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[2;1H\e[999999999L"
row 0 "a"
row 1 ""
row 4 ""
cursor 1 0
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[4;1H\e[999999999M"
row 2 "c"
row 3 ""
row 4 ""

# ESC R deletes the cursor line.
term ansi 5x10
push "a\r\nb\r\nc\e[2;1H\eR"
row 1 "c"
row 2 ""

# SU and SD scroll the whole screen; the cursor stays; nothing goes to the
# scrollback.
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[3;4H\e[2S"
row 0 "c"
row 1 "d"
row 2 "e"
row 3 ""
row 4 ""
cursor 2 3
sbcount 0
paintcheck
push "\e[T"
row 0 ""
row 1 "c"
row 2 "d"
cursor 2 3
paintcheck

# In a region SU and SD scroll only the region.
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf\e[2;4r\e[6;2H\e[S"
row 0 "a"
row 1 "c"
row 2 "d"
row 3 ""
row 4 "e"
row 5 "f"
cursor 5 1
push "\e[2T"
row 1 ""
row 2 ""
row 3 "c"
paintcheck

# Absurd counts of SU and SD blank the screen or region, no more.
term vt220 5x10
push "a\r\nb\r\nc\r\nd\r\ne\e[999999999S"
row 0 ""
row 4 ""
term vt220 6x10
push "a\r\nb\r\nc\r\nd\r\ne\r\nf\e[2;4r\e[999999999T"
row 0 "a"
row 1 ""
row 3 ""
row 4 "e"
paintcheck
