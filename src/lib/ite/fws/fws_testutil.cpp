/*
 * Builds the window the tests run on: a headless raster sized for the requested cells plus two
 * status rows, and a framework created on it by StdInit that is then sized, given a font of the
 * requested cell size, set to wrap and painted once; the destructor frees the framework before it
 * closes the raster.
 */
#include "fws_testutil.h"

#include <algorithm>
#include <string>

void fws_test_size(fws_s* f, int cols, int rows)
{
    // The base screen is at most 24 rows, and any further rows are added as scroll-back before the
    // final resize to the full count: for 32 rows the base is 24, with 8 scroll-back lines.
    int base = std::min(24, rows);
    fws_scrsize(f, cols, base);
    fws_set_scrollbacklines(f, rows - base);
    fws_scrsize(f, cols, rows);
}

void fws_test_font(fws_s* f, int cw, int ch)
{
    PGL_LOGFONT lf;
    getlft(&lf, "lucon", ch, 0);
    lf.lfWidth = cw;
    change_to_newfont(f, &lf, 0, 0, 0, nullptr, f->wndsize.x, nullptr, nullptr);
}

FwsWindow::FwsWindow(int cols, int rows, int cw, int ch)
{
    pgl = pglheadless_open(cols * cw, (rows + 2) * ch);
    f = StdInit(pgl->hwnd);
    fws_test_size(f, cols, rows);
    fws_test_font(f, cw, ch);
    fws_setwrapline(f, 1);
    stdiopaint(f, nullptr);
}

FwsWindow::FwsWindow(int w, int h, bool)
{
    pgl = pglheadless_open(w, h);
    f = StdInit(pgl->hwnd);
}

FwsWindow::~FwsWindow()
{
    freestdio(f);
    pglheadless_close(pgl);
}

int FwsWindow::cellCount(int col, int row, RasterPixel p) const
{
    return count(fws_cp_to_x(f, col), fws_cp_to_y(f, row), f->charsize.x, f->charsize.y, p);
}

void FwsWindow::put(int col, int row, const char16_t* text, unsigned char attr)
{
    std::u16string s(text);
    fws_caretpos(f, col, row, 0);
    fws_setattr(f, attr);
    fws_putws(f, reinterpret_cast<const uint16_t*>(s.data()), static_cast<int>(s.size()), 0);
    fws_setattr(f, 0);
}
