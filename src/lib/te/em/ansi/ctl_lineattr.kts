# Line attributes (ESC # 3, 4, 5, 6) and the alignment pattern (ESC # 8).

# A double-width line keeps the left half of its text; the cursor is
# limited to its half of the columns.
term vt220 5x20
push "abcdefghijklmnopqrst\e[1;15H\e#6"
lattr 0 1
row 0 "abcdefghij"
cursor 0 9
paintcheck
# Back to single width: the right half stays blank.
push "\e#5"
lattr 0 0
row 0 "abcdefghij"
cursor 0 9
paintcheck

# Double height: top and bottom halves.
term vt220 5x20
push "\e[2;1Hupper\e#3\e[3;1Hlower\e#4"
lattr 1 2
lattr 2 3
row 1 "upper"
row 2 "lower"
cursor 2 5
paintcheck

# On a double-width line columns are counted in double cells, text wraps
# at its half.
term vt220 5x20
push "\e#6\e[1;16HX"
cursor 0 8
row 0 "       X"
push "\e[1;1H0123456789AB"
row 0 "0123456789"
row 1 "AB"
cursor 1 2
paintcheck

# Other finals after ESC # do nothing.
term vt220 5x20
push "text\e#7\e#9\e#0"
lattr 0 0
row 0 "text"
cursor 0 4

# DECALN fills the screen with E, homes the cursor and returns every line
# to single width.
term vt220 5x20
push "\e[2;1H\e#6\e[4;1H\e#3\e[3;3r\e#8"
lattr 1 0
lattr 3 0
row 0 "EEEEEEEEEEEEEEEEEEEE"
row 4 "EEEEEEEEEEEEEEEEEEEE"
cursor 0 0
paintcheck
# A line attribute after DECALN halves a line of the pattern.
push "\e[2;1H\e#6"
lattr 1 1
row 1 "EEEEEEEEEE"
paintcheck

# A line attribute on the status line stays there.
term vt220 5x20
push "\e[1$}\e#6S\e[0$}"
lattr 5 1
lattr 0 0
row 5 "S"
