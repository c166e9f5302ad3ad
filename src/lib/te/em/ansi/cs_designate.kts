# Designating G0-G3 and invoking them: which set a byte comes from and
# what it shows, per terminal type.

# VT220: "0" designates DEC special graphics; "B" ASCII again.
term vt220 3x20
push "\e(0q\e(Bq"
expect G0 0
row 0 "─q"
push "\e(0"
expect G0 15
expect _emstate 0

# DEC Special Graphics "a" is the checkerboard, U+2592 MEDIUM SHADE, in the
# VT100 set, the VT220 set and the Linux console's G1 alike.
term vt100 3x20
push "\e(0a\e(Ba"
row 0 "▒a"
term vt220 3x20
push "\e(0a\e(Ba"
row 0 "▒a"
term linux 3x20
push "\x0ea\x0fa"
row 0 "▒a"

# VT100: "0" is the VT100 line-drawing set (number 2), drawn from its own
# table; below "_" it is ASCII.
term vt100 3x20
push "\e(0qx^\e(B"
row 0 "─│^"
push "\e)0"
expect G1 2
push "\e)1"
expect G1 0
push "\e)2"
expect G1 2
push "\e)<"
expect G1 0
push "\e)A"
expect G1 1
# The United Kingdom set differs from ASCII in the pound sign only.
push "\r\e(A#$\e(B#"
row 0 "£$#"

# VT100 types know no other designators: nothing is stored, and the
# sequence is over after one byte.
term vt100 3x20
push "\e(K\e(%5"
expect G0 0
row 0 "5"
expect _emstate 0

# Linux: "0" selects DEC special graphics, which its VT100 translation does
# not know, so "q" stays a q; line drawing comes through SO and G1.
term linux 3x20
push "\e(0q"
expect G0 15
row 0 "q"
push "\x0eq\x0fq"
row 0 "q─q"

# National sets count only with NRCS mode on.
term vt220 3x20
expect _nrcsmode 0
push "\e(K["
expect G0 0
row 0 "["
set _nrcsmode 1
push "\e(K[\\]{|}~"
expect G0 6
row 0 "[ÄÖÜäöüß"

# Without NRCS mode "A" is DEC supplemental; with it, the United Kingdom.
term vt220 3x20
push "\e)A"
expect G1 14
set _nrcsmode 1
push "\e)A"
expect G1 1
push "\e*<"
expect G2 14
push "\e+>"
expect G3 15
push "\e+2"
expect G3 15
push "\e+0"
expect G3 15
push "\e(B"
expect G0 0
push "\e(1"
expect G0 0

# Every national designator (NRCS on), each into G1.
term vt220 3x20
set _nrcsmode 1
push "\e)4"
expect G1 2
push "\e)5"
expect G1 3
push "\e)C"
expect G1 3
push "\e)6"
expect G1 8
push "\e)E"
expect G1 8
push "\e)`"
expect G1 8
push "\e)7"
expect G1 11
push "\e)H"
expect G1 11
push "\e)9"
expect G1 5
push "\e)Q"
expect G1 5
push "\e)="
expect G1 12
push "\e)K"
expect G1 6
push "\e)R"
expect G1 4
push "\e)Y"
expect G1 7
push "\e)Z"
expect G1 10
# An unknown designator leaves the set alone.
push "\e)X"
expect G1 10
expect _emstate 0

# "%5" is DEC supplemental only with NRCS mode off, "%6" Portuguese only
# with it on.
term vt220 3x20
push "\e)%6"
expect G1 14
push "\e)0\e)%5"
expect G1 14
push "\e)0\e)%6"
expect G1 15
set _nrcsmode 1
push "\e*%6"
expect G2 9
push "\e*0\e*%5"
expect G2 15
push "\e*%X"
expect G2 15
expect _emstate 0
# The byte after "%" is part of the designator, not text.
row 0 ""

# A designator split across reads is still one designator.
term vt220 3x20
push "\e("
push "%"
push "5"
expect G0 14
row 0 ""

# A single shift maps one character only.
term vt220 3x20
push "\e*0\eNqq"
row 0 "─q"
expect SShift 0
push "\e+0\eOqq"
row 0 "─q─q"
# The 8-bit single shifts.
set MBMode 0
push "\x8eq\x8fqq"
row 0 "─q─q──q"

# The right half of a VT200 type is DEC supplemental whatever GR holds.
term vt220 3x20
set MBMode 0
push "\xe4\xc4\xa3"
row 0 "äÄ£"
push "\e*0\e}\xe4\e)0\e~\xe4"
row 0 "äÄ£ää"

# The locking shifts exist only with the VT200 sets.
term vt220 3x20
push "\e*0\enq\e+0\eoq\x0fq"
expect GL 0
row 0 "──q"
term vt100 3x20
push "\en"
expect GL 0
push "\e}"
expect GR 1

# A reset returns the designations of the type.
term vt220 3x20
push "\e(0\e)B\e*0\e+A\eN"
reset
expect G0 0
expect G1 14
expect G2 14
expect G3 14
expect SShift 0
term vt100 3x20
push "\e(0\e)B"
reset
expect G0 0
expect G1 2
