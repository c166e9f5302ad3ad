# ANSI modes (SM/RM) and DEC private modes (DECSET/DECRST): the list rule
# (parameters in order up to the first 0 or missing one) and each mode.

# CSI 0 ; 4 h changes nothing; CSI 4 ; 0 ; 20 h sets insert mode only.
term vt220 24x80
push "\e[0;4h"
expect _vinsmode 0
push "\e[4;0;20h"
expect _vinsmode 1
expect _vnlmode 0
push "\e[;4l"
expect _vinsmode 1
push "\e[20;4l"
expect _vinsmode 0

# IRM: characters are inserted, the end of the line is lost.
term vt220 3x10
push "abcdefghij\r\e[4hXY\e[4lZ"
row 0 "XYZbcdefgh"
cursor 0 3
paintcheck

# LNM: LF, VT and FF also return the carriage.
term vt220 5x10
push "\e[20hab\ncd\x0bef\x0cgh"
row 0 "ab"
row 1 "cd"
row 2 "ef"
row 3 "gh"
push "\e[20l\nX"
row 4 "  X"

# SRM: reset means local echo; KAM only records the lock.
term vt220 24x80
push "\e[12l"
expect dupmode 1
push "\e[12h"
expect dupmode 0
push "\e[2h"
expect _kdisable 1
push "\e[2l"
expect _kdisable 0

# DEC modes: the keypad and cursor key modes.
term vt220 24x80
push "\e[?1h"
expect _appcur 1
push "\e[?66h"
expect _appkey 1
push "\e[?1;66l"
expect _appcur 0
expect _appkey 0
push "\e[?0;1h"
expect _appcur 0
push "\e[?1;0;66h"
expect _appcur 1
expect _appkey 0

# DECAWM off: text at the last column overwrites it.
term vt220 3x10
push "\e[?7l0123456789AB"
row 0 "012345678B"
row 1 ""
cursor 0 9
push "\e[?7h\rabcdefghijk"
row 0 "abcdefghij"
row 1 "k"
paintcheck

# DECSCNM: the whole screen in reverse video.
term vt220 5x10
push "text\e[?5h"
expect _revvideo 1
paintcheck
push "\e[?5l"
expect _revvideo 0
paintcheck

# DECTCEM: the caret off and on.
term vt220 24x80
push "\e[?25l"
expect _cursmode 0
push "\e[?25h"
expect _cursmode 1

# The printer modes DECPFF and DECPEX.
term vt220 24x80
push "\e[?18l\e[?19l"
expect _prformfd 0
expect _prextent 0
push "\e[?18;19h"
expect _prformfd 1
expect _prextent 1

# DECNRCM puts the default national set into G0, and takes it out.
term vt220 24x80
set defcset 3
push "\e[?42h"
expect _nrcsmode 1
expect G0 3
push "\e[?42l"
expect _nrcsmode 0
expect G0 0

# DECCOLM: 132 columns and back, the screen cleared each time.
term vt220 24x80
push "abc\e[?3h"
expect vcols 132
row 0 ""
push "\e[1;132HZ"
cursor 0 131
push "\e[?3l"
expect vcols 80
row 0 ""

# DECANM reset enters VT52 mode; setting it does nothing.
term vt220 24x80
push "\e[?2h"
expect _vemode 4
push "\e[?2l"
expect _vemode 32
expect _vt200mode 0
expect _vtc18out 0

# A full reset (RIS, DECSTR) returns the modes to the type's values, shows
# the caret again and takes the screen out of reverse video.
term vt220 5x10
push "text\e[4h\e[20h\e[?1h\e[?5h\e[?25l\e[?7l\e[3;4r\e[?6h\e=\ec"
expect _vinsmode 0
expect _vnlmode 0
expect _appcur 0
expect _appkey 0
expect _revvideo 0
expect _cursmode 1
expect _AMon 1
expect _vscregion 0
expect _vorigin 0
expect _vt200mode 2
row 0 ""
cursor 0 0
paintcheck
push "text\e[4h\e[?5h\e[!p"
expect _vinsmode 0
expect _revvideo 0
row 0 ""
paintcheck
