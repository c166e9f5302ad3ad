# Cursor information and tab stop reports.

# Line 3, column 5, no attributes, auto-wrap off.
term vt220 24x80
set _vtc18out 0
set _AMon 0
push "\e[3;5H\e[1$w"
reply "\eP1$u3;5;1;@;@;@;0;1;@;B%5%5%5\e\\"
# With auto-wrap on the third flag character is 0x48.
set _AMon 1
push "\e[1$w"
reply "\eP1$u3;5;1;@;@;H;0;1;@;B%5%5%5\e\\"
# Rendition, protection, a pending single shift, shifts and sets.
push "\e[1;4;5;7m\e[1\"q\eN\e)0\x0e\e}\e[1$w"
reply "\eP1$u3;5;1;O;A;J;1;2;@;B0%5%5\e\\"
# The "$" is not checked.
push "\x0f\e[1w"
reply "\eP1$u3;5;1;O;A;J;0;2;@;B0%5%5\e\\"
push "\e[3$w\e[$w"
reply ""

# A VT100 reports its sets by the same letters.
term vt100 24x80
set _AMon 0
push "\e[2;2H\e(A\e[1$w"
reply "\eP1$u2;2;1;@;@;@;0;1;@;A444\e\\"

# Tab stops at columns 0, 8 and 16 only.
term vt220 24x80
set _vtc18out 0
push "\e[3g\eH\e[9G\eH\e[17G\eH\e[2$w"
reply "\eP2$u1;9;17\e\\"
push "\e[3g\e[2$w"
reply "\eP2$u\e\\"
# The default stops of an 80-column screen.
reset
set _vtc18out 0
push "\e[2$w"
reply "\eP2$u1;9;17;25;33;41;49;57;65;73\e\\"

# In origin mode the cursor information report counts from the top margin,
# like the position report, so that sending it back restores the cursor
# where it was.
term vt220 10x20
set MBMode 0
push "\e[3;8r\e[?6h\e[2;5H\e[1$w"
reply "\x901$u2;5;1;@;@;I;0;1;@;B%5%5%5\x9c"
push "\e[H\x901$t2;5;1;@;@;I;0;1;@;B%5%5%5\x9c"
cursor 3 4
