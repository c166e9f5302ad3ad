# Media copy and the print controller. These terminals print to no
# destination: the controller still takes the host's data off the screen.

# CSI 5 i: everything up to CSI 4 i goes to the printer, not the screen;
# other control sequences pass to the printer as they are.
term vt220 5x40
push "\e[5iprinted\e[5x\e[4x\e[1;1H\e[2J\e[4ishown"
row 0 "shown"
expect _pstate 0
expect _emstate 0
# CSI 6 i and CSI 8 i end it too.
push "\r\e[5ix\e[6iA"
row 0 "Ahown"
push "\r\e[5ix\e[8iB"
row 0 "Bhown"
expect current_printer 0
# An ending split across reads.
push "\r\e[5ix\e"
push "["
push "4"
push "iC"
row 0 "Chown"
# The 8-bit CSI ends printing where 8-bit controls are recognised.
set MBMode 0
push "\r\e[5ix\x9b" "4iD"
row 0 "Dhown"
# Device requests while printing are printed, not answered.
push "\e[5i\e[c\e[6n\e[4i"
reply ""

# On a 7-bit type the 8-bit CSI is printed like any other byte.
term vt220-7 5x40
set MBMode 0
push "\e[5ix\x9b" "4iy\e[4iz"
row 0 "z"

# Printer slots: CSI 7 i and the odd numbers 9-15 choose a slot and
# start printing; the even numbers 8-14 end it and return to slot 0.
term vt320 5x40
push "\e[7i"
expect current_printer 1
push "\e[4i\e[9i"
expect current_printer 2
push "\e[4i\e[11i"
expect current_printer 3
push "\e[4i\e[13i"
expect current_printer 4
push "\e[4i\e[15i"
expect current_printer 5
push "\e[4i"
expect current_printer 5
push "\e[10i"
expect current_printer 0
push "\e[9i\e[4i\e[12i"
expect current_printer 0
push "\e[9i\e[4i\e[14i"
expect current_printer 0
push "\e[1i\e[3i\e[16ixyz"
row 0 "xyz"

# Automatic printing on and off.
term vt220 5x40
push "\e[?5i"
expect _prauto 1
push "\e[?4i"
expect _prauto 0
push "\e[?1i\e[?9i\e[0i"
row 0 ""
expect _prauto 0

# VT52 mode: ESC W starts the controller, ESC X ends it; ESC [ 4 i does
# not.
term vt52 5x40
push "\eWab\e[4icd\eXef"
row 0 "ef"

# The SCO request for the screen's text is refused unless the user's
# settings allow it.
term scoansi 3x10
push "ab\r\ncd\e[2i"
reply ""
set m_bAllowScreenRead 1
push "\e[2i"
reply "ab        \ncd        \n          \n"
term vt220 3x10
set m_bAllowScreenRead 1
push "ab\e[2i"
reply ""
