// The 3270 paint benchmark: microseconds per full repaint of a 24 x 80 and
// a 27 x 132 screen, every row holding fields of several colours and
// highlights and a run of characters with colours of their own, drawn
// through the display framework into a headless window.
//
//   kestrel-bench-3270-paint [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pglheadless.h"
#include "screen.h"
#include "te3270.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

void sba(Bytes& r, int a)
{
    unsigned char b[2];
    EncodeBA(a, b);
    r.insert(r.end(), {ORDER_SBA, b[0], b[1]});
}

// EBCDIC letters and digits, different on every row.
void text(Bytes& r, int n, int seed)
{
    static const unsigned char kChars[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x81, 0x82, 0x83, 0x84, 0x85,
                                           0xF1, 0xF2, 0xF3, 0x40, 0xD1, 0xD2, 0xE2, 0xE3, 0x91, 0xA2};
    for (int i = 0; i < n; ++i)
        r.push_back(kChars[(i * 7 + seed) % sizeof kChars]);
}

// On every row: a coloured protected label, an underscored input field,
// a reversed field and a plain field with characters in their own colours.
Bytes screenRecord(int rows, int cols, bool alternate)
{
    static const unsigned char kColours[] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7};
    Bytes r = {alternate ? CMD_SNA_EWA : CMD_SNA_EW, 0xC3};
    int quarter = cols / 4;
    for (int row = 0; row < rows; ++row) {
        int p = row * cols;
        sba(r, p);
        r.insert(r.end(), {ORDER_SFE, 0x02, XA_3270, 0x60, XA_FOREGROUND, kColours[row % 7]});
        text(r, quarter - 1, row);
        r.insert(r.end(), {ORDER_SFE, 0x02, XA_3270, 0x40, XA_HIGHLIGHT, 0xF4});
        text(r, quarter - 1, row + 3);
        r.insert(r.end(), {ORDER_SFE, 0x03, XA_3270, 0x68, XA_HIGHLIGHT, 0xF2, XA_FOREGROUND, kColours[(row + 2) % 7]});
        text(r, quarter - 1, row + 5);
        r.insert(r.end(), {ORDER_SF, 0x60});
        for (int i = 0; i < 4; ++i) {
            r.insert(r.end(), {ORDER_SA, XA_FOREGROUND, kColours[(row + i) % 7]});
            text(r, quarter / 4 - 1, row + i);
        }
        r.insert(r.end(), {ORDER_SA, 0x00, 0x00});
    }
    sba(r, cols + quarter);
    r.push_back(ORDER_IC);
    return r;
}

double repaintMicros(int model, int rows, int cols, int width, int height, int repaints)
{
    te3270* t = TE3270Init(nullptr);
    TE3270SetModel(t, model);
    TE3270Connected(t, false);
    Bytes rec = screenRecord(rows, cols, rows != 24 || cols != 80);
    t->rxEOR = 1;
    tn3270_output(t, rec.data(), static_cast<int>(rec.size()));
    pgl_t* pgl = pglheadless_open(width, height);
    te3270screen* s = TE3270ScreenCreate(t, pgl->hwnd);
    if (!s) {
        std::fprintf(stderr, "kestrel-bench-3270-paint: no screen\n");
        return -1;
    }
    InvalidateScreen(s);
    RefreshScreen(s);  // warm the glyph caches
    auto start = Clock::now();
    for (int i = 0; i < repaints; ++i) {
        InvalidateScreen(s);
        RefreshScreen(s);
    }
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repaints;
    TE3270ScreenDestroy(s);
    pglheadless_close(pgl);
    TE3270Destroy(t);
    return us;
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    int repaints = quick ? 5 : 300;
    struct Case {
        const char* name;
        int model, rows, cols, width, height;
    };
    const Case cases[] = {{"24x80", 1, 24, 80, 800, 520}, {"27x132", 4, 27, 132, 1188, 580}};
    for (const Case& c : cases) {
        double us = repaintMicros(c.model, c.rows, c.cols, c.width, c.height, repaints);
        if (us < 0)
            return 1;
        std::printf("%-7s %9.1f us per full repaint (%d repaints, %dx%d window)\n", c.name, us, repaints, c.width,
                    c.height);
    }
    return 0;
}
