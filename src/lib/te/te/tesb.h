// Scrollback, resizing and 132 columns.
//
// Lines that scroll off the top of page 0 go into the scrollback ring, which
// the view can scroll back through without disturbing the live screen. A
// size change re-wraps page 0 and the scrollback to the new width: lines
// joined by an automatic wrap (`LA_WRAPPED`) are one logical line. After the
// first size change the scrollback cells and page 0's screen are one block:
// `sblinemax` lines of scrollback directly followed by the screen.
//
// A size change is all or nothing per page: the new block is allocated
// before anything is touched, and a page whose block cannot be allocated
// keeps its old block and size.
#pragma once

#include "te/te.h"

// Copy screen line `line` into the ring as the newest stored line.
void sbaddline(LPTE lpte, int line);
// Show the screen scrolled back by n lines; 0 returns to the live screen.
void sbdisplay(LPTE lpte, int n);
// Rotate line pointers like vsline without blanking the freed line, and
// scroll the display region.
void sbvsline(LPTE lpte, int from, int to);

// Change the screen size; `lines` counts the status line when there is one.
// Result 0, or -1 when a block could not be allocated (that page keeps its
// old block and the whole screen keeps its old size).
int vsetsize(LPTE lpte, int lines, int columns, int force);

// `vstatus` = status, `Lines` = lines (at most 250), `Cols` = columns (at
// most 132), then fit the display to the last client size.
void vidsetlog(LPTE lpte, int lines, int columns, int status);

// Switch between 80 (flag 0) and 132 (flag 1) columns; flag bit 0x100 keeps
// the screen instead of clearing it.
void set132col(LPTE lpte, int flag);

// Status line: 0 show and clear it; 1 show it, save the cursor and move to
// the column on it; 2 return to the saved cursor; 3 remove it. Result 0, or
// 1 when no status line could be made (the screen already has the most
// lines, memory ran out, or display output is off).
int vidstatline(LPTE lpte, int operation, int column);
