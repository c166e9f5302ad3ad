// Escape and control sequences of the ANSI/VT family: cursor motion,
// erasing, inserting and deleting lines and characters, scrolling and the
// scroll region, ANSI and DEC modes, saving and restoring the cursor, the
// status line, line attributes and the full reset.
//
// Nothing the host sends is trusted: every repeat count is bounded by the
// line, region or screen it works on (CSI 999999999 L costs no more than a
// screenful), a negative count does nothing, and every position is clamped
// into the screen at both ends before it reaches the buffer.

#include "ansi.h"

#include <cstring>

#include "em.h"
#include "teedit.h"
#include "teout.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

// The byte in front of the final byte: the intermediate of a sequence such
// as CSI ! p or CSI 1 $ u, or the last parameter byte; 0 when the
// parameter text is empty.
int intermediate(LPTE lpte)
{
    size_t n = strnlen(lpte->_vtbuf, TE_VTBUFSIZE);
    return n ? static_cast<unsigned char>(lpte->_vtbuf[n - 1]) : 0;
}

// The first parameter as a repeat count (default 1), bounded by `limit`.
int count1(LPTE lpte, int limit)
{
    return EmBoundCount(vtdefp1(lpte), limit);
}

int lastline(LPTE lpte)
{
    return lpte->vlines > 0 ? lpte->vlines - 1 : 0;
}

// Cursor to a position on the absolute screen, moving the display cursor
// only when the buffer cursor is not already there.
void backto(LPTE lpte, int line, int column)
{
    if (lpte->vdestline != line || lpte->vdestcol != column)
        vtabspos(lpte, line, column);
}

void moveto(LPTE lpte, int line, int column)
{
    lpte->vdestline = line;
    lpte->vdestcol = column;
    cgoto(lpte);
}

// The scroll region's lines, clamped into the screen.
void regionlines(LPTE lpte, int* top, int* bottom)
{
    *top = teclamp(lpte->_vscregtop, 0, lastline(lpte));
    *bottom = teclamp(lpte->_vscregbot, *top, lastline(lpte));
}

// Without a region the margins are the whole screen again, which is also
// what a report of the margins must show.
void regionoff(LPTE lpte)
{
    lpte->_vscregion = 0;
    lpte->_vscregtop = 0;
    lpte->_vscregbot = lastline(lpte);
}

// ---------------------------------------------------------------------------
// Cursor motion

void cuu(LPTE lpte)  // the top margin does not stop it, only line 0
{
    int n = count1(lpte, lpte->vdestline);
    moveto(lpte, lpte->vdestline - n, lpte->vdestcol);
}

void cud(LPTE lpte)
{
    int limit = lastline(lpte);
    // From inside the region the bottom margin stops the cursor; from
    // below it only the last line does.
    if (lpte->_vscregion && lpte->vdestline <= lpte->_vscregbot)
        limit = teclamp(lpte->_vscregbot, 0, limit);
    int n = count1(lpte, limit - lpte->vdestline);
    moveto(lpte, lpte->vdestline + n, lpte->vdestcol);
}

void cuf(LPTE lpte)
{
    int n = count1(lpte, fvcols(lpte) - 1 - lpte->vdestcol);
    moveto(lpte, lpte->vdestline, lpte->vdestcol + n);
}

void cub(LPTE lpte)
{
    int n = count1(lpte, lpte->vdestcol);
    moveto(lpte, lpte->vdestline, lpte->vdestcol - n);
}

void cnl(LPTE lpte)
{
    int line = lpte->vdestline + count1(lpte, lpte->vlines);
    vtabspos(lpte, line < lastline(lpte) ? line : lastline(lpte), 0);
}

void cpl(LPTE lpte)
{
    vtabspos(lpte, lpte->vdestline - count1(lpte, lpte->vdestline), 0);
}

// CHA and HPA address a column of the cursor's own line.
void cha(LPTE lpte)
{
    vtabspos(lpte, lpte->vdestline, teclamp(vtdefp1(lpte) - 1LL, 0, TE_MAXCOLS));
}

void hpa(LPTE lpte)
{
    int n = teclamp(vtdefp1(lpte), 0, fvcols(lpte));
    vtabspos(lpte, lpte->vdestline, n - 1);
}

void hpr(LPTE lpte)
{
    int col = lpte->vdestcol + count1(lpte, TE_MAXCOLS);
    int last = fvcols(lpte) - 1;
    vtabspos(lpte, lpte->vdestline, col < last ? col : last);
}

// REP (the "ansi" type's terminfo draws lines with it): the last graphic
// character shown, again as many times as the count says, at most a
// screenful; nothing before any character was shown.
void repeat(LPTE lpte)
{
    int c = lpte->_termtmps[ANSI_LASTCHAR];
    if (!ansi_is(lpte, VE_ANSI) || c == 0) return;
    int n = count1(lpte, lpte->vlines * lpte->vcols);
    for (int i = 0; i < n; i++) ansiout2(lpte, c);
}

// CUP and HVP count from the origin; missing parameters mean the home.
void cup(LPTE lpte)
{
    cpos(lpte, teclamp(vtgetpn(lpte, 1) - 1LL, 0, TE_MAXLINES), teclamp(vtgetpn(lpte, 2) - 1LL, 0, TE_MAXCOLS));
}

void vpa(LPTE lpte)
{
    int n = teclamp(vtdefp1(lpte), 0, lpte->vlines);
    cpos(lpte, n - 1, lpte->vdestcol);
}

void vpr(LPTE lpte)
{
    int line = lpte->vdestline + count1(lpte, lpte->vlines);
    vtabspos(lpte, line < lastline(lpte) ? line : lastline(lpte), lpte->vdestcol);
}

// ---------------------------------------------------------------------------
// Scrolling the screen or the region (SU, SD); the cursor stays where it
// was on the screen.

void scrollscreen(LPTE lpte, int count, bool up)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (lpte->_vscregion) {
        int top, bottom;
        regionlines(lpte, &top, &bottom);
        int n = EmBoundCount(count, bottom - top + 1);
        for (int i = 0; i < n; i++)
            up ? vsline(lpte, top, bottom) : vsline(lpte, bottom, top);
    } else {
        // A status line below the screen must not scroll with it.
        bool status = lpte->vlines < lpte->Lines;
        int n = EmBoundCount(count, lpte->vlines);
        for (int i = 0; i < n; i++) {
            if (up) {
                vdline(lpte, 0);
                if (status)
                    viline(lpte, lastline(lpte));
            } else {
                if (status)
                    vdline(lpte, lastline(lpte));
                viline(lpte, 0);
            }
        }
    }
    backto(lpte, line, col);
}

// ---------------------------------------------------------------------------
// Erasing

// ED 2. With origin mode inside a region only the region is cleared. The
// "ansi" and "scoansi" consoles leave the cursor home after a clear; the
// VT types keep it where it was.
void cleardisplay(LPTE lpte, int line, int col)
{
    bool home = ansi_is(lpte, VE_HOMECLEAR);
    if (lpte->_vscregion && lpte->_vorigin) {
        int top, bottom;
        regionlines(lpte, &top, &bottom);
        for (int l = top; l <= bottom; l++)
            vclreol(lpte, l, 0);
        if (home)
            cpos(lpte, 0, 0);
        else
            backto(lpte, line, col);
        return;
    }
    // The SCO consoles keep the colours the host chose across a clear.
    CHATTR kept = lpte->_vcurattr;
    vclear(lpte);
    if (ansi_is(lpte, VE_SCOGROUP))
        EmSetAttr(lpte, kept);
    if (!home)
        backto(lpte, line, col);
}

// ---------------------------------------------------------------------------
// Modes

void ansimode(LPTE lpte, int mode, int set)
{
    switch (mode) {
    case 2:  // KAM
        lpte->_kdisable = set;
        ECapture(lpte, lpte->_kdisable, 7);
        break;
    case 4:  // IRM
        lpte->_vinsmode = set;
        break;
    case 12:  // SRM: reset means local echo
        lpte->dupmode = !set;
        break;
    case 20:  // LNM
        lpte->_vnlmode = set;
        break;
    default:
        break;
    }
}

void decmode(LPTE lpte, int mode, int set)
{
    switch (mode) {
    case 1:  // DECCKM
        lpte->_appcur = set;
        break;
    case 2:  // DECANM: reset enters VT52 mode; set does nothing
        if (!set) {
            lpte->_vemode = VE_VT52;
            lpte->_vt200mode = 0;
            lpte->_vtc18out = 0;
        }
        break;
    case 3:  // DECCOLM
        set132col(lpte, set);
        regionoff(lpte);
        break;
    case 5:  // DECSCNM
        lpte->_revvideo = set;
        vredraw(lpte);
        break;
    case 6:  // DECOM
        vtsetorigin(lpte, set);
        break;
    case 7:  // DECAWM
        lpte->_AMon = set;
        break;
    case 18:  // DECPFF
        lpte->_prformfd = set;
        break;
    case 19:  // DECPEX
        lpte->_prextent = set;
        break;
    case 25:  // DECTCEM
        lpte->_cursmode = set;
        vidcurtype(lpte, set ? -1 : VID_CARET_HIDDEN, 0x607);
        break;
    case 42:  // DECNRCM
        lpte->_nrcsmode = set;
        lpte->vt.CharSet[0] = set ? lpte->defcset : 0;
        break;
    case 66:  // DECNKM
        lpte->_appkey = set;
        break;
    case 2004:  // bracketed paste
        lpte->_bracketpaste = set;
        break;
    default:
        break;
    }
}

// SM/RM and their DEC forms: the parameters in order, up to the first that
// is 0 or missing (so CSI 0 ; 4 h changes nothing).
void setmodes(LPTE lpte, int set, bool dec)
{
    int n = vtnparms(lpte);
    for (int i = 1; i <= n; i++) {
        int mode = dec && i == 1 ? vtqgetp1(lpte) : vtgetpn(lpte, i);
        if (mode == 0)
            break;
        if (dec)
            decmode(lpte, mode, set);
        else
            ansimode(lpte, mode, set);
    }
}

// ---------------------------------------------------------------------------
// Sequences of the second half that need more than a line

void tbc(LPTE lpte)
{
    int p = vtgetp1(lpte);
    if (ansi_is(lpte, VE_SCO)) {
        // The SCO console shows the glyph of a code instead (a byte).
        if (p >= 0 && p <= 0xFF)
            ansiout2(lpte, p);
        return;
    }
    if (p == 0) {
        if (lpte->vdestcol >= 0 && lpte->vdestcol < TE_MAXCOLS)
            lpte->_tabs[lpte->vdestcol] = 0;
    } else if (p == 3) {
        int cols = teclamp(lpte->vcols, 0, TE_MAXCOLS);
        for (int i = 0; i < cols; i++)
            lpte->_tabs[i] = 0;
    }
}

// DECSCL: the conformance level, which decides the 8-bit controls.
void decscl(LPTE lpte)
{
    if (!ansi_is(lpte, VE_LEVELGROUP))
        return;
    int level = vtgetpn(lpte, 1), c1 = vtgetpn(lpte, 2);
    if (level == 61) {
        lpte->_vt200mode = 0;
        lpte->_vtc18out = 0;
    } else if ((level == 62 || level == 63) && c1 >= 0 && c1 <= 2) {
        lpte->_vtc18out = c1 != 1;
        lpte->_vt200mode = ansi_is(lpte, VE_VT320_7 | VE_VT220_7) ? 1 : 2;
    } else {
        return;
    }
    // Kept, with its intermediate, for the DECRQSS report.
    size_t n = strnlen(lpte->_vtbuf, 5);
    std::memcpy(lpte->_conformlev, lpte->_vtbuf, n);
    lpte->_conformlev[n] = 0;
    lpte->_modeset = 1;
}

void csi_p(LPTE lpte)
{
    switch (intermediate(lpte)) {
    case '!':  // DECSTR
        vt_reset(lpte);
        break;
    case '$':  // DECRQM
        vtrqm(lpte, 0);
        break;
    case 0x22:  // DECSCL
        decscl(lpte);
        break;
    default:
        break;
    }
}

void decsca(LPTE lpte)
{
    if (intermediate(lpte) != 0x22)
        return;
    switch (vtgetp1(lpte)) {
    case 0:
    case 2:
        lpte->_vcurattr &= ~CA_SELPROT;
        break;
    case 1:
        lpte->_vcurattr |= CA_SELPROT;
        break;
    default:
        break;
    }
}

void decstbm(LPTE lpte)
{
    if (ansi_is(lpte, VE_SCOGROUP)) {
        regionoff(lpte);
        return;
    }
    int lines = lpte->vlines;
    long long t = vtgetpn(lpte, 1), b = vtgetpn(lpte, 2);
    if (t > lines - 1) {
        regionoff(lpte);
        return;
    }
    if (b == 0 && t > 0)
        b = lines;
    if (t <= 0)
        t = 1;
    if (b <= t || b > lines) {
        regionoff(lpte);  // the cursor stays: CSI r alone ends here
        return;
    }
    if (t == 1 && b == lines) {
        regionoff(lpte);
    } else {
        lpte->_vscregion = 1;
        lpte->_vscregtop = static_cast<int>(t - 1);
        lpte->_vscregbot = static_cast<int>(b - 1);
    }
    cpos(lpte, 0, 0);
}

// CSI u: restore the cursor, except on the VT300 group, which uses the
// final for two requests and ignores it alone.
void csi_u(LPTE lpte)
{
    if (!ansi_is(lpte, VE_VT300GROUP)) {
        restorestat(lpte);
        return;
    }
    int im = intermediate(lpte);
    if (im == '$' && vtgetp1(lpte) == 1)
        vt3termstaterep(lpte);
    else if (im == '&')
        vtrqupss(lpte);
}

void page(LPTE lpte)
{
    // Only pages that exist can be shown; selpage refuses the others.
    int n = vtgetp1(lpte);
    if (n > 0 && n <= TE_MAXPAGES)
        selpage(lpte, n - 1, 1);
}

bool onstatus(LPTE lpte)
{
    return lpte->vstatus && lpte->vdestline >= lpte->vlines;
}

// DECSASD: writing moves between the main screen and the status line. Each
// display keeps its own colour table and attribute: the one not in use is
// parked in `savestatusCAT` and `_vflgattr`, so a move is an exchange.
// A move to the display already active changes nothing (a host that says
// "main display" to be sure must not lose the screen's colours).
//
// An attribute never has character bits, so bit 0 of `_vflgattr` marks
// that one is parked: until then the status line has never been written
// and starts in the user's colours, also when DECSSDT made it earlier.
constexpr CHATTR PARKED = 1;

void swapcolours(LPTE lpte)
{
    CAT held[16];
    EmCopyColorMap(held, lpte->inuseCAT);
    EmCopyColorMap(lpte->inuseCAT, lpte->savestatusCAT);
    EmCopyColorMap(lpte->savestatusCAT, held);
}

void decsasd(LPTE lpte, int status)
{
    if (status) {
        if (onstatus(lpte))
            return;
        bool first = !lpte->vstatus || !(lpte->_vflgattr & PARKED);
        if (vidstatline(lpte, 1, 0) != 0)
            return;  // no status line could be made: writing stays on the screen
        if (first)
            EmCopyColorMap(lpte->savestatusCAT, lpte->userCAT);
        swapcolours(lpte);
        CHATTR main = lpte->_vcurattr;
        EmSetAttr(lpte, first ? EmGetDefaultAttr(lpte) : lpte->_vflgattr & CA_ATTRMASK);
        lpte->_vflgattr = main | PARKED;
        return;
    }
    if (!onstatus(lpte))
        return;
    swapcolours(lpte);
    CHATTR kept = lpte->_vcurattr;
    EmSetAttr(lpte, lpte->_vflgattr & CA_ATTRMASK);
    lpte->_vflgattr = kept | PARKED;
    vidstatline(lpte, 2, 0);
}

// CSI 0 ; Pn & ~: one character by its code: a byte, or a TCS code above
// 255 (bounded to the TCS character field).
void showcode(LPTE lpte)
{
    if (vtgetpn(lpte, 1) != 0)
        return;
    int n = vtgetpn(lpte, 2);
    if (n < 0 || n > static_cast<int>(CA_TCS - 1))
        return;
    int code = n <= 0xFF ? 0x200 + n : n;
    ansiout2(lpte, code | static_cast<int>(CA_TCS));
}

void csi_tilde(LPTE lpte)
{
    int im = intermediate(lpte);
    if (im == '$') {  // DECSSDT
        int p = vtgetp1(lpte);
        if (p == 0 || p == 1) {
            lpte->_statusline = static_cast<char>('0' + p);
            vidstatline(lpte, 0, 0);
        }
    } else if (im == '&') {
        showcode(lpte);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch

void vtescape(LPTE lpte)
{
    // ESC with an intermediate that has no state of its own (ESC % G and
    // the like) is not one of these sequences.
    if (lpte->_vtbuf[0])
        return;
    switch (lpte->_vtcmd) {
    case '7':  // DECSC
        savestat(lpte);
        break;
    case '8':  // DECRC
        restorestat(lpte);
        break;
    case '=':  // DECKPAM
        lpte->_appkey = 1;
        break;
    case '>':  // DECKPNM
        lpte->_appkey = 0;
        break;
    case 'D':  // IND: like LF, it ends a pending wrap
        lpte->XNwrap = 0;
        newline(lpte);
        break;
    case 'E':  // NEL: carriage return and line feed
        lpte->vdestcol = 0;
        lpte->XNwrap = 0;
        VidOutChar(lpte, 13);
        newline(lpte);
        break;
    case 'H':  // HTS
        vt_hts(lpte);
        break;
    case 'M':  // RI
        vt_ri(lpte);
        break;
    case 'N':  // SS2
        lpte->vt.SShift = 3;
        break;
    case 'O':  // SS3
        lpte->vt.SShift = 4;
        break;
    case 'P':  // DCS: its parameters follow
        if (ansi_is(lpte, VE_DCSGROUP)) {
            lpte->_vtptr = lpte->_vtbuf;
            lpte->_vtdcson = 1;
            lpte->_emstate = AS_ESC;
        }
        break;
    case 'Q':  // SCO function-key definition
        if (ansi_is(lpte, VE_SCOGROUP))
            lpte->_emstate = AS_SCOKEY;
        break;
    case 'R':
        delline(lpte, 1);
        break;
    case 'Z':  // DECID
        vt_ident(lpte, 0);
        break;
    case 'c':  // RIS
        vt_reset(lpte);
        break;
    case 'n':  // LS2
        if (lpte->teflags & TF_VT200CSET)
            lpte->vt.GL = 2;
        break;
    case 'o':  // LS3
        if (lpte->teflags & TF_VT200CSET)
            lpte->vt.GL = 3;
        break;
    case '~':  // LS1R
        if (lpte->teflags & TF_VT200CSET)
            lpte->vt.GR = 1;
        break;
    case '}':  // LS2R
        if (lpte->teflags & TF_VT200CSET)
            lpte->vt.GR = 2;
        break;
    case 0x7C:  // LS3R
        if (lpte->teflags & TF_VT200CSET)
            lpte->vt.GR = 3;
        break;
    default:
        break;
    }
}

void vtcontrol(LPTE lpte)
{
    switch (lpte->_vtcmd) {
    case 0x40:  // ICH
        vinsertn(lpte, ' ', count1(lpte, TE_MAXCOLS));
        break;
    case 'A':  // CUU
        cuu(lpte);
        break;
    case 'B':  // CUD
        cud(lpte);
        break;
    case 'C':  // CUF
        cuf(lpte);
        break;
    case 'D':  // CUB
        cub(lpte);
        break;
    case 'E':  // CNL
        cnl(lpte);
        break;
    case 'F':  // CPL
        cpl(lpte);
        break;
    case 'G':  // CHA
        cha(lpte);
        break;
    case 'H':  // CUP
        cup(lpte);
        break;
    case 'J':  // ED
        erasedisplay(lpte, 0);
        break;
    case 'K':  // EL
        eraseline(lpte, 0);
        break;
    case 'L':  // IL
        insline(lpte, vtdefp1(lpte));
        break;
    case 'M':  // DL
        delline(lpte, vtdefp1(lpte));
        break;
    case 'P':  // DCH
        vdelete(lpte, count1(lpte, TE_MAXCOLS));
        break;
    case 'S':  // SU
        scrollscreen(lpte, vtdefp1(lpte), true);
        break;
    case 'T':  // SD
        scrollscreen(lpte, vtdefp1(lpte), false);
        break;
    case 'X':  // ECH
        verasech(lpte, lpte->vdestline, lpte->vdestcol, count1(lpte, TE_MAXCOLS));
        break;
    case 'Z':  // CBT: one step whatever the count
        vt_backtab(lpte);
        break;
    default:
        vt2control(lpte);
        break;
    }
}

void vt2control(LPTE lpte)
{
    switch (lpte->_vtcmd) {
    case 0x60:  // HPA
        hpa(lpte);
        break;
    case 'a':  // HPR
        hpr(lpte);
        break;
    case 'b':  // REP
        repeat(lpte);
        break;
    case 'c':  // DA: the SCO consoles answer ESC Z only
        if (!ansi_is(lpte, VE_SCOGROUP))
            vt_ident(lpte, intermediate(lpte) == '>');
        break;
    case 'd':  // VPA
        vpa(lpte);
        break;
    case 'e':  // VPR
        vpr(lpte);
        break;
    case 'f':  // HVP
        cup(lpte);
        break;
    case 'g':  // TBC
        tbc(lpte);
        break;
    case 'h':  // SM
        setmodes(lpte, 1, false);
        break;
    case 'l':  // RM
        setmodes(lpte, 0, false);
        break;
    case 'i':  // MC
        vtmediacopy(lpte, 0);
        break;
    case 'm':  // SGR
        if (ansi_is(lpte, VE_SCOGROUP))
            vtscosgr(lpte);
        else
            vtsgr(lpte);
        break;
    case 'n':  // DSR
        vtdsr(lpte, 0);
        break;
    case 'p':  // DECSTR, DECRQM, DECSCL
        csi_p(lpte);
        break;
    case 'q':  // DECSCA
        decsca(lpte);
        break;
    case 'r':  // DECSTBM
        decstbm(lpte);
        break;
    case 's':  // SCOSC
        savestat(lpte);
        break;
    case 'u':  // SCORC, DECRQTSR, DECRQUPSS
        csi_u(lpte);
        break;
    case 'w':  // DECRQPSR
        vtrqpsr(lpte);
        break;
    case 'z':  // page
        page(lpte);
        break;
    case '}':  // DECSASD
        if (intermediate(lpte) == '$')
            decsasd(lpte, vtgetp1(lpte));
        break;
    case '~':  // DECSSDT, show code
        csi_tilde(lpte);
        break;
    default:
        break;
    }
}

void vtqcontrol(LPTE lpte)
{
    switch (lpte->_vtcmd) {
    case 'h':  // DECSET
        setmodes(lpte, 1, true);
        break;
    case 'l':  // DECRST
        setmodes(lpte, 0, true);
        break;
    case 'J':  // DECSED
        erasedisplay(lpte, 1);
        break;
    case 'K':  // DECSEL
        eraseline(lpte, 1);
        break;
    case 'i':  // MC, DEC form
        vtmediacopy(lpte, 1);
        break;
    case 'n':  // DSR, DEC form
        vtdsr(lpte, 1);
        break;
    case 'p':  // DECRQM, DEC form
        if (intermediate(lpte) == '$')
            vtrqm(lpte, 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Erasing, lines and the region

void eraseline(LPTE lpte, int selective)
{
    int p = selective ? vtqgetp1(lpte) : vtgetp1(lpte);
    int line = lpte->vdestline, col = lpte->vdestcol;
    lpte->erasemode = selective ? 1 : 0;
    switch (p) {
    case 0:
        vclreol(lpte, line, col);
        break;
    case 1:
        vclrbol(lpte, line, col);
        break;
    case 2:
        vclreol(lpte, line, 0);
        backto(lpte, line, col);
        break;
    default:
        break;
    }
    lpte->erasemode = 0;
}

void erasedisplay(LPTE lpte, int selective)
{
    int p = selective ? vtqgetp1(lpte) : vtgetp1(lpte);
    int line = lpte->vdestline, col = lpte->vdestcol;
    lpte->erasemode = selective ? 1 : 0;
    switch (p) {
    case 0:
        vclreos(lpte, line, col);
        break;
    case 1:
        for (int l = 0; l < line && l < lpte->vlines; l++)
            vclreol(lpte, l, 0);
        vclrbol(lpte, line, col);
        backto(lpte, line, col);
        break;
    case 2:
        cleardisplay(lpte, line, col);
        break;
    default:
        break;
    }
    lpte->erasemode = 0;
}

namespace {

// IL and DL inside a region: the line at `from` moves to `to` as a blank
// line, once for each line inserted or deleted, and everything between
// moves one line towards `from`. The cursor keeps its place.
void regionshift(LPTE lpte, int count, bool insert)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    int top, bottom;
    regionlines(lpte, &top, &bottom);
    int cur = teclamp(line, 0, lastline(lpte));
    int span = cur > bottom ? cur - bottom : bottom - cur;
    int n = EmBoundCount(count, span + 1);
    for (int i = 0; i < n; i++)
        insert ? vsline(lpte, bottom, cur) : vsline(lpte, cur, bottom);
    backto(lpte, line, col);
}

}  // namespace

void insline(LPTE lpte, int count)
{
    // The region's bottom line comes up to the cursor line as a blank line.
    if (lpte->_vscregion && lpte->_vscregbot < lpte->Lines - 1)
        regionshift(lpte, count, true);
    else
        vilines(lpte, lpte->vdestline, count);
}

void delline(LPTE lpte, int count)
{
    if (lpte->_vscregion)
        regionshift(lpte, count, false);
    else
        vdlines(lpte, lpte->vdestline, count);
}

void vt_ri(LPTE lpte)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    bool attop = line == 0 || (lpte->_vscregion && line == lpte->_vscregtop);
    if (!attop) {
        moveto(lpte, line - 1, col);
        return;
    }
    // At the top margin the region (or the screen) scrolls down instead.
    if (lpte->_vscregion) {
        int top, bottom;
        regionlines(lpte, &top, &bottom);
        moveto(lpte, top, col);
    }
    insline(lpte, 1);
    backto(lpte, line, col);
}

void savestat(LPTE lpte)
{
    lpte->_vtsavx = lpte->vdestcol;
    lpte->_vtsavy = lpte->vdestline;
    lpte->_vtsavattr = lpte->_vcurattr;
    lpte->_savvorigin = lpte->_vorigin;
    lpte->vt.SaveSet = lpte->vt.GL;
    lpte->vt.SaveShift = lpte->vt.SShift;
}

void restorestat(LPTE lpte)
{
    // The saved line is a screen line, whatever the origin is now.
    vtabspos(lpte, lpte->_vtsavy, lpte->_vtsavx);
    EmSetAttr(lpte, lpte->_vtsavattr);
    lpte->_vorigin = lpte->_savvorigin;
    lpte->vt.GL = lpte->vt.SaveSet;
    lpte->vt.SShift = lpte->vt.SaveShift;
}

void vt_reset(LPTE lpte)
{
    EmReset(lpte, 0);
    // As after power-up the screen is in normal video and the cursor is
    // shown: a program that hid it and died must not leave it hidden
    // through the host's "reset".
    lpte->_revvideo = 0;
    lpte->_cursmode = 1;
    vidcurtype(lpte, -1, 0x607);
    lpte->_vflgattr = 0;
    vclear(lpte);
}

void vtlineattr(LPTE lpte, int f)
{
    cgoto(lpte);
    vidsync(lpte);
    unsigned char attr;
    switch (f) {
    case '3':  // DECDHL, top half
        attr = LA_DOUBLETOP;
        break;
    case '4':  // DECDHL, bottom half
        attr = LA_DOUBLEBOTTOM;
        break;
    case '5':  // DECSWL
        attr = LA_NORMAL;
        break;
    case '6':  // DECDWL
        attr = LA_DOUBLEWIDE;
        break;
    case '8':  // DECALN
        testdisp(lpte, 'E');
        return;
    default:
        return;
    }
    int line = lpte->vdestline;
    lpte->vlattr[line] = attr;
    VidLineAttr(lpte, attr);
    LPCHATTR cells = lpte->_vscreen[line];
    int width = teclamp(lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax, 1, TE_MAXCOLS);
    if (!cells)
        return;
    CHATTR work[TE_MAXCOLS];
    std::memcpy(work, cells, sizeof(CHATTR) * static_cast<size_t>(width));
    if (attr == LA_NORMAL) {
        _vreline(lpte, work, 0, width - 1);
        return;
    }
    // A double-width line holds half the characters: the right half of the
    // line is gone.
    int half = teclamp(lpte->vcols / 2, 1, width);
    CHATTR blank = EmGetDefaultAttr(lpte) | 0x20;
    for (int i = half; i < width; i++)
        cells[i] = work[i] = blank;
    if (lpte->vdestcol > half - 1)
        lpte->vdestcol = half - 1;
    cgoto(lpte);
    _vreline(lpte, work, 0, half - 1);
}

void vtabspos(LPTE lpte, int line, int column)
{
    // cpos counts from the origin: with none it addresses the screen.
    int origin = lpte->_vorigin;
    lpte->_vorigin = 0;
    cpos(lpte, line, column);
    lpte->_vorigin = origin;
}

void vtsetorigin(LPTE lpte, int on)
{
    lpte->_vorigin = on && lpte->_vscregion ? teclamp(lpte->_vscregtop, 0, lastline(lpte)) : 0;
}
