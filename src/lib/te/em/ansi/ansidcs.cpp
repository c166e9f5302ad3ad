// Device control strings of the ANSI/VT family (setting requests, cursor,
// tab-stop and terminal state restores, user-defined keys), the SCO
// function-key definition, media copy and the print-controller scanner.

#include "ansi.h"

#include <cstring>

#include "em.h"
#include "te/teout.h"
#include "te/teprint.h"

namespace {

// Bytes `_vtbuf` keeps: the last position takes the terminating zero.
constexpr int kVtbufKeep = TE_VTBUFSIZE - 1;

// Largest number a restore field is read as: beyond any screen position.
constexpr int kFieldMax = 9999;

// ---------------------------------------------------------------------------
// `_vtbuf` as the collection buffer of a string body

int VtbufUsed(LPTE lpte)
{
    long used = lpte->_vtptr - lpte->_vtbuf;
    return teclamp(used, 0, kVtbufKeep);
}

void VtbufRestart(LPTE lpte) { lpte->_vtptr = lpte->_vtbuf; }

// Appends one byte; when the buffer is full the last kept byte is
// overwritten, as parameters are.
void VtbufAppend(LPTE lpte, int c)
{
    int used = VtbufUsed(lpte);
    if (used >= kVtbufKeep) used = kVtbufKeep - 1;
    lpte->_vtbuf[used] = static_cast<char>(c);
    lpte->_vtptr = lpte->_vtbuf + used + 1;
}

void VtbufTerminate(LPTE lpte)
{
    int used = VtbufUsed(lpte);
    lpte->_vtbuf[used] = 0;
    lpte->_vtptr = lpte->_vtbuf + used;
}

// ---------------------------------------------------------------------------
// Fields of a restore string: separated by ";", counted from 1

// Start of field n, or null when the text has fewer fields.
const char* Field(const char* text, int n)
{
    const char* p = text;
    for (int i = 1; i < n; i++) {
        p = strchr(p, ';');
        if (!p) return nullptr;
        p++;
    }
    return p;
}

// The first byte of field n, or 0 when the field is missing or empty.
int FieldByte(const char* text, int n)
{
    const char* p = Field(text, n);
    if (!p || *p == ';' || *p == 0) return 0;
    return static_cast<unsigned char>(*p);
}

// Decimal value at p (digits only), saturated at kFieldMax.
int Number(const char* p)
{
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > kFieldMax) v = kFieldMax;
    }
    return v;
}

// Sets or clears the attribute bits `mask` of the current attribute.
void SetAttrBits(LPTE lpte, CHATTR mask, CHATTR bits)
{
    CHATTR a = (lpte->_vcurattr & ~mask) | (bits & mask);
    if (a != lpte->_vcurattr) EmSetAttr(lpte, EmGetColorBits(lpte, a));
}

CHATTR If(int flags, int bit, CHATTR attr) { return (flags & bit) ? attr : 0; }

// Origin mode from a restored flag: the region's top line when a region
// is set, otherwise off.
void RestoreOrigin(LPTE lpte, bool on)
{
    lpte->_vorigin = on && lpte->_vscregion ? lpte->_vscregtop : 0;
}

int ShiftFromFlags(int flags, int ss3, int ss2)
{
    if (flags & ss3) return 4;
    if (flags & ss2) return 3;
    return 0;
}

// ---------------------------------------------------------------------------
// DECUDK

// The DEC key numbers of F6-F20, in the order of programmable key slots
// 5-19.
constexpr unsigned char kUdkKeys[15] = {17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

int HexDigit(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "Kn/": the slot the following string goes to, -1 for a key that is not
// F6-F20. Only the low byte of the number counts, which the digits give
// exactly when read modulo 256.
int UdkSlot(const char* text)
{
    int k = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) k = (k * 10 + (*p - '0')) & 0xFF;
    for (int i = 0; i < 15; i++) {
        if (kUdkKeys[i] == k) return i + 5;
    }
    return -1;
}

// The hexadecimal string of a key: pairs of digits are bytes, a last
// unpaired digit is a byte of its own. Characters that are not hex digits
// are skipped; a zero byte ends the key's string.
void UdkDefine(LPTE lpte, const char* hex)
{
    char bytes[TE_VTBUFSIZE / 2 + 2];
    int n = 0, high = -1;
    for (const char* p = hex; *p && n < static_cast<int>(sizeof bytes) - 1; p++) {
        int d = HexDigit(static_cast<unsigned char>(*p));
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            bytes[n++] = static_cast<char>(high << 4 | d);
            high = -1;
        }
    }
    if (high >= 0 && n < static_cast<int>(sizeof bytes) - 1) bytes[n++] = static_cast<char>(high);
    bytes[n] = 0;
    if (lpte->_vtmpkey > 0) setprgkey(lpte, lpte->_vtmpkey, bytes);
}

void UdkBody(LPTE lpte, int c)
{
    if (c == '/') {
        VtbufTerminate(lpte);
        lpte->_vtmpkey = UdkSlot(lpte->_vtbuf);
        VtbufRestart(lpte);
    } else if (c == ';') {
        VtbufTerminate(lpte);
        UdkDefine(lpte, lpte->_vtbuf);
        // Each definition names its key: hex without a "Kn/" of its own
        // is not added to the previous key.
        lpte->_vtmpkey = -1;
        VtbufRestart(lpte);
    } else {
        VtbufAppend(lpte, c);
    }
}

// DECUDK's parameters: p1 0 clears every key first, p2 0 locks the keys
// once this string has defined them. Keys already locked stay as they
// are: a lock that the host can overwrite would be no lock.
void UdkStart(LPTE lpte)
{
    lpte->_vtmpkey = -1;
    if (lpte->_vtfkeyl) return;
    if (vtgetpn(lpte, 1) == 0) {
        for (int i = 0; i < TE_PRGKEYS; i++) setprgkey(lpte, i, "");
    }
    if (vtgetpn(lpte, 2) == 0) lpte->_vtfkeyl = 1;
    lpte->_vdcstate = '|';
}

// ---------------------------------------------------------------------------
// The string machine

void DcsFinal(LPTE lpte, int c)
{
    lpte->_vdcstate = 0;
    int p1 = static_cast<unsigned char>(lpte->_vtbuf[0]);
    switch (c) {
    case 'p':  // DECRSTS
        if (p1 == '1') lpte->_vdcstate = 'p';
        break;
    case 't':  // DECRSPS
        lpte->_curtabstate = p1;
        lpte->_vdcstate = 't';
        break;
    case 'q':  // DECRQSS
        lpte->_vdcstate = 'q';
        break;
    case '|':  // DECUDK
        UdkStart(lpte);
        break;
    default:
        break;
    }
    VtbufRestart(lpte);
    lpte->_vtdcson = 2;
}

void DcsBody(LPTE lpte, int c)
{
    switch (lpte->_vdcstate) {
    case 'p': case 'q': case 't': VtbufAppend(lpte, c); break;
    case '|': UdkBody(lpte, c); break;
    default: break;
    }
}

void DcsEnd(LPTE lpte)
{
    if (VtbufUsed(lpte) > 0) DcsBody(lpte, ';');
    VtbufTerminate(lpte);
    switch (lpte->_vdcstate) {
    case 'q': vt3reqsetting(lpte); break;
    case 't': vt3rstrcurtabinfo(lpte); break;
    case 'p': vt3resttermstate(lpte); break;
    default: break;
    }
    lpte->_vdcstate = 0;
    lpte->_vtdcson = 0;
}

// CAN and SUB end a string or a key definition without using it, as
// they end every other sequence; SUB leaves its glyph.
bool Cancelled(LPTE lpte, int c)
{
    if (c != C0_CAN && c != C0_SUB) return false;
    lpte->_vtdcson = 0;
    lpte->_vdcstate = 0;
    lpte->_vtmpkey = -1;
    lpte->_emstate = AS_GROUND;
    VtbufRestart(lpte);
    if (c == C0_SUB) ansiout2(lpte, SUB_GLYPH);
    return true;
}

// ---------------------------------------------------------------------------
// Printing

bool AuxConfigured(LPTE lpte) { return lpte->aux_port != 0 && lpte->aux_baud != 0; }

// A decoded character goes to the printer as the host's code page byte.
int PrinterByte(LPTE lpte, int c)
{
    if (!(c & static_cast<int>(CA_TCS))) return c & 0xFF;
    int tcs = c & static_cast<int>(CA_CHAR & ~CA_TCS);
    if (lpte->EmTCStoCP && tcs >= TCS_CHAR_FIRST && tcs < TCS_CHAR_FIRST + 608) return lpte->EmTCStoCP[tcs - TCS_CHAR_FIRST];
    return '?';
}

void StartPrinter(LPTE lpte, int slot)
{
    lpte->current_printer = slot;
    lpte->_pstate = 0;
    setprint(lpte, PR_PRINTING);
}

// CSI 2 i: the screen's text to the host, line by line.
void SendScreen(LPTE lpte)
{
    int lines = teclamp(lpte->vlines, 0, TE_MAXLINES);
    for (int line = 0; line < lines; line++) {
        const CHATTR* cells = lpte->_vscreen[line];
        int cols = LA_ISDOUBLE(lpte->vlattr[line]) ? lpte->vcols / 2 : lpte->vcols;
        cols = teclamp(cols, 0, lpte->_vcolmax);
        for (int c = 0; cells && c < cols; c++) dcomout(lpte, static_cast<int>(cells[c] & 0xFF));
        dcomout(lpte, '\n');
    }
}

void EndPrinting(LPTE lpte)
{
    lpte->_emstate = AS_GROUND;
    lpte->_pstate = 0;
    lpte->_ptype = 0;
    setprint(lpte, 1);
}

// The withheld start of a control sequence that did not end printing.
void PrintWithheld(LPTE lpte, int digit)
{
    const char text[] = {static_cast<char>(C0_ESC), '[', static_cast<char>(digit), 0};
    emprstr(lpte, text);
}

// One step of the scanner; true when the byte ended printing.
bool Scan(LPTE lpte, int c)
{
    bool vt52 = ansi_vt52(lpte);
    switch (lpte->_pstate) {
    case 1:
        if (vt52) {
            if (c == 'X') return true;
        } else if (c == '[') {
            lpte->_pstate = 2;
            return false;
        }
        lpte->_pstate = 0;
        emtprint(lpte, C0_ESC);
        emtprint(lpte, c);
        return false;
    case 2:
        if (c == '4' || c == '6' || c == '8') {
            lpte->_ptype = c;
            lpte->_pstate = 3;
            return false;
        }
        lpte->_pstate = 0;
        PrintWithheld(lpte, 0);
        return Scan(lpte, c);
    case 3:
        if (c == 'i') return true;
        lpte->_pstate = 0;
        PrintWithheld(lpte, lpte->_ptype);
        lpte->_ptype = 0;
        return Scan(lpte, c);
    default:
        lpte->_pstate = 0;
        if (c == C0_ESC) {
            lpte->_pstate = 1;
        } else if (c == C1_CSI && lpte->_vt200mode == 2 && !vt52) {
            lpte->_pstate = 2;
        } else {
            emtprint(lpte, c);
        }
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void dcstring(LPTE lpte, int c)
{
    if (Cancelled(lpte, c)) return;
    switch (lpte->_vtdcson) {
    case 1:
        DcsFinal(lpte, c);
        break;
    case 3:
        if (c == '\\') {
            DcsEnd(lpte);
        } else if (c == '/') {
            lpte->_vdcstate = 0;
            lpte->_vtdcson = 0;
        } else {
            lpte->_vtdcson = 2;
        }
        break;
    default:
        if (c == C0_ESC) {
            lpte->_vtdcson = 3;
        } else if (c == C1_ST && lpte->_vt200mode == 2) {
            DcsEnd(lpte);
        } else {
            // A decoded character is no part of any body this terminal
            // reads: keep its place without its value.
            DcsBody(lpte, (c & ~0xFF) ? '?' : c);
        }
        break;
    }
}

void vt3rstrcurtabinfo(LPTE lpte)
{
    if (lpte->_curtabstate == '1') vt3restcurinfo(lpte);
    else if (lpte->_curtabstate == '2') vt3resttabinfo(lpte);
}

void vt3resttabinfo(LPTE lpte)
{
    memset(lpte->_tabs, 0, sizeof lpte->_tabs);
    int limit = teclamp(lpte->_vcolmax, 0, TE_MAXCOLS);
    // The stops of the report are separated by ";"; DEC's own form uses
    // "/", which is read the same way.
    const char* p = lpte->_vtbuf;
    while (*p) {
        int v = Number(p);
        if (v == 0) break;
        if (v >= 1 && v <= limit - 1) lpte->_tabs[v - 1] = 1;
        while (*p >= '0' && *p <= '9') p++;
        if (*p != ';' && *p != '/') break;
        p++;
    }
}

void vt3restcurinfo(LPTE lpte)
{
    const char* text = lpte->_vtbuf;
    const char* line = Field(text, 1);
    const char* col = Field(text, 2);
    if (!line || !col) return;
    int l = Number(line), c = Number(col);
    cpos(lpte, l > 0 ? l - 1 : 0, c > 0 ? c - 1 : 0);

    int f = FieldByte(text, 4);
    if (!f) return;
    SetAttrBits(lpte, CA_REVERSE | CA_BLINK | CA_UNDERLINE | CA_BOLD,
                If(f, 8, CA_REVERSE) | If(f, 4, CA_BLINK) | If(f, 2, CA_UNDERLINE) | If(f, 1, CA_BOLD));
    if (!(f = FieldByte(text, 5))) return;
    SetAttrBits(lpte, CA_SELPROT, If(f, 1, CA_SELPROT));
    if (!(f = FieldByte(text, 6))) return;
    lpte->_AMon = (f & 8) != 0;
    lpte->vt.SShift = ShiftFromFlags(f, 4, 2);
    RestoreOrigin(lpte, f & 1);

    f = FieldByte(text, 7);
    if (f < '0' || f > '3') return;
    lpte->vt.GL = f - '0';
    f = FieldByte(text, 8);
    if (f < '0' || f > '3') return;
    lpte->vt.GR = f - '0';

    const char* p = Field(text, 10);
    for (int g = 0; p && g < 4 && *p && *p != ';'; g++) {
        int d = static_cast<unsigned char>(*p++);
        if (d == '%') {
            // Two-byte designators: only "%5" is restored.
            if (*p == 0 || *p == ';') break;
            if (*p++ == '5') lpte->vt.CharSet[g] = 14;
        } else if (d == '0') {
            lpte->vt.CharSet[g] = 15;
        } else if (d == '<' || d == 'A') {
            lpte->vt.CharSet[g] = 14;
        } else if (d == 'B') {
            lpte->vt.CharSet[g] = lpte->defcset >= 0 && lpte->defcset <= 15 ? lpte->defcset : 0;
        }
    }
}

void vt3resttermstate(LPTE lpte)
{
    const char* text = lpte->_vtbuf;
    int f = FieldByte(text, 1);
    if (!f) return;
    SetAttrBits(lpte, CA_BLINK | CA_UNDERLINE | CA_BOLD, If(f, 4, CA_BLINK) | If(f, 2, CA_UNDERLINE) | If(f, 1, CA_BOLD));
    if (!(f = FieldByte(text, 2))) return;
    lpte->_AMon = (f & 4) != 0;
    lpte->vt.SShift = ShiftFromFlags(f, 2, 1);
    if (!(f = FieldByte(text, 3))) return;
    lpte->_vinsmode = (f & 2) != 0;
    RestoreOrigin(lpte, f & 1);
    if (!(f = FieldByte(text, 4))) return;
    SetAttrBits(lpte, CA_REVERSE | CA_SELPROT, If(f, 4, CA_REVERSE) | If(f, 2, CA_SELPROT));
}

void ansidnfkey(LPTE lpte, int c)
{
    // Without CAN and SUB a definition whose closing delimiter never comes
    // would swallow everything the host sends from then on.
    if (Cancelled(lpte, c)) return;
    int b = (c & ~0xFF) ? '?' : c;
    switch (lpte->_emstate) {
    case AS_SCOKEY:
        if (b >= '0' && b <= '_') {
            lpte->_vtmpkey = b - '0';
            lpte->_emstate = AS_SCOKEY + 1;
        } else {
            lpte->_emstate = AS_GROUND;
        }
        break;
    case AS_SCOKEY + 1:
        lpte->_vtmpint = c;
        VtbufRestart(lpte);
        lpte->_emstate = AS_SCOKEY + 2;
        break;
    default:
        if (c == lpte->_vtmpint) {
            VtbufTerminate(lpte);
            if (lpte->_vtmpkey >= 0 && lpte->_vtmpkey < TE_PRGKEYS) setprgkey(lpte, lpte->_vtmpkey, lpte->_vtbuf);
            lpte->_vtmpkey = -1;
            lpte->_emstate = AS_GROUND;
        } else if (lpte->_emstate == AS_SCOKEY + 3) {
            // "^" makes the next byte a control: 32 below it.
            if (VtbufUsed(lpte) < kVtbufKeep) VtbufAppend(lpte, (b - 32) & 0xFF);
            lpte->_emstate = AS_SCOKEY + 2;
        } else if (b == '^') {
            lpte->_emstate = AS_SCOKEY + 3;
        } else if (VtbufUsed(lpte) < kVtbufKeep) {
            VtbufAppend(lpte, b);
        }
        break;
    }
}

void vtmediacopy(LPTE lpte, int dec)
{
    if (dec) {
        switch (vtqgetp1(lpte)) {
        case 1:
            setprint(lpte, PR_PRINTING);
            prcurlin(lpte, lpte->vdestline);
            setprint(lpte, 1);
            break;
        case 4: prautooff(lpte); break;
        case 5: lpte->_prauto = 1; break;
        default: break;
        }
        return;
    }
    bool aux = AuxConfigured(lpte);
    int p = vtgetp1(lpte);
    switch (p) {
    case 0: prscreen(lpte); break;
    case 2:
        // Whatever the host reads back arrives as if typed: only when the
        // user's settings allow it.
        if (ansi_is(lpte, VE_SCOGROUP) && lpte->m_bAllowScreenRead) SendScreen(lpte);
        break;
    case 4: if (aux) setaux(lpte, 8); break;
    case 5:
        if (aux) setaux(lpte, 4);
        else StartPrinter(lpte, 0);
        break;
    case 6: if (aux) setaux(lpte, 2); break;
    case 7:
        if (aux) setaux(lpte, 1);
        else StartPrinter(lpte, 1);
        break;
    case 8: case 10: case 12: case 14:
        setprint(lpte, 1);
        lpte->current_printer = 0;
        break;
    case 9: case 11: case 13: case 15:
        StartPrinter(lpte, (p - 9) / 2 + 2);
        break;
    default:
        break;
    }
}

int ansiprint(LPTE lpte, int c)
{
    if (Scan(lpte, c)) {
        EndPrinting(lpte);
        return 0;
    }
    // Printing with display lets the parser see the byte too; the print
    // controller alone keeps it from the screen.
    return prcurstate(lpte) & 2;
}

void emprstr(LPTE lpte, const char* text)
{
    const printer_data* slot = prcurrent(lpte);
    if (!text || !slot || slot->prmode == PM_CAPTURE) return;
    for (const char* p = text; *p; p++) tprint(lpte, static_cast<unsigned char>(*p));
}

void emtprint(LPTE lpte, int c) { tprint(lpte, PrinterByte(lpte, c)); }
