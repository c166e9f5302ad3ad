// Character sets of the ANSI/VT family: designating G0-G3, choosing the set
// of each received byte, and turning a cell's byte and set number into the
// TCS code the display shows.
//
// Set numbers (bits 8-11 of a cell's character): 0 the host code page,
// 1-13 the national replacement sets, 14 DEC supplemental, 15 DEC special
// graphics. The VT100-class types know fewer: 2 is their line-drawing set
// and 4 and 5 are the SCO alternate tables.

#include "ansi.h"

#include "em.h"
#include "tcs.h"
#include "te/teout.h"

namespace {

// What a missing translation table shows: the question mark, so that a
// broken configuration is visible instead of showing stray glyphs.
constexpr int kMissing = TCS_CHAR_FIRST + '?';

constexpr int kDecSupplemental = 14;
constexpr int kDecGraphics = 15;

// The twelve ASCII positions a national replacement set redefines.
constexpr unsigned char kNationalPositions[12] = {35, 64, 91, 92, 93, 94, 95, 96, 123, 124, 125, 126};

// Replacements of sets 1-13, in the order of kNationalPositions, as codes
// of the PC character set (shown as TCS 0x200 + code).
constexpr unsigned char kNational[13][12] = {
    {156,  64,  91,  92,  93,  94,  95,  96, 123, 124, 125, 126},  // 1 United Kingdom
    {156,  37, 152, 171, 179,  94,  95,  96,  34, 159, 172,  39},  // 2 Dutch
    { 35,  64, 142, 153, 143, 154,  95, 130, 132, 148, 134, 129},  // 3 Finnish
    {156, 133, 248, 135,  21,  94,  95,  96, 130, 151, 138,  34},  // 4 French
    { 35, 133, 131, 135, 136, 140,  95, 147, 130, 151, 138, 150},  // 5 French Canadian
    { 35,  21, 142, 153, 154,  94,  95,  96, 132, 148, 129, 225},  // 6 German
    {156,  21, 248, 135, 130,  94,  95, 151, 133, 149, 138, 141},  // 7 Italian
    { 35,  64, 146, 237, 143,  94,  95,  96, 145, 237, 134, 126},  // 8 Norwegian/Danish
    { 35,  64,  65, 128,  79,  94,  95,  96,  97, 135, 111, 126},  // 9 Portuguese
    {156,  21, 173, 165, 168,  94,  95,  96,  96, 248, 164, 135},  // 10 Spanish
    { 35, 144, 142, 153, 143, 154,  95, 130, 132, 148, 134, 129},  // 11 Swedish
    {151, 133, 130, 135, 136, 140, 138, 147, 132, 148, 129, 150},  // 12 Swiss
    { 35,  64, 146, 237, 143,  94,  95,  96,  34, 159, 172,  39},  // 13 the further national set
};

// A configured or stored set number that is not one (a damaged setting)
// shows the host code page rather than an arbitrary table.
int SetNumber(int n) { return n >= 0 && n <= 15 ? n : 0; }

int TableEntry(LPTCS table, int index)
{
    if (!table) return kMissing;
    return table[index & 0xFF];
}

int HostCodePage(LPTE lpte, int c)
{
    // Without a host table the byte stands for the character of the same
    // ASCII/437 position, as the engine's own output does.
    if (!lpte->EmCPtoTCS) return c < 32 ? c : TCS_CHAR_FIRST + c;
    return lpte->EmCPtoTCS[c & 0xFF];
}

// Designators of the types without the VT200 character sets: ASCII, the
// United Kingdom set and the VT100 line drawing. -1: not a designator.
int Vt100Designator(int f)
{
    switch (f) {
    case '1': case '<': case 'B': return 0;
    case '0': case '2': return 2;
    case 'A': return 1;
    default: return -1;
    }
}

// National designators count only while NRCS mode is on: a host that
// did not ask for national sets keeps ASCII in the left half.
int NationalDesignator(int f)
{
    switch (f) {
    case '4': return 2;
    case '5': case 'C': return 3;
    case '6': case 'E': case 0x60: return 8;
    case '7': case 'H': return 11;
    case '9': case 'Q': return 5;
    case '=': return 12;
    case 'K': return 6;
    case 'R': return 4;
    case 'Y': return 7;
    case 'Z': return 10;
    default: return -1;
    }
}

int Vt200Designator(LPTE lpte, int f)
{
    switch (f) {
    case '0': case '2': case '>': return kDecGraphics;
    case '1': case 'B': return SetNumber(lpte->defcset);
    case 'A': return lpte->_nrcsmode ? 1 : kDecSupplemental;
    case '<': return kDecSupplemental;
    default: return lpte->_nrcsmode ? NationalDesignator(f) : -1;
    }
}

// The byte after "%": "5" is DEC supplemental and "6" Portuguese, each
// only in the NRCS mode where a real terminal offers it.
int PercentDesignator(LPTE lpte, int f)
{
    if (f == '5' && !lpte->_nrcsmode) return kDecSupplemental;
    if (f == '6' && lpte->_nrcsmode) return 9;
    return -1;
}

// States 3-6: ESC ( ) * + f designates G0-G3.
int Designate(LPTE lpte, int g, int f)
{
    int s;
    if (!(lpte->teflags & TF_VT200CSET)) {
        s = Vt100Designator(f);
    } else if (lpte->_vtmpint) {
        lpte->_vtmpint = 0;
        s = PercentDesignator(lpte, f);
    } else if (f == '%') {
        // A two-byte designator: stay in this state for its second byte.
        lpte->_vtmpint = 1;
        return AS_G0 + g;
    } else {
        s = Vt200Designator(lpte, f);
    }
    if (s >= 0) lpte->vt.CharSet[g] = s;
    return AS_GROUND;
}

}  // namespace

int AnsiGetCharSet(LPTE lpte, int c)
{
    if (c & static_cast<int>(CA_TCS)) return c;
    c &= 0xFF;
    if (lpte->pdisptab && *lpte->pdisptab) c = (*lpte->pdisptab)[c];

    int s;
    if (lpte->vt.SShift) {
        // A single shift lasts for one character.
        s = lpte->vt.SShift - 1;
        lpte->vt.SShift = 0;
    } else if ((lpte->teflags & TF_VT200CSET) && c >= 0x80) {
        s = lpte->vt.GR;
    } else {
        s = lpte->vt.GL;
    }
    if (s >= 0 && s < 4) return c | SetNumber(lpte->vt.CharSet[s]) << 8;
    // The SCO alternate tables are set numbers of their own.
    if (s == 4 || s == 5) return c | s << 8;
    return c;
}

int Vt100GetTCSChar(LPTE lpte, int c)
{
    int n = (c >> 8) & 0xF;
    c &= 0xFF;
    switch (n) {
    case 1:
        // The United Kingdom set differs from ASCII only in the pound sign.
        if (c == '#') return TableEntry(lpte->pVT100SG, 125);
        break;
    case 2:
        if (c >= 95 && c <= 127) return TableEntry(lpte->pVT100SG, c);
        break;
    case 4:
        if (lpte->Alt1CPtoTCS) return lpte->Alt1CPtoTCS[c];
        break;
    case 5:
        // The second alternate table is the first half of the code page
        // seen through the other half, so controls show as glyphs.
        if (lpte->Alt2CPtoTCS) return lpte->Alt2CPtoTCS[c ^ 0x80];
        return HostCodePage(lpte, c ^ 0x80);
    default:
        break;
    }
    return HostCodePage(lpte, c);
}

int Vt200GetTCSChar(LPTE lpte, int c)
{
    int n = (c >> 8) & 0xF;
    int i = c & 0x7F;
    // The right half always shows DEC supplemental, whatever GR holds.
    if (c & 0x80) return TableEntry(lpte->pVT200DMN, i);
    if (i < 32) return kMissing;
    if (n == kDecSupplemental) return TableEntry(lpte->pVT200DMN, i);
    if (n == kDecGraphics) return TableEntry(lpte->pVT200DSG, i);
    if (n >= 1 && n <= 13) {
        for (int k = 0; k < 12; k++) {
            if (kNationalPositions[k] == i) return TCS_CHAR_FIRST + kNational[n - 1][k];
        }
    }
    return TCS_CHAR_FIRST + i;
}

int vtpcontrol(LPTE lpte, int c)
{
    int state = lpte->_emstate;
    if (state >= AS_G0 && state <= AS_G3) return Designate(lpte, state - AS_G0, c);
    if (state == AS_HASH) {
        vtlineattr(lpte, c);
    } else if (state == AS_SPACE) {
        // S7C1T / S8C1T: how replies introduce their controls.
        if (c == 'F') lpte->_vtc18out = 0;
        else if (c == 'G') lpte->_vtc18out = 1;
    }
    return AS_GROUND;
}
