# Escape sequences without parameters: keypad modes, single and locking
# shifts, DCS and SCO key-definition entry, ESC R, DECID, RIS.

# DECKPAM and DECKPNM.
term vt220 24x80
push "\e="
expect _appkey 1
push "\e>"
expect _appkey 0

# SS2 and SS3 wait for the next character.
term vt220 24x80
push "\eN"
expect SShift 3
term vt220 24x80
push "\eO"
expect SShift 4

# Locking shifts exist on the types with the GR half and locking shifts.
term vt220 24x80
push "\en"
expect GL 2
push "\eo"
expect GL 3
push "\e}"
expect GR 2
push "\e|"
expect GR 3
push "\e~"
expect GR 1
term linux 24x80
push "\en\e|"
expect GL 2
expect GR 3
term vt100 24x80
push "\en\e}"
expect GL 0
expect GR 1
term ansi 25x80
push "\eo\e|"
expect GL 0
expect GR 1

# An escape sequence with an intermediate that has no state of its own is
# none of these: ESC & D is not IND, ESC % G changes nothing.
term vt220 24x80
push "\e[5;1H\e&D\e%G\e!H"
cursor 4 0
push "\t"
cursor 4 8

# ESC P starts a device control string on the DCS group only.
term vt220 24x80
push "\eP"
expect _vtdcson 1
push "\e\\"
expect _vtdcson 0
term vt100 24x80
push "\eP"
expect _vtdcson 0
term scoansi 25x80
push "\ePX"
expect _vtdcson 0
row 0 "X"

# ESC Q starts an SCO function-key definition on the SCO group only.
term scoansi 25x80
push "\eQ"
expect _emstate 20
term at386 25x80
push "\eQ"
expect _emstate 20
term vt220 24x80
push "\eQ"
expect _emstate 0

# ESC R deletes the cursor line, on every type.
term vt220 5x10
push "a\r\nb\r\nc\e[1;3H\eR"
row 0 "b"
row 1 "c"
row 2 ""
paintcheck

# DECID answers like DA; the SCO consoles answer it too.
term vt100 24x80
push "\eZ"
reply "\e[?1;2c"
term scoansi 25x80
push "\eZ"
reply "\e[?1;2c"

# RIS: the screen cleared, the cursor home, attributes and tab stops as
# after power-up, and the type's own size (24 x 80 for the VT220).
term vt220 5x20
push "text\e[1;7m\e[3g\e[3;4r\ec"
row 0 ""
cursor 0 0
expect vlines 24
expect vcols 80
expect _vscregion 0
expect _vscregbot 23
push "A\tB"
row 0 "A       B"
attrs 0 "80-/0f"
paintcheck
