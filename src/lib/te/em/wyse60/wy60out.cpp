// Wyse 60: terminal types, init, the parser, writing a character and the
// status line.

#include <strings.h>

#include "wyse60.h"

#include "em.h"
#include "lstr.h"
#include "pgl.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "vid/vid.h"

// The Wyse 60 handlers sit in this table beside the Wyse 50 block handler and the shared write
// handler.
const TEPROC wy60proc = {wy60emout, wy60emkey, wy50emblk, wy60eminit, wy_emwrite};
// The hooks let the shared Wyse 50 code write a character and leave the status line the Wyse 60
// way.
const WyFamily wy60family = {wy60tvout, wy60resetstat, false, 3};

namespace {

// A type is chosen by wy60eminit, which matches its name without regard to case and copies vemode
// and flags into the terminal.
struct Wy60Type {
    const char* name;
    int32_t vemode;
    int32_t flags;
};

const Wy60Type kTypes[] = {
    {"wyse60", VE_WYSE60, 0x06},
    {"wyse60-25", VE_WYSE60_25, 0x05},
};

// Parser states (`_emstate`) of the Wyse 60's own; wy_state takes the
// shared ones (WS_*).
enum : int {
    S_GROUND = WS_GROUND,
    S_ESC = WS_ESC,
    S_ATTR = 4,                     // ESC G
    // Argument has no case for this state, so its default swallows the one byte.
    S_DROP = 12,                    // ESC x, ESC c 1-7: one byte dropped
    S_PROGSEL = 15,                 // ESC z
    S_PROGTEXT = 16,
    S_PROGOTHER = 17,
    S_BANKS = 23,                   // ESC c
    // Argument keeps this state for every byte until an EM byte arrives.
    S_TOEM = 24,                    // ESC c A: bytes dropped up to EM
    S_PERSONALITY = 25,             // ESC ~
    S_LENGTH = 26,                  // ESC e
    S_AUX = 27,                     // ESC d
    S_PAGE = 28,                    // ESC w
    S_BANK = 30, S_BANKSET = 31,    // ESC c ? / 0x40 / B / C
    S_PROG2 = 32, S_PROG2SEL = 33,  // ESC Z
    S_BOXARGS = 34,                 // ESC c F / G / H / N
    // Banks sets T_COUNT to 4. The count is decremented on each byte, and the state is left when
    // it reaches 0.
    S_DROPN = 37,                   // ESC c 8: four bytes dropped
    S_PAGEADDR = 38,                // ESC -, ESC w 0x40
    S_STATUSF = 39,                 // ESC f: the status line starts at the next byte
};

// _termtmps: [0] bytes collected or to drop, [1] the selector, [2]-[3]
// arguments, [4] -1 while status text is discarded, [5] a third argument.
constexpr int T_COUNT = 0, T_SEL = 1, T_ARG1 = 2, T_ARG2 = 3, T_DISCARD = WY_TMP_DISCARD, T_ARG3 = 5;

// The 25-line type has no status line, so the status functions drop their work for it.
bool Is25(LPTE lpte) { return wy_is(lpte, VE_WYSE60_25); }
// Gives the wide value only on screens of more than 80 columns.
int Width132(LPTE lpte, int narrow, int wide) { return lpte->vcols > 80 ? wide : narrow; }

// Only the WY_VISUAL bits are replaced; any other bits of the current attribute stay.
void SetAttr(LPTE lpte, CHATTR visual) { EmSetAttr(lpte, (lpte->_vcurattr & ~WY_VISUAL) | visual); }

void Attribute(LPTE lpte, int code)
{
    // '0' clears the visual attributes. Codes below '0' and in 0x40-'_' are ignored, and the rest
    // go through tvcalcattr.
    if (code == '0') SetAttr(lpte, 0);
    else if (code > '0' && !(code >= 0x40 && code <= '_')) SetAttr(lpte, tvcalcattr(code));
}

// ---------------------------------------------------------------------------
// Status line

void ClearStatus(LPTE lpte)
{
    CHATTR blank = lpte->_vcurattr | 0x20;
    // The status line is the screen row at index vlines. It is filled with spaces in the current
    // attribute across _vcolmax cells.
    for (int col = 0; col < lpte->_vcolmax; col++) lpte->_vscreen[lpte->vlines][col] = blank;
    _vredraw(lpte, lpte->vlines, 0, lpte->vlines, lpte->vcols, 0);
}

void StatusBegin(LPTE lpte, int column, int length)
{
    // The text length stays in _vtmpint.
    lpte->_vtmpint = length;
    if (Is25(lpte)) {
        // No status line of its own: the text is read and dropped.
        lpte->_termtmps[T_DISCARD] = -1;
        return;
    }
    // The attribute saved here is the one wy60resetstat puts back on leaving the status line.
    lpte->_vtmpattr = lpte->_vcurattr;
    // With the status line already shown, only the attribute and column change. Otherwise
    // vidstatline(lpte, 0, 0) is tried, and a nonzero result in _nostatus makes InStatus swallow
    // the text.
    if (lpte->vstatus) {
        lpte->_vcurattr = lpte->_vflgattr;
        vidstatline(lpte, 1, column);
    } else {
        lpte->_nostatus = vidstatline(lpte, 0, 0);
        if (!lpte->_nostatus) {
            ClearStatus(lpte);
            vidstatline(lpte, 1, 0);
            EmSetAttr(lpte, EmGetDefaultAttr(lpte));
            lpte->vdestcol = column;
            cgoto(lpte);
            lpte->_vflgattr = lpte->_vcurattr;
        }
    }
    EmSetAttr(lpte, lpte->_vcurattr);
}

bool InStatus(LPTE lpte, int byte)
{
    // A true result sends the byte to wy_statbyte instead of the parser. That happens for
    // ground-state bytes other than ESC while the cursor is on the status line, and for all bytes
    // while status text is discarded or no status line could open.
    return (wy_onstatus(lpte) && byte != WY_ESC && lpte->_emstate == S_GROUND) ||
           lpte->_termtmps[T_DISCARD] == -1 || lpte->_nostatus;
}

// ESC A 1 x: the status line's attribute.
void StatusAttr(LPTE lpte, int code)
{
    if (Is25(lpte)) return;
    CHATTR saved = lpte->_vcurattr;
    SetAttr(lpte, tvcalcattr(code));
    // Only the character and protect bits of each status cell survive; the rest come from the new
    // status attribute, without its protect bit.
    if (lpte->vstatus || vidstatline(lpte, 0, 0) == 0) {
        lpte->_vflgattr = lpte->_vcurattr;
        for (int col = 0; col < lpte->_vcolmax; col++) {
            CHATTR& c = lpte->_vscreen[lpte->vlines][col];
            c = (c & (CA_CHAR | CA_PROTECT)) | (lpte->_vflgattr & ~CA_PROTECT);
        }
        _vredraw(lpte, lpte->vlines, 0, lpte->vlines, lpte->vcols, 0);
    }
    // The main attribute is restored, so ESC A 1 never changes what ordinary text is written with.
    EmSetAttr(lpte, saved);
}

void RemoveStatus(LPTE lpte)
{
    if (Is25(lpte)) return;
    // The cursor leaves the status line, if it is on it, before the line is removed.
    if (wy_onstatus(lpte)) vidstatline(lpte, 2, 0);
    vidstatline(lpte, 3, 0);
}

// ---------------------------------------------------------------------------
// The parser

void Collect(LPTE lpte, int state, int count)
{
    // T_COUNT counts up for the argument collectors and down for the bytes dropped by S_DROPN.
    lpte->_termtmps[T_COUNT] = count;
    lpte->_emstate = state;
}

int KeySlot(int sel)
{
    // Selectors 0x40-'O' give slots 0-15, 0x60-'o' slots 20-35, and six punctuation marks slots
    // 40-45; any other selector gives -1. For example, 'C' gives 3 and 'c' gives 23.
    if (sel >= 0x40 && sel <= 'O') return sel - 0x40;
    if (sel >= 0x60 && sel <= 'o') return sel - 0x60 + 20;
    switch (sel) {
    case '"': return 40;
    case '*': return 45;
    case '+': return 41;
    case ',': return 42;
    case '-': return 44;
    case '.': return 43;
    default: return -1;
    }
}

void StartKeyText(LPTE lpte, int sel)
{
    // The selector is kept so each text byte can be matched to its slot through KeySlot.
    lpte->_termtmps[T_SEL] = sel;
    wy_keytext_start(lpte);
    lpte->_emstate = S_PROGTEXT;
}

void LabelOrKey(LPTE lpte, int sel)
{
    if ((sel >= 0x40 && sel <= 'O') || (sel >= 0x60 && sel <= 'o')) StartKeyText(lpte, sel);
    else if (sel == '(') StatusBegin(lpte, 0, Width132(lpte, 80, 132));
    else if (sel >= '0' && sel <= '?') StatusBegin(lpte, 10 * ((sel - '0') & 7), Width132(lpte, 9, 7));
    else if (sel != WY_DEL) lpte->_emstate = S_PROGOTHER;
}

void Banks(LPTE lpte, int sel)
{
    switch (sel) {
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': lpte->_emstate = S_DROP; break;
    case '8': Collect(lpte, S_DROPN, 4); break;
    case '?': case 0x40: case 'B': case 'C':
        lpte->_termtmps[T_SEL] = sel;
        lpte->_emstate = S_BANK;
        break;
    case 'A': lpte->_emstate = S_TOEM; break;
    // Masking with 3 keeps the bank index inside _vbanks.
    case 'D': lpte->_vcharset = lpte->_vbanks[lpte->_vpribank & 3]; break;
    case 'E': lpte->_vcharset = lpte->_vbanks[lpte->_vsecbank & 3]; break;
    case 'F': case 'G': case 'H': case 'N':
        lpte->_termtmps[T_SEL] = sel;
        // BoxArg counts its argument bytes up from 0.
        Collect(lpte, S_BOXARGS, 0);
        break;
    case 'L': case 'O': case 'R': case 'S': vclreol(lpte, lpte->vdestline, lpte->vdestcol); break;
    case 'U': clrprgkeys(lpte); break;
    default: break;
    }
}

void BoxArg(LPTE lpte, int c)
{
    int n = lpte->_termtmps[T_COUNT]++;
    int sel = lpte->_termtmps[T_SEL];
    static const int kSlots[3] = {T_ARG1, T_ARG2, T_ARG3};
    // ESC c G and N take two bytes, F and H three (the third is the fill).
    lpte->_termtmps[kSlots[n < 3 ? n : 2]] = c;
    int need = sel == 'G' || sel == 'N' ? 2 : 3;
    if (n + 1 < need) {
        lpte->_emstate = S_BOXARGS;
        return;
    }
    int a = lpte->_termtmps[T_ARG1], b = lpte->_termtmps[T_ARG2], fill = lpte->_termtmps[T_ARG3];
    switch (sel) {
    case 'G': tvbox(lpte, a, b, 0, 0); break;
    case 'N': tvbox(lpte, a, b, 3, 0); break;
    case 'F': tvbox(lpte, a, b, 1, fill); break;
    // The default case is ESC c H: a fill of every cell.
    default: tvbox(lpte, a, b, 2, fill); break;
    }
}

void PageAddrArg(LPTE lpte, int c)
{
    // The bytes arrive as page, line and column; the third one runs the request.
    int n = lpte->_termtmps[T_COUNT]++;
    static const int kSlots[3] = {T_ARG1, T_ARG2, T_ARG3};
    lpte->_termtmps[kSlots[n < 3 ? n : 2]] = c;
    if (n < 2) lpte->_emstate = S_PAGEADDR;
    else wy60pageaddr(lpte, lpte->_termtmps[T_ARG1], lpte->_termtmps[T_ARG2], lpte->_termtmps[T_ARG3]);
}

void Aux(LPTE lpte, int c)
{
    switch (c) {
    case '.': lpte->_AMon = 0; break;
    case '/': lpte->_AMon = 1; break;
    case '0': case '1': case '2': lpte->current_printer = c - '0'; break;
    // Selectors other than these go to the shared aux-port selector.
    default: wy_auxsel(lpte, c); break;
    }
}

void Escape(LPTE lpte, int c)
{
    // The state is reset before dispatch so any case that needs more bytes sets its own state
    // afterwards.
    lpte->_emstate = S_GROUND;
    if (c < 0x20) {
        // A control byte after ESC is shown as a graphic, except CR, which ends the sequence and
        // is dropped.
        if (c != WY_CR) wy_showgraphic(lpte, c);
        return;
    }
    switch (c) {
    // The identification reply goes to the host as typed input.
    case ' ': wy_sndstr(lpte, "60\r"); break;
    case '"':
        lpte->_kdisable = 0;
        ECapture(lpte, 0, 7);
        break;
    case '#': ECapture(lpte, 1, 7); break;
    case '%': lpte->_vcharset = 0; break;
    case '&':
        lpte->_protect = 1;
        wy_protmove(lpte, 1);
        break;
    case '\'': lpte->_protect = 0; break;
    case '(': lpte->_dimattr = 0; break;
    case ')': lpte->_dimattr = CA_PROTECT; break;
    case '*': case 0xAA: wy_clrall(lpte, 1); break;
    case '+': wy_clrall(lpte, 0); break;
    case ',': wy_clearprotected(lpte); break;
    case '-': Collect(lpte, S_PAGEADDR, 0); break;
    case '.': lpte->_emstate = WS_FILL; break;
    case '/': wy_report(lpte, true); break;
    case '?': wy_report(lpte, false); break;
    case '0': case '3': wy_cleartabs(lpte); break;
    case '1': wy_settab(lpte, true); break;
    case '2': wy_settab(lpte, false); break;
    // ESC 4 and ESC 5 send a line or a page of unprotected cells only; ESC 6 and ESC 7 send all
    // cells.
    case '4': wy_hostsend(lpte, 1, CA_PROTECT); break;
    case '5': wy_hostsend(lpte, 0, CA_PROTECT); break;
    case '6': wy_hostsend(lpte, 1, 0); break;
    case '7': wy_hostsend(lpte, 0, 0); break;
    case '8': wy_showgraphic(lpte, 0x22); break;
    case '9': wy_showgraphic(lpte, 0x23); break;
    case ':': case ';': wy_clear(lpte); break;
    case '=': lpte->_emstate = WS_ADDRLINE; break;
    case 'A': lpte->_emstate = WS_AREA; break;
    case 'B': lpte->_blokmode = 1; break;
    case 'C': lpte->_blokmode = 0; break;
    case 'E': if (!wy_onstatus(lpte)) viline(lpte, lpte->vdestline); break;
    case 'R': if (!wy_onstatus(lpte)) vdline(lpte, lpte->vdestline); break;
    case 'F': lpte->_emstate = WS_IGNORE; break;
    case 'f': lpte->_emstate = S_STATUSF; break;
    case 'G': lpte->_emstate = S_ATTR; break;
    case 'H': lpte->_emstate = WS_GRAPHIC; break;
    case 'I': wy_lcmove(lpte, WM_BACKTAB | WM_PROTECT); break;
    case 'i': wy_lcmove(lpte, WM_TAB | WM_PROTECT); break;
    case 'J': selprev(lpte); break;
    case 'K': selnext(lpte); break;
    case 'L': case 'P': case 'p': wy_prscreen(lpte); break;
    case 'M': wy_sendchar(lpte); break;
    case 'N': lpte->_vnoscroll = 1; break;
    case 'O': lpte->_vnoscroll = 0; break;
    case 'Q': vinsert(lpte, 0x20, 0); break;
    case 'W': vdelete(lpte, 1); break;
    // ESC S and ESC s send the message around the cursor, unprotected cells only or all cells.
    case 'S': wy_hostsend(lpte, 2, CA_PROTECT); break;
    case 's': wy_hostsend(lpte, 2, 0); break;
    case 'T': case 't': wy_ersunpeol(lpte); break;
    case 'U': lpte->_emstate = WS_MONITOR; break;
    case 'Y': case '[': case '\\': case 'y': vclreos(lpte, lpte->vdestline, lpte->vdestcol); break;
    case 'Z': lpte->_emstate = S_PROG2; break;
    case 0x60: lpte->_emstate = WS_FEATURE; break;
    case 'a':
        // _vtmpint is cleared before WS_DECLINE takes its bytes.
        lpte->_vtmpint = 0;
        lpte->_emstate = WS_DECLINE;
        break;
    case 'c': lpte->_emstate = S_BANKS; break;
    case 'd': lpte->_emstate = S_AUX; break;
    case 'e': lpte->_emstate = S_LENGTH; break;
    case 'h': RemoveStatus(lpte); break;
    case 'j': wy_revlf(lpte); break;
    case 'q': lpte->_vinsmode = 1; break;
    case 'r': lpte->_vinsmode = 0; break;
    case 'w': lpte->_emstate = S_PAGE; break;
    case 'x': lpte->_emstate = S_DROP; break;
    case 'z': lpte->_emstate = S_PROGSEL; break;
    case '{': cpos(lpte, 0, 0); break;
    case '~': lpte->_emstate = S_PERSONALITY; break;
    default: break;
    }
}

void Control(LPTE lpte, int c)
{
    // BS, HT, FF, CR and RS move under the protected-field rules; VT and SYN move without them.
    switch (c) {
    case WY_BEL: vbell(lpte); break;
    case WY_BS: wy_lcmove(lpte, WM_LEFT | WM_PROTECT); break;
    case WY_HT: wy_lcmove(lpte, WM_TAB | WM_PROTECT); break;
    case WY_LF: wy_linefeed(lpte, false); break;
    case WY_VT: wy_lcmove(lpte, WM_UP); break;
    case WY_FF: wy_lcmove(lpte, WM_RIGHT | WM_PROTECT); break;
    case WY_CR: wy_lcmove(lpte, WM_CR | WM_PROTECT); break;
    case WY_DC2: wy_startprint(lpte, 6, 1); break;
    case WY_SYN: wy_lcmove(lpte, WM_DOWN); break;
    // CAN starts printing only outside the enhanced personality.
    case WY_CAN: if (!lpte->_venhanced) wy_startprint(lpte, PR_PRINTING, 1); break;
    case WY_SUB: wy_clear(lpte); break;
    case WY_ESC: lpte->_emstate = S_ESC; break;
    case WY_RS: wy_lcmove(lpte, WM_HOME | WM_PROTECT); break;
    case WY_US: wy_linefeed(lpte, true); break;
    default: break;
    }
}

void Argument(LPTE lpte, int c)
{
    // The state is cleared before dispatch, so any handler that needs more bytes must set it
    // again. wy_state gets the byte first and returns true when a shared state took it.
    int state = lpte->_emstate;
    lpte->_emstate = S_GROUND;
    if (wy_state(lpte, state, c)) return;
    switch (state) {
    case S_ESC: Escape(lpte, c); break;
    case S_ATTR: Attribute(lpte, c); break;
    case WS_AREAATTR:
        // The area byte kept in _vtmpint picks the target: '0' for the main attribute, '1' for the
        // status line.
        if (lpte->_vtmpint == '0') Attribute(lpte, c);
        else if (lpte->_vtmpint == '1') StatusAttr(lpte, c);
        break;
    case S_STATUSF:
        // The byte after ESC f is already the first status character, so the status line opens
        // before the byte is looked at.
        StatusBegin(lpte, 0, Width132(lpte, 80, 132));
        if (InStatus(lpte, c)) wy_statbyte(lpte, c);
        else if (c == WY_ESC) lpte->_emstate = S_ESC;
        break;
    case S_PROGSEL: LabelOrKey(lpte, c); break;
    case S_PROGTEXT:
        // The state stays in key text until wy_keytext_byte reports the end.
        if (!wy_keytext_byte(lpte, c, KeySlot(lpte->_termtmps[T_SEL]), true)) lpte->_emstate = S_PROGTEXT;
        break;
    case S_PROGOTHER:
        if (c == WY_CR || c == WY_DEL) EmSetAttr(lpte, lpte->_vtmpattr);
        else if (c == WY_ESC) lpte->_emstate = S_ESC;
        else lpte->_emstate = S_PROGOTHER;
        break;
    case S_BANKS: Banks(lpte, c); break;
    case S_TOEM: if (c != WY_EM) lpte->_emstate = S_TOEM; break;
    case S_PERSONALITY: wy60personality(lpte, c); break;
    case S_LENGTH: wy60length(lpte, c); break;
    case S_AUX: Aux(lpte, c); break;
    case S_PAGE:
        if (c == 0x40) Collect(lpte, S_PAGEADDR, 0);
        else wy60page(lpte, c);
        break;
    case S_BANK:
        if (lpte->_termtmps[T_SEL] == 0x40) {
            // ESC c 0x40 takes a bank byte first, then a set byte in S_BANKSET; a bad bank byte
            // drops the sequence.
            int index = c >= '0' && c <= '3' ? c - '0' : c >= 0x40 && c <= 'C' ? c - 0x40 : -1;
            if (index >= 0) {
                lpte->_vtmpkey = index;
                lpte->_emstate = S_BANKSET;
            }
        } else {
            wy60bank(lpte, lpte->_termtmps[T_SEL], c);
        }
        break;
    // 'A' gives set 4, the second TCS page in Wyse60GetTCSChar; any other byte gives set 0.
    case S_BANKSET: lpte->_vbanks[lpte->_vtmpkey & 3] = c == 'A' ? 4 : 0; break;
    case S_PROG2: lpte->_emstate = S_PROG2SEL; break;
    case S_PROG2SEL: if (c != WY_DEL) StartKeyText(lpte, c); break;
    case S_BOXARGS: BoxArg(lpte, c); break;
    case S_DROPN:
        if (--lpte->_termtmps[T_COUNT] > 0) lpte->_emstate = S_DROPN;
        break;
    case S_PAGEADDR: PageAddrArg(lpte, c); break;
    default: break;  // the dropped byte of ESC x and ESC c 1-7
    }
}

}  // namespace

int wy60eminit(LPTE lpte, const char* name)
{
    // A null name keeps the current type and only reinitializes. An unknown name returns -1 before
    // anything changes.
    if (name) {
        const Wy60Type* type = nullptr;
        for (const Wy60Type& t : kTypes) {
            if (strcasecmp(t.name, name) == 0) type = &t;
        }
        if (!type) return -1;
        lpte->_vemode = type->vemode;
        lsetstr(&lpte->_telname, type->name);
        lpte->teflags = type->flags;
    }
    lpte->GetCharSet = Wyse50GetCharSet;
    lpte->GetTCSChar = Wyse60GetTCSChar;
    lpte->_prformfd = 0;
    lpte->wyinsert = 0;
    lpte->_vtptr = lpte->_vtbuf;
    // A terminal configured for block mode starts in block mode with no scrolling and protect on.
    if (lpte->sblockmode) {
        lpte->_blokmode = 1;
        lpte->_vnoscroll = 1;
        lpte->_protect = 1;
    }
    lpte->_vmaskpar = 0;
    lpte->_termtmps[T_DISCARD] = 0;
    return 0;
}

void wy60tvout(LPTE lpte, int c, CHATTR mode)
{
    if (!wy_writable(lpte)) return;
    // Writes are dropped when wy_writable refuses. The cell combines the mapped character with the
    // current and protect attributes.
    wy_store(lpte, wy_char(lpte, c, mode) | lpte->_vcurattr | lpte->_dimattr);
}

void wy60resetstat(LPTE lpte)
{
    // If the status line never opened, only that flag is cleared; otherwise the line is left and
    // the attribute saved by StatusBegin comes back.
    if (lpte->_nostatus) {
        lpte->_nostatus = 0;
        return;
    }
    vidstatline(lpte, 2, 0);
    EmSetAttr(lpte, lpte->_vtmpattr);
    lpte->_vtmpattr = 0;
}

void wy60emout(LPTE lpte, int byte)
{
    byte &= 0xFF;
    // Status text is taken before parity masking and printing, so it never reaches the print
    // controller.
    if (InStatus(lpte, byte)) {
        wy_statbyte(lpte, byte);
        return;
    }
    // Parity is stripped only in conversation mode.
    if (!lpte->_blokmode && lpte->_vmaskpar) byte &= 0x7F;
    // While printing, the print controller takes the byte, and the screen sees it only when
    // wy_print returns nonzero, as in copy print.
    if (wy_printing(lpte) && !wy_print(lpte, byte)) return;
    if (lpte->_emstate != S_GROUND) {
        Argument(lpte, byte);
        return;
    }
    // Printable bytes, including those above 0x7F, are written and controls are dispatched; DEL is
    // dropped.
    if (byte >= 0x20 && byte != WY_DEL) wy60tvout(lpte, byte, 0);
    else if (byte < 0x20) Control(lpte, byte);
}
