# PC terminal: sending the screen to the host (ESC 4, 5, 6, 7, s, S) and
# the reports. The host may read the screen only in block mode, or when the
# session allows screen reading; outside block mode the text then goes out
# without the turnaround, so that it never runs as a command line.

# Conversation mode without permission: every read request is refused;
# nothing is sent and the cursor stays. Reports are always answered.
term pcterm 5x10
push "ab\e4\e5\e6\e7\eS\es"
reply ""
cursor 0 2
push "\e?\e[\eD"
reply "\x20\x22\r\x00a\x00a"

# Allowed by the session: the line up to the cursor (ESC 6), the page up
# to the cursor with US after each full line (ESC 7), the message to the
# end of the screen (ESC s), none with a turnaround. Outside protect mode
# a line or page send moves the cursor to the next line; a message
# without an end mark homes it.
term pcterm 5x10
set m_bAllowScreenRead 1
push "ab\e6"
reply "ab"
cursor 1 0
push "cd\e7"
reply "ab        \x1fcd"
cursor 2 0
push "\es"
reply "ab        \x1fcd        \x1f          \x1f          \x1f          \x1f"
cursor 0 0

# In protect mode the unprotected-only sends (ESC 4, 5, S) send FS for a
# run of protected cells, the others bracket it with ESC ) and ESC (; the
# cursor stays.
term pcterm 5x10
set m_bAllowScreenRead 1
push "ab\e)PQ\e(cd\e&\e4"
reply "ab\x1ccd"
cursor 0 6
push "\e6"
reply "ab\e)PQ\e(cd"
push "\e5"
reply "ab\x1ccd"
push "\e7"
reply "ab\e)PQ\e(cd"
cursor 0 6

# Block mode from the configuration: protect mode and no scrolling too,
# and every send ends in the turnaround (CR after a line, `turnchar`
# after a page or message).
term pcterm 5x10
set sblockmode 1
reset
expect _blokmode 1
expect _protect 1
expect _vnoscroll 1
# (The reset asked for 25 lines of 80 columns.)
expect vlines 25
resize 5x10
push "\e=\x20\x20"
push "ab\e)PQ\e(cd\e5"
reply "ab\x1ccd\r"
cursor 0 6
push "\e7"
reply "ab\e)PQ\e(cd\r"
push "\e4"
reply "ab\x1ccd\r"
push "\e6"
reply "ab\e)PQ\e(cd\r"
set turnchar 3
push "\eS"
reply "ab\x1ccd    \x1f          \x1f          \x1f          \x1f          \x1f\x03"
cursor 0 0
push "\es"
reply "ab\e)PQ\e(cd    \x1f          \x1f          \x1f          \x1f          \x1f\x03"

# ESC B and ESC C turn block mode on and off.
term pcterm 5x10
push "ab\eB"
expect _blokmode 1
push "\e6"
reply "ab\r"
cursor 1 0
push "xy\eC\e6\e7"
expect _blokmode 0
reply ""
cursor 1 2
