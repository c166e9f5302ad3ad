# Wyse 50 family: the five terminal types and what a reset gives them.

# Each type has its own mode bit; all ask for 24 lines.
term adm1 24x80
expect _vemode 1
expect teflags 0x0a
expect teloaded 17
expect _blokmode 0
expect _protect 0
expect _prtchar 256
term tvi912 24x80
expect _vemode 2
expect teflags 0x0a
expect teloaded 16
expect _blokmode 0
expect _protect 0
expect _prtchar 256
term tvi925 24x80
expect _vemode 4
expect teflags 0x0a
expect teloaded 15
expect _blokmode 0
expect _protect 0
expect _prtchar 256
term tvi950 24x80
expect _vemode 8
expect teflags 0x0a
expect teloaded 13
expect _blokmode 0
expect _protect 0
expect _prtchar 256
term wyse50 24x80
expect _vemode 16
expect teflags 0x0a
expect teloaded 14
expect _blokmode 0
expect _protect 0
expect _prtchar 256

# A session that starts in block mode: block, no-scroll and protect mode
# after every reset, except on adm1.
term tvi912 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term tvi925 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term tvi950 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term wyse50 24x80
set sblockmode 1
reset
expect _blokmode 1
expect _vnoscroll 1
expect _protect 1
term adm1 24x80
set sblockmode 1
reset
expect _blokmode 0
expect _protect 0

# A reset puts the parser back to its ground state and graphics off.
term wyse50 24x80
push "\eH\x02\e=\x25"
reset
expect _emstate 0
expect _vcharset 0
expect vlines 24
push "\x1e0"
row 0 "0"
