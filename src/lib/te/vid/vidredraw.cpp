// Repainting the display from the screen buffer, and text blink.
//
// A repaint walks the cells through the same road as received characters
// (attribute, EmOutChar, run buffer), so cells of one attribute on one line
// become one run and a repaint looks exactly like the output it replaces.
#include <cstring>

#include "em.h"
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

// Everything a repaint must leave as it found it: the emulation's
// attribute state and both cursors (a pending wrap included).
struct RepaintSave {
    EMSAVE attrs;
    int vdestline, vdestcol;
    unsigned char XNwrap;
    int yPOS, xPOS;
    unsigned char xnwrap;
};

void saveState(LPTE lpte, RepaintSave* s)
{
    attroff(lpte, &s->attrs);
    s->vdestline = lpte->vdestline;
    s->vdestcol = lpte->vdestcol;
    s->XNwrap = lpte->XNwrap;
    s->yPOS = lpte->yPOS;
    s->xPOS = lpte->xPOS;
    s->xnwrap = lpte->xnwrap;
}

void restoreState(LPTE lpte, RepaintSave* s)
{
    VidPos(lpte, s->yPOS, s->xPOS);
    lpte->xnwrap = s->xnwrap;
    lpte->vdestline = s->vdestline;
    lpte->vdestcol = s->vdestcol;
    lpte->XNwrap = s->XNwrap;
    attron(lpte, &s->attrs);
}

// The last column drawn on a line: `right`, the usable columns of a
// double-width line, and the line's cells.
int lastDrawn(LPTE lpte, int line, int right)
{
    int cols = lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax;
    if (LA_ISDOUBLE(static_cast<unsigned char>(vidLineAttrAt(lpte, line))))
        cols /= 2;
    int last = right < cols - 1 ? right : cols - 1;
    // Writing the bottom-right cell would have scrolled a terminal with
    // automatic margins and no deferred wrap: that cell is never drawn.
    if (lpte->AM && !lpte->XN && line == lpte->vlines - 1 && last == lpte->vcols - 1)
        --last;
    return last;
}

// The attribute a cell is drawn in: an embedded field attribute shows as a
// blank in the default attribute.
CHATTR drawAttr(LPTE lpte, CHATTR cell)
{
    return (cell & CA_EMBEDDED) ? EmGetDefaultAttr(lpte) : (cell & CA_ATTRMASK);
}

// Puts one cell through the road of received characters: continuing the
// current run when the display cursor is already there.
void drawCell(LPTE lpte, CHATTR cell, int line, int col)
{
    if (lpte->yPOS != line || lpte->xPOS != col || lpte->xnwrap)
        VidPos(lpte, line, col);
    CHATTR attr = drawAttr(lpte, cell);
    if (attr != lpte->_vcurattr)
        EmSetColorAndAttr(lpte, attr);
    EmOutChar(lpte, (cell & CA_EMBEDDED) ? (attr | 0x20) : cell);
}

// A line drawn from its cells is mostly runs of the same cell (blanks
// above all). Right after a cell was drawn with nothing else between, the
// same cell again appends the same byte in the same font and attribute;
// a double-byte half (whose meaning depends on its neighbour) and a field
// attribute cell take the whole road.
bool canRepeat(LPTE lpte, CHATTR cell, int line, int col)
{
    return !(cell & CA_EMBEDDED) && !(lpte->MBMode >= 2 && lpte->MBMode <= 4) && lpte->yPOS == line &&
           lpte->xPOS == col + 1 && !lpte->xnwrap && (cell & CA_ATTRMASK) == lpte->_vcurattr;
}

bool isBlank(CHATTR cell)
{
    CHATTR c = cell & CA_CHAR;
    return c == 0x20 || c == TCS_SPACE;
}

// After a clear, a plain blank in the clear colour is already on screen.
bool skipAfterClear(LPTE lpte, CHATTR cell)
{
    return (cell & CA_ATTRMASK) == lpte->_vcurattr && lpte->bColor == lpte->nLastClearColor && isBlank(cell) &&
           !(cell & (CA_REVERSE | CA_PROTECT | CA_UNDERLINE | CA_EMBEDDED)) && !lpte->erasemode;
}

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
    _vredraw(lpte, 0, 0, vidScreenLines(lpte) - 1, lpte->vcols - 1, 1);
}

void _vredraw(LPTE lpte, int top, int left, int bottom, int right, int clear)
{
    if (!lpte->outflag)
        return;
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, top, last);
    right = teclamp(right, 0, TE_MAXCOLS - 1);
    RepaintSave save;
    saveState(lpte, &save);
    if (clear) {
        VidClearEx(lpte);
        // Everything is drawn afresh: no line is left to draw later.
        vidClearDirty(lpte);
    } else {
        VidPos(lpte, 0, 0);
    }
    for (int line = top; line <= bottom; ++line) {
        const CHATTR* cells = lineCells(lpte, line);
        if (!cells)
            continue;
        int stop = lastDrawn(lpte, line, right);
        for (int col = line == top ? teclamp(left, 0, TE_MAXCOLS) : 0; col <= stop; ++col) {
            CHATTR cell = cells[col];
            if (clear && skipAfterClear(lpte, cell))
                continue;
            drawCell(lpte, cell, line, col);
        }
    }
    restoreState(lpte, &save);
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
    // The bottom-right cell is stored but, as everywhere, never drawn on a
    // terminal that would scroll when it is written.
    int drawn = lastDrawn(lpte, line, last);
    // The cells are drawn in their own attributes; the emulation's current
    // attribute is put back afterwards.
    CHATTR current = lpte->_vcurattr;
    for (int col = first; col <= last; ++col) {
        dst[col] = cells[col];
        if (lpte->outflag && col <= drawn)
            drawCell(lpte, cells[col], line, col);
    }
    if (lpte->_vcurattr != current)
        EmSetColorAndAttr(lpte, current);
    VidPos(lpte, lpte->vdestline, lpte->vdestcol);
}

void _vrechar(LPTE lpte, CHATTR cell, int line, int column)
{
    if (!lpte->outflag)
        return;
    CHATTR current = lpte->_vcurattr;
    drawCell(lpte, cell, teclamp(line, 0, vidScreenLines(lpte) - 1), teclamp(column, 0, TE_MAXCOLS - 1));
    if (lpte->_vcurattr != current)
        EmSetColorAndAttr(lpte, current);
}

void vidRealise(LPTE lpte)
{
    if (!lpte->outflag)
        return;
    ttflush(lpte);
    if (!vidDeferring(lpte))
        return;
    if (!vidDC(lpte)) {
        lpte->vpendscroll = 0;
        vidClearDirty(lpte);
        return;
    }
    cursoroff(lpte);
    vidScrollPending(lpte);
    uint32_t dirty[sizeof lpte->vdirty / sizeof lpte->vdirty[0]];
    memcpy(dirty, lpte->vdirty, sizeof dirty);
    vidClearDirty(lpte);
    RepaintSave save;
    saveState(lpte, &save);
    int lines = vidScreenLines(lpte);
    for (int line = 0; line < lines; ++line) {
        const CHATTR* cells = lineCells(lpte, line);
        if (!(dirty[line / 32] >> (line % 32) & 1u) || !cells)
            continue;
        int stop = lastDrawn(lpte, line, lpte->vcols - 1);
        bool repeat = false;
        for (int col = 0; col <= stop; ++col) {
            CHATTR cell = cells[col];
            if (repeat && cell == cells[col - 1] && vidRepeatChar(lpte))
                continue;
            drawCell(lpte, cell, line, col);
            repeat = canRepeat(lpte, cell, line, col);
        }
    }
    restoreState(lpte, &save);
    // Putting the display cursor back on the bottom line may have started
    // a batch of its own.
    ttflush(lpte);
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

void EmDrawBlink(LPTE lpte, int top, int left, int bottom, int right, int cycle)
{
    if (!lpte->outflag)
        return;
    // Blinking cells are drawn over what is on the screen, which must be
    // current first (a line drawn later from its cells would lose the blink).
    vidRealise(lpte);
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, top, last);
    right = teclamp(right, 0, TE_MAXCOLS - 1);
    bool saved = false;
    bool caret = lpte->cursoron;
    RepaintSave save;
    for (int line = top; line <= bottom; ++line) {
        const CHATTR* cells = lineCells(lpte, line);
        if (!cells)
            continue;
        int stop = lastDrawn(lpte, line, right);
        for (int col = line == top ? teclamp(left, 0, TE_MAXCOLS) : 0; col <= stop; ++col) {
            CHATTR cell = cells[col];
            if (!cell || !blinks(lpte, cell))
                continue;
            if (!saved) {
                saveState(lpte, &save);
                saved = true;
            }
            drawCell(lpte, EmGetBlinkAttr(lpte, cell, cycle), line, col);
        }
    }
    if (!saved)
        return;
    restoreState(lpte, &save);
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
