// PC terminal: a Wyse-style terminal ("pcterm", naming itself "wyse60") with
// the current-attribute model (ESC G sets the attribute of the characters
// that follow; no attribute cells), protect mode, block transmission, a
// monitor mode and a print controller.
//
// Its parser is table-driven: one table per parser state (0 ground, 1
// after ESC, 2 after ESC G, 3 after ESC v, 4 after ESC .) lists the bytes
// that state knows, each with a handler and its argument. Sequences with
// arguments (cursor address, text to CR, the print-screen byte, ESC in
// monitor mode) have numbered states of their own (10-16).
//
// Protected fields, clears, cursor motion, block transmission, reports,
// the print controller and key strings are the Wyse machinery
// (wyse50/wyse50.h); where the PC terminal's rule differs, that machinery
// asks `wy_ispc`.
//
// Files of the module:
//   pcout.cpp  type table, init, the parser and its tables, the argument
//              states, writing a character, character sets
//   pcctl.cpp  the handlers the tables name
//   pckey.cpp  key strings and the block procedure
#pragma once

#include "te/te.h"

extern const TEPROC pcproc;

// One byte a table state knows: its handler and the handler's argument. A
// table ends with a record whose byte is 0.
struct emultab {
    int end;
    void (*func)(LPTE lpte, int arg);
    int arg;
};

// Parser states (`_emstate`).
enum : int {
    PS_GROUND = 0,
    PS_ESC = 1,
    PS_ATTR = 2,      // ESC G
    PS_EMULATE = 3,   // ESC v
    PS_CURSOR = 4,    // ESC .
    PS_ADDRLINE = 10, // ESC =, after the page of ESC -
    PS_ADDRCOL = 11,
    PS_ADDRPAGE = 12, // ESC -
    PS_TEXTRB = 13,   // ESC ]: text to CR
    PS_TEXTF = 14,    // ESC f: text to CR
    PS_PRTCHAR = 15,  // ESC p
    PS_MONESC = 16,   // ESC in monitor mode
};

// Arguments of `lmode`: the mode's bit, with bit 0 set to turn it on.
enum : int {
    PCM_INSERT = 0x02,    // ESC Z / ESC r
    PCM_PROTECT = 0x04,   // ESC & / ESC '
    PCM_KBDLOCK = 0x08,   // ESC # / ESC 0x22
    PCM_WRAP = 0x10,      // ESC ~ / ESC 0
    PCM_NEWLINE = 0x20,   // ESC 8 / ESC 9
    PCM_GRAPHICS = 0x40,  // ESC $ / ESC %
    PCM_MONITOR = 0x80,   // ESC U (ended by ESC u or ESC X)
    PCM_BLOCK = 0x100,    // ESC B / ESC C
    PCM_ON = 0x01,
};

// Arguments of `lclear`.
enum : int {
    PCC_CLEAR = 0x405,         // unprotected cells in protect mode, else all
    PCC_CLEARALL = 0x8005,     // all, protect mode off
    PCC_CLEARKEEP = 0x0005,    // all, protect mode kept
    PCC_CLEARPROT = 0x4005,    // protected spaces, protect mode off
    PCC_ERASEEOS = 0x401,      // cursor to the end of the screen
    PCC_ERASEEOL = 0x400,      // cursor to the end of the line
};

// Arguments of `lsend`: the kind in the low nibble, and the bit that
// leaves the protected cells out.
enum : int {
    PCS_PAGE = 1,
    PCS_LINE = 2,
    PCS_MESSAGE = 4,
    PCS_UNPROT = 0x10,
};

// Arguments of `lprint`.
enum : int {
    PCP_NONE = 0,        // ESC A, ESC a
    PCP_COPY = 1,        // ESC 0x40: copy print (shown and printed)
    PCP_CONTROLLER = 2,  // ESC 0x60: printer controller (printed only)
    PCP_SCREEN = 4,      // ESC P
    PCP_SCREEN2 = 20,    // ESC L
};

// Arguments of `lreport`.
enum : int {
    PCR_CURSOR = 0,  // ESC ?
    PCR_PAGE = 1,    // ESC /
    PCR_IDENT = 2,   // ESC [, ESC D
    PCR_IDENT2 = 3,
};

// pcout.cpp
int pceminit(LPTE lpte, const char* name);
void pcemout(LPTE lpte, int byte);
void pcemout2(LPTE lpte, int byte);
// Writes one character at the cursor: `c` a received byte, or a TCS code
// with CA_TCS.
void pcout(LPTE lpte, int c);
int PCGetCharSet(LPTE lpte, int c);
int PCGetTCSChar(LPTE lpte, int c);

// pcctl.cpp: the handlers of the state tables.
void lstate(LPTE lpte, int state);
void lbell(LPTE lpte, int arg);
void lsetattr(LPTE lpte, int attr);
void lsetorattr(LPTE lpte, int attr);
void lresorattr(LPTE lpte, int attr);
void lmode(LPTE lpte, int mode);
void linsert(LPTE lpte, int what);
void ldelete(LPTE lpte, int what);
void lsettab(LPTE lpte, int what);
void lprint(LPTE lpte, int what);
void lreport(LPTE lpte, int what);
void lclear(LPTE lpte, int what);
void lemulate(LPTE lpte, int emode);
void lcursor(LPTE lpte, int shape);
void ltestdisp(LPTE lpte, int byte);
void lsend(LPTE lpte, int what);
void lspec(LPTE lpte, int what);
void lgraphic(LPTE lpte, int byte);
void lcmove(LPTE lpte, int motion);

// pckey.cpp
const char* pcemkey(LPTE lpte, int key);
void pcemblk(LPTE lpte, int byte);
