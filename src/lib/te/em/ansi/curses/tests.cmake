# Curses programs on a pseudo-terminal, screens compared with libvterm.
