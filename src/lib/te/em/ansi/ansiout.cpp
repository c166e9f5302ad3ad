// ANSI/VT family: the terminal types, initialisation, the UTF-8
// pre-decoder, the parser (controls, collecting, dispatch), tabs and the
// access to the parameters of the sequence being dispatched.
//
// The parser keeps its whole state in the record: `_emstate` (ground,
// escape, control sequence, the one-byte states after ESC ( ) * + # SP, the
// operating system command, VT52 direct addressing, the SCO key
// definition), `_vtbuf`/`_vtptr` (parameter and intermediate bytes since
// ESC or CSI) and `_vtdcson` (device control string). The UTF-8 decoder
// keeps its state in `_termtmps[5..7]`, and the last graphic character
// (what REP repeats) is in `_termtmps[4]`; nothing else of the module uses
// them.

#include "ansi.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

#include "em.h"
#include "lstr.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "vid/vid.h"

const TEPROC ansiproc = {ansiemout, ansiemkey, ansiemblk, ansieminit, ansiemwrite};

namespace {

// ---------------------------------------------------------------------------
// Terminal types

struct AnsiType {
    const char* name;     // as the init procedure is asked for it
    const char* telname;  // the name the terminal answers to
    int32_t vemode;
    int32_t flags;        // teflags
};

const AnsiType kAnsiTypes[] = {
    {"linux", "linux", VE_LINUX, 0x436},
    {"vt420", "vt420", VE_VT420, 0x436},
    {"vt320", "vt320", VE_VT320, 0x436},
    {"vt320-7", "vt320", VE_VT320_7, 0x436},
    {"vt220", "vt220", VE_VT220, 0x436},
    {"vt220-7", "vt220", VE_VT220_7, 0x436},
    {"vt100", "vt100", VE_VT100, 0x412},
    {"vt52", "vt52", VE_VT52, 0x412},
    {"ansi", "ansi", VE_ANSI, 0x402},
    {"scoansi", "ansi", VE_SCOANSI, 0x445},
    {"at386", "AT386", VE_AT386, 0x445},
};

const AnsiType* FindType(const char* name)
{
    for (const AnsiType& t : kAnsiTypes) {
        if (strcasecmp(t.name, name) == 0) return &t;
    }
    return nullptr;
}

constexpr int DEL = 0x7F;

// Parser states of VT52 direct cursor addressing (ESC Y line column): the
// line byte is awaited (10), then the column byte (11) with the line byte
// kept in `_vtbuf`[0]. They lie between the escape states (1-9) and the SCO
// key definition (20-23).
constexpr int AS_VT52LINE = 10;
constexpr int AS_VT52COL = 11;

// Parameter values saturate here: no count or position the parser hands
// on can overflow, whatever number of digits the host sends.
constexpr int PARAM_MAX = 65535;

bool InVt52(LPTE lpte) { return ansi_vt52(lpte); }
bool IsSco(LPTE lpte) { return ansi_is(lpte, VE_SCO); }

// Whether the 8-bit controls 0x80-0x9F act as controls. The SCO console
// knows only the 8-bit CSI and shows the other bytes.
bool C1Recognised(LPTE lpte) { return lpte->_vt200mode == 2 && !IsSco(lpte); }

// A DCS has been introduced and its parameters are being collected.
bool DcsIntro(LPTE lpte) { return lpte->_vtdcson == 1; }

// ---------------------------------------------------------------------------
// UTF-8 pre-decoder
//
// `_termtmps`[5]: continuation bytes still expected (0 idle, 1-3);
// [6]: the smallest code point the sequence may encode (an overlong form is
// invalid); [7]: the bits gathered so far.

constexpr int U8_NEED = 5;
constexpr int U8_MIN = 6;
constexpr int U8_BITS = 7;
constexpr int U_REPLACEMENT = 0xFFFD;

void Utf8Start(LPTE lpte, int need, int min, int bits)
{
    lpte->_termtmps[U8_NEED] = need;
    lpte->_termtmps[U8_MIN] = min;
    lpte->_termtmps[U8_BITS] = bits;
}

void Utf8Idle(LPTE lpte) { Utf8Start(lpte, 0, 0, 0); }

bool Utf8Busy(LPTE lpte)
{
    int need = lpte->_termtmps[U8_NEED];
    if (need >= 1 && need <= 3) return true;
    // Whatever another emulation left in the words counts as idle.
    if (need != 0) Utf8Idle(lpte);
    return false;
}

// A byte that may begin a character: starts a sequence (0) or is invalid
// where a character should begin (the replacement character).
int Utf8Lead(LPTE lpte, int byte)
{
    if (byte >= 0xC2 && byte <= 0xDF) {
        Utf8Start(lpte, 1, 0x80, byte & 0x1F);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        Utf8Start(lpte, 2, 0x800, byte & 0x0F);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        Utf8Start(lpte, 3, 0x10000, byte & 0x07);
    } else {
        // A continuation byte out of place, a lead byte of an overlong
        // form (C0, C1) or one beyond U+10FFFF (F5-FF).
        return U_REPLACEMENT;
    }
    return 0;
}

// The character value the parser receives for a decoded code point: its
// translation character set code marked with CA_TCS, so that no decoded
// character can ever be taken for a control or a parameter byte; "?" (also
// as a TCS code) when the code point has no TCS character: beyond U+FFFF,
// unmapped, or without the table.
int Utf8Char(LPTE lpte, int u)
{
    int code = TCS_QUESTION;
    if (u >= 0 && u <= 0xFFFF && lpte->Unicode2TCS) {
        int t = lpte->Unicode2TCS[u];
        if (t >= TCS_CHAR_FIRST && t <= TCS_CHAR_LAST) code = t;
    }
    return code | static_cast<int>(CA_TCS);
}

// ---------------------------------------------------------------------------
// Parameter text

// The bytes of `_vtbuf` up to its terminating zero, never past the buffer.
int VtLength(LPTE lpte)
{
    int n = 0;
    while (n < TE_VTBUFSIZE && lpte->_vtbuf[n]) n++;
    return n;
}

// Decimal number at p (within the terminated `_vtbuf`): leading blanks and
// a minus sign accepted, ends at the first non-digit, saturates.
int ReadNumber(const char* p)
{
    if (!p) return 0;
    while (*p == ' ') p++;
    bool negative = *p == '-';
    if (negative) p++;
    int v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > PARAM_MAX) v = PARAM_MAX;
    }
    return negative ? -v : v;
}

// _vtptr always points into `_vtbuf`; a record some other code left in a
// strange state starts an empty buffer.
void VtBufCheck(LPTE lpte)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(lpte->_vtptr);
    uintptr_t start = reinterpret_cast<uintptr_t>(lpte->_vtbuf);
    if (p < start || p > start + TE_VTBUFSIZE - 1) lpte->_vtptr = lpte->_vtbuf;
}

void VtBufStart(LPTE lpte) { lpte->_vtptr = lpte->_vtbuf; }

// Appends one parameter or intermediate byte. A full buffer keeps its
// first 78 bytes and overwrites the last one, so that the 80th position is
// always left for the terminating zero.
void VtBufAppend(LPTE lpte, int c)
{
    VtBufCheck(lpte);
    char* last = lpte->_vtbuf + TE_VTBUFSIZE - 2;
    if (lpte->_vtptr > last) lpte->_vtptr = last;
    *lpte->_vtptr++ = static_cast<char>(c);
}

void VtBufTerminate(LPTE lpte)
{
    VtBufCheck(lpte);
    *lpte->_vtptr = 0;
}

// ---------------------------------------------------------------------------
// Parser pieces

// Every state the parser can be in; anything else (a record another
// emulation used, a state of VT52 addressing after the type changed) is
// ground.
void CheckState(LPTE lpte)
{
    int s = lpte->_emstate;
    bool known = (s >= AS_GROUND && s <= AS_OSC) || ((s == AS_VT52LINE || s == AS_VT52COL) && InVt52(lpte)) ||
                 (s >= AS_SCOKEY && s <= AS_SCOKEY + 3);
    if (!known) lpte->_emstate = AS_GROUND;
    if (lpte->_vtdcson < 0 || lpte->_vtdcson > 3) lpte->_vtdcson = 0;
}

// CAN and SUB end whatever sequence or string is in progress; SUB leaves a
// shaded block where the lost character was.
void Cancel(LPTE lpte, int c)
{
    lpte->_emstate = AS_GROUND;
    lpte->_vtdcson = 0;
    if (c == C0_SUB) ansiout2(lpte, SUB_GLYPH);
}

void Backspace(LPTE lpte)
{
    lpte->XNwrap = 0;
    if (lpte->vdestcol <= 0) return;
    lpte->vdestcol--;
    VidOutChar(lpte, 8);
    // A destructive backspace rubs the character out on the display; the
    // screen buffer keeps it, as a real terminal's memory would.
    if (lpte->vdestbs) {
        VidOutChar(lpte, 32);
        VidOutChar(lpte, 8);
    }
}

void CarriageReturn(LPTE lpte)
{
    lpte->vdestcol = 0;
    lpte->XNwrap = 0;
    VidOutChar(lpte, 13);
}

void LineFeed(LPTE lpte)
{
    // New-line mode: the display returns the carriage as well, so that a
    // scroll that leaves the display cursor where it was finds it in
    // column 0 too.
    if (lpte->_vnlmode) CarriageReturn(lpte);
    lpte->XNwrap = 0;
    newline(lpte);
}

// The SCO console clears the screen on a form feed (only the region when
// one is set); the others take it as a line feed.
void FormFeed(LPTE lpte)
{
    if (!ansi_is(lpte, VE_SCOGROUP)) {
        LineFeed(lpte);
        return;
    }
    if (!lpte->_vscregion) {
        vclear(lpte);
        return;
    }
    int top = teclamp(lpte->_vscregtop, 0, lpte->vlines - 1);
    int bottom = teclamp(lpte->_vscregbot, top, lpte->vlines - 1);
    for (int line = top; line <= bottom; line++) vclreol(lpte, line, 0);
}

// VT52 tabs are destructive: the cells passed become blanks. The cursor
// stops at the last column.
void Vt52Tab(LPTE lpte)
{
    int last = teclamp(fvcols(lpte) - 1, 0, TE_MAXCOLS - 1);
    LPCHATTR cells = lpte->_vscreen[teclamp(lpte->vdestline, 0, TE_MAXLINES - 1)];
    while (lpte->vdestcol < last) {
        if (cells && lpte->vdestcol >= 0) cells[lpte->vdestcol] = lpte->_vcurattr | 0x20;
        VidOutChar(lpte, 32);
        lpte->vdestcol++;
        if (lpte->vdestcol % 8 == 0) break;
    }
}

void Tab(LPTE lpte)
{
    if (InVt52(lpte)) {
        Vt52Tab(lpte);
        return;
    }
    int last = teclamp(fvcols(lpte) - 1, 0, TE_MAXCOLS - 1);
    int col = lpte->vdestcol < 0 ? 0 : lpte->vdestcol;
    int stop = last;
    for (int i = col + 1; i < last; i++) {
        if (lpte->_tabs[i]) {
            stop = i;
            break;
        }
    }
    // The SCO console wraps a tab that runs into the right margin.
    if (IsSco(lpte) && stop == last && !lpte->_tabs[last]) {
        CarriageReturn(lpte);
        dowrap(lpte, 1);
        return;
    }
    if (col >= last) return;
    if (stop % 8 != 0) {
        unsigned char wrap = lpte->XNwrap;
        lpte->vdestcol = stop;
        cgoto(lpte);
        lpte->XNwrap = wrap;
        return;
    }
    // A stop on a multiple of 8 is reached in hardware tab steps, which the
    // display can batch with the text around them.
    while (lpte->vdestcol < stop) {
        VidOutChar(lpte, 9);
        lpte->vdestcol = (lpte->vdestcol / 8 + 1) * 8;
    }
}

// C0 controls: executed in every parser state; the sequence in progress
// continues after them.
void ControlC0(LPTE lpte, int c)
{
    switch (c) {
    case 0x07:  // BEL: ends an operating system command without a sound
        if (lpte->_emstate == AS_OSC) lpte->_emstate = AS_GROUND;
        else vbell(lpte);
        break;
    case 0x08: Backspace(lpte); break;
    case 0x09: Tab(lpte); break;
    case 0x0A:  // LF
    case 0x0B:  // VT
        LineFeed(lpte);
        break;
    case 0x0C: FormFeed(lpte); break;
    case 0x0D: CarriageReturn(lpte); break;
    case 0x0E: lpte->vt.GL = 1; break;  // SO: G1 into GL
    case 0x0F: lpte->vt.GL = 0; break;  // SI: G0 into GL
    default: break;                      // ENQ included: no answer-back
    }
}

void ControlC0High(LPTE lpte, int c)
{
    switch (c) {
    case C0_CAN:
    case C0_SUB:
        Cancel(lpte, c);
        break;
    case C0_ESC:
        // The SCO console drops a sequence interrupted by ESC, and the ESC
        // with it.
        if (lpte->_emstate != AS_GROUND && IsSco(lpte)) {
            lpte->_emstate = AS_GROUND;
            lpte->_vtdcson = 0;
            break;
        }
        VtBufStart(lpte);
        lpte->_vtdcson = 0;
        lpte->_emstate = AS_ESC;
        break;
    case 0x1D:  // GS: back tab on the AT386 console
        if (ansi_is(lpte, VE_AT386)) vt_backtab(lpte);
        break;
    default: break;
    }
}

void Dispatch(LPTE lpte, int f);

// A character that cannot be part of a sequence (a decoded UTF-8
// character) arriving inside one: an operating system command ignores it,
// VT52 addressing takes it as an address beyond the screen, anything else
// is abandoned.
void ForeignInSequence(LPTE lpte)
{
    switch (lpte->_emstate) {
    case AS_OSC: break;
    case AS_VT52LINE:
    case AS_VT52COL: vt52escape(lpte, 0xFF); break;
    default:
        lpte->_emstate = AS_GROUND;
        lpte->_vtdcson = 0;
        break;
    }
}

// Bytes 0x40-0x7E, 0xA0-0xFF (and 0x80 where it is not a control) and
// decoded characters.
void Graphic(LPTE lpte, int c)
{
    int st = lpte->_emstate;
    if (st == AS_GROUND) {
        if (c != DEL) ansiout2(lpte, c);
        return;
    }
    if (c > 0xFF) {
        ForeignInSequence(lpte);
        return;
    }
    if (st == AS_ESC && !InVt52(lpte) && !DcsIntro(lpte)) {
        if (c == '[') {
            // A control sequence's parameters start after its introducer.
            VtBufStart(lpte);
            lpte->_emstate = AS_CSI;
            return;
        }
        if (c == ']') {
            lpte->_emstate = AS_OSC;
            return;
        }
    }
    Dispatch(lpte, c);
}

// Bytes 0x20-0x3F inside a sequence (and in ground state, characters).
void Collect(LPTE lpte, int c)
{
    int st = lpte->_emstate;
    if (st == AS_GROUND) {
        ansiout2(lpte, c);
        return;
    }
    bool dcs = DcsIntro(lpte);
    if (InVt52(lpte) || (st > AS_CSI && !dcs)) {
        Dispatch(lpte, c);
        return;
    }
    lpte->_vtmpint = 0;
    if (!dcs) {
        // These intermediates select a one-byte state of their own, after
        // CSI as well as after ESC.
        switch (c) {
        case ' ': lpte->_emstate = AS_SPACE; return;
        case '#': lpte->_emstate = AS_HASH; return;
        case '(': lpte->_emstate = AS_G0; return;
        case ')': lpte->_emstate = AS_G1; return;
        case '*': lpte->_emstate = AS_G2; return;
        case '+': lpte->_emstate = AS_G3; return;
        default: break;
        }
    }
    VtBufAppend(lpte, c);
}

void Parameter(LPTE lpte, int c)
{
    if (lpte->_emstate == AS_ESC && !DcsIntro(lpte)) Dispatch(lpte, c);
    else Collect(lpte, c);
}

void ControlC1Low(LPTE lpte, int c)
{
    if (!C1Recognised(lpte)) {
        ansiout2(lpte, c);
        return;
    }
    switch (c) {
    case 0x84:  // IND
        lpte->XNwrap = 0;
        newline(lpte);
        break;
    case 0x85:  // NEL
        CarriageReturn(lpte);
        newline(lpte);
        break;
    case 0x88: vt_hts(lpte); break;           // HTS
    case 0x8D: vt_ri(lpte); break;            // RI
    case 0x8E: lpte->vt.SShift = 3; break;    // SS2
    case 0x8F: lpte->vt.SShift = 4; break;    // SS3
    case 0x80: Graphic(lpte, c); break;
    default: break;
    }
}

void ControlC1High(LPTE lpte, int c)
{
    // The SCO console takes the 8-bit CSI and shows the other bytes.
    if (lpte->_vt200mode != 2 || (IsSco(lpte) && c != 0x9B)) {
        ansiout2(lpte, c);
        return;
    }
    switch (c) {
    case 0x90:  // DCS
        VtBufStart(lpte);
        lpte->_vtdcson = 1;
        lpte->_emstate = AS_ESC;
        break;
    case 0x9B:  // CSI
        VtBufStart(lpte);
        lpte->_vtdcson = 0;
        lpte->_emstate = AS_CSI;
        break;
    default: break;  // ST, OSC, PM, APC
    }
}

void Dispatch(LPTE lpte, int f)
{
    if (InVt52(lpte)) {
        vt52escape(lpte, f);
        return;
    }
    int st = lpte->_emstate;
    if (st == AS_OSC) return;  // the string body is ignored
    if (st >= AS_G0 && st <= AS_SPACE) {
        int next = vtpcontrol(lpte, f);
        lpte->_emstate = next >= AS_GROUND && next <= AS_OSC ? next : AS_GROUND;
        return;
    }
    if (st != AS_ESC && st != AS_CSI) {
        lpte->_emstate = AS_GROUND;
        return;
    }
    lpte->_vtcmd = f;
    VtBufTerminate(lpte);
    lpte->_ostate = st;
    lpte->_emstate = AS_GROUND;
    if (DcsIntro(lpte)) dcstring(lpte, f);
    else if (st == AS_ESC) vtescape(lpte);
    else if (lpte->_vtbuf[0] == '?') vtqcontrol(lpte);
    else if (lpte->_vtbuf[0] == '=' && ansi_is(lpte, VE_SCOGROUP)) vtecontrol(lpte);
    else vtcontrol(lpte);
}


}  // namespace

// ---------------------------------------------------------------------------
// Procedures

int ansieminit(LPTE lpte, const char* name)
{
    if (name) {
        const AnsiType* t = FindType(name);
        if (t) {
            lpte->_vemode = t->vemode;
            lsetstr(&lpte->_telname, t->telname);
            lpte->teflags = t->flags;
        } else if (lpte->_vemode == 0) {
            return -1;
        }
    }
    // The configured national set is a set number of its own (0-15); a
    // value outside would spill into the attribute bits of every cell.
    if (lpte->defcset < 0 || lpte->defcset > 15) lpte->defcset = 0;
    Utf8Idle(lpte);
    lpte->_termtmps[ANSI_LASTCHAR] = 0;

    lpte->_prformfd = 1;
    lpte->vt.GL = 0;
    lpte->vt.GR = 1;
    lpte->vt.SaveSet = 0;
    lpte->vt.SShift = 0;
    lpte->vt.SaveShift = 0;
    lpte->GetCharSet = AnsiGetCharSet;
    lpte->GetTCSChar = Vt100GetTCSChar;
    lpte->vt.CharSet[0] = 0;
    lpte->vt.CharSet[1] = lpte->vt.CharSet[2] = lpte->vt.CharSet[3] = 2;

    if (ansi_is(lpte, VE_VT320_7 | VE_VT220_7)) lpte->_vt200mode = 1;
    if (ansi_is(lpte, VE_VT320 | VE_VT220)) {
        lpte->_vt200mode = 2;
        lpte->_vtc18out = 1;
    }
    if (ansi_is(lpte, VE_VT200GROUP)) {
        lpte->_vmaskpar = 0;
        lpte->_nrcsmode = lpte->defcset != 0;
        lpte->GetTCSChar = Vt200GetTCSChar;
        lpte->vt.CharSet[0] = lpte->defcset;
        lpte->vt.CharSet[1] = lpte->vt.CharSet[2] = lpte->vt.CharSet[3] = 14;
    }
    if (ansi_is(lpte, VE_LINUX | VE_SCOANSI)) {
        lpte->_vt200mode = 2;
        lpte->_vmaskpar = 0;
    }
    if (ansi_is(lpte, VE_AT386)) lpte->_vmaskpar = 0;
    // The text-cursor mode reports what the caret shows: on from power-up
    // until a host hides it.
    lpte->_cursmode = lpte->vCaret ? 1 : 0;
    return 0;
}

int DecodeUnicode(LPTE lpte, int byte)
{
    byte &= 0xFF;
    if (byte < 0x80) {
        // An ASCII byte ends any sequence in progress; the caller shows the
        // replacement for it first (see ansiemout).
        Utf8Idle(lpte);
        return byte;
    }
    if (!Utf8Busy(lpte)) return Utf8Lead(lpte, byte);
    if (byte > 0xBF) {
        // A new lead byte before the sequence was complete: the broken
        // sequence is one replacement character, the new one starts.
        Utf8Idle(lpte);
        Utf8Lead(lpte, byte);
        return U_REPLACEMENT;
    }
    int bits = (lpte->_termtmps[U8_BITS] << 6) | (byte & 0x3F);
    int need = lpte->_termtmps[U8_NEED] - 1;
    int min = lpte->_termtmps[U8_MIN];
    if (need > 0) {
        Utf8Start(lpte, need, min, bits);
        return 0;
    }
    Utf8Idle(lpte);
    // Overlong forms, surrogates and values beyond U+10FFFF are not
    // characters.
    if (bits < min || (bits >= 0xD800 && bits <= 0xDFFF) || bits > 0x10FFFF) return U_REPLACEMENT;
    return bits;
}

void ansiemout(LPTE lpte, int byte)
{
    byte &= 0xFF;
    // A parity bit is stripped before anything looks at the byte: it is
    // no part of a UTF-8 sequence.
    if (lpte->_vmaskpar) byte &= 0x7F;
    if (lpte->MBMode != 1) {
        ansiout(lpte, byte);
        return;
    }
    if (byte < 0x80) {
        // A character cut short by a 7-bit byte shows as the replacement.
        if (Utf8Busy(lpte)) {
            Utf8Idle(lpte);
            ansiout(lpte, Utf8Char(lpte, U_REPLACEMENT));
        }
        ansiout(lpte, byte);
        return;
    }
    int u = DecodeUnicode(lpte, byte);
    if (u) ansiout(lpte, Utf8Char(lpte, u));
}

namespace {

// Nothing between the parser and the bytes: no string or printer mode, no
// unfinished UTF-8 character, no double-byte pairing.
bool Plain(LPTE lpte)
{
    return lpte->_emstate == AS_GROUND && lpte->_vtdcson == 0 &&
           (lpte->MBMode == 0 || (lpte->MBMode == 1 && lpte->_termtmps[U8_NEED] == 0)) &&
           !(prcurstate(lpte) & (2 | 4));
}

// Plain text goes to the screen in runs: with no single shift or display
// table in the way, the bytes 0x20-0x7E are characters of the set in GL,
// each placed as ansiout2 places it.
bool TakesText(LPTE lpte)
{
    return Plain(lpte) && lpte->vt.SShift == 0 && !(lpte->pdisptab && *lpte->pdisptab) &&
           lpte->GetCharSet == AnsiGetCharSet;
}

// The length of the run of bytes 0x20-0x7E at p (at most n), eight bytes
// at a time while none of them is outside.
size_t TextRun(const unsigned char* p, size_t n)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        // A byte below 0x20, or one of 0x7F and above, has its top bit set
        // in one of these.
        uint64_t below = (w - 0x20 * kOnes) & ~w;
        uint64_t above = (w + kOnes) | w;
        if ((below | above) & kHigh) break;
    }
    while (i < n && p[i] >= 0x20 && p[i] < 0x7F) i++;
    return i;
}

// A whole control sequence (ESC [, parameter bytes 0x30-0x3F, a final byte)
// in one read is collected and dispatched as the byte-by-byte parser would.
// Its length, 0 when the bytes at `p` are not one.
size_t ControlSequence(LPTE lpte, const unsigned char* p, size_t count)
{
    if (count < 3 || p[0] != C0_ESC || p[1] != '[' || InVt52(lpte) || !Plain(lpte)) return 0;
    size_t end = 2;
    while (end < count && p[end] >= 0x30 && p[end] <= 0x3F) end++;
    if (end >= count || p[end] < 0x40 || p[end] > 0x7E) return 0;
    VtBufStart(lpte);
    lpte->_vtdcson = 0;
    lpte->_emstate = AS_CSI;
    if (end > 2) lpte->_vtmpint = 0;
    size_t params = end - 2;
    if (params <= TE_VTBUFSIZE - 2) {
        memcpy(lpte->_vtbuf, p + 2, params);
        lpte->_vtptr = lpte->_vtbuf + params;
    } else {
        for (size_t i = 2; i < end; i++) VtBufAppend(lpte, p[i]);
    }
    Dispatch(lpte, p[end]);
    return end + 1;
}

}  // namespace

size_t ansiemwrite(LPTE lpte, const unsigned char* bytes, size_t count)
{
    size_t i = 0;
    while (i < count) {
        unsigned char b = bytes[i];
        size_t n = 0;
        if (b >= 0x20 && b < 0x7F) {
            if (TakesText(lpte)) {
                n = TextRun(bytes + i, count - i);
                EmPutRun(lpte, bytes + i, n, static_cast<CHATTR>(AnsiGetCharSet(lpte, 'A') & ~0xFF));
                lpte->_termtmps[ANSI_LASTCHAR] = bytes[i + n - 1];
            }
        } else if (b == C0_ESC) {
            n = ControlSequence(lpte, bytes + i, count - i);
        }
        if (n == 0) {
            ansiemout(lpte, b);
            n = 1;
        }
        i += n;
        // Captured bytes go through ttyout one by one.
        if (lpte->castat == 2) break;
    }
    return i;
}

void ansiemblk(LPTE, int) {}

void ansiout(LPTE lpte, int c)
{
    if (lpte->_vmaskpar && c <= 0xFF) c &= 0x7F;
    CheckState(lpte);
    // A device control string body and an SCO key definition take every
    // byte until their end (CAN and SUB included: they cancel them).
    if (lpte->_vtdcson >= 2) {
        dcstring(lpte, c);
        return;
    }
    if (lpte->_emstate >= AS_SCOKEY) {
        ansidnfkey(lpte, c);
        return;
    }
    if ((prcurstate(lpte) & (2 | 4)) && ansiprint(lpte, c) == 0) return;
    // The SCO modes that show controls as characters (SGR 11 and 12).
    if (lpte->vt.GL >= 4 && lpte->_emstate == AS_GROUND && c != C0_ESC) {
        ansiout2(lpte, c);
        return;
    }
    if (vidIsDBCS(lpte, c & 0xFF, 0)) {
        ansiout2(lpte, c);
        return;
    }
    if (c > 0xFF || c < 0) {
        Graphic(lpte, c);
        return;
    }
    switch (c & 0xF0) {
    case 0x00: ControlC0(lpte, c); break;
    case 0x10: ControlC0High(lpte, c); break;
    case 0x20: Collect(lpte, c); break;
    case 0x30: Parameter(lpte, c); break;
    case 0x80: ControlC1Low(lpte, c); break;
    case 0x90: ControlC1High(lpte, c); break;
    default: Graphic(lpte, c); break;
    }
}

void ansiout2(LPTE lpte, int c)
{
    lpte->_termtmps[ANSI_LASTCHAR] = c;
    if (c & CA_TCS) {
        // A character given by its TCS code (decoded UTF-8, the show-code
        // sequence) is always a character: its code's low byte may equal a
        // control's (e acute is TCS 0x282), but nothing here is a control.
        c &= static_cast<int>(CA_CHAR);
    } else {
        c &= 0xFF;
    }
    EmPutChar(lpte, c);
}

// ---------------------------------------------------------------------------
// Parameters

const char* parse(LPTE lpte, int n)
{
    int len = VtLength(lpte);
    // An unterminated buffer (outside a dispatch) holds no parameters.
    if (n < 1 || len >= TE_VTBUFSIZE) return nullptr;
    const char* p = lpte->_vtbuf;
    const char* end = p + len;
    for (int field = 1; field < n; field++) {
        while (p < end && *p != ';') p++;
        if (p >= end) return nullptr;
        p++;
    }
    return p;
}

int vtgetpn(LPTE lpte, int n) { return ReadNumber(parse(lpte, n)); }

int vtgetp1(LPTE lpte) { return vtgetpn(lpte, 1); }

int vtqgetp1(LPTE lpte)
{
    int len = VtLength(lpte);
    if (len == 0 || len >= TE_VTBUFSIZE) return 0;
    return ReadNumber(lpte->_vtbuf + 1);
}

int vtdefp1(LPTE lpte)
{
    int v = vtgetp1(lpte);
    return v < 1 ? 1 : v;
}

int vtgetpc(LPTE lpte, int n)
{
    const char* p = parse(lpte, n);
    if (!p || *p == ';') return 0;
    return static_cast<unsigned char>(*p);
}

int vtgetps(LPTE lpte, int n, char* out, int size)
{
    if (!out || size < 1) return 0;
    out[0] = 0;
    const char* p = parse(lpte, n);
    if (!p) return 0;
    const char* end = lpte->_vtbuf + VtLength(lpte);
    int len = 0;
    while (p < end && *p != ';' && len < size - 1) out[len++] = *p++;
    out[len] = 0;
    return len;
}

int vtnparms(LPTE lpte)
{
    int len = VtLength(lpte);
    int n = 1;
    for (int i = 0; i < len; i++) {
        if (lpte->_vtbuf[i] == ';') n++;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Tab stops

void vt_hts(LPTE lpte)
{
    if (lpte->vdestcol >= 0 && lpte->vdestcol < TE_MAXCOLS) lpte->_tabs[lpte->vdestcol] = 1;
}

void vt_backtab(LPTE lpte)
{
    int col = teclamp(lpte->vdestcol, 0, TE_MAXCOLS - 1);
    if (col == 0) return;
    do {
        col--;
    } while (col > 0 && !lpte->_tabs[col]);
    // The cursor has left the last column: no wrap is pending any more.
    lpte->vdestcol = col;
    cgoto(lpte);
}
