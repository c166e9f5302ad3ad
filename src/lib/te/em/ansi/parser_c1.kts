# ANSI/VT parser: the 8-bit controls 0x80-0x9F per terminal type, the
# escape and control sequence introducers and operating system commands.
# The hosts of these cases send single bytes, not UTF-8: MBMode 0.

# The types and their 8-bit control settings after initialisation.
term vt320 5x20
expect _vt200mode 2
expect _vtc18out 1
term vt220 5x20
expect _vt200mode 2
expect _vtc18out 1
term vt320-7 5x20
expect _vt200mode 1
expect _vtc18out 0
term vt220-7 5x20
expect _vt200mode 1
expect _vtc18out 0
term linux 5x20
expect _vt200mode 2
expect _vtc18out 0
term scoansi 5x20
expect _vt200mode 2
term vt420 5x20
expect _vt200mode 0
term vt100 5x20
expect _vt200mode 0
term ansi 5x20
expect _vt200mode 0
term at386 5x20
expect _vt200mode 0

# 0x9B starts a control sequence on "vt220"...
term vt220 5x20
set MBMode 0
push "\x9b3CX"
row 0 "   X"
cursor 0 4

# ...and on "linux" and "vt320".
term linux 5x20
set MBMode 0
push "\x9b3CX"
row 0 "   X"
term vt320 5x20
set MBMode 0
push "\x9b3CX"
row 0 "   X"

# On "vt220-7", "vt100", "vt420" and "ansi" it is shown as a character and
# the bytes after it are text.
term vt220-7 5x20
set MBMode 0
push "\x9b3CX"
cursor 0 4
expect _emstate 0
term vt100 5x20
set MBMode 0
push "\x9b3CX"
row 0 "\xc2\xa23CX"
cursor 0 4
term vt420 5x20
set MBMode 0
push "\x9b3CX"
cursor 0 4
term ansi 5x20
set MBMode 0
push "\x9b3CX"
row 0 "\xc2\xa23CX"

# "scoansi" takes 0x9B as CSI but shows 0x90 and the other C1 bytes.
term scoansi 5x20
set MBMode 0
push "\x9b3CX"
row 0 "   X"
term scoansi 5x20
set MBMode 0
push "\x90\x85\x84A"
row 0 "\xc3\x89\xc3\xa0\xc3\xa4A"
cursor 0 4
expect _vtdcson 0

# "at386" shows them all.
term at386 5x20
set MBMode 0
push "\x9b3CX"
row 0 "\xc2\xa23CX"

# IND (0x84) and NEL (0x85) on a type that recognises them.
term vt220 5x20
set MBMode 0
push "ab\x84c\x85d"
row 0 "ab"
row 1 "  c"
row 2 "d"
cursor 2 1
paintcheck

# IND at the bottom line scrolls, and with a wrap pending it does not wrap
# a second time.
term vt220 3x10
set MBMode 0
push "\e[3;1H0123456789\x84X"
row 1 "0123456789"
row 2 "         X"
cursor 2 9
paintcheck

# HTS (0x88) sets a stop at the cursor column.
term vt220 5x20
set MBMode 0
push "\e[1;4H\x88\r\tX"
row 0 "   X"

# RI (0x8D) moves up, and on the top line scrolls down.
term vt220 5x20
set MBMode 0
push "a\r\nb\x8dc"
row 0 "ac"
term vt220 5x20
set MBMode 0
push "a\x8d\rb"
row 0 "b"
row 1 "a"

# SS2 and SS3 (0x8E, 0x8F) set a single shift.
term vt220 5x20
set MBMode 0
push "\x8e"
expect SShift 3
push "\x8f"
expect SShift 4

# Unused C1 controls are ignored; 0x80 is a character.
term vt220 5x20
set MBMode 0
push "a\x81\x82\x83\x86\x87\x89\x8a\x8b\x8c\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9c\x9d\x9e\x9fb"
row 0 "ab"
term vt220 5x20
set MBMode 0
push "a\x80b"
cursor 0 3

# On "vt220-7" the C1 low controls are characters.
term vt220-7 5x20
set MBMode 0
push "ab\x84c"
row 1 ""
cursor 0 4

# 0x90 introduces a device control string on "vt220"; it ends with 0x9C.
term vt220 5x20
set MBMode 0
push "\x90"
expect _vtdcson 1
expect _emstate 1
push "0;1|\x9cX"
expect _vtdcson 0
expect _emstate 0
row 0 "X"

# A C1 control inside a sequence acts, and the sequence continues.
term vt220 5x20
set MBMode 0
push "\e[2\x84CX"
row 1 "  X"

# A new CSI in the middle of a sequence starts over.
term vt220 5x20
set MBMode 0
push "\e[5;5\x9b2CX"
row 0 "  X"

# CSI: the parameter bytes after CSI, and intermediates.
term vt220 5x20
push "\e[2;3H"
cursor 1 2
expect _emstate 0

# The escape sequence introducer ESC [ forgets the intermediates of the
# escape before it.
term vt220 5x20
push "\e![3CX"
row 0 "   X"

# Operating system commands: the text up to BEL is ignored, BEL does not
# ring, and the text after it is shown.
term vt220 5x20
push "\e]0;title\aAB"
row 0 "AB"
expect _emstate 0
reply ""

# ESC \ ends one too (a new escape sequence that does nothing).
term vt220 5x20
push "\e]2;a title\e\\AB"
row 0 "AB"
expect _emstate 0

# So do CAN and a new CSI; SUB leaves its block.
term vt220 5x20
push "\e]0;t\x18AB"
row 0 "AB"
term vt220 5x20
set MBMode 0
push "\e]0;t\x9b2CX"
row 0 "  X"

# A title in UTF-8 is ignored like any other, and controls in it act.
term linux 5x20
push "\e]0;caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80\aAB"
row 0 "AB"
expect _emstate 0

# An operating system command without its end swallows the text.
term vt220 5x20
push "\e]0;never ends"
row 0 ""
expect _emstate 9

# VT52 mode has no operating system command: ESC ] prints the screen.
term vt52 5x20
push "\e]AB"
row 0 "AB"
expect _emstate 0
