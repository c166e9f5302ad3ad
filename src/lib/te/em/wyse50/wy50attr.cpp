// Embedded attributes, character sets and the status line of the Wyse 50
// family.
//
// An attribute cell is a protected blank that carries logical attributes;
// every cell after it, up to the next attribute cell, shows in them. The
// cells store the attribute they show, so placing or removing an attribute
// cell re-attributes the cells it governs, and the lines they are on are
// drawn again.

#include "wyse50.h"

#include "em.h"
#include "tcs.h"
#include "te/teout.h"
#include "te/tesb.h"
#include "vid/vid.h"

namespace {

// Graphics characters (set 1) by the low four bits of the byte, as TCS
// codes (TCS 512 + n is code page 437 character n).
// The TeleVideo 925/950 table's first entry has no line-drawing piece of
// its own and shows a blank.
constexpr int kTviGraphics[16] = {544, 704, 730, 703, 729, 704, 730, 703, 729, 709, 691, 708, 692, 707, 706, 705};
// Wyse 50 and TeleVideo 912, for the bytes 0x30-0x3F only.
constexpr int kWyseGraphics[16] = {706, 704, 730, 703, 707, 729, 691, 731, 709, 692, 708, 688, 717, 705, 698, 688};
constexpr int kBlank = TCS_CHAR_FIRST + 0x20;

}  // namespace

void wy50spread(LPTE lpte, int line, int col, CHATTR attr)
{
    attr &= CA_ATTRMASK & ~(CA_PROTECT | CA_EMBEDDED | CA_SELPROT);
    bool onstatus = line >= lpte->vlines;
    int last = !onstatus && !wy_is60(lpte) && wy_is(lpte, VE_WYSE50) && !lpte->vstatus ? lpte->vlines - 1 : line;
    int l = line;
    for (; l <= last; l++, col = 0) {
        CHATTR* cells = lpte->_vscreen[l];
        bool stop = false;
        for (int c = col; c < lpte->vcols; c++) {
            if (cells[c] & CA_EMBEDDED) {
                stop = true;
                break;
            }
            cells[c] = (cells[c] & (CA_CHAR | CA_PROTECT | CA_SELPROT)) | attr;
        }
        if (stop) break;
    }
    _vredraw(lpte, line, 0, l > last ? last : l, lpte->vcols, 0);
}

int wy_hostcp(LPTE lpte, int byte)
{
    byte &= 0xFF;
    if (!lpte->EmCPtoTCS) return byte < 32 ? byte : TCS_CHAR_FIRST + byte;
    return lpte->EmCPtoTCS[byte];
}

CHATTR tvcalcattr(int code)
{
    if (code & 0x01) return CA_INVISIBLE;
    CHATTR a = 0;
    if (code & 0x02) a |= CA_BLINK;
    if (code & 0x04) a |= CA_REVERSE;
    if (code & 0x08) a |= CA_UNDERLINE;
    if (code & 0x40) a |= CA_BOLD;
    return a;
}

void wy50setattr(LPTE lpte, CHATTR attr)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    wy50spread(lpte, line, col, attr);
    wy_checkwrap(lpte, col, line);
}

void vset925(LPTE lpte, CHATTR attr, bool remove)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    CHATTR c = *wy_cell(lpte, line, col);
    attr &= WY_VISUAL;
    CHATTR b;
    if (remove) b = (c & WY_VISUAL) & ~attr;
    else if (wy_is(lpte, VE_TVI912) && (c & CA_EMBEDDED)) b = (c & WY_VISUAL) | attr;  // the 912's attributes add up
    else b = attr;
    b |= c & (CA_COLOR | CA_PROTECT | CA_SELPROT);
    *wy_cell(lpte, line, col) = b | CA_EMBEDDED | CA_PROTECT | 0x20;
    EmOutChar(lpte, *wy_cell(lpte, line, col));
    lpte->vdestcol = col + 1;
    if ((b & WY_VISUAL) != (c & WY_VISUAL)) {
        wy50setattr(lpte, b);
        return;
    }
    wy_checkwrap(lpte, col + 1, line);
}

int Wyse50GetCharSet(LPTE lpte, int c)
{
    if (c & CA_TCS) return c;
    if (lpte->pdisptab && *lpte->pdisptab) c = (*lpte->pdisptab)[c & 0xFF];
    int set = lpte->_vcharset;
    if (set == wy_family(lpte)->oneshot) {
        set = 1;
        lpte->_vcharset = 0;
    }
    return (c & 0xFF) | ((set & 0xF) << 8);
}

CHATTR wy_char(LPTE lpte, int c, CHATTR mode)
{
    if (mode & CA_TCS) return (static_cast<CHATTR>(c) & CA_CHAR) | CA_TCS;
    return static_cast<CHATTR>(Wyse50GetCharSet(lpte, c)) & CA_CHAR;
}

int Wyse50GetTCSChar(LPTE lpte, int c)
{
    int byte = c & 0xFF;
    if (((c >> 8) & 0xF) == 0) return wy_hostcp(lpte, byte);
    if (wy_is(lpte, VE_TVI9X5)) return kTviGraphics[byte & 0xF];
    if (wy_is(lpte, VE_ADM1)) return wy_hostcp(lpte, byte | 0x80);
    return byte >= 0x30 && byte <= 0x3F ? kWyseGraphics[byte & 0xF] : kBlank;
}

// Graphics characters of the Wyse 60 (set 1) follow the Wyse 50 table.
int wy_graphics(int byte) { return byte >= 0x30 && byte <= 0x3F ? kWyseGraphics[byte & 0xF] : kBlank; }

// ---------------------------------------------------------------------------
// Status line

bool wy50instatus(LPTE lpte) { return wy_onstatus(lpte) || lpte->_nostatus; }

void wy50statbegin(LPTE lpte, int column, int length)
{
    if (lpte->vstatus) {
        vidstatline(lpte, 1, column);
    } else {
        lpte->_nostatus = vidstatline(lpte, 0, 0);
        if (!lpte->_nostatus) {
            // A new status line starts with a plain attribute cell.
            vidstatline(lpte, 1, 0);
            vset925(lpte, 0);
            lpte->vdestcol = column;
            cgoto(lpte);
        }
    }
    lpte->_vtmpint = length;
}

void wy50resetstat(LPTE lpte)
{
    if (lpte->_nostatus) {
        lpte->_nostatus = 0;
        return;
    }
    vidstatline(lpte, 2, 0);
}
