# Setting reports (DECRQSS), the user-preferred supplemental set and the
# terminal state report.

term vt320 24x80
set _vtc18out 0
# The conformance level before any DECSCL.
push "\eP$q\"p\e\\"
reply "\eP0$r63;1\"p\e\\"
push "\eP$q\"q\e\\"
reply "\eP0$r0\"q\e\\"
push "\e[1\"q\eP$q\"q\e\\"
reply "\eP0$r1\"q\e\\"
push "\e[0\"q\eP$q\"q\e\\"
reply "\eP0$r0\"q\e\\"
push "\eP$q$}\e\\"
reply "\eP0$r0$}\e\\"
push "\eP$q$~\e\\"
reply "\eP0$r0$~\e\\"
push "\eP$qm\e\\"
reply "\eP0$r0m\e\\"
push "\e[1;7m\eP$qm\e\\"
reply "\eP0$r0;1;7m\e\\"
push "\e[0;4;5m\eP$qm\e\\"
reply "\eP0$r0;4;5m\e\\"
push "\e[m\eP$qr\e\\"
reply "\eP0$r1;24r\e\\"
push "\e[5;10r\eP$qr\e\\"
reply "\eP0$r5;10r\e\\"
# The level of the last DECSCL, the status line type and the active
# display.
push "\e[62;1\"p\eP$q\"p\e\\"
reply "\eP0$r62;1\"p\e\\"
push "\e[1$~\eP$q$~\e\\"
reply "\eP0$r1$~\e\\"
push "\e[1$}\eP$q$}\e\\"
reply "\eP0$r1$}\e\\"
push "\e[0$}\eP$q$}\e\\"
reply "\eP0$r0$}\e\\"
push "\e[0$~\eP$q$~\e\\"
reply "\eP0$r0$~\e\\"
# Anything else is an invalid request.
push "\eP$qx\e\\"
reply "\eP1$r\e\\"
push "\eP$q\e\\"
reply "\eP1$r\e\\"
push "\eP$qmm\e\\"
reply "\eP1$r\e\\"
# The 8-bit string introducer and terminator, and 8-bit replies.
set MBMode 0
set _vtc18out 1
push "\x90$qm\x9c"
reply "\x900$r0m\x9c"
# ESC / abandons a request.
push "\eP$qm\e/"
reply ""
# CAN too; the text after it is shown.
push "\eP$qm\x18ok"
reply ""
row 0 "ok"
expect _vtdcson 0

# A request split across reads.
term vt220 24x80
set _vtc18out 0
push "\eP$"
push "q"
push "m\e"
push "\\"
reply "\eP0$r0m\e\\"

# Types outside the DCS group do not have device control strings.
term vt100 24x80
push "\eP$qm\e\\"
reply ""
term scoansi 25x80
push "\eP$qm\e\\"
reply ""
# but "ansi" and "at386" have.
term ansi 24x80
push "\eP$qx\e\\"
reply "\eP1$r\e\\"
term at386 25x80
push "\eP$qx\e\\"
reply "\eP1$r\e\\"

# The user-preferred supplemental set: the VT300 group only.
term vt320 24x80
set MBMode 0
push "\e[&u"
reply "\x900!u%5\x9c"
term vt420 24x80
push "\e[&u"
reply "\eP0!u%5\e\\"
term vt220 24x80
push "\e[&u"
reply ""

# The terminal state report: four flag characters and a checksum that
# makes them add up to zero.
term vt320 24x80
set _vtc18out 0
set _AMon 1
push "\e[1$u"
reply "\eP1$s ;$; ; \xff\x7c\e\\"
set _AMon 0
set _vinsmode 1
push "\e[1;4;5;7m\e[1\"q\e[1$u"
reply "\eP1$s';\x20;\x22;&\xff\x71\e\\"
# Only the VT300 group has it.
term vt220 24x80
push "\e[1$u"
reply ""
