// TTY: a glass teletype. Only BS, HT, LF and CR move the cursor and BEL
// rings; every other control (DEL too) is ignored, as a dumb terminal
// ignores what it does not know. It answers to the name "tty" and calls
// itself "dumb": a host must not expect the cursor addressing of any
// real terminal type from it.

#include "tty.h"

#include <strings.h>

#include "em.h"
#include "teedit.h"
#include "teout.h"
#include "tesb.h"
#include "lstr.h"
#include "vid/vid.h"

const TEPROC ttyproc = {ttyemout, ttyemkey, ttyemblk, ttyeminit, nullptr};

namespace {

// The screen TTY writes on: the emulated lines and columns, without a
// status line.
int TtyLines(LPTE lpte) { return lpte->vlines < lpte->Lines ? lpte->vlines : lpte->Lines; }
int TtyCols(LPTE lpte) { return lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax; }

// Whatever a resize or another emulation left behind, the cursor the TTY
// writes at is inside the screen.
void TtyClampCursor(LPTE lpte)
{
    int lines = TtyLines(lpte), cols = TtyCols(lpte);
    if (lpte->vdestline < 0) lpte->vdestline = 0;
    if (lpte->vdestline >= lines) lpte->vdestline = lines - 1;
    if (lpte->vdestcol < 0) lpte->vdestcol = 0;
    if (lpte->vdestcol >= cols) lpte->vdestcol = cols - 1;
}

void TtyBackspace(LPTE lpte)
{
    if (lpte->vdestcol == 0) return;
    lpte->vdestcol--;
    VidOutChar(lpte, 8);
    // A destructive backspace rubs the character out on the display only;
    // the buffer keeps it, as the paper of a teletype would.
    if (lpte->vdestbs) {
        VidOutChar(lpte, ' ');
        VidOutChar(lpte, 8);
    }
}

// Tab stops every eight columns, as a teletype's. A tab near the right
// margin stops at the last column instead of running past the line.
void TtyTab(LPTE lpte)
{
    int last = TtyCols(lpte) - 1;
    int stop = (lpte->vdestcol / 8 + 1) * 8;
    if (stop > last) stop = last;
    CHATTR blank = lpte->_vcurattr | 0x20;
    LPCHATTR cells = lpte->_vscreen[lpte->vdestline];
    while (lpte->vdestcol < stop) {
        cells[lpte->vdestcol] = blank;
        if (lpte->vtabex) EmOutChar(lpte, blank);
        lpte->vdestcol++;
    }
    if (!lpte->vtabex) VidOutChar(lpte, 9);
}

void TtyPrintable(LPTE lpte, int byte)
{
    int lines = TtyLines(lpte), cols = TtyCols(lpte);
    if (lpte->pdisptab && *lpte->pdisptab) byte = (*lpte->pdisptab)[byte & 0xFF];
    CHATTR cell = static_cast<CHATTR>(byte & 0xFF) | lpte->_vcurattr;
    // Without scrolling, the bottom-right cell stays as it is: the cursor
    // leaves it for the top line.
    bool bottomright = lpte->vdestline == lines - 1 && lpte->vdestcol == cols - 1;
    if (!(bottomright && lpte->_vnoscroll)) {
        EmOutChar(lpte, cell);
        lpte->_vscreen[lpte->vdestline][lpte->vdestcol] = cell;
    }
    if (++lpte->vdestcol >= cols) dowrap(lpte, 0);
}

}  // namespace

void ttyemout(LPTE lpte, int byte)
{
    byte &= 0xFF;
    TtyClampCursor(lpte);
    switch (byte) {
    case 0x08:  // BS
        TtyBackspace(lpte);
        break;
    case 0x09:  // HT
        TtyTab(lpte);
        break;
    case 0x0A:  // LF: down one line, scrolling (or wrapping round) at the bottom
        dowrap(lpte, 1);
        break;
    case 0x0D:  // CR
        lpte->vdestcol = 0;
        VidOutChar(lpte, 13);
        break;
    case 0x07:  // BEL
        vbell(lpte);
        break;
    default:
        // Any other control, escape sequences' ESC included, is dropped;
        // what follows it is plain text.
        if (byte >= 0x20 && byte != 0x7F) TtyPrintable(lpte, byte);
        break;
    }
}

const char* ttyemkey(LPTE lpte, int key)
{
    switch (key) {
    case TCS_BACKSPACE: return "\b";
    case TCS_CBACKSPACE: return "\x7f";
    case TCS_KPSLASH: return "/";
    case TCS_KPPLUS: return defkey(lpte, TCS_KPENTER);
    case TCS_KPSTAR: return defkey(lpte, TCS_KPCOMMA);
    default: return defkey(lpte, key);
    }
}

void ttyemblk(LPTE, int) {}

int ttyeminit(LPTE lpte, const char* name)
{
    if (name) {
        if (strcasecmp(name, "tty") != 0) return -1;
        lsetstr(&lpte->_telname, "dumb");
        lpte->_vemode = 0x1;
        lpte->teflags = 0x00;
    }
    lpte->_prformfd = 0;
    lpte->GetCharSet = nullptr;
    lpte->GetTCSChar = nullptr;
    return 0;
}
