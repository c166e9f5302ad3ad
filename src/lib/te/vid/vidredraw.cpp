// Repainting the display from the screen buffer, and text blink.
//
// A repaint is damage like any other: the lines are marked and painted from
// their cells (vidpaint.cpp), so a repaint and the output it replaces give
// the same pixels by construction.
#include "em.h"
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

const CHATTR* lineCells(LPTE lpte, int line)
{
    return line >= 0 && line < TE_MAXLINES && lpte->_vcolmax > 0 ? lpte->_vscreen[line] : nullptr;
}

bool blinks(LPTE lpte, CHATTR cell)
{
    return (lpte->inuseCAT[CA_CATINDEX(cell)].pattr & PA_BLINK) && !(cell & CA_EMBEDDED);
}

} // namespace

void vredraw(LPTE lpte)
{
    if (!lpte->outflag)
        return;
    vidMarkAllPixels(lpte);
    vidRealise(lpte);
}

void _vredraw(LPTE lpte, int top, int, int bottom, int, int clear)
{
    if (!lpte->outflag)
        return;
    if (clear) {
        vredraw(lpte);
        return;
    }
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    vidMarkLines(lpte, top, teclamp(bottom, top, last));
}

void _vreline(LPTE lpte, const CHATTR* cells, int first, int last)
{
    int line = lpte->vdestline;
    LPCHATTR dst = line >= 0 && line < TE_MAXLINES ? lpte->_vscreen[line] : nullptr;
    if (!cells || !dst)
        return;
    int cols = lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax;
    first = teclamp(first, 0, cols - 1);
    last = teclamp(last, -1, cols - 1);
    for (int col = first; col <= last; ++col)
        dst[col] = cells[col];
    if (lpte->outflag)
        vidMarkLine(lpte, line);
    VidPos(lpte, lpte->vdestline, lpte->vdestcol);
}

void _vrechar(LPTE lpte, CHATTR, int line, int)
{
    if (lpte->outflag)
        vidMarkLine(lpte, teclamp(line, 0, vidScreenLines(lpte) - 1));
}

// ---- Blink ---------------------------------------------------------------------------

void vblink(LPTE lpte, int on)
{
    lpte->_blmode = on ? 1 : 0;
    if (on)
        EmStartBlink(lpte);
    else
        EmStopBlink(lpte);
}

void EmStartBlink(LPTE lpte)
{
    if (lpte->blinking)
        return;
    lpte->cycle = 0;
    lpte->blinking = 1;
}

void EmStopBlink(LPTE lpte)
{
    if (!lpte->blinking)
        return;
    // One last step into cycle 0 draws blinking cells in their normal look
    // (only while blink mode is still set; vblink(0) clears it first and
    // leaves the screen as it is).
    lpte->cycle = -1;
    EmBlink(lpte);
    lpte->blinking = 0;
}

void EmBlink(LPTE lpte)
{
    if (!lpte->_blmode)
        return;
    lpte->cycle = lpte->cycle < 0x3FFFFFFF ? lpte->cycle + 1 : 0;
    EmDrawBlink(lpte, 0, 0, vidScreenLines(lpte) - 1, lpte->vcols - 1, lpte->cycle);
}

void TimerCB(LPTE lpte)
{
    if (lpte && lpte->blinking)
        EmBlink(lpte);
}

void EmDrawBlink(LPTE lpte, int top, int left, int bottom, int right, int)
{
    if (!lpte->outflag)
        return;
    // The lines that hold blinking cells are painted again in the phase of
    // the blink cycle (vidpaint.cpp draws every cell in the current one).
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, top, last);
    right = teclamp(right, 0, TE_MAXCOLS - 1);
    int cols = lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax;
    bool any = false;
    for (int line = top; line <= bottom; ++line) {
        const CHATTR* cells = lineCells(lpte, line);
        if (!cells)
            continue;
        int stop = right < cols - 1 ? right : cols - 1;
        for (int col = line == top ? teclamp(left, 0, TE_MAXCOLS) : 0; col <= stop; ++col) {
            if (cells[col] && blinks(lpte, cells[col])) {
                vidMarkLine(lpte, line);
                any = true;
                break;
            }
        }
    }
    if (!any)
        return;
    bool caret = lpte->cursoron;
    vidRealise(lpte);
    if (caret)
        vidsync(lpte);
}

CHATTR EmGetBlinkAttr(LPTE lpte, CHATTR cell, int cycle)
{
    if (!(cycle & 1))
        return cell;
    CHATTR blink = lpte->BlinkAttr;
    if (blink & CA_BLINK)
        cell = (cell & ~CA_CHAR) | 0x20;
    return cell ^ (blink & 0xB00000u);
}
