// The display side of received bytes: the display cursor, the caret and
// the physical attribute in force.
//
// Nothing here draws. Output only moves the display cursor and records the
// damage (vidint.h); the end of a batch paints it (vidsync).
#include <cstring>

#include "em.h"
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

int lastColumn(LPTE lpte)
{
    // Clamps the column count to TE_MAXCOLS and returns its last index, so 80 columns give 79 and
    // a screen of one or no columns gives 0.
    int cols = lpte->Cols < TE_MAXCOLS ? lpte->Cols : TE_MAXCOLS;
    return cols > 1 ? cols - 1 : 0;
}

int nextTab(LPTE lpte, int x)
{
    // Tab stops sit every 8 columns and never pass the last column: x=5 gives 8, x=8 gives 16, and
    // x=75 on 80 columns gives 80, clamped to 79.
    int t = (x / 8 + 1) * 8;
    int last = lastColumn(lpte);
    return t < last ? t : last;
}

COLORREF palette(int index)
{
    // Only the low four bits choose the entry, so any index stays inside the 16-entry table.
    return RGBMap[index & 15];
}

} // namespace

void VidInit(LPTE lpte, PGL_HWND hwnd)
{
    if (!lpte)
        return;
    lpte->hwnd = hwnd;
    lpte->hDC = nullptr;
    if (hwnd)
        lpte->pgl = hwnd->pgl;
    lpte->fColor = palette(0);
    lpte->bColor = palette(7);
    // Brush and pen from an earlier init are deleted before new ones are made in the current
    // colours.
    if (lpte->hbr)
        PGL_DeleteObject(lpte->hbr);
    if (lpte->hpen)
        PGL_DeleteObject(lpte->hpen);
    lpte->hbr = PGL_CreateSolidBrush(lpte->bColor);
    lpte->hpen = PGL_CreatePen(0, 1, lpte->fColor);
    if (!lpte->keyq.q_buf)
        qinit(&lpte->keyq, TE_KEYQSIZE);
    // Margins are set only when all four are zero, so offsets already given are kept.
    if (lpte->offset.left == 0 && lpte->offset.right == 0 && lpte->offset.top == 0 && lpte->offset.bottom == 0)
        lpte->offset = PGL_RECT{2, 5, 2, 5};
    lpte->nCurLineAttr = 0;
    // -1 is no line attribute, so the next VidLineAttr call is never skipped as unchanged.
    lpte->nLastLineAttr = -1;
    // With no font selected, the next vidRealise calls vidDetermineFont before painting, which
    // fixes the cell size.
    lpte->nCurFont = VID_NO_FONT;
    lpte->hCurFont = nullptr;
    // All ones matches no attribute, so the first VidSetAttr always sets the colours through
    // PhysSetColor.
    lpte->lastattr = 0xFFFFFFFFu;
    lpte->physcolor = 0;
    lpte->physattr = 0;
    lpte->xCharOrg = 8;
    lpte->xChar = 8;
    lpte->yChar = 13;
    lpte->recalc = 1;
    lpte->tCaret = VID_CARET_UNDERLINE_BLINK;
    lpte->lCaret = VID_CARET_UNDERLINE_BLINK;
    lpte->vCaret = 1;
    lpte->bCaret = VID_BLINK_MS;
    lpte->cursoron = 0;
    lpte->jumpscroll = 10;
    lpte->jumplines = 0;
    lpte->jumpsawcr = 0;
    lpte->ttptr = lpte->ttbuf;
    for (int32_t& s : lpte->nSpacing)
        s = lpte->xChar;
    int w = 0, h = 0;
    vidTextArea(lpte, &w, &h);
    // Fields run top, left, bottom, right, so the window rectangle spans the text area from the
    // origin.
    lpte->WndRect = PGL_RECT{0, 0, h, w};
    lpte->vdrect = lpte->WndRect;
    // Set last: every output routine here does nothing while outflag is 0.
    lpte->outflag = 1;
}

void VidOutChar(LPTE lpte, int code)
{
    // A code whose low 16 bits are zero draws nothing; controls are matched on the low 11 bits,
    // and any other code moves on one cell.
    if (!(code & 0xFFFF) || !lpte->outflag)
        return;
    switch (code & 0x7FF) {
    case 7:
        PGL_MessageBeep(0);
        return;
    case 8:
        lpte->xnwrap = 0;
        if (lpte->xPOS > 0)
            --lpte->xPOS;
        lpte->recalc = 1;
        return;
    case 9:
        lpte->xPOS = nextTab(lpte, lpte->xPOS);
        lpte->recalc = 1;
        return;
    case 10:
        lpte->xnwrap = 0;
        vidNewLine(lpte);
        return;
    case 13:
        lpte->xnwrap = 0;
        lpte->xPOS = 0;
        lpte->recalc = 1;
        return;
    case 127:
        return;
    }
    vidOutCells(lpte, 1);
}

void vidOutCells(LPTE lpte, int count)
{
    if (!lpte->outflag)
        return;
    while (count > 0) {
        // A wrap the display still owes is carried out first, so the cells
        // land on the line they belong to.
        if (lpte->xnwrap) {
            lpte->xnwrap = 0;
            lpte->xPOS = 0;
            vidNewLine(lpte);
        }
        vidMarkLine(lpte, lpte->yPOS);
        int room = lpte->Cols - lpte->xPOS;
        // When the cursor already stands at or past Cols, room is not positive and a step of 1
        // still ends the loop.
        int step = count < room ? count : (room > 0 ? room : 1);
        lpte->xPOS += step;
        count -= step;
        // Deferred wrap: with 80 columns, xPOS 78 and 5 cells, two cells reach column 80, the
        // cursor waits at 79 with xnwrap set, then the next pass wraps and ends at column 3 of the
        // next line.
        if (lpte->xPOS >= lpte->Cols) {
            lpte->xPOS = lastColumn(lpte);
            lpte->xnwrap = 1;
        }
    }
    lpte->recalc = 1;
}

void VidBell(LPTE lpte)
{
    VidOutChar(lpte, 7);
}

void vbell(LPTE lpte)
{
    VidBell(lpte);
}

void VidPos(LPTE lpte, int line, int column)
{
    if (!lpte->outflag)
        return;
    lpte->xnwrap = 0;
    // The line clamp covers all screen lines, status line included, and the cell width then
    // follows the new line's attribute.
    lpte->yPOS = teclamp(line, 0, vidScreenLines(lpte) - 1);
    lpte->xPOS = teclamp(column, 0, lastColumn(lpte));
    VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
    lpte->recalc = 1;
}

void vidNewLine(LPTE lpte)
{
    if (lpte->yPOS < lpte->vlines - 1) {
        lpte->yPOS = lpte->yPOS < 0 ? 0 : lpte->yPOS + 1;
        VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
    } else {
        // On the status line (or beyond) a line feed scrolls the screen
        // lines above it, never the status line itself.
        if (lpte->yPOS != lpte->vlines - 1) {
            lpte->yPOS = lpte->vlines - 1 > 0 ? lpte->vlines - 1 : 0;
            VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
        }
        if (lpte->outflag)
            vidDamageScroll(lpte, 0, lpte->vlines - 1, 1, true);
    }
    lpte->recalc = 1;
}

void ttflush(LPTE lpte)
{
    // Paints pending damage only; the caret stays where it was until vidsync.
    vidRealise(lpte);
}

void vidsync(LPTE lpte)
{
    if (!lpte->outflag)
        return;
    vidRealise(lpte);
    // Skips the caret work when it is shown, nothing moved it and its rectangle still matches
    // curloc, as set below.
    if (lpte->cursoron && !lpte->recalc && lpte->cursor.left == lpte->curloc.left &&
        lpte->cursor.top == lpte->curloc.top + lpte->yChar - 2)
        return;
    // curloc is in cell pixels without margins; the margins are added only for the caret position.
    lpte->curloc.left = lpte->xPOS * lpte->xChar;
    lpte->curloc.top = lpte->yPOS * lpte->yChar;
    lpte->recalc = 0;
    int x = lpte->curloc.left + lpte->offset.left;
    int y = lpte->curloc.top + lpte->offset.top;
    if (lpte->yCaret == 2)
        y = (lpte->yPOS + 1) * lpte->yChar - 2 + lpte->offset.top;
    if (lpte->hwnd)
        PGL_SetCaretPosEx(lpte->hwnd, x, y);
    lpte->cursor = lpte->curloc;
    lpte->cursor.top = lpte->curloc.top + lpte->yChar - 2;
    lpte->cursor.right = lpte->curloc.left + lpte->xChar;
    lpte->cursor.bottom = lpte->curloc.top + lpte->yChar;
    // The caret is shown only when turning on, when it is visible and when the window has the
    // focus.
    if (!lpte->cursoron && lpte->vCaret && vidHasFocus(lpte))
        PGL_ShowCaret(lpte->hwnd);
    lpte->cursoron = 1;
}

void cursoroff(LPTE lpte)
{
    if (!lpte->cursoron)
        return;
    if (lpte->vCaret && vidHasFocus(lpte))
        PGL_HideCaret(lpte->hwnd);
    // cursoron is cleared even without focus, so vidsync sets the caret up again.
    lpte->cursoron = 0;
}

void vidcurtype(LPTE lpte, int type, int)
{
    if (!lpte->outflag)
        return;
    cursoroff(lpte);
    if (type == -1 || type == VID_CARET_SHOW) {
        // Showing restores the last shape: tCaret while visible, else lCaret, then the blinking
        // underline when neither is in range.
        int t = lpte->vCaret ? lpte->tCaret : lpte->lCaret;
        if (t < VID_CARET_BLOCK_BLINK || t > VID_CARET_UNDERLINE)
            t = lpte->lCaret;
        if (t < VID_CARET_BLOCK_BLINK || t > VID_CARET_UNDERLINE)
            t = VID_CARET_UNDERLINE_BLINK;
        type = t;
    }
    if (type == VID_CARET_HIDDEN) {
        if (lpte->vCaret) {
            bool block = lpte->yCaret > 2;
            bool blinks = lpte->bCaret != VID_CARET_STEADY;
            // Hiding keeps the current shape in lCaret, derived from its geometry: taller than 2
            // pixels counts as a block, and a steady blink adds one.
            lpte->lCaret = static_cast<uint16_t>((block ? 1 : 3) + (blinks ? 0 : 1));
        }
        lpte->tCaret = VID_CARET_HIDDEN;
        lpte->vCaret = 0;
        return;
    }
    if (type < VID_CARET_BLOCK_BLINK || type > VID_CARET_UNDERLINE)
        return;
    bool block = type <= VID_CARET_BLOCK;
    bool blinks = type == VID_CARET_BLOCK_BLINK || type == VID_CARET_UNDERLINE_BLINK;
    lpte->xCaret = static_cast<uint16_t>(teclamp(lpte->xChar, 1, 0xFFFF));
    // Width is the cell width; height is the whole cell for a block and 2 pixels for an underline.
    lpte->yCaret = static_cast<uint16_t>(block ? teclamp(lpte->yChar, 1, 0xFFFF) : 2);
    lpte->bCaret = blinks ? VID_BLINK_MS : VID_CARET_STEADY;
    lpte->tCaret = lpte->lCaret = static_cast<uint16_t>(type);
    lpte->vCaret = 1;
    // Caret settings reach the window only with the focus.
    if (vidHasFocus(lpte)) {
        PGL_SetCaretBlinkTime(lpte->bCaret);
        PGL_CreateCaret(lpte->hwnd, nullptr, lpte->xCaret, lpte->yCaret);
    }
}

void VidSetAttr(LPTE lpte, PHATTR attr)
{
    if (!lpte->outflag || attr == lpte->lastattr)
        return;
    PHATTR colour = attr & CA_COLOR;
    // Colours are recomputed only when the colour bits change, or on the first call after VidInit.
    if (colour != lpte->physcolor || lpte->lastattr == 0xFFFFFFFFu) {
        PhysSetColor(lpte, attr);
        lpte->physcolor = colour;
    }
    lpte->physattr = attr & CA_ATTRMASK;
    lpte->lastattr = attr;
}

void PhysSetColor(LPTE lpte, PHATTR attr)
{
    // Lines are drawn in fColor itself: the pen made at start-up is never
    // drawn with, so a colour change costs no new pen.
    lpte->fColor = palette(static_cast<int>(attr >> 24));
    lpte->bColor = palette(static_cast<int>(attr >> 28));
}

void vidset_physcolor(LPTE, int index, COLORREF colour)
{
    // The top byte is forced to 0xFF; the palette is part of the painter's fingerprint, so the
    // next vidRealise paints everything again.
    RGBMap[index & 15] = colour | 0xFF000000u;
}

// ---- Double-byte characters ---------------------------------------------------

namespace {

int32_t* dbcsFlag(LPTE lpte, int stream)
{
    // Each stream has its own lead flag; the unsigned modulo maps any stream number, negative ones
    // too, to one of 8.
    return &lpte->DBCSFlag[static_cast<unsigned>(stream) % 8];
}

} // namespace

int vidDbcsStep(int mbmode, int byte, int32_t* lead)
{
    if (mbmode < 2 || mbmode > 4)
        return 0;
    // A GB2312 pair is two high bytes; in Big5 and Shift-JIS any byte after
    // a lead is its second half.
    int limit = mbmode == 4 ? 128 : 160;
    // Shift-JIS: 0x81 with no lead sets the lead and counts; a following 0x40 is at or below the
    // limit but clears the lead and counts too. A GB2312 byte of 160 or less always returns 0 and
    // leaves the lead untouched.
    if ((byte & 0xFF) <= limit && (mbmode == 2 || !*lead))
        return 0;
    *lead = !*lead;
    return 1;
}

int vidIsGB2312(LPTE lpte, int byte, int stream)
{
    return vidDbcsStep(2, byte, dbcsFlag(lpte, stream));
}

int vidIsBig5(LPTE lpte, int byte, int stream)
{
    return vidDbcsStep(3, byte, dbcsFlag(lpte, stream));
}

int vidIsSJIS(LPTE lpte, int byte, int stream)
{
    return vidDbcsStep(4, byte, dbcsFlag(lpte, stream));
}

int vidIsDBCS(LPTE lpte, int byte, int stream)
{
    return vidDbcsStep(lpte->MBMode, byte, dbcsFlag(lpte, stream));
}

void vidCancelDBCS(LPTE lpte, int stream)
{
    *dbcsFlag(lpte, stream) = 0;
}

void vidClearSelection(LPTE lpte)
{
    if (!lpte->clipshown)
        return;
    PGL_RECT r = lpte->cliprect;
    int h = r.bottom - r.top;
    // The cleared area is at least one cell high, even for a selection rectangle that is flatter.
    if (h < lpte->yChar)
        h = lpte->yChar;
    if (PGL_HDC hdc = vidDC(lpte))
        PGL_PatBlt(hdc, r.left, r.top, r.right - r.left, h, 0);
    lpte->clipshown = 0;
    lpte->mousedn = 0;
    // Clearing the selection also ends a mouse drag and restarts blinking.
    EmStartBlink(lpte);
}
