# Wyse 60: screen lengths (ESC e), caps lock and personalities (ESC ~).

# ESC e * switches to 42 lines and sets teflags bit 0x100; ESC e + gives
# 43 lines, ESC e ) 25 and ESC e ( 24 again. The screen is cleared.
term wyse60 24x80
push "text\ee*"
expect vlines 42
expect teflags 0x104
row 0 ""
push "\ee+"
expect vlines 43
expect teflags 0x204
push "\ee)"
expect vlines 25
expect teflags 5
push "\ee("
expect vlines 24
expect teflags 6
push "\ee,A"
expect vlines 24
row 0 "A"
term wyse60-25 25x80
push "\ee("
expect vlines 24
expect teflags 6

# ESC e & and ESC e ': caps lock on and off.
term wyse60 24x80
push "\ee&"
expect _vcapslock 1
push "\ee'"
expect _vcapslock 0

# ESC ~: SP and ! leave and enter enhanced mode, 2 and 3 the single-byte
# key mode; 0x22, 4 and 5 record another personality (Wyse 50, Wyse 60 by
# the line count, PC terminal) while this emulation stays in force.
term wyse60 24x80
expect _venhanced 1
push "\e~ "
expect _venhanced 0
push "\e~!"
expect _venhanced 1
push "\e~3"
expect _appkey 1
push "\e~2"
expect _appkey 0
push "\e~\""
expect emode 14
expect teloaded 10
push "\e~5"
expect emode 12
push "\e~4"
expect emode 10
push "\ee)\e~4"
expect emode 11
push "\e~9A"
expect emode 11
row 0 "A"
push "\e]B"
row 0 "AB"
expect teloaded 10

# A reset ends caps lock and the single-byte key mode and re-enters
# enhanced mode.
term wyse60 24x80
push "\ee&\e~3\e~ "
reset
expect _vcapslock 0
expect _appkey 0
expect _venhanced 1
