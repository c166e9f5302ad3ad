// Screen editing: clearing, erasing, inserting and deleting characters and
// lines, and scrolling the screen or a region.
//
// Every operation changes the cells of the current page and keeps the
// display in step, by moving pixels or by redrawing the changed cells.
// Scrolling never copies cells: it rotates the line pointers of `_vscreen`
// (with the bytes of `vlattr`) and blanks the line that comes free. Protect
// mode (`_protect`) keeps `CA_PROTECT` cells from being erased and stops
// insertion and deletion at them; a selective erase (`erasemode`) keeps
// `CA_SELPROT` cells and the attributes of the cells it erases.
//
// Counts and positions from the host are bounded here: a count never costs
// more than the line or region it applies to, and a line or column outside
// the screen is clamped before it reaches the buffer.
#pragma once

#include "te/te.h"

// Clear the screen, keeping its lines in the scrollback.
void vclear(LPTE lpte);
// Clear the screen; `keep` non-zero first copies its lines into the
// scrollback (top to bottom).
void vclear2(LPTE lpte, int keep);

// Erase from the start of the line to the column, inclusive.
void vclrbol(LPTE lpte, int line, int column);
// Erase from the column to the end of the line.
void vclreol(LPTE lpte, int line, int column);
// Erase from the column to the end of the screen.
void vclreos(LPTE lpte, int line, int column);
// Erase count characters from the column in the current attribute (never
// beyond the line).
void verasech(LPTE lpte, int line, int column, int count);

// Delete count characters at the cursor; the rest of the line moves left.
void vdelete(LPTE lpte, int count);
// Insert one character at the cursor; the rest of the line moves right and
// the cursor moves right by `advance`.
void vinsert(LPTE lpte, int character, int advance);
// Insert count copies of the character at the cursor (the cursor stays);
// the count is bounded by the room to the end of the line.
void vinsertn(LPTE lpte, int character, int count);

// Insert a blank line at the line; the lines below move down, the last line
// is lost.
void viline(LPTE lpte, int line);
// Delete the line; the lines below move up, the bottom line becomes blank.
void vdline(LPTE lpte, int line);
// Insert / delete count lines at the line, bounded by the lines below it.
void vilines(LPTE lpte, int line, int count);
void vdlines(LPTE lpte, int line, int count);

// Rotate lines top..`vlines` - 1 up by one; with `display` the display
// follows.
void vuscroll(LPTE lpte, int top, int display);
// Rotate lines top..`vlines` - 1 down by one, with display.
void vdscroll(LPTE lpte, int top);
// Move line `from` to `to` in the line table (pointers and attributes),
// shifting the lines between by one towards `from`.
void vrotate(LPTE lpte, int from, int to);
// Remove line `from` and insert a blank line at `to`, moving the lines
// between (a region scrolls up when to > from, down when to < from).
void vsline(LPTE lpte, int from, int to);
// Scroll the lines top..bottom up (`vscrollup`) or down (`vscrolldown`) by
// count lines, bounded by the region's height.
void vscrollup(LPTE lpte, int top, int bottom, int count);
void vscrolldown(LPTE lpte, int top, int bottom, int count);

// Return a horizontally scrolled view to column 0 and repaint.
void scrleft(LPTE lpte);
