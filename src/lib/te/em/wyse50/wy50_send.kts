# Wyse 50 family: sending the screen to the host (line, page, message,
# character). The host may read the screen only in block mode, or when the
# session allows screen reading.

# Conversation mode without permission: every read request is refused;
# nothing is sent and the cursor stays.
term wyse50 5x10
push "ab\e4\e5\e6\e7\eS\es\eM"
reply ""
cursor 0 2
term tvi912 5x10
push "ab\e4\e5\e6\e7\eS\es\eM"
reply ""
cursor 0 2
term adm1 5x10
push "ab\e6\e7\es"
reply ""
cursor 0 2

# ESC 5 in block and protect mode: the page up to the cursor, FS for each
# protected run, US after every full line, the turnaround CR at the end;
# the cursor stays.
term wyse50 5x10
push "ab\e)PQ\e(cd\r\nxy\e=\x22\x23\e&\eB"
push "\e5"
reply "ab\x1ccd    \x1fxy        \x1f   \r"
cursor 2 3
# ESC 7 sends the protected cells too, bracketed by ESC ) and ESC (.
push "\e7"
reply "ab\e)PQ\e(cd    \x1fxy        \x1f   \r"
cursor 2 3
# ESC 6 and ESC 4: the cursor line up to the cursor, then CR.
push "\e=\x20\x27\e6"
reply "ab\e)PQ\e(cd \r"
push "\e4"
reply "ab\x1ccd \r"
cursor 0 7
# ESC s and ESC S: the message, to the last line; without an end-of-message
# mark the cursor goes home and the turnaround follows.
push "\es"
reply "ab\e)PQ\e(cd    \x1fxy        \x1f          \x1f          \x1f          \x1f\r"
cursor 0 0
push "\eS"
reply "ab\x1ccd    \x1fxy        \x1f          \x1f          \x1f          \x1f\r"

# Protect mode off: protected cells are plain text; after a page or a line
# the cursor goes to column 0 of the next line.
term tvi925 5x10
push "ab\e)PQ\e(cd\r\nxy\eB\e5"
reply "abPQcd    \x1fxy\r"
cursor 2 0
push "\e=\x20\x23\e6"
reply "abP\r"
cursor 1 0
push "\e=\x20\x23\e4"
reply "abP\r"
term tvi950 5x10
push "ab\eB\e7"
reply "ab\r"
cursor 1 0

# The turnaround byte is the configured one.
term tvi912 5x10
set turnchar 3
push "ab\eB\e5"
reply "ab\x03"
push "\es"
reply "ab        \x1f          \x1f          \x1f          \x1f          \x1f\x03"

# Attribute cells are sent as ESC G and their code (1 invisible, 2 blink,
# 4 reverse, 8 underline).
term tvi925 5x10
push "\eG4a\eG<b\eG1c\eG0\eB\e6"
reply "\eG4a\eG<b\eG1c\eG0\r"
term tvi912 5x10
push "\ej\b\el\eB\e6"
reply "\eG<\r"

# ESC M sends the character at the cursor.
term adm1 5x10
push "Q\b\eD\eM"
reply "Q"
cursor 0 0

# The TVI D mode counts as block mode.
term tvi950 5x10
push "ab\eD\eM"
reply " "
push "\e6"
reply "ab\r"

# A session that allows screen reading answers in conversation mode too,
# without the turnaround.
term wyse50 5x10
set m_bAllowScreenRead 1
push "ab\r\ncd\e5"
reply "ab        \x1fcd"
cursor 2 0
push "\e=\x21\x22\e6"
reply "cd"
cursor 2 0
push "\es"
reply "ab        \x1fcd        \x1f          \x1f          \x1f          \x1f"
push "\e=\x21\x20\eM"
reply "c"
term tvi912 5x10
set m_bAllowScreenRead 1
push "xy\e7"
reply "xy"
# In block mode the turnaround comes back.
push "\eB\e7"
reply "xy        \x1f\r"
