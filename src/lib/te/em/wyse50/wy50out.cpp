// Wyse 50 family: terminal types, init, the parser and writing a
// character.
//
// Controls are single bytes; a sequence is ESC and one byte, a few with
// fixed arguments that the parser collects in numbered states. Type
// differences are tests on `_vemode`.

#include <strings.h>

#include "wyse50.h"

#include "em.h"
#include "lstr.h"
#include "pgl.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "vid/vid.h"

// Turns the host byte stream into screen changes for the ADM-1, TeleVideo 912/925/950 and Wyse 50
// types, which share one parser. wy50emout takes each byte: status-line text is handed to
// wy_statbyte, printing may consume it, a pending sequence goes to Argument, printable bytes go to
// wy50tvout and controls go to Control. Argument reads the state in `_emstate`, lets wy_state
// handle the shared WS_ states, and otherwise dispatches to this file's handlers, with `_vtmpint`
// carrying an earlier argument byte between states. wy50eminit must run first, because the type it
// picks from the terminal name sets `_vemode`, which every wy_is test reads.
const TEPROC wy50proc = {wy50emout, wy50emkey, wy50emblk, wy50eminit, wy_emwrite};
// Hands this family's character writer and status-line reset to the shared Wyse code.
const WyFamily wy50family = {wy50tvout, wy50resetstat, true, 2};

namespace {

struct WyType {
    const char* name;
    int32_t vemode;
};

// wy50eminit matches these names without regard to case; each name becomes both `_telname` and the
// `_vemode` type bits.
const WyType kTypes[] = {
    {"adm1", VE_ADM1}, {"tvi912", VE_TVI912}, {"tvi925", VE_TVI925}, {"tvi950", VE_TVI950}, {"wyse50", VE_WYSE50},
};

// Parser states (`_emstate`) of this family's own; wy_state takes the
// shared ones (WS_*).
enum : int {
    S_GROUND = WS_GROUND,
    S_ESC = WS_ESC,
    S_ATTR = 4,        // ESC G
    S_CURSOR = 6,      // ESC . (all but wyse50)
    S_BANG = 10,       // ESC !
    S_DROP = 12,       // ESC x, ESC -, ESC w 0x40: one byte dropped
    S_PROGSEL = 15,    // ESC z (wyse50)
    S_PROGTEXT = 16,
    S_PROGOTHER = 17,
    S_PRTCHAR = 18,    // ESC p (tvi912, tvi925)
    S_AUX = 20,        // ESC d (wyse50)
    S_PAGE = 28,       // ESC w (wyse50)
};

// Status text starts at column 1 and runs 79 cells, or 131 on a screen wider than 80 columns.
void StatusText(LPTE lpte) { wy50statbegin(lpte, 1, lpte->vcols > 80 ? 131 : 79); }

void RemoveStatus(LPTE lpte)
{
    // A status write still in progress is closed before the status line is removed.
    if (wy_onstatus(lpte)) vidstatline(lpte, 2, 0);
    vidstatline(lpte, 3, 0);
}

// ESC A 1 x: an attribute cell at the start of the status line.
void StatusAttr(LPTE lpte, int code)
{
    // With no status line and none obtainable, the attribute is dropped; otherwise the attribute
    // cell goes at column 0 of the status line and the status write is closed again.
    if (!lpte->vstatus && vidstatline(lpte, 0, 0) != 0) return;
    vidstatline(lpte, 1, 0);
    vset925(lpte, tvcalcattr(code));
    vidstatline(lpte, 2, 0);
}

void Attribute(LPTE lpte, int code)
{
    // Code '0' strips every visual attribute and keeps color and protection; other codes go
    // through tvcalcattr, so '4' (0x34) gives reverse and '1' (0x31) gives invisible.
    if (code == '0') vset925(lpte, WY_VISUAL, true);
    else vset925(lpte, tvcalcattr(code));
}

void Page(LPTE lpte, int byte)
{
    // Other bytes select a page by their low three bits, with 7 mapped to page 1: '3' selects page
    // 3, '7' selects page 1.
    if (byte == 'B') selprev(lpte);
    else if (byte == 'C') selnext(lpte);
    else if (byte == 0x40) lpte->_emstate = S_DROP;
    else selpage(lpte, (byte & 7) == 7 ? 1 : byte & 7, 1);
}

void LabelOrKey(LPTE lpte, int sel)
{
    // Each of these two ranges holds 16 selectors that name function-key texts; S_PROGTEXT then
    // collects the text.
    if ((sel >= 0x40 && sel <= 'O') || (sel >= 0x60 && sel <= 'o')) {
        lpte->_vtmpint = sel;
        wy_keytext_start(lpte);
        lpte->_emstate = S_PROGTEXT;
    } else if (sel == '(') {
        StatusText(lpte);
    } else if (sel >= '0' && sel <= '?') {
        // Selectors '0' to '?' name label fields 10 columns apart: '3' starts at column 31, and
        // '8' wraps back to column 1 because only three bits count.
        wy50statbegin(lpte, 1 + 10 * ((sel - '0') & 7), lpte->vcols > 80 ? 7 : 8);
    } else if (sel != WY_DEL) {
        // The text of any other selector except DEL is swallowed in S_PROGOTHER.
        lpte->_emstate = S_PROGOTHER;
    }
}

// Maps key selectors to slots: 0x40-0x4F give 0-15, and 0x60-0x6F give 20-35 (0x60 is 96, and 96 -
// 76 = 20).
int KeySlot(int sel) { return sel >= 0x60 ? sel - 76 : sel - 64; }

// The byte after ESC.
void Escape(LPTE lpte, int c)
{
    // The sequence ends here unless a case below sets a new state, so an unknown final byte is
    // simply dropped.
    lpte->_emstate = S_GROUND;
    const bool wyse50 = wy_is(lpte, VE_WYSE50);
    const bool tvi912 = wy_is(lpte, VE_TVI912);
    if (c < 0x20) {
        // A control byte after ESC is shown as a graphic instead of being obeyed.
        wy_showgraphic(lpte, c);
        return;
    }
    switch (c) {
    case ' ': if (wyse50) wy_sndstr(lpte, "50\r"); break;
    case '!': if (wy_is(lpte, VE_TVI9X5 | VE_WYSE50)) lpte->_emstate = S_BANG; break;
    case '"':
        lpte->_kdisable = 0;
        ECapture(lpte, 0, 7);
        break;
    case '#': ECapture(lpte, 1, 7); break;
    case '$': if (wy_is(lpte, VE_TVI9X5)) lpte->_vcharset = 1; break;
    case '%': lpte->_vcharset = 0; break;
    case '&':
        lpte->_protect = 1;
        wy_protmove(lpte, 1);
        break;
    case '\'': lpte->_protect = 0; break;
    case '(': lpte->_dimattr = 0; break;
    case ')': lpte->_dimattr = CA_PROTECT; break;
    case '*': case 0xAA: wy_clrall(lpte, 1); break;
    case '+':
        if (lpte->_protect && wy_is(lpte, VE_ADM1 | VE_TVI9X5)) wy_clrunprot(lpte);
        else wy_clrall(lpte, 0);
        break;
    case ',': wy_clearprotected(lpte); break;
    case '-': lpte->_emstate = S_DROP; break;
    // On the Wyse 50, ESC . enters the shared fill state; the other types read a cursor-type byte.
    case '.': lpte->_emstate = wyse50 ? static_cast<int>(WS_FILL) : S_CURSOR; break;
    case '/': wy_report(lpte, true); break;
    case '?': wy_report(lpte, false); break;
    case '0': if (wyse50) wy_cleartabs(lpte); break;
    case '1': wy_settab(lpte, true); break;
    case '2': wy_settab(lpte, false); break;
    case '3': wy_cleartabs(lpte); break;
    case '4': wy_hostsend(lpte, 1, CA_PROTECT); break;
    case '5': wy_hostsend(lpte, 0, CA_PROTECT); break;
    case '6': wy_hostsend(lpte, 1, 0); break;
    case '7': wy_hostsend(lpte, 0, 0); break;
    case '8': case '9': if (!wy_is(lpte, VE_TVI950)) wy_showgraphic(lpte, c == '8' ? 0x22 : 0x23); break;
    case ':':
        if (wy_is(lpte, VE_ADM1)) wy_clrall(lpte, 1);
        else wy_clear(lpte);
        break;
    case ';': wy_clear(lpte); break;
    case '=': lpte->_emstate = WS_ADDRLINE; break;
    case 0x40: if (wy_is(lpte, VE_TVI)) wy_startprint(lpte, 6, 3); break;
    case 'A':
        if (wyse50) lpte->_emstate = WS_AREA;
        else if (wy_is(lpte, VE_ADM1)) wy_startprint(lpte, PR_PRINTING, 0);
        break;
    case 'B': if (!wy_is(lpte, VE_ADM1)) lpte->_blokmode = 1; break;
    case 'C': lpte->_blokmode = 0; break;
    case 'D': if (!wyse50) lpte->_blokmode = 2; break;
    case 'E': if (!wy_onstatus(lpte)) viline(lpte, lpte->vdestline); break;
    case 'F': lpte->_emstate = WS_IGNORE; break;
    case 'G': lpte->_emstate = S_ATTR; break;
    case 'H': if (wyse50) lpte->_emstate = WS_GRAPHIC; break;
    case 'I': wy_lcmove(lpte, WM_BACKTAB | WM_PROTECT); break;
    case 'J': if (wy_is(lpte, VE_TVI9X5 | VE_WYSE50)) selprev(lpte); break;
    case 'K':
        if (wy_is(lpte, VE_TVI9X5)) selnext(lpte);
        else if (wyse50) wy_ersunpeol(lpte);
        break;
    case 'L': case 'P': wy_prscreen(lpte); break;
    case 'M': wy_sendchar(lpte); break;
    case 'N': if (wyse50) lpte->_vnoscroll = 1; break;
    case 'O': if (wyse50) lpte->_vnoscroll = 0; break;
    case 'Q': vinsert(lpte, 0x20, 0); break;
    case 'R': if (!wy_onstatus(lpte)) vdline(lpte, lpte->vdestline); break;
    case 'S': wy_hostsend(lpte, 2, CA_PROTECT); break;
    case 's': wy_hostsend(lpte, 2, 0); break;
    case 'T': case 't': wy_ersunpeol(lpte); break;
    case 'U': lpte->_emstate = WS_MONITOR; break;
    case 'W': vdelete(lpte, 1); break;
    // All four final bytes clear from the cursor to the end of the screen.
    case 'Y': case '[': case '\\': case 'y': vclreos(lpte, lpte->vdestline, lpte->vdestcol); break;
    case ']':
        if (!wyse50) {
            // The current line is kept as the row, so only a column byte is read after this.
            lpte->_vtmpint = lpte->vdestline;
            lpte->_emstate = WS_ADDRCOL;
        }
        break;
    case '^': if (tvi912) vset925(lpte, CA_BLINK); break;
    case '_': if (tvi912) vset925(lpte, CA_INVISIBLE); break;
    case 0x60:
        if (wy_is(lpte, VE_TVI9X5)) wy_startprint(lpte, PR_PRINTING, 2);
        else if (wyse50) lpte->_emstate = WS_FEATURE;
        break;
    case 'a':
        if (wyse50) {
            lpte->_vtmpint = 0;
            lpte->_emstate = WS_DECLINE;
        }
        break;
    case 'd': if (wyse50) lpte->_emstate = S_AUX; break;
    case 'f': StatusText(lpte); break;
    case 'h': if (!wyse50) RemoveStatus(lpte); break;
    case 'j':
        if (tvi912) vset925(lpte, CA_REVERSE);
        else wy_revlf(lpte);
        break;
    case 'k': if (tvi912) vset925(lpte, CA_REVERSE, true); break;
    case 'l': if (tvi912) vset925(lpte, CA_UNDERLINE); break;
    case 'm': if (tvi912) vset925(lpte, CA_UNDERLINE, true); break;
    case 'p':
        if (wy_is(lpte, VE_TVI912 | VE_TVI925)) lpte->_emstate = S_PRTCHAR;
        else wy_prscreen(lpte);
        break;
    case 'q':
        if (tvi912) vset925(lpte, CA_BLINK | CA_INVISIBLE, true);
        else if (wy_is(lpte, VE_TVI9X5 | VE_WYSE50)) lpte->_vinsmode = 1;
        break;
    case 'r': if (wy_is(lpte, VE_TVI9X5 | VE_WYSE50)) lpte->_vinsmode = 0; break;
    case 'w': if (wyse50) lpte->_emstate = S_PAGE; break;
    case 'x': lpte->_emstate = S_DROP; break;
    case 'z': if (wyse50) lpte->_emstate = S_PROGSEL; break;
    case '{': if (wyse50) cpos(lpte, 0, 0); break;
    default: break;
    }
}

void Control(LPTE lpte, int c)
{
    switch (c) {
    case WY_BEL: vbell(lpte); break;
    case WY_BS: wy_lcmove(lpte, WM_LEFT | WM_PROTECT); break;
    // The ADM-1 treats HT as cursor home.
    case WY_HT: wy_lcmove(lpte, wy_is(lpte, VE_ADM1) ? WM_HOME | WM_PROTECT : WM_TAB | WM_PROTECT); break;
    case WY_LF: wy_linefeed(lpte, false); break;
    case WY_VT: wy_lcmove(lpte, WM_UP); break;
    case WY_FF: wy_lcmove(lpte, WM_RIGHT | WM_PROTECT); break;
    case WY_CR: wy_lcmove(lpte, WM_CR | WM_PROTECT); break;
    case WY_SO:
        if (wy_is(lpte, VE_TVI925)) lpte->_protect = 0;
        else if (wy_is(lpte, VE_ADM1)) lpte->_vcharset = 1;
        break;
    case WY_SI:
        if (wy_is(lpte, VE_TVI925)) lpte->_protect = 1;
        else if (wy_is(lpte, VE_ADM1)) lpte->_vcharset = 0;
        break;
    case WY_DC2: if (!wy_is(lpte, VE_ADM1)) wy_startprint(lpte, 6, 1); break;
    case WY_SYN: wy_lcmove(lpte, WM_DOWN); break;
    case WY_CAN: if (wy_is(lpte, VE_WYSE50)) wy_startprint(lpte, PR_PRINTING, 1); break;
    case WY_SUB:
        // On the ADM-1, SUB writes a period; the other types clear the screen.
        if (wy_is(lpte, VE_ADM1)) wy50tvout(lpte, '.', 0);
        else wy_clear(lpte);
        break;
    case WY_ESC: lpte->_emstate = S_ESC; break;
    case WY_RS: wy_lcmove(lpte, WM_HOME | WM_PROTECT); break;
    case WY_US: wy_linefeed(lpte, true); break;
    default: break;
    }
}

void Argument(LPTE lpte, int c)
{
    int state = lpte->_emstate;
    // The state is reset before dispatch, so a handler that needs more bytes must set it again, as
    // the key-text and S_PROGOTHER cases do.
    lpte->_emstate = S_GROUND;
    // Shared states are tried first; a true result means wy_state consumed the byte.
    if (wy_state(lpte, state, c)) return;
    switch (state) {
    case S_ESC: Escape(lpte, c); break;
    case S_ATTR: Attribute(lpte, c); break;
    case S_CURSOR: wy_cursortype(lpte, c); break;
    case WS_AREAATTR:
        // `_vtmpint` holds the area byte read before this one: '0' means the cursor's cell, '1'
        // means the status line, and any other value drops the attribute.
        if (lpte->_vtmpint == '0') Attribute(lpte, c);
        else if (lpte->_vtmpint == '1') StatusAttr(lpte, c);
        break;
    case S_BANG:
        if (wy_is(lpte, VE_WYSE50)) {
            if (c == ' ' || c == '0') wy_clear(lpte);
        } else if (!wy_onstatus(lpte) && (c == '1' || c == '2')) {
            unsigned char& la = lpte->vlattr[lpte->vdestline];
            // '1' keeps only bit 0x80 of the line attribute and '2' sets the low seven bits, so
            // 0x85 becomes 0x80 or 0xFF.
            la = c == '1' ? (la & 0x80) : (la | 0x7F);
        }
        break;
    case S_PROGSEL: LabelOrKey(lpte, c); break;
    case S_PROGTEXT:
        // Key text keeps being collected until wy_keytext_byte returns true.
        if (!wy_keytext_byte(lpte, c, KeySlot(lpte->_vtmpint), false)) lpte->_emstate = S_PROGTEXT;
        break;
    case S_PROGOTHER:
        if (c == WY_ESC) lpte->_emstate = S_ESC;
        else if (c != WY_CR && c != WY_DEL) lpte->_emstate = S_PROGOTHER;
        break;
    case S_PRTCHAR: lpte->_prtchar = c; break;
    case S_AUX: wy_auxsel(lpte, c); break;
    case S_PAGE: Page(lpte, c); break;
    default: break;  // the dropped byte of ESC x, ESC - and ESC w 0x40
    }
}

}  // namespace

int wy50eminit(LPTE lpte, const char* name)
{
    if (name) {
        const WyType* type = nullptr;
        // The name is compared without regard to case, so "WYSE50" also selects the Wyse 50.
        for (const WyType& t : kTypes) {
            if (strcasecmp(t.name, name) == 0) type = &t;
        }
        if (!type) return -1;
        lpte->_vemode = type->vemode;
        lsetstr(&lpte->_telname, type->name);
        lpte->teflags = 0x0A;
    }
    lpte->GetCharSet = Wyse50GetCharSet;
    lpte->GetTCSChar = Wyse50GetTCSChar;
    lpte->_prformfd = 0;
    lpte->wyinsert = 0;
    lpte->_vtptr = lpte->_vtbuf;
    lpte->_termtmps[WY_TMP_DISCARD] = 0;
    // Every type except the ADM-1 starts a block-mode session in block mode with scrolling off and
    // protection on.
    if (lpte->sblockmode && !wy_is(lpte, VE_ADM1)) {
        lpte->_blokmode = 1;
        lpte->_vnoscroll = 1;
        lpte->_protect = 1;
    }
    return 0;
}

void wy50tvout(LPTE lpte, int c, CHATTR mode)
{
    // Bytes that wy_writable refuses are dropped without moving the cursor.
    if (!wy_writable(lpte)) return;
    int line = lpte->vdestline, col = lpte->vdestcol;
    CHATTR ch = wy_char(lpte, c, mode);
    // The character takes the attribute of the cell it replaces.
    CHATTR old = *wy_cell(lpte, line, col);
    // The new character shows the attributes of the cell it overwrites, minus protection and the
    // attribute-cell mark.
    CHATTR attr = old & CA_ATTRMASK & ~(CA_PROTECT | CA_EMBEDDED);
    if (old & CA_EMBEDDED) {
        // Overwriting an attribute cell removes it: this cell and the ones
        // it governed take the attribute of the cell to the left.
        CHATTR left = col > 0 ? *wy_cell(lpte, line, col - 1) & WY_VISUAL : 0;
        attr = (attr & ~WY_VISUAL) | left;
        // Spreading is skipped in insert mode (except on the status line) and when the cell is in
        // the last column.
        if (!(lpte->_vinsmode && !wy_onstatus(lpte)) && col + 1 < lpte->vcols)
            wy50spread(lpte, line, col + 1, (EmGetDefaultAttr(lpte) & ~WY_VISUAL) | left);
    }
    // After ESC ) `_dimattr` is CA_PROTECT, so characters written from then on are protected
    // cells.
    wy_store(lpte, attr | lpte->_dimattr | ch);
}

void wy50emout(LPTE lpte, int byte)
{
    byte &= 0xFF;
    // Bytes of a sequence are still parsed while the cursor is on the status line; only plain text
    // goes to the status handler.
    if (wy50instatus(lpte) && lpte->_emstate == S_GROUND) {
        wy_statbyte(lpte, byte);
        return;
    }
    // Parity masking applies only outside block mode, so in block mode bytes of 0x80 and above
    // reach the writer unchanged.
    if (!lpte->_blokmode && lpte->_vmaskpar) byte &= 0x7F;
    // While printing, a false result from wy_print means the byte went to the printer and is not
    // shown.
    if (wy_printing(lpte) && !wy_print(lpte, byte)) return;
    if (lpte->_emstate != S_GROUND) {
        Argument(lpte, byte);
        return;
    }
    // DEL is ignored; bytes of 0x80 and above that survive masking are written as characters.
    if (byte >= 0x20 && byte != WY_DEL) wy50tvout(lpte, byte, 0);
    else if (byte < 0x20) Control(lpte, byte);
}

const char* wy50emkey(LPTE lpte, int key)
{
    // Keys that wykeys does not map fall back to the default key strings.
    if (const char* s = wykeys(lpte, key, false)) return s;
    return defkey(lpte, key);
}

void wy50emblk(LPTE lpte, int byte) { wy_blk(lpte, byte); }
