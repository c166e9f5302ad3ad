/*
 * Gives the context layer a host with no display, so drawing lands in an ordinary surface that
 * callers can read back pixel by pixel or save as a PNG. The host's hooks find their per-window
 * Headless record through pgl->widget and record each request in its stats: repaint and blit
 * counts, the last rectangles and the last title. pglheadless_open installs the host, builds the
 * context, hwnd and surface, and attaches the record. pglheadless_close detaches the record before
 * the context is freed. The frame position reported to the layer is whatever
 * pglheadless_setframepos stored last, and (0, 0) until then.
 */
#include "pglheadless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The headless "widget": what a display would have been asked to do.
struct Headless {
    PglHeadlessStats stats;
    int framex, framey;
};

Headless* headless(const pgl_t* pgl)
{
    // A context without a widget, or a null context, gives null, so every hook below does nothing
    // for windows this host did not open.
    return pgl ? static_cast<Headless*>(pgl->widget) : nullptr;
}

void onRepaint(pgl_t* pgl, const PGL_RECT* rect)
{
    Headless* h = headless(pgl);
    if (!h)
        return;
    ++h->stats.repaints;
    // A null rect means the whole window, so lastrepaint keeps the last partial rectangle rather
    // than being overwritten.
    if (rect)
        h->stats.lastrepaint = *rect;
    else
        ++h->stats.fullrepaints;
}

void onBlit(pgl_t* pgl, int dstx, int dsty, const RasterSurface*, int, int, int w, int h)
{
    if (Headless* hl = headless(pgl)) {
        ++hl->stats.blits;
        // Right and bottom are exclusive: a 5x3 blit to (10, 20) is stored as {10, 20, 15, 23}.
        hl->stats.lastblit = RasterRect{dstx, dsty, dstx + w, dsty + h};
    }
}

void onTitle(pgl_t* pgl, const char* title)
{
    // snprintf cuts a longer title to 127 characters and always ends it with a NUL.
    if (Headless* h = headless(pgl))
        snprintf(h->stats.title, sizeof h->stats.title, "%s", title);
}

void onFramePos(pgl_t* pgl, int* x, int* y)
{
    Headless* h = headless(pgl);
    *x = h ? h->framex : 0;
    *y = h ? h->framey : 0;
}

// Only the repaint, blit, title and frame-position hooks are set; every other hook is null, so the
// context uses its own fallbacks for them.
const PglHost kHeadlessHost = {onRepaint, onBlit, nullptr, onTitle, onFramePos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

void pglheadless_install() { pgl_sethost(&kHeadlessHost); }

pgl_t* pglheadless_open(int width, int height, struct app_s* app)
{
    // The host goes in first so the hooks reached while the surface and title are set up are this
    // host's.
    pglheadless_install();
    pgl_t* pgl = wininit(app);
    // calloc leaves the stats and the frame position at zero.
    Headless* h = static_cast<Headless*>(calloc(1, sizeof(Headless)));
    // Each failure frees both allocations; winfreepgl and free both accept null, so a partial
    // failure needs no separate path.
    if (!pgl || !h || !pgl_createhwnd(pgl)) {
        free(h);
        winfreepgl(pgl);
        return nullptr;
    }
    // The widget must be attached before sizing, since winsetrepaint and winblit do nothing for a
    // context without one.
    pgl->widget = h;
    winsetsize(pgl, width, height);
    // A missing surface after winsetsize means raster_open failed, and the half-built window is
    // torn down.
    if (!pgl->psd) {
        pglheadless_close(pgl);
        return nullptr;
    }
    winsettitle(pgl, "App");
    winsetfocushwnd(pgl, pgl->hwnd);
    // Clears the counts the setup calls produced while keeping the title that winsettitle just
    // recorded.
    pglheadless_resetstats(pgl);
    return pgl;
}

void pglheadless_close(pgl_t* pgl)
{
    if (!pgl)
        return;
    Headless* h = headless(pgl);
    // Detaching first makes any hook reached inside winfreepgl find no record; the record is freed
    // only afterwards.
    pgl->widget = nullptr;
    winfreepgl(pgl);
    free(h);
}

const PglHeadlessStats* pglheadless_stats(const pgl_t* pgl)
{
    Headless* h = headless(pgl);
    return h ? &h->stats : nullptr;
}

void pglheadless_resetstats(pgl_t* pgl)
{
    Headless* h = headless(pgl);
    if (!h)
        return;
    char title[sizeof h->stats.title];
    // The title is saved across the reset because it describes the window, not a count since the
    // last reset.
    memcpy(title, h->stats.title, sizeof title);
    h->stats = PglHeadlessStats{};
    memcpy(h->stats.title, title, sizeof title);
}

void pglheadless_setframepos(pgl_t* pgl, int x, int y)
{
    if (Headless* h = headless(pgl)) {
        h->framex = x;
        h->framey = y;
    }
}

RasterPixel pglheadless_pixel(const pgl_t* pgl, int x, int y)
{
    const RasterSurface* s = pgl ? pgl->psd : nullptr;
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return 0;
    // The row step is stride / 4 elements, so stride is taken as bytes of 4-byte pixels.
    return s->pixels[static_cast<size_t>(y) * (s->stride / 4) + x];
}

int pglheadless_count(const pgl_t* pgl, int x, int y, int w, int h, RasterPixel pixel)
{
    const RasterSurface* s = pgl ? pgl->psd : nullptr;
    if (!s)
        return 0;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are done in long long so x + w cannot overflow; for x = -3, w = 10 on a 64-wide
    // surface, columns 0 to 6 are counted.
    int x1 = std::min<long long>(static_cast<long long>(x) + w, s->width);
    int y1 = std::min<long long>(static_cast<long long>(y) + h, s->height);
    int n = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            n += pglheadless_pixel(pgl, xx, yy) == pixel;
    return n;
}

int pglheadless_writepng(const pgl_t* pgl, const char* path)
{
    // -1 stands for no context or no surface; otherwise the result is raster_write_png's.
    return pgl && pgl->psd ? raster_write_png(pgl->psd, path) : -1;
}
