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

// Inside a jump batch, a change of the physical attribute or of the font
// is recorded in the run buffer instead of drawing the batch; false when
// the caller must draw it first (no batch, or no room for the record).
bool vidBatchAttr(LPTE lpte, PHATTR from, PHATTR to);
bool vidBatchFont(LPTE lpte, int fromSlot, int fromBold, int toSlot, int toBold);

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

// ---- Deferred scrolling ----------------------------------------------------------------
// A whole-screen scroll up only counts lines (`vpendscroll`); text drawn
// meanwhile marks its line in `vdirty` instead of being drawn. The pixels
// are moved once (vidScrollPending) before any other pixel operation, and
// the marked lines are drawn from their cells when the pixels must be
// current (vidRealise), so lines that scroll off within a burst are never
// drawn at all.

inline bool vidLineDirty(LPTE lpte, int line)
{
    return line >= 0 && line < TE_MAXLINES && (lpte->vdirty[line / 32] >> (line % 32)) & 1u;
}

inline void vidSetDirty(LPTE lpte, int line, bool dirty)
{
    if (line < 0 || line >= TE_MAXLINES)
        return;
    uint32_t bit = 1u << (line % 32);
    if (dirty)
        lpte->vdirty[line / 32] |= bit;
    else
        lpte->vdirty[line / 32] &= ~bit;
}

inline bool vidAnyDirty(LPTE lpte)
{
    uint32_t any = 0;
    for (uint32_t w : lpte->vdirty)
        any |= w;
    return any != 0;
}

inline void vidClearDirty(LPTE lpte)
{
    for (uint32_t& w : lpte->vdirty)
        w = 0;
}

// Output is being deferred: text only marks its line.
inline bool vidDeferring(LPTE lpte)
{
    return lpte->vpendscroll > 0 || vidAnyDirty(lpte);
}

// Moves the dirty marks of lines lo..hi with a scroll of n lines (up or
// down); the lines the scroll uncovers are marked, since their cells are
// drawn afresh.
void vidShiftDirty(LPTE lpte, int lo, int hi, int n, bool up);

// The character just appended to the run buffer once more, in the next
// cell: what VidOutChar does for the same character with nothing changed
// in between. False (nothing done) when the buffer does not end in a
// drawn character, is nearly full, or the cell is the line's last.
bool vidRepeatChar(LPTE lpte);

// Line feeds at the bottom line: the lines above the status line scroll up
// by n, which is only counted until the pixels must be current.
void vidScrollUp(LPTE lpte, int n);

// Moves the pixels by the pending scroll (clearing what it uncovers), so
// that a pixel operation that follows works on the current layout.
void vidScrollPending(LPTE lpte);

// Brings the pixels up to date: the pending scroll, then the marked lines
// drawn from their cells.
void vidRealise(LPTE lpte);
