// Clearing and scrolling on the display side, and the margins between the
// text area and the window edge.
//
// Clears and scrolls only record damage (vidint.h): a clear marks its lines,
// a scroll is counted while the same block keeps scrolling the same way, and
// the pixels move once when the batch is painted (vidRealise).
#include <cstring>

#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

// ---- Geometry ------------------------------------------------------------------------

void vidClientSize(LPTE lpte, int* width, int* height)
{
    // With no window the rectangle stays all zero, so the reported client size is 0 by 0.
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
    // A status line adds one line to the text lines (24 plus status gives 25); the sum is widened
    // before clamping so a huge vlines cannot overflow.
    return teclamp(static_cast<long long>(lpte->vlines) + (lpte->vstatus ? 1 : 0), 1, TE_MAXLINES);
}

void vidAdjustRect(LPTE lpte, PGL_RECT* rect, int zeroX, int zeroY)
{
    if (!rect)
        return;
    // The unshifted copy is what the edge tests use, since WndRect is in text-area coordinates,
    // not window ones.
    const PGL_RECT o = *rect;
    int cw = 0, ch = 0;
    if (zeroX || zeroY)
        vidClientSize(lpte, &cw, &ch);
    rect->left += lpte->offset.left;
    rect->right += lpte->offset.left;
    rect->top += lpte->offset.top;
    rect->bottom += lpte->offset.top;
    // A rect touching the text area's left or right edge is stretched to the window edge (0 or the
    // client width), so the margin beside it is covered too.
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

// ---- Damage --------------------------------------------------------------------------

void vidMarkLines(LPTE lpte, int first, int last)
{
    // Both ends are clamped to the buffer, and a range still inverted after clamping marks
    // nothing.
    first = teclamp(first, 0, TE_MAXLINES - 1);
    last = teclamp(last, 0, TE_MAXLINES - 1);
    if (last < first)
        return;
    memset(lpte->vdirty + first, 1, static_cast<size_t>(last - first + 1));
    lpte->vanydirty = 1;
}

void vidMarkAll(LPTE lpte)
{
    // A full mark repaints every line from its cells, so a pending pixel scroll has nothing left
    // to move.
    lpte->vpendscroll = 0;
    vidMarkLines(lpte, 0, TE_MAXLINES - 1);
    lpte->vmargins = 1;
}

void vidMarkAllPixels(LPTE lpte)
{
    vidMarkAll(lpte);
    // Besides the line marks, every vshadowok entry is cleared.
    memset(lpte->vshadowok, 0, sizeof lpte->vshadowok);
}

bool vidHasDamage(LPTE lpte)
{
    return lpte->vanydirty || lpte->vpendscroll != 0 || lpte->vmargins;
}

void vidClearDamage(LPTE lpte)
{
    lpte->vpendscroll = 0;
    // The flag array is wiped only when something was marked.
    if (lpte->vanydirty)
        memset(lpte->vdirty, 0, sizeof lpte->vdirty);
    lpte->vanydirty = 0;
    lpte->vmargins = 0;
}

void vidDamageScroll(LPTE lpte, int lo, int hi, int n, bool up)
{
    int last = vidScreenLines(lpte) - 1;
    lo = teclamp(lo, 0, last);
    hi = teclamp(hi, lo, last);
    int height = hi - lo + 1;
    n = teclamp(n, 0, height);
    if (n == 0)
        return;
    // A pending scroll grows only for the same block in the same direction; the sign of
    // vpendscroll gives the direction, positive for up.
    if (lpte->vpendscroll != 0 &&
        (lpte->vpendtop != lo || lpte->vpendbot != hi || (lpte->vpendscroll > 0) != up)) {
        // Another block, or the other way: neither moves its pixels, both
        // are painted from their cells.
        vidMarkLines(lpte, lpte->vpendtop, lpte->vpendbot);
        lpte->vpendscroll = 0;
        vidMarkLines(lpte, lo, hi);
        return;
    }
    // Each line's pixels will come from the line n away; the lines the
    // scroll uncovers are stale.
    unsigned char* d = lpte->vdirty + lo;
    if (up) {
        memmove(d, d + n, static_cast<size_t>(height - n));
        memset(d + height - n, 1, static_cast<size_t>(n));
    } else {
        memmove(d + n, d, static_cast<size_t>(height - n));
        memset(d, 1, static_cast<size_t>(n));
    }
    lpte->vanydirty = 1;
    lpte->vpendtop = lo;
    lpte->vpendbot = hi;
    // Counts add up across calls and are kept within plus or minus the block height, since a
    // larger shift moves no more pixels.
    long long count = static_cast<long long>(lpte->vpendscroll) + (up ? n : -n);
    lpte->vpendscroll = static_cast<int32_t>(teclamp(count, -height, height));
}

// ---- Clears ---------------------------------------------------------------------------

void vidClrRect(LPTE lpte, const PGL_RECT* rect)
{
    // A cell height below 1 would make the pixel-to-line division fail, so nothing is marked.
    if (!rect || !lpte->outflag || lpte->yChar < 1)
        return;
    int first = rect->top / lpte->yChar;
    int last = (rect->bottom - 1) / lpte->yChar;
    vidMarkLines(lpte, first, last);
}

void VidClear(LPTE lpte)
{
    if (!lpte->outflag)
        return;
    vidMarkAll(lpte);
    VidPos(lpte, 0, 0);
}

void VidClearEx(LPTE lpte)
{
    VidClear(lpte);
}

void VidClearEol(LPTE lpte, int line, int)
{
    if (lpte->outflag)
        vidMarkLine(lpte, teclamp(line, 0, vidScreenLines(lpte) - 1));
}

void VidClearEos(LPTE lpte, int line, int)
{
    if (!lpte->outflag)
        return;
    vidMarkLines(lpte, teclamp(line, 0, vidScreenLines(lpte) - 1), vidScreenLines(lpte) - 1);
    cgoto(lpte);
}

// ---- Scrolls ---------------------------------------------------------------------------

void _scroll(LPTE lpte, int n, int from, int to)
{
    if (!lpte->outflag || n <= 0)
        return;
    int last = vidScreenLines(lpte) - 1;
    int a = teclamp(from, 0, last), b = teclamp(to, 0, last);
    // The block is ordered low to high; it scrolls up when the move goes toward a higher line, as
    // deleting a line pulls the lines below it up.
    vidDamageScroll(lpte, a < b ? a : b, a < b ? b : a, n, b > a);
}

void VidInsLine(LPTE lpte, int line)
{
    // Inserting pushes the block from this line to the last text line down by one.
    _scroll(lpte, 1, lpte->vlines - 1, line);
}

void VidDelLine(LPTE lpte, int line)
{
    _scroll(lpte, 1, line, lpte->vlines - 1);
}

void VidScrollRegion(LPTE lpte, int top, int bottom)
{
    if (!lpte->outflag)
        return;
    int last = vidScreenLines(lpte) - 1;
    top = teclamp(top, 0, last);
    bottom = teclamp(bottom, 0, last);
    // A region only one line tall has nothing to move, so that line is just repainted.
    if (top == bottom)
        vidMarkLine(lpte, top);
    else
        _scroll(lpte, 1, top, bottom);
}
