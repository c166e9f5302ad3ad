// Screen editing operations over the line table of the current page.
#include "te/teedit.h"

#include <cstring>

#include "em.h"
#include "te/teout.h"
#include "te/tesb.h"
#include "vid.h"

namespace {

constexpr CHATTR SPACE = 0x20;

// Cells of a line that exist: the shown columns, never beyond the block
// (nor beyond the widest line a work copy holds).
int linecells(LPTE lpte)
{
    int cells = lpte->_vcolmax < lpte->vcols ? lpte->_vcolmax : lpte->vcols;
    return cells < TE_MAXCOLS ? cells : TE_MAXCOLS;
}

// Screen lines (without the status line), never beyond the line table.
int nlines(LPTE lpte)
{
    return lpte->vlines < TE_MAXLINES ? lpte->vlines : TE_MAXLINES;
}

// Usable columns of the cursor line, bounded by the cells that exist.
int usable(LPTE lpte)
{
    int w = fvcols(lpte);
    int cells = linecells(lpte);
    return w < cells ? w : cells;
}

// A line of the screen (never the status line) by number, clamped.
int screenline(LPTE lpte, int line)
{
    return teclamp(line, 0, nlines(lpte) - 1);
}

// A line of the screen or the status line, clamped.
int anyline(LPTE lpte, int line)
{
    return teclamp(line, 0, vscrlines(lpte) - 1);
}

// Moves the buffer and display cursor to an absolute position unless it is
// already there (no origin offset: editing works on screen lines).
void moveto(LPTE lpte, int line, int column)
{
    if (lpte->vdestline == line && lpte->vdestcol == column)
        return;
    lpte->vdestline = line;
    lpte->vdestcol = column;
    cgoto(lpte);
}

// Clears fill whole screens at a time: four cells a store.
void fill(LPCHATTR cells, int from, int to, CHATTR value)
{
    const CHATTR four[4] = {value, value, value, value};
    int i = from;
    for (; i + 4 <= to; i += 4)
        std::memcpy(cells + i, four, sizeof four);
    for (; i < to; i++)
        cells[i] = value;
}

// Selective erase: the character goes, the attributes stay, and a cell
// protected against it is left as it is.
void selerase(LPCHATTR cells, int from, int to)
{
    for (int i = from; i < to; i++)
        if (!(cells[i] & CA_SELPROT))
            cells[i] = (cells[i] & CA_ATTRMASK) | SPACE;
}

// Erase in line: a protected cell survives while protect mode is on.
void erase(LPCHATTR cells, int from, int to, CHATTR blank, bool protect)
{
    if (!protect) {
        fill(cells, from, to, blank);
        return;
    }
    for (int i = from; i < to; i++)
        if (!(protect && (cells[i] & CA_PROTECT)))
            cells[i] = blank;
}

// Blank a whole line in the default attribute (a line that scrolled in).
void blankline(LPTE lpte, int line)
{
    LPCHATTR cells = lpte->_vscreen[line];
    if (cells)
        fill(cells, 0, lpte->_vcolmax, EmGetDefaultAttr(lpte) | SPACE);
    lpte->vlattr[line] = LA_NORMAL;
}

} // namespace

// Moves line `from` to `to` in the line table (pointers and attributes),
// shifting the lines between by one towards `from`.
void vrotate(LPTE lpte, int from, int to)
{
    LPCHATTR p = lpte->_vscreen[from];
    unsigned char a = lpte->vlattr[from];
    if (to > from) {
        std::memmove(&lpte->_vscreen[from], &lpte->_vscreen[from + 1], sizeof(LPCHATTR) * (to - from));
        std::memmove(&lpte->vlattr[from], &lpte->vlattr[from + 1], static_cast<size_t>(to - from));
    } else if (to < from) {
        std::memmove(&lpte->_vscreen[to + 1], &lpte->_vscreen[to], sizeof(LPCHATTR) * (from - to));
        std::memmove(&lpte->vlattr[to + 1], &lpte->vlattr[to], static_cast<size_t>(from - to));
    }
    lpte->_vscreen[to] = p;
    lpte->vlattr[to] = a;
}

namespace {

// The last column insertion and deletion may move in protect mode: the
// column before the first protected cell right of the cursor. -1 when the
// cursor itself is on a protected cell (nothing may move).
int editend(LPTE lpte, LPCHATTR cells, int last)
{
    if (!lpte->_protect)
        return last;
    for (int i = lpte->vdestcol; i <= last; i++)
        if (cells[i] & CA_PROTECT)
            return i - 1 < lpte->vdestcol ? -1 : i - 1;
    return last;
}

}  // namespace

void vclear(LPTE lpte)
{
    vclear2(lpte, 1);
}

void vclear2(LPTE lpte, int keep)
{
    lpte->XNwrap = 0;
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
    if (!lpte->erasemode) {
        VidClear(lpte);
        std::memset(lpte->vlattr, 0, static_cast<size_t>(teclamp(lpte->Lines, 0, TE_MAXLINES)));
    }
    lpte->vdestline = 0;
    lpte->vdestcol = 0;
    cgoto(lpte);
    if (lpte->erasemode) {
        for (int l = 0; l < nlines(lpte); l++)
            if (lpte->_vscreen[l])
                selerase(lpte->_vscreen[l], 0, lpte->_vcolmax);
        VidPos(lpte, 0, 0);
        _vredraw(lpte, 0, 0, vscrlines(lpte) - 1, lpte->vcols - 1, 0);
        return;
    }
    if (keep)
        for (int l = 0; l < nlines(lpte); l++)
            sbaddline(lpte, l);
    CHATTR blank = lpte->_vcurattr | lpte->_dimattr | SPACE;
    for (int l = 0; l < nlines(lpte); l++)
        if (lpte->_vscreen[l])
            fill(lpte->_vscreen[l], 0, lpte->_vcolmax, blank);
}

void vclrbol(LPTE lpte, int line, int column)
{
    if (column == 0 && lpte->vdestcol == 0)
        return;
    line = anyline(lpte, line);
    moveto(lpte, line, 0);
    EMSAVE save;
    attroff(lpte, &save);
    int last = usable(lpte) - 1;
    column = teclamp(column, 0, last);
    if (column == last)
        lpte->vlattr[line] = LA_NORMAL;
    LPCHATTR cells = lpte->_vscreen[line];
    if (cells) {
        if (lpte->erasemode) {
            selerase(cells, 0, column + 1);
        } else {
            fill(cells, 0, column + 1, lpte->_vcurattr | SPACE);
            for (int i = 0; i <= column; i++)
                VidOutChar(lpte, ' ');
        }
    }
    lpte->vdestcol = -1;  // force the move back
    moveto(lpte, line, column);
    if (lpte->erasemode)
        _vredraw(lpte, line, 0, line, column, 0);
    attron(lpte, &save);
}

void vclreol(LPTE lpte, int line, int column)
{
    line = anyline(lpte, line);
    column = teclamp(column, 0, linecells(lpte) - 1);
    moveto(lpte, line, column);
    bool protect = lpte->_protect != 0;
    EMSAVE save;
    attroff(lpte, &save);
    VidClearEol(lpte, line, column);
    if (column == 0)
        lpte->vlattr[line] = LA_NORMAL;
    int end = usable(lpte);
    LPCHATTR cells = lpte->_vscreen[line];
    if (cells && column < end) {
        if (lpte->erasemode)
            selerase(cells, column, end);
        else
            erase(cells, column, end, lpte->_vcurattr | SPACE, protect);
    }
    // Protected and kept cells were cleared from the display with the rest.
    if ((protect || lpte->erasemode) && column < end)
        _vredraw(lpte, line, column, line, end - 1, 0);
    attron(lpte, &save);
}

void vclreos(LPTE lpte, int line, int column)
{
    line = anyline(lpte, line);
    column = teclamp(column, 0, linecells(lpte) - 1);
    moveto(lpte, line, column);
    bool protect = lpte->_protect != 0;
    EMSAVE save;
    attroff(lpte, &save);
    VidClearEos(lpte, line, column);
    CHATTR blank = lpte->_vcurattr | SPACE;
    int cells = linecells(lpte);
    // The cursor line from the column, every following screen line whole.
    // Each following line is reset to normal width first, so it is erased
    // across all its columns (the display was cleared across them too).
    int last = line < nlines(lpte) ? nlines(lpte) - 1 : line;
    for (int l = line; l <= last; l++) {
        int from = l == line ? column : 0;
        if (from == 0)
            lpte->vlattr[l] = LA_NORMAL;
        int end = l == line ? usable(lpte) : cells;
        LPCHATTR p = lpte->_vscreen[l];
        if (!p || from >= end)
            continue;
        if (lpte->erasemode)
            selerase(p, from, end);
        else
            erase(p, from, end, blank, protect);
    }
    if (protect || lpte->erasemode)
        _vredraw(lpte, line, column, last, lpte->vcols - 1, 0);
    attron(lpte, &save);
}

void verasech(LPTE lpte, int line, int column, int count)
{
    line = anyline(lpte, line);
    column = teclamp(column, 0, linecells(lpte) - 1);
    moveto(lpte, line, column);
    int w = usable(lpte);
    int n = EmBoundCount(count, w - column);
    if (n <= 0)
        return;
    bool protect = lpte->_protect != 0;
    // The erased cells take the current attribute (the emulation's colours),
    // unlike erase in line or display.
    for (int i = 0; i < n; i++)
        VidOutChar(lpte, ' ');
    lpte->vdestcol = -1;
    moveto(lpte, line, column);
    LPCHATTR cells = lpte->_vscreen[line];
    if (cells)
        erase(cells, column, column + n, lpte->_vcurattr | SPACE, protect);
    if (protect) {
        EMSAVE save;
        attroff(lpte, &save);
        _vredraw(lpte, line, column, line, w - 1, 0);
        attron(lpte, &save);
    }
}

// The cells an insert or delete of `count` cells at the cursor works on:
// from the cursor to the end of the line (or of its protected field), copied
// into `work`. False when there is nothing to do; the bell rings when the
// cursor sits on a protected cell.
struct EditSpan {
    int width, cur, end, n;
};

static bool editspan(LPTE lpte, int count, CHATTR* work, EditSpan* span)
{
    int line = anyline(lpte, lpte->vdestline);
    LPCHATTR cells = lpte->_vscreen[line];
    int w = usable(lpte);
    if (!cells || lpte->vdestcol < 0 || lpte->vdestcol >= w)
        return false;
    int cur = lpte->vdestcol;
    int end = editend(lpte, cells, w - 1);
    if (end < 0) {
        vbell(lpte);
        return false;
    }
    int n = EmBoundCount(count, end - cur + 1);
    if (n <= 0)
        return false;
    std::memcpy(work, cells, sizeof(CHATTR) * static_cast<size_t>(end + 1));
    *span = EditSpan{w, cur, end, n};
    return true;
}

void vdelete(LPTE lpte, int count)
{
    CHATTR work[TE_MAXCOLS];
    EditSpan sp;
    if (!editspan(lpte, count, work, &sp))
        return;
    int cur = sp.cur, end = sp.end, n = sp.n;
    std::memmove(&work[cur], &work[cur + n], sizeof(CHATTR) * static_cast<size_t>(end + 1 - cur - n));
    fill(work, end + 1 - n, end + 1, lpte->_vcurattr | SPACE);
    _vreline(lpte, work, cur, end);
}

// Shared by vinsert and vinsertn: n copies of the cell at the cursor, the
// rest of the line (up to the protected field's end) shifted right.
static void insertcells(LPTE lpte, CHATTR cell, int count, int advance)
{
    CHATTR work[TE_MAXCOLS];
    EditSpan sp;
    if (!editspan(lpte, count, work, &sp))
        return;
    int w = sp.width, cur = sp.cur, end = sp.end, n = sp.n;
    std::memmove(&work[cur + n], &work[cur], sizeof(CHATTR) * static_cast<size_t>(end + 1 - cur - n));
    fill(work, cur, cur + n, cell);
    lpte->vdestcol = teclamp(static_cast<long long>(cur) + advance, 0, w - 1);
    _vreline(lpte, work, cur, end);
}

void vinsert(LPTE lpte, int character, int advance)
{
    insertcells(lpte, lpte->_vcurattr | (static_cast<CHATTR>(character) & CA_CHAR), 1, advance);
}

void vinsertn(LPTE lpte, int character, int count)
{
    insertcells(lpte, lpte->_vcurattr | (static_cast<CHATTR>(character) & CA_CHAR), count, 0);
}

void vuscroll(LPTE lpte, int top, int display)
{
    if (nlines(lpte) < 1)
        return;
    top = screenline(lpte, top);
    int bottom = nlines(lpte) - 1;
    vrotate(lpte, top, bottom);
    blankline(lpte, bottom);
    if (!display)
        return;
    EMSAVE save;
    attroff(lpte, &save);
    if (top > 0) {
        VidDelLine(lpte, top);
    } else {
        // Line feeds move the display cursor down to the bottom line and
        // then scroll it: exactly one scroll when the display cursor is on
        // the buffer cursor's line.
        int n = teclamp(static_cast<long long>(nlines(lpte)) - lpte->vdestline, 0, nlines(lpte));
        for (int i = 0; i < n; i++)
            VidOutChar(lpte, 10);
    }
    attron(lpte, &save);
}

void vdscroll(LPTE lpte, int top)
{
    if (nlines(lpte) < 1)
        return;
    top = screenline(lpte, top);
    int bottom = nlines(lpte) - 1;
    vrotate(lpte, bottom, top);
    blankline(lpte, top);
    bool away = top != lpte->vdestline;
    if (away)
        VidPos(lpte, top, 0);
    EMSAVE save;
    attroff(lpte, &save);
    VidInsLine(lpte, top);
    if (away)
        cgoto(lpte);
    attron(lpte, &save);
}

void viline(LPTE lpte, int line)
{
    line = screenline(lpte, line);
    moveto(lpte, line, 0);
    vdscroll(lpte, line);
}

void vdline(LPTE lpte, int line)
{
    line = screenline(lpte, line);
    moveto(lpte, line, 0);
    vuscroll(lpte, line, 1);
    cgoto(lpte);
}

void vilines(LPTE lpte, int line, int count)
{
    line = screenline(lpte, line);
    int n = EmBoundCount(count, nlines(lpte) - line);
    for (int i = 0; i < n; i++)
        viline(lpte, line);
}

void vdlines(LPTE lpte, int line, int count)
{
    line = screenline(lpte, line);
    int n = EmBoundCount(count, nlines(lpte) - line);
    for (int i = 0; i < n; i++)
        vdline(lpte, line);
}

void vsline(LPTE lpte, int from, int to)
{
    if (nlines(lpte) < 1)
        return;
    from = screenline(lpte, from);
    to = screenline(lpte, to);
    moveto(lpte, from, 0);
    vrotate(lpte, from, to);
    blankline(lpte, to);
    EMSAVE save;
    attroff(lpte, &save);
    VidScrollRegion(lpte, from, to);
    attron(lpte, &save);
    if (to != lpte->vdestline)
        moveto(lpte, to, 0);
}

// Scrolling a region by count lines: each step is one line of the region,
// so the cost is bounded by the region's height whatever the count.
static void vscrollregion(LPTE lpte, int top, int bottom, int count, bool up)
{
    if (nlines(lpte) < 1)
        return;
    top = screenline(lpte, top);
    bottom = teclamp(bottom, top, nlines(lpte) - 1);
    int n = EmBoundCount(count, bottom - top + 1);
    if (n <= 0)
        return;
    int line = lpte->vdestline;
    int col = lpte->vdestcol;
    for (int i = 0; i < n; i++) {
        if (up)
            vsline(lpte, top, bottom);
        else
            vsline(lpte, bottom, top);
    }
    lpte->vdestline = line;
    lpte->vdestcol = col;
    cgoto(lpte);
}

void vscrollup(LPTE lpte, int top, int bottom, int count)
{
    vscrollregion(lpte, top, bottom, count, true);
}

void vscrolldown(LPTE lpte, int top, int bottom, int count)
{
    vscrollregion(lpte, top, bottom, count, false);
}

void scrleft(LPTE lpte)
{
    if (lpte->vbegcol == 0)
        return;
    lpte->vbegcol = 0;
    lpte->vendcol = lpte->Cols - 1;
    vredraw(lpte);
}
