# Erasing: ED, EL, their selective DEC forms with DECSCA, and ECH; inserting
# and deleting characters (ICH, DCH).

# ED 2 on a VT type clears the screen and leaves the cursor where it was.
term vt220 24x80
push "\e#8\e[6;11H\e[2J"
row 0 ""
row 23 ""
cursor 5 10
paintcheck
term vt100 24x80
push "\e#8\e[6;11H\e[2J"
cursor 5 10
term linux 24x80
push "\e#8\e[6;11H\e[2J"
cursor 5 10
term at386 25x80
push "\e[6;11Hx\e[2J"
row 5 ""
cursor 5 11

# On "ansi" and "scoansi" ED 2 leaves the cursor home.
term ansi 25x80
push "\e[6;11Hx\e[2J"
row 5 ""
cursor 0 0
paintcheck
term scoansi 25x80
push "\e[6;11Hx\e[2J"
row 5 ""
cursor 0 0

# The cleared screen goes to the scrollback.
term vt220 5x10
push "one\r\ntwo\e[2J"
sbcount 5
sb 5 "one"
sb 4 "two"

# ED 2 resets the attribute on the VT types; the SCO consoles keep it.
term vt220 24x80
push "\e[1m\e[2JX"
attrs 0 "80-/0f"
term scoansi 25x80
push "\e[1m\e[2JX"
attrs 0 "1b/ef 79-/0f"

# ED 0 from the cursor to the end; ED 1 from the start to the cursor,
# inclusive.
term vt220 5x10
push "\e#8\e[3;4H\e[J"
row 1 "EEEEEEEEEE"
row 2 "EEE"
row 3 ""
row 4 ""
cursor 2 3
paintcheck
term vt220 5x10
push "\e#8\e[3;4H\e[1J"
row 0 ""
row 1 ""
row 2 "    EEEEEE"
row 3 "EEEEEEEEEE"
cursor 2 3
paintcheck
term vt220 5x10
push "\e#8\e[3;4H\e[3J\e[9J"
row 0 "EEEEEEEEEE"
row 4 "EEEEEEEEEE"

# ED 1 on column 0: the lines above are erased; the cursor cell, erased
# by the engine's erase-to-start only beyond column 0, stays.
term vt220 5x10
push "\e#8\e[3;1H\e[1J"
row 1 ""
row 2 "EEEEEEEEEE"
cursor 2 0

# ED 2 with origin mode in a region clears only the region.
term vt220 6x10
push "\e#8\e[2;4r\e[?6h\e[2;3H\e[2J"
row 0 "EEEEEEEEEE"
row 1 ""
row 2 ""
row 3 ""
row 4 "EEEEEEEEEE"
cursor 2 2
paintcheck

# EL 0, 1 and 2; the cursor stays.
term vt220 3x10
push "\e#8\e[2;5H\e[K"
row 1 "EEEE"
cursor 1 4
push "\e[3;5H\e[1K"
row 2 "     EEEEE"
cursor 2 4
push "\e[1;5H\e[2K"
row 0 ""
cursor 0 4
push "\e[3;5H\e[5K"
row 2 "     EEEEE"
paintcheck

# Selective erase spares the cells written under DECSCA 1 and keeps the
# attributes of the cells it erases; plain ED and EL erase everything.
term vt220 3x20
push "ab\e[1\x22qPP\e[0\x22q\e[4mcd\e[m\e[?2K"
row 0 "  PP"
attrs 0 "2-/0f 2s/0f 2u/0f 14-/0f"
cursor 0 6
push "\e[2K"
row 0 ""
attrs 0 "20-/0f"
term vt220 3x20
push "ab\e[1\x22qPP\e[2\x22q\r\nxy\e[?2J"
row 0 "  PP"
row 1 ""
cursor 1 2
push "\e[2J"
row 0 ""
paintcheck

# DECSCA needs its intermediate: CSI 1 q alone protects nothing.
term vt220 3x20
push "\e[1qPP\e[?2K"
row 0 ""
term vt220 3x20
push "\e[1\x22q"
expect _vcurattr 0xF0020000
push "\e[\x22q"
expect _vcurattr 0xF0000000

# ECH erases from the cursor in the current attribute; the cursor stays.
term vt220 3x10
push "abcdefghij\e[1;3H\e[7m\e[3X"
row 0 "ab   fghij"
attrs 0 "2-/0f 3r/0f 5-/0f"
cursor 0 2
push "\e[m\e[4G\e[X"
row 0 "ab   fghij"
attrs 0 "2-/0f 1r/0f 1-/0f 1r/0f 5-/0f"
push "\e[3G"
push "\e[999999999X"
row 0 "ab"
cursor 0 2
paintcheck

# ICH inserts blanks at the cursor; the end of the line is lost.
term vt220 3x10
push "abcdefghij\e[1;3H\e[2@"
row 0 "ab  cdefgh"
cursor 0 2
push "\e[@"
row 0 "ab   cdefg"
push "\e[99999999@"
row 0 "ab"
cursor 0 2
paintcheck

# DCH deletes at the cursor; the rest moves left.
term vt220 3x10
push "abcdefghij\e[1;3H\e[2P"
row 0 "abefghij"
cursor 0 2
push "\e[P"
row 0 "abfghij"
push "\e[99999999P"
row 0 "ab"
paintcheck
