// IBM 3101/3151: terminal types, init, the byte entry, controls, DLE
// sequences, the print controller, writing a character and the character
// sets.

#include <strings.h>

#include "ibm31.h"

#include "em.h"
#include "lstr.h"
#include "pgl.h"
#include "tcs.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "vid/vid.h"
#include "wyse50/wyse50.h"

size_t ib31emwrite(LPTE lpte, const unsigned char* bytes, size_t count);

const TEPROC ib31proc = {ib31emout, ib31emkey, ib31emblk, ib31eminit, ib31emwrite};

namespace {

struct IbType {
    const char* name;
    int32_t vemode;
    int32_t flags;
};

const IbType kTypes[] = {
    {"ibm3101", IB_3101, 0x0A},
    {"ibm3151", IB_3151, 0x0A},
    {"ibm3151-25", IB_3151_25, 0x09},
};

// The 3151 graphics set: "<" ">" "=" "?" and "j" to "~" as TCS codes (the
// line-drawing pieces are the VT100 special graphics codes).
constexpr int kGraphics[25] = {528, 529, 542, 543, 729, 703, 730, 704, 709, 766, 766, 708, 534,
                               534, 707, 692, 705, 706, 691, 544, 703, 729, 704, 730, 766};
constexpr int kBlank = TCS_CHAR_FIRST + 0x20;

int IbmGetCharSet(LPTE lpte, int c)
{
    if (c & CA_TCS) return c;
    if (lpte->pdisptab && *lpte->pdisptab) c = (*lpte->pdisptab)[c & 0xFF];
    return (c & 0xFF) | ((lpte->vt.GL & 0xF) << 8);
}

int IbmGetTCSChar(LPTE lpte, int c)
{
    int byte = c & 0xFF;
    if (ib_is3101(lpte)) return wy_hostcp(lpte, byte & 0x7F);
    if (((c >> 8) & 0xF) == 0) return wy_hostcp(lpte, byte);
    int c7 = byte & 0x7F;
    if (c7 >= 0x6A && c7 <= 0x7E) return kGraphics[c7 - 0x66];
    if (c7 >= 0x60 && c7 <= 0x69) return TCS_CHAR_FIRST + c7 - 0x30;  // the digits again
    if (c7 >= 0x3C && c7 <= 0x3F) return kGraphics[c7 - 0x3C];
    if (c7 >= '0' && c7 <= '9') return TCS_CHAR_FIRST + c7;
    return kBlank;
}

// ---------------------------------------------------------------------------
// Printing (3151): DLE DC2 starts the print controller, DLE DC4 ends it.

bool Printing(LPTE lpte) { return !ib_is3101(lpte) && (prcurstate(lpte) & (PR_PRINTING | 2)) != 0; }

// 0 when the byte went to the printer only.
int Print(LPTE lpte, int byte)
{
    switch (byte) {
    case IB_DLE:
        lpte->_pstate = 1;
        break;
    case IB_DC4:
        if (lpte->_pstate != 1) {
            tprint(lpte, byte);
            break;
        }
        lpte->_emstate = lpte->_emstate == IS_TRANSDLE ? IS_TRANSPARENT : IS_GROUND;
        lpte->_pstate = 0;
        setprint(lpte, PR_OPEN);
        return 0;
    case IB_DC1: case IB_DC3:
        return 0;
    default:
        lpte->_pstate = 0;
        tprint(lpte, byte);
        break;
    }
    return prcurstate(lpte) & 2;
}

// ---------------------------------------------------------------------------
// DLE sequences and transparent display

// What transparent display shows is stored like any character: the window
// is drawn from the screen buffer, so a glyph left out of it would vanish at
// the next repaint and copies and prints would disagree with the window.
void Transparent(LPTE lpte, int byte)
{
    if (byte == IB_DLE) {
        lpte->_emstate = IS_TRANSDLE;
        return;
    }
    ib_write(lpte, byte);
}

void TransparentDle(LPTE lpte, int byte)
{
    lpte->_emstate = IS_TRANSPARENT;
    switch (byte) {
    case IB_DLE: ib_write(lpte, byte); break;
    case IB_ETX: lpte->_emstate = IS_GROUND; break;
    case IB_DC2: if (!ib_is3101(lpte)) setprint(lpte, PR_PRINTING); break;
    default: break;
    }
}

void Dle(LPTE lpte, int byte)
{
    lpte->_emstate = IS_GROUND;
    if (byte == IB_STX) lpte->_emstate = IS_TRANSPARENT;
    else if (byte == IB_DC2 && !ib_is3101(lpte)) setprint(lpte, PR_PRINTING);
}

// ---------------------------------------------------------------------------
// Controls

void LineFeed(LPTE lpte)
{
    if (ib_onstatus(lpte)) return;
    newline(lpte);
    if (lpte->_protect) ib_protmove(lpte, 1);
}

void CarriageReturn(LPTE lpte)
{
    lpte->vdestcol = 0;
    if (lpte->addlf && !ib_onstatus(lpte)) newline(lpte);
    cgoto(lpte);
    if (lpte->_protect) ib_protmove(lpte, 1);
}

void Control(LPTE lpte, int byte)
{
    switch (byte) {
    case IB_BEL: vbell(lpte); break;
    case IB_BS: ib_escape(lpte, IS_ESC, 'D'); break;
    case IB_HT:
        if (ib_fieldmode(lpte)) ib_protmove(lpte, 3);
        else ib_dotabs(lpte, false);
        break;
    case IB_LF: case IB_VT: case IB_FF: LineFeed(lpte); break;
    case IB_CR: CarriageReturn(lpte); break;
    case IB_SO: if (lpte->_vmaskpar) lpte->vt.GL = lpte->vt.CharSet[0]; break;
    case IB_SI: if (lpte->_vmaskpar) lpte->vt.GL = lpte->vt.CharSet[1]; break;
    case IB_DLE: lpte->_emstate = IS_DLE; break;
    case IB_SUB: ib_write(lpte, '?'); break;
    case IB_ESC: lpte->_emstate = IS_ESC; break;
    default: break;
    }
}

void Byte(LPTE lpte, int byte)
{
    int state = lpte->_emstate;
    switch (state) {
    case IS_GROUND:
        if (byte >= 0x20) ib_write(lpte, byte);
        else Control(lpte, byte);
        return;
    case IS_DLE: Dle(lpte, byte); return;
    case IS_TRANSPARENT: Transparent(lpte, byte); return;
    case IS_TRANSDLE: TransparentDle(lpte, byte); return;
    default:
        lpte->_emstate = IS_GROUND;
        ib_escape(lpte, state, byte);
        return;
    }
}

}  // namespace

bool ib_onstatus(LPTE lpte) { return lpte->vstatus && lpte->vdestline >= lpte->vlines; }

int ib31eminit(LPTE lpte, const char* name)
{
    if (name) {
        const IbType* type = nullptr;
        for (const IbType& t : kTypes) {
            if (strcasecmp(t.name, name) == 0) type = &t;
        }
        if (!type) return -1;
        lpte->_vemode = type->vemode;
        lsetstr(&lpte->_telname, type->name);
        lpte->teflags = type->flags;
    }
    lpte->_prformfd = 0;
    lpte->_vtmpint = 0;
    lpte->_ostate = 0;
    lpte->_ibmode = 0;
    lpte->_marky = IB_NOMARK;
    lpte->_vbufline = -1;
    lpte->_vtmpattr = 0;
    lpte->GetCharSet = IbmGetCharSet;
    lpte->GetTCSChar = IbmGetTCSChar;
    lpte->vt.CharSet[0] = 0;
    lpte->vt.CharSet[1] = 1;
    lpte->vt.GL = 0;
    if (lpte->sblockmode) {
        lpte->_blokmode = 1;
        lpte->_vnoscroll = 1;
        lpte->_protect = 1;
    }
    return 0;
}

void ib31emout(LPTE lpte, int byte)
{
    if (!lpte->_blokmode) {
        if (lpte->_vmaskpar) {
            byte &= 0x7F;
        } else {
            byte &= 0xFF;
            lpte->vt.GL = lpte->vt.CharSet[(byte & 0x80) ? 1 : 0];
        }
    } else {
        byte &= 0xFF;
    }
    if (Printing(lpte) && !Print(lpte, byte)) return;
    bool buffered = lpte->_vtmpint != 0;
    if (buffered) ib_curorbuf(lpte, true);
    Byte(lpte, byte);
    if (lpte->_ostate) {
        lpte->_ostate = 0;
        return;
    }
    if (buffered && lpte->_vtmpint) ib_curorbuf(lpte, false);
}

namespace {

// The cursor after writing the cell at `col`: on to the next column, at the
// end of the line the wrap, or the cursor stays on the last column.
void Advance(LPTE lpte, int col)
{
    if (col + 1 < lpte->vcols) {
        lpte->vdestcol = col + 1;
        cgoto(lpte);
    } else if (lpte->_AMon && !ib_onstatus(lpte)) {
        dowrap(lpte, 0);
    } else {
        lpte->vdestcol = lpte->vcols - 1;
        cgoto(lpte);
    }
}

// Plain text in bulk: the run of bytes 0x20-0x7E at the start of `bytes`
// that fits on the cursor line, stored as ib_write would store it byte by
// byte. 0 when the state asks for the careful road (a sequence, the buffer
// address, printing, the message line, or an attribute cell or in protect
// mode a protected cell in the way).
size_t WriteRun(LPTE lpte, const unsigned char* bytes, size_t count)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (lpte->_emstate || lpte->_vtmpint || Printing(lpte) || ib_onstatus(lpte)) return 0;
    if (line < 0 || line >= lpte->vlines || col < 0 || col >= lpte->vcols) return 0;
    if (lpte->pdisptab && *lpte->pdisptab) return 0;
    if (!lpte->_blokmode && !lpte->_vmaskpar) lpte->vt.GL = lpte->vt.CharSet[0];
    CHATTR set = static_cast<CHATTR>(lpte->vt.GL & 0xF) << 8;
    bool field = lpte->_vtmpattr == IB_FIELDATTR;
    CHATTR attr = field ? 0 : ib_colored(lpte, lpte->_vtmpattr);
    CHATTR* cells = lpte->_vscreen[line];
    size_t room = static_cast<size_t>(lpte->vcols - col);
    size_t n = 0;
    for (; n < count && n < room; n++) {
        unsigned char b = bytes[n];
        CHATTR* c = &cells[col + n];
        if (b < 0x20 || b > 0x7E || (*c & CA_EMBEDDED) || (lpte->_protect && (*c & CA_PROTECT))) break;
        CHATTR a = field ? *c & CA_ATTRMASK & ~(CA_PROTECT | CA_EMBEDDED) : attr;
        *c = a | set | b | (*c & CA_PROTECT);
    }
    if (n == 0) return 0;
    vidOutCells(lpte, static_cast<int>(n));
    Advance(lpte, col + static_cast<int>(n) - 1);
    return n;
}

}  // namespace

size_t ib31emwrite(LPTE lpte, const unsigned char* bytes, size_t count)
{
    if (size_t n = WriteRun(lpte, bytes, count)) return n;
    ib31emout(lpte, bytes[0]);
    return 1;
}

void ib_write(LPTE lpte, int byte)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    if (line < 0 || line >= vscrlines(lpte) || col < 0 || col >= lpte->vcols) return;
    bool status = ib_onstatus(lpte);
    if (lpte->_protect && !status && wy_protected(lpte, line, col)) {
        ib_protmove(lpte, 1);
        line = lpte->vdestline;
        col = lpte->vdestcol;
        if (wy_protected(lpte, line, col)) {
            vbell(lpte);
            return;
        }
    }
    CHATTR ch = static_cast<CHATTR>(lpte->GetCharSet(lpte, byte)) & CA_CHAR;
    CHATTR* cell = wy_cell(lpte, line, col);
    if ((*cell & CA_EMBEDDED) && !status) {
        // The character takes the attribute cell's place: the field before
        // it now runs on over the cells it governed.
        *cell &= ~CA_EMBEDDED;
        ib_updateattr(lpte, ib_prevcell(lpte, line, col) & WY_VISUAL, true);
    }
    CHATTR attr = lpte->_vtmpattr == IB_FIELDATTR ? *cell & CA_ATTRMASK & ~(CA_PROTECT | CA_EMBEDDED)
                                                  : ib_colored(lpte, lpte->_vtmpattr);
    *cell = attr | ch | (*cell & CA_PROTECT);
    EmOutChar(lpte, *cell);
    Advance(lpte, col);
}
