// The window context without a window system: the surface and its update
// region, repaint requests and blits handed to the host's hooks, caret
// state, the application's timer and resize callbacks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pgl.h"
#include "pglint.h"
#include "trace.h"

namespace {

// Shared by every context: one host serves all windows at a time.
const PglHost* g_host = nullptr;
// The context made current by the last swap; winfreepgl clears it when that context goes.
pgl_t* g_current = nullptr;
PglOnResize g_onresize = nullptr;
PglOnTimer g_ontimer = nullptr;
std::vector<pgl_t*> g_contexts;  // every live context, for pgl_forgetfont

// A zero or negative size becomes 1, and anything above RASTER_MAX_DIMENSION becomes that limit.
int clampDimension(int v)
{
    return std::clamp(v, 1, RASTER_MAX_DIMENSION);
}

// A PGL_RECT as (x, y, w, h) with the corners put in order, so a rectangle
// given right-to-left or bottom-to-top still names the pixels between them.
void orderedRect(const PGL_RECT& r, int* x, int* y, int* w, int* h)
{
    *x = std::min(r.left, r.right);
    *y = std::min(r.top, r.bottom);
    *w = std::max(r.left, r.right) - *x;
    *h = std::max(r.top, r.bottom) - *y;
}

} // namespace

void pgl_sethost(const PglHost* host) { g_host = host; }
const PglHost* pgl_gethost() { return g_host; }

// Either callback may be null; pgl_apponresize and winontimer then do nothing.
void pgl_setappcallbacks(PglOnResize onresize, PglOnTimer ontimer)
{
    g_onresize = onresize;
    g_ontimer = ontimer;
}

void pgl_apponresize(pgl_t* pgl, int width, int height, int force)
{
    if (pgl && g_onresize)
        g_onresize(pgl->app, width, height, force);
}

pgl_t* wininit(struct app_s* app)
{
    // calloc zeroes every field, so a new context has no surface, hwnd, widget or font, and both
    // colours are 0.
    pgl_t* pgl = static_cast<pgl_t*>(calloc(1, sizeof(pgl_t)));
    if (pgl) {
        pgl->app = app;
        // Registered here so pgl_forgetfont reaches the context until winfreepgl removes it.
        g_contexts.push_back(pgl);
    }
    return pgl;
}

PGL_HWND pgl_createhwnd(pgl_t* pgl)
{
    if (!pgl)
        return nullptr;
    // A second call returns the existing hwnd; the window and its device context both point back
    // to the context.
    if (!pgl->hwnd) {
        pgl->hwnd = static_cast<PGL_HWND>(calloc(1, sizeof(pgltagHWND)));
        if (pgl->hwnd) {
            pgl->hwnd->pgl = pgl;
            pgl->hwnd->hdc.pgl = pgl;
        }
    }
    return pgl->hwnd;
}

void winfreepgl(pgl_t* pgl)
{
    if (!pgl)
        return;
    RasterSurface* old = pgl->psd;
    // The surface is detached before the host hears of the change, so the hook sees the context
    // without one.
    pgl->psd = nullptr;
    if (old && g_host && g_host->surfacechanged)
        g_host->surfacechanged(pgl);
    raster_close(old);
    if (g_current == pgl)
        g_current = nullptr;
    // Removed before the memory goes, so pgl_forgetfont never walks a freed context.
    std::erase(g_contexts, pgl);
    if (pgl->hwnd) {
        // Focus and caret globals are cleared before the hwnd is freed, so they never name freed
        // memory.
        pgl_forgetwindow(pgl->hwnd);
        free(pgl->hwnd);
    }
    free(pgl);
}

void pgl_forgetfont(PGL_HFONT font)
{
    if (!font)
        return;
    RasterFont* rf = static_cast<RasterFont*>(font->object);
    for (pgl_t* pgl : g_contexts) {
        // Both the raster font and the device context's handle are compared, since a context can
        // hold either one.
        if (rf && pgl->font == rf)
            pgl->font = nullptr;
        if (pgl->hwnd && pgl->hwnd->hdc.font == font)
            pgl->hwnd->hdc.font = nullptr;
    }
}

// ---- Context swap ----------------------------------------------------------

void pgl_contextswap(pgl_t* pgl)
{
    if (pgl && pgl != g_current)
        g_current = pgl;
}

void pgl_contextsetpgl(pgl_t* pgl) { g_current = pgl; }
void pgl_contextfree() { g_current = nullptr; }
pgl_t* pgl_currentcontext() { return g_current; }

RasterSurface* pgl_surface(pgl_t* pgl)
{
    if (!pgl)
        return nullptr;
    pgl_contextswap(pgl);
    return pgl->psd;
}

// ---- Surface, update region, paint -----------------------------------------

void winsetsize(pgl_t* pgl, int width, int height)
{
    if (!pgl)
        return;
    int w = clampDimension(width), h = clampDimension(height);
    // Same size after clamping keeps the existing surface and what is drawn on it.
    if (pgl->psd && pgl->psd->width == w && pgl->psd->height == h)
        return;
    if (w != width || h != height)
        TE_Trace(PGL_TRACE_FONT, "winsetsize: %dx%d clamped to %dx%d\n", width, height, w, h);
    pgl_contextswap(pgl);
    RasterSurface* old = pgl->psd;
    pgl->psd = raster_open(w, h);
    // Clearing and then setting the current context leaves pgl current whether or not the swap
    // changed anything.
    pgl_contextfree();
    pgl_contextsetpgl(pgl);
    if (pgl->psd) {
        // A window keeps its drawing colours across a resize.
        raster_set_fg(pgl->psd, pgl->fgcolor | 0xFF000000u);
        raster_set_bg(pgl->psd, pgl->bgcolor | 0xFF000000u);
        raster_set_use_background(pgl->psd, false);
    } else {
        winwarn("winsetsize: no memory for the window surface");
    }
    // The host hears of the change before the old surface is closed, so that surface still exists
    // while the hook runs.
    if (g_host && g_host->surfacechanged)
        g_host->surfacechanged(pgl);
    raster_close(old);
}

void winsetupdate(pgl_t* pgl, int x, int y, int w, int h)
{
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    // A width or height of 0 stands for the surface's full width or height.
    raster_update_add(s, x, y, w == 0 ? s->width : w, h == 0 ? s->height : h);
}

void winsetrepaint(pgl_t* pgl, const PGL_RECT* rect)
{
    if (!pgl || !pgl->widget)
        return;
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    // A rect from right to left is put in order first: left 30, right 10 gives x 10 and w 20. The
    // host still gets the rect as it was passed.
    if (rect) {
        int x, y, w, h;
        orderedRect(*rect, &x, &y, &w, &h);
        raster_update_add(s, x, y, w, h);
    } else {
        raster_update_add(s, 0, 0, s->width, s->height);
    }
    if (g_host && g_host->repaint)
        g_host->repaint(pgl, rect);
}

void winblit(pgl_t* pgl, int dstx, int dsty, const RasterSurface* surface, int srcx, int srcy, int w, int h)
{
    // Nothing is blitted for a window without a widget or without a blit hook.
    if (pgl && pgl->widget && g_host && g_host->blit)
        g_host->blit(pgl, dstx, dsty, surface, srcx, srcy, w, h);
}

void winpaint(pgl_t* pgl, int forceall)
{
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    // forceall sends the whole surface; otherwise only the bounding box of the update region goes,
    // and nothing at all when the region is empty.
    if (forceall) {
        winblit(pgl, 0, 0, s, 0, 0, s->width, s->height);
    } else if (s->update.count > 0) {
        const RasterRect& b = s->update.bbox;
        winblit(pgl, b.left, b.top, s, b.left, b.top, b.right - b.left, b.bottom - b.top);
    }
    // The region is cleared in every case, so a later paint sends only what changed after this
    // one.
    raster_update_clear(s);
}

int winisshown(pgl_t* pgl)
{
    // Without a host hook, every window counts as shown.
    if (!pgl || !g_host || !g_host->shown)
        return 1;
    return g_host->shown(pgl);
}

void wingetclientrect(pgl_t* pgl, int* x, int* y, int* w, int* h)
{
    int fx = 0, fy = 0;
    if (pgl && g_host && g_host->framepos)
        g_host->framepos(pgl, &fx, &fy);
    RasterSurface* s = pgl_surface(pgl);
    if (x) *x = fx;
    if (y) *y = fy;
    // The size is the surface's; the position is the host's frame position, or (0, 0) without a
    // hook.
    if (w) *w = s ? s->width : 0;
    if (h) *h = s ? s->height : 0;
}

void winsettitle(pgl_t* pgl, const char* text)
{
    if (pgl && g_host && g_host->settitle)
        g_host->settitle(pgl, text ? text : "");
}

// ---- Caret colour and state -------------------------------------------------

COLORVAL winsetcurcolor(pgl_t* pgl, COLORVAL colour)
{
    if (!pgl)
        return 0;
    // Returns the previous colour so a caller can put it back.
    COLORVAL old = pgl->curcolor;
    pgl->curcolor = colour;
    return old;
}

COLORVAL wingetcurcolor(pgl_t* pgl) { return pgl ? pgl->curcolor : 0; }
int wincaretdrawn(pgl_t* pgl) { return pgl ? pgl->caret_drawn : 0; }

void wincaretinfo(pgl_t* pgl, int* x, int* y, int* w, int* h)
{
    if (x) *x = pgl ? pgl->caret_x : 0;
    if (y) *y = pgl ? pgl->caret_y : 0;
    if (w) *w = pgl ? pgl->caret_w : 0;
    if (h) *h = pgl ? pgl->caret_h : 0;
}

void winontimer(pgl_t* pgl)
{
    if (pgl && g_ontimer)
        g_ontimer(pgl->app);
}

// ---- Small services ---------------------------------------------------------

uint64_t wingettickcount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic milliseconds: 2 s and 500000000 ns give 2500.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void winwarn(const char* message)
{
    fprintf(stderr, "%s\n", message ? message : "");
}

void winerror(const char* message)
{
    fprintf(stderr, "Error: %s\n", message ? message : "");
    // Ends the process with status 1 after printing.
    exit(1);
}

void wincursor() { fputs("wincursor called, not implemented\n", stderr); }
void windocopy() { fputs("windocopy called, not implemented\n", stderr); }
int wingetkeystate() { return 0; }
int winopenpty() { return 0; }

void winshowfatalerror(pgl_t* pgl, int fatal, const char* message)
{
    if (g_host && g_host->showfatalerror)
        g_host->showfatalerror(pgl, fatal, message ? message : "");
    else
        fprintf(stderr, "%s: %s\n", fatal ? "Fatal error" : "Error", message ? message : "");
}

int winshowyesno(pgl_t* pgl, const char* title, const char* message)
{
    if (g_host && g_host->showyesno)
        return g_host->showyesno(pgl, title ? title : "", message ? message : "") ? 1 : 0;
    return 0;
}

char* wingetentry(pgl_t* pgl, const char* title, int password, const char* message)
{
    if (g_host && g_host->getentry)
        return g_host->getentry(pgl, title ? title : "", password, message ? message : "");
    return nullptr;
}

void wincopytextto(pgl_t* pgl, int which, const char* text)
{
    if (g_host && g_host->copytext)
        g_host->copytext(pgl, which, text ? text : "");
}

char* wingetcopytextfrom(pgl_t* pgl, int which)
{
    return g_host && g_host->getcopytext ? g_host->getcopytext(pgl, which) : nullptr;
}

void wincopytext(pgl_t* pgl, const char* text)
{
    // The plain copy and paste calls use PGL_CLIPBOARD as the target.
    wincopytextto(pgl, PGL_CLIPBOARD, text);
}

char* wingetcopytext(pgl_t* pgl)
{
    return wingetcopytextfrom(pgl, PGL_CLIPBOARD);
}

void winhidecaret(pgl_t* pgl)
{
    if (pgl && pgl->hwnd)
        PGL_HideCaret(pgl->hwnd);
}

void winshowcaret(pgl_t* pgl)
{
    if (pgl && pgl->hwnd)
        PGL_ShowCaret(pgl->hwnd);
}

// Painting needs no begin or end step here, because drawing goes straight into the surface.
void winbeginpaint(pgl_t*) {}
void winendpaint(pgl_t*) {}
