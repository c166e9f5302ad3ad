# Wyse 50 family (adm1, tvi912, tvi925, tvi950, wyse50): single-byte
# controls, escape sequences and their argument states.

# Cursor controls wrap round the screen: BS from home to the bottom-right
# cell, FF from there back home, VT from the top line to the bottom, SYN
# from the bottom line to the top, FF at the end of a line to the next line.
term adm1 5x20
push "\b"
cursor 4 19
push "\f"
cursor 0 0
push "\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
push "\e=\x22\x33\f"
cursor 3 0
term tvi912 5x20
push "\b"
cursor 4 19
push "\f\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
term tvi925 5x20
push "\b"
cursor 4 19
push "\f\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
term tvi950 5x20
push "\b"
cursor 4 19
push "\f\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
term wyse50 5x20
push "\b"
cursor 4 19
push "\f\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
push "\e=\x22\x33\f"
cursor 3 0

# LF keeps the column, US goes to column 0 of the next line, RS homes, CR
# returns; DEL, NUL and BEL leave screen and cursor alone.
term wyse50 5x20
push "ab\ncd\x1fef\x1eg\x7f\x00\a"
row 0 "gb"
row 1 "  cd"
row 2 "ef"
cursor 0 1
push "xyz\r"
cursor 0 0
term tvi912 5x20
push "ab\ncd\x1fef\x1eg\x7f\x00\a"
row 0 "gb"
row 1 "  cd"
row 2 "ef"
cursor 0 1

# LF on the bottom line scrolls the screen up.
term tvi950 3x10
push "a\n\n\nb"
row 0 ""
row 2 " b"
cursor 2 2

# HT homes the cursor on adm1; the others go to the next tab stop (every
# eighth column after a reset).
term adm1 5x20
push "\e=\x22\x25\tX"
row 0 "X"
cursor 0 1
term tvi925 5x20
push "\e=\x22\x25\tX"
row 2 "        X"
cursor 2 9

# SUB shows "." on adm1 and clears the screen on the others.
term adm1 5x20
push "ab\x1a"
row 0 "ab."
cursor 0 3
term tvi912 5x20
push "ab\n\x1a"
row 0 ""
cursor 0 0
term wyse50 5x20
push "ab\n\x1a"
row 0 ""
cursor 0 0

# SO and SI: protect mode off and on on tvi925, graphics mode on and off on
# adm1 (the upper half of the host code page), nothing on the others.
term tvi925 5x20
push "\x0f"
expect _protect 1
push "\x0e"
expect _protect 0
term adm1 5x20
push "\x0e"
expect _vcharset 1
push "D3\x0fD"
expect _vcharset 0
row 0 "─│D"
term wyse50 5x20
push "\x0f\x0eD"
expect _protect 0
expect _vcharset 0
row 0 "D"

# A control byte after ESC is shown once as a graphics character: a space
# on tvi912 and wyse50 (only 0x30-0x3F have shapes), the TeleVideo table
# by the low four bits on tvi925 and tvi950, the upper code page on adm1.
term wyse50 5x20
push "a\e\x01b"
row 0 "a b"
cursor 0 3
term tvi912 5x20
push "a\e\x02b"
row 0 "a b"
cursor 0 3
term tvi925 5x20
push "a\e\x01b\e\x0a"
row 0 "a└b│"
term tvi950 5x20
push "a\e\x02b"
row 0 "a┌b"
term adm1 5x20
push "a\e\x04b"
row 0 "aäb"

# Graphics mode, wyse50: ESC H STX on, ESC H ETX off; 0x30-0x3F have the
# Wyse shapes, any other byte shows a space; ESC H with another byte shows
# that byte once.
term wyse50 5x20
push "\eH\x02"
expect _vcharset 1
push "0123456789:;<=>?A\eH\x03B\eH6C"
expect _vcharset 0
row 0 "┬└┌┐├┘│█┼┤─░═┴║░ B│C"

# Graphics mode, tvi925 and tvi950: ESC $ on, ESC % off; the table is
# indexed by the low four bits, entry 0 being a space.
term tvi925 5x20
push "\e$0123456789:;<=>?\e%A"
row 0 " └┌┐┘└┌┐┘┼│─┤├┬┴A"
expect _vcharset 0
term tvi950 5x20
push "\e$0A\e%0"
row 0 " └0"

# ESC $ and ESC H are graphics switches only where stated: adm1 and tvi912
# ignore ESC $; only wyse50 knows ESC H.
term tvi912 5x20
push "\e$0\eH\x02"
row 0 "0"
expect _vcharset 0
term tvi950 5x20
push "\eH6"
row 0 "6"

# ESC 8 and ESC 9 show the graphics characters 0x22 and 0x23 once, except
# on tvi950.
term tvi925 5x20
push "\e8\e9x"
row 0 "┌┐x"
term wyse50 5x20
push "\e8\e9x"
row 0 "  x"
term tvi950 5x20
push "\e8\e9x"
row 0 "x"
term adm1 5x20
push "\e8\e9x"
row 0 "óúx"

# ESC = line + 32, column + 32; arguments below 32 count as 0 and the
# position is limited to the screen.
term wyse50 24x80
push "\e=\x25\x2a"
cursor 5 10
push "\e=\x7f\x7f"
cursor 23 79
push "\e=\x1f\x01"
cursor 0 0
term adm1 24x80
push "\e=\x25\x2aA"
row 5 "          A"
term tvi950 24x80
push "\e=\x37\x70"
cursor 23 79

# ESC ] keeps the line and takes a column (all but wyse50, where the "]" is
# nothing and the next byte is text).
term tvi912 24x80
push "\e=\x23\x20\e]\x2a"
cursor 3 10
term tvi925 24x80
push "\e=\x23\x20\e]\x2a"
cursor 3 10
term wyse50 24x80
push "\e]*"
row 0 "*"
cursor 0 1

# ESC a line R column C (wyse50): decimal, 1-based, spaces skipped; the
# numbers saturate and are limited to the screen.
term wyse50 24x80
push "\ea5R10C"
cursor 4 9
push "\ea 12 R 3 C"
cursor 11 2
push "\ea99999999999999999999R99999999999999999999C"
cursor 23 79
push "\ea0R0C"
cursor 0 0
push "\eaRC"
cursor 0 0
push "\ea7RC"
cursor 6 0
# A byte other than a digit, space or the final ends the sequence.
push "\ea3R4\x7f"
cursor 2 0
push "\ea9\x7f"
cursor 2 0
# The other types have no decimal addressing.
term tvi912 24x80
push "\ea5R10C"
cursor 0 5
row 0 "5R10C"

# Tab stops: ESC 1 sets one at the cursor column, ESC 2 clears it, ESC 3
# clears all of them; wyse50 also clears all with ESC 0. With no stop ahead
# a tab ends on the last column.
term wyse50 5x20
push "\e3\tA"
row 0 "                   A"
term wyse50 5x20
push "\e=\x20\x25\e1\r\tA\b\e2\r\t"
row 0 "     A"
cursor 0 8
push "\e0\r\t"
cursor 0 19
term tvi925 5x20
push "\e0\r\t"
cursor 0 8
push "\e3\r\t"
cursor 0 19
term tvi912 5x20
push "\e=\x20\x32\t"
cursor 0 19
push "\t"
cursor 0 19
push "\r\tA\tB"
row 0 "        A       B"
paintcheck

# ESC I: back tab to the previous stop left of the cursor on the same line,
# column 0 when there is none.
term wyse50 5x20
push "\e=\x21\x31\eI"
cursor 1 16
push "\eI"
cursor 1 8
push "\eI"
cursor 1 0
push "\eI"
cursor 1 0
push "\e=\x21\x25\e1\e=\x21\x27\eI"
cursor 1 5
term adm1 5x20
push "\e=\x21\x2c\eI"
cursor 1 8
term tvi912 5x20
push "\e3\e=\x21\x2c\eI"
cursor 1 0
term tvi950 5x20
push "\e=\x21\x2c\eI"
cursor 1 8

# ESC j: reverse line feed, scrolling down at line 0 (not tvi912, where it
# places a reverse attribute).
term tvi925 5x20
push "top\e=\x22\x21\ej"
cursor 1 1
push "\ej\ej"
cursor 0 1
row 0 ""
row 1 "top"
term tvi912 5x20
push "\ejab"
row 0 " ab"
attrs 0 "1rpe 19r"

# ESC E inserts a line at the cursor, ESC R deletes it; ESC Q inserts a
# space, ESC W deletes a character.
term adm1 5x20
push "one\r\ntwo\r\nsix\e=\x21\x20\eE"
row 1 ""
row 2 "two"
row 3 "six"
push "\eR\eR"
row 1 "six"
row 2 ""
push "\e=\x21\x21\eQ"
row 1 "s ix"
push "\eW\eW"
row 1 "sx"

# ESC T / t erase to the end of the line; ESC Y, [, \ and y to the end of
# the screen. The cursor stays.
term tvi950 5x20
push "abcdef\r\nghijkl\r\nmnop\e=\x20\x22\eT"
row 0 "ab"
cursor 0 2
push "\e=\x21\x24\et"
row 1 "ghij"
push "\e=\x21\x21\eY"
row 1 "g"
row 2 ""
cursor 1 1
term wyse50 5x20
push "abc\r\nabc\r\nabc\r\nabc\e=\x20\x21\e["
row 0 "a"
row 1 ""
push "ab\r\nab\e=\x21\x21\e\\"
row 1 "a"
push "abc\e=\x20\x22\ey"
row 0 "aa"

# ESC K erases the line (wyse50) or shows the next page (tvi925, tvi950).
term wyse50 5x20
push "abcdef\e=\x20\x23\eK"
row 0 "abc"
expect _vcurpage 0
term tvi925 5x20
push "abc\eK"
expect _vcurpage 1
row 0 ""
push "\eJ"
expect _vcurpage 0
row 0 "abc"

# Insert mode: ESC q on and ESC r off on tvi925, tvi950 and wyse50; the
# characters push the rest of the line right.
term tvi925 5x20
push "abc\r\eqXY"
expect _vinsmode 1
row 0 "XYabc"
push "\erZ"
expect _vinsmode 0
row 0 "XYZbc"
term tvi950 5x20
push "abc\r\eqX\erY"
row 0 "XYbc"
term wyse50 5x20
push "abc\r\eqX\erY"
row 0 "XYbc"
# At the last column the first inserted character leaves the cursor
# there; the next one replaces it and wraps.
term wyse50 5x20
push "\e=\x20\x33\eq1"
cursor 0 19
row 0 "                   1"
push "2"
cursor 1 0
row 0 "                   2"
push "3"
row 1 "3"
paintcheck
# adm1 has neither; on tvi912 ESC q is an attribute.
term adm1 5x20
push "abc\r\eqX"
expect _vinsmode 0
row 0 "Xbc"
term tvi912 5x20
push "abc\r\eq"
expect _vinsmode 0
row 0 " bc"

# ESC F: the bytes up to CR are not shown; ESC starts a new sequence.
term tvi912 5x20
push "\eFhidden\rA\eFxx\e=\x21\x21B"
row 0 "A"
row 1 " B"

# ESC x drops one byte; ESC - drops one byte (the next two are shown); on
# wyse50 ESC w 0x40 drops one byte too.
term wyse50 5x20
push "\exZA\e-123"
row 0 "A23"
push "\ew\x40" "456"
row 0 "A2356"
term tvi925 5x20
push "\exZA\e-123"
row 0 "A23"
term adm1 5x20
push "\exZA\e-123"
row 0 "A23"

# Sequences without a meaning for the type do nothing and take no
# argument.
term wyse50 5x20
push "\eZA\ecB\eeC\e~D\e^E\e!F"
row 0 "ABCDE"
term adm1 5x20
push "\e!2\e$3\eB4\eN5\ed6\ez7"
row 0 "234567"
expect _blokmode 0
expect _vnoscroll 0

# Monitor mode (ESC U): every byte is shown, controls as graphics; ESC X
# or ESC u ends it; ESC before another byte is shown too.
term tvi925 5x20
push "\eUa\rb\eZ\eXc"
row 0 "a├b─Zc"
push "\eU\r\eud"
row 0 "a├b─Zc├d"
term wyse50 5x20
push "\eUa\r\nb\eXc"
row 0 "a  bc"
cursor 0 5

# ESC { homes the cursor; ESC N and ESC O set and clear no-scroll (wyse50).
term wyse50 5x20
push "\e=\x23\x23\e{"
cursor 0 0
push "\eN"
expect _vnoscroll 1
push "\eO"
expect _vnoscroll 0

# Block and conversation modes: ESC B (not adm1), ESC C, ESC D (not wyse50).
term tvi912 5x20
push "\eB"
expect _blokmode 1
push "\eC"
expect _blokmode 0
push "\eD"
expect _blokmode 2
term wyse50 5x20
push "\eD"
expect _blokmode 0
push "\eB"
expect _blokmode 1
push "\eC"
expect _blokmode 0

# ESC 0x22 unlocks the keyboard; ESC # changes no state.
term tvi950 5x20
set _kdisable 1
push "\e#"
expect _kdisable 1
push "\e\""
expect _kdisable 0

# ESC . on the TeleVideo and ADM types takes a cursor-type digit.
term tvi912 5x20
push "\e.2A"
row 0 "A"
term adm1 5x20
push "\e.0B"
row 0 "B"

# ESC 0x60 (wyse50): how protected cells are shown, and 80/132 columns.
term wyse50 24x80
push "\e`9X"
row 0 "X"
push "\e`7"
expect _protrev 0x100000
push "\e`A"
expect _protrev 0
push "\e`6"
expect _protrev 0x800000
push "\e`;"
expect vcols 132
push "\e`:"
expect vcols 80

# ESC ! on tvi925 and tvi950: "2" sets bits 0-6 of the line attribute, "1"
# clears them; wyse50: SP or "0" clears the screen.
term tvi925 5x20
push "\e!2"
lattr 0 0x7f
push "\e!1"
lattr 0 0
push "\e!3A"
row 0 "A"
term wyse50 5x20
push "abc\e! "
row 0 ""
push "abc\e!0"
row 0 ""
push "abc\e!1"
row 0 "abc"

# Reports: ESC ? line and column, ESC / page, line and column; ESC SP
# identifies a wyse50 and is nothing on the others.
term wyse50 24x80
push "\e=\x25\x2a\e?"
reply "%*\r"
push "\e/"
reply "0%*\r"
push "\e "
reply "50\r"
term tvi950 24x80
push "\e=\x21\x22\e?\e "
reply "!\"\r"
term tvi925 24x80
push "\eK\e=\x22\x23\e/"
reply "1\"#\r"
term adm1 24x80
push "\e "
reply ""

# Pages on wyse50 (ESC w): a page number (7 meaning 1), B previous, C
# next; ESC J previous. Each page keeps its own text.
term wyse50 24x80
push "zero\ew1one"
expect _vcurpage 1
row 0 "one"
push "\ew0"
row 0 "zero"
push "\ewC"
expect _vcurpage 1
push "\ewB"
expect _vcurpage 0
push "\ew7"
expect _vcurpage 1
push "\eJ"
expect _vcurpage 0
push "\eJ"
expect _vcurpage 5
paintcheck

# Print screen (ESC P, L and p where p is no argument sequence) sends the
# print-screen byte when one is set; ESC p on tvi912 and tvi925 sets it.
term tvi925 5x20
push "\eP"
reply ""
push "\epX"
expect _prtchar 88
push "\eP\eL"
reply "XX"
term tvi912 5x20
push "\ep\x05\eP"
reply "\x05"
term wyse50 5x20
push "\epX"
expect _prtchar 256
row 0 "X"
set _prtchar 7
push "\eP\ep"
reply "\a\a"

# The print controller: DC2 copy print (screen and printer) until DC4.
term tvi912 5x20
push "\x12"
expect _ptype 1
push "ab\x14c"
expect _ptype 0
row 0 "abc"
expect _emstate 0
term adm1 5x20
push "\x12ab\x14"
expect _ptype 0
row 0 "ab"

# CAN (wyse50): transparent print, nothing shown until DC4; ESC and the
# next byte are printed as well.
term wyse50 5x20
push "\x18"
expect _ptype 1
push "hidden\eGx\x14shown"
expect _ptype 0
row 0 "shown"
term tvi925 5x20
push "\x18shown"
expect _ptype 0
row 0 "shown"

# ESC d # (wyse50, no auxiliary port): transparent print.
term wyse50 5x20
push "\ed#"
expect _ptype 1
push "hidden\x14A"
row 0 "A"
expect _ptype 0

# TeleVideo transparent print (ESC 0x60) ends with ESC a, not DC4; copy
# print (ESC 0x40) ends with ESC A.
term tvi925 5x20
push "\e`"
expect _ptype 2
push "no\x14no\eano"
expect _ptype 0
row 0 "no"
term tvi950 5x20
push "\e\x40"
expect _ptype 3
push "ab\eAc"
expect _ptype 0
row 0 "abc"
term tvi912 5x20
push "\e\x40" "ab\x14c\eAd"
expect _ptype 0
row 0 "abcd"

# adm1 transparent print: ESC A up to ESC B.
term adm1 5x20
push "\eAhidden\eBshown"
row 0 "shown"
expect _emstate 0

# With parity masking the bytes lose bit 7, except in block mode.
term wyse50 5x20
set _vmaskpar 1
push "\xc1\xb3"
row 0 "A3"
push "\eB\xc1"
row 0 "A3┴"
term tvi912 5x20
set maskpar 1
reset
expect _vmaskpar 1
