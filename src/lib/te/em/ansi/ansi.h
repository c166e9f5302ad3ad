// ANSI/VT family: one emulation module for the terminal types "linux",
// "vt420", "vt320", "vt320-7", "vt220", "vt220-7", "vt100", "vt52", "ansi",
// "scoansi" and "at386". The types differ by one bit each in `_vemode`;
// every behaviour that differs between them tests a group of those bits.
//
// Files of the module:
//   ansiout.cpp  type table, init, UTF-8 pre-decoder, the parser (controls,
//                collecting, dispatch), tabs, parameter access
//   ansivt52.cpp VT52 mode
//   ansictl.cpp  escape and control sequences, modes, erasing, lines,
//                scroll region, save/restore, status line, line attributes
//   ansisgr.cpp  both SGR parsers, colours, SCO "=" sequences
//   ansics.cpp   G0-G3 designation, set choice and TCS translation
//   ansirep.cpp  replies to the host: DA, DSR, DECRQM, DECRQSS, reports
//   ansidcs.cpp  device control strings, restores, DECUDK, SCO key
//                definitions, media copy and the print-controller scanner
//   ansikey.cpp  key strings
#pragma once

#include "te/te.h"

// ---------------------------------------------------------------------------
// Type bits (`_vemode`) and the groups that share a behaviour

enum : int {
    VE_VT320 = 0x001,
    VE_VT320_7 = 0x002,
    VE_VT220 = 0x004,
    VE_VT220_7 = 0x008,
    VE_VT100 = 0x010,
    VE_VT52 = 0x020,
    VE_ANSI = 0x040,
    VE_SCOANSI = 0x080,
    VE_AT386 = 0x100,
    VE_VT420 = 0x200,
    VE_LINUX = 0x400,

    VE_SCO = 0x080,           // "scoansi"
    VE_SCOGROUP = 0x180,      // "scoansi", "at386"
    VE_VT200GROUP = 0x20F,    // "vt420", "vt320", "vt320-7", "vt220", "vt220-7"
    VE_VT300GROUP = 0x603,    // "linux", "vt420", "vt320", "vt320-7"
    VE_VT220PAIR = 0x00C,     // "vt220", "vt220-7"
    VE_LEVELGROUP = 0x60F,    // the VT300 group and the VT220 pair
    VE_DCSGROUP = 0x74F,      // all but "vt100", "vt52", "scoansi"
    VE_HOMECLEAR = 0x0C0,     // "ansi", "scoansi": ED 2 leaves the cursor home
};

// teflags bits: TF_DEFERWRAP, TF_VT200CSET (GR half and locking shifts),
// TF_COLOR (te.h).

// Parser states (`_emstate`).
enum : int {
    AS_GROUND = 0,
    AS_ESC = 1,
    AS_CSI = 2,
    AS_G0 = 3, AS_G1 = 4, AS_G2 = 5, AS_G3 = 6,  // ESC ( ) * + seen
    AS_HASH = 7,                                // ESC # seen
    AS_SPACE = 8,                               // ESC SP seen
    AS_OSC = 9,                                 // ESC ] seen
    AS_SCOKEY = 20,                             // ESC Q: 20..23
};

// Control bytes the module's files test for.
enum : int {
    C0_CAN = 0x18,
    C0_SUB = 0x1A,
    C0_ESC = 0x1B,
    C1_CSI = 0x9B,
    C1_ST = 0x9C,
};
// What SUB leaves where a character was lost: the shaded block, TCS 0x2B0
// given as a TCS character (CA_TCS | 0x2B0).
inline constexpr int SUB_GLYPH = 0x12B0;

inline bool ansi_is(LPTE lpte, int bits) { return (lpte->_vemode & bits) != 0; }
inline bool ansi_vt52(LPTE lpte) { return lpte->_vemode == VE_VT52; }
// Whether answers and keys use the single-byte C1 introducers (0x9B CSI,
// 0x90 DCS, 0x9C ST, 0x8F SS3). Not in a UTF-8 session: there a lone byte
// 0x80-0x9F is a broken character to the host's programs, which then take
// the rest of the answer for typed text.
inline bool ansi_c1out(LPTE lpte) { return lpte->_vtc18out && lpte->MBMode != 1; }

extern const TEPROC ansiproc;

// ---------------------------------------------------------------------------
// ansiout.cpp

int ansieminit(LPTE lpte, const char* name);
void ansiemout(LPTE lpte, int byte);
// Received bytes in bulk (TEPROC's fifth procedure): ansiemout for each,
// runs of plain text placed in one go.
size_t ansiemwrite(LPTE lpte, const unsigned char* bytes, size_t count);
void ansiemblk(LPTE lpte, int byte);
void ansiout(LPTE lpte, int c);
void ansiout2(LPTE lpte, int c);
// The record word holding the last graphic character shown, as ansiout2
// took it (0: none yet): what REP repeats.
inline constexpr int ANSI_LASTCHAR = 4;
// UTF-8 pre-decoder: 0 while more bytes are needed, else a character value.
int DecodeUnicode(LPTE lpte, int byte);

// Parameters of the sequence being dispatched (`_vtbuf`).
const char* parse(LPTE lpte, int n);     // field n (from 1), null when absent
int vtgetpn(LPTE lpte, int n);           // decimal value of field n, 0 when absent
int vtgetp1(LPTE lpte);
int vtqgetp1(LPTE lpte);                 // field 1 after the marker byte
int vtdefp1(LPTE lpte);                  // vtgetp1 with 0 -> 1
int vtgetpc(LPTE lpte, int n);           // first byte of field n, 0 when absent
int vtgetps(LPTE lpte, int n, char* out, int size);  // copies field n; its length
int vtnparms(LPTE lpte);

void vt_hts(LPTE lpte);
void vt_backtab(LPTE lpte);

// ansivt52.cpp
void vt52escape(LPTE lpte, int c);

// ---------------------------------------------------------------------------
// ansictl.cpp

void vtescape(LPTE lpte);
void vtcontrol(LPTE lpte);
void vt2control(LPTE lpte);
void vtqcontrol(LPTE lpte);
void vtecontrol(LPTE lpte);
void eraseline(LPTE lpte, int selective);
void erasedisplay(LPTE lpte, int selective);
void insline(LPTE lpte, int count);
void delline(LPTE lpte, int count);
void savestat(LPTE lpte);
void restorestat(LPTE lpte);
void vt_ri(LPTE lpte);
void vt_reset(LPTE lpte);
// ESC # f: line attributes and the alignment pattern.
void vtlineattr(LPTE lpte, int f);
// Cursor to (line, column) of the absolute screen, clamped like cpos.
void vtabspos(LPTE lpte, int line, int column);
// Origin mode on: `_vorigin` from the region, or off.
void vtsetorigin(LPTE lpte, int on);

// ansisgr.cpp
void vtsgr(LPTE lpte);       // CSI ... m, types outside the SCO group
void vtscosgr(LPTE lpte);    // CSI ... m, SCO group
void ansicolor(LPTE lpte, int x);
void isofg(LPTE lpte, int n, int keep);
void isobg(LPTE lpte, int n, int keep);

// ---------------------------------------------------------------------------
// ansics.cpp

int AnsiGetCharSet(LPTE lpte, int c);
int Vt100GetTCSChar(LPTE lpte, int c);
int Vt200GetTCSChar(LPTE lpte, int c);
// Final byte of states 3-8; returns the next `_emstate`.
int vtpcontrol(LPTE lpte, int c);

// ---------------------------------------------------------------------------
// ansirep.cpp

void vt_ident(LPTE lpte, int secondary);
void sndcsi(LPTE lpte, const char* text);
void snddcs(LPTE lpte, const char* text);
void sndrep(LPTE lpte, int mode, int value, int dec);
void vtscmd(LPTE lpte, const char* text);
void vtdsr(LPTE lpte, int dec);          // CSI n / CSI ? n
void vtrqm(LPTE lpte, int dec);          // CSI $ p / CSI ? $ p
void vtrqpsr(LPTE lpte);                 // CSI Ps $ w
void vtrqupss(LPTE lpte);                // CSI & u
void vt3reqsetting(LPTE lpte);
void vt3curinforep(LPTE lpte);
void vt3tabinforep(LPTE lpte);
void vt3termstaterep(LPTE lpte);

// ---------------------------------------------------------------------------
// ansidcs.cpp

void dcstring(LPTE lpte, int c);
void vt3rstrcurtabinfo(LPTE lpte);
void vt3restcurinfo(LPTE lpte);
void vt3resttabinfo(LPTE lpte);
void vt3resttermstate(LPTE lpte);
void ansidnfkey(LPTE lpte, int c);
void vtmediacopy(LPTE lpte, int dec);    // CSI Ps i / CSI ? Ps i
int ansiprint(LPTE lpte, int c);
void emprstr(LPTE lpte, const char* text);
void emtprint(LPTE lpte, int c);

// ---------------------------------------------------------------------------
// ansikey.cpp

const char* ansiemkey(LPTE lpte, int key);
const char* ansikey(LPTE lpte, int key);
const char* vtkey(LPTE lpte, const char* string);
