# PC terminal: attributes. ESC G x sets the attribute of the characters
# that follow; no screen cell holds an attribute of its own.

# ESC G 4 then "AB": "AB" in reverse video, with no attribute cell before
# it; ESC G 3 makes what follows invisible, without blinking.
term pcterm 5x20
push "\eG4AB\eG0C\eG3DE\eG0F"
row 0 "ABC  F"
attrs 0 "2r 1- 2i 15-"
cursor 0 6
paintcheck

# The whole table: the bits of the byte are 1 invisible, 2 blink, 4
# reverse, 8 underline, and the row "p"-DEL adds bold; "3" alone is
# invisible without the blink.
term pcterm 2x20
push "\eG x\eG0x\eG1x\eG2x\eG3x\eG4x\eG5x\eG6x\eG7x"
push "\eG8x\eG9x\eG:x\eG;x\eG<x\eG=x\eG>x\eG?x\r\n"
push "\eGpx\eGqx\eGrx\eGsx\eGtx\eGux\eGvx\eGwx"
push "\eGxx\eGyx\eGzx\eG{x\eG|x\eG}x\eG~x\eG\x7fx\eG0"
attrs 0 "2- 1i 1k 1i 1r 1ri 1kr 1kri 1u 1ui 1uk 1uki 1ur 1uri 1ukr 1ukri 3-"
attrs 1 "1b 1bi 1bk 1bki 1br 1bri 1bkr 1bkri 1bu 1bui 1buk 1buki 1bur 1buri 1bukr 1bukri 4-"
paintcheck

# A byte ESC G does not know is dropped and the attribute stays.
term pcterm 5x20
push "\eG4\eGAx\eG\x01y\eG\x80z"
row 0 "xyz"
attrs 0 "3r 17-"

# ESC ) and ESC ( write protected characters or not; ESC G changes only
# the look and keeps the protection.
term pcterm 5x20
push "\e)\eG4a\eG0b\e(c\eG8d"
attrs 0 "1rp 1p 1- 1u 16-"
paintcheck

# Clearing and erasing do not spread an attribute: the screen clears to
# plain blanks, an erase uses the current attribute.
term pcterm 5x20
push "\eG4abc\e*"
attrs 0 "20-"
push "xyz\eG0\r\eT"
attrs 0 "20-"
