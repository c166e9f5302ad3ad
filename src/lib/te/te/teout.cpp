// Character output, cursor motion and wrapping on the buffer side.
#include "te/teout.h"

#include <time.h>

#include "em.h"
#include "te/teedit.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "vid.h"

namespace {

// The longest pause `dcomout` honours between two sent bytes. A pacing
// delay for a slow host, never a reason to freeze the session.
constexpr int MAX_CDELAY_MS = 10000;

// The last line the cursor may reach: the status line when one is shown.
int lastline(LPTE lpte)
{
    int lines = vscrlines(lpte);
    if (lpte->Lines > 0 && lpte->Lines < lines)
        lines = lpte->Lines;
    return lines - 1;
}

// Keeps the buffer cursor inside the line table and the line's cells, so
// that whatever an emulation left there never indexes outside the block.
void clampcursor(LPTE lpte)
{
    lpte->vdestline = teclamp(lpte->vdestline, 0, lastline(lpte));
    int cols = lpte->_vcolmax < lpte->vcols ? lpte->_vcolmax : lpte->vcols;
    lpte->vdestcol = teclamp(lpte->vdestcol, 0, cols - 1);
}

// Writing the bottom-right cell of a terminal with automatic margins and
// no deferred wrap would scroll the real terminal; such terminals leave
// that cell alone unless they wrap at once.
// (Column `col` of the cursor line.)
bool bottomright_blocked(LPTE lpte, int col)
{
    bool immediate = !(lpte->teflags & TF_DEFERWRAP) && lpte->_AMon && !lpte->_vnoscroll;
    return col == lpte->Cols - 1 && lpte->vdestline == lpte->vlines - 1 && lpte->vlines >= lpte->Lines &&
           lpte->AM && !lpte->XN && !immediate;
}

// Scroll region bounds as the emulation set them, clamped into the screen.
void region(LPTE lpte, int* top, int* bottom)
{
    *top = teclamp(lpte->_vscregtop, 0, lpte->vlines - 1);
    *bottom = teclamp(lpte->_vscregbot, *top, lpte->vlines - 1);
}

// The last column of a line of `width` was written: the wrap happens at
// once, or waits for the next character (deferred wrap).
void pastlastcolumn(LPTE lpte, int width)
{
    if (!(lpte->teflags & TF_DEFERWRAP) && lpte->_AMon) {
        dowrap(lpte, 0);
        return;
    }
    lpte->vdestcol = width - 1;
    if (lpte->AM || lpte->_vinsmode)
        cgoto(lpte);
    if (lpte->_AMon)
        lpte->XNwrap = 1;
}

// Only the double-byte modes (GB2312, Big5, Shift-JIS) pair bytes; every
// other mode skips the lead-byte test on the per-byte path.
bool dbcsmode(LPTE lpte)
{
    return lpte->MBMode >= 2 && lpte->MBMode <= 4;
}

}  // namespace

void ttyout(LPTE lpte, int byte)
{
    // Received data always returns the view to the live screen first: the
    // emulations edit the live line table, never a scrolled-back view.
    if (lpte->_sb.sbcurline != 0)
        sbdisplay(lpte, 0);
    // The capture keeps the stream as received, except what a printer slot
    // is taking (that goes to the printer, which may itself be the capture).
    if (lpte->castat == 2 && !(prcurstate(lpte) & PR_PRINTING))
        capture(lpte, byte & 0xFF);
    TEemout(lpte, byte & 0xFF);
}

void ttywrite(LPTE lpte, const unsigned char* bytes, size_t count)
{
    if (!lpte || !bytes)
        return;
    size_t i = 0;
    while (i < count) {
        const TEPROC* p = lpte->pfnEmProcs;
        if (lpte->castat == 2 || lpte->_sb.sbcurline != 0 || !p || !p->pfnEmWrite) {
            ttyout(lpte, bytes[i++]);
            continue;
        }
        size_t took = p->pfnEmWrite(lpte, bytes + i, count - i);
        i += took > 0 ? took : 1;
    }
}

void dcomout(LPTE lpte, int byte)
{
    comout(lpte, byte);
    if (lpte->cdelay > 0) {
        int ms = lpte->cdelay < MAX_CDELAY_MS ? lpte->cdelay : MAX_CDELAY_MS;
        struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&ts, nullptr);
    }
}

void EmOutChar(LPTE lpte, CHATTR)
{
    // The display shows the cell stored at the cursor; how it looks is
    // worked out when its line is painted. Here the display cursor moves on.
    vidOutCells(lpte, 1);
}

int fvcols(LPTE lpte)
{
    int cols = lpte->vcols;
    if (LA_ISDOUBLE(static_cast<unsigned char>(vlineattr(lpte, lpte->vdestline))))
        cols /= 2;
    return cols < 1 ? 1 : cols;
}

void cgoto(LPTE lpte)
{
    lpte->XNwrap = 0;
    clampcursor(lpte);
    VidPos(lpte, lpte->vdestline, lpte->vdestcol);
}

void cpos(LPTE lpte, int line, int column)
{
    lpte->XNwrap = 0;
    int l = teclamp(static_cast<long long>(line) + lpte->_vorigin, 0, lastline(lpte));
    int cmax = lpte->_vcolmax < lpte->vcols ? lpte->_vcolmax : lpte->vcols;
    int c = teclamp(column, 0, cmax - 1);
    // A double-width line has half the columns: a column past them is taken
    // as counted in single-width cells.
    if (LA_ISDOUBLE(static_cast<unsigned char>(vlineattr(lpte, l)))) {
        int half = cmax / 2 < 1 ? 1 : cmax / 2;
        if (c >= half)
            c /= 2;
        if (c >= half)
            c = half - 1;
    }
    lpte->vdestline = l;
    lpte->vdestcol = c;
    VidPos(lpte, l, c);
    lpte->curloc.left = lpte->xPOS * lpte->xChar;
}

void dowrap(LPTE lpte, int newline_flag)
{
    clampcursor(lpte);
    if (!newline_flag)
        lpte->vdestcol = 0;
    if (lpte->vdestline >= lpte->vlines) {
        // Text running off the status line stays on the status line.
        cgoto(lpte);
        return;
    }
    // Only a normal-width line can be re-flowed later; a double-width or
    // double-height line keeps its size attribute.
    if (!newline_flag && !LA_ISDOUBLE(lpte->vlattr[lpte->vdestline]))
        lpte->vlattr[lpte->vdestline] = LA_WRAPPED;
    if (lpte->_vscregion) {
        int top, bottom;
        region(lpte, &top, &bottom);
        if (lpte->vdestline == bottom) {
            newline(lpte);
            return;
        }
    }
    if (lpte->vdestline + 1 < lpte->vlines) {
        lpte->vdestline++;
        cgoto(lpte);
        return;
    }
    if (lpte->_vnoscroll || lpte->_protect) {
        // No scrolling: the cursor wraps round to the top line.
        lpte->vdestline = 0;
        cgoto(lpte);
        return;
    }
    // Scroll. The display is sent exactly one line feed (vuscroll sends
    // vlines - vdestline of them): its cursor still sits on the bottom line,
    // because a pending display wrap is only carried out by the next
    // character drawn.
    lpte->vdestline = lpte->vlines - 1;
    sbaddline(lpte, 0);
    unsigned char lastattr = lpte->vlattr[lpte->vlines - 1];
    vuscroll(lpte, 0, 1);
    lpte->vdestline = lpte->vlines - 1;
    // After a line feed onto a line of the same size the display cursor is
    // already right; skipping the move keeps jump-scroll batches intact.
    if (newline_flag && lpte->vlattr[lpte->vlines - 1] == lastattr)
        return;
    cgoto(lpte);
}

void newline(LPTE lpte)
{
    clampcursor(lpte);
    // Automatic printing: each line is printed as a line feed leaves it.
    if (lpte->_prauto)
        prautoline(lpte);
    if (!lpte->_vscregion) {
        dowrap(lpte, 1);
        return;
    }
    int top, bottom;
    region(lpte, &top, &bottom);
    if (lpte->vdestline == bottom) {
        int col = lpte->vdestcol;
        vsline(lpte, top, bottom);
        lpte->vdestline = bottom;
        lpte->vdestcol = col;
    } else if (lpte->vdestline < lpte->vlines - 1) {
        lpte->vdestline++;
    }
    cgoto(lpte);
}

void EmPutChar(LPTE lpte, int ch)
{
    if (lpte->XNwrap) {
        dowrap(lpte, 0);
        lpte->XNwrap = 0;
    }
    clampcursor(lpte);
    if (!bottomright_blocked(lpte, lpte->vdestcol)) {
        int c = ch;
        if (lpte->GetCharSet && !(dbcsmode(lpte) && vidIsDBCS(lpte, ch & 0xFF, 2)))
            c = lpte->GetCharSet(lpte, ch);
        CHATTR chr = static_cast<CHATTR>(c) & CA_CHAR;
        if (lpte->_vinsmode) {
            vinsert(lpte, static_cast<int>(chr), 0);
        } else {
            CHATTR cell = chr | lpte->_vcurattr;
            EmOutChar(lpte, cell);
            LPCHATTR line = lpte->_vscreen[lpte->vdestline];
            if (line)
                line[lpte->vdestcol] = cell;
        }
    }
    int width = fvcols(lpte);
    lpte->vdestcol++;
    if (lpte->vdestcol < width) {
        // Insertion redraws the line and leaves the display cursor behind.
        if (lpte->_vinsmode)
            cgoto(lpte);
        return;
    }
    pastlastcolumn(lpte, width);
}

void EmPutRun(LPTE lpte, const unsigned char* text, size_t count, CHATTR setbits)
{
    const CHATTR chars = setbits & CA_CHAR & ~0xFFu;
    while (count > 0) {
        // A wrap still owed, insert mode and double-byte pairing take the
        // road of one character.
        if (lpte->XNwrap || lpte->_vinsmode || dbcsmode(lpte)) {
            EmPutChar(lpte, *text++);
            --count;
            continue;
        }
        clampcursor(lpte);
        int width = fvcols(lpte);
        int col = lpte->vdestcol;
        long long room = static_cast<long long>(width) - col;
        size_t n = room <= 0 ? 0 : (count < static_cast<size_t>(room) ? count : static_cast<size_t>(room));
        // The bottom-right cell of a scrolling terminal is EmPutChar's.
        if (n > 0 && col <= lpte->Cols - 1 && col + static_cast<long long>(n) > lpte->Cols - 1 &&
            bottomright_blocked(lpte, lpte->Cols - 1))
            n = static_cast<size_t>(lpte->Cols - 1 - col);
        if (n == 0) {
            EmPutChar(lpte, *text++);
            --count;
            continue;
        }
        LPCHATTR line = lpte->_vscreen[lpte->vdestline];
        if (line) {
            CHATTR attr = chars | lpte->_vcurattr;
            for (size_t i = 0; i < n; ++i)
                line[col + i] = attr | text[i];
        }
        vidOutCells(lpte, static_cast<int>(n));
        text += n;
        count -= n;
        lpte->vdestcol = col + static_cast<int>(n);
        if (lpte->vdestcol < width)
            continue;
        pastlastcolumn(lpte, width);
    }
}

int EmBoundCount(int count, int limit)
{
    return teclamp(count, 0, limit < 0 ? 0 : limit);
}
