// Select graphic rendition and colours of the ANSI/VT family, and the SCO
// console's "=" sequences.
//
// The VT types read the SGR parameter text byte by byte, as the terminals
// this emulation follows did, with their quirks: "CSI 10 m" is bold and
// then a reset, "CSI 38;5;1 m" is blink and bold, and on the VT100 a "4"
// always underlines, so "CSI 42 m" underlines there. The SCO consoles read
// whole numbers and have their own colour forms.
//
// Colours: the host's ANSI colour numbers (black, red, green, yellow, blue,
// magenta, cyan, white) are mapped to the PC colour order of the palette,
// and set by changing the colour attribute table for every combination of
// the logical attributes, so bold keeps showing as the bright colour.

#include "ansi.h"

#include "em.h"
#include "teout.h"
#include "vid/vid.h"

namespace {

// ANSI colour number -> PC colour number.
constexpr int kIsoToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isdigit8(char c)
{
    return c >= '0' && c <= '9';
}

// The colour byte in use for plain text (background << 4 | foreground).
int plaincolour(LPTE lpte)
{
    return static_cast<int>((EmGetInuseColor(lpte, 0) >> 24) & 0xFF);
}

int reversecolour(LPTE lpte)
{
    return static_cast<int>((EmGetInuseColor(lpte, CA_REVERSE) >> 24) & 0xFF);
}

// The logical attribute word of colour table entry l.
CHATTR logical(int l)
{
    return static_cast<CHATTR>(l) << 20;
}

void resetattr(LPTE lpte)
{
    EmResetColorMap(lpte);
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
}

// A decimal number from p (0 when p is not a digit); *end is left after
// its digits. The value saturates: only 30..49 mean anything.
int readnumber(const char* p, const char** end)
{
    int v = 0;
    while (isdigit8(*p)) {
        if (v < 100000)
            v = v * 10 + (*p - '0');
        p++;
    }
    *end = p;
    return v;
}

// CSI < n m, CSI = n m, CSI > n m: the default foreground or background,
// kept in the user's colour table.
void defaultcolour(LPTE lpte, bool foreground)
{
    int x = vtqgetp1(lpte);
    if (x > 39)
        x -= 40;
    else if (x > 29)
        x -= 30;
    if (x < 0 || x > 9)
        return;
    if (foreground)
        isofg(lpte, x, 1);
    else
        isobg(lpte, x, 1);
}

// "2" and the byte after it: 22, 24, 25 and 27 switch one attribute off.
// False when the text ends after the "2".
bool sgroff(LPTE lpte, const char** p)
{
    char next = (*p)[1];
    if (!next)
        return false;
    ++*p;
    switch (next) {
    case '2':
        lpte->_vtmpattr &= ~CA_BOLD;
        break;
    case '4':
        lpte->_vtmpattr &= ~CA_UNDERLINE;
        break;
    case '5':
        lpte->_vtmpattr &= ~CA_BLINK;
        break;
    case '7':
        lpte->_vtmpattr &= ~CA_REVERSE;
        break;
    default:
        break;
    }
    return true;
}

// A colour number read from p; the loop goes on after its digits when it
// is one.
void sgrnumber(LPTE lpte, const char** p)
{
    const char* end;
    int n = readnumber(*p, &end);
    if (n >= 30) {
        ansicolor(lpte, n);
        *p = end - 1;
    }
}

// ---------------------------------------------------------------------------
// SCO SGR parameters that take more than a flag

// 2 ; f ; g: the colours of every combination ("scoansi").
void scocolours(LPTE lpte, int i)
{
    int f = vtgetpn(lpte, i + 1) & 15, g = vtgetpn(lpte, i + 2) & 15;
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
    int values[16];
    for (int l = 0; l < 16; l++) {
        CHATTR a = logical(l);
        bool bright = (a & CA_BOLD) && !(a & CA_REVERSE);
        values[l] = g << 4 | (bright ? f | 8 : f);
    }
    EmMapColors(lpte, values, 0);
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
}

// 7 on "scoansi": reverse video, or with 7 first and one or two more
// parameters, the colours of reverse text. True when the sequence ends.
bool scoreverse(LPTE lpte, int i, int nparms)
{
    EmSetAttr(lpte, EmGetDefDefaultAttr(lpte));
    int g = plaincolour(lpte) >> 4 & 15;
    int k = i == 1 ? nparms : 1;
    if (k == 1)
        lpte->_vtmpattr |= CA_REVERSE;
    if (k == 2 || k == 3) {
        unsigned f = static_cast<unsigned>(vtgetpn(lpte, i + 1)) & 15;
        unsigned b = k == 2 ? static_cast<unsigned>(g) : static_cast<unsigned>(vtgetpn(lpte, i + 2)) & 15;
        EmMapColor(lpte, CA_REVERSE, static_cast<int>(b << 4 | f), 0);
        EmSetAttr(lpte, EmGetDefaultAttr(lpte));
        return true;
    }
    EmSetAttr(lpte, EmGetDefaultAttr(lpte));
    return false;
}

// One SCO SGR parameter; true when it ends the sequence.
bool scoparm(LPTE lpte, int i, int nparms)
{
    int p = vtgetpn(lpte, i);
    switch (p) {
    case 0:
        EmSetAttr(lpte, EmGetDefaultAttr(lpte));
        return false;
    case 1:
        lpte->_vtmpattr |= CA_BOLD;
        return false;
    case 2:
        if (!ansi_is(lpte, VE_SCO))
            return false;  // "at386" has no colour form here
        scocolours(lpte, i);
        return true;
    case 3:
        vblink(lpte, vtgetpn(lpte, i + 1));
        return true;
    case 4:
        lpte->_vtmpattr |= CA_UNDERLINE;
        return false;
    case 5:
        vblink(lpte, 1);
        lpte->_vtmpattr |= CA_BLINK;
        return false;
    case 7:
        if (!ansi_is(lpte, VE_SCO)) {
            lpte->_vtmpattr |= CA_REVERSE;
            return false;
        }
        return scoreverse(lpte, i, nparms);
    case 8:
        lpte->_vtmpattr |= CA_INVISIBLE;
        return false;
    case 10:  // the normal character set
        lpte->vt.GL = 0;
        return false;
    case 11:  // the first alternate set; controls show as characters
        lpte->vt.GL = 4;
        return false;
    case 12:  // the second alternate set (bit 7 flipped); controls show
        lpte->vt.GL = 5;
        return false;
    default:
        ansicolor(lpte, p);
        return false;
    }
}

// One SCO "=" colour: foreground (x in the low nibble) or background of
// the plain or the reverse combination.
void scomap(LPTE lpte, CHATTR attr, int colour, int x, bool foreground)
{
    int c = foreground ? (colour & 0xF0) | x : x << 4 | (colour & 0x0F);
    EmMapColor(lpte, attr, c, 0);
}

}  // namespace

void vtsgr(LPTE lpte)
{
    const char* p = lpte->_vtbuf;
    if (p[0] == '<' || p[0] == '=' || p[0] == '>') {
        defaultcolour(lpte, p[0] == '<');
        return;
    }
    if (p[0] == 0 || p[0] == ';')
        resetattr(lpte);
    lpte->_vtmpattr = lpte->_vcurattr;
    bool vt100 = ansi_is(lpte, VE_VT100);
    for (bool more = true; more && *p; p++) {
        switch (*p) {
        case '0':
            resetattr(lpte);
            lpte->_vtmpattr = 0;
            break;
        case '1':
            lpte->_vtmpattr |= CA_BOLD;
            break;
        case '5':
            lpte->_vtmpattr |= CA_BLINK;
            break;
        case '7':
            lpte->_vtmpattr |= CA_REVERSE;
            break;
        case '4':
            if (vt100 || !isdigit8(p[1]))
                lpte->_vtmpattr |= CA_UNDERLINE;
            else
                sgrnumber(lpte, &p);
            break;
        case '2':
            more = sgroff(lpte, &p);
            break;
        default:
            sgrnumber(lpte, &p);
            break;
        }
    }
    if (lpte->_vtmpattr != lpte->_vcurattr)
        EmSetAttr(lpte, EmGetColorBits(lpte, lpte->_vtmpattr));
}

void vtscosgr(LPTE lpte)
{
    lpte->_vtmpattr = 0;
    int n = vtnparms(lpte);
    for (int i = 1; i <= n; i++)
        if (scoparm(lpte, i, n))
            break;
    if (lpte->_vtmpattr)
        EmSetAttr(lpte, EmGetColorBits(lpte, lpte->_vcurattr | lpte->_vtmpattr));
}

void ansicolor(LPTE lpte, int x)
{
    if (lpte->m_bIgnoreHostColor)
        return;
    if (x >= 30 && x <= 39)
        isofg(lpte, x - 30, 0);
    else if (x >= 40 && x <= 49)
        isobg(lpte, x - 40, 0);
}

void isofg(LPTE lpte, int n, int keep)
{
    if (n == 9)
        n = 7;
    if (n < 0 || n > 7)
        return;
    // The background and the foreground's bright bit stay.
    int c = (plaincolour(lpte) & 0xF8) | kIsoToPc[n];
    int values[16];
    for (int l = 0; l < 16; l++) values[l] = (logical(l) & CA_BOLD) ? c | 8 : c;
    EmMapColors(lpte, values, keep);
    EmSetAttr(lpte, EmGetColorBits(lpte, lpte->_vcurattr));
}

void isobg(LPTE lpte, int n, int keep)
{
    if (n == 9)
        n = 0;
    if (n < 0 || n > 7)
        return;
    int c = kIsoToPc[n] << 4 | (plaincolour(lpte) & 0x87);
    int values[16];
    for (int l = 0; l < 16; l++) {
        CHATTR a = logical(l);
        bool bright = (a & CA_BOLD) && !(a & CA_REVERSE);
        values[l] = bright ? c + 8 : c;
    }
    EmMapColors(lpte, values, keep);
    EmSetAttr(lpte, EmGetColorBits(lpte, lpte->_vcurattr));
}

void vtecontrol(LPTE lpte)
{
    // PC colour numbers, not mapped.
    int x = vtqgetp1(lpte);
    if (x < 0 || x > 15)
        return;
    switch (lpte->_vtcmd) {
    case 'C':  // cursor shape by scan lines
        vidcurtype(lpte, -1, x << 8 | (vtgetpn(lpte, 2) & 0xFF));
        break;
    case 'E':
        vblink(lpte, x);
        break;
    case 'F':  // plain foreground
        scomap(lpte, 0, plaincolour(lpte), x, true);
        break;
    case 'G':  // plain background
        scomap(lpte, 0, plaincolour(lpte), x, false);
        break;
    case 'H':  // reverse foreground
        scomap(lpte, CA_REVERSE, reversecolour(lpte), x, true);
        break;
    case 'I':  // reverse background
        scomap(lpte, CA_REVERSE, reversecolour(lpte), x, false);
        break;
    case 's':  // scan-code keyboard
        setscan(lpte, x);
        break;
    default:
        break;
    }
}
