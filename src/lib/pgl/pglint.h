// Internals shared by the files of the graphics layer.
#pragma once

#include "pgl.h"

// Clears the focus and caret window globals when they name `hwnd`, so a
// freed window is never reached through them.
void pgl_forgetwindow(PGL_HWND hwnd);

// Deselects a font object that is being deleted from every live window
// (device context and drawing font), so none draws with a freed font.
void pgl_forgetfont(PGL_HFONT font);

// Makes the context current and returns its surface (null without one).
RasterSurface* pgl_surface(pgl_t* pgl);

// The context behind a device context or window (null for null handles).
inline pgl_t* pgl_of(PGL_HDC hdc) { return hdc ? hdc->pgl : nullptr; }
inline pgl_t* pgl_of(PGL_HWND hwnd) { return hwnd ? hwnd->pgl : nullptr; }
