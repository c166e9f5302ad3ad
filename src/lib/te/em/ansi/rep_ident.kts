# Device attributes: what each terminal type says it is, with 7-bit or
# 8-bit introducers.

# In a UTF-8 session the answers keep the 7-bit introducers even with 8-bit
# controls chosen: a lone 0x9B is no character to a UTF-8 host, whose
# programs would take the rest of the answer for typed text. Keys likewise.
term vt320 3x20
set MBMode 1
push "\e[c\e[6n"
reply "\e[?63;1;2;6;8;9;11;14;17c\e[1;1R"
key UP "\e[A"
push "\eP$qm\e\\"
reply "\eP0$r0m\e\\"
set MBMode 0
push "\e[c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
key UP "\x9bA"

# The VT300 group: VT320 answers with 8-bit controls from the start.
term vt320 3x20
set MBMode 0
push "\e[c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
push "\e[0c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
push "\e[>c"
reply "\x9b>24;14;0c"
# CSI > 0 c asks for the primary report: only ">" just before the final
# counts.
push "\e[>0c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
push "\eZ"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
# S7C1T and S8C1T choose the introducer.
push "\e F\e[c"
reply "\e[?63;1;2;6;8;9;11;14;17c"
push "\e G\e[>c"
reply "\x9b>24;14;0c"
# Other bytes after ESC SP change nothing.
push "\e H\e[c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"
expect _vtc18out 1
# The 8-bit CSI asks as well.
set MBMode 0
push "\x9b" "c"
reply "\x9b?63;1;2;6;8;9;11;14;17c"

term vt320-7 3x20
push "\e[c"
reply "\e[?63;1;2;6;8;9;11;14;17c"
push "\e[>c"
reply "\e[>24;14;0c"

term vt420 3x20
push "\e[c\e[>c"
reply "\e[?63;1;2;6;8;9;11;14;17c\e[>24;14;0c"

term linux 3x20
push "\e[c\e[>c"
reply "\e[?63;1;2;6;8;9;11;14;17c\e[>24;14;0c"

# The VT220 pair.
term vt220 3x20
set MBMode 0
push "\e[c"
reply "\x9b?62;1;2;6;8;9c"
push "\e[>c"
reply "\x9b>1;10;0c"
push "\e F\e[c\e[>c"
reply "\e[?62;1;2;6;8;9c\e[>1;10;0c"

term vt220-7 3x20
set MBMode 0
push "\e[c\e[>c"
reply "\e[?62;1;2;6;8;9c\e[>1;10;0c"
# A 7-bit terminal asked for 8-bit replies gives them.
push "\e G\e[c"
reply "\x9b?62;1;2;6;8;9c"

# Every other type answers as a VT100, always 7-bit, and has no
# secondary report.
term vt100 3x20
push "\e[c\e[>c\eZ"
reply "\e[?1;2c\e[?1;2c\e[?1;2c"
push "\e G\e[c"
reply "\e[?1;2c"

term ansi 3x20
push "\e[c\e[>c"
reply "\e[?1;2c\e[?1;2c"

# The SCO consoles do not answer CSI c, but do answer ESC Z.
term scoansi 3x20
push "\e[c\e[>c"
reply ""
push "\eZ"
reply "\e[?1;2c"

term at386 3x20
push "\e[c"
reply ""
push "\eZ"
reply "\e[?1;2c"

# VT52 mode identifies as a VT52.
term vt52 3x20
push "\eZ"
reply "\e/Z"
