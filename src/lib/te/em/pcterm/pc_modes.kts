# PC terminal: monitor mode, printing and keys.

# Monitor mode (ESC U): controls are shown as characters (code page 437
# glyphs here) instead of acting; ESC and the next byte are shown too,
# except ESC u and ESC X, which end monitor mode and show nothing.
term pcterm 5x20
push "\eU"
expect _vmonitor 1
push "a\a\rb"
row 0 "a•♪b"
cursor 0 4
push "\e\x01c\e\ed"
row 0 "a•♪b←☺c←←d"
expect _vmonitor 1
expect _emstate 0
push "\euX"
expect _vmonitor 0
row 0 "a•♪b←☺c←←dX"
push "\r\eUe\eXf\a"
expect _vmonitor 0
row 0 "ef♪b←☺c←←dX"
cursor 0 2
paintcheck
# A sequence in monitor mode is shown, not obeyed.
term pcterm 5x20
push "\eU\eG4x\e=\x20\x20"
row 0 "←G4x←= "
attrs 0 "20-"

# Print screen (ESC P, ESC L) sends the print-screen byte afterwards when
# ESC p has set one (none after a reset).
term pcterm 5x10
push "\eP\eL"
reply ""
push "\ep\r\eP"
expect _prtchar 13
reply "\r"
push "\eL"
reply "\r"

# The printer controller (ESC 0x60) prints what follows without showing it,
# until DC4. ESC is printed with the next byte, so ESC DC4 does not end it
# (nor does ESC B).
term pcterm 5x20
push "\e`"
expect _ptype 1
push "hidden\eGx\eB\e\x14still\x14shown"
expect _ptype 0
row 0 "shown"
attrs 0 "20-"

# Copy print (ESC 0x40) prints and shows; sequences act on the screen as
# usual. ESC A and ESC a do not end it.
term pcterm 5x20
push "\e\x40"
expect _ptype 1
push "ab\eG4cd\eA\ea\x14ef"
expect _ptype 0
row 0 "abcdef"
attrs 0 "2- 4r 14-"

# Keys: the special keys send the Wyse 60 strings, the others the
# framework's; a special key without a string sends nothing at all, and a
# typed character is left to the keyboard path.
term pcterm 5x20
key 256 "\x01@\r"
key 271 "\x01O\r"
key 276 "\x0b"
key 277 "\n"
key 278 "\x0c"
key 279 "\b"
key 280 "\x1e"
key 295 "\eK"
key 296 "\eJ"
key 298 "\eT"
key 300 "\eq"
key 301 "\eW"
key 319 "\b"
key 281 "0"
key 275 ""
key 65 none
