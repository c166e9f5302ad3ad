// Helpers shared by the framework's files.
#pragma once

#include <algorithm>
#include <cstddef>

#include "fws.h"

inline size_t fws_cell(int row, int col)
{
    return static_cast<size_t>(row) * FWS_STRIDE + static_cast<size_t>(col);
}

inline bool fws_rowinstore(const fws_s* f, int row) { return row >= 0 && row < f->scrbuffer.y; }

inline pgl_t* fws_pgl(const fws_s* f) { return f->hwnd ? f->hwnd->pgl : nullptr; }

// The regular variant of the current family, or null.
inline PGL_HFONT fws_regularfont(const fws_s* f)
{
    return f->fws_extattr.fontptr ? f->fws_extattr.fontptr->font[0][0][0].hfont : nullptr;
}

// The first row whose cells are painted with the pattern colours (rows
// above the logical screen).
inline bool fws_isscrollback(const fws_s* f, int row) { return row > f->lscreen.y; }

// The view around the caret (fwscaret.cpp).
PGL_RECT fws_dispcalc(const fws_s* f, const PGL_RECT& current);
// Inverts a pixel rectangle (the selection's drawing).
void fws_invert(fws_s* f, const PGL_RECT& r);
// The selection's pixels within the cells [c0, c1] of a row; false when
// they do not meet.
bool fws_selectionpart(const fws_s* f, int row, int c0, int c1, PGL_RECT* out);
// A horizontal or vertical line in one colour (end points included).
void fws_line(PGL_HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour);
// Makes a family current: cell size, caret, layout (fwsfont.cpp).
void do_newfont(fws_s* f, FONTINFO* family, int attr, int update);
// The widest cell a screen of the system's size allows (do_newfont, scrsize).
void fws_computemaxwdw(fws_s* f);
