// Wyse 50 family: one emulation module for the block-mode character
// terminals "adm1", "tvi912", "tvi925", "tvi950" and "wyse50", told apart
// by one bit each in `_vemode`.
//
// Their model differs from the ANSI family's: an attribute occupies a
// screen cell (an embedded attribute, shown blank) and governs the cells
// after it; fields can be write-protected and are then skipped by the
// cursor and by clears while protect mode is on; and the terminal can send
// a line, a page or a message of the screen to the host.
//
// The machinery the Wyse 60 and the PC terminal share (protected fields,
// clears, cursor motion, block transmission, the print controller, key
// strings) lives here too, written once for all: where they differ, it
// asks the installed emulation through its `WyFamily`.
//
// Files of the module:
//   wy50out.cpp   type table, init, the parser (controls, escape table,
//                 argument states), writing a character
//   wy50attr.cpp  embedded attributes, character sets, the status line
//   wyfield.cpp   protect mode, field motions, clears, cursor motion, tabs
//   wysend.cpp    block transmission, reports, the print controller
//   wykey.cpp     key strings, programmed keys, the block procedure
#pragma once

#include <string>

#include "te/te.h"

// ---------------------------------------------------------------------------
// Type bits (`_vemode`)

enum : int {
    VE_ADM1 = 0x01,
    VE_TVI912 = 0x02,
    VE_TVI925 = 0x04,
    VE_TVI950 = 0x08,
    VE_WYSE50 = 0x10,

    VE_TVI9X5 = 0x0C,   // "tvi925", "tvi950"
    VE_TVI = 0x0E,      // the three TeleVideo types
};

inline bool wy_is(LPTE lpte, int bits) { return (lpte->_vemode & bits) != 0; }

extern const TEPROC wy50proc;
extern const TEPROC wy60proc;
// The PC terminal (pcterm/) is a Wyse-style terminal that uses this
// machinery too.
extern const TEPROC pcproc;

// What the shared routines need of the installed emulation.
struct WyFamily {
    // Writes one character at the cursor (the emulation's own rules of
    // attributes and protection); `mode` is 0 or CA_TCS for a TCS code.
    void (*out)(LPTE lpte, int c, CHATTR mode);
    // Ends writing on the status line.
    void (*resetstat)(LPTE lpte);
    // Attributes live in cells (the Wyse 50 family) rather than in the
    // current attribute (the Wyse 60).
    bool embedded;
    // The `_vcharset` value that shows the next character as graphics
    // (-1: the emulation has none).
    int oneshot;
};

// `_termtmps` element that is -1 while status-line text is read and
// dropped (a type without a status line of its own).
inline constexpr int WY_TMP_DISCARD = 4;
extern const WyFamily wy50family;
extern const WyFamily wy60family;
extern const WyFamily pcfamily;

inline const WyFamily* wy_family(LPTE lpte)
{
    if (lpte->pfnEmProcs == &wy60proc) return &wy60family;
    if (lpte->pfnEmProcs == &pcproc) return &pcfamily;
    return &wy50family;
}
inline bool wy_is60(LPTE lpte) { return lpte->pfnEmProcs == &wy60proc; }
inline bool wy_ispc(LPTE lpte) { return lpte->pfnEmProcs == &pcproc; }
// The Wyse 50 family's own types, the ones whose `_vemode` bits the VE_
// names stand for (the other users number their types alike).
inline bool wy_is50(LPTE lpte) { return !wy_is60(lpte) && !wy_ispc(lpte); }

// Control bytes.
enum : int {
    WY_SOH = 0x01, WY_STX = 0x02, WY_ETX = 0x03, WY_BEL = 0x07, WY_BS = 0x08, WY_HT = 0x09, WY_LF = 0x0A,
    WY_VT = 0x0B, WY_FF = 0x0C, WY_CR = 0x0D, WY_SO = 0x0E, WY_SI = 0x0F, WY_DLE = 0x10, WY_DC2 = 0x12,
    WY_DC4 = 0x14, WY_SYN = 0x16, WY_CAN = 0x18, WY_EM = 0x19, WY_SUB = 0x1A, WY_ESC = 0x1B, WY_FS = 0x1C,
    WY_RS = 0x1E, WY_US = 0x1F, WY_DEL = 0x7F,
};

// Cell characters that bound a message (what the block transmission looks
// for; nothing in these emulations writes them).
inline constexpr int WY_SOM = 0x12F;
inline constexpr int WY_EOM = 0x130;

// The logical attributes and the invisible bit: what an attribute cell
// gives the cells after it.
inline constexpr CHATTR WY_VISUAL = CA_LOGICAL | CA_INVISIBLE;

// Cursor motions of `wy_lcmove` (low four bits) and the protect-aware bit.
enum : int {
    WM_CR = 1, WM_LF = 2, WM_UP = 3, WM_DOWN = 4, WM_RIGHT = 5, WM_LEFT = 6, WM_TAB = 7, WM_BACKTAB = 8, WM_HOME = 9,
    WM_REVLF = 11,
    WM_PROTECT = 0x10,
};

// ---------------------------------------------------------------------------
// wy50out.cpp / wy50attr.cpp (the Wyse 50 family's own)

int wy50eminit(LPTE lpte, const char* name);
void wy50emout(LPTE lpte, int byte);
const char* wy50emkey(LPTE lpte, int key);
void wy50emblk(LPTE lpte, int byte);

void wy50tvout(LPTE lpte, int c, CHATTR mode);
// The logical attributes of an attribute code (ESC G x).
CHATTR tvcalcattr(int code);
// Places an attribute cell at the cursor: `remove` takes the given
// attributes away from the cell's, else they are set.
void vset925(LPTE lpte, CHATTR attr, bool remove = false);
// Gives `attr` to the cells from the cursor up to the next attribute cell,
// then the cursor stays there (wrapping when past the line).
void wy50setattr(LPTE lpte, CHATTR attr);
// Gives `attr` (its visual bits and colour) to the cells from (line, col)
// up to the next attribute cell: to the end of the line, or for a Wyse 50
// without a status line to the end of the screen. Characters and
// protection stay; every line changed is drawn again.
void wy50spread(LPTE lpte, int line, int col, CHATTR attr);
// The received byte with its character set (bits 8-11) for both families:
// the graphics mode, or graphics for this character only (the family's
// one-shot value).
int Wyse50GetCharSet(LPTE lpte, int c);
int Wyse50GetTCSChar(LPTE lpte, int c);
// The cell character of what a writer was given: a TCS code (`mode`
// CA_TCS) as it is, a received byte through Wyse50GetCharSet.
CHATTR wy_char(LPTE lpte, int c, CHATTR mode);
// A host byte as the host code page shows it.
int wy_hostcp(LPTE lpte, int byte);
// The Wyse 50 graphics character of a byte (the Wyse 60 shares it).
int wy_graphics(int byte);
// Status line: begins writing `length` characters at `column` (ESC f, the
// labels); ends it.
void wy50statbegin(LPTE lpte, int column, int length);
void wy50resetstat(LPTE lpte);
// Whether received bytes are status-line text now.
bool wy50instatus(LPTE lpte);

// ---------------------------------------------------------------------------
// wyfield.cpp (shared)

// The cell at (line, column) of the line table.
inline CHATTR* wy_cell(LPTE lpte, int line, int col) { return &lpte->_vscreen[line][col]; }
inline bool wy_protected(LPTE lpte, int line, int col) { return (*wy_cell(lpte, line, col) & CA_PROTECT) != 0; }
inline bool wy_onstatus(LPTE lpte) { return lpte->vstatus && lpte->vdestline >= lpte->vlines; }

// Whether a character may be written at the cursor: not on a line whose
// attribute forbids it, and in protect mode the cursor first moves on to
// the next unprotected cell (false, with the bell, when there is none).
bool wy_writable(LPTE lpte);
// Stores a cell at the cursor (inserting in insert mode) and moves on:
// the wrap, and in protect mode on to the next unprotected cell.
void wy_store(LPTE lpte, CHATTR cell);
// Plain text in bulk: the run of bytes 0x20-0x7E at the start of `bytes`
// that fits on the cursor line, stored as the family's character writer
// would store it one by one. 0 when the state asks for the careful road
// (a sequence, status-line text, printing, insert or graphics mode, an
// attribute cell, or in protect mode a protected cell, in the way): the
// caller then takes one byte.
size_t wy_writerun(LPTE lpte, const unsigned char* bytes, size_t count);
// Cursor to (line, column) where column may be one past the last: the
// wrap, or the end of status-line writing.
void wy_checkwrap(LPTE lpte, int column, int line);
void wy_lcmove(LPTE lpte, int motion);
// Flag 1: next unprotected cell (from the cursor cell itself), 0 the
// previous one, 2 the next protected one (only sets the cursor fields).
// When no cell qualifies the cursor goes home, or with `homeifnone` false
// stays where it is.
void wy_protmove(LPTE lpte, int flag, bool homeifnone = true);
// The start of the next / previous unprotected field.
void wy_fndfld(LPTE lpte, bool forward);
void wy_clrall(LPTE lpte, int reset);
void wy_clrunprot(LPTE lpte);
// Clear by SUB and its relatives: unprotected cells in protect mode, else
// everything.
void wy_clear(LPTE lpte);
// The screen becomes protected spaces.
void wy_clearprotected(LPTE lpte);
void wy_ersunpeol(LPTE lpte);
// Insert, graphics and wrap modes off around an erase, and back.
struct WyModes {
    int32_t ins, charset, wrap;
};
void wy_savmodes(LPTE lpte, WyModes* saved);
void wy_restmodes(LPTE lpte, const WyModes* saved);
// Reverse line feed: up a line, scrolling down at the top.
void wy_revlf(LPTE lpte);
// Tab stops (ESC 1, ESC 2, ESC 0/3).
void wy_settab(LPTE lpte, bool on);
void wy_cleartabs(LPTE lpte);
// Decimal addresses (ESC a): digits accumulate, saturating.
void wy_adddigit(int32_t* value, int digit);

// ---------------------------------------------------------------------------
// wyctl.cpp (shared)

// Parser states (`_emstate`) both families number alike and handle in
// wy_state.
enum : int {
    WS_GROUND = 0,
    WS_ESC = 1,
    WS_ADDRLINE = 2,  // ESC = line
    WS_ADDRCOL = 3,   // ESC = / ESC ] column
    WS_FILL = 5,      // ESC . fill byte (Wyse 50, Wyse 60)
    WS_FEATURE = 7,   // ESC ` screen feature
    WS_AREA = 8,      // ESC A area, then its attribute (state 9)
    WS_AREAATTR = 9,
    WS_IGNORE = 11,   // ESC F: text up to CR or ESC
    WS_DECLINE = 13,  // ESC a line R
    WS_DECCOL = 14,   // column C
    WS_GRAPHIC = 19,  // ESC H
    WS_MONITOR = 21,  // ESC U: every byte shown
    WS_MONESC = 22,   // ESC in monitor mode
};
// One byte in one of those states (the parser has set `_emstate` to 0);
// false for a state of the emulation's own.
bool wy_state(LPTE lpte, int state, int c);

// ESC . digit: the caret shape.
void wy_cursortype(LPTE lpte, int digit);
// ESC ` byte: caret, the look of protected cells, 80/132 columns.
void wy_feature(LPTE lpte, int byte);
// ESC . byte: clear to a fill byte.
void wy_fill(LPTE lpte, int byte);
// The digits of ESC a line R column C (line, or with `column` the column):
// true while the sequence goes on.
bool wy_decaddr(LPTE lpte, int c, bool column);
// A byte shown once as a graphics character.
void wy_showgraphic(LPTE lpte, int byte);
// A byte in monitor mode (`afteresc`: it follows an ESC there); sets the
// parser state.
void wy_monitor(LPTE lpte, int byte, bool afteresc);
// A byte of status-line text (both families): shown (controls as
// blanks) or dropped, CR pads the field with blanks; the end of the text
// (CR, or the field full) ends the writing.
void wy_statbyte(LPTE lpte, int byte);
// Received bytes in bulk (the fifth procedure of both families): plain
// text in runs, any other byte through the installed emulation's parser.
size_t wy_emwrite(LPTE lpte, const unsigned char* bytes, size_t count);
// LF (and with `column0` US): the next line, then in protect mode on to
// the next unprotected cell.
void wy_linefeed(LPTE lpte, bool column0);

// ---------------------------------------------------------------------------
// wysend.cpp (shared)

void wy_sndstr(LPTE lpte, const char* text);
// Bytes to the host (one at a time with a character delay set).
void wy_sendbytes(LPTE lpte, const std::string& bytes);
// Kind 0 page, 1 line, 2 message; `onlyunprot` CA_PROTECT or 0;
// `turnaround`: the line ends in CR, the page or message in `turnchar`.
void wy_tvsend(LPTE lpte, int kind, CHATTR onlyunprot, bool turnaround);
// Whether the host may have screen text sent back now: in block mode, or
// when the user's settings allow it.
bool wy_readback(LPTE lpte);
// A send the host asked for: only when wy_readback allows it, with the
// turnaround only in block mode.
void wy_hostsend(LPTE lpte, int kind, CHATTR onlyunprot);
// The character at the cursor (ESC M), as wy_hostsend allows.
void wy_sendchar(LPTE lpte);
// Cursor reports: ESC ? and, with the page, ESC /.
void wy_report(LPTE lpte, bool page);
// Print screen, then the configured byte to the host (ESC L, P, p).
void wy_prscreen(LPTE lpte);
// Whether printing takes received bytes now, and the scanner: 0 when the
// byte was consumed, else it goes on to the parser too.
bool wy_printing(LPTE lpte);
int wy_print(LPTE lpte, int byte);
// Starts copy (6) or transparent (4) printing, ended as `ptype` says.
void wy_startprint(LPTE lpte, int state, int ptype);
// Auxiliary port and printer selections of ESC d.
void wy_auxsel(LPTE lpte, int selector);

// ---------------------------------------------------------------------------
// wykey.cpp (shared)

// The string of a key the Wyse 50 way (null: none of its own). `wy60`
// gives the Wyse 60 changes.
const char* wykeys(LPTE lpte, int key, bool wy60);
// The programmable slot of a key, -1 when it has none.
int wy_keyslot(int key, bool wy60);
// Key programming text (ESC z, ESC Z): collection restarts, one byte, and
// the end (DEL) programming slot `slot` (< 0: nothing).
void wy_keytext_start(LPTE lpte);
// 1 when the text is complete (the byte ended it).
int wy_keytext_byte(LPTE lpte, int byte, int slot, bool full_ends);
void wy_blk(LPTE lpte, int byte);
