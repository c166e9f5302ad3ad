// Internals shared by the files of the video layer.
#pragma once

#include "pgl.h"
#include "te/te.h"

enum : unsigned {
    VID_TRACE_FONT = PGL_TRACE_FONT,  // fonts that cannot be built
    VID_TRACE_RESIZE = 0x40000,       // window and font sizing
};

// Line attribute of a display line, 0 for a line outside the table.
inline int vidLineAttrAt(LPTE lpte, int line)
{
    return line >= 0 && line < TE_MAXLINES ? lpte->vlattr[line] : 0;
}

// The drawing size a line attribute asks for: LA_NORMAL, LA_DOUBLEWIDE,
// LA_DOUBLETOP or LA_DOUBLEBOTTOM. The wrap mark (0x40) is not a size, and
// the size values beyond the four known ones draw double width.
inline int vidLineSize(int lineattr)
{
    int s = lineattr & 0x0F;
    return s <= LA_DOUBLEBOTTOM ? s : LA_DOUBLEWIDE;
}

// The font of a slot for a line size (vidLineSize) and boldness, built on
// first use and kept in the slot; null when it cannot be built.
PGL_HFONT vidSlotFont(LPTE lpte, int slot, int size, int bold);

// The window's device context (cached in `hDC`), null without a window.
inline PGL_HDC vidDC(LPTE lpte)
{
    if (!lpte->hDC && lpte->hwnd)
        lpte->hDC = PGL_GetDC(lpte->hwnd);
    return lpte->hDC;
}

// The window's graphics context and surface (null without a window).
inline pgl_t* vidPgl(LPTE lpte)
{
    return lpte->hwnd ? lpte->hwnd->pgl : nullptr;
}

// The window's client size in pixels (0 x 0 without a window).
void vidClientSize(LPTE lpte, int* width, int* height);
// The text area (client area less margins) in cell pixels, at least 1 x 1.
void vidTextArea(LPTE lpte, int* width, int* height);

// The screen lines of the line table in use (lines and status line).
int vidScreenLines(LPTE lpte);

// The window has the keyboard focus (the caret is shown only then).
inline bool vidHasFocus(LPTE lpte)
{
    return lpte->hwnd && PGL_GetFocus() == lpte->hwnd;
}

// Fills a window-pixel rectangle with a colour.
void vidFillColour(LPTE lpte, const PGL_RECT* rect, COLORREF colour);

// ---- Damage ---------------------------------------------------------------------------
// The display lags the screen buffer. Output only records what it changed:
// the lines whose pixels are stale, one pending scroll of a block of lines
// whose pixels have not moved yet, and the margins. vidRealise paints it
// all from the cells at the end of a batch, so a burst of output costs one
// paint however many characters, scrolls and erases it held, lines that
// scroll off within the burst are never drawn at all, and what is shown is
// always exactly what a repaint of the whole screen shows.

inline void vidMarkLine(LPTE lpte, int line)
{
    if (line < 0 || line >= TE_MAXLINES)
        return;
    lpte->vdirty[line] = 1;
    lpte->vanydirty = 1;
}

// Lines first..last (clamped to the line table).
void vidMarkLines(LPTE lpte, int first, int last);
// Every line of the screen and the margins are stale.
void vidMarkAll(LPTE lpte);
// ... and nothing on the screen can be trusted: every cell is drawn again
// (a repaint).
void vidMarkAllPixels(LPTE lpte);
// Lines lo..hi scroll by n lines (up or down). While the same block keeps
// scrolling the same way the lines are only counted and their marks move
// with them; the pixels move once when they are painted. Any other scroll
// leaves both blocks to be painted from their cells.
void vidDamageScroll(LPTE lpte, int lo, int hi, int n, bool up);
bool vidHasDamage(LPTE lpte);
// Forgets all damage (nothing to paint into, or everything painted).
void vidClearDamage(LPTE lpte);

// Paints the damage: the pending scroll, the margins, the stale lines from
// their cells. Nothing while `outflag` is 0.
void vidRealise(LPTE lpte);

// How TCS character `tc` is drawn: the font slot in *slot (the line-drawing
// pseudo-slot for strokes, the fallback slot when no slot has it) and the
// byte to draw in it ("?" in the fallback slot). Changes nothing; a
// double-byte half is not a case of its own here.
int vidGlyphFor(LPTE lpte, int tc, int* slot);
// The first font slot that shows double-byte characters, -1 when none does.
int vidUnicodeSlot(LPTE lpte);
// One byte of the double-byte mode `mbmode` (2 GB2312, 3 Big5, 4
// Shift-JIS): 1 when it is half of a pair, toggling *lead (set between a
// pair's halves); 0 for a byte of its own and in other modes.
int vidDbcsStep(int mbmode, int byte, int32_t* lead);
