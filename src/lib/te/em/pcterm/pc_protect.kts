# PC terminal: protect mode. Characters written after ESC ) are protected;
# with protect mode on (ESC &) the cursor and writing skip them.

# Writing into a protected cell rings the bell and loses the character;
# the cursor moves on to the next unprotected cell. Writing steps past
# protected cells.
term pcterm 5x20
push "ab\e)PQ\e(cd\e&"
expect _protect 1
attrs 0 "2- 2p 16-"
push "\e=\x20\x22X"
row 0 "abPQcd"
cursor 0 4
push "\rXY"
row 0 "XYPQcd"
cursor 0 4
push "\e=\x20\x21XYZ"
row 0 "XXPQYZ"
cursor 0 6
paintcheck
# ESC ' ends protect mode: protected cells are written like any other.
push "\e'\e=\x20\x22W"
expect _protect 0
row 0 "XXWQYZ"

# Protect-aware motions: CR and RS go to the first unprotected cell; FF,
# HT and LF skip protected cells forwards, BS backwards.
term pcterm 5x20
push "\e)PP\e(ab\e)PP\e(cd\e=\x21\x20\e)PP\e(\e&"
push "\x1e"
cursor 0 2
push "\e=\x20\x23\f"
cursor 0 6
push "\b"
cursor 0 3
push "\e=\x20\x20\r"
cursor 0 2
push "\t"
cursor 0 6
push "\e=\x20\x25\n"
cursor 1 5
push "\e=\x20\x20\n"
cursor 1 2
# VT and SYN are not protect-aware.
push "\e=\x21\x25\x0b"
cursor 0 5
push "\e=\x20\x20\x16"
cursor 1 0

# HT in protect mode goes to the start of the next unprotected field; past
# the last protected cell the search wraps round the screen.
term pcterm 3x10
push "ab\e)P\e(cd\e)P\e(ef\e&\e=\x20\x20\t"
cursor 0 3
push "\ei"
cursor 0 6
push "\t"
cursor 0 3

# Back tab (ESC I) in protect mode goes to the start of the previous
# unprotected field (from inside a field, the start of that field), as on
# the Wyse 60 the terminal announces itself as; round the screen from the
# first field.
term pcterm 3x10
push "ab\e)PQ\e(cd\e&\e=\x20\x23\eI"
cursor 0 0
push "\eI"
cursor 0 4
push "\e=\x20\x26\eI"
cursor 0 4

# SUB, ESC : and ESC ; in protect mode clear the unprotected cells to
# plain blanks; the protected ones, the cursor and the attribute stay.
term pcterm 5x20
push "ab\e)PQ\e(cd\r\nxy\e&\eG4\x1a"
row 0 "  PQ"
row 1 ""
attrs 0 "2- 2p 16-"
cursor 1 2
expect _vcurattr 0xFF800000
push "\e=\x20\x20ab\e:"
row 0 "  PQ"
push "ab\e;"
row 0 "  PQ"
paintcheck

# ESC + clears everything and keeps protect mode; ESC * ends it.
term pcterm 5x20
push "a\e)P\e(\e&\e+"
row 0 ""
attrs 0 "20-"
expect _protect 1
cursor 0 0
push "\e&\e*"
expect _protect 0

# ESC , clears the screen to protected blanks and ends protect mode.
# Turned on again with no unprotected cell left, a character is lost.
term pcterm 2x5
push "\e&abc\e,"
expect _protect 0
row 0 ""
attrs 0 "5p"
attrs 1 "5p"
push "\e&X"
row 0 ""
cursor 0 0
paintcheck

# Erasing in protect mode keeps the protected cells.
term pcterm 5x20
push "ab\e)PQ\e(cd\e&\e=\x20\x20\eT"
row 0 "  PQ"

# In new-line mode CR is a line feed from column 0, and in protect mode it
# then moves on to the next unprotected cell.
term pcterm 5x20
push "\e=\x21\x20\e)PP\e(\e=\x20\x25\e8\e&\r"
cursor 1 2
