# Key strings of "ansi", "scoansi" and "at386": the SCO console's 48
# function keys, the AT386 console's keys, and their editing keys. Neither
# SCO type has application modes.

# "ansi": F1-F10 as the SCO console, cursor keys and keypad as a VT100.
term ANSI
key F1 "\e[M"
key F4 "\e[P"
key F5 "\e[Q"
key F10 "\e[V"
key F11 "\e]W"
key SF1 none
key CF1 none
key HOME "\e[H"
key PGUP "\e[I"
key END "\e[F"
key PGDN "\e[G"
key FIVE "\e[E"
key INS "\e[L"
key DEL "\x7f"
key S-TAB "\e[Z"
key UP "\e[A"
key KP4 "4"
push "\e[?1h\e="
key UP "\eOA"
key KP4 "\eOt"
key KPENTER "\eOM"
key HOME "\e[H"

# "scoansi": F1-F12, Shift, Ctrl and Ctrl+Shift run through one table of
# 48 final bytes.
term SCOANSI
key F1 "\e[M"
key F5 "\e[Q"
key F11 "\e[W"
key F12 "\e[X"
key F13 none
key SF1 "\e[Y"
key SF2 "\e[Z"
key SF3 "\e[a"
key SF12 "\e[j"
key CF1 "\e[k"
key CF10 "\e[t"
key CF11 "\e[u"
key CF12 "\e[v"
key CSF1 "\e[w"
key CSF4 "\e[z"
key CSF5 "\e[@"
key CSF6 "\e[["
key CSF7 "\e[\\"
key CSF8 "\e[]"
key CSF9 "\e[^"
key CSF10 "\e[_"
key CSF11 "\e[`"
key CSF12 "\e[{"
key AF1 none
key HOME "\e[H"
key PGUP "\e[I"
key END "\e[F"
key PGDN "\e[G"
key FIVE "\e[E"
key INS "\e[L"
key DEL "\x7f"
key S-TAB "\e[Z"
# The console's one-byte codes for control combinations.
key C-ESC "\x80"
key C-ENTER "\x81"
key C-HOME "\x82"
key C-PGUP "\x83"
key C-END "\x85"
key C-PGDN "\x86"
key C-KP- "\x87"
key C-KP+ "\x88"
key C-LEFT "\x89"
key C-RIGHT "\x8a"
key C-UP none
# DECCKM and DECKPAM change nothing here.
push "\e[?1h\e="
key UP "\e[A"
key LEFT "\e[D"
key KP0 "0"
key KPENTER "\r"
set _appcur 1
set _appkey 1
key DOWN "\e[B"
key KP. "."

# "at386": Ctrl and Alt leave the function keys as they are, Shift and
# Ctrl+Shift give the second twelve.
term AT386
key F1 "\eOP"
key F3 "\eOR"
key CF3 "\eOR"
key AF3 "\eOR"
key F5 "\eOT"
key F10 "\eOY"
key F11 "\eOZ"
key F12 "\eOA"
key CF11 "\eOZ"
key AF12 "\eOA"
key SF1 "\eOp"
key SF11 "\eOz"
key SF12 "\eOa"
key CSF1 "\eOp"
key CSF12 "\eOa"
key F13 none
key HOME "\e[H"
key PGUP "\e[V"
key END "\e[Y"
key PGDN "\e[U"
key FIVE "\e[E"
key INS "\e[@"
key DEL "\x7f"
key S-TAB "\x1d"
key C-HOME none
# Alt with a letter, digit, minus or equals: ESC n and the key.
key ALTA "\ena"
key ALTQ "\enq"
key ALTZ "\enz"
key ALT1 "\en1"
key ALT9 "\en9"
key ALT0 "\en0"
key ALT- "\en-"
key ALT= "\en="
push "\e[?1h\e="
key UP "\e[A"
key KP8 "8"

# Backspace on these types as on every other.
term SCOANSI
set bsdel 0
key BS "\b"
key C-BS "\x7f"
term AT386
set bsdel 1
key BS "\x7f"
term ANSI
set bsdel 0
key BS "\b"
