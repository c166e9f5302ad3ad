/*
 * Tests the memory surface and its primitives through the public raster calls: colour conversion,
 * size limits, filled rectangles, lines, blits, clipping and the update region. Each case judges
 * the result by counting or comparing pixels. Each case opens fresh surfaces through the Surface
 * handle, so raster_close runs when they leave scope. Many tables use int extremes to reach the
 * 64-bit clipping paths. Pattern-filled surfaces let a moved or inverted pixel be traced back to
 * where it came from.
 */
#include "raster.h"
#include "raster_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// A freshly opened surface is filled with this value, so it doubles as the background for lit().
constexpr RasterPixel BLACK = 0xFF000000u;


Surface open(int w, int h)
{
    return Surface(raster_open(w, h));
}

bool operator==(const RasterRect& a, const RasterRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Returns every pixel that differs from bg, so after drawing one colour on a fresh surface it is
// exactly the set of drawn pixels.
std::set<std::pair<int, int>> lit(const RasterSurface* s, RasterPixel bg = BLACK)
{
    std::set<std::pair<int, int>> pts;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (pixel(s, x, y) != bg)
                pts.insert({x, y});
    return pts;
}

// A pattern where every pixel is different, to follow moved pixels.
void fill_pattern(RasterSurface* s)
{
    // x fills the low 12 bits and y starts at bit 12, so pixels stay distinct on surfaces under
    // 4096 on a side; for example, (3, 2) becomes 0xFF002003.
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            s->pixels[y * s->width + x] = 0xFF000000u | uint32_t(y << 12) | uint32_t(x);
}

}  // namespace

// The low byte of a COLORREF is moved to bits 16–23 and the third byte to bits 0–7; for example,
// 0x00123456 becomes 0xFF563412, and alpha is forced to 0xFF whatever the top byte was.
TEST(RasterColour, ColorrefBecomesOpaqueArgbWithRedAndBlueExchanged)
{
    const struct {
        COLORREF in;
        RasterPixel out;
    } cases[] = {
        {0x00000000, 0xFF000000}, {0x000000FF, 0xFFFF0000}, {0x0000FF00, 0xFF00FF00},
        {0x00FF0000, 0xFF0000FF}, {0x00123456, 0xFF563412}, {0xFF123456, 0xFF563412},  // the top byte never leaks
        {0x00FFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raster_pixel(c.in), c.out) << std::hex << c.in;
    Surface s = open(4, 4);
    raster_set_fg(s.get(), 0x00123456);
    raster_set_bg(s.get(), 0x000000FF);
    // fgColor keeps the COLORREF exactly as given, while fg holds its converted pixel.
    EXPECT_EQ(s->fgColor, 0x00123456u);
    EXPECT_EQ(s->fg, 0xFF563412u);
    EXPECT_EQ(s->bg, 0xFFFF0000u);
}

TEST(RasterSurface, OpenAcceptsOnlySizesInRange)
{
    const struct {
        int w, h;
        bool ok;
    } cases[] = {
        {1, 1, true},       {640, 480, true},    {RASTER_MAX_DIMENSION, 1, true}, {1, RASTER_MAX_DIMENSION, true},
        {0, 10, false},     {10, 0, false},      {-1, 10, false},                  {10, -7, false},
        {INT_MIN, 1, false}, {RASTER_MAX_DIMENSION + 1, 1, false}, {1, RASTER_MAX_DIMENSION + 1, false},
        {INT_MAX, INT_MAX, false},
    };
    // Each side must lie in 1..RASTER_MAX_DIMENSION; a refused size yields a null handle, which
    // the Surface destructor passes to raster_close.
    for (const auto& c : cases) {
        Surface s = open(c.w, c.h);
        EXPECT_EQ(s != nullptr, c.ok) << c.w << "x" << c.h;
    }
    // raster_close returns at once on null.
    raster_close(nullptr);
}

TEST(RasterSurface, OpensBlackOpaqueWithWholeClipAndEmptyRegion)
{
    Surface s = open(37, 5);
    ASSERT_TRUE(s);
    // stride is in bytes, at four bytes per pixel.
    EXPECT_EQ(s->stride, 37 * 4);
    EXPECT_EQ(count_pixels(s.get(), whole(s.get()), BLACK), 37 * 5);
    EXPECT_TRUE((s->clip == RasterRect{0, 0, 37, 5}));
    EXPECT_EQ(s->update.count, 0);
    EXPECT_FALSE(s->useBackground);
}

TEST(RasterFill, FillsExactlyTheClippedRectangle)
{
    // An expected rectangle of {0, 0, 0, 0} means the request was clipped away entirely. The last
    // case relies on 64-bit clipping: -10 + INT_MAX would overflow an int but is simply cut to the
    // right edge, 40.
    const struct {
        int x, y, w, h;
        RasterRect expect;  // empty: nothing drawn
    } cases[] = {
        {0, 0, 1, 1, {0, 0, 1, 1}},
        {3, 4, 5, 6, {3, 4, 8, 10}},
        {0, 0, 40, 30, {0, 0, 40, 30}},       // exactly the surface
        {35, 25, 10, 10, {35, 25, 40, 30}},   // over the right and bottom edges
        {-5, -3, 8, 6, {0, 0, 3, 3}},         // over the left and top edges
        {-100, -100, 1000, 1000, {0, 0, 40, 30}},
        {39, 29, 1, 1, {39, 29, 40, 30}},     // last pixel
        {40, 0, 5, 5, {0, 0, 0, 0}},          // just outside
        {0, 30, 5, 5, {0, 0, 0, 0}},
        {-5, 0, 5, 5, {0, 0, 0, 0}},
        {2, 2, 0, 5, {0, 0, 0, 0}},
        {2, 2, 5, 0, {0, 0, 0, 0}},
        {2, 2, -5, 5, {0, 0, 0, 0}},
        {2, 2, 5, -1, {0, 0, 0, 0}},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {-10, 5, INT_MAX, 2, {0, 5, 40, 7}},  // x + w overflows an int
    };
    for (const auto& c : cases) {
        Surface s = open(40, 30);
        raster_set_fg(s.get(), 0x0000FF00);
        raster_fill_rect(s.get(), c.x, c.y, c.w, c.h);
        int area = (c.expect.right - c.expect.left) * (c.expect.bottom - c.expect.top);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        // Counting over the whole surface as well as over the expected rectangle proves both that
        // nothing outside was drawn and that everything inside was.
        EXPECT_EQ(count_pixels(s.get(), whole(s.get()), s->fg), area);
        EXPECT_EQ(count_pixels(s.get(), c.expect, s->fg), area);
        // A drawing call adds one rectangle to the update region, and adds none when it draws
        // nothing.
        EXPECT_EQ(s->update.count, area ? 1 : 0);
        if (area) {
            EXPECT_TRUE(s->update.bbox == c.expect);
        }
    }
}

TEST(RasterLine, EveryOctantIncludesBothEndsAndOnePixelPerMajorStep)
{
    const int cx = 40, cy = 40;
    // Each end lies on the 80x80 surface, so no clipping happens and the whole line can be
    // checked.
    const std::pair<int, int> ends[] = {
        {70, 52}, {52, 70}, {28, 70}, {10, 52}, {10, 28}, {28, 10}, {52, 10}, {70, 28},  // the 8 octants
        {70, 70}, {10, 10}, {70, 10}, {10, 70},                                          // diagonals
        {71, 40}, {40, 79}, {0, 40}, {40, 0}, {40, 40},                                  // axes and a point
        {41, 79}, {79, 41},                                                              // nearly straight
    };
    for (auto [ex, ey] : ends) {
        SCOPED_TRACE(testing::Message() << "to " << ex << "," << ey);
        Surface s = open(80, 80);
        raster_line(s.get(), cx, cy, ex, ey);
        auto pts = lit(s.get());
        int dx = std::abs(ex - cx), dy = std::abs(ey - cy);
        bool xMajor = dx >= dy;
        // A line has one pixel per major step including both ends; the point case gives dx = dy =
        // 0 and so one pixel.
        EXPECT_EQ(int(pts.size()), std::max(dx, dy) + 1);
        EXPECT_TRUE(pts.count({cx, cy}));
        EXPECT_TRUE(pts.count({ex, ey}));
        std::set<int> majors;
        for (auto [x, y] : pts) {
            majors.insert(xMajor ? x : y);
            // No pixel is more than half a pixel off the ideal line.
            if (dx || dy) {
                // When dx || dy holds, the major delta is nonzero, so t is always defined.
                double t = xMajor ? double(x - cx) / (ex - cx) : double(y - cy) / (ey - cy);
                double ideal = xMajor ? cy + t * (ey - cy) : cx + t * (ex - cx);
                // The small tolerance admits exact halves, which line_general rounds away from the
                // start.
                EXPECT_LE(std::fabs((xMajor ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
            }
        }
        // As many distinct major coordinates as pixels means no major coordinate was lit twice.
        EXPECT_EQ(int(majors.size()), int(pts.size()));
        // Drawn backwards, the line covers the same pixels.
        Surface r = open(80, 80);
        raster_line(r.get(), ex, ey, cx, cy);
        // This holds because line_general always walks from the end with the smaller major
        // coordinate.
        EXPECT_EQ(lit(r.get()), pts);
        // The update box is the line's bounding box, with right and bottom exclusive.
        EXPECT_TRUE((s->update.bbox == RasterRect{std::min(cx, ex), std::min(cy, ey), std::max(cx, ex) + 1,
                                                   std::max(cy, ey) + 1}));
    }
}

TEST(RasterLine, ClippedLinesDrawTheVisiblePartOfTheSameLine)
{
    // Each line is drawn on a small surface with a clip rectangle, and on a
    // large one shifted so it lies completely inside: the small one must
    // show exactly the part of the large one under its clip.
    const int shift = 400;
    const struct {
        int x1, y1, x2, y2;
    } lines[] = {
        {-300, -50, 300, 120}, {-10, 70, 90, -20}, {5, -300, 30, 300}, {-200, 25, 200, 26},
        {20, -100, 21, 200},   {-50, -50, 150, 150}, {63, 0, 0, 63},  {-400, 10, 10, -390},
    };
    const RasterRect clips[] = {{0, 0, 64, 64}, {10, 12, 50, 40}, {0, 30, 64, 31}, {31, 0, 33, 64}};
    for (const auto& l : lines) {
        // With a shift of 400, every endpoint in the table falls inside the 864x864 surface (-400
        // maps to 0 and 300 maps to 700), so the big copy is drawn unclipped.
        Surface big = open(2 * shift + 64, 2 * shift + 64);
        raster_line(big.get(), l.x1 + shift, l.y1 + shift, l.x2 + shift, l.y2 + shift);
        for (const auto& c : clips) {
            SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2 << " clip "
                                            << c.left << "," << c.top);
            Surface s = open(64, 64);
            raster_set_clip(s.get(), &c);
            raster_line(s.get(), l.x1, l.y1, l.x2, l.y2);
            std::set<std::pair<int, int>> expect;
            // The reference is the unclipped big line read back under the clip rectangle, undoing
            // the shift.
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x)
                    if (pixel(big.get(), x + shift, y + shift) != BLACK)
                        expect.insert({x, y});
            EXPECT_EQ(lit(s.get()), expect);
            // A line wholly outside the clip adds no update rectangle.
            EXPECT_EQ(s->update.count, expect.empty() ? 0 : 1);
        }
    }
}

TEST(RasterLine, HugeCoordinatesFinishQuicklyAndStayInside)
{
    const struct {
        int x1, y1, x2, y2;
    } lines[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MIN, INT_MIN, INT_MAX}, {INT_MIN, 5, INT_MAX, 5},
        {7, INT_MIN, 7, INT_MAX},             {INT_MIN, 0, INT_MAX, 1},             {-2000000000, 100, 2000000000, -100},
    };
    // Timing the loop catches any walk over the full 32-bit span; line_general computes the error
    // term at the first visible step directly instead of stepping to it.
    auto start = std::chrono::steady_clock::now();
    for (const auto& l : lines) {
        Surface s = open(100, 100);
        raster_line(s.get(), l.x1, l.y1, l.x2, l.y2);
        // The visible major range spans at most 100 positions, so at most 100 pixels can be lit,
        // well under this bound.
        EXPECT_LE(int(lit(s.get()).size()), 100 * 2);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RasterBlit, CopyMovesOverlappingAreasInEveryDirection)
{
    // The cases cover overlapping moves in all eight directions, a move onto itself, and source
    // and destination each partly off the surface.
    const struct {
        int dx, dy, sx, sy, w, h;
    } moves[] = {
        {10, 5, 10, 8, 30, 20},   // up by 3 (scroll up)
        {10, 8, 10, 5, 30, 20},   // down by 3
        {4, 10, 7, 10, 30, 12},   // left by 3, same rows
        {7, 10, 4, 10, 30, 12},   // right by 3, same rows
        {6, 6, 9, 9, 25, 25},     // up-left
        {9, 9, 6, 6, 25, 25},     // down-right
        {9, 3, 6, 6, 25, 25},     // up-right
        {3, 9, 6, 6, 25, 25},     // down-left
        {0, 0, 0, 1, 48, 39},     // whole-screen scroll by one line
        {5, 5, 5, 5, 10, 10},     // onto itself
        {40, 30, 0, 0, 20, 20},   // destination partly off the surface
        {0, 0, -5, -5, 20, 20},   // source partly off the surface
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "from " << m.sx << "," << m.sy << " to " << m.dx << "," << m.dy);
        Surface s = open(48, 40);
        fill_pattern(s.get());
        std::vector<RasterPixel> before(s->pixels, s->pixels + 48 * 40);
        raster_blit(s.get(), m.dx, m.dy, m.sx, m.sy, m.w, m.h, RASTER_ROP_COPY);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                // The source pixel that should land on (x, y) is found by undoing the move.
                int fx = x - m.dx + m.sx, fy = y - m.dy + m.sy;
                // A pixel changes only if it lies in the requested destination and its source lies
                // on the surface. Parts whose source is off the surface keep their old value,
                // because raster_blit cuts those parts from the destination as well.
                bool moved = x >= m.dx && x < m.dx + m.w && y >= m.dy && y < m.dy + m.h && fx >= 0 && fx < 48 &&
                             fy >= 0 && fy < 40;
                // The expected value is read from the snapshot, so a source row overwritten before
                // it was read would show up as a mismatch.
                RasterPixel want = moved ? before[fy * 48 + fx] : before[y * 48 + x];
                ASSERT_EQ(pixel(s.get(), x, y), want) << x << "," << y;
            }
    }
}

TEST(RasterBlit, InvertTwiceRestoresAndKeepsAlphaOpaque)
{
    Surface s = open(32, 32);
    fill_pattern(s.get());
    std::vector<RasterPixel> before(s->pixels, s->pixels + 32 * 32);
    raster_blit(s.get(), 4, 6, 4, 6, 10, 12, RASTER_ROP_INVERT);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            RasterPixel p = pixel(s.get(), x, y), b = before[y * 32 + x];
            bool inside = x >= 4 && x < 14 && y >= 6 && y < 18;
            // Inverting always keeps alpha at 0xFF.
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_EQ(p & 0xFFFFFF, inside ? (~b & 0xFFFFFF) : (b & 0xFFFFFF));
        }
    EXPECT_EQ(s->update.count, 1);
    // Inverting the same area again restores it, since the colour bits flip back and the pattern's
    // alpha was already 0xFF.
    raster_blit(s.get(), 4, 6, 4, 6, 10, 12, RASTER_ROP_INVERT);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s->pixels));
}

TEST(RasterBlit, InvertWithOverlapReadsEachSourcePixelBeforeItIsWritten)
{
    const struct {
        int dx, dy;
    } shifts[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}};
    for (const auto& sh : shifts) {
        Surface s = open(30, 30);
        fill_pattern(s.get());
        std::vector<RasterPixel> before(s->pixels, s->pixels + 30 * 30);
        raster_blit(s.get(), 8 + sh.dx, 8 + sh.dy, 8, 8, 10, 10, RASTER_ROP_INVERT);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(pixel(s.get(), 8 + sh.dx + x, 8 + sh.dy + y), ~before[(8 + y) * 30 + 8 + x] | 0xFF000000u);
    }
}

TEST(RasterBlit, NothingForEmptySizesOrUnknownOperations)
{
    const struct {
        int dx, dy, sx, sy, w, h;
        int rop;
    } cases[] = {
        {0, 0, 5, 5, 0, 5, RASTER_ROP_COPY},        {0, 0, 5, 5, 5, -1, RASTER_ROP_COPY},
        {0, 0, 100, 100, 5, 5, RASTER_ROP_COPY},    {0, 0, -50, 0, 10, 10, RASTER_ROP_INVERT},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, RASTER_ROP_COPY},
        {INT_MIN, 0, 0, 0, INT_MAX, 5, RASTER_ROP_INVERT},
        {0, 0, 5, 5, 5, 5, 3},
    };
    for (const auto& c : cases) {
        Surface s = open(20, 20);
        fill_pattern(s.get());
        std::vector<RasterPixel> before(s->pixels, s->pixels + 400);
        raster_blit(s.get(), c.dx, c.dy, c.sx, c.sy, c.w, c.h, RasterRop(c.rop));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), s->pixels));
        // raster_blit returns before touching the update region whenever it draws nothing.
        EXPECT_EQ(s->update.count, 0);
    }
}

TEST(RasterClip, EveryPrimitiveStaysInsideTheClipRectangle)
{
    // The clip lies strictly inside the 30x24 surface, so drawing outside it can be detected on
    // every side.
    const RasterRect clip{7, 5, 23, 17};
    using Draw = void (*)(RasterSurface*);
    const struct {
        const char* name;
        Draw draw;
    } prims[] = {
        {"fill", [](RasterSurface* s) { raster_fill_rect(s, -5, -5, 100, 100); }},
        {"hline", [](RasterSurface* s) { raster_line(s, -5, 10, 100, 10); }},
        {"vline", [](RasterSurface* s) { raster_line(s, 12, -5, 12, 100); }},
        {"diagonal", [](RasterSurface* s) { raster_line(s, -5, -3, 40, 30); }},
        {"steep", [](RasterSurface* s) { raster_line(s, 30, -5, 3, 40); }},
        {"copy", [](RasterSurface* s) { raster_blit(s, 0, 0, 1, 1, 30, 30, RASTER_ROP_COPY); }},
        {"invert", [](RasterSurface* s) { raster_blit(s, 0, 0, 0, 0, 30, 30, RASTER_ROP_INVERT); }},
    };
    for (const auto& p : prims) {
        SCOPED_TRACE(p.name);
        Surface s = open(30, 24);
        fill_pattern(s.get());
        std::vector<RasterPixel> before(s->pixels, s->pixels + 30 * 24);
        // White differs from every pattern pixel, so a fill or line inside the clip always changes
        // something.
        raster_set_fg(s.get(), 0x00FFFFFF);
        raster_set_clip(s.get(), &clip);
        p.draw(s.get());
        int changed = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x) {
                bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                bool diff = pixel(s.get(), x, y) != before[y * 30 + x];
                if (!inside) {
                    EXPECT_FALSE(diff) << x << "," << y;
                }
                changed += diff;
            }
        // At least one pixel must change, so a primitive that drew nothing cannot pass this test
        // trivially.
        EXPECT_GT(changed, 0);
        const RasterRect& b = s->update.bbox;
        // The update box must also stay within the clip rectangle.
        EXPECT_TRUE(b.left >= clip.left && b.top >= clip.top && b.right <= clip.right && b.bottom <= clip.bottom);
    }
}

TEST(RasterClip, ClipIsCutToTheSurfaceAndNullRestoresIt)
{
    Surface s = open(20, 10);
    RasterRect r{-5, 3, 50, 8};
    raster_set_clip(s.get(), &r);
    EXPECT_TRUE((s->clip == RasterRect{0, 3, 20, 8}));
    RasterRect outside{30, 30, 40, 40};
    // A clip rectangle wholly outside the surface intersects to {0, 0, 0, 0}, so the fill and the
    // line below must leave all 200 pixels black.
    raster_set_clip(s.get(), &outside);
    raster_fill_rect(s.get(), 0, 0, 20, 10);
    EXPECT_EQ(count_pixels(s.get(), whole(s.get()), BLACK), 200);
    raster_line(s.get(), 0, 0, 19, 9);
    EXPECT_EQ(count_pixels(s.get(), whole(s.get()), BLACK), 200);
    raster_set_clip(s.get(), nullptr);
    EXPECT_TRUE((s->clip == RasterRect{0, 0, 20, 10}));
}

TEST(RasterUpdate, RegionCountsRectanglesAndKeepsTheirBoundingBox)
{
    Surface s = open(100, 50);
    raster_fill_rect(s.get(), 10, 20, 5, 5);
    EXPECT_EQ(s->update.count, 1);
    EXPECT_TRUE((s->update.bbox == RasterRect{10, 20, 15, 25}));
    raster_line(s.get(), 50, 2, 60, 8);
    EXPECT_EQ(s->update.count, 2);
    // The line from (50, 2) to (60, 8) covers {50, 2, 61, 9}, and its union with the earlier {10,
    // 20, 15, 25} gives the box checked here.
    EXPECT_TRUE((s->update.bbox == RasterRect{10, 2, 61, 25}));
    raster_fill_rect(s.get(), 200, 200, 5, 5);  // touches nothing
    EXPECT_EQ(s->update.count, 2);
    // Cut to the surface, this adds {90, 45, 100, 50}, which stretches the box to the surface's
    // right and bottom edges.
    raster_update_add(s.get(), 90, 45, 50, 50);  // cut to the surface
    EXPECT_EQ(s->update.count, 3);
    EXPECT_TRUE((s->update.bbox == RasterRect{10, 2, 100, 50}));
    // A zero width clips to empty, so the count is left unchanged.
    raster_update_add(s.get(), 5, 5, 0, 3);
    EXPECT_EQ(s->update.count, 3);
    raster_update_clear(s.get());
    EXPECT_EQ(s->update.count, 0);
    // The copy from x = 1 to x = 0 keeps the full 10x10 destination, which becomes the only
    // rectangle in the region.
    raster_blit(s.get(), 0, 0, 1, 0, 10, 10, RASTER_ROP_COPY);
    EXPECT_EQ(s->update.count, 1);
    EXPECT_TRUE((s->update.bbox == RasterRect{0, 0, 10, 10}));
}

TEST(RasterSurface, NullSurfaceIsIgnored)
{
    raster_set_fg(nullptr, 1);
    raster_set_bg(nullptr, 1);
    raster_set_clip(nullptr, nullptr);
    raster_set_use_background(nullptr, true);
    raster_update_add(nullptr, 0, 0, 1, 1);
    raster_update_clear(nullptr);
    raster_line(nullptr, 0, 0, 5, 5);
    raster_fill_rect(nullptr, 0, 0, 5, 5);
    raster_blit(nullptr, 0, 0, 1, 1, 5, 5, RASTER_ROP_COPY);
    raster_draw_text(nullptr, nullptr, 0, 0, "x", 1, 0);
    // Writing a null surface is expected to report failure as -1.
    EXPECT_EQ(raster_write_png(nullptr, "/tmp/x.png"), -1);
}
