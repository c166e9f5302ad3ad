// IBM 3101/3151: sending the screen (a page, a line, a message) and the
// reports.
//
// What leaves the screen arrives at the host as typed input, so a host may
// ask for screen text only in block mode (the mode of the forms
// applications that use these requests) or when the user's settings allow
// it; and then outside block mode the text never ends in the turnaround
// character that would run it as a command line. The sends the block
// procedure makes are the user's own and always complete.

#include <string>

#include "ibm31.h"

#include "em.h"
#include "te/teout.h"
#include "wyse50/wyse50.h"

namespace {

struct Send {
    LPTE lpte;
    bool fromhost;
    std::string out;

    void Byte(int b) { out += static_cast<char>(b & 0xFF); }

    // ESC 3 and the field's attribute byte, before a field's first cell.
    void Attr(CHATTR cell)
    {
        int b = 0x20;
        if (cell & CA_REVERSE) b |= 0x01;
        if (cell & CA_UNDERLINE) b |= 0x02;
        if (cell & CA_BLINK) b |= 0x04;
        if (cell & CA_BOLD) b |= 0x08;
        if (cell & CA_INVISIBLE) b |= 0x10;
        Byte(IB_ESC);
        Byte('3');
        Byte(b);
        Byte(0x40);
    }

    bool MarkAt(int line, int col) const { return lpte->_marky == line && lpte->_markx == col; }

    // Cells from..to-1 of a line, the mark as a space. In field mode
    // protected cells are left out and a field's first cell is preceded by
    // its attribute when an attribute cell (or, for a message, the start)
    // comes before it.
    void Line(int line, int from, int to, bool message)
    {
        const CHATTR* cells = lpte->_vscreen[line];
        if (message) {
            bool blank = true;
            for (int c = from; c < to && blank; c++) blank = MarkAt(line, c) || (cells[c] & 0xFF) == 0x20;
            if (blank) return;
        }
        bool pending = message;
        for (int c = from; c < to; c++) {
            CHATTR cell = cells[c];
            if (lpte->_ibmode) {
                if (cell & CA_EMBEDDED) {
                    pending = true;
                    continue;
                }
                if (cell & CA_PROTECT) {
                    if (pending || !message) continue;
                } else if (pending) {
                    Attr(cell);
                    pending = false;
                }
            }
            Byte(MarkAt(line, c) ? 0x20 : static_cast<int>(cell & 0xFF));
        }
    }

    void LineEnd()
    {
        if (ib_fieldmode(lpte)) return;
        if ((lpte->turnchar & 0xFF) == IB_CR) {
            Byte(IB_RS);
            return;
        }
        Byte(IB_CR);
        if (!lpte->addlf) Byte(IB_LF);
    }

    void Turnaround()
    {
        if (!fromhost || lpte->_blokmode) Byte(lpte->turnchar);
    }

    void Full(int line)
    {
        Line(line, 0, lpte->vcols, false);
        LineEnd();
    }
};

bool HasMark(LPTE lpte) { return lpte->_marky >= 0 && lpte->_marky < lpte->vlines; }

void Message(Send* s)
{
    LPTE lpte = s->lpte;
    s->Line(lpte->vdestline, 0, lpte->vcols, true);
    if (ib_fieldmode(lpte)) s->Turnaround();
}

// Outside field mode: the lines above the cursor and the cursor line up to
// the cursor, from after the mark's line.
void LineSend(Send* s)
{
    LPTE lpte = s->lpte;
    int r = lpte->vdestline, c = lpte->vdestcol;
    if (!s->MarkAt(r, c)) {
        int start = HasMark(lpte) && lpte->_marky <= r ? lpte->_marky + 1 : 0;
        for (int l = start; l < r; l++) s->Full(l);
        if (start <= r) {
            s->Line(r, 0, c, false);
            s->LineEnd();
        }
    }
    s->Turnaround();
}

void PageSend(Send* s)
{
    for (int l = 0; l < s->lpte->vlines; l++) s->Full(l);
    s->Turnaround();
}

// Field mode: from the first field (of the screen, or after the mark's
// line for a line send) round to where the send began.
void FieldBody(Send* s, bool page, int r, int c)
{
    LPTE lpte = s->lpte;
    int last = lpte->vlines - 1;
    int m = HasMark(lpte) ? lpte->_marky : -1;
    cpos(lpte, page || m < 0 || m == last ? 0 : m + 1, 0);
    ib_protmove(lpte, 3);
    int y = lpte->vdestline, x = lpte->vdestcol;
    if (wy_protected(lpte, y, x)) return;
    // A line send covers the lines after the mark's line up to the cursor
    // line, round past the last line when the mark is at or below it.
    bool wrapped = !page && m >= r;
    if (!page && !wrapped && (y < m + 1 || y > r)) return;
    if (wrapped && y <= m && y > r) return;
    s->Attr(*wy_cell(lpte, y, x));
    s->Line(y, x, lpte->vcols, false);
    if (!page && y == r && m >= 0) {
        int mx = lpte->_markx;
        if ((x <= mx && mx <= c) || (c < x && c < mx)) return;
    }
    if (!page && y == r) return;
    if (y == last) {
        // Round past the last line: a page from line 0 in full, a line
        // send up to the cursor line.
        int end = page ? last : r;
        for (int l = 0; l <= end; l++) s->Line(l, 0, lpte->vcols, false);
        return;
    }
    int end = page || (wrapped && y > r) ? last : r;
    for (int l = y + 1; l <= end; l++) s->Line(l, 0, lpte->vcols, false);
    if (page) {
        for (int l = 0; l < y; l++) s->Line(l, 0, lpte->vcols, false);
        s->Line(y, 0, x, false);
    } else if (wrapped && y > r) {
        for (int l = 0; l < y && l <= r; l++) s->Line(l, 0, lpte->vcols, false);
    }
}

void FieldSend(Send* s, bool page)
{
    LPTE lpte = s->lpte;
    int r = lpte->vdestline, c = lpte->vdestcol;
    if (!page && s->MarkAt(r, c)) return;
    FieldBody(s, page, r, c);
    cpos(lpte, r, c);
    s->Turnaround();
}

}  // namespace

void ib_send(LPTE lpte, int kind, bool fromhost)
{
    if (fromhost && !wy_readback(lpte)) return;
    if (ib_is3101(lpte) && !lpte->_blokmode) return;
    if (lpte->_vtmpint) {
        ib_leavebuffer(lpte);
        lpte->_ostate = 1;
    }
    if (ib_onstatus(lpte) || lpte->vlines < 1 || lpte->vcols < 1) return;
    Send s{lpte, fromhost, {}};
    bool field = ib_fieldmode(lpte);
    if (kind == 4) Message(&s);
    else if (field) FieldSend(&s, kind == 1);
    else if (kind == 2) LineSend(&s);
    else PageSend(&s);
    wy_sendbytes(lpte, s.out);
}

void ib_cursorreport(LPTE lpte)
{
    bool buffered = lpte->_vtmpint != 0;
    int line = buffered ? lpte->_termtmps[IT_SAVELINE] : lpte->vdestline;
    int col = buffered ? lpte->_termtmps[IT_SAVECOL] : lpte->vdestcol;
    std::string out(1, static_cast<char>(IB_ESC));
    if (!ib_is3101(lpte) && lpte->mode132) {
        out += "y ";
        out += static_cast<char>(line + 0x20);
        out += static_cast<char>(col / 32 + 0x20);
        out += static_cast<char>(col % 32 + 0x20);
    } else {
        out += 'Y';
        out += static_cast<char>(line + 0x20);
        out += static_cast<char>(col + 0x20);
    }
    out += static_cast<char>(lpte->turnchar & 0xFF);
    wy_sendbytes(lpte, out);
}

namespace {

// The 3101's switch byte: block or character mode, local echo, and the
// turnaround character.
int SwitchByte(LPTE lpte)
{
    int sw = lpte->_blokmode ? 0x28 : 0x48;
    if (lpte->dupmode == 1) sw += 0x10;
    switch (lpte->turnchar & 0xFF) {
    case IB_CR: sw += 1; break;
    case IB_EOT: sw += 2; break;
    case IB_DC3: sw += 3; break;
    default: break;
    }
    return sw;
}

}  // namespace

void ib_switchreport(LPTE lpte, int which)
{
    int sw = SwitchByte(lpte);
    std::string out(1, static_cast<char>(IB_ESC));
    out += static_cast<char>(which);
    if (which == '6') {
        out += static_cast<char>(0x80);
        out += static_cast<char>(sw & 0xF0);
    } else {
        out += static_cast<char>(sw);
        out += static_cast<char>(lpte->_vnoscroll ? 0x2B : 0x2A);
    }
    out += static_cast<char>(lpte->turnchar & 0xFF);
    wy_sendbytes(lpte, out);
}
