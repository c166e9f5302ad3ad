// Shared fixtures of the framework's tests: a headless window with a
// framework bound to it, sized for a logical screen and a cell size.
#pragma once

#include "fws.h"
#include "pglheadless.h"

// Sizes the store and the logical screen to cols x rows (the store holds
// exactly those rows), as the 3270 screen layer does.
void fws_test_size(fws_s* f, int cols, int rows);

// Makes a family of the given cell size current, with the APL and system
// fonts at the same size (no automatic sizing).
void fws_test_font(fws_s* f, int cw, int ch);

struct FwsWindow {
    // A window exactly cols x (rows + 2) cells of cw x ch pixels (the two
    // extra rows are the status line), painted once.
    explicit FwsWindow(int cols = 80, int rows = 24, int cw = 8, int ch = 16);
    // A window of w x h pixels with a 24 x 80 framework and its first font.
    FwsWindow(int w, int h, bool);
    ~FwsWindow();
    FwsWindow(const FwsWindow&) = delete;
    FwsWindow& operator=(const FwsWindow&) = delete;

    pgl_t* pgl = nullptr;
    fws_s* f = nullptr;

    RasterPixel pixel(int x, int y) const { return pglheadless_pixel(pgl, x, y); }
    int count(int x, int y, int w, int h, RasterPixel p) const { return pglheadless_count(pgl, x, y, w, h, p); }
    // Pixels of the cell (col, framework row) equal to `p`.
    int cellCount(int col, int row, RasterPixel p) const;
    // Writes text at (col, row) with the attribute byte `attr`.
    void put(int col, int row, const char16_t* text, unsigned char attr = 0);
};

inline RasterPixel pix(COLORREF c) { return raster_pixel(c); }
