// Shared fixture of the video layer's tests: a headless session (a TTY
// terminal drawing into a memory surface with the shipped terminal fonts),
// helpers that place text in a given attribute, and pixel snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "em.h"
#include "pglheadless.h"
#include "te/te.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "teheadless.h"
#include "vid.h"

namespace vidtest {

constexpr int kCellW = 8;
constexpr int kCellH = 16;
constexpr int kLeft = 5;  // margins
constexpr int kTop = 2;

// Every pixel of a surface.
struct Snapshot {
    int width = 0, height = 0;
    std::vector<RasterPixel> pixels;
    RasterPixel at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Snapshot snapshot(const pgl_t* pgl)
{
    Snapshot s;
    const RasterSurface* r = pgl->psd;
    s.width = r->width;
    s.height = r->height;
    s.pixels.assign(r->pixels, r->pixels + static_cast<size_t>(r->width) * r->height);
    return s;
}

// Pixels that differ, and where the first one is (for the message).
inline int differences(const Snapshot& a, const Snapshot& b, std::string* first)
{
    if (a.width != b.width || a.height != b.height) {
        *first = "sizes differ";
        return -1;
    }
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y) && n++ == 0) {
                char buf[128];
                snprintf(buf, sizeof buf, "(%d,%d) line %d col %d: %08x vs %08x", x, y, (y - kTop) / kCellH,
                         (x - kLeft) / kCellW, a.at(x, y), b.at(x, y));
                *first = buf;
            }
    return n;
}

// A terminal of lines x cols with 8 x 16 cells, black on white.
struct Term {
    TeSession* s = nullptr;
    LPTE t = nullptr;

    explicit Term(int lines = 25, int cols = 80)
    {
        TesConfig c;
        tes_defaults(&c);
        c.lines = lines;
        c.cols = cols;
        c.cellw = kCellW;
        c.cellh = kCellH;
        c.cpfile = tes_codepage_file();
        std::string err;
        s = tes_open(c, &err);
        EXPECT_NE(s, nullptr) << err;
        if (s)
            t = s->lpte;
    }
    ~Term() { tes_close(s); }
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    pgl_t* pgl() const { return s->pgl; }
    RasterPixel pixel(int x, int y) const { return pglheadless_pixel(s->pgl, x, y); }
    // Pixels of cell (line, col) (width w cells) equal to p.
    int count(int line, int col, RasterPixel p, int w = 1) const
    {
        return pglheadless_count(s->pgl, kLeft + col * kCellW, kTop + line * kCellH, w * kCellW, kCellH, p);
    }
    // Bytes as received from the host, one batch.
    void feed(const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }
    // Bytes as received, in the middle of a batch (nothing drawn yet).
    void receive(const std::string& bytes)
    {
        for (unsigned char c : bytes)
            ttyout(t, c);
    }
    // Characters placed by the emulations' rules in attribute a.
    void put(CHATTR attr, const std::string& text)
    {
        EmSetAttr(t, attr);
        for (unsigned char c : text)
            EmPutChar(t, c);
    }
    // TCS characters (512-1119) placed as cells that name them directly.
    void puttcs(CHATTR attr, std::initializer_list<int> codes)
    {
        EmSetAttr(t, attr);
        for (int tc : codes)
            EmPutChar(t, static_cast<int>(CA_TCS) | tc);
    }
    void at(int line, int col)
    {
        t->vdestline = line;
        t->vdestcol = col;
        cgoto(t);
    }
    void sync()
    {
        ttflush(t);
        vidsync(t);
    }
    void repaint()
    {
        vredraw(t);
        sync();
    }
};

// The surface pixel of palette entry i.
inline RasterPixel palette(int i)
{
    return raster_pixel(RGBMap[i & 15]);
}

} // namespace vidtest
