// IBM 3101/3151: attribute cells and field mode, field moves, erases and
// edits, tabs, and the cursor and buffer addresses.
//
// An attribute cell (ESC 3) is a protected blank that carries the attribute
// of the cells after it, up to the next attribute cell in reading order
// (wrapping from the last line to the first). The cells store what they
// show, so placing or removing an attribute cell re-attributes its field.
// Every walk over the screen is bounded by its cell count.

#include "ibm31.h"

#include <vector>

#include "em.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "vid/vid.h"
#include "wyse50/wyse50.h"

namespace {

int CellCount(LPTE lpte) { return lpte->vlines * lpte->vcols; }
int CursorPos(LPTE lpte) { return lpte->vdestline * lpte->vcols + lpte->vdestcol; }
CHATTR* CellAt(LPTE lpte, int pos) { return wy_cell(lpte, pos / lpte->vcols, pos % lpte->vcols); }
bool ProtAt(LPTE lpte, int pos) { return (*CellAt(lpte, pos) & CA_PROTECT) != 0; }
bool OnMain(LPTE lpte) { return !ib_onstatus(lpte) && lpte->vlines > 0 && lpte->vcols > 0; }

void MoveTo(LPTE lpte, int pos) { cpos(lpte, pos / lpte->vcols, pos % lpte->vcols); }

// The attribute bits a field gives its cells.
constexpr CHATTR kFieldBits = WY_VISUAL | CA_PROTECT;

// The 3151 attribute byte, and the 3101's (bits 2-3 as a number, bit 1
// protection).
CHATTR Attr3151(int a)
{
    CHATTR attr = 0;
    if (a & 0x01) attr |= CA_REVERSE;
    if (a & 0x02) attr |= CA_UNDERLINE;
    if (a & 0x04) attr |= CA_BLINK;
    if (a & 0x08) attr |= CA_BOLD;
    if (a & 0x10) attr |= CA_INVISIBLE;
    return attr;
}

CHATTR Attr3101(int a)
{
    static const CHATTR kLook[4] = {0, CA_REVERSE, CA_BLINK, CA_INVISIBLE};
    return kLook[(a >> 2) & 3] | ((a & 0x02) ? CA_PROTECT : 0);
}

bool AnyAttributeCell(LPTE lpte)
{
    for (int line = 0; line < lpte->vlines; line++) {
        const CHATTR* cells = lpte->_vscreen[line];
        for (int col = 0; col < lpte->vcols; col++) {
            if (cells[col] & CA_EMBEDDED) return true;
        }
    }
    return false;
}

// Gives the cells from `start` up to the next attribute cell `attr` (its
// field bits and colour), characters kept, and marks the lines that changed
// for drawing. The walk goes line by line, round the screen back to the
// start cell.
void Spread(LPTE lpte, int start, CHATTR attr)
{
    int lines = lpte->vlines, cols = lpte->vcols;
    CHATTR bits = ib_colored(lpte, attr & kFieldBits) | (attr & CA_PROTECT);
    int line = start / cols, col = start % cols;
    for (int k = 0; k <= lines; k++) {
        int l = (line + k) % lines;
        int from = k == 0 ? col : 0, to = k == lines ? col : cols;
        CHATTR* cells = lpte->_vscreen[l];
        bool changed = false, stop = false;
        for (int c = from; c < to; c++) {
            CHATTR v = cells[c];
            if (v & CA_EMBEDDED) {
                stop = true;
                break;
            }
            CHATTR nv = (v & (CA_CHAR | CA_SELPROT)) | bits;
            if (nv != v) {
                cells[c] = nv;
                changed = true;
            }
        }
        if (changed) _vredraw(lpte, l, 0, l, cols, 0);
        if (stop) break;
    }
}

}  // namespace

CHATTR ib_colored(LPTE lpte, CHATTR attr) { return EmGetColorBits(lpte, attr & ~CA_COLOR); }

CHATTR ib_prevcell(LPTE lpte, int line, int col)
{
    int n = CellCount(lpte);
    if (n < 1) return 0;
    return *CellAt(lpte, (line * lpte->vcols + col - 1 + n) % n);
}

// ---------------------------------------------------------------------------
// Field moves

void ib_protmove(LPTE lpte, int kind)
{
    if (!OnMain(lpte)) return;
    if (kind == 1) {
        // The shared walk, staying put when no unprotected cell exists.
        wy_protmove(lpte, 1, false);
        return;
    }
    int n = CellCount(lpte);
    int pos = CursorPos(lpte);
    if (kind == 3) {
        // The first unprotected cell after a protected one: the rest of the
        // cursor's own field is skipped.
        for (int i = 1; i < n; i++) {
            int p = (pos + i) % n;
            if (!ProtAt(lpte, p) && ProtAt(lpte, (p - 1 + n) % n)) {
                MoveTo(lpte, p);
                return;
            }
        }
        return;
    }
    // Back over the cursor's own unprotected run, the protected cells
    // before it and the previous run, to the protected cell before that
    // run: the previous field starts after it.
    int i = 0;
    while (i < n && !ProtAt(lpte, (pos - i + n) % n)) i++;
    while (i < n && ProtAt(lpte, (pos - i + n) % n)) i++;
    while (i < n && !ProtAt(lpte, (pos - i + n) % n)) i++;
    if (i >= n) return;
    MoveTo(lpte, (pos - i + 1 + n) % n);
}

void ib_dotabs(LPTE lpte, bool back)
{
    if (!OnMain(lpte)) return;
    int cols = lpte->vcols, col = lpte->vdestcol;
    int stop = -1;
    bool wrapped = false;
    for (int i = 1; i <= cols; i++) {
        int c = back ? col - i : col + i;
        if (c < 0 || c >= cols) wrapped = true;
        c = (c % cols + cols) % cols;
        if (c < TE_MAXCOLS && lpte->_tabs[c]) {
            stop = c;
            break;
        }
    }
    if (stop >= 0 && !wrapped) {
        lpte->vdestcol = stop;
    } else if (lpte->_AMon && stop >= 0) {
        // The stop lies on the next (previous) line.
        if (!back) {
            newline(lpte);
        } else if (lpte->vdestline == 0) {
            viline(lpte, 0);
        } else {
            lpte->vdestline--;
        }
        lpte->vdestcol = stop;
    } else if (lpte->_AMon) {
        lpte->vdestline = lpte->vdestcol = 0;
    } else if (!back) {
        lpte->vdestcol = col == cols - 1 ? 0 : cols - 1;
    } else {
        lpte->vdestcol = col == 0 ? cols - 1 : 0;
    }
    cgoto(lpte);
}

// ---------------------------------------------------------------------------
// Attributes

void ib_charattr(LPTE lpte, bool cell, int a, int b, int op)
{
    if (!OnMain(lpte)) return;
    bool is3101 = ib_is3101(lpte);
    CHATTR attr = is3101 ? Attr3101(a) : Attr3151(a);
    if (!is3101 && b >= 0 && (b & 0x02)) attr |= CA_PROTECT;
    CHATTR here = *wy_cell(lpte, lpte->vdestline, lpte->vdestcol) & kFieldBits;
    if (op == 'a') attr |= here;
    else if (op == 'b') attr &= here;
    if (!cell && !is3101) {
        // ESC 4: the attribute of written characters, no cell placed.
        lpte->_vtmpattr = ib_colored(lpte, attr & WY_VISUAL);
        EmSetColorAndAttr(lpte, lpte->_vtmpattr);
        CHATTR* c = wy_cell(lpte, lpte->vdestline, lpte->vdestcol);
        *c = (*c & (CA_CHAR | CA_PROTECT | CA_EMBEDDED | CA_SELPROT)) | lpte->_vtmpattr;
        _vredraw(lpte, lpte->vdestline, 0, lpte->vdestline, lpte->vcols, 0);
        return;
    }
    lpte->_vtmpattr = IB_FIELDATTR;
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
    lpte->_vnoscroll = 1;
    lpte->_ibmode = 1;
    int line = lpte->vdestline, col = lpte->vdestcol;
    CHATTR* c = wy_cell(lpte, line, col);
    *c = ib_colored(lpte, attr & WY_VISUAL) | CA_EMBEDDED | CA_PROTECT | 0x20;
    EmOutChar(lpte, *c);
    if (col + 1 < lpte->vcols) lpte->vdestcol = col + 1;
    cgoto(lpte);
    // The field starts after the attribute cell, on the next line when it
    // stands on the last column.
    int n = CellCount(lpte);
    Spread(lpte, (line * lpte->vcols + col + 1) % n, attr);
}

void ib_updateattr(LPTE lpte, CHATTR attr, bool carry)
{
    if (!OnMain(lpte)) return;
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (carry) {
        if (!AnyAttributeCell(lpte)) {
            // The last attribute cell is gone: field mode ends.
            lpte->_vnoscroll = 0;
            lpte->_ibmode = 0;
            attr &= ~(WY_VISUAL | CA_PROTECT);
        }
        if (ib_prevcell(lpte, line, col) & CA_PROTECT) attr |= CA_PROTECT;
    }
    Spread(lpte, CursorPos(lpte), attr);
    cgoto(lpte);
}

// ---------------------------------------------------------------------------
// Erasing and editing in field mode

void ib_clear(LPTE lpte, int line, int col, int kind)
{
    if (!OnMain(lpte)) return;
    int lastline = kind == 4 ? line : lpte->vlines - 1;
    int startcol = col;
    CHATTR fill = static_cast<CHATTR>(lpte->_clearto & 0xFF);
    if (fill < 0x20) fill = 0x20;
    bool stop = false;
    for (int l = line; l <= lastline && !stop; l++, col = 0) {
        CHATTR* cells = lpte->_vscreen[l];
        int c = col;
        while (c < lpte->vcols) {
            if (cells[c] & CA_PROTECT) {
                if (kind == 4 && (cells[c] & CA_EMBEDDED)) {
                    stop = true;
                    break;
                }
                c++;
                continue;
            }
            int end = c;
            while (end < lpte->vcols && !(cells[end] & CA_PROTECT)) end++;
            if (end == lpte->vcols) {
                // A run to the end of the line clears in its field's look.
                EmSetAttr(lpte, ib_colored(lpte, cells[c] & WY_VISUAL));
                vclreol(lpte, l, c);
                lpte->_vcurattr = EmGetDefaultAttr(lpte);
            } else {
                for (int k = c; k < end; k++) cells[k] = (cells[k] & CA_ATTRMASK) | fill;
                _vredraw(lpte, l, 0, l, lpte->vcols, 0);
            }
            c = end;
        }
    }
    if (kind == 1) cpos(lpte, 0, 0);
    else cpos(lpte, line, startcol);
}

namespace {

void CopyCells(LPTE lpte, int to, int from, int count)
{
    for (int c = 0; c < count; c++) lpte->_vscreen[to][c] = lpte->_vscreen[from][c];
}

void BlankCells(LPTE lpte, int line, int from, int to, CHATTR blank)
{
    for (int c = from; c < to; c++) lpte->_vscreen[line][c] = blank;
}

// Insert or delete a character in the cursor's field on its line.
void EditChar(LPTE lpte, bool insert)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    CHATTR* cells = lpte->_vscreen[line];
    int end = col;
    while (end + 1 < lpte->vcols && !(cells[end + 1] & CA_EMBEDDED)) end++;
    CHATTR blank = (cells[col] & CA_ATTRMASK & ~CA_EMBEDDED) | 0x20;
    if (insert) {
        for (int c = end; c > col; c--) cells[c] = cells[c - 1];
        cells[col] = blank;
    } else {
        for (int c = col; c < end; c++) cells[c] = cells[c + 1];
        cells[end] = blank;
    }
    _vredraw(lpte, line, 0, line, lpte->vcols, 0);
    cgoto(lpte);
}

// Insert or delete a line of the field that runs from the cursor line down
// to the next line holding an attribute cell (the closing line).
void EditLine(LPTE lpte, bool insert)
{
    int lines = lpte->vlines, cols = lpte->vcols;
    int r = lpte->vdestline;
    int closing = -1, k = 0;
    for (int i = 1; i < lines && closing < 0; i++) {
        int l = (r + i) % lines;
        for (int c = 0; c < cols; c++) {
            if (lpte->_vscreen[l][c] & CA_EMBEDDED) {
                closing = l;
                k = c;
                break;
            }
        }
    }
    CHATTR blank = (lpte->_vscreen[r][0] & CA_ATTRMASK & ~(CA_EMBEDDED | CA_PROTECT)) | 0x20;
    if (closing < 0) {
        // No attribute cell below: the field runs to the end of the screen.
        if (insert) viline(lpte, r);
        else vdline(lpte, r);
    } else {
        int d = (closing - r + lines) % lines;
        auto at = [&](int i) { return (r + i) % lines; };
        if (insert) {
            CopyCells(lpte, closing, at(d - 1), k);
            for (int i = d - 2; i >= 0; i--) CopyCells(lpte, at(i + 1), at(i), cols);
            BlankCells(lpte, r, 0, cols, blank);
        } else {
            for (int i = 1; i < d; i++) CopyCells(lpte, at(i - 1), at(i), cols);
            CopyCells(lpte, at(d - 1), closing, k);
            BlankCells(lpte, at(d - 1), k, cols, blank);
            BlankCells(lpte, closing, 0, k, blank);
        }
        _vredraw(lpte, 0, 0, lines - 1, cols, 0);
    }
    cpos(lpte, r, 0);
    ib_updateattr(lpte, blank & CA_ATTRMASK, false);
}

}  // namespace

void ib_edit(LPTE lpte, int kind)
{
    if (!OnMain(lpte)) return;
    int line = lpte->vdestline;
    bool lines = kind == 2 || kind == 8;
    bool blocked = false;
    if (lines) {
        for (int c = 0; c < lpte->vcols && !blocked; c++) blocked = wy_protected(lpte, line, c);
    } else {
        blocked = wy_protected(lpte, line, lpte->vdestcol);
    }
    if (blocked) {
        vbell(lpte);
        return;
    }
    if (lines) EditLine(lpte, kind == 8);
    else EditChar(lpte, kind == 4);
}

// ---------------------------------------------------------------------------
// Cursor and buffer addresses

void ib_curorbuf(LPTE lpte, bool enter)
{
    if (enter) {
        lpte->_termtmps[IT_SAVELINE] = lpte->vdestline;
        lpte->_termtmps[IT_SAVECOL] = lpte->vdestcol;
        cpos(lpte, lpte->_vbufline, lpte->_vbufcol);
        return;
    }
    lpte->_vbufline = lpte->vdestline;
    lpte->_vbufcol = lpte->vdestcol;
    cpos(lpte, lpte->_termtmps[IT_SAVELINE], lpte->_termtmps[IT_SAVECOL]);
}

void ib_leavebuffer(LPTE lpte)
{
    if (!lpte->_vtmpint) return;
    ib_curorbuf(lpte, false);
    lpte->_vtmpint = 0;
}

void ib_address(LPTE lpte, int cmd, const int32_t* b)
{
    lpte->_ostate = 1;
    ib_leavebuffer(lpte);
    int line, col;
    if (cmd == 'Y' || cmd == 'X') {
        line = b[0] - 0x20;
        col = b[1] - 0x20;
    } else {
        // The long form: line and column in two bytes each, within the
        // limits of the widest screen.
        if (b[0] - 0x20 > 0 || b[2] - 0x20 > 4 || b[1] - 0x20 > 32 || b[3] - 0x40 > 32) return;
        line = (b[0] - 0x20) * 32 + (b[1] - 0x20);
        col = (b[2] - 0x20) * 32 + (b[3] - 0x40);
    }
    // Bytes below the offset count as the first line or column.
    line = teclamp(line, 0, lpte->vlines - 1);
    col = teclamp(col, 0, lpte->vcols - 1);
    if (cmd == 'Y' || cmd == 'y') {
        if (!ib_onstatus(lpte)) cpos(lpte, line, col);
        return;
    }
    lpte->_vbufline = line;
    lpte->_vbufcol = col;
    lpte->_vtmpint = 1;
}
