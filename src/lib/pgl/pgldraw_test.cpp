// Drawing through the device-context API, read back from the headless
// surface: text boxes, fills, outlines, scrolling, two windows at once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pgl_testutil.h"

namespace {

constexpr COLORREF kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Each test gets a 200 by 100 window filled blue and a font from makefont(kDejaVuMono, 16, 8). The
// tests take its cells as 8 pixels wide and 16 tall.
class PglDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(w.pgl, nullptr);
        w.clear(kBlue);
        font = makefont(kDejaVuMono, 16, 8);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        // The font is deselected before it is deleted, so the device context is not left holding a
        // deleted handle.
        PGL_SelectObject(w.hdc, nullptr);
        PGL_DeleteObject(font);
    }
    // Pixels of the box still in the colour from before.
    int leftovers(int x, int y, int cw, int ch, RasterPixel old)
    {
        return w.count(x, y, cw, ch, old);
    }
    // The whole-surface counts below, such as 200 * 100, rest on this size.
    Window w{200, 100};
    PGL_HFONT font = nullptr;
};

TEST_F(PglDraw, ExtTextOutFillsTheBoxAndDrawsInTheTextColour)
{
    PGL_SelectObject(w.hdc, font);
    PGL_SetTextColor(w.hdc, kWhite);
    PGL_SetBkColor(w.hdc, kBlack);
    const int x = 10, y = 20, n = 5;
    EXPECT_EQ(PGL_ExtTextOutA(w.hdc, x, y, 2, nullptr, "HELLO", n, nullptr), 1);
    // Five cells of 8 by 16 make a 40 by 16 box at (10, 20).
    const int bw = n * 8, bh = 16;
    // No blue left in the box shows that the background colour filled every cell, not just the
    // glyph strokes.
    EXPECT_EQ(leftovers(x, y, bw, bh, pix(kBlue)), 0);
    int fg = w.count(x, y, bw, bh, pix(kWhite));
    int bg = w.count(x, y, bw, bh, pix(kBlack));
    int ink = bw * bh - bg;  // text colour and its anti-aliased edges
    EXPECT_GT(fg, 0);
    EXPECT_GT(ink, 5 * 8);  // the strokes of five capitals
    EXPECT_GT(bg, ink);     // most of a cell is background
    // Nothing outside the box changed.
    EXPECT_EQ(w.count(0, 0, 200, y, pix(kBlue)), 200 * y);
    EXPECT_EQ(w.count(0, y + bh, 200, 100 - y - bh, pix(kBlue)), 200 * (100 - y - bh));
    EXPECT_EQ(w.count(x + bw, y, 200 - x - bw, bh, pix(kBlue)), (200 - x - bw) * bh);
    EXPECT_GT(pglheadless_stats(w.pgl)->repaints, 0);
}

TEST_F(PglDraw, ExtTextOutWideMatchesNarrow)
{
    PGL_SelectObject(w.hdc, font);
    PGL_SetTextColor(w.hdc, kWhite);
    PGL_SetBkColor(w.hdc, kBlack);
    PGL_ExtTextOutA(w.hdc, 0, 0, 0, nullptr, "Ab9", 3, nullptr);
    const uint16_t wide[] = {'A', 'b', '9'};
    PGL_ExtTextOutW(w.hdc, 0, 40, 0, nullptr, wide, 3, nullptr);
    // The wide copy is drawn 40 rows lower, clear of the first line's 16 rows, and its 3 cells of
    // 8 columns must match pixel for pixel.
    for (int yy = 0; yy < 16; ++yy)
        for (int xx = 0; xx < 24; ++xx)
            ASSERT_EQ(w.pixel(xx, yy), w.pixel(xx, yy + 40)) << xx << "," << yy;
}

TEST_F(PglDraw, ExtTextOutWithoutTextFillsTheRectangle)
{
    PGL_SelectObject(w.hdc, font);
    PGL_SetBkColor(w.hdc, kGreen);
    PGL_RECT r{5, 7, 15, 27};  // top, left, bottom, right
    // With a rectangle and no text the call still succeeds and fills the rectangle in the
    // background colour: 10 rows by 20 columns, 200 pixels.
    EXPECT_EQ(PGL_ExtTextOutA(w.hdc, 0, 0, 2, &r, nullptr, 0, nullptr), 1);
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kGreen)), 10 * 20);
    EXPECT_EQ(w.pixel(7, 5), pix(kGreen));
    // (26, 14) is the last pixel inside and column 27 is outside, so right and bottom are
    // exclusive.
    EXPECT_EQ(w.pixel(26, 14), pix(kGreen));
    EXPECT_EQ(w.pixel(27, 14), pix(kBlue));
}

TEST_F(PglDraw, ExtTextOutWithoutFontDrawsNothing)
{
    // With no font selected, and with no device context at all, the call returns 0 and the surface
    // stays blue.
    EXPECT_EQ(PGL_ExtTextOutA(w.hdc, 0, 0, 0, nullptr, "x", 1, nullptr), 0);
    EXPECT_EQ(PGL_ExtTextOutA(nullptr, 0, 0, 0, nullptr, "x", 1, nullptr), 0);
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kBlue)), 200 * 100);
}

TEST_F(PglDraw, TextOutFillsCellsAndDrawsOnTheBaseline)
{
    PGL_SelectObject(w.hdc, font);
    PGL_SetTextColor(w.hdc, kWhite);
    PGL_SetBkColor(w.hdc, kRed);
    EXPECT_EQ(PGL_TextOut(w.hdc, 30, 30, "__", 2), 1);
    EXPECT_EQ(leftovers(30, 30, 16, 16, pix(kBlue)), 0);
    // An underscore sits below the baseline, in the lower part of the cell.
    int upper = 16 * 8 - w.count(30, 30, 16, 8, pix(kRed));
    int lower = 16 * 8 - w.count(30, 38, 16, 8, pix(kRed));
    EXPECT_EQ(upper, 0);
    EXPECT_GT(lower, 8);
    // A baseline between 8 and 16 lies in the lower half of the cell, where the underscore's ink
    // was found.
    EXPECT_GT(font->baseline, 8);
    EXPECT_LT(font->baseline, 16);
}

TEST_F(PglDraw, FillRectUsesTheBrushAndRestoresTheColour)
{
    PGL_HBRUSH brush = PGL_CreateSolidBrush(kGreen);
    winsetfgcolor(w.pgl, kRed);
    struct {
        PGL_RECT r;
        int pixels;
    } cases[] = {
        {{0, 0, 10, 10}, 100},
        {{10, 20, 13, 60}, 3 * 40},
        {{50, 50, 50, 60}, 0},    // empty
        {{90, 190, 120, 230}, 10 * 10},  // clipped at the surface edge
    };
    // Each case starts from a blue surface with a red foreground. Fields run top, left, bottom,
    // right: {10, 20, 13, 60} is 3 rows by 40 columns, and {50, 50, 50, 60} has no rows. {90, 190,
    // 120, 230} is cut by the 200 by 100 surface to rows 90..99 and columns 190..199.
    for (const auto& c : cases) {
        w.clear(kBlue);
        winsetfgcolor(w.pgl, kRed);
        EXPECT_EQ(PGL_FillRect(w.hdc, &c.r, brush), 1);
        EXPECT_EQ(w.count(0, 0, 200, 100, pix(kGreen)), c.pixels) << c.r.left << "," << c.r.top;
        // The brush's green must not stay behind as the window's foreground colour.
        EXPECT_EQ(w.pgl->fgcolor, kRed);
    }
    PGL_DeleteObject(brush);
}

TEST_F(PglDraw, FastFillNeedsAFontAndSkipsNegativeOrigins)
{
    PGL_SelectObject(w.hdc, font);
    PGL_SetBkColor(w.hdc, kBlack);
    // A 12 by 9 fill at (4, 6) gives 108 green pixels, from (4, 6) to (15, 14).
    EXPECT_EQ(PGL_FastFill(w.hdc, 4, 6, 12, 9, kGreen), 1);
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kGreen)), 12 * 9);
    EXPECT_EQ(w.pixel(4, 6), pix(kGreen));
    EXPECT_EQ(w.pixel(15, 14), pix(kGreen));
    // The background colour reads back as black with its top byte set.
    EXPECT_EQ(w.hdc->_bkcolor, 0xFF000000u);  // the background colour is back
    w.clear(kBlue);
    // A rectangle with left -1, and winfillrect at x -1, both leave the surface all blue.
    PGL_RECT r{0, -1, 10, 10};
    PGL_FastFillRect(w.hdc, &r, kGreen);
    winfillrect(w.pgl, -1, 0, 10, 10);
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kBlue)), 200 * 100);
}

TEST_F(PglDraw, DrawRectOutlinesInTheTextColour)
{
    PGL_SetTextColor(w.hdc, kWhite);
    EXPECT_EQ(PGL_DrawRect(w.hdc, 10, 20, 30, 15), 1);
    // Both corners are drawn: the outline is w + 1 by h + 1 pixels.
    const int xs[] = {10, 40}, ys[] = {20, 35};
    for (int x : xs)
        for (int y : ys)
            EXPECT_EQ(w.pixel(x, y), pix(kWhite)) << x << "," << y;
    // (41, 35) is past the corner and (25, 27) is inside; the outline is not filled.
    EXPECT_EQ(w.pixel(41, 35), pix(kBlue));
    EXPECT_EQ(w.pixel(25, 27), pix(kBlue));
    // The outline is 31 columns by 16 rows: two full rows of 31 plus two side columns of 14
    // between them, 90 pixels in all.
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kWhite)), 2 * 31 + 2 * 14);
}

TEST_F(PglDraw, Draw3dBoxEdges)
{
    const int x = 10, y = 10, bw = 20, bh = 12;
    // White goes on the top and left edges and red on the bottom and right, with the interior left
    // as it was. The cases pin where each edge starts and ends.
    EXPECT_EQ(PGL_Draw3dBox(w.hdc, x, y, bw, bh, kWhite, kRed), 1);
    struct {
        int x, y;
        COLORREF c;
    } cases[] = {
        {x, y + bh - 2, kWhite},        // left edge starts two above the bottom
        {x, y, kWhite},                 // top-left corner
        {x + bw - 2, y, kWhite},        // top edge
        {x + bw - 1, y, kRed},          // the right edge paints over the top edge's end
        {x + bw - 1, y + bh - 1, kRed}, // bottom-right
        {x - 1, y + bh - 1, kRed},      // the bottom edge runs one pixel past the left
        {x, y + bh - 1, kRed},
        {x + bw, y, kBlue},
        {x + 1, y + 1, kBlue},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.pixel(c.x, c.y), pix(c.c)) << c.x << "," << c.y;
}

TEST_F(PglDraw, LineToUsesThePenAndIncludesTheEndPoint)
{
    PGL_HPEN pen = PGL_CreatePen(0, 1, kGreen);
    PGL_SelectObject(w.hdc, pen);
    PGL_MoveToEx(w.hdc, 5, 50, nullptr);
    // The pen's green line from x 5 to 15 includes both ends, 11 pixels, and the current position
    // moves to the end point.
    EXPECT_EQ(PGL_LineTo(w.hdc, 15, 50), 1);
    EXPECT_EQ(w.count(0, 0, 200, 100, pix(kGreen)), 11);
    EXPECT_EQ(w.hdc->x, 15);
    const PglHeadlessStats* st = pglheadless_stats(w.pgl);
    // The repaint rectangle is exclusive on the right and bottom: 16 and 51 for an end point at
    // (15, 50).
    EXPECT_EQ(st->lastrepaint.left, 5);
    EXPECT_EQ(st->lastrepaint.right, 16);
    EXPECT_EQ(st->lastrepaint.bottom, 51);
    PGL_SelectObject(w.hdc, nullptr);
    PGL_DeleteObject(pen);
}

// A one-pixel marker row at `y` inside a 40 x 40 block at (20, 20).
class PglScroll : public PglDraw {
protected:
    // Draws a white row 40 pixels wide, covering columns 20..59, at row y.
    void marker(int y)
    {
        winsetfgcolor(w.pgl, kWhite);
        winfillrect(w.pgl, 20, y, 40, 1);
    }
};

TEST_F(PglScroll, MovesPixelsByDy)
{
    struct {
        int dy, from, to;
    } cases[] = {{-5, 30, 25}, {5, 30, 35}, {-1, 21, 20}, {3, 56, 59}};
    // Each case moves the marker from row `from` to row from + dy. {-1, 21, 20} lands on the
    // rectangle's first row and {3, 56, 59} on its last.
    for (const auto& c : cases) {
        w.clear(kBlue);
        marker(c.from);
        // Fields run top, left, bottom, right, covering rows and columns 20..59.
        PGL_RECT r{20, 20, 60, 60};
        EXPECT_EQ(PGL_ScrollDC(w.hdc, 0, c.dy, &r), 1);
        EXPECT_EQ(w.pixel(30, c.to), pix(kWhite)) << c.dy;
        // The block is rect height - |dy| rows: nothing lands outside the rectangle.
        EXPECT_EQ(w.count(0, 0, 200, 20, pix(kBlue)), 200 * 20) << c.dy;
        EXPECT_EQ(w.count(0, 60, 200, 40, pix(kBlue)), 200 * 40) << c.dy;
        // The scroll marks the whole surface for repaint.
        EXPECT_GE(pglheadless_stats(w.pgl)->fullrepaints, 1);
    }
}

TEST_F(PglScroll, UncoveredStripKeepsItsPixels)
{
    marker(21);
    marker(58);
    PGL_RECT r{20, 20, 60, 60};
    // With dy -5, rows 25..59 move up to 20..54. The marker at 58 lands on 53, row 21 is
    // overwritten by the blue row from 26, and rows 55..59 are not written, so the marker at 58
    // stays.
    PGL_ScrollDC(w.hdc, 0, -5, &r);
    EXPECT_EQ(w.pixel(30, 53), pix(kWhite));  // moved
    EXPECT_EQ(w.pixel(30, 58), pix(kWhite));  // left behind in the uncovered strip
    EXPECT_EQ(w.pixel(30, 21), pix(kBlue));   // overwritten by the row from 26
}

TEST(PglWindows, TwoWindowsKeepTheirOwnColours)
{
    Window a(20, 20), b(20, 20);
    winsetfgcolor(a.pgl, kRed);
    winsetfgcolor(b.pgl, kGreen);
    // Fills on the two windows are interleaved pixel by pixel, and each window must keep its own
    // foreground colour.
    for (int i = 0; i < 3; ++i) {
        winfillrect(a.pgl, i, 0, 1, 1);
        winfillrect(b.pgl, i, 0, 1, 1);
    }
    EXPECT_EQ(a.count(0, 0, 3, 1, pix(kRed)), 3);
    EXPECT_EQ(b.count(0, 0, 3, 1, pix(kGreen)), 3);
    winsetbgcolor(a.pgl, kWhite);
    winsetbgcolor(b.pgl, kBlack);
    // The surface's background keeps the top byte set, so only the low 24 bits are compared.
    EXPECT_EQ(a.pgl->psd->bgColor & 0xFFFFFF, kWhite);
    EXPECT_EQ(b.pgl->psd->bgColor & 0xFFFFFF, kBlack);
}

TEST(PglWindows, ColourResults)
{
    Window w(4, 4);
    winsetfgcolor(w.pgl, 0x111111);
    // The 64-bit result carries the old colour in its low half and the new one in its high half.
    uint64_t r = winsetfgcolor(w.pgl, 0x222222);
    EXPECT_EQ(static_cast<uint32_t>(r), 0x111111u);
    EXPECT_EQ(static_cast<uint32_t>(r >> 32), 0x222222u);
    winsetbgcolor(w.pgl, 0x333333);
    EXPECT_EQ(winsetbgcolor(w.pgl, 0x444444), 0x333333u);
    // Setting the same colour again returns that colour as the old one.
    EXPECT_EQ(winsetbgcolor(w.pgl, 0x444444), 0x444444u);
}

TEST(PglWindows, PaintWithEmptyRegionCopiesNothingButClears)
{
    Window w(30, 30);
    // The pending update area and the counters are cleared first, so only this test's drawing
    // counts.
    raster_update_clear(w.pgl->psd);
    pglheadless_resetstats(w.pgl);
    // With nothing pending, painting copies nothing.
    winpaint(w.pgl, 0);
    EXPECT_EQ(pglheadless_stats(w.pgl)->blits, 0);
    winsetfgcolor(w.pgl, kRed);
    winfillrect(w.pgl, 2, 3, 4, 5);
    winpaint(w.pgl, 0);
    const PglHeadlessStats* st = pglheadless_stats(w.pgl);
    // The 4 by 5 fill at (2, 3) comes out as one blit of exactly its rectangle. After it nothing
    // is pending, so the next paint copies nothing.
    EXPECT_EQ(st->blits, 1);
    EXPECT_EQ(st->lastblit.left, 2);
    EXPECT_EQ(st->lastblit.top, 3);
    EXPECT_EQ(st->lastblit.right, 6);
    EXPECT_EQ(st->lastblit.bottom, 8);
    EXPECT_EQ(w.pgl->psd->update.count, 0);
    winpaint(w.pgl, 0);
    EXPECT_EQ(st->blits, 1);
}

TEST(PglWindows, TextMeasuring)
{
    Window w(100, 40);
    PGL_HFONT f = makefont(kDejaVuMono, 20, 0);
    ASSERT_NE(f, nullptr);
    PGL_SIZE size{};
    EXPECT_EQ(PGL_GetTextExtentPoint32(w.hdc, "abc", 3, &size), 1);
    // Measuring succeeds with no font selected but reports a width of 0.
    EXPECT_EQ(size.cx, 0);  // no font selected yet
    PGL_SelectObject(w.hdc, f);
    PGL_GetTextExtentPoint32(w.hdc, "abc", 3, &size);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(size.cx % 3, 0);  // monospaced
    PGL_TEXTMETRIC tm{};
    tm.tmWeight = 123;
    // A null metrics pointer returns 0, as does a null ABC array below.
    EXPECT_EQ(PGL_GetTextMetrics(w.hdc, nullptr), 0);
    EXPECT_EQ(PGL_GetTextMetrics(w.hdc, &tm), 1);
    EXPECT_EQ(tm.tmHeight, size.cy);
    EXPECT_EQ(tm.tmMaxCharWidth, size.cx / 3 * 5);  // the width of "Alg_$"
    EXPECT_EQ(tm.tmPitchAndFamily, 4);
    EXPECT_EQ(tm.tmWeight, 123);  // left as it was
    PGL_ABC abc[3];
    EXPECT_EQ(PGL_GetCharABCWidths(w.hdc, 'a', 'c', nullptr), 0);
    EXPECT_EQ(PGL_GetCharABCWidths(w.hdc, 'a', 'c', abc), 1);
    for (const PGL_ABC& a : abc) {
        EXPECT_EQ(a.abcA, 0);
        // Each of 'a', 'b' and 'c' reports no spacing on either side and one cell as its B width.
        EXPECT_EQ(a.abcB, static_cast<uint32_t>(size.cx / 3));
        EXPECT_EQ(a.abcC, 0);
    }
    RasterFontInfo info{};
    wingetfontinfo(w.pgl, &info);
    EXPECT_GE(info.maxWidth, size.cx / 3);
    PGL_SelectObject(w.hdc, nullptr);
    PGL_DeleteObject(f);
    // With the font deselected and deleted, font info clears maxWidth instead of leaving 99 there.
    info.maxWidth = 99;
    wingetfontinfo(w.pgl, &info);
    EXPECT_EQ(info.maxWidth, 0);
}

TEST(PglWindows, FontHandleFields)
{
    Window w(10, 10);
    PGL_HFONT f = makefont(kDejaVuMono, 18, 9, 700);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, GDIFONT);
    EXPECT_EQ(f->width, 9);
    EXPECT_EQ(f->height, 18);
    // The fourth makefont argument ends up in misc, while fy and view start at zero and null.
    EXPECT_EQ(f->misc, 700);
    EXPECT_EQ(f->fy, 0.0f);
    EXPECT_EQ(f->view, nullptr);
    EXPECT_GT(f->baseline, 0);
    // An unknown face name gives a null handle.
    EXPECT_EQ(makefont("no-such-face-anywhere", 18, 9), nullptr);
    PGL_DeleteObject(f);
}

} // namespace
