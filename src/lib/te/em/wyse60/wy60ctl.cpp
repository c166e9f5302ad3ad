// Wyse 60: character banks and sets, boxes and rectangles, screen
// lengths, cursor address with page, personality.

#include "wyse60.h"

#include "em.h"
#include "tcs.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "vid/vid.h"

namespace {

// The second TCS page of a bank (set 4): TCS 0x280 + byte, the code page
// 437 graphics.
constexpr int kSecondPage = 4;

// Box pieces (TCS 512 + code page 437 character).
constexpr int kHoriz = 708, kVert = 691, kTopLeft = 730, kBottomLeft = 704, kTopRight = 703, kBottomRight = 729;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Each piece is placed by moving the cursor to its cell first, so the cursor ends up on the last
// piece drawn and the caller must put it back, as tvbox does.
void PutTCS(LPTE lpte, int line, int col, int tcs)
{
    cpos(lpte, line, col);
    wy60tvout(lpte, tcs, CA_TCS);
}

// A single row (top equal to bottom) gets only a horizontal run and a single column only a
// vertical run. A single cell gets one horizontal piece, because the first test also holds when
// there are no rows.
void DrawBox(LPTE lpte, int top, int left, int bottom, int right)
{
    bool rows = bottom > top, cols = right > left;
    if (cols || !rows) {
        for (int c = left; c <= right; c++) {
            PutTCS(lpte, top, c, kHoriz);
            if (rows) PutTCS(lpte, bottom, c, kHoriz);
        }
    }
    if (rows) {
        for (int l = top; l <= bottom; l++) {
            PutTCS(lpte, l, left, kVert);
            if (cols) PutTCS(lpte, l, right, kVert);
        }
    }
    // Corners go in last so they overwrite the horizontal and vertical pieces already placed at
    // the four ends.
    if (rows && cols) {
        PutTCS(lpte, top, left, kTopLeft);
        PutTCS(lpte, bottom, left, kBottomLeft);
        PutTCS(lpte, top, right, kTopRight);
        PutTCS(lpte, bottom, right, kBottomRight);
    }
}

void FillRect(LPTE lpte, int top, int left, int bottom, int right, int fill, bool skipprotected)
{
    // The cell is built once from the current attribute, the protect attribute and the fill byte;
    // a fill of 0 gives a space.
    CHATTR cell = lpte->_vcurattr | lpte->_dimattr | static_cast<CHATTR>(fill ? fill & 0xFF : 0x20);
    for (int l = top; l <= bottom; l++) {
        for (int c = left; c <= right; c++) {
            if (skipprotected && wy_protected(lpte, l, c)) continue;
            *wy_cell(lpte, l, c) = cell;
        }
    }
    // Cells are stored straight into the screen, so the whole rectangle is redrawn once at the
    // end.
    _vredraw(lpte, top, left, bottom, right, 0);
}

}  // namespace

// The low byte is the character and bits 8 to 11 the set. For example, 0x441 is set 4, byte 0x41,
// giving 0x2C1.
int Wyse60GetTCSChar(LPTE lpte, int c)
{
    int byte = c & 0xFF;
    int set = (c >> 8) & 0xF;
    if (set == 0 || (byte & 0x80)) return wy_hostcp(lpte, byte);
    if (set == kSecondPage) return 0x280 + byte;
    return wy_graphics(byte);
}

void tvbox(LPTE lpte, int a, int b, int kind, int fill)
{
    // An argument byte below 32 is out of range and drops the request; so does a cursor on the
    // status line.
    if (a < 32 || b < 32 || wy_onstatus(lpte) || lpte->vlines < 1 || lpte->vcols < 1) return;
    a -= 32;
    b -= 32;
    int line = lpte->vdestline, col = lpte->vdestcol;
    int top, left, bottom, right;
    if (kind == 3) {
        top = line;
        left = col;
        right = Clamp(col + (a > 0 ? a : 1) - 1, 0, lpte->vcols - 1);
        bottom = Clamp(line + (b > 0 ? b : 1) - 1, 0, lpte->vlines - 1);
    } else {
        // Otherwise a is a line and b a column, clamped to the screen. That cell and the cursor
        // are opposite corners, sorted so top <= bottom and left <= right.
        int l = Clamp(a, 0, lpte->vlines - 1), c = Clamp(b, 0, lpte->vcols - 1);
        top = l < line ? l : line;
        bottom = l < line ? line : l;
        left = c < col ? c : col;
        right = c < col ? col : c;
    }
    WyModes modes;
    wy_savmodes(lpte, &modes);
    if (kind == 0 || kind == 3) {
        DrawBox(lpte, top, left, bottom, right);
    } else {
        FillRect(lpte, top, left, bottom, right, fill, kind == 1 && lpte->_protect);
    }
    // The saved modes and the starting cursor are restored because drawing moves the cursor
    // through PutTCS.
    wy_restmodes(lpte, &modes);
    cpos(lpte, line, col);
}

void wy60bank(LPTE lpte, int selector, int bank)
{
    int index;
    // Bank bytes '0'-'3' and 0x40-'C' both give index 0-3; any other byte leaves the banks as they
    // are.
    if (bank >= '0' && bank <= '3') index = bank - '0';
    else if (bank >= 0x40 && bank <= 'C') index = bank - 0x40;
    else return;
    switch (selector) {
    case '?': lpte->_vbanks[index] = 0; break;
    case 'B': lpte->_vpribank = index; break;
    case 'C': lpte->_vsecbank = index; break;
    default: break;
    }
}

void wy60length(LPTE lpte, int selector)
{
    int lines, bits;
    switch (selector) {
    // The caps lock selectors return before any of the screen changes below.
    case '&': lpte->_vcapslock = 1; return;
    case '\'': lpte->_vcapslock = 0; return;
    case '(': lines = 24; bits = 0x002; break;
    case ')': lines = 25; bits = 0x001; break;
    case '*': lines = 42; bits = 0x100; break;
    case '+': lines = 43; bits = 0x200; break;
    default: return;
    }
    // The status line is left first so the line count changes while the cursor is on the screen.
    if (wy_onstatus(lpte)) wy60resetstat(lpte);
    lpte->teflags = (lpte->teflags & ~(TF_LINES | TF_ALTLINES)) | bits;
    setvlines(lpte, lines);
    cpos(lpte, 0, 0);
}

void wy60personality(LPTE lpte, int selector)
{
    switch (selector) {
    case ' ': lpte->_venhanced = 0; break;
    case '!': lpte->_venhanced = 1; break;
    case '2': lpte->_appkey = 0; break;
    case '3': lpte->_appkey = 1; break;
    // The terminal records the personality asked for; the installed
    // emulation stays in force.
    case '"': lpte->emode = 14; lpte->tereload = 1; break;
    // The 25-line screen picks emode 11, any other length 10.
    case '4': lpte->emode = lpte->vlines == 25 ? 11 : 10; lpte->tereload = 1; break;
    case '5': lpte->emode = 12; lpte->tereload = 1; break;
    default: break;
    }
}

void wy60page(LPTE lpte, int byte)
{
    if (byte == 'B') selprev(lpte);
    else if (byte == 'C') selnext(lpte);
    else selpage(lpte, (byte & 7) == 7 ? 1 : byte & 7, 1);
}

void wy60pageaddr(LPTE lpte, int page, int line, int column)
{
    if (wy_onstatus(lpte)) return;
    // The page changes even when the line and column bytes are below 32; such a byte leaves that
    // coordinate where it is.
    selpage(lpte, (page & 7) == 7 ? 1 : page & 7, 1);
    if (line >= 32 && lpte->vlines > 0) {
        // Lines past the screen count again from the top, 32 at a time
        // (cpos keeps what is left on the screen).
        int l = line - 32;
        while (l >= lpte->vlines) l -= 32;
        // With 24 lines, a line byte of 82 gives 50, then 18.
        cpos(lpte, l, lpte->vdestcol);
    }
    // A column past the right edge lands on the last column.
    if (column >= 32) cpos(lpte, lpte->vdestline, column - 32 < lpte->vcols ? column - 32 : lpte->vcols - 1);
}
