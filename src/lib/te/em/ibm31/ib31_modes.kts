# IBM 3101 and 3151: the terminal types, the start state, block mode, the
# message line, the mark, the column switch, the resets and the keys.

# The three types: their mode bits and the lines a reset gives them.
term ibm3101 24x80
expect _vemode 1
expect teflags 0x0a
term ibm3151 24x80
expect _vemode 2
expect teflags 0x0a
term ibm3151-25 25x80
expect _vemode 4
expect teflags 0x09
term ibm3151-25 24x80
reset
expect vlines 25
term ibm3151 25x80
reset
expect vlines 24
term ibm3101 25x80
reset
expect vlines 24

# A fresh terminal: no field mode, no buffer address, no mark, G0 the
# host code page and G1 the graphics set, conversation mode.
term ibm3151 24x80
expect _ibmode 0
expect _vtmpint 0
expect _vbufline -1
expect _marky -1
expect G0 0
expect G1 1
expect GL 0
expect _blokmode 0
expect _protect 0
# A session configured for block mode starts in block, no-scroll and
# protect mode after a reset, on every type.
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term ibm3101 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1

# ESC = opens the message line: the status line, blanked, the cursor at
# its column 0; the next ESC = returns to where the cursor was.
term ibm3151 5x20
push "\eY\x21\x22\e=Hello"
expect _idMsgTxt 1
expect vstatus 1
expect vlines 5
row 5 "Hello"
cursor 5 5
push "\e=X"
expect _idMsgTxt 0
cursor 1 3
row 1 "  X"
row 5 "Hello"
push "\e=Bye\e="
row 5 "Bye"
row 1 "  X"
paintcheck

# ESC E sets the mark: a ">" at the cursor, which moves on; a new mark
# blanks the old one.
term ibm3151 5x20
push "\eY\x21\x22\eE"
row 1 "  >"
cursor 1 3
expect _marky 1
expect _markx 2
push "\eY\x23\x24\eE"
row 1 ""
row 3 "    >"
cursor 3 5
expect _marky 3
expect _markx 4
# On a tall screen line 99 is a line like any other.
term ibm3151 250x80
push "\eY\x20\x25"
repeat 99 "\n"
push "\eE"
row 99 "     >"
expect _marky 99
push "\eY\x20\x20\eE"
row 99 ""
row 0 ">"

# ESC SP r ! ! SP 8 $ D switches "ibm3151" to 132 columns, ESC SP r ! !
# SP 8 0x22 P back to 80, keeping the screen. Other pairings do nothing; a
# byte that does not fit ends the command and is lost, what follows is
# text.
term ibm3151 24x80
push "hello\e r!! 8$D"
expect vcols 132
row 0 "hello"
push "\eY\x20\x25\e5"
reply "\ey \x20\x20\x25\r"
push "\e r!! 8\"P"
expect vcols 80
row 0 "hello"
push "\e r!! 8$P\e r!! 8\"D"
expect vcols 80
row 0 "hello"
push "\eY\x21\x20\e r! 8$D"
row 1 "8$D"
expect vcols 80
# "ibm3151-25" wants 9 where "ibm3151" wants 8.
term ibm3151-25 25x80
push "\e r!! 8$D"
expect vcols 80
row 0 "$D"
push "\eY\x21\x20\e r!! 9$D"
expect vcols 132
row 0 "$D"
# The 3101 has no column switch.
term ibm3101 24x80
push "\e r!! 8$D"
row 0 "!! 8$D"
expect vcols 80

# ESC SP S (3151) resets: as ESC L (screen, tab stops, mark, field mode),
# the cursor home and the character sets as at the start.
term ibm3151 5x20
push "\e<A\e3Atext\eE\e S"
row 0 ""
cursor 0 0
expect _ibmode 0
expect _vnoscroll 0
expect _marky -1
expect G0 0
expect G1 1
expect GL 0
push "j\t"
row 0 "j"
attrs 0 "20-"
cursor 0 0

# ESC L ends field mode, except in block mode.
term ibm3151 5x20
push "\e3A\eL"
expect _ibmode 0
expect _vnoscroll 0
attrs 0 "20-"
term ibm3151 5x20
set sblockmode 1
reset
resize 5x20
push "\e3A\eL"
expect _ibmode 1
expect _vnoscroll 1
attrs 0 "20-"
paintcheck

# The 3101 drops the 3151-only commands ESC SP S, ESC SP W and ESC 8.
term ibm3101 5x20
push "ab\e<A\e S\e W\e8c"
row 0 "abc"
expect G0 1

# Keys. Function keys: ESC, a letter, the turnaround; with Shift ESC ! and
# with Ctrl+Shift ESC 0x22 before the letter.
term ibm3151 24x80
key 256 "\ea\r"
key 267 "\el\r"
key 329 "\e!a\r"
key 340 "\e!l\r"
key 389 "\e\"a\r"
key 400 "\e\"l\r"
# Cursor and editing keys send the terminal's own commands.
key 276 "\eA"
key 277 "\eB"
key 278 "\eC"
key 279 "\eD"
key 280 "\eH"
key 295 "\eI"
key 296 "\eL\r"
key 297 "\eL"
key 300 "\eP"
key 301 "\eQ"
key 303 "\eO"
key 305 "\e2"
key 306 "\eK"
key 307 "\eJ"
key 322 "\eN"
key 308 "\x7f"
key 323 "\x7f"
key 309 "\n"
key 319 "\b"
# The keypad sends its characters; Enter and plus send CR.
key 281 "0"
key 290 "9"
key 291 "-"
key 292 ","
key 293 "."
key 294 "\r"
key 315 "\r"
# The send keys (3151).
key 316 "\e8\r"
key 313 "\e 8\r"
key 314 "\e!8\r"
# The turnaround in the key strings is the configured one.
set turnchar 4
key 256 "\ea\x04"
key 296 "\eL\x04"
key 316 "\e8\x04"
# Return sends ESC M in field mode outside block mode, nothing of its own
# otherwise.
set turnchar 13
key 13 none
push "\e3A"
key 13 "\eM"
term ibm3151 24x80
set sblockmode 1
reset
push "\e3A"
key 13 none
# The 3101 has no send keys: the keypad keys keep their default strings.
term ibm3101 24x80
key 316 "/"
key 314 "*"
key 313 none
key 256 "\ea\r"
