// Clearing and scrolling pixels, and the margins between the text area and
// the window edge.
//
// Scrolls move the pixels once (ScrollDC) and clear only the lines they
// uncover; clears reach the window edge when they touch the text area's
// edge, so no stale pixels survive in the margins.
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

// Every pixel operation first draws what the run buffer holds (it belongs
// under the change) and takes the caret off the surface.
bool beginOutput(LPTE lpte)
{
    if (!lpte->outflag)
        return false;
    ttflush(lpte);
    cursoroff(lpte);
    return vidDC(lpte) != nullptr;
}

// ... and works on pixels laid out as the screen is now, so a scroll still
// pending is carried out first.
bool beginPixels(LPTE lpte)
{
    if (!beginOutput(lpte))
        return false;
    vidScrollPending(lpte);
    return true;
}

// The colour clears use: the background of the current attribute in
// colour mode, the background brush otherwise.
COLORREF clearColour(LPTE lpte)
{
    if (lpte->teflags & TF_COLOR)
        return RGBMap[(lpte->_vcurattr >> 28) & 15];
    return lpte->hbr ? lpte->hbr->_color : lpte->bColor;
}

// Fills a cell-pixel rectangle, reaching the window edges where it touches
// the text area's edges.
void clearCells(LPTE lpte, PGL_RECT r, COLORREF colour)
{
    vidAdjustRect(lpte, &r, 1, 1);
    vidFillColour(lpte, &r, colour);
}

// The cell width of a display line (doubled on double-size lines).
int lineXChar(LPTE lpte, int line)
{
    int w = vidLineSize(vidLineAttrAt(lpte, line)) != LA_NORMAL ? 2 * lpte->xCharOrg : lpte->xCharOrg;
    return w > 0 ? w : 1;
}

int textRight(LPTE lpte)
{
    return lpte->WndRect.right > 0 ? lpte->WndRect.right : TE_MAXCOLS * 2 * lpte->xChar;
}

int textBottom(LPTE lpte)
{
    return lpte->WndRect.bottom > 0 ? lpte->WndRect.bottom : TE_MAXLINES * lpte->yChar;
}

void clearLines(LPTE lpte, int first, int last)
{
    if (last < first)
        return;
    PGL_RECT r{first * lpte->yChar, 0, (last + 1) * lpte->yChar, textRight(lpte)};
    clearCells(lpte, r, clearColour(lpte));
}

void clearArea(LPTE lpte, COLORREF colour)
{
    if (lpte->clipshown && !lpte->inpaint)
        vidClearSelection(lpte);
    VidPos(lpte, 0, 0);
    PGL_RECT r{0, 0, textBottom(lpte) + lpte->yOFF, textRight(lpte) + lpte->xOFF};
    clearCells(lpte, r, colour);
    lpte->nLastClearColor = colour;
    lpte->yPOS = lpte->xPOS = 0;
    lpte->recalc = 1;
}

} // namespace

// ---- Geometry ------------------------------------------------------------------------

void vidClientSize(LPTE lpte, int* width, int* height)
{
    PGL_RECT r{0, 0, 0, 0};
    if (lpte->hwnd)
        PGL_GetClientRect(lpte->hwnd, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

void vidTextArea(LPTE lpte, int* width, int* height)
{
    int w = 0, h = 0;
    vidClientSize(lpte, &w, &h);
    w -= lpte->offset.left + lpte->offset.right;
    h -= lpte->offset.top + lpte->offset.bottom;
    *width = w > 1 ? w : 1;
    *height = h > 1 ? h : 1;
}

int vidScreenLines(LPTE lpte)
{
    return teclamp(static_cast<long long>(lpte->vlines) + (lpte->vstatus ? 1 : 0), 1, TE_MAXLINES);
}

void vidAdjustRect(LPTE lpte, PGL_RECT* rect, int zeroX, int zeroY)
{
    if (!rect)
        return;
    const PGL_RECT o = *rect;
    int cw = 0, ch = 0;
    if (zeroX || zeroY)
        vidClientSize(lpte, &cw, &ch);
    rect->left += lpte->offset.left;
    rect->right += lpte->offset.left;
    rect->top += lpte->offset.top;
    rect->bottom += lpte->offset.top;
    if (zeroX) {
        if (o.left == 0)
            rect->left = 0;
        if (o.right >= lpte->WndRect.right)
            rect->right = cw;
    }
    if (zeroY) {
        if (o.top == 0)
            rect->top = 0;
        if (o.bottom >= lpte->WndRect.bottom)
            rect->bottom = ch;
    }
}

int vidAdjustY(LPTE lpte, int y)
{
    return y + lpte->offset.top;
}

// ---- Clears ---------------------------------------------------------------------------

void vidClrRect(LPTE lpte, const PGL_RECT* rect)
{
    if (!rect || !beginPixels(lpte))
        return;
    clearCells(lpte, *rect, clearColour(lpte));
}

void VidClear(LPTE lpte)
{
    // Every pixel of the text area is about to be cleared: moving them for
    // a scroll still pending first would be wasted.
    if (lpte->outflag)
        lpte->vpendscroll = 0;
    if (!beginPixels(lpte))
        return;
    clearArea(lpte, clearColour(lpte));
}

void VidClearEx(LPTE lpte)
{
    if (!beginPixels(lpte))
        return;
    // The colour of the bottom-right cell: what a terminal filled with the
    // host's last clear looks like, so a repaint can skip blank cells.
    CHATTR cell = 0;
    int line = lpte->vlines - 1, col = lpte->vcols - 1;
    if (line >= 0 && line < TE_MAXLINES && col >= 0 && col < lpte->_vcolmax && lpte->_vscreen[line])
        cell = lpte->_vscreen[line][col];
    COLORREF colour;
    if (lpte->teflags & TF_COLOR)
        colour = RGBMap[(cell & CA_REVERSE) ? (cell >> 24) & 15 : (cell >> 28) & 15];
    else
        colour = (cell & CA_REVERSE) ? lpte->fColor : lpte->bColor;
    clearArea(lpte, colour);
}

void VidClearEol(LPTE lpte, int line, int column)
{
    if (!beginPixels(lpte))
        return;
    line = teclamp(line, 0, vidScreenLines(lpte) - 1);
    column = teclamp(column, 0, TE_MAXCOLS);
    PGL_RECT r{line * lpte->yChar, column * lineXChar(lpte, line), (line + 1) * lpte->yChar, textRight(lpte)};
    clearCells(lpte, r, clearColour(lpte));
}

void VidClearEos(LPTE lpte, int line, int column)
{
    if (!beginPixels(lpte))
        return;
    line = teclamp(line, 0, vidScreenLines(lpte) - 1);
    VidClearEol(lpte, line, column);
    if (line + 1 < vidScreenLines(lpte)) {
        PGL_RECT r{(line + 1) * lpte->yChar, 0, textBottom(lpte), textRight(lpte)};
        clearCells(lpte, r, clearColour(lpte));
    }
    cgoto(lpte);
}

// ---- Scrolls ---------------------------------------------------------------------------

namespace {

// Moves the pixels of lines from..to by n lines (towards `to`) and clears
// the lines uncovered.
void scrollPixels(LPTE lpte, int n, int from, int to)
{
    int last = vidScreenLines(lpte) - 1;
    from = teclamp(from, 0, last);
    to = teclamp(to, 0, last);
    int lo = from < to ? from : to, hi = from < to ? to : from;
    // A count beyond the range only clears it: never more work than a screen.
    if (hi - lo + 1 <= n) {
        clearLines(lpte, lo, hi);
        return;
    }
    bool up = to > from;
    PGL_RECT area{lo * lpte->yChar, 0, (hi + 1) * lpte->yChar, textRight(lpte)};
    vidAdjustRect(lpte, &area, 1, 0);
    PGL_ScrollDC(vidDC(lpte), 0, up ? -n * lpte->yChar : n * lpte->yChar, &area);
    if (up)
        clearLines(lpte, hi - n + 1, hi);
    else
        clearLines(lpte, lo, lo + n - 1);
    PGL_RECT pending{0, 0, 0, 0};
    if (PGL_GetUpdateRect(lpte->hwnd, &pending) || (up && (hi + 1) * lpte->yChar > textBottom(lpte)))
        PGL_InvalidateRect(lpte->hwnd, nullptr);
}

} // namespace

void vidShiftDirty(LPTE lpte, int lo, int hi, int n, bool up)
{
    lo = teclamp(lo, 0, TE_MAXLINES - 1);
    hi = teclamp(hi, lo, TE_MAXLINES - 1);
    n = teclamp(n, 0, hi - lo + 1);
    if (up) {
        for (int line = lo; line <= hi; ++line)
            vidSetDirty(lpte, line, line + n > hi || vidLineDirty(lpte, line + n));
    } else {
        for (int line = hi; line >= lo; --line)
            vidSetDirty(lpte, line, line - n < lo || vidLineDirty(lpte, line - n));
    }
}

void vidScrollPending(LPTE lpte)
{
    int n = lpte->vpendscroll;
    if (n <= 0 || !lpte->outflag || !vidDC(lpte))
        return;
    lpte->vpendscroll = 0;
    scrollPixels(lpte, n, lpte->vpendtop, lpte->vpendbot);
}

namespace {

// Lines top..bottom scroll up by n. While the same lines keep scrolling the
// lines are only counted; a scroll of other lines first moves the pixels
// for the count so far.
void deferScroll(LPTE lpte, int top, int bottom, int n)
{
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, top, last);
    if (lpte->vpendscroll > 0 && (lpte->vpendtop != top || lpte->vpendbot != bottom))
        vidScrollPending(lpte);
    lpte->vpendtop = top;
    lpte->vpendbot = bottom;
    lpte->vpendscroll = teclamp(static_cast<long long>(lpte->vpendscroll) + n, 0, bottom - top + 1);
    vidShiftDirty(lpte, top, bottom, n, true);
}

// A scroll moves pixels that an update still pending would repaint at the
// old place, and a window whose lines do not fill it exactly is repainted
// whole.
void invalidateIfStale(LPTE lpte)
{
    PGL_RECT pending{0, 0, 0, 0};
    if (PGL_GetUpdateRect(lpte->hwnd, &pending) ||
        lpte->Lines * lpte->yChar != lpte->vdrect.bottom - lpte->vdrect.top)
        PGL_InvalidateRect(lpte->hwnd, nullptr);
}

} // namespace

void vidScrollUp(LPTE lpte, int n)
{
    if (!beginOutput(lpte) || n <= 0)
        return;
    deferScroll(lpte, 0, lpte->vlines - 1, n);
}

void _scroll(LPTE lpte, int n, int from, int to)
{
    if (!beginPixels(lpte) || n <= 0)
        return;
    if (vidDeferring(lpte)) {
        int last = vidScreenLines(lpte) - 1;
        int a = teclamp(from, 0, last), b = teclamp(to, 0, last);
        vidShiftDirty(lpte, a < b ? a : b, a < b ? b : a, n, b > a);
    }
    scrollPixels(lpte, n, from, to);
}

void VidInsLine(LPTE lpte, int line)
{
    _scroll(lpte, 1, lpte->vlines - 1, line);
}

void VidDelLine(LPTE lpte, int line)
{
    _scroll(lpte, 1, line, lpte->vlines - 1);
}

void VidScrollRegion(LPTE lpte, int top, int bottom)
{
    if (!beginPixels(lpte))
        return;
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, 0, last);
    if (top == bottom)
        clearLines(lpte, top, top);
    else
        _scroll(lpte, 1, top, bottom);
    invalidateIfStale(lpte);
}

void vidScrollLines(LPTE lpte, int from, int to)
{
    if (!beginOutput(lpte))
        return;
    int last = vidScreenLines(lpte) - 1;
    from = teclamp(from, 0, last);
    to = teclamp(to, 0, last);
    // Line feeds at the bottom of a scroll region (and deleted lines) come
    // in bursts like those at the bottom of the screen: counted the same way.
    if (from >= to) {
        VidScrollRegion(lpte, from, to);
        return;
    }
    deferScroll(lpte, from, to, 1);
    invalidateIfStale(lpte);
}
