# Wyse 60 (wyse60, wyse60-25): controls, escape sequences, cursor
# addressing, tabs and attributes.

# The two types, their line counts and mode bits.
term wyse60 24x80
expect _vemode 1
expect teflags 6
expect teloaded 10
term wyse60-25 25x80
expect _vemode 2
expect teflags 5
expect teloaded 11

# Cursor controls wrap round the screen as on the Wyse 50; US goes to the
# next line's column 0, RS home; DEL is ignored.
term wyse60 5x20
push "\b"
cursor 4 19
push "\f"
cursor 0 0
push "\e=\x20\x25\v"
cursor 4 5
push "\x16"
cursor 0 5
push "ab\ncd\x1fef\x1eg\x7f"
row 0 "g    ab"
row 1 "       cd"
row 2 "ef"
cursor 0 1
term wyse60-25 5x20
push "\b"
cursor 4 19
push "\f\x16\x16\x0b"
cursor 1 0

# CR with new-line mode set also feeds a line.
term wyse60 5x20
set _vnlmode 1
push "ab\rc"
row 1 "c"
cursor 1 1

# SUB clears the screen; SO, SI and DC4 do nothing.
term wyse60 5x20
push "ab\x0e\x0f\x14c"
row 0 "abc"
expect _vcharset 0
push "\x1a"
row 0 ""
cursor 0 0

# A control byte after ESC is shown once as a graphics character (a space
# in the Wyse table); ESC CR only ends the escape.
term wyse60 5x20
push "a\e\x01b\e\rc"
row 0 "a bc"
cursor 0 4

# Bytes without a meaning after ESC do nothing.
term wyse60 5x40
push "\e!A\e\x40B\eDC\e]D\e^E\e_F\ekG\elH\emI\e$J\e<K\e>L\eVM\eXN\ebO\egP\enQ\eoR\euS\evT\e|U\e}V"
row 0 "ABCDEFGHIJKLMNOPQRSTUV"
term wyse60-25 5x20
push "\e!A\e\x40B\eDC\e]D\e^E\e_F"
row 0 "ABCDEF"

# ESC G sets the current attribute; no cell of the screen changes and
# written characters take it.
term wyse60 5x20
push "x\eG4ab"
row 0 "xab"
attrs 0 "1- 2r 17-"
push "\eG0c"
attrs 0 "1- 2r 17-"
row 0 "xabc"
# Codes below 0 and from 0x40 to _ change nothing; the others map as on
# the Wyse 50 (bit 0 invisible alone, 1 blink, 2 reverse, 3 underline,
# 6 dim).
push "\eG8\eG/d\eGAe\eG_f"
attrs 0 "1- 2r 1- 3u 13-"
push "\eGpg\eG<h\eG2i\eG1j\eG0k"
attrs 0 "1- 2r 1- 3u 1b 1ur 1k 1i 9-"
row 0 "xabcdefghi k"
paintcheck

# ESC = addresses the cursor, limited to the screen.
term wyse60 24x80
push "\e=\x25\x2a"
cursor 5 10
push "\e=\x7f\x7f"
cursor 23 79
push "\e=\x1f\x1f"
cursor 0 0

# ESC a line R column C: decimal, saturating, limited to the screen.
term wyse60 24x80
push "\ea5R10C"
cursor 4 9
push "\ea 20 R 70 C"
cursor 19 69
push "\ea99999999999999999999R99999999999999999999C"
cursor 23 79
push "\ea0R0C"
cursor 0 0

# ESC - page, line, column: shows page 1 and moves to line 5, column 10.
term wyse60 24x80
push "zero\e-\x31\x25\x2a"
expect _vcurpage 1
cursor 5 10
row 0 ""
# Lines beyond the screen come down in steps of 32; values below 32 keep
# the line or the column; the page byte 7 means page 1; the column is
# limited to the screen.
push "\e-\x30\x45\x7f"
expect _vcurpage 0
cursor 5 79
row 0 "zero"
push "\e-\x37\x1f\x22"
expect _vcurpage 1
cursor 5 2
push "\e-\x30\x22\x10"
cursor 2 79

# ESC w: a page number (7 meaning 1), B previous, C next, 0x40 a page and
# an address.
term wyse60 24x80
push "\ew2"
expect _vcurpage 2
push "\ewB"
expect _vcurpage 1
push "\ewC\ewC"
expect _vcurpage 3
push "\ew7"
expect _vcurpage 1
push "\ew\x40\x30\x23\x24"
expect _vcurpage 0
cursor 3 4
# ESC J and ESC K: previous and next page.
push "\eK"
expect _vcurpage 1
push "\eJ\eJ"
expect _vcurpage 5

# Tabs: the next stop after the cursor; a stop on the last column does not
# count; with none the cursor goes to column 0 of the next line.
term wyse60 5x20
push "\t"
cursor 0 8
push "\t"
cursor 0 16
push "\t"
cursor 1 0
push "\e0\e=\x21\x33\e1\e=\x21\x25\t"
cursor 2 0
push "\e=\x22\x30\e1\e=\x22\x25\t"
cursor 2 16
# On the last line the tab scrolls the screen.
push "top\e=\x24\x31\t"
cursor 4 0
row 4 ""
row 3 ""
row 1 "                top"
# ESC i is tab too; ESC 3 clears all stops, ESC 2 one.
term wyse60 5x20
push "\ei"
cursor 0 8
push "\e2\r\ei"
cursor 0 16
push "\e3\r\ei"
cursor 1 0
paintcheck

# Back tab (ESC I): the nearest stop left of the cursor, column 0 when
# there is none; from column 0 the search goes on at the end of the
# previous line (the last line after line 0).
term wyse60 5x20
push "\e=\x22\x2a\eI"
cursor 2 8
push "\eI"
cursor 2 0
push "\eI"
cursor 1 16
push "\e=\x20\x20\eI"
cursor 4 16
push "\e3\e=\x22\x25\eI"
cursor 2 0

# ESC j: reverse line feed, scrolling down at line 0.
term wyse60 5x20
push "top\ej"
row 0 ""
row 1 "top"
cursor 0 3
push "\e=\x22\x21\ej"
cursor 1 1

# Lines and characters: ESC E inserts a line, ESC R deletes it, ESC Q
# inserts a space, ESC W deletes a character; ESC T and ESC t erase to the
# end of the line, ESC Y, [, \ and y to the end of the screen.
term wyse60 5x20
push "one\r\ntwo\e=\x20\x20\eE"
row 0 ""
row 1 "one"
push "\eR"
row 0 "one"
push "\e=\x20\x21\eQ"
row 0 "o ne"
push "\eW\eW"
row 0 "oe"
push "abcdef\e=\x20\x23\eT"
row 0 "oab"
push "\e=\x20\x22\et"
row 0 "oa"
push "\e=\x20\x21\eY"
row 0 "o"
row 1 ""
push "xy\r\nxy\e=\x20\x21\e["
row 0 "o"
row 1 ""
push "ab\r\nab\e=\x20\x21\e\\"
row 1 ""
push "ab\e=\x20\x20\ey"
row 0 ""

# ESC q and ESC r: insert mode on and off.
term wyse60 5x20
push "abc\r\eqXY"
expect _vinsmode 1
row 0 "XYabc"
push "\erZ"
expect _vinsmode 0
row 0 "XYZbc"

# Insert mode at the last column: the first character leaves the cursor
# there, the next one replaces it and wraps.
term wyse60 5x20
push "\e=\x20\x33\eq1"
cursor 0 19
push "2"
cursor 1 0
row 0 "                   2"

# Monitor mode (ESC U): controls and ESC are shown (spaces in the Wyse
# table); ESC X or ESC u ends it.
term wyse60 5x20
push "\eUa\r\eGb\eXc\eU\x01\eud"
row 0 "a  Gbc d"
expect _emstate 0

# ESC 0x60: how protected cells are shown.
term wyse60 5x20
push "\e`7"
expect _protrev 0x100000
push "\e`A"
expect _protrev 0

# ESC F takes text up to CR without showing it; ESC x drops one byte;
# ESC { homes the cursor.
term wyse60 5x20
push "\eFhidden\rA\exZB\e=\x22\x22\e{C"
row 0 "CB"
cursor 0 1

# ESC N and ESC O: no-scroll on and off; ESC B and ESC C: block and
# conversation mode; ESC 0x22 unlocks the keyboard.
term wyse60 5x20
push "\eN"
expect _vnoscroll 1
push "\eO"
expect _vnoscroll 0
push "\eB"
expect _blokmode 1
push "\eC"
expect _blokmode 0
set _kdisable 1
push "\e#"
expect _kdisable 1
push "\e\""
expect _kdisable 0

# ESC d: auto-wrap off and on, the printer slot.
term wyse60 5x20
push "\ed."
expect _AMon 0
push "\e=\x20\x32abc"
row 0 "                  ac"
cursor 0 19
push "\ed/"
expect _AMon 1
push "\ed2"
expect current_printer 2
push "\ed0"
expect current_printer 0

# ESC H: STX graphics on, ETX off, any other byte one graphics character;
# ESC 8 and ESC 9 show 0x22 and 0x23 once (spaces in the Wyse table).
term wyse60 5x20
push "\eH6A\eH\x02"
expect _vcharset 1
push "0:A\eH\x03"
expect _vcharset 0
push "B\e8\e9C"
row 0 "│A┬─ B  C"

# Reports: ESC ? line and column, ESC / page, line and column, ESC SP the
# identity.
term wyse60 24x80
push "\e=\x25\x2a\e?"
reply "%*\r"
push "\eK\e=\x21\x22\e/"
reply "1!\"\r"
push "\e "
reply "60\r"
term wyse60-25 25x80
push "\e "
reply "60\r"

# Print screen (ESC L, P, p) sends the print-screen byte when one is set.
term wyse60 5x20
push "\eP\eL\ep"
reply ""
set _prtchar 65
push "\eP\eL\epz"
reply "AAA"
row 0 "z"

# Copy print (DC2) shows and prints until DC4; transparent print (CAN)
# only outside enhanced mode (ESC ~ SP), showing nothing until DC4.
term wyse60 5x20
push "\x12"
expect _ptype 1
push "ab\x14"
expect _ptype 0
push "\x18c"
expect _ptype 0
row 0 "abc"
push "\e~ \x18"
expect _venhanced 0
expect _ptype 1
push "hidden\eGx\x14d"
expect _ptype 0
expect _emstate 0
row 0 "abcd"
push "\ed#"
expect _ptype 1
push "no\x14e"
row 0 "abcde"

# The Wyse 60 never masks parity by configuration; a host byte with bit 7
# shows the host code page.
term wyse60 5x20
set maskpar 1
reset
expect _vmaskpar 0
push "\x1e\xc1\xb3"
row 0 "┴│"

# A page address line past the screen counts again from the top, 32 lines
# at a time, and what is left below the top line stays on it.
term wyse60 24x80
push "\e-0\x3e\x25"
cursor 0 5
push "\e-0\x4a\x25"
cursor 10 5
