// PC terminal: terminal type, init, the table-driven parser, the argument
// states, writing a character and the character sets.

#include <array>
#include <cstddef>
#include <strings.h>

#include "pcterm.h"

#include "em.h"
#include "lstr.h"
#include "te/teout.h"
#include "vid/vid.h"
#include "wyse50/wyse50.h"

namespace {

void FamilyOut(LPTE lpte, int c, CHATTR mode) { pcout(lpte, c | static_cast<int>(mode)); }

}  // namespace

const TEPROC pcproc = {pcemout, pcemkey, pcemblk, pceminit, wy_emwrite};
// No attribute cells, no one-shot graphics character, no status line of
// its own.
const WyFamily pcfamily = {FamilyOut, wy50resetstat, false, -1};

namespace {

struct PcType {
    const char* name;
    const char* telname;
    int32_t vemode;
    int32_t flags;
};

// Asks for 25 lines on reset.
const PcType kTypes[] = {
    {"pcterm", "wyse60", 0x1, 0xC5},
};

// ---------------------------------------------------------------------------
// State tables

constexpr emultab st0tab[] = {
    {WY_CR, lcmove, WM_CR | WM_PROTECT},
    {WY_LF, lcmove, WM_LF},
    {WY_BS, lcmove, WM_LEFT | WM_PROTECT},
    {WY_ESC, lstate, PS_ESC},
    {WY_BEL, lbell, 0},
    {WY_HT, lcmove, WM_TAB | WM_PROTECT},
    {WY_VT, lcmove, WM_UP},
    {WY_FF, lcmove, WM_RIGHT | WM_PROTECT},
    {WY_SYN, lcmove, WM_DOWN},
    {WY_RS, lcmove, WM_HOME | WM_PROTECT},
    {WY_US, lbell, 0},
    {WY_SUB, lclear, PCC_CLEAR},
    {0, nullptr, 0},
};

// The byte after ESC, without the controls (added below).
constexpr emultab kEscNamed[] = {
    {'G', lstate, PS_ATTR},
    {'=', lstate, PS_ADDRLINE},
    {'-', lstate, PS_ADDRPAGE},
    {'(', lresorattr, static_cast<int>(CA_PROTECT)},
    {')', lsetorattr, static_cast<int>(CA_PROTECT)},
    {'Z', lmode, PCM_INSERT | PCM_ON},
    {'r', lmode, PCM_INSERT},
    {'\'', lmode, PCM_PROTECT},
    {'&', lmode, PCM_PROTECT | PCM_ON},
    {'"', lmode, PCM_KBDLOCK},
    {'#', lmode, PCM_KBDLOCK | PCM_ON},
    {'0', lmode, PCM_WRAP},
    {'~', lmode, PCM_WRAP | PCM_ON},
    {'9', lmode, PCM_NEWLINE},
    {'8', lmode, PCM_NEWLINE | PCM_ON},
    {'%', lmode, PCM_GRAPHICS},
    {'$', lmode, PCM_GRAPHICS | PCM_ON},
    {'U', lmode, PCM_MONITOR | PCM_ON},
    {'C', lmode, PCM_BLOCK},
    {'B', lmode, PCM_BLOCK | PCM_ON},
    {'j', lcmove, WM_REVLF},
    {'I', lcmove, WM_BACKTAB | WM_PROTECT},
    {'i', lcmove, WM_TAB | WM_PROTECT},
    {'Q', linsert, 0},
    {'E', linsert, 1},
    {'W', ldelete, 0},
    {'R', ldelete, 1},
    {'1', lsettab, 1},
    {'2', lsettab, 2},
    {'3', lsettab, 3},
    {'A', lprint, PCP_NONE},
    {'a', lprint, PCP_NONE},
    {0x40, lprint, PCP_COPY},
    {0x60, lprint, PCP_CONTROLLER},
    {'P', lprint, PCP_SCREEN},
    {'L', lprint, PCP_SCREEN2},
    {'?', lreport, PCR_CURSOR},
    {'/', lreport, PCR_PAGE},
    {'[', lreport, PCR_IDENT},
    {'D', lreport, PCR_IDENT2},
    {'*', lclear, PCC_CLEARALL},
    {'+', lclear, PCC_CLEARKEEP},
    {':', lclear, PCC_CLEAR},
    {';', lclear, PCC_CLEAR},
    {',', lclear, PCC_CLEARPROT},
    {'Y', lclear, PCC_ERASEEOS},
    {'y', lclear, PCC_ERASEEOS},
    {'T', lclear, PCC_ERASEEOL},
    {'t', lclear, PCC_ERASEEOL},
    {'v', lstate, PS_EMULATE},
    {'.', lstate, PS_CURSOR},
    {'F', ltestdisp, 'H'},
    {'6', lsend, PCS_LINE},
    {'4', lsend, PCS_LINE | PCS_UNPROT},
    {'7', lsend, PCS_PAGE},
    {'5', lsend, PCS_PAGE | PCS_UNPROT},
    {'s', lsend, PCS_MESSAGE},
    {'S', lsend, PCS_MESSAGE | PCS_UNPROT},
    {']', lstate, PS_TEXTRB},
    {'f', lstate, PS_TEXTF},
    {'e', lspec, 0},
    {'p', lstate, PS_PRTCHAR},
};

// ESC and a control byte shows that byte as a character.
constexpr auto MakeSt1()
{
    constexpr size_t named = std::size(kEscNamed);
    std::array<emultab, named + 0x1F + 1> t{};
    size_t i = 0;
    for (const emultab& e : kEscNamed) t[i++] = e;
    for (int c = 0x01; c <= 0x1F; c++) t[i++] = {c, lgraphic, c};
    t[i] = {0, nullptr, 0};
    return t;
}
constexpr auto st1tab = MakeSt1();

// ESC G x. The bits of x give the attributes: 1 invisible, 2 blink, 4
// reverse, 8 underline, in the rows "0"-"?" and, with bold, "p"-DEL. "3"
// alone is invisible without the blink ("s" keeps it).
constexpr CHATTR AttrOf(int code)
{
    if (code == '3') return CA_INVISIBLE;
    CHATTR a = 0;
    if (code & 0x01) a |= CA_INVISIBLE;
    if (code & 0x02) a |= CA_BLINK;
    if (code & 0x04) a |= CA_REVERSE;
    if (code & 0x08) a |= CA_UNDERLINE;
    if (code >= 0x70) a |= CA_BOLD;
    return a;
}

constexpr auto MakeSt2()
{
    std::array<emultab, 1 + 16 + 16 + 1> t{};
    size_t i = 0;
    t[i++] = {' ', lsetattr, 0};
    for (int row : {0x30, 0x70}) {
        for (int c = row; c < row + 16; c++) t[i++] = {c, lsetattr, static_cast<int>(AttrOf(c))};
    }
    t[i] = {0, nullptr, 0};
    return t;
}
constexpr auto st2tab = MakeSt2();

// ESC v x: the personality the host asks for.
constexpr emultab st3tab[] = {
    {'"', lemulate, EM_WYSE50},
    {'4', lemulate, EM_WYSE60},
    {'5', lemulate, EM_PCTERM},
    {0, nullptr, 0},
};

// ESC . digit: the caret shape.
constexpr emultab st4tab[] = {
    {'0', lcursor, '0'}, {'1', lcursor, '1'}, {'2', lcursor, '2'},
    {'3', lcursor, '3'}, {'4', lcursor, '4'}, {'5', lcursor, '5'},
    {0, nullptr, 0},
};

const emultab* const emstates[] = {st0tab, st1tab.data(), st2tab.data(), st3tab, st4tab};

// ---------------------------------------------------------------------------
// The parser

void Dispatch(LPTE lpte, const emultab* table, int c)
{
    for (; table->end; table++) {
        if (table->end == c) {
            table->func(lpte, table->arg);
            return;
        }
    }
}

// A cursor address byte: below SP counts as 0.
int AddressOf(int c) { return c > 0x20 ? c - 0x20 : 0; }

// A control in monitor mode is shown, except ESC, which may end it.
void MonitorControl(LPTE lpte, int c)
{
    if (c == WY_ESC) {
        lpte->_vmonitor = 0;
        lpte->_emstate = PS_MONESC;
        return;
    }
    pcout(lpte, c);
}

// The byte after ESC in monitor mode: ESC u and ESC X end it; anything
// else is shown with the ESC, and monitor mode goes on.
void MonitorEscape(LPTE lpte, int c)
{
    if (c == 'u' || c == 'X') return;
    lpte->_vmonitor = 1;
    pcout(lpte, WY_ESC);
    pcout(lpte, c);
}

void Argument(LPTE lpte, int state, int c)
{
    switch (state) {
    case PS_ADDRLINE:
        lpte->_vtmpint = AddressOf(c);
        lpte->_emstate = PS_ADDRCOL;
        break;
    case PS_ADDRCOL: cpos(lpte, lpte->_vtmpint, AddressOf(c)); break;
    case PS_ADDRPAGE: lpte->_emstate = PS_ADDRLINE; break;  // the page is not kept
    case PS_TEXTRB:
    case PS_TEXTF:
        if (c != WY_CR) lpte->_emstate = state;
        break;
    case PS_PRTCHAR: lpte->_prtchar = c; break;
    case PS_MONESC: MonitorEscape(lpte, c); break;
    default: break;
    }
}

}  // namespace

int pceminit(LPTE lpte, const char* name)
{
    if (name) {
        const PcType* type = nullptr;
        for (const PcType& t : kTypes) {
            if (strcasecmp(t.name, name) == 0) type = &t;
        }
        if (!type) return -1;
        lpte->_vemode = type->vemode;
        lsetstr(&lpte->_telname, type->telname);
        lpte->teflags = type->flags;
    }
    lpte->GetCharSet = PCGetCharSet;
    lpte->GetTCSChar = PCGetTCSChar;
    lpte->_prformfd = 0;
    lpte->_vmaskpar = 0;
    lpte->_termtmps[WY_TMP_DISCARD] = 0;
    // The terminal's keyboard speaks scan codes.
    lpte->_vkbmode |= 0x80;
    setscan(lpte, 1);
    if (lpte->sblockmode) {
        lpte->_blokmode = 1;
        lpte->_vnoscroll = 1;
        lpte->_protect = 1;
    }
    return 0;
}

void pcemout(LPTE lpte, int byte) { pcemout2(lpte, byte); }

void pcemout2(LPTE lpte, int byte)
{
    if (!lpte->_blokmode) byte &= 0xFF;
    if (wy_printing(lpte) && !wy_print(lpte, byte)) return;
    int state = lpte->_emstate;
    if (state == PS_GROUND && byte >= 0x20 && byte <= 0xFF) {
        pcout(lpte, byte);
        return;
    }
    if (state == PS_GROUND && lpte->_vmonitor && byte >= 0 && byte < 0x20) {
        MonitorControl(lpte, byte);
        return;
    }
    lpte->_emstate = PS_GROUND;
    if (state >= PS_GROUND && state <= PS_CURSOR) Dispatch(lpte, emstates[state], byte);
    else Argument(lpte, state, byte);
}

void pcout(LPTE lpte, int c)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    bool inside = line >= 0 && line < lpte->vlines && col >= 0 && col < lpte->vcols;
    if (lpte->_protect && inside && wy_protected(lpte, line, col)) {
        // A protected cell takes no character: the bell, and the cursor
        // moves on to where typing may go.
        vbell(lpte);
        wy_protmove(lpte, 1);
        return;
    }
    EmPutChar(lpte, c);
    if (lpte->_protect) wy_protmove(lpte, 1);
}

// The Wyse rule without a one-shot set: a TCS code stays, a byte goes
// through the display translation with `_vcharset` in bits 8-11.
int PCGetCharSet(LPTE lpte, int c) { return Wyse50GetCharSet(lpte, c); }

// Set 1 (graphics) shows the upper half of the host code page.
int PCGetTCSChar(LPTE lpte, int c)
{
    int byte = c & 0xFF;
    if (((c >> 8) & 0xF) == 1) byte |= 0x80;
    return wy_hostcp(lpte, byte);
}
