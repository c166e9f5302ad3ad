# Wyse 60: character banks, box drawing and rectangle fills (ESC c).

# Bank 0 loaded with the second TCS page (ESC c 0x40 0 A), made primary
# (ESC c B 0) and selected (ESC c D): the following characters come from
# that page.
term wyse60 5x20
push "\ec\x40" "0A\ecB0\ecD"
expect _vcharset 4
expect _vpribank 0
push "3D"
row 0 "│─"
# ESC % returns to the normal set.
push "\e%3D"
expect _vcharset 0
row 0 "│─3D"

# After a reset bank 1 holds the second page and is the secondary bank:
# ESC c E selects it, ESC c D the primary bank 0 (normal).
term wyse60 5x20
expect _vpribank 0
expect _vsecbank 1
push "\ecE3\ecD3"
row 0 "│3"
# ESC c ? n empties bank n; a set other than A also empties it.
push "\ec?1\ecE3\ec\x40" "2A\ecC2\ecE3\ec\x40" "2Z\ecE3"
row 0 "│33│3"
expect _vsecbank 2
# Banks are named 0-3 or 0x40-C; ESC c B and ESC c C choose them.
push "\ecBA"
expect _vpribank 1
push "\ecCC"
expect _vsecbank 3
push "\ecB3"
expect _vpribank 3
# A reset brings the banks back.
reset
expect _vpribank 0
expect _vsecbank 1
push "\ecE"
expect _vcharset 4

# The other ESC c selectors: 1-7 take one more byte, 8 four more, A
# everything up to EM; L, O, R and S erase to the end of the line; U
# clears the programmed keys; unknown ones do nothing.
term wyse60 5x20
push "\ec1xA\ec7xB\ec8wxyzC\ecAlots of text\x19D\ecZE"
row 0 "ABCDE"
push "abcdef\e=\x20\x28\ecL"
row 0 "ABCDEabc"
push "\e=\x20\x27\ecO"
row 0 "ABCDEab"
push "\e=\x20\x26\ecR\e=\x20\x25\ecS"
row 0 "ABCDE"
push "\ez\x40prog\x7f"
key F1 "prog"
push "\ecU"
key F1 "\x01\x40\r"

# ESC c G line column draws a box from the cursor to that corner: the
# cursor at line 2, column 4 and 0x2A 0x3A give lines 2-10, columns 4-26.
term wyse60 24x80
push "\e=\x22\x24\ecG\x2a\x3a"
row 2 "    ┌─────────────────────┐"
row 3 "    │                     │"
row 9 "    │                     │"
row 10 "    └─────────────────────┘"
row 11 ""
row 1 ""
cursor 2 4
paintcheck

# The corner may lie above and to the left of the cursor.
term wyse60 10x20
push "\e=\x24\x26\ecG\x22\x22"
row 2 "  ┌───┐"
row 3 "  │   │"
row 4 "  └───┘"
cursor 4 6

# A single row is a horizontal line, a single column a vertical one.
term wyse60 10x20
push "\e=\x21\x22\ecG\x21\x25"
row 1 "  ────"
push "\e=\x23\x22\ecG\x25\x22"
row 3 "  │"
row 4 "  │"
row 5 "  │"

# Corners beyond the screen are limited to it; arguments below 32 make the
# sequence do nothing (the bytes are still taken).
term wyse60 5x10
push "\e=\x23\x27\ecG\x7f\x7f"
row 3 "       ┌─┐"
row 4 "       └─┘"
push "\e=\x20\x20\ecG\x1f\x25X"
row 0 "X"
row 1 ""

# The box leaves insert and graphics modes as they were and the text
# under its inside alone.
term wyse60 5x20
push "\e=\x21\x21inside\e=\x20\x20\eq\eH\x02\ecG\x22\x28"
expect _vinsmode 1
expect _vcharset 1
row 1 "│inside │"
row 0 "┌───────┐"
row 2 "└───────┘"

# ESC c N width height draws a box of that size from the cursor.
term wyse60 10x20
push "\e=\x21\x21\ecN\x24\x23"
row 1 " ┌──┐"
row 2 " │  │"
row 3 " └──┘"
row 4 ""
cursor 1 1

# ESC c F line column fill: the rectangle filled with the fill byte,
# protected cells kept in protect mode; 0 fills with spaces.
term wyse60 5x10
push "\e)P\e(\e&\e=\x20\x20\ecF\x22\x23*"
row 0 "P***"
row 1 "****"
row 2 "****"
row 3 ""
push "\e=\x21\x21\ecF\x21\x22\x00"
row 1 "*  *"
# ESC c H fills protected cells too.
push "\e=\x20\x20\ecH\x20\x21#"
row 0 "##**"
attrs 0 "10-"
expect _protect 1
