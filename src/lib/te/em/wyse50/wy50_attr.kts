# Wyse 50 family: embedded attributes. An attribute occupies a cell (shown
# blank, protected) and governs the cells after it; a written character
# takes the attribute already at its position.

# ESC G 4 at column 10 puts a reverse attribute cell there and shows
# columns 11-79 reversed; text written later inside takes it without an
# attribute sequence; ESC G 0 at column 30 ends the reversal there.
term tvi925 24x80
push "\e=\x20\x2a\eG4"
cursor 0 11
attrs 0 "10- 1rpe 69r"
attrs 1 "80-"
push "\e=\x20\x34x"
row 0 "                    x"
attrs 0 "10- 1rpe 69r"
push "\e=\x20\x3e\eG0"
attrs 0 "10- 1rpe 19r 1pe 49-"
cursor 0 31
paintcheck
# Overwriting the attribute cell at column 10 removes the reversal from
# there on: the line takes the attribute of column 9.
push "\e=\x20\x2ay"
row 0 "          y         x"
attrs 0 "30- 1pe 49-"
cursor 0 11
paintcheck

# The same on adm1, tvi950 and wyse50: each ESC G code maps to its
# attributes (1 invisible alone, 2 blink, 4 reverse, 8 underline, 0x40 dim).
term adm1 5x20
push "\eG2a\r\n\eG8b\r\n\eGpc\r\n\eG1d\r\n\eG<e"
attrs 0 "1kpe 19k"
attrs 1 "1upe 19u"
attrs 2 "1bpe 19b"
attrs 3 "1ipe 19i"
attrs 4 "1urpe 19ur"
row 3 ""
row 4 " e"
term tvi950 5x20
push "\eG3a\r\n\eG6b\r\n\eGtc\r\n\eG9d"
attrs 0 "1ipe 19i"
attrs 1 "1krpe 19kr"
attrs 2 "1brpe 19br"
attrs 3 "1ipe 19i"
row 0 ""
row 2 " c"

# A later attribute on the same cell replaces the earlier one (tvi925).
term tvi925 5x20
push "\eG4\b\eG8a"
attrs 0 "1upe 19u"
row 0 " a"

# tvi912: its attribute sequences add up on an existing attribute cell
# (ESC j reverse, ESC l underline, ESC ^ blink, ESC _ invisible) and ESC k,
# ESC m and ESC q take reverse, underline and blink+invisible away.
term tvi912 5x20
push "\ej\b\el"
attrs 0 "1urpe 19ur"
push "\b\ek"
attrs 0 "1upe 19u"
push "\b\e^"
attrs 0 "1ukpe 19uk"
push "\b\em"
attrs 0 "1kpe 19k"
push "\b\e_"
attrs 0 "1kipe 19ki"
push "\b\eq"
attrs 0 "1pe 19-"
paintcheck
# ESC G adds up on tvi912 too.
term tvi912 5x20
push "\eG4\b\eG8"
attrs 0 "1urpe 19ur"

# An attribute reaches the end of its line; later lines keep theirs, on
# every type but a wyse50 without status line.
term tvi950 5x20
push "\e=\x21\x25\eG4"
attrs 1 "5- 1rpe 14r"
attrs 2 "20-"
term tvi912 5x20
push "\e=\x21\x25\eG8"
attrs 2 "20-"
term adm1 5x20
push "\e=\x21\x25\eG8"
attrs 2 "20-"

# wyse50 without a status line: the attribute spreads over the following
# lines up to the next attribute cell, and the screen shows it.
term wyse50 5x20
push "line0\r\nline1\r\nline2\r\nline3\e=\x22\x23\eG8"
attrs 1 "20-"
attrs 2 "3- 1upe 16u"
attrs 3 "20u"
attrs 4 "20u"
row 3 "line3"
paintcheck
# A second attribute further on stops the first one there, on any line.
push "\e=\x23\x22\eG4"
attrs 3 "2u 1rpe 17r"
attrs 4 "20r"
paintcheck
# Removing the first attribute (overwriting its cell) brings the plain
# attribute back up to the second attribute cell.
push "\e=\x22\x23Z"
attrs 2 "20-"
attrs 3 "2- 1rpe 17r"
row 2 "linZ2"
paintcheck

# wyse50 with a status line spreads only to the end of the cursor line.
term wyse50 5x20
push "\efS\r"
expect vstatus 1
push "\e=\x21\x25\eG4"
attrs 1 "5- 1rpe 14r"
attrs 2 "20-"
paintcheck

# Writing over a reversed cell keeps the reverse; an invisible area shows
# nothing of its text.
term wyse50 5x20
push "\eG1secret\eG0shown"
row 0 "        shown"
attrs 0 "1ipe 6i 1pe 12-"
paintcheck

# ESC A 0 x on wyse50 is the same as ESC G x.
term wyse50 5x20
push "\e=\x24\x20\eA04ab"
attrs 4 "1rpe 19r"
row 4 " ab"
# ESC A with another area changes nothing and takes the code.
push "\e=\x24\x25\eA54c"
attrs 4 "1rpe 19r"
row 4 " ab  c"

# Write protect: ESC ) makes written characters protected, ESC ( ends it.
term wyse50 5x20
push "\e)ab"
expect _dimattr 0x80000
push "\e(cd"
expect _dimattr 0
attrs 0 "2p 18-"
row 0 "abcd"
term adm1 5x20
push "\e)ab\e(cd"
attrs 0 "2p 18-"
term tvi912 5x20
push "\e)ab\e(cd"
attrs 0 "2p 18-"
paintcheck
