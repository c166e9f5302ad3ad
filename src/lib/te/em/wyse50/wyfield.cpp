// Protect mode and fields, clears, cursor motion and tabs of the Wyse
// family. Every walk over the screen is bounded by its cell count, so no
// host input can make one run on.

#include "wyse50.h"

#include "em.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "vid/vid.h"

namespace {

int CellCount(LPTE lpte) { return lpte->vlines * lpte->vcols; }

bool ProtectedAt(LPTE lpte, int pos)
{
    return wy_protected(lpte, pos / lpte->vcols, pos % lpte->vcols);
}

int CursorPos(LPTE lpte) { return lpte->vdestline * lpte->vcols + lpte->vdestcol; }

void MoveTo(LPTE lpte, int pos)
{
    if (pos != CursorPos(lpte)) cpos(lpte, pos / lpte->vcols, pos % lpte->vcols);
}

// The motions work on the main screen; the status line is written only
// by its own sequences.
bool OnMainScreen(LPTE lpte) { return !wy_onstatus(lpte) && lpte->vlines > 0 && lpte->vcols > 0; }

// The next tab stop right of the cursor, or -1. `skiplast`: a stop on the
// last column does not count.
int NextStop(LPTE lpte, bool skiplast)
{
    int end = skiplast ? lpte->vcols - 1 : lpte->vcols;
    for (int col = lpte->vdestcol + 1; col < end && col < TE_MAXCOLS; col++) {
        if (lpte->_tabs[col]) return col;
    }
    return -1;
}

// The nearest tab stop left of `col` on a line, or column 0.
int PrevStop(LPTE lpte, int col)
{
    for (int c = col - 1; c > 0; c--) {
        if (c < TE_MAXCOLS && lpte->_tabs[c]) return c;
    }
    return 0;
}

void Tab(LPTE lpte, bool protectaware)
{
    if (protectaware) {
        if (wy_is60(lpte)) {
            wy_fndfld(lpte, true);
        } else {
            // To the end of this field, then on to the start of the next
            // (the first step only sets the cursor fields).
            wy_protmove(lpte, 2);
            wy_protmove(lpte, 1);
            cgoto(lpte);
        }
        return;
    }
    if (!wy_is60(lpte)) {
        // With no stop ahead the cursor stops at the last column.
        int stop = NextStop(lpte, false);
        lpte->vdestcol = stop < 0 ? lpte->vcols - 1 : stop;
        cgoto(lpte);
        return;
    }
    int stop = NextStop(lpte, true);
    if (stop >= 0) {
        lpte->vdestcol = stop;
        cgoto(lpte);
        return;
    }
    lpte->vdestcol = 0;
    newline(lpte);
}

void BackTab(LPTE lpte, bool protectaware)
{
    if (protectaware) {
        wy_fndfld(lpte, false);
        return;
    }
    // The PC terminal's back tab knows no tab stops: outside protect mode
    // it does not move.
    if (wy_ispc(lpte)) return;
    if (wy_is60(lpte) && lpte->vdestcol == 0) {
        // From column 0 the search goes on from the end of the line above.
        lpte->vdestline = lpte->vdestline == 0 ? lpte->vlines - 1 : lpte->vdestline - 1;
        lpte->vdestcol = PrevStop(lpte, lpte->vcols);
    } else {
        lpte->vdestcol = PrevStop(lpte, lpte->vdestcol);
    }
    cgoto(lpte);
}

}  // namespace

void wy_checkwrap(LPTE lpte, int column, int line)
{
    lpte->vdestline = line;
    if (column < lpte->vcols) {
        lpte->vdestcol = column;
        cgoto(lpte);
        return;
    }
    lpte->vdestcol = lpte->vcols - 1;
    if (wy_onstatus(lpte)) {
        wy_family(lpte)->resetstat(lpte);
        return;
    }
    if (lpte->_AMon) {
        dowrap(lpte, 0);
        return;
    }
    cgoto(lpte);
}

bool wy_writable(LPTE lpte)
{
    int line = lpte->vdestline;
    if (line < 0 || line >= vscrlines(lpte) || lpte->vcols < 1) return false;
    if (lpte->vlattr[line] & 0x80) return false;
    if (lpte->_protect && !wy_onstatus(lpte) && wy_protected(lpte, line, lpte->vdestcol)) {
        wy_protmove(lpte, 1);
        if (wy_protected(lpte, lpte->vdestline, lpte->vdestcol)) {
            vbell(lpte);
            return false;
        }
    }
    return true;
}

void wy_store(LPTE lpte, CHATTR cell)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (lpte->_vinsmode && !wy_onstatus(lpte)) {
        CHATTR cur = lpte->_vcurattr;
        lpte->_vcurattr = cell & CA_ATTRMASK;
        vinsert(lpte, static_cast<int>(cell & CA_CHAR), 0);
        lpte->_vcurattr = cur;
        *wy_cell(lpte, line, col) = cell;
        _vredraw(lpte, line, col, line, lpte->vcols, 0);
        // At the last column the first character inserted keeps the
        // cursor there; the next one wraps.
        if (col + 1 < lpte->vcols) {
            wy_checkwrap(lpte, col + 1, line);
        } else if (!lpte->wyinsert) {
            lpte->wyinsert = 1;
            cgoto(lpte);
        } else {
            lpte->wyinsert = 0;
            wy_checkwrap(lpte, lpte->vcols, line);
        }
    } else {
        *wy_cell(lpte, line, col) = cell;
        EmOutChar(lpte, cell);
        wy_checkwrap(lpte, col + 1, line);
    }
    if (lpte->_protect && !wy_onstatus(lpte)) wy_protmove(lpte, 1);
}

size_t wy_writerun(LPTE lpte, const unsigned char* bytes, size_t count)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (lpte->_emstate || lpte->_vinsmode || lpte->_vcharset || lpte->_nostatus ||
        lpte->_termtmps[WY_TMP_DISCARD] == -1 || wy_onstatus(lpte) || wy_printing(lpte) || (lpte->_vmaskpar && !lpte->_blokmode))
        return 0;
    if (line < 0 || line >= lpte->vlines || col < 0 || col >= lpte->vcols || (lpte->vlattr[line] & 0x80)) return 0;
    if (lpte->pdisptab && *lpte->pdisptab) return 0;
    bool embedded = wy_family(lpte)->embedded;
    CHATTR attr = lpte->_vcurattr | lpte->_dimattr;
    CHATTR* cells = lpte->_vscreen[line];
    size_t room = static_cast<size_t>(lpte->vcols - col);
    // The bottom-right cell of a screen whose display would scroll when it
    // is written is left to the family's character writer.
    if (lpte->AM && !lpte->XN && line == lpte->vlines - 1) room--;
    size_t n = 0;
    for (; n < count && n < room; n++) {
        unsigned char b = bytes[n];
        if (b < 0x20 || b > 0x7E) break;
        CHATTR* c = &cells[col + n];
        // In protect mode a protected cell sends the cursor on; the careful
        // road does that.
        if (lpte->_protect && (*c & CA_PROTECT)) break;
        if (embedded) {
            if (*c & CA_EMBEDDED) break;
            attr = (*c & CA_ATTRMASK & ~CA_PROTECT) | lpte->_dimattr;
        }
        *c = attr | b;
    }
    if (n == 0) return 0;
    vidOutCells(lpte, static_cast<int>(n));
    wy_checkwrap(lpte, col + static_cast<int>(n), line);
    if (lpte->_protect) wy_protmove(lpte, 1);
    return n;
}

void wy_lcmove(LPTE lpte, int motion)
{
    if (!OnMainScreen(lpte)) return;
    bool prot = (motion & WM_PROTECT) && lpte->_protect;
    int line = lpte->vdestline, col = lpte->vdestcol;
    switch (motion & 0xF) {
    case WM_CR:
        lpte->vdestcol = 0;
        // In new-line mode the PC terminal's CR is a line feed from column 0.
        if (wy_ispc(lpte) && lpte->_vnlmode) {
            wy_linefeed(lpte, false);
            break;
        }
        cgoto(lpte);
        if (prot) wy_protmove(lpte, 1);
        if (wy_is60(lpte) && lpte->_vnlmode) newline(lpte);
        break;
    case WM_LF: wy_linefeed(lpte, false); break;
    case WM_UP:
        lpte->vdestline = line == 0 ? lpte->vlines - 1 : line - 1;
        cgoto(lpte);
        if (prot) wy_protmove(lpte, 0);
        break;
    case WM_DOWN:
        lpte->vdestline = line + 1 >= lpte->vlines ? 0 : line + 1;
        cgoto(lpte);
        if (prot && wy_is60(lpte)) wy_protmove(lpte, 1);
        break;
    case WM_RIGHT:
        if (++col >= lpte->vcols) {
            col = 0;
            line = line + 1 >= lpte->vlines ? 0 : line + 1;
        }
        lpte->vdestline = line;
        lpte->vdestcol = col;
        cgoto(lpte);
        if (prot) wy_protmove(lpte, 1);
        break;
    case WM_LEFT:
        if (--col < 0) {
            col = lpte->vcols - 1;
            line = line == 0 ? lpte->vlines - 1 : line - 1;
        }
        lpte->vdestline = line;
        lpte->vdestcol = col;
        cgoto(lpte);
        if (prot) wy_protmove(lpte, 0);
        break;
    case WM_TAB:
        Tab(lpte, prot);
        break;
    case WM_BACKTAB:
        BackTab(lpte, prot);
        break;
    case WM_HOME:
        cpos(lpte, 0, 0);
        if (prot) wy_protmove(lpte, 1);
        break;
    case WM_REVLF: wy_revlf(lpte); break;
    default:
        break;
    }
}

void wy_protmove(LPTE lpte, int flag, bool homeifnone)
{
    if (!OnMainScreen(lpte)) return;
    int n = CellCount(lpte);
    int pos = CursorPos(lpte);
    for (int i = 0; i < n; i++) {
        int p = flag == 0 ? (pos - i + n) % n : (pos + i) % n;
        bool prot = ProtectedAt(lpte, p);
        if (flag == 2 && prot) {
            lpte->vdestline = p / lpte->vcols;
            lpte->vdestcol = p % lpte->vcols;
            return;
        }
        if (flag != 2 && !prot) {
            MoveTo(lpte, p);
            return;
        }
    }
    if (!homeifnone) return;
    if (flag == 2) {
        lpte->vdestline = lpte->vdestcol = 0;
        return;
    }
    cpos(lpte, 0, 0);
}

void wy_fndfld(LPTE lpte, bool forward)
{
    if (!OnMainScreen(lpte)) return;
    int n = CellCount(lpte);
    int pos = CursorPos(lpte);
    if (forward) {
        // From a protected cell the next unprotected one; inside a field,
        // past the protected run that ends it. Home counts as a field start.
        bool past = ProtectedAt(lpte, pos);
        for (int i = 1; i < n; i++) {
            int p = (pos + i) % n;
            bool prot = ProtectedAt(lpte, p);
            if (p == 0 && !prot) {
                MoveTo(lpte, 0);
                return;
            }
            if (prot) past = true;
            else if (past) {
                MoveTo(lpte, p);
                return;
            }
        }
        return;
    }
    // Backwards from the cell before the cursor: the first unprotected
    // cell that starts a field (home, or a protected cell before it).
    for (int i = 1; i <= n; i++) {
        int p = (pos - i + n) % n;
        if (!ProtectedAt(lpte, p) && (p == 0 || ProtectedAt(lpte, p - 1))) {
            MoveTo(lpte, p);
            return;
        }
    }
}

void wy_savmodes(LPTE lpte, WyModes* saved)
{
    saved->ins = lpte->_vinsmode;
    saved->charset = lpte->_vcharset;
    saved->wrap = lpte->_AMon;
    lpte->_vinsmode = 0;
    lpte->_vcharset = 0;
    lpte->_AMon = 0;
}

void wy_restmodes(LPTE lpte, const WyModes* saved)
{
    lpte->_vinsmode = saved->ins;
    lpte->_vcharset = saved->charset;
    lpte->_AMon = saved->wrap;
}

void wy_clrall(LPTE lpte, int reset)
{
    if (reset) {
        lpte->_dimattr = 0;
        lpte->_protect = 0;
    }
    CHATTR dim = lpte->_dimattr;
    lpte->_dimattr = 0;
    if (wy_onstatus(lpte)) wy_family(lpte)->resetstat(lpte);
    vclear(lpte);
    if (lpte->_clearto != 0x20) {
        CHATTR cell = EmGetDefaultAttr(lpte) | (lpte->_clearto & 0xFF);
        for (int line = 0; line < lpte->vlines; line++) {
            for (int col = 0; col < lpte->vcols; col++) *wy_cell(lpte, line, col) = cell;
        }
        vredraw(lpte);
    }
    lpte->_dimattr = dim;
    if (wy_is50(lpte) && wy_is(lpte, VE_ADM1 | VE_WYSE50)) lpte->_protect = 0;
    cpos(lpte, 0, 0);
}

void wy_clrunprot(LPTE lpte)
{
    if (!OnMainScreen(lpte)) return;
    lpte->_dimattr = 0;
    int fill = lpte->_clearto & 0xFF;
    if (fill == 0) fill = 0x20;
    bool embedded = wy_family(lpte)->embedded;
    bool pc = wy_ispc(lpte);
    CHATTR plain = EmGetDefaultAttr(lpte);
    for (int line = 0; line < lpte->vlines; line++) {
        for (int col = 0; col < lpte->vcols; col++) {
            CHATTR* c = wy_cell(lpte, line, col);
            if (*c & CA_PROTECT) continue;
            // A cleared cell keeps the attribute its field gives it; the
            // Wyse 60 clears in the current attribute, the PC terminal to
            // plain blanks.
            CHATTR attr = embedded ? (*c & CA_ATTRMASK) : pc ? plain : lpte->_vcurattr;
            *c = attr | static_cast<CHATTR>(fill);
        }
    }
    _vredraw(lpte, 0, 0, lpte->vlines - 1, lpte->vcols, 0);
    // The PC terminal leaves the cursor and the current attribute alone.
    if (pc) return;
    if (!embedded) EmSetAttr(lpte, EmGetDefaultAttr(lpte));
    cpos(lpte, 0, 0);
    if (wy_protected(lpte, 0, 0)) wy_protmove(lpte, 1);
}

void wy_clear(LPTE lpte)
{
    if (lpte->_protect) wy_clrunprot(lpte);
    else wy_clrall(lpte, 1);
}

void wy_clearprotected(LPTE lpte)
{
    if (wy_onstatus(lpte)) wy_family(lpte)->resetstat(lpte);
    CHATTR dim = lpte->_dimattr;
    lpte->_dimattr = CA_PROTECT;
    vclear(lpte);
    lpte->_dimattr = dim;
    if (!wy_is50(lpte) || wy_is(lpte, VE_WYSE50)) lpte->_protect = 0;
}

void wy_ersunpeol(LPTE lpte)
{
    if (!OnMainScreen(lpte)) return;
    CHATTR attr = lpte->_vcurattr;
    if (!wy_family(lpte)->embedded) EmSetAttr(lpte, attr & ~WY_VISUAL);
    WyModes modes;
    wy_savmodes(lpte, &modes);
    int line = lpte->vdestline, col = lpte->vdestcol;
    const WyFamily* f = wy_family(lpte);
    for (int c = col; c < lpte->vcols; c++) {
        if (lpte->_protect && wy_protected(lpte, line, c)) break;
        lpte->vdestline = line;
        lpte->vdestcol = c;
        cgoto(lpte);
        f->out(lpte, 0x20, 0);
    }
    wy_restmodes(lpte, &modes);
    cpos(lpte, line, col);
    if (!f->embedded) EmSetAttr(lpte, (lpte->_vcurattr & ~WY_VISUAL) | (attr & WY_VISUAL));
}

void wy_revlf(LPTE lpte)
{
    if (!OnMainScreen(lpte)) return;
    if (lpte->vdestline == 0) vdscroll(lpte, 0);
    else lpte->vdestline--;
    cgoto(lpte);
}

void wy_settab(LPTE lpte, bool on)
{
    int col = lpte->vdestcol;
    if (col >= 0 && col < TE_MAXCOLS) lpte->_tabs[col] = on ? 1 : 0;
}

void wy_cleartabs(LPTE lpte)
{
    for (unsigned char& t : lpte->_tabs) t = 0;
}

void wy_adddigit(int32_t* value, int digit)
{
    // A host that sends a hundred digits gets the largest address, which
    // the cursor then clamps to the screen.
    if (*value > 100000) return;
    *value = *value * 10 + digit;
}
