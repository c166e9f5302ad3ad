// The framework: cell store, writing and wrapping, colour ranges, the
// caret, the selection, painting and the special glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fws_testutil.h"

namespace {

// COLORREF values keep red in the low byte and blue in the high one, so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr COLORREF kRed = 0x0000FF, kBlack = 0x000000, kWhite = 0xFFFFFF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Reads n cells of one framework row, starting at column from, through fws_cellchar and narrows
// each to char16_t, so a row slice can be compared with a string literal.
std::u16string rowText(const fws_s* f, int row, int from, int n)
{
    std::u16string s;
    for (int c = from; c < from + n; ++c)
        s += static_cast<char16_t>(*fws_cellchar(f, row, c));
    return s;
}

// ---- Cell store and writing ----------------------------------------------------------------

TEST(FwsStore, RowsCountUpwardWithStride132)
{
    FwsWindow w;
    w.put(0, 23, u"TOP");
    w.put(77, 0, u"END");
    // Row 23, the top of the 24-row screen, starts at index 23 * 132, and row 0 holds the bottom
    // line. So rows count upward in a store whose rows are scrbuffer.x = 132 cells wide, though
    // only 80 of them are visible.
    EXPECT_EQ(w.f->screenchars[23 * 132], u'T');
    EXPECT_EQ(w.f->screenchars[0 * 132 + 79], u'D');
    EXPECT_EQ(rowText(w.f, 0, 77, 3), u"END");
    EXPECT_EQ(w.f->scrbuffer.x, 132);
    // lscreen holds the highest column index and the highest row index, 79 and 23, not the 80 x 24
    // size.
    EXPECT_EQ(w.f->lscreen.x, 79);
    EXPECT_EQ(w.f->lscreen.y, 23);
}

TEST(FwsStore, WritingTheLastColumnLeavesAPendingWrap)
{
    FwsWindow w;
    fws_caretpos(w.f, 78, 5, 0);
    std::u16string xy = u"XY";
    // X lands at column 78 and Y at 79. The caret stays on column 79 with needtowrap set, and
    // fws_putws returns 1 because no line was wrapped.
    EXPECT_EQ(fws_putws(w.f, reinterpret_cast<const uint16_t*>(xy.data()), 2, 0), 1);
    EXPECT_EQ(w.f->caret.x, 79);
    EXPECT_EQ(w.f->caret.y, 5);
    EXPECT_TRUE(w.f->needtowrap);
    uint16_t z = 'Z';
    EXPECT_EQ(fws_putws(w.f, &z, 1, 0), 2);  // one wrapped line
    // The pending wrap is taken only when the next character arrives: Z goes to column 0 of row 4,
    // the row below row 5, and the caret moves on to column 1.
    EXPECT_EQ(*fws_cellchar(w.f, 4, 0), u'Z');
    EXPECT_EQ(w.f->caret.x, 1);
    EXPECT_EQ(w.f->caret.y, 4);
}

TEST(FwsStore, WithoutWrapTheLastColumnIsOverwritten)
{
    FwsWindow w;
    fws_setwrapline(w.f, 0);
    // With wrapping off, B lands on column 79 over A instead of starting row 4.
    w.put(79, 5, u"AB");
    EXPECT_EQ(*fws_cellchar(w.f, 5, 79), u'B');
    EXPECT_EQ(*fws_cellchar(w.f, 4, 0), u' ');
}

TEST(FwsStore, MovingTheCaretForgetsAPendingWrap)
{
    FwsWindow w;
    w.put(79, 5, u"A");
    ASSERT_TRUE(w.f->needtowrap);
    // put repositions the caret through fws_caretpos, which drops the wrap left by A, so B lands
    // at (10, 7) and row 4 stays blank.
    w.put(10, 7, u"B");
    EXPECT_EQ(*fws_cellchar(w.f, 7, 10), u'B');
    EXPECT_EQ(*fws_cellchar(w.f, 4, 0), u' ');
}

TEST(FwsStore, LineEndsTabsAndBackspace)
{
    FwsWindow w;
    fws_caretpos(w.f, 3, 10, 0);
    const char text[] = "ab\tc\r\nd\bE";
    // sizeof text - 1 drops the terminating NUL. Starting at column 3, the tab moves from column 5
    // to the stop at 8, \r\n goes to column 0 of row 9 below, and the backspace steps back over d.
    fws_puts(w.f, text, static_cast<int>(sizeof text - 1), 0);
    EXPECT_EQ(rowText(w.f, 10, 3, 2), u"ab");
    EXPECT_EQ(*fws_cellchar(w.f, 10, 8), u'c');  // the tab stops at column 8
    EXPECT_EQ(*fws_cellchar(w.f, 9, 0), u'E');   // "d" overwritten after the backspace
}

TEST(FwsStore, WriteStoresTheAttributeAndKeepsRunMarks)
{
    FwsWindow w;
    add_colorrange(w.f, 3, 10, 5, kRed, kBlack);
    w.put(8, 3, u"abcdef", FWS_UNDERLINE);
    EXPECT_EQ(*fws_cellattr(w.f, 3, 8), FWS_UNDERLINE);
    // Column 10 is the first cell of the colour range, so its FWS_RUNSTART mark survives the write
    // and is ORed with the new attribute; column 8 lies outside the range and gets the attribute
    // alone.
    EXPECT_EQ(*fws_cellattr(w.f, 3, 10), FWS_UNDERLINE | FWS_RUNSTART);
}

TEST(FwsStore, ScrollbackRowsReallocateWithTheirRuns)
{
    FwsWindow w(80, 24);
    ASSERT_EQ(fws_set_scrollbacklines(w.f, 10), 1);
    // The 24 screen rows plus 10 scroll-back rows make 34 store rows; rows 24..33 are the
    // scroll-back, so row 30 lies among them.
    EXPECT_EQ(w.f->scrbuffer.y, 34);
    add_colorrange(w.f, 30, 0, 5, kRed, kBlack);  // a scroll-back row
    add_colorrange(w.f, 2, 0, 5, kGreen, kBlack);
    w.put(0, 2, u"kept");
    // Shrinking drops the topmost rows and their runs; the bottom rows stay.
    ASSERT_EQ(fws_set_scrollbacklines(w.f, 2), 1);
    // With 2 scroll-back rows the store keeps 26 rows, numbered 0..25, so totrgn.y is 25 and row
    // 30 is gone along with its red run.
    EXPECT_EQ(w.f->scrbuffer.y, 26);
    EXPECT_EQ(w.f->totrgn.y, 25);
    EXPECT_EQ(rowText(w.f, 2, 0, 4), u"kept");
    ASSERT_NE(fws_colorat(w.f, 2, 0), nullptr);
    EXPECT_EQ(fws_colorat(w.f, 2, 0)->fgc, kGreen);
    // Growing adds blank rows without runs.
    ASSERT_EQ(fws_set_scrollbacklines(w.f, 20), 1);
    // Growing to 20 scroll-back rows gives 44 rows in all. Row 40 is new, so it is blank and its
    // run list is empty.
    EXPECT_EQ(*fws_cellchar(w.f, 40, 0), u' ');
    EXPECT_EQ(fws_colorat(w.f, 40, 0), nullptr);
    EXPECT_EQ(w.f->screen_extattrs[40].head, nullptr);
}

TEST(FwsStore, LineFeedAtTheBottomScrollsRowsAndRuns)
{
    FwsWindow w(80, 24);
    w.put(0, 0, u"bottom");
    add_colorrange(w.f, 0, 0, 6, kRed, kBlack);
    // put left the caret after the text, so it is moved back to row 0, the bottom row, where the
    // line feed must scroll.
    fws_caretpos(w.f, 0, 0, 0);
    uint16_t lf = '\n';
    fws_putws(w.f, &lf, 1, 0);
    // Row 0's text and its run have moved up to row 1, and row 0 has come back as blanks with no
    // run.
    EXPECT_EQ(rowText(w.f, 1, 0, 6), u"bottom");
    ASSERT_NE(fws_colorat(w.f, 1, 2), nullptr);
    EXPECT_EQ(fws_colorat(w.f, 0, 2), nullptr);
    EXPECT_EQ(rowText(w.f, 0, 0, 6), u"      ");
}

// ---- Colour ranges ------------------------------------------------------------------------

struct RangeOp {
    bool add;
    int col, count;
    COLORREF fg;
};
// One run expected in the row's list, given in list order.
struct RangeWant {
    int col, count;
    COLORREF fg;
};
// Operations applied in order to a fresh row, and the runs the list must hold afterwards.
struct RangeCase {
    const char* name;
    std::vector<RangeOp> ops;
    std::vector<RangeWant> want;
};

TEST(FwsColorRange, AddSplitAndRemove)
{
    // A newer range overrides the cells it overlaps and splits the older ranges around it, and
    // ranges are cut to columns 0..79. For example, 75 with 20 cells keeps only 75..79, -3 with 5
    // cells keeps only columns 0 and 1, and a count of 0 or a start of 90 adds nothing.
    const RangeCase cases[] = {
        {"middle of an older range keeps both sides", {{true, 10, 20, kRed}, {true, 15, 5, kGreen}},
         {{10, 5, kRed}, {15, 5, kGreen}, {20, 10, kRed}}},
        {"exactly over an older range replaces it", {{true, 10, 5, kRed}, {true, 10, 5, kGreen}}, {{10, 5, kGreen}}},
        {"over the head of an older range", {{true, 10, 10, kRed}, {true, 5, 10, kGreen}},
         {{5, 10, kGreen}, {15, 5, kRed}}},
        {"over the tail of an older range", {{true, 10, 10, kRed}, {true, 15, 10, kGreen}},
         {{10, 5, kRed}, {15, 10, kGreen}}},
        {"over several ranges", {{true, 0, 4, kRed}, {true, 6, 2, kBlue}, {true, 10, 4, kRed}, {true, 2, 10, kGreen}},
         {{0, 2, kRed}, {2, 10, kGreen}, {12, 2, kRed}}},
        {"adjacent ranges stay apart", {{true, 0, 5, kRed}, {true, 5, 5, kGreen}}, {{0, 5, kRed}, {5, 5, kGreen}}},
        {"removing the middle leaves two ranges", {{true, 10, 20, kRed}, {false, 15, 5, 0}},
         {{10, 5, kRed}, {20, 10, kRed}}},
        {"removing more than a range", {{true, 10, 5, kRed}, {false, 0, 80, 0}}, {}},
        {"removing the head", {{true, 10, 10, kRed}, {false, 5, 10, 0}}, {{15, 5, kRed}}},
        {"removing the tail", {{true, 10, 10, kRed}, {false, 15, 10, 0}}, {{10, 5, kRed}}},
        {"cut at the last column", {{true, 75, 20, kRed}}, {{75, 5, kRed}}},
        {"left of column 0 is cut", {{true, -3, 5, kRed}}, {{0, 2, kRed}}},
        {"nothing for no cells", {{true, 10, 0, kRed}, {true, 90, 5, kRed}}, {}},
        {"one cell ranges", {{true, 0, 1, kRed}, {true, 1, 1, kGreen}, {true, 0, 1, kBlue}},
         {{0, 1, kBlue}, {1, 1, kGreen}}},
    };
    for (const RangeCase& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure raised in this iteration.
        SCOPED_TRACE(c.name);
        FwsWindow w;
        const int row = 7;
        for (const RangeOp& op : c.ops) {
            if (op.add)
                add_colorrange(w.f, row, op.col, op.count, op.fg, kBlack);
            else
                remove_colorrange(w.f, row, op.col, op.count);
        }
        std::vector<RangeWant> got;
        const EXTATTRIBUTE* last = nullptr;
        // Walks the row's singly linked run list from head. tail must then be the last node
        // visited, or null when the list is empty.
        for (const EXTATTRIBUTE* r = w.f->screen_extattrs[row].head; r; r = r->next) {
            got.push_back({r->col, r->nclrcols, r->fgc});
            last = r;
        }
        EXPECT_EQ(w.f->screen_extattrs[row].tail, last);
        // ASSERT ends the test when the lengths differ, before the loop below could index want
        // past its end.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].col, c.want[i].col) << i;
            EXPECT_EQ(got[i].count, c.want[i].count) << i;
            EXPECT_EQ(got[i].fg, c.want[i].fg) << i;
        }
        // The start marks name exactly the first cells of the ranges.
        for (int col = 0; col < 80; ++col) {
            bool starts = false;
            for (const RangeWant& r : c.want)
                starts = starts || r.col == col;
            // A split or removed range must also move or clear these marks, not just change the
            // list.
            EXPECT_EQ((*fws_cellattr(w.f, row, col) & FWS_RUNSTART) != 0, starts) << col;
        }
    }
}

TEST(FwsColorRange, ReverseInsideARangeSwapsItsColours)
{
    FwsWindow w;
    // fws_setcolor gives columns 0..9 of row 10 red on black. The cells below are written blank so
    // that only their background shows.
    fws_setcolor(w.f, 10, 0, 10, kRed, kBlack);
    w.put(2, 10, u"  ", FWS_REVERSE);
    w.put(4, 10, u"  ");
    // area is the pixel count of one cell: 8 x 16 = 128 with the default cell size.
    int area = w.f->charsize.x * w.f->charsize.y;
    EXPECT_EQ(w.cellCount(2, 10, pix(kRed)), area);    // a reversed blank is all red
    EXPECT_EQ(w.cellCount(4, 10, pix(kBlack)), area);  // a plain blank is all black
    // A reversed glyph uses the range's colours swapped: black ink on a red ground, and the red
    // still fills more than half the cell.
    w.put(3, 10, u"M", FWS_REVERSE);
    EXPECT_GT(w.cellCount(3, 10, pix(kBlack)), 0);  // the glyph in black on red
    EXPECT_GT(w.cellCount(3, 10, pix(kRed)), area / 2);
}

// ---- Caret --------------------------------------------------------------------------------

TEST(FwsCaret, HidingIsCounted)
{
    FwsWindow w;
    // Placing the caret with update 1 shows it. caret_hide counts each call in f->hide, so after
    // two hides a single show leaves the caret hidden and a second show is needed.
    fws_caretpos(w.f, 5, 5, 1);
    ASSERT_TRUE(w.f->showing);
    caret_hide(w.f);
    caret_hide(w.f);
    caret_show(w.f);
    EXPECT_FALSE(w.f->showing);
    EXPECT_LE(w.pgl->caret_count, 0);
    caret_show(w.f);
    EXPECT_TRUE(w.f->showing);
    EXPECT_EQ(w.pgl->caret_count, 1);
    // caret_show only lowers a positive hide count, so this extra show is lost and the single hide
    // that follows hides the caret again.
    caret_show(w.f);  // one show too many does not count below zero
    caret_hide(w.f);
    EXPECT_FALSE(w.f->showing);
}

TEST(FwsCaret, UnderlineCaretOfSixteenPixelCells)
{
    FwsWindow w(80, 24, 8, 16);
    fws_caretpos(w.f, 3, 23, 1);
    // my_create_caret makes the caret one cell wide and, as an underline, max(1, 16 / 4) = 4
    // pixels tall. applyCaret places it at x = 3 * 8 = 24 and at the cell's top plus 16 - 4
    // pixels.
    EXPECT_EQ(w.pgl->caret_w, 8);
    EXPECT_EQ(w.pgl->caret_h, 4);
    EXPECT_EQ(w.pgl->caret_x, 24);
    EXPECT_EQ(w.pgl->caret_y, 12);  // top row: cell top 0, 12 pixels below it
    fws_caretpos(w.f, 0, 0, 1);
    // Row 0 is the bottom row, 23 rows of 16 pixels below the top: 368 + 12 = 380.
    EXPECT_EQ(w.pgl->caret_y, 23 * 16 + 12);
}

TEST(FwsCaret, PlacementIsClamped)
{
    FwsWindow w;
    // caretset clamps each coordinate to 0..lscreen, so 500 becomes 79 here and 400 becomes 23
    // below.
    fws_caretpos(w.f, 500, 3, 1);
    EXPECT_EQ(w.f->caret.x, 79);
    fws_caretpos(w.f, -5, -9, 1);  // -1 keeps; anything else below 0 is clamped
    EXPECT_EQ(w.f->caret.x, 0);
    EXPECT_EQ(w.f->caret.y, 0);
    fws_caretpos(w.f, -1, 400, 1);
    EXPECT_EQ(w.f->caret.x, 0);
    EXPECT_EQ(w.f->caret.y, 23);
}

TEST(FwsCaret, RedrawOffHidesAndOnShows)
{
    FwsWindow w;
    fws_caretpos(w.f, 1, 1, 1);
    // fws_setredraw returns the setting it replaces: 1, then 0, then 0. Turning drawing off hides
    // the caret, and turning it back on shows it again.
    EXPECT_EQ(fws_setredraw(w.f, 0), 1);
    EXPECT_FALSE(w.f->showing);
    EXPECT_EQ(fws_setredraw(w.f, 0), 0);
    EXPECT_EQ(fws_setredraw(w.f, 1), 0);
    EXPECT_TRUE(w.f->showing);
}

// ---- Geometry and selection ------------------------------------------------------------------

TEST(FwsGeometry, PixelsToCellsAndSentinels)
{
    FwsWindow w(80, 24, 8, 16);
    // Columns are x / 8, so pixel 639 falls in column 79. Pixels left of the text or beyond its
    // 640-pixel width give the FWS_BEFORE and FWS_AFTER sentinels.
    EXPECT_EQ(fws_x_to_cp(w.f, 0), 0);
    EXPECT_EQ(fws_x_to_cp(w.f, 639), 79);
    EXPECT_EQ(fws_x_to_cp(w.f, 640), FWS_AFTER);
    EXPECT_EQ(fws_x_to_cp(w.f, -1), FWS_BEFORE);
    // Rows count upward, so pixel row 0 is row 23 and pixel row 383 is row 0. Below the text rows
    // the result is FWS_BEFORE and above the window it is FWS_AFTER, mirrored from the columns.
    EXPECT_EQ(fws_y_to_cp(w.f, 0), 23);
    EXPECT_EQ(fws_y_to_cp(w.f, 24 * 16 - 1), 0);
    EXPECT_EQ(fws_y_to_cp(w.f, 24 * 16), FWS_BEFORE);  // the status rows
    EXPECT_EQ(fws_y_to_cp(w.f, -1), FWS_AFTER);
    EXPECT_EQ(fws_cp_to_y(w.f, 23), 0);
    EXPECT_EQ(fws_cp_to_x(w.f, 10), 80);
}

TEST(FwsSelection, DragUpAndLeftEndsInOrder)
{
    FwsWindow w(80, 24, 8, 16);
    // The anchor (500, 300) is column 62 and pixel row 18 from the top, so row 5; the end (100,
    // 40) is column 12, row 21. The rectangle spans x from 12 * 8 = 96 to 62 * 8 + 8 = 504 and y
    // from 2 * 16 = 32 to 18 * 16 + 16 = 304, whatever the direction of the drag.
    fws_startselection(w.f, 500, 300, 0);
    fws_updateselection(w.f, 300, 200);
    fws_endselection(w.f, 100, 40);
    const PGL_RECT& r = w.f->cliprect;
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right, 504);   // the anchor's cell is included
    EXPECT_EQ(r.bottom, 304);
    PGL_RECT cells;
    // fws_selectioncells gives the same span in cells. Its top is the higher row number, 21, and
    // its bottom the lower, 5.
    ASSERT_TRUE(fws_selectioncells(w.f, &cells));
    EXPECT_EQ(cells.left, 12);
    EXPECT_EQ(cells.right, 62);
    EXPECT_EQ(cells.top, 23 - 2);
    EXPECT_EQ(cells.bottom, 23 - 18);
    // fws_endselection ends tracking and releases the mouse capture.
    EXPECT_FALSE(w.f->tracking);
}

TEST(FwsSelection, PointsOutsideTheWindowAreClampedToTheCells)
{
    FwsWindow w(80, 24, 8, 16);
    // cellAt clamps the pixel-to-cell results, sentinels included, to the visible cells, so this
    // drag selects the whole 80 x 24 screen.
    fws_startselection(w.f, -400, -9000, 0);
    fws_endselection(w.f, 100000, 100000);
    PGL_RECT cells;
    ASSERT_TRUE(fws_selectioncells(w.f, &cells));
    EXPECT_EQ(cells.left, 0);
    EXPECT_EQ(cells.right, 79);
    EXPECT_EQ(cells.top, 23);
    EXPECT_EQ(cells.bottom, 0);
}

TEST(FwsSelection, ShownInvertedAndClearedBack)
{
    FwsWindow w(80, 24, 8, 16);
    // Pixel (20, 20) lies in column 2, row 22, inside the cells 2..5 by 21..22 that are selected
    // below.
    RasterPixel before = w.pixel(20, 20);
    fws_startselection(w.f, 16, 16, 0);
    fws_endselection(w.f, 40, 40);
    EXPECT_NE(w.pixel(20, 20), before);
    // A paint of the selected rows keeps the inversion.
    stdiopaint(w.f, nullptr);
    EXPECT_NE(w.pixel(20, 20), before);
    // Clearing inverts the same rectangle once more, which restores the pixel, and it leaves no
    // selection to report.
    fws_clearselection(w.f);
    EXPECT_EQ(w.pixel(20, 20), before);
    PGL_RECT cells;
    EXPECT_FALSE(fws_selectioncells(w.f, &cells));
}

// ---- Paint ----------------------------------------------------------------------------------

int g_statusPaints = 0;
// A status painter that only counts its calls in g_statusPaints.
void countStatus(void*, fws_s*, PGL_HDC, const PGL_RECT*) { ++g_statusPaints; }

TEST(FwsPaint, StatusRowsAloneRepaintNoTextRows)
{
    FwsWindow w(80, 24, 8, 16);
    w.put(0, 0, u"XXXXXXXX");
    fws_setstatuspainter(w.f, countStatus, nullptr);
    // Paint the window's text area green behind the framework's back.
    PGL_HDC hdc = PGL_GetDC(w.pgl->hwnd);
    // The window is 640 x 416 pixels: 24 text rows of 16 pixels make 384, and the two status rows
    // fill 384..416.
    PGL_FastFill(hdc, 0, 0, 640, 384, kGreen);
    g_statusPaints = 0;
    // PGL_RECT's members run top, left, bottom, right, so this is the band y 384..416 across all
    // 640 pixels, which holds only the status rows.
    PGL_RECT status{384, 0, 416, 640};
    stdiopaint(w.f, &status);
    EXPECT_EQ(g_statusPaints, 1);
    // Painting that band calls the status painter once and leaves every text pixel green.
    EXPECT_EQ(w.count(0, 0, 640, 384, pix(kGreen)), 640 * 384);
    stdiopaint(w.f, nullptr);
    EXPECT_EQ(g_statusPaints, 2);
    // A full paint calls the painter again and redraws the text rows over the green.
    EXPECT_LT(w.count(0, 0, 640, 384, pix(kGreen)), 640 * 384);
}

TEST(FwsPaint, DrawingOffStoresWithoutPainting)
{
    FwsWindow w(80, 24, 8, 16);
    fws_setredraw(w.f, 0);
    w.put(0, 23, u"MMMM");
    // With drawing off the cells are stored but not painted, so the top-left cell stays all black.
    EXPECT_EQ(w.cellCount(0, 23, pix(kBlack)), 8 * 16);
    fws_setredraw(w.f, 1);
    // Turning drawing back on paints what was stored, which puts glyph pixels into the cell.
    EXPECT_LT(w.cellCount(0, 23, pix(kBlack)), 8 * 16);
}

TEST(FwsPaint, UnderlineIsTheCellsBottomRow)
{
    FwsWindow w(80, 24, 8, 16);
    fws_newfgc(w.f, kWhite);
    // Two blank underlined cells, 16 pixels wide, show nothing but the underline: the bottom pixel
    // row y + 15 is white and the 15 rows above it have no white at all.
    w.put(0, 20, u"  ", FWS_UNDERLINE);
    int y = fws_cp_to_y(w.f, 20);
    EXPECT_EQ(w.count(0, y + 15, 16, 1, pix(kWhite)), 16);
    EXPECT_EQ(w.count(0, y, 16, 15, pix(kWhite)), 0);
}

// ---- Special glyphs -----------------------------------------------------------------------------

TEST(FwsGlyph, HorizontalBarThroughTheMidPoint)
{
    FwsWindow w(80, 24, 8, 16);
    fws_newfgc(w.f, kWhite);
    // Under FWS_GE the code 0xA2 is drawn as its line-drawing shape from the table below, a bar
    // two pixel rows thick across all 8 columns, rather than as a font glyph.
    w.put(5, 12, u"\u00A2", FWS_GE);
    int x = fws_cp_to_x(w.f, 5), y = fws_cp_to_y(w.f, 12);
    EXPECT_EQ(w.count(x, y + 8, 8, 1, pix(kWhite)), 8);  // the mid-point row
    EXPECT_EQ(w.count(x, y + 7, 8, 1, pix(kWhite)), 8);  // and the second pass one above
    EXPECT_EQ(w.count(x, y, 8, 7, pix(kWhite)), 0);
    EXPECT_EQ(w.count(x, y + 9, 8, 7, pix(kWhite)), 0);
}

TEST(FwsGlyph, TheTenLineDrawingShapes)
{
    // Each arm from the cell's centre and each edge line is one bit, so a shape can list what it
    // draws as a mask.
    enum { Up = 1, Down = 2, Left = 4, Right = 8, TopEdge = 16, LeftEdge = 32, RightEdge = 64 };
    const struct {
        unsigned code;
        int arms;
    } shapes[] = {
        {0x81, LeftEdge | RightEdge}, {0x82, TopEdge}, {0x83, LeftEdge}, {0x84, RightEdge}, {0x85, Up | Down},
        {0xA2, Left | Right}, {0xC4, Up | Right}, {0xC5, Down | Right}, {0xD4, Left | Up}, {0xD5, Left | Down},
    };
    FwsWindow w(80, 24, 10, 20);
    // setuphdc gives the framework's drawing context, which releasehdc hands back at the end.
    PGL_HDC hdc = setuphdc(w.f);
    // A 10 x 20 cell at pixel (40, 60), with its centre at (45, 70).
    const int x = 40, y = 60, cw = 10, ch = 20, mx = x + cw / 2, my = y + ch / 2;
    const struct {
        int arm, px, py;
    } probes[] = {{Up, mx, y + 1}, {Down, mx, y + ch - 2}, {Left, x + 1, my}, {Right, x + cw - 2, my},
                  {TopEdge, x + cw / 4, y}, {LeftEdge, x, y + ch / 4}, {RightEdge, x + cw - 1, y + ch / 4}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.code);
        // Shapes are drawn over one another in the same cell, so the probes for absent arms can
        // pass only if each call repaints the whole cell in the background colour.
        ASSERT_TRUE(lineDrawCharacter(hdc, x, y, cw, ch, s.code, kWhite, kBlue));
        for (const auto& p : probes)
            EXPECT_EQ(w.pixel(p.px, p.py) == pix(kWhite), (s.arms & p.arm) != 0) << p.arm;
        // Nothing outside the cell.
        EXPECT_EQ(w.count(x - 1, y - 1, cw + 2, 1, pix(kWhite)), 0);
        EXPECT_EQ(w.count(x - 1, y + ch, cw + 2, 1, pix(kWhite)), 0);
        EXPECT_EQ(w.count(x + cw, y, 1, ch, pix(kWhite)), 0);
    }
    // A code that has no line-drawing shape draws nothing and returns false.
    EXPECT_FALSE(lineDrawCharacter(hdc, x, y, cw, ch, 0x41, kWhite, kBlue));
    releasehdc(w.f);
}

TEST(FwsGlyph, VerticalBarStandsForTheBar)
{
    FwsWindow w(80, 24, 8, 16);
    fws_newfgc(w.f, kWhite);
    w.put(5, 12, u"|");
    int x = fws_cp_to_x(w.f, 5), y = fws_cp_to_y(w.f, 12);
    // '|' becomes a bar two pixels wide, on columns x + 3 and x + 4, running down all 16 rows.
    // With exactly 32 white pixels in the cell, nothing else is drawn.
    EXPECT_EQ(w.count(x + 4, y, 1, 16, pix(kWhite)), 16);
    EXPECT_EQ(w.count(x + 3, y, 1, 16, pix(kWhite)), 16);
    EXPECT_EQ(w.cellCount(5, 12, pix(kWhite)), 32);
}

TEST(FwsGlyph, ProgramsAndAplCodes)
{
    // fws_haslinedraw agrees with the shape table: 0xA2 and 0xD5 have shapes and 0x41 has none.
    EXPECT_TRUE(fws_haslinedraw(0xA2));
    EXPECT_TRUE(fws_haslinedraw(0xD5));
    EXPECT_FALSE(fws_haslinedraw(0x41));
    EXPECT_EQ(aplToUnicode(0x41), 0x24B6);
    EXPECT_EQ(aplToUnicode(0x49), 0x24BE);
    EXPECT_EQ(aplToUnicode(0x51), 0x24BF);
    EXPECT_EQ(aplToUnicode(0x69), 0x24CF);
    EXPECT_EQ(aplToUnicode(0xFE), 0x234E);
    // aplToUnicode returns 0 for a code that has no mapping, such as 0x50. The loop checks that
    // exactly 100 of the 256 codes have one.
    EXPECT_EQ(aplToUnicode(0x50), 0);
    int count = 0;
    for (unsigned c = 0; c < 256; ++c)
        count += aplToUnicode(c) != 0;
    EXPECT_EQ(count, 100);
}

// Pixels of the cell at (x, y) in two windows are the same.
void expectSameCell(const FwsWindow& a, const FwsWindow& b, int x, int y, int cw, int ch)
{
    // Mismatches are counted rather than asserted one by one, so a differing cell gives one
    // failure that reports the count. Both windows must cover at least x + cw by y + ch pixels.
    int diff = 0;
    for (int yy = y; yy < y + ch; ++yy)
        for (int xx = x; xx < x + cw; ++xx)
            diff += a.pixel(xx, yy) != b.pixel(xx, yy);
    EXPECT_EQ(diff, 0);
}

TEST(FwsGlyph, GraphicEscapeAIsTheCircledA)
{
    FwsWindow w(80, 24, 8, 16), ref(80, 24, 8, 16);
    fws_newfgc(w.f, kWhite);
    w.put(5, 12, u"A", FWS_GE);
    int x = fws_cp_to_x(w.f, 5), y = fws_cp_to_y(w.f, 12);
    // The reference draws U+24B6 straight into a second, identical window using the framework's
    // own APL font, in white on black at the same pixel position, so the two cells must match
    // pixel for pixel.
    PGL_HDC hdc = PGL_GetDC(ref.pgl->hwnd);
    PGL_SelectObject(hdc, w.f->apl_font);
    PGL_SetTextColor(hdc, kWhite);
    PGL_SetBkColor(hdc, kBlack);
    uint16_t circled = 0x24B6;
    PGL_ExtTextOutW(hdc, x, y, 0, nullptr, &circled, 1, nullptr);
    // Requiring some white ink first means a cell left blank in both windows cannot pass.
    EXPECT_GT(w.cellCount(5, 12, pix(kWhite)), 0);
    expectSameCell(w, ref, x, y, 8, 16);
}

TEST(FwsGlyph, DupAndFieldMarkHaveALineOver)
{
    // Codes 0x1C and 0x1E are compared with the plain '*' and ';' characters, written at the same
    // cell of a second window.
    for (char16_t code : {u'\x1C', u'\x1E'}) {
        FwsWindow w(80, 24, 8, 16), ref(80, 24, 8, 16);
        fws_newfgc(w.f, kWhite);
        fws_newfgc(ref.f, kWhite);
        char16_t text[2] = {code, 0};
        char16_t plain[2] = {code == u'\x1C' ? u'*' : u';', 0};
        w.put(5, 12, text);
        ref.put(5, 12, plain);
        int x = fws_cp_to_x(w.f, 5), y = fws_cp_to_y(w.f, 12);
        // Pixel row y + 1 is a full white line in w, and the plain character does not fill that
        // row.
        EXPECT_EQ(w.count(x, y + 1, 8, 1, pix(kWhite)), 8);
        EXPECT_LT(ref.count(x, y + 1, 8, 1, pix(kWhite)), 8);
        // Everything but the line is the plain character.
        expectSameCell(w, ref, x, y + 2, 8, 14);
        // Row y above the line matches too, so the line adds nothing but row y + 1.
        expectSameCell(w, ref, x, y, 8, 1);
        EXPECT_LT(w.count(x, y + 2, 8, 14, pix(kBlack)), 8 * 14);  // the glyph is there
    }
}

} // namespace
