// Sequences the Wyse emulations handle alike: cursor shapes and screen
// features, clearing with a fill byte, decimal cursor addresses, monitor
// mode, graphics characters shown once, line feeds, status-line text, and
// received bytes in bulk.

#include "wyse50.h"

#include "em.h"

#include "te/teout.h"
#include "te/tesb.h"
#include "vid/vid.h"

namespace {

// Stores the new look of protected cells and redraws the whole screen, so cells already protected
// change at once; wy_feature passes CA_REVERSE, CA_BOLD or 0.
void ProtectLook(LPTE lpte, CHATTR look)
{
    lpte->_protrev = look;
    vredraw(lpte);
}

}  // namespace

// Bytes outside '0'-'5' are ignored. The shape is digit - '0', and only '1'-'4' are also
// remembered as _conf_cursor 0-3: '3' gives shape 3 and _conf_cursor 2, while '0' and '5' change
// the shape but keep the remembered one.
void wy_cursortype(LPTE lpte, int digit)
{
    if (digit < '0' || digit > '5') return;
    vidcurtype(lpte, digit - '0', 0);
    if (digit >= '1' && digit <= '4') lpte->_conf_cursor = digit - '1';
}

void wy_feature(LPTE lpte, int byte)
{
    // '1' and '5' are not passed to wy_cursortype: '1' sets shape 5 without remembering it, and
    // '5' sets shape 1 and remembers 0. Unlisted bytes do nothing.
    switch (byte) {
    case '0': case '2': case '3': case '4': wy_cursortype(lpte, byte); break;
    case '1': vidcurtype(lpte, 5, 0); break;
    case '5':
        vidcurtype(lpte, 1, 0);
        lpte->_conf_cursor = 0;
        break;
    case '6': ProtectLook(lpte, CA_REVERSE); break;
    case '7': ProtectLook(lpte, CA_BOLD); break;
    case 'A': ProtectLook(lpte, 0); break;
    case ':': set132col(lpte, 0x100); vredraw(lpte); break;
    case ';': set132col(lpte, 0x1FF); vredraw(lpte); break;
    default: break;
    }
}

// Only printable bytes fill. _clearto is set only for this one wy_clear, then set back to a space
// so later clears blank normally. Protect mode ends whichever clear ran.
void wy_fill(LPTE lpte, int byte)
{
    if (byte < 0x20 || byte > 0x7E) return;
    lpte->_clearto = static_cast<CHATTR>(byte);
    wy_clear(lpte);
    lpte->_clearto = 0x20;
    lpte->_protect = 0;
}

// Line digits gather in _vtmpint and column digits in _vtmpkey. Digits and spaces keep the
// sequence going, and on the status line any other byte ends it without moving the cursor.
bool wy_decaddr(LPTE lpte, int c, bool column)
{
    if (c >= '0' && c <= '9') wy_adddigit(column ? &lpte->_vtmpkey : &lpte->_vtmpint, c - '0');
    if ((c >= '0' && c <= '9') || c == ' ') return true;
    if (wy_onstatus(lpte)) return false;
    if (!column && c == 'R') {
        // The line is clamped to 1..vlines: "30R" on a 24-line screen gives vdestline 23.
        lpte->_vtmpint = teclamp(lpte->_vtmpint, 1, lpte->vlines);
        lpte->vdestline = lpte->_vtmpint - 1;
        cgoto(lpte);
        lpte->_vtmpkey = 0;
        return true;
    }
    // A column of 0 counts as 1, so "0C" and "1C" both give column 0. Any other byte ends the
    // sequence.
    if (column && c == 'C') cpos(lpte, lpte->_vtmpint - 1, (lpte->_vtmpkey < 1 ? 1 : lpte->_vtmpkey) - 1);
    return false;
}

void wy_showgraphic(LPTE lpte, int byte)
{
    const WyFamily* f = wy_family(lpte);
    // The family's one-shot value makes its writer show this byte as graphics.
    lpte->_vcharset = f->oneshot;
    f->out(lpte, byte, 0);
}

void wy_monitor(LPTE lpte, int byte, bool afteresc)
{
    // After an ESC, 'X' or 'u' leaves monitor mode. Any other byte first shows the held ESC and is
    // then handled as in monitor mode, so ESC ESC shows one ESC and holds the second.
    if (afteresc) {
        if (byte == 'X' || byte == 'u') {
            lpte->_emstate = WS_GROUND;
            return;
        }
        wy_showgraphic(lpte, WY_ESC);
    }
    lpte->_emstate = WS_MONITOR;
    if (byte == WY_ESC) lpte->_emstate = WS_MONESC;
    else if (byte < 0x20 || byte == WY_DEL) wy_showgraphic(lpte, byte);
    else wy_family(lpte)->out(lpte, byte, 0);
}

void wy_linefeed(LPTE lpte, bool column0)
{
    if (wy_onstatus(lpte)) return;
    if (column0) lpte->vdestcol = 0;
    newline(lpte);
    if (lpte->_protect) wy_protmove(lpte, 1);
}

// Every case returns true even when it only stores a value; a case that sets no state leaves the
// parser in ground.
bool wy_state(LPTE lpte, int state, int c)
{
    switch (state) {
    case WS_ADDRLINE:
        lpte->_vtmpint = c > 32 ? c - 32 : 0;
        lpte->_emstate = WS_ADDRCOL;
        return true;
    case WS_ADDRCOL:
        if (!wy_onstatus(lpte)) cpos(lpte, lpte->_vtmpint, c > 32 ? c - 32 : 0);
        return true;
    case WS_FILL: wy_fill(lpte, c); return true;
    case WS_FEATURE: wy_feature(lpte, c); return true;
    case WS_AREA:
        lpte->_vtmpint = c;
        lpte->_emstate = WS_AREAATTR;
        return true;
    case WS_IGNORE:
        // CR ends the ignored text, and ESC starts a new sequence; any other byte stays ignored.
        if (c == WY_ESC) lpte->_emstate = WS_ESC;
        else if (c != WY_CR) lpte->_emstate = WS_IGNORE;
        return true;
    case WS_DECLINE:
        if (wy_decaddr(lpte, c, false)) lpte->_emstate = c == 'R' ? WS_DECCOL : WS_DECLINE;
        return true;
    case WS_DECCOL:
        if (wy_decaddr(lpte, c, true)) lpte->_emstate = WS_DECCOL;
        return true;
    case WS_GRAPHIC:
        if (c == WY_STX) lpte->_vcharset = 1;
        else if (c == WY_ETX) lpte->_vcharset = 0;
        else wy_showgraphic(lpte, c);
        return true;
    case WS_MONITOR: wy_monitor(lpte, c, false); return true;
    case WS_MONESC: wy_monitor(lpte, c, true); return true;
    default: return false;
    }
}

void wy_statbyte(LPTE lpte, int byte)
{
    const WyFamily* f = wy_family(lpte);
    // _vtmpint counts the field characters still to come.
    bool discard = lpte->_termtmps[WY_TMP_DISCARD] == -1;
    bool shown = !discard && !lpte->_nostatus;
    bool end = byte == WY_CR;
    if (end) {
        while (shown && lpte->_vtmpint-- > 0 && wy_onstatus(lpte)) f->out(lpte, 0x20, 0);
    } else {
        if (shown) f->out(lpte, byte < 32 ? 0x20 : byte, 0);
        // A field of 3 fed "AB" leaves a count of 1; a following CR then writes one blank.
        end = --lpte->_vtmpint <= 0;
    }
    if (!end) return;
    // Writing past the field's last column may already have ended it.
    if (discard) lpte->_termtmps[WY_TMP_DISCARD] = 0;
    else if (wy_onstatus(lpte) || lpte->_nostatus) f->resetstat(lpte);
}

// When no plain run can be taken, exactly one byte goes through the parser. The caller advances by
// the returned count, and at least one byte is needed because bytes[0] is read.
size_t wy_emwrite(LPTE lpte, const unsigned char* bytes, size_t count)
{
    if (size_t n = wy_writerun(lpte, bytes, count)) return n;
    TEemout(lpte, bytes[0]);
    return 1;
}
