// The current attribute and the colour attribute tables: how every
// emulation turns logical attributes (bold, underline, blink, reverse) into
// colours and drawing effects.

#include "em.h"

#include "vid/vid.h"

namespace {

constexpr PHATTR kUnsetPattr = 0xFFFFE000u;  // a CAT pattr at or above this is not set
constexpr uint32_t kBright = 0x08000000u;    // bit 3 of the foreground number

bool IsColorMode(LPTE lpte) { return (lpte->teflags & TF_COLOR) != 0; }

PHATTR CatColor(const CATMAP cat, CHATTR attr)
{
    PHATTR c = cat[CA_CATINDEX(attr)].color;
    if (c == CA_NOCOLOR) c = cat[0].color;
    return c;
}

// The background brush follows the plain attribute's background, so that
// clears of the video layer fill in the colour the host asked for. The
// brush is replaced only when its colour changes: attribute changes are
// frequent and must not allocate.
void SetBrush(LPTE lpte, COLORREF colour)
{
    colour |= 0xFF000000u;
    if (lpte->hbr && lpte->hbr->_color == colour) return;
    PGL_HBRUSH brush = PGL_CreateSolidBrush(colour);
    if (!brush) return;
    if (lpte->hbr) PGL_DeleteObject(lpte->hbr);
    lpte->hbr = brush;
}

}  // namespace

PHATTR EmGetInuseColor(LPTE lpte, CHATTR attr) { return CatColor(lpte->inuseCAT, attr); }

PHATTR EmGetUserColor(LPTE lpte, CHATTR attr) { return CatColor(lpte->userCAT, attr); }

CHATTR EmGetColorBits(LPTE lpte, CHATTR attr)
{
    CHATTR colour = IsColorMode(lpte) ? EmGetInuseColor(lpte, attr) : CA_NOCOLOR;
    return (attr & ~CA_COLOR) | (colour & CA_COLOR);
}

CHATTR EmGetDefColorBits(LPTE lpte, CHATTR attr)
{
    CHATTR colour = IsColorMode(lpte) ? EmGetUserColor(lpte, attr) : CA_NOCOLOR;
    return (attr & ~CA_COLOR) | (colour & CA_COLOR);
}

CHATTR EmGetDefaultAttr(LPTE lpte) { return EmGetColorBits(lpte, 0); }

CHATTR EmGetDefDefaultAttr(LPTE lpte) { return EmGetDefColorBits(lpte, 0); }

void EmSetAttr(LPTE lpte, CHATTR attr)
{
    bool plain = (attr & CA_LOGICAL) == 0;
    if (!IsColorMode(lpte)) {
        // Without colour a plain attribute clears in the screen's own
        // colours, swapped while the screen is shown in reverse.
        if (plain) SetBrush(lpte, (lpte->_vcurattr & CA_REVERSE) ? lpte->fColor : lpte->bColor);
        attr |= CA_NOCOLOR;
    } else if (plain) {
        SetBrush(lpte, RGBMap[(attr >> 28) & 0xF]);
    }
    EmSetColorAndAttr(lpte, attr);
}

PHATTR EmPhysAttr(LPTE lpte, CHATTR attr)
{
    // Protected cells show with `_protrev` added (reverse by default).
    CHATTR logical = (attr & CA_PROTECT) ? (attr | lpte->_protrev) : attr;
    int l = CA_CATINDEX(logical);

    PHATTR p = lpte->inuseCAT[l].pattr;
    if (p >= kUnsetPattr) p = lpte->userCAT[l].pattr;

    uint32_t c = attr & CA_COLOR;
    // An unset table entry takes entry 0's colour, as EmGetInuseColor does.
    if (c == CA_NOCOLOR) c = CatColor(lpte->inuseCAT, logical) & CA_COLOR;

    if (p & PA_BRIGHT) {
        p &= ~PA_BRIGHT;
        c |= kBright;
    }
    if (p & PA_DIM) {
        p &= ~PA_DIM;
        c &= ~kBright;
    }
    if (p & PA_REVERSE) {
        p &= ~PA_REVERSE;
        c = ((c & 0x0F000000u) << 4) | ((c & 0xF0000000u) >> 4);
    }
    return (p & ~CA_COLOR) | c;
}

void EmSetColorAndAttr(LPTE lpte, CHATTR attr)
{
    VidSetAttr(lpte, EmPhysAttr(lpte, attr));
    lpte->_vcurattr = attr & CA_ATTRMASK;
}

namespace {

// Gives table entry l the colour byte `value` (-1: the start-up or the
// configured colour) without realising it.
PHATTR SetEntryColour(LPTE lpte, int l, int value, int permanent)
{
    PHATTR colour;
    if (value == -1) {
        colour = permanent ? gstartupCAT[l].color : lpte->userCAT[l].color;
    } else {
        colour = (static_cast<PHATTR>(value) & 0xFFu) << 24;
    }
    lpte->inuseCAT[l].color = colour;
    if (permanent) lpte->userCAT[l].color = colour;
    return colour;
}

// The current attribute takes the colour its entry now has.
void RecolourCurrent(LPTE lpte, PHATTR colour)
{
    lpte->_vcurattr = (lpte->_vcurattr & ~CA_COLOR) | (colour & CA_COLOR);
    EmSetColorAndAttr(lpte, lpte->_vcurattr);
}

}  // namespace

int _EmMapColor(LPTE lpte, CHATTR attr, int value, int permanent)
{
    int l = CA_CATINDEX(attr);
    PHATTR colour = SetEntryColour(lpte, l, value, permanent);
    if (CA_CATINDEX(lpte->_vcurattr) == l) RecolourCurrent(lpte, colour);
    return 0;
}

int EmMapColor(LPTE lpte, CHATTR attr, int value, int permanent)
{
    if (lpte->m_bIgnoreHostColor) return lpte->m_bIgnoreHostColor;
    return _EmMapColor(lpte, attr, value, permanent);
}

int EmMapColors(LPTE lpte, const int values[16], int permanent)
{
    if (lpte->m_bIgnoreHostColor) return lpte->m_bIgnoreHostColor;
    for (int l = 0; l < 16; l++) SetEntryColour(lpte, l, values[l], permanent);
    RecolourCurrent(lpte, lpte->inuseCAT[CA_CATINDEX(lpte->_vcurattr)].color);
    return 0;
}

void EmCopyColorMap(CAT* dst, const CAT* src)
{
    for (int i = 0; i < 16; i++) dst[i] = src[i];
}

void EmResetColorMap(LPTE lpte) { EmCopyColorMap(lpte->inuseCAT, lpte->userCAT); }

void PhysMapColor(LPTE lpte, int index, COLORREF colour) { vidset_physcolor(lpte, index, colour); }

void attroff(LPTE lpte, EMSAVE* save)
{
    save->emsavattr = lpte->_vcurattr;
    save->emsavdim = static_cast<int32_t>(lpte->_dimattr);
    save->emsavprot = lpte->_protect;
    save->emsavgraph = lpte->_vcharset;
    save->emsavins = lpte->_vinsmode;
    lpte->_dimattr = 0;
    lpte->_protect = 0;
    lpte->_vcharset = 0;
    lpte->_vinsmode = 0;
    CHATTR plain = EmGetDefaultAttr(lpte);
    if (lpte->_vcurattr != plain) EmSetAttr(lpte, plain);
}

void attron(LPTE lpte, EMSAVE* save)
{
    lpte->_dimattr = static_cast<CHATTR>(save->emsavdim);
    lpte->_protect = save->emsavprot;
    lpte->_vcharset = save->emsavgraph;
    lpte->_vinsmode = save->emsavins;
    if (save->emsavattr != lpte->_vcurattr) EmSetAttr(lpte, save->emsavattr);
}
