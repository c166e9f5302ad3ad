// IBM 3101/3151: the ESC commands. After ESC (and after ESC SP and ESC !)
// the byte is offered in turn to the cursor group, the tab group, the edit
// group, the send group and the rest; the first that knows it acts, and a
// byte none knows is dropped.

#include "ibm31.h"

#include "em.h"
#include "pgl.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "vid/vid.h"
#include "wyse50/wyse50.h"

namespace {

bool Is3151(LPTE lpte) { return !ib_is3101(lpte); }

void Collect(LPTE lpte, int state, int count)
{
    lpte->_termtmps[IT_COUNT] = count;
    lpte->_emstate = state;
}

// ---------------------------------------------------------------------------
// Cursor group: every motion first leaves buffer-address mode.

void Up(LPTE lpte)
{
    lpte->vdestline = lpte->vdestline == 0 ? lpte->vlines - 1 : lpte->vdestline - 1;
}

void Down(LPTE lpte)
{
    lpte->vdestline = lpte->vdestline + 1 >= lpte->vlines ? 0 : lpte->vdestline + 1;
}

void Right(LPTE lpte)
{
    if (++lpte->vdestcol < lpte->vcols) return;
    lpte->vdestcol = 0;
    Down(lpte);
}

void Left(LPTE lpte)
{
    if (--lpte->vdestcol >= 0) return;
    lpte->vdestcol = lpte->vcols - 1;
    Up(lpte);
}

bool CursorGroup(LPTE lpte, int state, int c)
{
    if (state != IS_ESC || !(c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'H')) return false;
    ib_leavebuffer(lpte);
    if (ib_onstatus(lpte)) {
        // On the message line only the line's own columns count.
        if (c == 'C' && lpte->vdestcol + 1 < lpte->vcols) lpte->vdestcol++;
        if (c == 'D' && lpte->vdestcol > 0) lpte->vdestcol--;
        cgoto(lpte);
        return true;
    }
    switch (c) {
    case 'A': Up(lpte); break;         // cursor up, from the top to the bottom
    case 'B': Down(lpte); break;       // cursor down, from the bottom to the top
    case 'C': Right(lpte); break;      // cursor right, on round the screen
    case 'D': Left(lpte); break;       // cursor left, back round the screen
    case 'H': lpte->vdestline = lpte->vdestcol = 0; break;  // home
    default: break;
    }
    cgoto(lpte);
    return true;
}

// ---------------------------------------------------------------------------
// Tab group

bool TabGroup(LPTE lpte, int state, int c)
{
    if (state == IS_SPACE && c == '1' && Is3151(lpte)) {
        wy_cleartabs(lpte);  // ESC SP 1: clear all tab stops
        return true;
    }
    if (state != IS_ESC) return false;
    switch (c) {
    case '0': wy_settab(lpte, true); return true;
    case '1': wy_settab(lpte, false); return true;
    case '2':  // back tab
        if (ib_fieldmode(lpte)) ib_protmove(lpte, 0);
        else ib_dotabs(lpte, true);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Edit group

void ClearAll(LPTE lpte)
{
    wy_cleartabs(lpte);
    lpte->_marky = IB_NOMARK;
    vclear(lpte);
    if (!lpte->_blokmode) {
        lpte->_vnoscroll = 0;
        lpte->_ibmode = 0;
    }
}

bool EditGroup(LPTE lpte, int state, int c)
{
    if (state != IS_ESC || ib_onstatus(lpte)) return false;
    bool field = ib_fieldmode(lpte);
    int line = lpte->vdestline, col = lpte->vdestcol;
    switch (c) {
    case 'I':  // erase to the end of the line
        if (field) ib_clear(lpte, line, col, 4);
        else vclreol(lpte, line, col);
        return true;
    case 'J':  // erase to the end of the screen
        if (field) ib_clear(lpte, line, col, 2);
        else vclreos(lpte, line, col);
        return true;
    case 'K':  // clear the unprotected part of the screen
        if (field) {
            ib_clear(lpte, 0, 0, 1);
            ib_protmove(lpte, 1);
        } else {
            vclreos(lpte, 0, 0);
        }
        return true;
    case 'L': ClearAll(lpte); return true;
    case 'N':  // insert line
        if (field) ib_edit(lpte, 8);
        else viline(lpte, line);
        return true;
    case 'O':  // delete line
        if (field) ib_edit(lpte, 2);
        else vdline(lpte, line);
        return true;
    case 'P':  // insert a blank at the cursor, which stays
        if (field) ib_edit(lpte, 4);
        else vinsert(lpte, 0x20, 0);
        return true;
    case 'Q':  // delete the character at the cursor
        if (field) ib_edit(lpte, 1);
        else vdelete(lpte, 1);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Send group

bool SendGroup(LPTE lpte, int state, int c)
{
    if (c == '8' && Is3151(lpte)) {
        // ESC 8 page, ESC SP 8 line, ESC ! 8 message.
        int kind = state == IS_ESC ? 1 : state == IS_SPACE ? 2 : 4;
        ib_send(lpte, kind, true);
        return true;
    }
    if (state == IS_SPACE && c == 'W' && Is3151(lpte)) {
        prscreen(lpte);
        return true;
    }
    if (state != IS_ESC) return false;
    switch (c) {
    case '5': ib_cursorreport(lpte); return true;
    case '6': case '7':
        if (!ib_is3101(lpte)) return false;
        ib_switchreport(lpte, c);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// The rest

// ESC =: the message line opens (cleared, the cursor on it) or closes.
void MessageLine(LPTE lpte)
{
    if (lpte->_idMsgTxt) {
        if (ib_onstatus(lpte)) vidstatline(lpte, 2, 0);
        lpte->_idMsgTxt = 0;
        return;
    }
    if (ib_onstatus(lpte) || vidstatline(lpte, 0, 0) != 0) return;
    vidstatline(lpte, 1, 0);
    CHATTR* cells = lpte->_vscreen[lpte->vlines];
    for (int col = 0; col < lpte->_vcolmax; col++) cells[col] = (cells[col] & CA_ATTRMASK) | 0x20;
    _vredraw(lpte, lpte->vlines, 0, lpte->vlines, lpte->vcols, 0);
    lpte->_idMsgTxt = 1;
}

// ESC E: the mark moves to the cursor and shows as ">".
void Mark(LPTE lpte)
{
    if (ib_onstatus(lpte)) return;
    if (lpte->_marky >= 0 && lpte->_marky < lpte->vlines) {
        int line = lpte->vdestline, col = lpte->vdestcol;
        cpos(lpte, lpte->_marky, lpte->_markx);
        ib_write(lpte, 0x20);
        cpos(lpte, line, col);
    }
    lpte->_marky = lpte->vdestline;
    lpte->_markx = lpte->vdestcol;
    ib_write(lpte, '>');
}

// ESC M, ESC SP M, ESC ! M: new line, down, up (the buffer address moves
// instead while it is in use: the cursor stands there now).
void LineMotion(LPTE lpte, int state)
{
    if (ib_onstatus(lpte)) return;
    if (state == IS_ESC) {
        lpte->vdestcol = 0;
        Down(lpte);
    } else if (state == IS_SPACE) {
        Down(lpte);
    } else {
        Up(lpte);
    }
    cgoto(lpte);
}

void Reset(LPTE lpte)
{
    ClearAll(lpte);
    cpos(lpte, 0, 0);
    lpte->vt.CharSet[0] = 0;
    lpte->vt.CharSet[1] = 1;
    lpte->vt.GL = 0;
}

// ESC Z: back to the buffer address; ESC SP Z only ends the mode.
void ReturnToBuffer(LPTE lpte, bool move)
{
    ib_leavebuffer(lpte);
    if (move && lpte->_vbufline >= 0) cpos(lpte, lpte->_vbufline, lpte->_vbufcol);
}

void Designate(LPTE lpte, int which, int c)
{
    int set = c == 0x40 || c == 'B' ? 0 : c == 'A' ? 1 : -1;
    if (set >= 0) lpte->vt.CharSet[which] = set;
}

// The column switch: ESC SP r ! ! SP, then the type's digit, then 0x22 P
// (80 columns) or $ D (132 columns), the screen kept.
void ColumnSwitch(LPTE lpte, int c)
{
    int n = lpte->_termtmps[IT_COUNT]++;
    bool fits = n == 0   ? c == ((lpte->_vemode & IB_3151_25) ? '9' : '8')
                : n == 1 ? c == 0x22 || c == '$'
                         : c == 'P' || c == 'D';
    if (!fits) return;
    if (n < 2) {
        if (n == 1) lpte->_termtmps[IT_CMD] = c;
        lpte->_emstate = IS_COLSWITCH;
        return;
    }
    int wide = lpte->_termtmps[IT_CMD];
    if (wide == 0x22 && c == 'P') set132col(lpte, 0x100);
    else if (wide == '$' && c == 'D') set132col(lpte, 0x1FF);
    vredraw(lpte);
}

void ColumnCount(LPTE lpte, int c)
{
    if (c == '!') {
        Collect(lpte, IS_COLCOUNT, lpte->_termtmps[IT_COUNT] + 1);
    } else if (c == ' ' && lpte->_termtmps[IT_COUNT] == 2) {
        Collect(lpte, IS_COLSWITCH, 0);
    }
}

void StartAddress(LPTE lpte, int cmd)
{
    lpte->_termtmps[IT_CMD] = cmd;
    Collect(lpte, IS_ADDRESS, IT_ARG);
}

void AddressByte(LPTE lpte, int c)
{
    int n = lpte->_termtmps[IT_COUNT];
    if (n < IT_ARG || n > IT_ARG + 3) return;
    lpte->_termtmps[n] = c;
    int cmd = lpte->_termtmps[IT_CMD];
    int need = cmd == 'x' || cmd == 'y' ? 4 : 2;
    if (n + 1 - IT_ARG < need) {
        Collect(lpte, IS_ADDRESS, n + 1);
        return;
    }
    ib_address(lpte, cmd, &lpte->_termtmps[IT_ARG]);
}

// ESC 3 / ESC 4 argument bytes (each taken as 7 bits).
void AttrFirst(LPTE lpte, int a)
{
    bool cell = lpte->_termtmps[IT_ARG] == '3';
    if (ib_is3101(lpte) || (a & 0x40)) {
        ib_charattr(lpte, cell, a, -1, -1);
    } else if (a & 0x20) {
        lpte->_termtmps[IT_COUNT] = a;
        lpte->_emstate = IS_ATTR2;
    }
}

void AttrSecond(LPTE lpte, int b)
{
    int a = lpte->_termtmps[IT_COUNT];
    if (lpte->_termtmps[IT_ARG] == '4') {
        ib_charattr(lpte, false, a, -1, b);
    } else if (b & 0x20) {
        lpte->_termtmps[IT_CMD] = b;
        lpte->_emstate = IS_ATTROP;
    } else if (b & 0x40) {
        ib_charattr(lpte, true, a, b, -1);
    }
}

void StartAttr(LPTE lpte, int cmd)
{
    lpte->_termtmps[IT_ARG] = cmd;
    lpte->_emstate = IS_ATTR1;
}

bool OtherEsc(LPTE lpte, int c)
{
    switch (c) {
    case 'U': return true;  // no action
    case '!':
        if (Is3151(lpte)) lpte->_emstate = IS_BANG;
        return true;
    case ' ': lpte->_emstate = IS_SPACE; return true;
    case '3': StartAttr(lpte, '3'); return true;
    case '4':
        if (ib_is3101(lpte)) return false;
        StartAttr(lpte, '4');
        return true;
    case ':':  // keyboard lock
        lpte->_kdisable = 1;
        ECapture(lpte, 1, 7);
        return true;
    case ';':
        lpte->_kdisable = 0;
        ECapture(lpte, 0, 7);
        return true;
    case '<': case '>':
        Collect(lpte, IS_DESIGNATE, c == '<' ? 0 : 1);
        return true;
    case '=': MessageLine(lpte); return true;
    case 'E': Mark(lpte); return true;
    case 'M':
        if (ib_is3101(lpte)) return false;
        LineMotion(lpte, IS_ESC);
        return true;
    case 'Y': case 'X': StartAddress(lpte, c); return true;
    case 'y': case 'x':
        if (ib_is3101(lpte)) return false;
        StartAddress(lpte, c);
        return true;
    case 'Z': ReturnToBuffer(lpte, true); return true;
    default: return false;
    }
}

bool OtherSpace(LPTE lpte, int c)
{
    switch (c) {
    case 'M': LineMotion(lpte, IS_SPACE); return true;
    case 'S': Reset(lpte); return true;
    case 'r': Collect(lpte, IS_COLCOUNT, 0); return true;
    case 'Z': ReturnToBuffer(lpte, false); return true;
    default: return false;
    }
}

bool OtherGroup(LPTE lpte, int state, int c)
{
    switch (state) {
    case IS_ESC: return OtherEsc(lpte, c);
    case IS_SPACE: return Is3151(lpte) && OtherSpace(lpte, c);
    case IS_BANG:
        if (c != 'M') return false;
        LineMotion(lpte, IS_BANG);
        return true;
    default: return false;
    }
}

}  // namespace

void ib_escape(LPTE lpte, int state, int c)
{
    switch (state) {
    case IS_ADDRESS: AddressByte(lpte, c); return;
    case IS_ATTR1: AttrFirst(lpte, c & 0x7F); return;
    case IS_ATTR2: AttrSecond(lpte, c & 0x7F); return;
    case IS_ATTROP:
        ib_charattr(lpte, true, lpte->_termtmps[IT_COUNT], lpte->_termtmps[IT_CMD], c & 0x7F);
        return;
    case IS_DESIGNATE: Designate(lpte, lpte->_termtmps[IT_COUNT], c); return;
    case IS_COLCOUNT: ColumnCount(lpte, c); return;
    case IS_COLSWITCH: ColumnSwitch(lpte, c); return;
    case IS_ESC: case IS_SPACE: case IS_BANG: break;
    default: return;
    }
    if (state == IS_SPACE && ib_is3101(lpte)) return;  // the 3101 drops the byte after ESC SP
    if (CursorGroup(lpte, state, c)) return;
    if (TabGroup(lpte, state, c)) return;
    if (EditGroup(lpte, state, c)) return;
    if (SendGroup(lpte, state, c)) return;
    OtherGroup(lpte, state, c);
}
