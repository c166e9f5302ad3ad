# Device status reports and mode reports.

# Operating status and the cursor position, counted from 1.
term vt220 24x80
set _vtc18out 0
push "\e[5n"
reply "\e[0n"
push "\e[3;5H\e[6n"
reply "\e[3;5R"
push "\e[24;80H\e[6n"
reply "\e[24;80R"
push "\e[H\e[6n"
reply "\e[1;1R"
# Other requests are not answered.
push "\e[15n\e[7n\e[?6n\e[?5n\e[n"
reply ""

# In origin mode the line counts from the top margin, so that the report
# reads back what CUP was given.
term vt220 24x80
set _vtc18out 0
push "\e[5;10r\e[?6h\e[1;1H\e[6n"
cursor 4 0
reply "\e[1;1R"
push "\e[3;7H\e[6n"
reply "\e[3;7R"
push "\e[?6l\e[6;7H\e[6n"
reply "\e[6;7R"

# With 8-bit replies.
term vt320 24x80
set MBMode 0
push "\e[2;7H\e[6n\e[5n"
reply "\x9b2;7R\x9b0n"

# The VT100 answers the same requests.
term vt100 24x80
push "\e[12;40H\e[6n"
reply "\e[12;40R"
term scoansi 25x80
push "\e[5n\e[2;2H\e[6n"
reply "\e[0n\e[2;2R"

# DEC status requests: printer, user-defined keys, keyboard language.
term vt220 24x80
set _vtc18out 0
push "\e[?15n"
reply "\e[?10n"
push "\e[?26n"
reply "\e[?27;1n"
push "\e[?25n"
reply "\e[?20n"
set _vtfkeyl 1
push "\e[?25n"
reply "\e[?21n"
push "\e[?16n\e[?1n"
reply ""

# ANSI mode reports: set 1, reset 2; modes this terminal lacks report 0.
term vt220 24x80
set _vtc18out 0
push "\e[2$p\e[4$p\e[12$p\e[20$p"
reply "\e[2;2$y\e[4;2$y\e[12;1$y\e[20;2$y"
set _kdisable 1
set _vinsmode 1
set dupmode 1
set _vnlmode 1
push "\e[2$p\e[4$p\e[12$p\e[20$p"
reply "\e[2;1$y\e[4;1$y\e[12;2$y\e[20;1$y"
push "\e[3$p\e[10$p"
reply "\e[3;0$y\e[10;0$y"
push "\e[1$p\e[5$p\e[$p"
reply ""

# DEC mode reports.
term vt320 24x80
set MBMode 0
set _vtc18out 0
set _appcur 0
set mode132 0
set _vorigin 0
set _AMon 0
set _prformfd 0
set _prextent 0
set _cursmode 0
set _nrcsmode 0
set _appkey 0
push "\e[?1$p\e[?2$p\e[?3$p\e[?5$p\e[?6$p\e[?7$p"
reply "\e[?1;2$y\e[?2;1$y\e[?3;2$y\e[?5;2$y\e[?6;2$y\e[?7;2$y"
push "\e[?18$p\e[?19$p\e[?25$p\e[?42$p\e[?66$p"
reply "\e[?18;2$y\e[?19;2$y\e[?25;2$y\e[?42;2$y\e[?66;2$y"
set _appcur 1
set mode132 1
set _vorigin 4
set _AMon 1
set _prformfd 1
set _prextent 1
set _cursmode 1
set _nrcsmode 1
set _appkey 1
push "\e[?1$p\e[?3$p\e[?6$p\e[?7$p\e[?18$p\e[?19$p\e[?25$p\e[?42$p\e[?66$p"
reply "\e[?1;1$y\e[?3;1$y\e[?6;1$y\e[?7;1$y\e[?18;1$y\e[?19;1$y\e[?25;1$y\e[?42;1$y\e[?66;1$y"
push "\e[?4$p\e[?8$p\e[?67$p\e[?68$p"
reply "\e[?4;0$y\e[?8;0$y\e[?67;0$y\e[?68;0$y"
push "\e[?9$p\e[?1000$p\e[?$p"
reply ""
# Bracketed paste: set and reset by the host, reported, and off after a reset.
push "\e[?2004$p\e[?2004h\e[?2004$p"
reply "\e[?2004;2$y\e[?2004;1$y"
expect _bracketpaste 1
push "\e[?2004l"
expect _bracketpaste 0
push "\e[?2004h\ec"
expect _bracketpaste 0
# With 8-bit introducers.
set _vtc18out 1
push "\e[?7$p\e[4$p"
reply "\x9b?7;1$y\x9b4;2$y"

# A fresh terminal reports the text cursor shown (DECTCEM set) and ANSI
# mode (DECANM set); hiding the cursor is reported, and a reset shows it
# again.
term vt220 3x20
set MBMode 0
push "\e[?25$p\e[?2$p"
reply "\x9b?25;1$y\x9b?2;1$y"
push "\e[?25l\e[?25$p"
reply "\x9b?25;2$y"
push "\ec\e[?25$p"
reply "\x9b?25;1$y"
push "\e[?5h\e[?5$p\e[?5l\e[?5$p"
reply "\x9b?5;1$y\x9b?5;2$y"
