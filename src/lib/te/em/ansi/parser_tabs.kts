# ANSI/VT parser: horizontal tabs, tab stops and back tabs.

# Stops every eight columns after a reset.
term vt220 5x40
push "A\tB\tC"
row 0 "A       B       C"
cursor 0 17
paintcheck

# A stop that is not on a multiple of 8 is reached directly.
term vt220 5x40
push "\e[1;4H\eH\e[1;12H\eH\r\tX\tY\tZ"
row 0 "   X    Y  Z"
paintcheck

# A tab at the last column does not move the cursor, and with no stop
# ahead a tab stops at the last column.
term vt100 5x20
push "\e[1;20H\tX"
row 0 "                   X"
cursor 0 19
term vt100 5x20
push "\e[1;18H\tX"
row 0 "                   X"
cursor 0 19
term vt220 5x20
push "\e[3g\tX"
row 0 "                   X"

# A wrap pending at the last column is kept by a tab.
term vt100 5x20
push "01234567890123456789"
expect XNwrap 1
push "\tX"
row 0 "01234567890123456789"
row 1 "X"

# On "scoansi" a tab with no stop ahead wraps to the next line.
term scoansi 5x20
push "\e[1;18H\tX"
row 0 ""
row 1 "X"
cursor 1 1
paintcheck
term scoansi 5x20
push "\e[1;20H\tX"
row 1 "X"

# ...unless the last column itself has a stop (the SCO console then wraps
# at once after the character placed there).
term scoansi 5x20
push "\e[1;20H\eH\e[1;18H\tX"
row 0 "                   X"
cursor 1 0

# ...and a tab on the bottom line scrolls.
term scoansi 3x20
push "top\e[3;18H\tX"
row 0 ""
row 2 "X"
paintcheck

# The other types do not wrap.
term at386 5x20
push "\e[1;18H\tX"
row 0 "                   X"

# A tab leaves the cells it passes alone.
term vt220 5x20
push "abcdefghijk\r\tX"
row 0 "abcdefghXjk"

# Tab stops set with HTS (ESC H) and cleared with TBC.
term vt220 5x40
push "\e[1;6H\eH\e[1;6H\e[0g\r\tX"
row 0 "        X"
term vt220 5x40
push "\e[3g\e[1;6H\eH\r\tX\tY"
row 0 "     X                                 Y"

# HTS at a column beyond the stops table of a narrow line does no harm.
term vt220 5x132
push "\e[1;132H\eH\r\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tX"
cursor 0 131

# Back tab (CSI Z) goes to the previous stop, at least one column.
term vt220 5x40
push "\e[1;12H\e[ZX"
row 0 "        X"
term vt220 5x40
push "\e[1;9H\e[ZX"
row 0 "X"
term vt220 5x40
push "\e[ZX"
row 0 "X"
cursor 0 1

# A back tab from the last column with a wrap pending lands on the
# previous stop, and the next character is placed there rather than on the
# next line.
term vt100 5x20
push "01234567890123456789\e[ZX"
row 0 "0123456789012345X789"
row 1 ""
cursor 0 17

# A tab in the middle of a sequence acts and the sequence continues.
term vt220 5x20
push "\e[2\tCX"
row 0 "          X"

# Double-width lines have half the columns: the tab stops at their end.
term vt220 5x20
push "\e#6\tX\tY"
cursor 0 9
paintcheck
