# Scrollback view and resizing with re-wrap, driven through the TTY.

# Scrolling the view back one line at a time and by jumps paints exactly
# what a full repaint of the view paints.
term tty 4x12
push "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nl8"
sbcount 4
sb 1 "l4"
sb 4 "l1"
view 1
row 0 "l4"
row 1 "l5"
row 3 "l7"
paintcheck
view 2
view 3
row 0 "l2"
row 3 "l5"
paintcheck
view 2
row 0 "l3"
paintcheck
view 100
row 0 "l1"
row 3 "l4"
expect sbcurline 4
paintcheck
view 0
row 0 "l5"
row 3 "l8"
cursor 3 2
paintcheck

# Received data returns the view to the live screen first.
view 2
push "!"
expect sbcurline 0
row 3 "l8!"
paintcheck

# A line wrapped by the terminal is one line again when there is room,
# and splits again when there is not.
term tty 5x10
push "abcdefghijKL\r\n\r\n\r\n\r\nbottom"
row 0 "KL"
sb 1 "abcdefghij"
resize 5x20
sbcount 0
row 0 "abcdefghijKL"
lattr 0 0
row 4 "bottom"
cursor 4 6
paintcheck
resize 5x10
row 0 "KL"
sb 1 "abcdefghij"
row 4 "bottom"
cursor 4 6
paintcheck

# Fewer lines: blank lines below the cursor go first; then the top of the
# text goes into the scrollback.
term tty 8x10
push "one\r\ntwo\r\nthree"
resize 4x10
row 0 "one"
row 2 "three"
cursor 2 5
sbcount 0
resize 2x10
row 0 "two"
row 1 "three"
sb 1 "one"
cursor 1 5
# More lines: the text stays at the bottom and the scrollback comes back.
resize 8x10
row 0 ""
row 5 "one"
row 7 "three"
sbcount 0
cursor 7 5
paintcheck
