// Emulator framework: the table of emulations and their procedure tables,
// installing and resetting an emulation on a terminal record, the current
// attribute and the colour attribute tables through which every emulation
// turns logical attributes into colours and drawing effects, default and
// programmable keys, and the few services the emulations share.
//
// Every function takes the terminal record first. Bytes for the host leave
// the engine only through comout/bcomout, which call the reply hook the
// embedder registered (the application, the replay tool, the tests).
#pragma once

#include "te/te.h"

// ---------------------------------------------------------------------------
// Emulation numbers (`emode`) and the emulation table
//
// Numbers 24-30 have no terminal. The display translation table
// (`pdisptab`) is never loaded in this system, so `pdisptab` stays null and
// emulations map nothing through it.

enum : int {
    EM_NONE = 0,
    EM_VT320 = 1,
    EM_VT320_7 = 2,
    EM_VT220 = 3,
    EM_VT220_7 = 4,
    EM_VT100 = 5,
    EM_VT52 = 6,
    EM_ANSI = 7,
    EM_AT386 = 8,
    EM_SCOANSI = 9,
    EM_WYSE60 = 10,
    EM_WYSE60_25 = 11,
    EM_PCTERM = 12,
    EM_TVI950 = 13,
    EM_WYSE50 = 14,
    EM_TVI925 = 15,
    EM_TVI912 = 16,
    EM_ADM1 = 17,
    EM_IBM3101 = 18,
    EM_IBM3151 = 19,
    EM_IBM3151_25 = 20,
    EM_TTY = 21,
    EM_VT102 = 22,   // no table of its own: treated as VT100
    EM_IB3101 = 23,  // no table of its own: treated as IBM 3101
    EM_VT420 = 31,
    EM_LINUX = 32,
    EM_MAXMODE = 32,  // highest emulation number of the name table
};

// One entry of the emulation table; the table ends with `tenum` 0.
struct TELIST {
    int32_t tenum;
    const TEPROC* pfnProcs;
};

// The emulations built into this engine (only those whose procedure table
// exists), ending with `tenum` 0.
extern const TELIST telist[];

// Terminal names indexed by emulation number 0..EM_MAXMODE ("" for numbers
// without a terminal; "VT320" for 1 ... "linux" for 32).
extern const char* const tl_emulate[EM_MAXMODE + 1];

// The terminal name of an emulation number, "" outside the table.
const char* EmTerminalName(int emode);
// The emulation number of a terminal name (case-insensitive), 0 when the
// name is not in the table.
int EmModeFromName(const char* name);
// The procedure table of an emulation number, null when it has none here.
const TEPROC* EmFindProcs(int emode);

// Procedure tables of the emulations, one per emulation module.
extern const TEPROC ttyproc;

// Settings value `emulate` -> emulation number: -1 for a value outside the
// table (and for 25, the 3270 engine, which is not a character-cell
// emulation); 0 for the values without an emulation (22, 23).
int EmModeFromSetting(int emulate);

// ---------------------------------------------------------------------------
// Installing and running an emulation

// Installs the procedure table of `emode` and builds the screen (EmNew).
// 1 on success, 0 when the emulation has no table (nothing changes).
int TeNew(LPTE lpte);
// Installs the procedure table of `emode` without rebuilding; 0 when it has
// no table (the old table stays).
int FixMyEmulator(LPTE lpte);
void TeClose(LPTE lpte);

// Slots 0-3 of the installed procedure table. Without an installed table
// they do nothing (TEemkey gives null, TEeminit -1).
void TEemout(LPTE lpte, int byte);
const char* TEemkey(LPTE lpte, int key);
void TEemblk(LPTE lpte, int byte);
int TEeminit(LPTE lpte, const char* name);

// Resets the terminal state and re-initialises the emulation for `emode`.
int EmReset(LPTE lpte, int emode);

// ---------------------------------------------------------------------------
// Attributes and colours

CHATTR EmGetColorBits(LPTE lpte, CHATTR attr);
CHATTR EmGetDefColorBits(LPTE lpte, CHATTR attr);
CHATTR EmGetDefaultAttr(LPTE lpte);
CHATTR EmGetDefDefaultAttr(LPTE lpte);
PHATTR EmGetInuseColor(LPTE lpte, CHATTR attr);
PHATTR EmGetUserColor(LPTE lpte, CHATTR attr);
void EmSetAttr(LPTE lpte, CHATTR attr);
void EmSetColorAndAttr(LPTE lpte, CHATTR attr);
// The physical attribute (drawing bits and colour byte) an attribute word is
// drawn in: the colour attribute tables applied, bright, dim and reverse
// resolved. What EmSetColorAndAttr makes current, without making it so.
PHATTR EmPhysAttr(LPTE lpte, CHATTR attr);
// `value` is a colour byte (background number << 4 | foreground number) or
// -1 for the start-up / configured colour.
int EmMapColor(LPTE lpte, CHATTR attr, int value, int permanent);
int _EmMapColor(LPTE lpte, CHATTR attr, int value, int permanent);
// EmMapColor for all 16 combinations of logical attributes at once (entry
// l gets values[l]); the current attribute is realised once.
int EmMapColors(LPTE lpte, const int values[16], int permanent);
void EmResetColorMap(LPTE lpte);
void EmCopyColorMap(CAT* dst, const CAT* src);
// RGBMap[index & 15] = colour (0xFF forced into the top byte).
void PhysMapColor(LPTE lpte, int index, COLORREF colour);

// Attribute state saved around screen repairs.
struct EMSAVE {
    CHATTR emsavattr;
    int32_t emsavdim;
    int32_t emsavprot;
    int32_t emsavgraph;
    int32_t emsavins;
    void* emGRsav;  // not used by attroff/attron
    void* emGLsav;
};
void attroff(LPTE lpte, EMSAVE* save);
void attron(LPTE lpte, EMSAVE* save);

// ---------------------------------------------------------------------------
// Keys

inline constexpr int EM_PRGKEYS = 48;

// The default string of a key (a TCS key code), or null.
const char* defkey(LPTE lpte, int key);
// Sends the emulation's string for a key (with local echo, shows it first).
void fnkey(LPTE lpte, int key);
void skey(LPTE lpte, const char* string);
// Programmable key 0-47: an empty or null string clears it. 0 on success,
// -1 for an index outside 0-47 or when memory ran out (the old string stays).
int setprgkey(LPTE lpte, int index, const char* string);
void clrprgkeys(LPTE lpte);
void setscan(LPTE lpte, int on);
void vidset_kbd(LPTE lpte, int type);

// ---------------------------------------------------------------------------
// Services for the emulations

void setvlines(LPTE lpte, int lines);
void tesetlog(LPTE lpte, int lines, int cols);
void testdisp(LPTE lpte, int byte);
void setbufout(LPTE lpte, int on);

// ---------------------------------------------------------------------------
// Bytes towards the host

// The embedder's receiver of every byte an emulation sends to the host.
// One process-wide hook (set once at start-up, like the graphics layer's
// application callbacks); it finds its session through `lpte->app`.
// Returns what the embedder's send returned (0 when nothing was sent).
typedef int (*EmReplyHook)(LPTE lpte, const char* buf, int len);
EmReplyHook EmSetReplyHook(EmReplyHook hook);  // returns the old hook

// Sends one byte (the low 8 bits of c) / len bytes to the host through the
// reply hook; 0 without a hook.
int comout(LPTE lpte, int c);
int bcomout(LPTE lpte, const char* buf, int len);

// ---------------------------------------------------------------------------
// Screen text (for copying, dumps and tests)

// The TCS code a cell shows, by the display rule of EmOutChar (an
// invisible or embedded-attribute cell shows a space); double-byte halves
// are not combined.
int EmCellToTCS(LPTE lpte, CHATTR cell);
// The Unicode character a cell shows: TCS characters through the
// TCS-to-Unicode table (DEC line drawing becomes the box-drawing
// characters); U+0020 for an empty cell, "?" for a code without one.
unsigned EmCellUnicode(LPTE lpte, CHATTR cell);
// The UTF-8 bytes of Unicode scalar `u` (below 0x110000) into `out` (room
// for 4); their count.
int EmPutUtf8(unsigned u, char* out);
// The text of `count` cells in UTF-8, trailing blanks trimmed,
// NUL-terminated in `out` (`size` bytes, at least 1; cut at a character
// boundary when it does not fit). The length in bytes, -1 without `out`.
int EmCellsText(LPTE lpte, const CHATTR* cells, int count, char* out, int size);
// The text of screen line `line` (0 .. vlines + vstatus - 1) in UTF-8, with
// trailing blanks trimmed, NUL-terminated in `out` (`size` bytes, at least
// 1; the text is cut at a character boundary when it does not fit). The
// length in bytes; -1 for a line outside the screen (out is then "").
int EmLineText(LPTE lpte, int line, char* out, int size);
