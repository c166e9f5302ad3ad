# UTF-8 input (MBMode 1, the default of a session) on the ANSI/VT types.

# E2 82 AC, the euro sign, is one character in one cell.
term vt100 5x20
push "\xe2\x82\xac!"
row 0 "\xe2\x82\xac!"
cursor 0 2
paintcheck
term vt220 5x20
push "\xe2\x82\xac"
row 0 "\xe2\x82\xac"

# Two-byte characters.
term vt100 5x20
push "caf\xc3\xa9 \xc3\xbcber"
row 0 "caf\xc3\xa9 \xc3\xbcber"
cursor 0 9

# A four-byte character (an emoji) shows "?" in one cell.
term vt100 5x20
push "a\xf0\x9f\x98\x80b"
row 0 "a?b"
cursor 0 3

# None of its bytes is taken for a control: on a type that recognises the
# 8-bit controls, 0x9F and 0x98 and 0x80 inside it start nothing.
term vt220 5x20
push "\xf0\x9f\x98\x803CX"
row 0 "?3CX"
expect _emstate 0
term vt220 5x20
push "\xe2\x9b\x903CX"
cursor 0 4
expect _emstate 0
expect _vtdcson 0

# U+009B encoded in UTF-8 is a character, not CSI.
term vt220 5x20
push "\xc2\x9b3CX"
row 0 "?3CX"

# A lone 0x9B is not CSI either: it is an invalid byte.
term vt320 5x20
push "\x9b3CX"
row 0 "?3CX"

# Invalid bytes show "?": a continuation byte out of place, the overlong
# leads C0 and C1, the bytes F5-FF.
term vt100 5x20
push "a\x80b\xbfc\xc0\x80d\xf5\xffe"
row 0 "a?b?c??d??e"

# A sequence cut short by a 7-bit byte is one "?", and the byte follows.
term vt100 5x20
push "\xe2\x82A"
row 0 "?A"
term vt100 5x20
push "\xf0\x9f\x98\r\n"
row 0 "?"
cursor 1 0

# ...and ESC starts its sequence after it.
term vt220 5x20
push "\xe2\e[2CX"
row 0 "?  X"

# A lead byte in the middle of a sequence: the broken one is "?", the new
# one decodes.
term vt100 5x20
push "\xe2\xc3\xa9"
row 0 "?\xc3\xa9"
term vt100 5x20
push "\xf0\x9f\xe2\x82\xac"
row 0 "?\xe2\x82\xac"

# Overlong forms and surrogates are one "?" each.
term vt100 5x20
push "\xe0\x80\xaf|\xed\xa0\x80|\xf4\x90\x80\x80|"
row 0 "?|?|?|"

# A decoded character inside a control sequence abandons it; the bytes
# after it are text.
term vt100 5x20
push "\e[2\xc3\xa9CX"
row 0 "CX"
expect _emstate 0

# A decoded character is always a character, even where its TCS code's low
# byte equals a control's: the section sign (TCS 533) and e acute (TCS 642)
# show on every type, 8-bit controls recognised or not.
term vt100 5x20
push "a\xc2\xa7b"
row 0 "a\xc2\xa7b"
cursor 0 3
term vt220 5x20
push "a\xc3\xa9b\xc2\xa7"
row 0 "a\xc3\xa9b\xc2\xa7"
cursor 0 4
term linux 5x20
push "caf\xc3\xa9|\xe2\x86\x93|"
row 0 "caf\xc3\xa9|\xe2\x86\x93|"
cursor 0 7
term vt220-7 5x20
push "a\xc3\xa9b"
row 0 "a\xc3\xa9b"
term scoansi 5x20
push "a\xc3\xa9b"
row 0 "a\xc3\xa9b"

# Split across reads, a character still decodes (the bytewise replay of
# every case covers this too).
term vt100 5x20
push "\xe2"
push "\x82"
push "\xac"
row 0 "\xe2\x82\xac"

# A reset between the bytes of a character leaves the decoder idle.
term vt100 5x20
push "\xe2\x82"
reset
push "\e[Hx"
row 0 "x"

# MBMode 0: every byte is a character of the host code page (437 here).
term vt100 5x20
set MBMode 0
push "\xe2\x82\xac"
row 0 "\xce\x93\xc3\xa9\xc2\xbc"
cursor 0 3

# A parity bit is stripped before decoding: it is no part of a character.
term vt100 5x20
set _vmaskpar 1
push "\xc1\xe2\x82\xac"
row 0 "Ab,"
