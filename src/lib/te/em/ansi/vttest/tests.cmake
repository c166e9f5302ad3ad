# vttest on a pseudo-terminal against reviewed screens.
