# The emulator framework, seen through a terminal: installing an emulation
# by its terminal name, reset, default keys and local echo.

# Terminal names are looked up without regard to case.
term TTY 4x30
expect teloaded 21
expect emode 21
term tty 4x30
expect teloaded 21

# A reset clears the modes an emulation set and puts the plain attribute
# (no colour of its own on a monochrome terminal) back in force.
term tty 4x30
set _vinsmode 1
set _vorigin 3
set _vscregion 1
set _kdisable 1
set _appcur 1
set _vcurattr 0x00300000
reset
expect _vinsmode 0
expect _vorigin 0
expect _vscregion 0
expect _kdisable 0
expect _appcur 0
expect _vcurattr 0xFF000000
expect _vscregbot 3
expect _AMon 1

# The terminal type decides the size on reset: TTY keeps its lines and
# returns to 80 columns.
term tty 4x30
reset
expect vlines 4
expect vcols 80
push "x"
row 0 "x"

# Auto-wrap and scrolling follow the configuration on reset.
term tty 3x10
set wrap 0
set noscroll 1
reset
expect _AMon 0
expect _vnoscroll 1

# Default key strings: function keys and cursor keys as ESC "]" and a
# letter, the keypad as its characters.
term tty 3x10
key F1 "\e]M"
key F2 "\e]N"
key F11 "\e]W"
key UP "\e]A"
key 277 "\e]B"
key 278 "\e]C"
key 279 "\e]D"
key 280 "\e]H"
key 285 "4"
key 291 "-"
key 293 "."
key 294 "\r"
key 301 "\x7f"
key F13 none
key 100 none

# Without local echo a key is only sent; with it the terminal shows the
# string first.
term tty 3x20
fnkey 282
fnkey 283
reply "12"
row 0 ""
set dupmode 1
fnkey 284
reply "3"
row 0 "3"
cursor 0 1
