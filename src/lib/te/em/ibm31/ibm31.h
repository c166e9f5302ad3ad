// IBM 3101 and 3151: one emulation module for the character terminals
// "ibm3101", "ibm3151" and "ibm3151-25". The 3101 is the reduced member:
// every 3151-only feature tests `_vemode` bit IB_3101.
//
// The model shares the Wyse family's ideas (protected fields, block mode,
// sending the screen) and its machinery where the rules agree, but not its
// encoding: an attribute can occupy a cell (ESC 3), and once one exists the
// terminal is in field mode, in which tabs, erases and edits work on
// unprotected fields and written characters take the attribute of the field
// they land in. Besides the cursor there is a buffer address at which text
// can be written without moving the cursor.
//
// Files of the module:
//   ib31out.cpp   types, init, byte entry, controls, DLE sequences, the
//                 print controller, writing a character, character sets
//   ib31esc.cpp   the ESC commands in their five groups and their arguments
//   ib31field.cpp attribute cells, field moves, erases and edits, tabs,
//                 cursor and buffer addresses
//   ib31send.cpp  page, line and message sends, reports
//   ib31key.cpp   key strings and the block procedure
#pragma once

#include "te/te.h"

extern const TEPROC ib31proc;

// Type bits (`_vemode`).
enum : int {
    IB_3101 = 0x1,
    IB_3151 = 0x2,
    IB_3151_25 = 0x4,
};

inline bool ib_is3101(LPTE lpte) { return (lpte->_vemode & IB_3101) != 0; }

// Parser states (`_emstate`).
enum : int {
    IS_GROUND = 0,
    IS_ESC = 1,
    IS_DLE = 2,
    IS_TRANSPARENT = 3,   // DLE STX: bytes shown, nothing interpreted
    IS_TRANSDLE = 4,      // DLE seen there
    IS_BANG = 11,         // ESC !
    IS_ADDRESS = 12,      // ESC X, Y, x, y: the address bytes
    IS_ATTR1 = 13,        // ESC 3 / ESC 4: first attribute byte
    IS_DESIGNATE = 14,    // ESC < / ESC >
    IS_SPACE = 15,        // ESC SP
    IS_ATTR2 = 16,        // ESC 3 second byte, ESC 4 operation byte
    IS_ATTROP = 17,       // ESC 3 operation byte
    IS_COLCOUNT = 18,     // ESC SP r: counting "!"
    IS_COLSWITCH = 19,    // the three bytes of the column switch
};

// `_termtmps` entries.
enum : int {
    IT_COUNT = 0,         // a count, a first attribute byte, a designator
    IT_CMD = 1,           // the command byte, or a second attribute byte
    IT_ARG = 2,           // ESC 3 / ESC 4 command byte; address bytes 2-5
    IT_SAVELINE = 6,      // the cursor, while the buffer address is in use
    IT_SAVECOL = 7,
};

// `_vtmpattr` value: written characters take the attribute of their field.
inline constexpr CHATTR IB_FIELDATTR = 0x40000;
// `_marky` without a mark.
inline constexpr int IB_NOMARK = -1;

inline constexpr int IB_BEL = 0x07, IB_BS = 0x08, IB_HT = 0x09, IB_LF = 0x0A, IB_VT = 0x0B, IB_FF = 0x0C,
                     IB_CR = 0x0D, IB_SO = 0x0E, IB_SI = 0x0F, IB_DLE = 0x10, IB_DC1 = 0x11, IB_DC2 = 0x12,
                     IB_DC3 = 0x13, IB_DC4 = 0x14, IB_STX = 0x02, IB_ETX = 0x03, IB_EOT = 0x04, IB_SUB = 0x1A,
                     IB_ESC = 0x1B, IB_RS = 0x1E, IB_DEL = 0x7F;

int ib31eminit(LPTE lpte, const char* name);
void ib31emout(LPTE lpte, int byte);
const char* ib31emkey(LPTE lpte, int key);
void ib31emblk(LPTE lpte, int byte);

// ib31out.cpp
// Writes one received byte at the cursor by the field rules and moves on.
void ib_write(LPTE lpte, int byte);
// Whether the cursor is on the message line.
bool ib_onstatus(LPTE lpte);

// ib31esc.cpp: one byte in an ESC state (the state already back at 0).
void ib_escape(LPTE lpte, int state, int byte);

// ib31field.cpp
// Field mode: the protect mode of block mode, or attribute cells present.
inline bool ib_fieldmode(LPTE lpte) { return lpte->_protect || lpte->_ibmode; }
// Field moves: 1 the next unprotected position (staying on one), 3 the
// start of the next unprotected field, 0 the start of the previous one.
void ib_protmove(LPTE lpte, int kind);
// Tabs without fields, forward or back.
void ib_dotabs(LPTE lpte, bool back);
// The attribute of ESC 3 (`cell`) or ESC 4 from its argument bytes; b and
// op are -1 when absent.
void ib_charattr(LPTE lpte, bool cell, int a, int b, int op);
// Gives the cells from the cursor up to the next attribute cell `attr`;
// `carry`: a character has just overwritten an attribute cell.
void ib_updateattr(LPTE lpte, CHATTR attr, bool carry);
// Field-mode erase from a cell: kind 4 the line, 2 the rest of the screen,
// 1 the whole screen (then home).
void ib_clear(LPTE lpte, int line, int col, int kind);
// Field-mode edits: 1 delete character, 4 insert character, 2 delete line,
// 8 insert line.
void ib_edit(LPTE lpte, int kind);
// Buffer-address mode: enter (the cursor goes to the buffer address) or
// leave (the buffer address takes the cursor, the cursor comes back).
void ib_curorbuf(LPTE lpte, bool enter);
// Ends buffer-address mode, the cursor back where it was.
void ib_leavebuffer(LPTE lpte);
// Address bytes complete: ESC Y / X (short) or y / x (long).
void ib_address(LPTE lpte, int cmd, const int32_t* bytes);
// The cell before (line, col) in reading order, wrapping round the screen.
CHATTR ib_prevcell(LPTE lpte, int line, int col);
// A visual attribute with the colour it shows in.
CHATTR ib_colored(LPTE lpte, CHATTR attr);

// ib31send.cpp
// Kind 1 page, 2 line, 4 message. `fromhost`: the host asked for it.
void ib_send(LPTE lpte, int kind, bool fromhost);
// ESC 5, and the 3101's ESC 6 / ESC 7.
void ib_cursorreport(LPTE lpte);
void ib_switchreport(LPTE lpte, int which);
