// Raster benchmark: paints full terminal screens of text cells the way the
// engine does after a batch of host data (per run of equal attributes: fill
// the cells' background, then draw the text over it) and reports cells per
// second and nanoseconds per cell.
//
//   kestrel-bench-raster [--quick] [--font PATH] [--height PIXELS]
#include "raster.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds eight seeded screens of attribute runs for each of two sizes (80x25 and 200x60), paints
// each once to fill the glyph caches, then times round-robin painting, first with background fills
// and then text alone. A Run is one stretch of cells on one row sharing colours and weight, with
// `len` characters of `text` starting at cell (`row`, `col`). Bench carries two fonts opened from
// the same file, which differ only by the bold attribute set in main, and the cell size taken from
// the regular one.
struct Run {
    int row, col, len;
    COLORREF fg, bg;
    bool bold;
    std::string text;
};

// PC text-mode palette order, as the engine's colour numbers use it.
const COLORREF palette[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// One step of a linear congruential generator; the low bits of such a generator repeat quickly, so
// only the upper 24 bits are returned.
uint32_t next_random(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// One screen of runs: lengths 1-12, colours per run, every third run bold,
// printable ASCII and Latin-1 letters.
std::vector<Run> make_screen(int cols, int rows, uint32_t seed)
{
    std::vector<Run> runs;
    uint32_t st = seed;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols;) {
            Run run;
            run.row = r;
            run.col = c;
            // Lengths run 1 to 12, clipped to the row's end: at column 75 of 80 a draw of 12 gives
            // 5, so runs never wrap and each row is tiled exactly.
            run.len = std::min(cols - c, 1 + int(next_random(&st) % 12));
            // Foregrounds come from palette entries 7 to 15 (grey and the bright colours),
            // backgrounds from entries 0 to 7.
            run.fg = palette[7 + next_random(&st) % 9];
            run.bg = palette[next_random(&st) % 8];
            // `n` counts across all rows, so the screen's 3rd, 6th, 9th run and so on are bold.
            run.bold = (n++ % 3) == 2;
            for (int i = 0; i < run.len; ++i) {
                uint32_t v = next_random(&st) % 134;
                // Draws 0 to 93 give printable ASCII 0x21 to 0x7E; draws 94 to 133 give 0xC0 to
                // 0xE7.
                run.text.push_back(char(v < 94 ? 0x21 + v : 0xC0 + (v - 94)));
            }
            c += run.len;
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

struct Bench {
    RasterFont* regular;
    RasterFont* bold;
    int cellW, cellH;
};

void paint(RasterSurface* s, const Bench& b, const std::vector<Run>& runs, bool fill)
{
    for (const Run& r : runs) {
        // A 5-pixel left and 2-pixel top margin, which is why run_size opens the surface 10 pixels
        // wider and 4 taller than the cells.
        int x = 5 + r.col * b.cellW, y = 2 + r.row * b.cellH;
        if (fill) {
            raster_set_fg(s, r.bg);
            raster_fill_rect(s, x, y, r.len * b.cellW, b.cellH);
        }
        raster_set_fg(s, r.fg);
        raster_draw_text(s, r.bold ? b.bold : b.regular, x, y, r.text.data(), r.len, RASTER_TEXT_8BIT);
    }
    raster_update_clear(s);
}

// Paints the screens round-robin for the time budget (at least 3 frames)
// and prints the rate.
void measure(RasterSurface* s, const Bench& b, const std::vector<std::vector<Run>>& screens, int cols, int rows,
             bool fill, bool quick)
{
    using clock = std::chrono::steady_clock;
    // A zero budget in quick mode stops the loop after exactly the three minimum frames.
    const auto budget = quick ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(std::chrono::seconds(1));
    long frames = 0;
    auto start = clock::now();
    auto elapsed = clock::duration::zero();
    while (frames < 3 || elapsed < budget) {
        // Cycles through the eight screens so one screen's runs are not painted twice in a row.
        paint(s, b, screens[size_t(frames) % screens.size()], fill);
        ++frames;
        elapsed = clock::now() - start;
    }
    double seconds = std::chrono::duration<double>(elapsed).count();
    // Every cell of every frame is counted, since each screen's runs cover whole rows.
    double cells = double(frames) * cols * rows;
    std::printf("%3dx%-3d %-11s %8.1f frames/s %12.0f cells/s %8.1f ns/cell (%ld frames)\n", cols, rows,
                fill ? "fill+text" : "text only", frames / seconds, cells / seconds, seconds * 1e9 / cells, frames);
}

int run_size(const Bench& b, int cols, int rows, bool quick)
{
    RasterSurface* s = raster_open(cols * b.cellW + 10, rows * b.cellH + 4);
    if (!s) {
        std::fprintf(stderr, "cannot open a %dx%d surface\n", cols * b.cellW + 10, rows * b.cellH + 4);
        return 1;
    }
    std::vector<std::vector<Run>> screens;
    for (uint32_t seed = 1; seed <= 8; ++seed)
        screens.push_back(make_screen(cols, rows, seed));
    for (const auto& sc : screens)
        paint(s, b, sc, true);  // fills the glyph caches
    measure(s, b, screens, cols, rows, true, quick);
    measure(s, b, screens, cols, rows, false, quick);
    raster_close(s);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    int height = 16;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
            path = argv[++i];
        else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc)
            height = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--quick] [--font PATH] [--height PIXELS]\n", argv[0]);
            return 2;
        }
    }
    // Both fonts come from one file; bold gets its weight only from the attribute flag set below.
    Bench b{raster_font_create(path.c_str(), height, 0), raster_font_create(path.c_str(), height, 0), 0, 0};
    if (!b.regular || !b.bold) {
        std::fprintf(stderr, "cannot open font %s at %d pixels\n", path.c_str(), height);
        return 1;
    }
    raster_font_set_attributes(b.regular, RASTER_FONT_ANTIALIAS | RASTER_FONT_CMAP0);
    raster_font_set_attributes(b.bold, RASTER_FONT_ANTIALIAS | RASTER_FONT_CMAP0 | RASTER_FONT_BOLD);
    RasterFontInfo info;
    raster_font_info(b.regular, &info);
    // The cell is as wide as the widest glyph, so no glyph overlaps its neighbour.
    b.cellW = info.maxWidth;
    b.cellH = info.height;
    std::printf("font %s, %d px: cell %dx%d\n", path.c_str(), height, b.cellW, b.cellH);
    // Bitwise `|` rather than `||` runs both sizes even when the first fails; the result is 1 if
    // either did.
    int rc = run_size(b, 80, 25, quick) | run_size(b, 200, 60, quick);
    raster_font_destroy(b.regular);
    raster_font_destroy(b.bold);
    return rc;
}
