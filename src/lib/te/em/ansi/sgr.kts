# SGR of the VT types, read byte by byte with the quirks of the terminals
# this emulation follows, and the ANSI colours. The screen's own colours
# are black (0) on white (f); colours show in attrs as foreground and
# background digits.

# CSI 1 ; 31 m: bold and red (bold shows the bright red, PC colour c).
# Plain bold text has its own colours here (yellow, e).
term vt220 3x40
push "\e[1;31mX"
attrs 0 "1b/cf 39-/0f"
paintcheck

# CSI 10 m: bold, then a reset of everything (the bytes "1" and "0").
term vt220 3x40
push "\e[31m\e[10mX"
attrs 0 "40-/0f"

# CSI 38 ; 5 ; 1 m: blink and bold, no colour.
term vt220 3x40
push "\e[38;5;1mX"
attrs 0 "1bk/0f 39-/0f"

# On the VT100 a "4" always underlines: CSI 42 m too, with no colour.
term vt100 3x40
push "\e[4mU\e[m\e[42mG"
attrs 0 "2u/0f 38-/0f"
paintcheck

# On the VT220 CSI 42 m is a green background (the white background's
# bright bit stays: bright green, PC colour a); CSI 4 m underlines.
term vt220 3x40
push "\e[4mU\e[m\e[42mG"
attrs 0 "1u/0f 1-/0a 38-/0f"
paintcheck
term linux 3x40
push "\e[42mG\e[4;44mB"
attrs 0 "1-/0a 1u/09 38-/0f"

# The attributes one by one, and their "2x" forms switching them off.
term vt220 3x40
push "\e[1;4;5;7mA\e[22;24mB\e[25;27mC\e[7mD\e[mE"
attrs 0 "1bukr/0f 1kr/0f 1-/0f 1r/0f 36-/0f"

# An empty SGR, or one starting with ";", resets first.
term vt220 3x40
push "\e[1;7mA\e[mB\e[7m\e[;1mC"
attrs 0 "1br/0f 1-/0f 1b/ef 37-/0f"

# "2" followed by anything else, or by nothing, changes nothing.
term vt220 3x40
push "\e[1m\e[2mA\e[23mB\e[21mC"
attrs 0 "3b/ef 37-/0f"

# Numbers below 30 other than the attribute digits, and numbers beyond the
# colours, do nothing.
term vt220 3x40
push "\e[3mA\e[6mB\e[99mC\e[50mD\e[4:3mE"
attrs 0 "4-/0f 1u/0f 35-/0f"

# Foreground and background colours; 39 and 49 are the default colours of
# the terminal (white, black), keeping the other half.
term vt220 3x40
push "\e[34mA\e[43mB\e[39mC\e[49mD"
attrs 0 "1-/1f 1-/1e 1-/7e 1-/78 36-/0f"
push "\e[mE"
attrs 0 "1-/1f 1-/1e 1-/7e 1-/78 36-/0f"
paintcheck

# Colours remain for the attribute combinations: bold text in a host
# colour shows its bright form; reverse text swaps at drawing time.
term vt220 3x40
push "\e[32mA\e[1mB\e[22;7mC"
attrs 0 "1-/2f 1b/af 1r/2f 37-/0f"
paintcheck

# The default-colour forms change the user's colours too: a reset keeps
# them.
term vt220 3x40
push "\e[<4mA\e[mB"
attrs 0 "2-/1f 38-/0f"
term vt220 3x40
push "\e[=42mA\e[>1mB\e[mC"
attrs 0 "1-/0a 2-/0c 37-/0f"
term vt220 3x40
push "\e[<34mA\e[<12mB\e[<-1mC"
attrs 0 "3-/1f 37-/0f"

# When the user's settings ignore the host's colours, colour requests
# change nothing, attributes still do.
term vt220 3x40
set m_bIgnoreHostColor 1
push "\e[31;1mA\e[<4;44mB"
attrs 0 "2b/ef 38-/0f"
