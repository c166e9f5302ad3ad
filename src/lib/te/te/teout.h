// Character output, cursor and wrapping: the road of one received byte from
// the data pump to the screen buffer and the video layer's run buffer.
//
// Two cursors exist. The buffer cursor (`vdestline`, `vdestcol`) belongs to
// the emulations; the display cursor (`yPOS`, `xPOS`, pixel `curloc`) is
// where the video layer draws the next character. The operations here move
// both; the drawing itself (run buffer, jump scroll, caret) is the video
// layer's (vid/vid.h).
#pragma once

#include "te/te.h"

// Hands one received byte to the installed emulation (copying it to an
// active capture first).
void ttyout(LPTE lpte, int byte);
// Hands `count` received bytes to the installed emulation: exactly what
// ttyout does for each in turn, with runs of plain text taken in one go
// where the emulation can (the data pump's entry).
void ttywrite(LPTE lpte, const unsigned char* bytes, size_t count);

// Sends one byte to the host, then waits `cdelay` milliseconds when set
// (scripted sends to slow hosts).
void dcomout(LPTE lpte, int byte);

// Shows one cell's character at the display cursor in the current physical
// attribute: picks the TCS code the cell stands for and gives it to
// VidOutChar.
void EmOutChar(LPTE lpte, CHATTR cell);

// Columns usable on the cursor line: half of `vcols` on a double-width line.
int fvcols(LPTE lpte);

// Display cursor to the buffer cursor; a pending deferred wrap is dropped.
void cgoto(LPTE lpte);

// Buffer and display cursor to (line, column), line relative to the origin.
// Both are clamped into the screen at both ends.
void cpos(LPTE lpte, int line, int column);

// Start of the next line, scrolling at the bottom: `newline_flag` 0 for an
// automatic wrap (marks the line left `LA_WRAPPED`), 1 for a line feed.
void dowrap(LPTE lpte, int newline_flag);

// Line feed within the scroll region.
void newline(LPTE lpte);

// Places one printable character at the buffer cursor by the rules every
// character-cell emulation shares: pending deferred wrap, the bottom-right
// cell of a scrolling terminal, insert mode, then the cursor advance with
// immediate or deferred wrap. `ch` is the received character; the
// emulation's `GetCharSet` maps it unless it is half of a double-byte
// character.
void EmPutChar(LPTE lpte, int ch);

// EmPutChar for each of `count` characters 0x20-0x7E whose character set
// maps them to themselves with the set number `setbits` (bits 8-11): what
// an emulation's bulk text comes to. Cells fitting on the line are stored
// and shown in one step; wraps, insert mode and the bottom-right cell go
// through EmPutChar.
void EmPutRun(LPTE lpte, const unsigned char* text, size_t count, CHATTR setbits);

// Clamps a host-supplied repeat count to 0..limit, so that an absurd count
// costs no more than a screenful.
int EmBoundCount(int count, int limit);

// v clamped into lo..hi (lo when the range is empty).
inline int teclamp(long long v, int lo, int hi)
{
    if (hi < lo)
        hi = lo;
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

// Lines of the line table in use: the screen lines and the status line.
inline int vscrlines(LPTE lpte)
{
    return teclamp(static_cast<long long>(lpte->vlines) + (lpte->vstatus ? 1 : 0), 1, TE_MAXLINES);
}

// Line attribute of a line, 0 for a line outside the table.
inline int vlineattr(LPTE lpte, int line)
{
    return line >= 0 && line < TE_MAXLINES ? lpte->vlattr[line] : 0;
}
