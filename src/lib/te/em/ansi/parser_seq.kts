# ANSI/VT parser: collecting parameters and intermediates, dispatch, and
# what a hostile host can send.

# Intermediates select their state after ESC...
term vt220 5x20
push "\e(0"
expect G0 15
push "\e)B"
expect G1 0
push "\e*0"
expect G2 15
push "\e+0"
expect G3 15
push "\e#8"
row 0 "EEEEEEEEEEEEEEEEEEEE"
row 4 "EEEEEEEEEEEEEEEEEEEE"
term vt220 5x20
push "\e F"
expect _vtc18out 0
push "\e G"
expect _vtc18out 1

# ...and after CSI alike.
term vt220 5x20
push "\e[(0"
expect G0 15
expect _emstate 0

# Parameter bytes right after ESC are finals (ESC 7, ESC 8, ESC =).
term vt220 5x20
push "\e[3;5H\e7\e[H\e8X"
row 2 "    X"
push "\e="
expect _appkey 1

# An unknown final ends the sequence without effect.
term vt220 5x20
push "a\e[5;5yb\e!c"
row 0 "ab"
expect _emstate 0

# DEL inside a sequence ends it like a final that means nothing.
term vt220 5x20
push "\e[3\x7fCX"
row 0 "CX"

# DEC private sequences (CSI ?) go to their own table.
term vt220 5x20
push "\e[?7l"
expect _AMon 0
push "\e[?7h"
expect _AMon 1

# Huge numbers saturate: the cursor stops at the edge.
term vt220 5x20
push "\e[99999999999999999999999999CX"
row 0 "                   X"
push "\e[99999999999999999999;99999999999999999999HY"
row 4 "                   Y"
# Parameter text beyond the buffer overwrites its last byte: of these 102
# bytes the first 78 zeros and the last byte, "2", remain (CUP 2).
push "\e[0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000003;2H!"
row 1 "!"

# Hundreds of parameters are consumed, and the parser returns to ground.
term vt220 5x20
push "\e["
repeat 500 "1;"
push "2CX"
expect _emstate 0
row 0 " X"
term vt220 5x20
push "\e[?"
repeat 300 "25;"
push "lZ"
expect _emstate 0
row 0 "Z"

# A long run of digits.
term vt220 5x20
push "\e["
repeat 1000 "9"
push "D!"
row 0 "!"

# A long run of intermediates.
term vt220 5x20
push "\e"
repeat 400 "!"
push "pX"
expect _emstate 0
row 0 "X"

# Negative numbers never give negative positions.
term vt220 5x20
push "\e[3;3H\e[-5;-7HX"
row 0 "X"

# A device control string's parameters: ESC abandons the introduction and
# starts a new sequence.
term vt220 5x20
push "\eP1\e[2CX"
row 0 "  X"
expect _vtdcson 0

# In a device control string's parameters "[" and "]" are finals like any
# other: the string that follows is ignored up to its terminator.
term vt220 5x20
push "\eP[abc\e\\X"
row 0 "X"
expect _vtdcson 0
term vt220 5x20
push "\eP]abc\a\e\\X"
row 0 "X"
expect _emstate 0
expect _vtdcson 0

# CAN and SUB end a device control string.
term vt220 5x20
push "\eP0;1|17/41\x18AB"
expect _vtdcson 0
row 0 "AB"
term vt220 5x20
push "\eP$qm\x1aAB"
expect _vtdcson 0
row 0 "\xe2\x96\x91AB"

# A device control string is not known to "vt100": ESC P does nothing.
term vt100 5x20
push "\eP1$rX"
row 0 "1$rX"

# The SCO key definition ends at its delimiter...
term scoansi 5x20
push "\eQ1'abc'X"
row 0 "X"
expect _emstate 0

# ...and CAN or SUB end it without one.
term scoansi 5x20
push "\eQ1'abc\x18XY"
expect _emstate 0
row 0 "XY"

# The SCO modes that show controls as characters: controls in ground
# state are characters, ESC still starts a sequence.
term scoansi 5x20
set MBMode 0
set GL 4
push "\x01\r\n\e[1;10HX"
row 0 "\xe2\x98\xba\xe2\x99\xaa\xe2\x97\x99      X"
set GL 0
push "\r\nY"
row 1 "Y"

# Origin mode with a region starting at line 5: DECSC at line 7 and DECRC
# return to line 7, and CHA keeps the cursor on its line.
term vt220 24x80
push "\e[6;20r\e[?6h"
push "\e[3;1H"
cursor 7 0
push "\e7\e[1;1H"
cursor 5 0
push "\e8"
cursor 7 0
push "\e[10G"
cursor 7 9
