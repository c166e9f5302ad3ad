# IBM 3151 sending the screen to the host: page (ESC 8), line (ESC SP 8)
# and message (ESC ! 8). The host may read the screen only in block mode,
# or when the session allows screen reading; then the text goes without
# the closing turnaround character.

# Refused by default: nothing is sent, nothing moves. The 3101 refuses
# even when the session allows reading.
term ibm3151 5x10
push "ab\e8\e 8\e!8"
reply ""
row 0 "ab"
cursor 0 2
term ibm3101 5x10
set m_bAllowScreenRead 1
push "ab\e8"
reply ""
row 0 "ab"
# On the 3101 ESC SP 8 drops the 8; ESC ! is a command of its own and the
# 8 after it is text.
push "\e 8\e!8"
reply ""
row 0 "ab8"

# Allowed outside field mode. A page is every line in full, each ended by
# RS (the turnaround is CR); a line send is the lines above the cursor and
# the cursor line up to the cursor; a message send is the cursor line, and
# nothing for a blank line.
term ibm3151 3x10
set m_bAllowScreenRead 1
push "ab\r\ncd"
push "\e8"
reply "ab        \x1ecd        \x1e          \x1e"
cursor 1 2
push "\e 8"
reply "ab        \x1ecd\x1e"
push "\e!8"
reply "cd        "
push "\eY\x22\x20\e!8"
reply ""

# The mark (ESC E) is sent as a space; a line send leaves out the lines up
# to the mark's line, and sends nothing with the mark at the cursor.
push "\eY\x20\x25\eE"
row 0 "ab   >"
push "\eY\x21\x22\e 8"
reply "cd\x1e"
push "\e8"
reply "ab        \x1ecd        \x1e          \x1e"
push "\eY\x20\x20\e!8"
reply "ab        "
push "\eY\x20\x25\e 8"
reply ""

# Another turnaround character: lines end with CR LF, or with CR alone
# when line feeds are added to received CRs.
term ibm3151 3x10
set m_bAllowScreenRead 1
push "ab\r\ncd"
set turnchar 4
push "\e8"
reply "ab        \r\ncd        \r\n          \r\n"
set addlf 1
push "\e 8"
reply "ab        \rcd\r"
# A send ends buffer-address mode; the cursor line is the real one.
push "\eX\x22\x22\e!8"
reply "cd        "
expect _vtmpint 0
cursor 1 2

# The attribute sent before a field: ESC 3, 0x20 with bit 0 reverse, 1
# underline, 2 blink, 3 bold, 4 non-display, then 0x40.
term ibm3151 5x20
set m_bAllowScreenRead 1
push "\e3Ha\e3Bb\e3Dc\e3Pd\e3Ae\e!8"
reply "\e3(@a\e3\"@b\e3$@c\e30@d\e3!@e          "

# Block mode with fields: protected cells are left out, an attribute
# (ESC 3, attribute byte, @) goes before each unprotected field, no line
# ends, the turnaround at the end. The screen: a protected label and a
# reverse field on line 0 running over line 1, a protected label and a
# plain field on line 2 running to the end of the screen.
term ibm3151 4x10
set sblockmode 1
reset
resize 4x10
expect _blokmode 1
push "\eHxName:xBob0123456789xTelx5551 xyz"
push "\eH\e3 B\eY\x20\x26\e3!@\eY\x22\x20\e3 B\eY\x22\x24\e3 @"
row 0 " Name: Bob"
row 1 "0123456789"
row 2 " Tel 5551"
row 3 "xyz"
attrs 0 "1pe 5p 1rpe 3r"
attrs 1 "10r"
attrs 2 "1pe 3p 1pe 5-"
attrs 3 "10-"
paintcheck
# A page: every field from the first one on; the cursor stays.
push "\eY\x21\x24\e8"
reply "\e3!@Bob0123456789\e3 @5551 xyz       \r"
cursor 1 4
# A line send: the fields up to the cursor line, whole lines.
push "\e 8"
reply "\e3!@Bob0123456789\r"
push "\eY\x20\x28\e 8"
reply "\e3!@Bob\r"
cursor 0 8
# A message: the unprotected cells of the cursor line, each field with
# its attribute; a line without one sends only the turnaround.
push "\e!8"
reply "\e3!@Bob\r"
push "\eY\x21\x24\e!8"
reply "\e3!@0123456789\r"
push "\eY\x22\x24\e!8"
reply "\e3 @5551 \r"
push "\eY\x23\x24\e!8"
reply "\e3 @xyz       \r"
# With a mark the line send starts at the line after it; with the mark at
# the cursor nothing at all is sent.
push "\eY\x21\x22\eE"
cursor 1 3
push "\eY\x23\x22\e 8"
reply "\e3 @5551 xyz       \r"
push "\e8"
reply "\e3!@Bob01 3456789\e3 @5551 xyz       \r"
push "\eY\x21\x22\e 8"
reply ""
# A mark below the cursor: the line send runs from the line after the mark
# to the end of the screen, then from line 0 to the cursor line.
push "\eY\x20\x24\e 8"
reply "\e3 @5551 xyz       \e3!@Bob\r"

# Block mode with every cell protected: only the turnaround.
term ibm3151 4x10
set sblockmode 1
reset
resize 4x10
push "\eHab\eH\e3 B\e8"
reply "\r"
push "\e!8"
reply "\r"

# Block mode without attribute cells: protect mode makes it a field send,
# the whole screen is one plain field.
term ibm3151 3x10
set sblockmode 1
reset
resize 3x10
push "\eHab\eY\x21\x20cd\e8"
reply "\e3 @ab        cd                  \r"
push "\eY\x20\x20\e!8"
reply "ab        \r"

# Field mode allowed outside block mode: the same text without the
# turnaround.
term ibm3151 4x10
set m_bAllowScreenRead 1
push "\eHxName:xBob0123456789xTelx5551 xyz"
push "\eH\e3 B\eY\x20\x26\e3!@\eY\x22\x20\e3 B\eY\x22\x24\e3 @"
push "\eY\x21\x24\e8"
reply "\e3!@Bob0123456789\e3 @5551 xyz       "
push "\e 8"
reply "\e3!@Bob0123456789"
push "\e!8"
reply "\e3!@0123456789"
