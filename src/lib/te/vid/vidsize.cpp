// Fitting the display to the window: either the font follows the window
// (the emulated screen keeps its lines and columns) or the screen follows
// it (the font keeps its size and the line and column counts change).
#include "te/teout.h"
#include "te/tesb.h"
#include "trace.h"
#include "vid.h"
#include "vidint.h"

namespace {

int ceilDiv(int a, int b)
{
    return b > 0 && a > 0 ? (a + b - 1) / b : 0;
}

// The screen never claims more lines or columns than its cell block holds.
int blockColumns(LPTE lpte)
{
    int cols = lpte->_vcolmax > 0 ? lpte->_vcolmax : TE_MAXCOLS;
    return cols < TE_MAXCOLS ? cols : TE_MAXCOLS;
}

int blockLines(LPTE lpte)
{
    int lines = lpte->Lines > 0 ? lpte->Lines : TE_MAXLINES;
    return lines < TE_MAXLINES ? lines : TE_MAXLINES;
}

} // namespace

void vidcalc(LPTE lpte, uint32_t size)
{
    if (!lpte)
        return;
    if (size)
        lpte->_lastsize = static_cast<int32_t>(size);
    else
        size = static_cast<uint32_t>(lpte->_lastsize);
    int width = static_cast<int>(size & 0xFFFF), height = static_cast<int>(size >> 16);
    if (width == 0 && height == 0)
        vidClientSize(lpte, &width, &height);
    int outflag = lpte->outflag;
    lpte->outflag = 1;
    if (lpte->vextend) {
        int xc = lpte->xChar > 0 ? lpte->xChar : 1;
        int yc = lpte->yChar > 0 ? lpte->yChar : 1;
        int cols = teclamp((width - lpte->offset.left - lpte->offset.right) / xc, 1, TE_MAXCOLS);
        int lines = teclamp((height - lpte->offset.top - lpte->offset.bottom) / yc, 1, TE_MAXLINES);
        TE_Trace(VID_TRACE_RESIZE, "vidcalc: %dx%d -> %d lines, %d columns\n", width, height, lines, cols);
        vsetsize(lpte, lines, cols, 0);
    } else {
        WMSize(lpte, height, width);
    }
    lpte->outflag = outflag;
}

void WMSize(LPTE lpte, int height, int width)
{
    if (!lpte || !lpte->hwnd)
        return;
    int tw = width - lpte->offset.left - lpte->offset.right;
    int th = height - lpte->offset.top - lpte->offset.bottom;
    tw = tw > 1 ? tw : 1;
    th = th > 1 ? th : 1;
    lpte->vcols = teclamp(lpte->vcols, 1, blockColumns(lpte));
    lpte->vlines = teclamp(lpte->vlines, 1, TE_MAXLINES - (lpte->vstatus ? 1 : 0));
    if (lpte->vscaling) {
        int fw = tw / lpte->vcols;
        int fh = th / (lpte->vlines + (lpte->vstatus ? 1 : 0));
        // 132 columns make narrow cells: a lower cell keeps the glyphs'
        // proportions closer to the 80-column look.
        if (lpte->vcols > 100)
            fh -= fh / 7;
        vidResizeFonts(lpte, fw > 0 ? fw : 1, fh > 0 ? fh : 1);
    }
    if (lpte->xChar < 1)
        lpte->xChar = 1;
    if (lpte->yChar < 1)
        lpte->yChar = 1;
    lpte->nLastLineAttr = -1;
    VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
    int status = lpte->vstatus ? 1 : 0;
    if (lpte->vextend) {
        lpte->vcols = teclamp(tw / lpte->xChar, 1, blockColumns(lpte));
        lpte->vlines = teclamp(th / lpte->yChar - status, 1, blockLines(lpte) - status);
    }
    lpte->scols = ceilDiv(lpte->vcols * lpte->xChar - tw, lpte->xChar);
    lpte->slines = ceilDiv((lpte->vlines + status) * lpte->yChar - th, lpte->yChar);
    lpte->xOFF = lpte->yOFF = 0;
    lpte->WndRect = PGL_RECT{0, 0, th, tw};
    int drawn = lpte->yChar * lpte->vlines;
    int whole = (th / lpte->yChar) * lpte->yChar;
    if (drawn >= whole)
        drawn = whole - status * lpte->yChar;
    lpte->vdrect = PGL_RECT{0, 0, drawn > 0 ? drawn : 0, tw};
    int screen = lpte->vlines + status;
    if (lpte->jumpscroll > screen)
        lpte->jumpscroll = screen / 2;
    TE_Trace(VID_TRACE_RESIZE, "WMSize: %dx%d text %dx%d cell %dx%d screen %dx%d\n", width, height, tw, th,
             lpte->xChar, lpte->yChar, lpte->vcols, lpte->vlines);
}
