# IBM 3101 and 3151 addressing: the cursor address (ESC Y, ESC y), the
# buffer address that text can be written at without moving the cursor
# (ESC X, ESC x, ESC Z) and the new-line commands (ESC M, ESC SP M,
# ESC ! M).

# ESC Y line column, each as 0x20 + the number. Positions beyond the
# screen go to the last line or column; bytes below 0x20 count as 0.
term ibm3151 5x20
push "\eY\x22\x25"
cursor 2 5
push "\eY\x7f\x7f"
cursor 4 19
push "\eY\x25\x21"
cursor 4 1
push "\eY\x01\x23"
cursor 0 3
push "\eY\x22\x1f"
cursor 2 0
row 0 ""
row 2 ""

# ESC X sets the buffer address: text goes there while the cursor stays;
# ESC Z then brings the cursor to where the text ended.
term ibm3151 5x20
push "\eY\x23\x24\eX!!AB"
row 1 " AB"
cursor 3 4
expect _vtmpint 1
expect _vbufline 1
expect _vbufcol 3
push "\eZ"
cursor 1 3
expect _vtmpint 0
# ESC SP Z only ends the mode; the address stays for a later ESC Z.
push "\eY\x23\x24\eX\x22\x22C\e Z"
row 2 "  C"
cursor 3 4
expect _vtmpint 0
push "D"
row 3 "    D"
push "\eZ"
cursor 2 3
# ESC Y ends the mode too.
push "\eX!!\eY\x20\x20E"
row 0 "E"
expect _vtmpint 0

# A cursor command ends the mode and moves the cursor itself; the buffer
# address stays.
term ibm3151 5x20
push "\eY\x23\x24\eX!\x22A\eC"
cursor 3 5
expect _vtmpint 0
push "B"
row 1 "  A"
row 3 "     B"
push "\eZ"
cursor 1 3

# Other commands and controls act at the buffer address.
term ibm3151 5x20
push "0123456789\eY\x23\x24\eX\x20\x25\eI"
row 0 "01234"
cursor 3 4
push "\eX\x21\x25\r\nQ"
row 2 "Q"
row 1 ""
cursor 3 4
expect _vbufline 2
expect _vbufcol 1

# ESC X beyond the screen is bounded as ESC Y is; writing on the last
# column moves the buffer address to the next line.
term ibm3151 5x20
push "\eX\x21\x7fZ"
row 1 "                   Z"
expect _vbufline 2
expect _vbufcol 0
push "\eX\x7f\x21Q\eX\x05\x05R"
row 4 " Q"
row 0 "R"
cursor 0 0

# ESC y and ESC x (3151): line (rh - 0x20) x 32 + rl - 0x20, column
# (ch - 0x20) x 32 + cl - 0x40.
term ibm3151 24x80
push "\ey\x20\x25\x22\x45"
cursor 5 69
push "\ey\x20\x37\x20\x40"
cursor 23 0
# Within the limits but beyond the screen: bounded.
push "\eH\ey\x20\x40\x24\x60"
cursor 23 79
# Beyond the limits the command is ignored and its bytes are consumed.
push "\eH\ey\x21\x20\x20\x40"
push "\ey\x20\x41\x20\x40"
push "\ey\x20\x20\x25\x40"
push "\ey\x20\x20\x20\x61"
cursor 0 0
row 0 ""
push "\ex\x20\x22\x20\x45AB"
row 2 "     AB"
cursor 0 0
push "\eZ"
cursor 2 7
# The 3101 has no long forms: the command byte is dropped and the address
# bytes are text.
term ibm3101 5x20
push "\ey\x20\x25\x22\x45"
row 0 " %\"E"
cursor 0 4
push "\ex\x21"
row 0 " %\"E!"

# ESC M (3151): column 0 of the next line, from the last line to line 0
# without scrolling. ESC SP M moves down and ESC ! M up keeping the
# column; ESC ! M goes from line 0 to the last line.
term ibm3151 5x20
push "top\eY\x22\x25\eM"
cursor 3 0
push "\eY\x24\x23\eM"
cursor 0 0
row 0 "top"
push "\eY\x22\x25\e M"
cursor 3 5
push "\e!M"
cursor 2 5
push "\eY\x20\x25\e!M"
cursor 4 5
# In buffer-address mode they move the buffer address instead.
push "\eY\x23\x23\eX\x21\x25\eMQ"
row 2 "Q"
cursor 3 3
expect _vbufline 2
expect _vbufcol 1
push "\e MR"
row 3 " R"
push "\e!MS"
row 2 "Q S"
cursor 3 3
# The 3101 drops them: ESC M and ESC SP M vanish, ESC ! is a command of
# its own there and the "M" after it is text.
term ibm3101 5x20
push "\eY\x22\x25\eMa\e Mb\e!M"
row 2 "     abM"
cursor 2 8
