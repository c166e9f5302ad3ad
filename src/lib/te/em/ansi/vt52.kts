# VT52 mode: the type "vt52", and any VT type after the host resets the
# ANSI mode.

term vt52 5x20
expect _vemode 0x20
expect teflags 0x412
expect _vt200mode 0

# Cursor up, down, right, left stop at the edges.
term vt52 5x20
push "\eC\eC\eB\eB"
cursor 2 2
push "\eA\eD"
cursor 1 1
push "\eA\eA\eA\eD\eD\eD"
cursor 0 0
push "\eY$3\eB\eB\eB\eC\eC\eC"
cursor 4 19

# Home.
term vt52 5x20
push "abc\r\nde\eHX"
row 0 "Xbc"
cursor 0 1

# Direct cursor addressing: line and column plus 32.
term vt52 5x20
push "\eY\x22\x25X"
row 2 "     X"
cursor 2 6
paintcheck

# Addresses beyond the screen are clamped.
term vt52 5x20
push "\eY\x7f\x7fX"
row 4 "                   X"
term vt52 5x20
push "\eY\x7e\x20X"
row 4 "X"

# C0 controls between ESC Y and its address bytes act as controls.
term vt52 5x20
push "abc\eY\r\x21\n\x23X"
row 0 "abc"
row 1 "   X"
cursor 1 4
term vt52 5x20
push "\e\x07Y\x21\x21X"
row 1 " X"

# CAN abandons the addressing; ESC starts a new sequence.
term vt52 5x20
push "\eY\x21\x18BC"
row 0 "BC"
term vt52 5x20
push "\eY\x21\eY\x22\x22X"
row 2 "  X"

# A decoded UTF-8 character as an address byte lies beyond the screen.
term vt52 5x20
push "\eY\xc3\xa9\x20X"
row 4 "X"

# Reverse line feed: up one line, on the top line the screen scrolls down.
term vt52 5x20
push "a\r\nb\eIc"
row 0 "ac"
row 1 "b"
term vt52 5x20
push "a\eIb"
row 0 " b"
row 1 "a"
cursor 0 2
paintcheck

# Erase to the end of the screen and to the end of the line.
term vt52 5x20
push "abcd\r\nefgh\r\nijkl\eY\x21\x22\eJ"
row 0 "abcd"
row 1 "ef"
row 2 ""
term vt52 5x20
push "abcd\r\nefgh\eY\x20\x21\eK"
row 0 "a"
row 1 "efgh"

# Identify: ESC / Z.
term vt52 5x20
push "\eZ"
reply "\e/Z"

# Keypad modes.
term vt52 5x20
push "\e="
expect _appkey 1
push "\e>"
expect _appkey 0

# Graphics mode is recorded only.
term vt52 5x20
push "\eF"
expect _vcharset 2
push "q\eG"
expect _vcharset 0
row 0 "q"

# Automatic printing on and off.
term vt52 5x20
push "\e^"
expect _prauto 1
push "\e_"
expect _prauto 0

# The print controller (ESC W ... ESC X) takes the bytes between; printing
# the line or the screen leaves the screen alone.
term vt52 5x20
push "ab\eV\e]cd"
row 0 "abcd"
term vt52 5x20
push "\eWhidden\eXshown"
row 0 "shown"

# Sequences of the ANSI mode mean nothing here: ESC [ ends the escape.
term vt52 5x20
push "\e[2CX"
row 0 "2CX"
term vt52 5x20
push "\e(0q\e#8"
row 0 "0q8"

# Unknown escapes do nothing.
term vt52 5x20
push "a\ex\e1b"
row 0 "ab"

# Tabs are destructive: the cells passed become blanks.
term vt52 5x20
push "abcdefghijkl\r\tX"
row 0 "        Xjkl"
cursor 0 9
term vt52 5x20
push "abcdefghijklmnopqrst\r\e[\t\t\tX"
cursor 0 19
row 0 "                   X"

# The 8-bit controls are characters.
term vt52 5x20
set MBMode 0
push "\x9b2C"
cursor 0 3

# ESC < leaves VT52 mode: the terminal goes on as a "vt100".
term vt52 5x20
push "\e<"
expect _vemode 0x10
push "\e[3CX"
row 0 "   X"

# A "vt220" enters VT52 mode when the host resets the ANSI mode, and comes
# back as a "vt100".
term vt220 5x20
push "\e[?2l"
expect _vemode 0x20
expect _vt200mode 0
expect _vtc18out 0
push "\eY\x22\x22X\eA\eDY"
row 1 "  Y"
row 2 "  X"
push "\e<"
expect _vemode 0x10
push "\e[1;1HZ"
row 0 "Z"

# A reset brings the configured type back.
term vt220 5x20
push "\e[?2l\e<"
expect _vemode 0x10
reset
expect _vemode 4
expect _vt200mode 2

# A "vt100" enters VT52 mode too; DECANM set does nothing.
term vt100 5x20
push "\e[?2h"
expect _vemode 0x10
push "\e[?2l"
expect _vemode 0x20
