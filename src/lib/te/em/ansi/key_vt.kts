# Key strings of the DEC types: the level group ("vt220", "vt320", their
# 7-bit forms, "vt420", "linux"), "vt100" and VT52 mode, in normal and
# application modes, with 7-bit and 8-bit controls.

# "vt320": the function keys of the LK201 keyboard. F1-F4 are the PF keys;
# F5 (Break on the real keyboard) has no code of its own, so the default
# string applies.
term VT320
set _vtc18out 0
key F1 "\eOP"
key F4 "\eOS"
key F5 "\e]Q"
key F6 "\e[17~"
key F10 "\e[21~"
key F11 "\e[23~"
key F14 "\e[26~"
key F15 "\e[28~"
key F16 "\e[29~"
key F17 "\e[31~"
key F19 "\e[33~"
key PSE "\e[34~"
# Ctrl+F1-F10 stand for F11-F20; Ctrl+F11 and F12 have nothing.
key CF1 "\e[23~"
key CF6 "\e[29~"
key CF10 "\e[34~"
key CF11 none
# Find, Insert here, Remove, Select, Prev screen, Next screen.
key HOME "\e[1~"
key INS "\e[2~"
key DEL "\e[3~"
key END "\e[4~"
key PGUP "\e[5~"
key PGDN "\e[6~"
key UP "\e[A"
key LEFT "\e[D"
key KP0 "0"
key KP9 "9"
key KP- "-"
key KP, ","
key KP. "."
key KPENTER "\r"
key KP* "*"
key KP+ "+"
key KP/ "/"
key FIVE none
key S-TAB none
key SF1 none
key AF1 none
key ALTA none

# The same keys with 8-bit controls (the type's initial setting): ESC [
# becomes CSI and ESC O becomes SS3; the numeric keypad is unchanged.
term VT320
set MBMode 0
expect _vtc18out 1
key UP "\x9bA"
key F1 "\x8fP"
key F6 "\x9b17~"
key CF1 "\x9b23~"
key HOME "\x9b1~"
key KP1 "1"
key KPENTER "\r"

# Cursor keys and keypad in application mode (DECCKM, DECKPAM), back to
# normal with DECKPNM.
term VT320
set MBMode 0
push "\e F\e[?1h\e="
expect _appcur 1
expect _appkey 1
key UP "\eOA"
key DOWN "\eOB"
key RIGHT "\eOC"
key LEFT "\eOD"
key KP0 "\eOp"
key KP9 "\eOy"
key KP- "\eOm"
key KP, "\eOl"
key KP. "\eOn"
key KPENTER "\eOM"
key KP* "*"
push "\e G"
key UP "\x8fA"
key KP5 "\x8fu"
push "\e>\e[?1l"
key KP5 "5"
key UP "\x9bA"

# The 7-bit types send 7-bit strings.
term VT320-7
key F1 "\eOP"
key PSE "\e[34~"
key UP "\e[A"
term VT220-7
key F6 "\e[17~"
key F5 "\e]Q"
key PGDN "\e[6~"

# "vt220" as "vt320".
term VT220
set _vtc18out 0
key F1 "\eOP"
key F5 "\e]Q"
key F6 "\e[17~"
key PSE "\e[34~"
key CF3 "\e[25~"
key INS "\e[2~"
push "\e[?1h"
key RIGHT "\eOC"

# "vt420": F5-F10 of its own keyboard (F10 sends 29); F11-F20 have no
# string of their own (F11 and F12 get the default ones).
term VT420
set MBMode 0
key F1 "\eOP"
key F5 "\e[17~"
key F6 "\e[18~"
key F9 "\e[21~"
key F10 "\e[29~"
key F11 "\e]W"
key F13 none
key PSE none
key CF1 "\e[23~"
key CF10 "\e[34~"
key END "\e[4~"
key KP3 "3"
push "\e="
key KP3 "\eOs"
# A conformance level with 8-bit controls converts its strings too.
push "\e[63;2\"p"
expect _vtc18out 1
key F10 "\x9b29~"
key KP3 "\x8fs"

# "linux": the console's F1-F5 and the DEC codes for F6-F10.
term linux
key F1 "\e[[A"
key F4 "\e[[D"
key F5 "\e[[E"
key F6 "\e[17~"
key F10 "\e[21~"
key F11 "\e]W"
key F12 "\e]X"
key F13 none
key CF1 "\e[23~"
key HOME "\e[1~"
key PGUP "\e[5~"
key UP "\e[A"
push "\e[?1h"
key UP "\eOA"

# "vt100": PF1-PF4, cursor keys and keypad; no editing keys.
term VT100
key F1 "\eOP"
key F4 "\eOS"
key F5 "\e]Q"
key F6 "\e]R"
key HOME "\e]H"
key END none
key PGUP none
key INS none
key DEL "\x7f"
key CF1 none
key UP "\e[A"
key KPENTER "\r"
push "\e[?1h\e="
key UP "\eOA"
key KPENTER "\eOM"
key KP. "\eOn"
# No 8-bit controls on a VT100.
set _vtc18out 1
key UP "\eOA"
key F1 "\eOP"

# VT52 mode (a type of its own, or a VT100 after DECANM): ESC P-S, ESC A-D,
# the keypad in application mode with ESC ?.
term VT52
key F1 "\eP"
key F4 "\eS"
key UP "\eA"
key LEFT "\eD"
key DEL "\x7f"
key INS none
key HOME "\e]H"
key END none
key KP7 "7"
key KPENTER "\r"
set _appcur 1
key UP "\eA"
set _appkey 1
key KP7 "\e?w"
key KP- "\e?m"
key KPENTER "\e?M"

term VT320
push "\e[?2l"
expect _vemode 0x20
key F1 "\eP"
key DOWN "\eB"
push "\e="
key KPENTER "\e?M"
# ESC < leaves VT52 mode as a "vt100".
push "\e<"
expect _vemode 0x10
key F1 "\eOP"
key KPENTER "\eOM"
key F6 "\e]R"

# Backspace follows the backspace setting on every type; Ctrl+Backspace
# always sends DEL.
term VT320
set bsdel 0
key BS "\b"
set bsdel 1
key BS "\x7f"
key C-BS "\x7f"
term linux
set bsdel 0
key BS "\b"
key C-BS "\x7f"
term VT100
set bsdel 1
key BS "\x7f"
term VT52
set bsdel 0
key BS "\b"

# A reset returns the modes and the 8-bit setting to the type's own.
term VT320
set MBMode 0
push "\e F\e[?1h\e="
key UP "\eOA"
reset
key UP "\x9bA"
key KP1 "1"
