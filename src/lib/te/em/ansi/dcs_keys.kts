# Keys the host defines: DECUDK and the SCO function-key definition.

# DECUDK 0;1: all keys cleared, then key 17 (F6) is "A"; the keys stay
# unlocked.
term vt220 24x80
set _vtc18out 0
push "\eP1;1|18/42\e\\"
key F7 "B"
push "\eP0;1|17/41\e\\"
key F6 "A"
key F7 "\e[18~"
expect _vtfkeyl 0
push "\e[?25n"
reply "\e[?20n"
expect _vtdcson 0
expect _emstate 0
# Several keys in one string, hex digits in either case.
push "\eP1;1|28/6c73;29/6C73202D6C0D\e\\"
key F15 "ls"
key F16 "ls -l\r"
# Nothing is shown and nothing is answered.
row 0 ""
reply ""

# DECUDK 1;0 locks the keys after defining them; a locked set neither
# clears nor changes.
term vt320 24x80
set _vtc18out 0
push "\eP1;0|17/41\e\\"
expect _vtfkeyl 1
push "\e[?25n"
reply "\e[?21n"
push "\eP0;1|17/42;18/43\e\\"
key F6 "A"
key F7 "\e[18~"
# A reset clears and unlocks them.
reset
expect _vtfkeyl 0
set _vtc18out 0
push "\e[?25n"
reply "\e[?20n"

# Without parameters both are 0: clear, define, lock.
term vt220 24x80
push "\eP|17/41\e\\"
expect _vtfkeyl 1

# The 8-bit introducer and terminator; a definition split across reads.
term vt220 24x80
set MBMode 0
push "\x90" "1;1|17/"
push "41;18/4"
push "2\x9c"
key F6 "A"
key F7 "B"

# CAN abandons a definition, and the text after it is shown.
term vt220 24x80
set MBMode 0
push "\eP1;1|17/41\x18ok"
key F6 "\x9b17~"
row 0 "ok"
expect _vtdcson 0

# A definition of an unknown key is discarded.
term vt220 24x80
set MBMode 0
push "\eP1;1|16/41;35/42\e\\"
key F6 "\x9b17~"

# The SCO console: ESC Q, the key, a delimiter, the text and the
# delimiter again; "^" makes the next byte 32 less.
term scoansi 25x80
push "\eQ1'^ab'"
key F2 "Ab"
expect _emstate 0
# Slot 12 is Shift+F1.
push "\eQ<!x!"
key 329 "x"
# Controls inside the text are part of it.
push "\eQ2/a\rb/"
key F3 "a\rb"
row 0 ""
# A key outside "0".."_" abandons the definition: the rest is text.
push "\eQ`x"
row 0 "x"
# CAN abandons a definition that never ends.
push "\r\eQ3'never\x18shown"
row 0 "shown"
expect _emstate 0
