# IBM 3101 and 3151 field mode: attribute cells (ESC 3), the attribute of
# written characters (ESC 4), fields taking their attribute cell's look,
# protected fields, field tabs, field erases and field edits.

# ESC 3 with one byte of the form 0x40 | bits makes an attribute cell at
# the cursor (shown blank, protected), moves the cursor right and gives
# every cell up to the next attribute cell (round the screen) its look.
# Written characters take the look of the field they land in.
term ibm3151 5x20
push "\e3A"
attrs 0 "1rpe 19r"
attrs 4 "20r"
cursor 0 1
expect _ibmode 1
expect _vnoscroll 1
push "ab"
row 0 " ab"
attrs 0 "1rpe 19r"
paintcheck
# On the last column the cursor stays on the new attribute cell; the
# field runs round from line 0.
term ibm3151 5x20
push "\eY\x20\x33\e3A"
cursor 0 19
attrs 0 "19r 1rpe"
attrs 1 "20r"
paintcheck
# Only the low seven bits of an attribute byte count.
term ibm3151 5x20
push "\e3\xc1"
attrs 0 "1rpe 19r"

# The five attribute bits: reverse, underline, blink, bold, non-display.
# Each new attribute cell ends the field before it; non-display text
# reads as blanks.
term ibm3151 5x20
push "\e3Axyz\e3Bxyz\e3Dxyz\e3Hxyz\e3Pxyz"
row 0 " xyz xyz xyz xyz"
attrs 0 "1rpe 3r 1upe 3u 1kpe 3k 1bpe 3b 1ipe 3i"
attrs 1 "20i"
attrs 4 "20i"
paintcheck

# A first byte from 0x20 to 0x3F asks for a second one: from 0x40 to 0x5F
# it ends the command, its bit 1 protects the field.
term ibm3151 5x20
push "\e3#B"
attrs 0 "1urpe 19urp"
push "\eY\x20\x2a\e3\x3f@"
attrs 0 "1urpe 9urp 1bukripe 9bukri"
attrs 2 "20bukri"
paintcheck
# A byte that fits nowhere ends the command without effect and is lost.
term ibm3151 5x20
push "\e3\x05X\e3 \x05Y"
row 0 "XY"
attrs 0 "20-"
expect _ibmode 0

# A second byte from 0x20 to 0x3F asks for an operation byte: "a" adds
# the look of the cell at the cursor, "b" keeps only what both have, any
# other byte replaces it.
term ibm3151 5x20
push "\e3A\eY\x20\x25\e3( a\eY\x20\x2a\e3! b\eY\x20\x2f\e3( c"
attrs 0 "1rpe 4r 1brpe 4br 1rpe 4r 1bpe 4b"
attrs 3 "20b"
paintcheck

# The 3101 attribute byte: bits 2-3 as a number (1 reverse, 2 blink,
# 3 non-display), bit 1 protects; one byte only.
term ibm3101 5x20
push "\e3$xy\e3(xy\e3,xy\e3\"xy\e3&xy"
row 0 " xy xy    xy xy"
attrs 0 "1rpe 2r 1kpe 2k 1ipe 2i 1pe 2p 1rpe 7rp"
attrs 4 "20rp"
paintcheck
term ibm3101 5x20
push "\e3D"
attrs 0 "1rpe 19r"
push "\eL\e3 B"
row 0 " B"
attrs 0 "1pe 19-"

# Text written into a protected field outside protect mode stays
# protected.
term ibm3151 5x20
push "\e3 Bab"
row 0 " ab"
attrs 0 "1pe 19p"
paintcheck

# A character written over the only attribute cell of the screen ends
# field mode: the merged field loses its look and tabs go to tab stops
# again.
term ibm3151 5x20
push "\eY\x20\x25\e3A\eY\x20\x25X"
row 0 "     X"
attrs 0 "20-"
attrs 4 "20-"
expect _ibmode 0
expect _vnoscroll 0
cursor 0 6
push "\t"
cursor 0 8
paintcheck

# Over one of two attribute cells: the field before it grows and its look
# spreads to the merged field; field mode goes on.
term ibm3151 5x20
push "\e3A\eY\x20\x2a\e3H"
attrs 0 "1rpe 9r 1bpe 9b"
attrs 1 "20b"
push "\eY\x20\x2aX"
row 0 "          X"
attrs 0 "1rpe 19r"
attrs 1 "20r"
expect _ibmode 1
paintcheck
# When the cell on the left is protected, so is the merged field.
term ibm3151 5x20
push "\e3 B\eY\x20\x2a\e3A"
attrs 0 "1pe 9p 1rpe 9r"
push "\eY\x20\x2aX"
attrs 0 "1pe 19p"
attrs 1 "20p"
paintcheck

# Protect mode (a block-mode session): a character for a protected cell
# goes to the next unprotected cell; with none left it is lost.
term ibm3151 5x20
set sblockmode 1
reset
resize 5x20
expect _protect 1
push "\eH\e3 B\eY\x20\x25\e3 @\eY\x20\x2a\e3 B\eH"
push "vwxyz"
row 0 "      zwxy"
cursor 0 7
# CR and LF also leave the cursor on an unprotected cell.
push "\eY\x20\x28\r"
cursor 0 6
push "\n"
cursor 0 6
paintcheck
term ibm3151 5x20
set sblockmode 1
reset
resize 5x20
push "\eH\e3 Bx"
row 0 ""
cursor 0 1

# The field screen used below: protected fields at columns 0-4 and
# 10-14 of line 0, an underlined field at 6-9, a reverse field from 16
# round to the end of the screen.
term ibm3151 5x20
push "\e3 B\eY\x20\x25\e3\"@\eY\x20\x2a\e3 B\eY\x20\x2f\e3!@"
push "\eY\x20\x26abcd\eY\x20\x2bPQRS\eY\x20\x30wxyz\eY\x21\x20more\eY\x24\x20end"
row 0 "      abcd PQRS wxyz"
attrs 0 "1pe 4p 1upe 4u 1pe 4p 1rpe 4r"
attrs 1 "20r"
paintcheck
# HT goes to the start of the next unprotected field, from inside a field
# or from a protected cell, round the screen; tab stops do not count.
push "\eY\x20\x27\t"
cursor 0 16
push "\t"
cursor 0 6
push "\eY\x20\x2c\t"
cursor 0 16
push "\eY\x22\x23\t"
cursor 0 6
# ESC 2 goes to the start of the previous unprotected field.
push "\eY\x20\x28\e2"
cursor 0 16
push "\e2"
cursor 0 6
push "\e2"
cursor 0 16
# ESC I clears unprotected cells to the end of the line, stopping at the
# next attribute cell; the cleared cells keep the field's look.
push "\eY\x20\x27\eI"
row 0 "      a    PQRS wxyz"
attrs 0 "1pe 4p 1upe 4u 1pe 4p 1rpe 4r"
cursor 0 7
push "\eY\x20\x31\eI"
row 0 "      a    PQRS w"
row 1 "more"
cursor 0 17
# From a protected cell the erase meets the next attribute cell first.
push "\eY\x20\x2c\eI"
row 0 "      a    PQRS w"
cursor 0 12
paintcheck
# ESC J clears the unprotected cells to the end of the screen.
push "\eY\x20\x26abcd\eY\x20\x30wxyz\eY\x20\x27\eJ"
row 0 "      a    PQRS"
row 1 ""
row 4 ""
cursor 0 7
paintcheck
# ESC K clears every unprotected cell and puts the cursor at the start of
# the first unprotected field.
push "\eY\x20\x26abcd\eY\x21\x20more\eK"
row 0 "           PQRS"
row 1 ""
cursor 0 6
paintcheck

# Field edits on the same screen. ESC P inserts a blank in the field at
# the cursor, its last character is lost; ESC Q deletes a character and
# the field ends with a blank; the cursor stays. A field reaching the end
# of the line ends there.
term ibm3151 5x20
push "\e3 B\eY\x20\x25\e3\"@\eY\x20\x2a\e3 B\eY\x20\x2f\e3!@"
push "\eY\x20\x26abcd\eY\x20\x2bPQRS\eY\x20\x30wxyz"
push "\eY\x20\x27\eP"
row 0 "      a bc PQRS wxyz"
cursor 0 7
push "\eQ"
row 0 "      abc  PQRS wxyz"
cursor 0 7
push "\eY\x20\x31\eQ"
row 0 "      abc  PQRS wyz"
push "\eP"
row 0 "      abc  PQRS w yz"
cursor 0 17
attrs 0 "1pe 4p 1upe 4u 1pe 4p 1rpe 4r"
paintcheck
# On a protected cell, and for line edits on a line with protected cells,
# only the bell: nothing changes.
push "\eY\x20\x2c\eP\eQ\eN\eO"
row 0 "      abc  PQRS w yz"
cursor 0 12

# Line edits in field mode move the lines of the field down to the next
# line holding an attribute cell; of that line only the columns before
# its attribute cell take part.
term ibm3151 5x10
push "\eY\x21\x20one\eY\x22\x20two\eY\x23\x20ABCDEFrest"
push "\eH\e3 @\eY\x23\x25\e3 @"
row 3 "ABCDE rest"
push "\eY\x21\x22\eN"
row 1 ""
row 2 "one"
row 3 "two   rest"
cursor 1 0
push "\eO"
row 1 "one"
row 2 "two"
row 3 "      rest"
cursor 1 0
push "\eO"
row 1 "two"
row 2 ""
row 3 "      rest"
attrs 0 "1pe 9-"
attrs 3 "5- 1pe 4-"
paintcheck
# Lines with an attribute cell are not edited.
push "\eY\x23\x21\eN\eY\x20\x23\eO"
row 0 ""
row 1 "two"
row 3 "      rest"

# With the only attribute cell on line 0 the field closes there round the
# screen: inserting a line pushes the last line out, deleting one pulls
# the lines below up.
term ibm3151 5x10
push "\e3 @\eY\x21\x20one\eY\x22\x20two\eY\x23\x20three\eY\x24\x20four"
push "\eY\x22\x23\eN"
row 1 "one"
row 2 ""
row 3 "two"
row 4 "three"
cursor 2 0
push "\eO\eO"
row 2 "three"
row 3 ""
row 4 ""
row 0 ""
attrs 0 "1pe 9-"
paintcheck

# With no unprotected cell a field tab finds nothing and the cursor stays.
term ibm3151 5x20
push "\e3 B\t"
cursor 0 1
push "\e2"
cursor 0 1

# ESC 4 (3151) sets the look of written characters and of the cell at the
# cursor, without an attribute cell and without field mode.
term ibm3151 5x20
push "ab\b\b\e4A"
row 0 "ab"
attrs 0 "1r 19-"
cursor 0 0
push "xy\e4@z"
row 0 "xyz"
attrs 0 "2r 18-"
expect _ibmode 0
paintcheck
# With an operation byte: "a" adds the cell's look, "b" keeps the common
# part.
term ibm3151 5x20
push "\e4Hq\b\e4!ars\b\e4(bt"
row 0 "rt"
attrs 0 "1br 1b 18-"
paintcheck
# The 3101 has no ESC 4: the byte after it is text.
term ibm3101 5x20
push "\e4Ab"
row 0 "Ab"
attrs 0 "20-"
