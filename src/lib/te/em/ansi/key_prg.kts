# Host-defined keys: DECUDK strings for F6-F20 (and Ctrl+F1-F10, which
# stand for F11-F20), the SCO function-key definition, and what pressing
# such a key sends and shows.

# DECUDK key 17 is F6: the defined bytes are sent as they are, also with
# 8-bit controls on.
term VT320
set MBMode 0
push "\eP1;1|17/414243\e\\"
key F6 "ABC"
expect _vtc18out 1
key F7 "\x9b18~"
set _vtc18out 0
key F6 "ABC"
# Ctrl+F1 is F11 (key 23): its own string until that key is defined.
key CF1 "\e[23~"
push "\eP1;1|23/78797A\e\\"
key CF1 "xyz"
key F11 "xyz"
key F6 "ABC"
# Parameter 0 clears every key first.
push "\eP0;1|18/31\e\\"
key F6 "\e[17~"
key F7 "1"
key CF1 "\e[23~"

# Several keys in one string; F1-F5 cannot be defined.
term VT220
set _vtc18out 0
push "\eP1;1|26/61;34/7A;1/41\e\\"
key F14 "a"
key PSE "z"
key CF4 "a"
key CF10 "z"
key F1 "\eOP"

# "vt420" uses its slots for F5-F10 (F6 = key 17, F10 = key 21).
term VT420
push "\eP1;1|21/5A\e\\"
key F10 "Z"
key F9 "\e[21~"

# A lock (second parameter 0) keeps the keys from being changed again.
term VT320
set MBMode 0
set _vtc18out 0
push "\eP1;0|17/41\e\\"
expect _vtfkeyl 1
key F6 "A"
push "\eP0;1|17/42\e\\"
key F6 "A"
# A reset unlocks and clears them.
reset
expect _vtfkeyl 0
key F6 "\x9b17~"

# SCO key definition: ESC Q, the key ("0" is F1), a delimiter, the string,
# the delimiter again. Key 12 ("<") is Shift+F1.
term SCOANSI
push "\eQ<'shifted'"
key SF1 "shifted"
key F1 "\e[M"
push "\eQ0\"one\""
key F1 "one"
key SF1 "shifted"
# "^" takes 32 off the next character.
push "\eQ1'^ab'"
key F2 "Ab"

term AT386
push "\eQ<|s1|"
key SF1 "s1"
key CSF1 "s1"
push "\eQ2|f3|"
key F3 "f3"
key CF3 "f3"
key AF3 "f3"

# "ansi" has no ESC Q; a DECUDK string reaches its slots (key 17 is
# slot 5, its F6).
term ANSI
push "\eQ9|ten|"
key F10 "\e[V"
push "\eP1;1|17/6B\e\\"
key F6 "k"
key F1 "\e[M"

# Local echo shows an ordinary key's bytes, never a host-defined string:
# the host wrote that string, and echoing it would run it through the
# terminal's own display.
term VT320 4x20
set _vtc18out 0
set dupmode 1
push "\eP1;1|17/1B5B324A58\e\\"
row 0 ""
fnkey F6
reply "\e[2JX"
row 0 ""
cursor 0 0
fnkey KP1
reply "1"
row 0 "1"
fnkey F7
reply "\e[18~"

term SCOANSI 4x20
set dupmode 1
push "\eQ0'\e[2Jhost'"
fnkey F1
reply "\e[2Jhost"
row 0 ""

# A key the emulation has no string for sends nothing, with or without echo.
term VT320 4x20
set dupmode 1
fnkey NUMLOCK
fnkey ALTA
fnkey SF5
fnkey C-UP
reply ""
row 0 ""
