# SGR of the SCO consoles ("scoansi", "at386"), read as whole numbers, with
# their colour forms, and the SCO "=" sequences. Colour numbers of these
# forms are PC colour numbers; attrs shows foreground and background.

# The plain attributes; SGR 0 takes the attributes away, not the colours.
term scoansi 3x40
push "A\e[1mB\e[0;7mR\e[0;4mU\e[0;5mK\e[0;8mI\e[m"
attrs 0 "1-/0f 1b/ef 1r/0f 1u/0f 1k/0f 1i/0f 34-/0f"
paintcheck
term at386 3x40
push "A\e[1mB\e[0;7mR\e[0;4mU\e[0;5mK\e[0;8mI\e[m"
attrs 0 "1-/0f 1b/ef 1r/0f 1u/0f 1k/0f 1i/0f 34-/0f"

# ANSI colours work as on the VT types.
term scoansi 3x40
push "\e[1;31mX\e[0mY"
attrs 0 "1b/cf 1-/4f 38-/0f"

# SGR 2 ; f ; g on "scoansi": the colours of all text (bold text in the
# bright foreground); later parameters are ignored; SGR 0 keeps them.
term scoansi 3x40
push "\e[2;1;4;1mA\e[1mB\e[0mC"
attrs 0 "1-/14 1b/94 1-/14 37-/0f"
paintcheck
# "at386" has no such form: 2 is ignored, the rest are attributes.
term at386 3x40
push "\e[2;1;4mA"
attrs 0 "1bu/0f 39-/0f"

# SGR 7 on "scoansi": alone it is reverse video; first with one more
# parameter, the reverse foreground; with two more, reverse foreground and
# background. The sequence ends there.
term scoansi 3x40
push "\e[7mA\e[0m\e[7;2mB\e[7mC"
attrs 0 "1r/0f 1-/0f 1r/2f 37-/0f"
term scoansi 3x40
push "\e[7;1;2mA\e[7mB"
attrs 0 "1-/0f 1r/12 38-/0f"
# With three more parameters the 7 changes nothing and the rest go on: a
# bold, then the colour form.
term scoansi 3x40
push "\e[7;1;2;1mA\e[7mB"
attrs 0 "1b/90 1r/10 38-/0f"
# After other parameters a 7 is reverse video whatever follows.
term scoansi 3x40
push "\e[1;7;3mA"
attrs 0 "1br/0f 39-/0f"

# SGR 3 sets the blink mode and ends the sequence.
term scoansi 3x40
push "\e[3;0;1mA"
attrs 0 "40-/0f"

# SGR 10, 11, 12: the normal character set and the two alternate sets.
term scoansi 3x40
push "\e[11m"
expect GL 4
push "\e[12m"
expect GL 5
push "\e[10m"
expect GL 0

# The "=" sequences: plain and reverse colours by PC colour number.
term scoansi 3x40
push "\e[=4FA\e[=1GB\e[=2H\e[=3I\e[7mC\e[0mD"
attrs 0 "1-/4f 1-/41 1r/23 1-/41 36-/0f"
paintcheck
term at386 3x40
push "\e[=4F\e[=16G\e[=-1GA"
attrs 0 "1-/4f 39-/0f"

# CSI = n s: the scan-code keyboard.
term scoansi 3x40
push "\e[=1s"
expect kbtype 4
push "\e[=0s"
expect kbtype 0

# TBC on "scoansi" shows the character of a code instead.
term scoansi 3x40
push "\e[65g\e[66g\e[999g"
row 0 "AB"
cursor 0 2
term at386 3x40
push "\e[3g\e[65g\t"
row 0 ""
cursor 0 39

# The SCO consoles do not answer DA.
term scoansi 25x80
push "\e[c"
reply ""
term at386 25x80
push "\e[c\e[>c"
reply ""
