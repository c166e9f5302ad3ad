# IBM 3101 and 3151 reports: the cursor position (ESC 5) and the 3101
# switch settings (ESC 6, ESC 7). They tell nothing of the screen's text
# and are always answered.

# ESC 5: ESC Y, line and column as 0x20 + the number, the turnaround.
term ibm3151-25 25x80
push "\eY\x24\x29\e5"
reply "\eY\x24\x29\r"
# With 132-column mode on (3151): ESC y, SP, the line, then the column as
# two bytes, 32s and the rest.
set mode132 1
push "\e5"
reply "\ey \x24\x20\x29\r"
push "\eY\x37\x66\e5"
reply "\ey \x37\x22\x26\r"
# The 3101 has only the short form.
term ibm3101 24x80
set mode132 1
push "\eY\x24\x29\e5"
reply "\eY\x24\x29\r"
# The turnaround is the configured one.
term ibm3151 24x80
set turnchar 4
push "\e5"
reply "\eY  \x04"
# In buffer-address mode the cursor is reported, not the buffer address.
term ibm3151 24x80
push "\eY\x23\x24\eX\x21\x21\e5"
reply "\eY\x23\x24\r"

# ESC 6 and ESC 7 (3101) report the switch byte: 0x48 (0x28 in block
# mode), 0x10 more with local echo, and 1, 2 or 3 for a turnaround of CR,
# EOT or DC3. ESC 6 sends 0x80 and the byte's high half; ESC 7 the byte
# and 0x2A, or 0x2B when the screen does not scroll.
term ibm3101 24x80
push "\e6"
reply "\e6\x80\x40\r"
push "\e7"
reply "\e7\x49\x2a\r"
set dupmode 1
push "\e6\e7"
reply "\e6\x80\x50\r\e7\x59\x2a\r"
set dupmode 0
set turnchar 4
push "\e7"
reply "\e7\x4a\x2a\x04"
set turnchar 0x13
push "\e7"
reply "\e7\x4b\x2a\x13"
set turnchar 3
push "\e7"
reply "\e7\x48\x2a\x03"
# Field mode stops scrolling.
set turnchar 13
push "\e3A\e7"
reply "\e7\x49\x2b\r"
term ibm3101 24x80
set sblockmode 1
reset
push "\e6\e7"
reply "\e6\x80\x20\r\e7\x29\x2b\r"
# The 3151 has no switch reports: the command bytes are dropped.
term ibm3151 24x80
push "\e6x\e7y"
reply ""
row 0 "xy"
