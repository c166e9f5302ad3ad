// The headless host: windows with a surface and a window handle but no
// display. Tests, the replay tool, fuzzers and benchmarks draw through it
// and read the pixels back.
#pragma once

#include "pgl.h"

// Installs the headless host's hooks (done by pglheadless_open as well).
void pglheadless_install();

// A context with a window handle and a width x height surface (sizes below 1
// become 1), made the focus and caret window. Null when memory ran out.
pgl_t* pglheadless_open(int width, int height, struct app_s* app = nullptr);
void pglheadless_close(pgl_t* pgl);

// What the host was asked to do since the window was opened (or the counts
// were reset).
struct PglHeadlessStats {
    int repaints;          // repaint requests
    int fullrepaints;      // ... of them for the whole window
    PGL_RECT lastrepaint;  // the last partial request
    int blits;             // blits from winpaint
    RasterRect lastblit;   // left, top, right, bottom of the last blit
    char title[128];       // the last window title
};
const PglHeadlessStats* pglheadless_stats(const pgl_t* pgl);
void pglheadless_resetstats(pgl_t* pgl);

// Frame position reported to PGL_GetWindowRect / wingetclientrect.
void pglheadless_setframepos(pgl_t* pgl, int x, int y);

// A pixel of the surface (0xAARRGGBB), 0 outside it.
RasterPixel pglheadless_pixel(const pgl_t* pgl, int x, int y);
// Pixels of (x, y, w, h) equal to `pixel` (the rectangle clipped).
int pglheadless_count(const pgl_t* pgl, int x, int y, int w, int h, RasterPixel pixel);
int pglheadless_writepng(const pgl_t* pgl, const char* path);
