// Scrollback ring and view, resizing with re-wrap, all-or-nothing
// allocation, 80/132 columns and the status line.
#include <cstring>
#include <random>
#include <vector>

#include "error.h"
#include "te/tetestutil.h"

using tetest::letters;
using tetest::row;
using tetest::sbrow;
using tetest::Term;

namespace {

// Turns on auto-margins with deferred wrap (both flag sets), so text written past the last column
// wraps onto the next line and marks the line it left `LA_WRAPPED`, as the reflow test checks
// right after writing.
void setmode_deferred(LPTE t)
{
    t->teflags |= TF_DEFERWRAP;
    t->_AMon = 1;
    t->AM = 1;
    t->XN = 1;
}

// Every line of the line table in use points at cells that may be written.
void expectScreenUsable(LPTE t)
{
    ASSERT_GE(t->vlines, 1);
    ASSERT_GE(t->vcols, 1);
    ASSERT_LE(t->vlines + t->vstatus, TE_MAXLINES);
    ASSERT_LE(t->vcols, TE_MAXCOLS);
    ASSERT_GE(t->_vcolmax, t->vcols);
    // `Lines` counts the status line and `vlines` does not, so the status row sits at index
    // `vlines` in `_vscreen`.
    ASSERT_EQ(t->Lines, t->vlines + t->vstatus);
    ASSERT_EQ(t->Cols, t->vcols);
    // Covers the status row too, and every column up to `_vcolmax` rather than `vcols`, because
    // lines are allocated to the wider width.
    for (int l = 0; l < t->vlines + t->vstatus; l++) {
        ASSERT_NE(t->_vscreen[l], nullptr) << l;
        for (int c = 0; c < t->_vcolmax; c++)
            t->_vscreen[l][c] |= 0;  // under the sanitizers: inside a live block
    }
    EXPECT_GE(t->vdestline, 0);
    EXPECT_LT(t->vdestline, t->vlines + t->vstatus);
    EXPECT_GE(t->vdestcol, 0);
    EXPECT_LT(t->vdestcol, t->vcols);
    // The ring is only checked once it has been given lines; before that `sbscreen` has nothing to
    // touch.
    const scrollback& sb = t->_sb;
    if (sb.sblinemax > 0) {
        ASSERT_GE(sb.sbcolmax, sb.sbcols);
        ASSERT_LE(sb.sblastline, sb.sblinemax);
        for (int k = 0; k < sb.sblinemax; k++)
            for (int c = 0; c < sb.sbcolmax; c++)
                sb.sbscreen[k][c] |= 0;
    }
}

// Screen text of every line, for comparing whole screens.
std::vector<std::string> screen(LPTE t)
{
    // Only the `vlines` text lines; a status row is left out so screens of different status states
    // still compare.
    std::vector<std::string> rows;
    for (int i = 0; i < t->vlines; i++)
        rows.push_back(row(t, i));
    return rows;
}

void addlines(LPTE t, const char* prefix, int from, int to)
{
    for (int i = from; i < to; i++) {
        std::string s = prefix + std::to_string(i);
        for (int c = 0; c < t->_vcolmax; c++)
            t->_vscreen[0][c] = t->_vcurattr | (c < static_cast<int>(s.size()) ? (unsigned char)s[c] : ' ');
        sbaddline(t, 0);
    }
}

// 120 lines pushed into a 50-line ring keep only the newest 50: `sbrow(t, 1)` is the newest, S119,
// and `sbrow(t, 50)` is 119 - 49 = S70.
TEST(TeScrollback, RingKeepsTheNewestLines)
{
    Term term(10, 40, 50);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t;
    addlines(t, "S", 0, 120);
    EXPECT_EQ(t->_sb.sblastline, 50);
    EXPECT_EQ(sbrow(t, 1), "S119");
    EXPECT_EQ(sbrow(t, 50), "S70");
}

TEST(TeScrollback, ViewOffsets)
{
    Term term(10, 40, 50);
    LPTE t = term.t;
    addlines(t, "S", 0, 20);
    term.numberlines();
    term.at(7, 4);
    struct Step {
        int n;
        int cur;             // sbcurline afterwards
        const char* rows[3]; // lines 0, 1 and 9 of the view
    } steps[] = {
        {1, 1, {"S19", "L0", "L8"}},
        {2, 2, {"S18", "S19", "L7"}},
        {1, 1, {"S19", "L0", "L8"}},
        {15, 15, {"S5", "S6", "S14"}},
        {1000, 20, {"S0", "S1", "S9"}},
        {12, 12, {"S8", "S9", "S17"}},
        {0, 0, {"L0", "L1", "L9"}},
        {-5, 0, {"L0", "L1", "L9"}},
    };
    for (const auto& s : steps) {
        sbdisplay(t, s.n);
        EXPECT_EQ(t->_sb.sbcurline, s.cur) << s.n;
        EXPECT_EQ(row(t, 0), s.rows[0]) << s.n;
        EXPECT_EQ(row(t, 1), s.rows[1]) << s.n;
        EXPECT_EQ(row(t, 9), s.rows[2]) << s.n;
    }
    // The cursor is untouched by viewing, whichever offsets were visited.
    EXPECT_EQ(t->vdestline, 7);
    EXPECT_EQ(t->vdestcol, 4);
    EXPECT_EQ(t->_sb.sblastline, 20) << "viewing changes nothing stored";
}

// Incoming data drops the view back to offset 0 before it is written, so the x lands at the live
// cursor (3, 2), right after "L3".
TEST(TeScrollback, ReceivedDataReturnsToTheLiveScreen)
{
    Term term(10, 40, 50);
    LPTE t = term.t;
    addlines(t, "S", 0, 20);
    term.numberlines();
    term.at(3, 2);
    sbdisplay(t, 5);
    ASSERT_EQ(t->_sb.sbcurline, 5);
    term.feed("x");
    EXPECT_EQ(t->_sb.sbcurline, 0);
    EXPECT_EQ(row(t, 3), "L3x");
    EXPECT_EQ(row(t, 0), "L0");
}

// `sbdisplay` does nothing while the ring is empty or while a page other than 0 is selected;
// `selpage` returns the page it selected.
TEST(TeScrollback, NothingOnAnotherPageOrWithoutLines)
{
    Term term(10, 40, 50);
    LPTE t = term.t;
    sbdisplay(t, 3);
    EXPECT_EQ(t->_sb.sbcurline, 0) << "nothing stored yet";
    addlines(t, "S", 0, 20);
    ASSERT_EQ(selpage(t, 1, 0), 1);
    sbdisplay(t, 3);
    EXPECT_EQ(t->_sb.sbcurline, 0);
    selpage(t, 0, 0);
    sbdisplay(t, 3);
    EXPECT_EQ(t->_sb.sbcurline, 3);
    // Returns to the live screen before the terminal is torn down.
    sbdisplay(t, 0);
}

// Stepping back one line at a time moves the pixels and draws one line;
// the result must look exactly like a jump to the same offset, which
// repaints everything.
TEST(TeScrollback, OneLineStepsPaintLikeAJump)
{
    // Reads every pixel in a rectangle sized from the current line and column counts, plus a
    // margin.
    auto snapshot = [](const Term& term) {
        int w = term.t->vcols * 8 + 10, h = term.t->vlines * 16 + 4;
        std::vector<RasterPixel> px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px.push_back(pglheadless_pixel(term.pgl, x, y));
        return px;
    };
    // Both terminals get the same ring and screen and are fully painted and synced, so they start
    // from identical pixels.
    auto build = [](Term& term) {
        addlines(term.t, "ring line ", 0, 30);
        for (int i = 0; i < term.t->vlines; i++)
            term.setrow(i, "screen line " + std::to_string(i) + " " + letters(20 + i));
        vredraw(term.t);
        vidsync(term.t);
    };
    Term a(10, 40, 50), b(10, 40, 50);
    build(a);
    build(b);
    // Terminal a reaches offset 3 by single steps, four back and one forward; terminal b jumps
    // straight there.
    for (int n = 1; n <= 4; n++)
        sbdisplay(a.t, n);
    sbdisplay(a.t, 3);  // and one step forward
    sbdisplay(b.t, 3);
    // Flushes pending output on both so the pixels compared are the final ones.
    ttflush(a.t);
    ttflush(b.t);
    EXPECT_EQ(screen(a.t), screen(b.t));
    EXPECT_TRUE(snapshot(a) == snapshot(b)) << "stepped and jumped views differ in pixels";
}

TEST(TeResize, ALongLineReflowsWhenWidenedAndNarrowed)
{
    Term term(24, 80, 100);
    LPTE t = term.t;
    setmode_deferred(t);
    term.at(22, 0);
    term.put(letters(100));
    ASSERT_EQ(t->vlattr[22], LA_WRAPPED);
    ASSERT_EQ(t->vdestline, 23);
    ASSERT_EQ(t->vdestcol, 20);

    ASSERT_EQ(vsetsize(t, 24, 132, 0), 0);
    expectScreenUsable(t);
    EXPECT_EQ(t->vcols, 132);
    EXPECT_EQ(row(t, 23), letters(100));
    EXPECT_EQ(t->vlattr[23], LA_NORMAL);
    EXPECT_EQ(row(t, 22), "");
    EXPECT_EQ(t->vdestline, 23);
    EXPECT_EQ(t->vdestcol, 100) << "the cursor stays behind the text";

    // Narrowing back splits it again as 80 + 20, restoring the wrap mark and the cursor.
    ASSERT_EQ(vsetsize(t, 24, 80, 0), 0);
    expectScreenUsable(t);
    EXPECT_EQ(row(t, 22), letters(80));
    EXPECT_EQ(row(t, 23), letters(20, 'c'));
    EXPECT_EQ(t->vlattr[22], LA_WRAPPED);
    EXPECT_EQ(t->vlattr[23], LA_NORMAL);
    EXPECT_EQ(t->vdestline, 23);
    EXPECT_EQ(t->vdestcol, 20);
}

TEST(TeResize, NarrowingPushesIntoTheScrollbackAndWideningPullsBack)
{
    Term term(5, 40, 100);
    LPTE t = term.t;
    // Five 30-letter lines at 40 columns; at 20 columns each needs two lines (20 + 10), ten in
    // all, so five go to the ring: a, a-tail, b, b-tail and c, oldest first.
    for (int i = 0; i < 5; i++)
        term.setrow(i, letters(30, static_cast<char>('a' + i)));
    term.at(4, 30);
    ASSERT_EQ(vsetsize(t, 5, 20, 0), 0);
    expectScreenUsable(t);
    // Lines 3 and 4 take two lines each, line 2 is split over the scrollback
    // and the top line; lines 0 and 1 went to the scrollback whole.
    EXPECT_EQ(t->_sb.sblastline, 5);
    EXPECT_EQ(sbrow(t, 1), letters(20, 'c'));
    EXPECT_EQ(row(t, 0), letters(10, 'c' + 20));
    EXPECT_EQ(row(t, 1), letters(20, 'd'));
    EXPECT_EQ(row(t, 2), letters(10, 'd' + 20));
    EXPECT_EQ(row(t, 4), letters(10, 'e' + 20));
    EXPECT_EQ(sbrow(t, 5), letters(20, 'a'));
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 10);

    // Widening rejoins the halves and pulls all five stored lines back, emptying the ring.
    ASSERT_EQ(vsetsize(t, 5, 40, 0), 0);
    expectScreenUsable(t);
    EXPECT_EQ(t->_sb.sblastline, 0);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(row(t, i), letters(30, static_cast<char>('a' + i))) << i;
        EXPECT_EQ(t->vlattr[i], LA_NORMAL) << i;
    }
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 30);
}

TEST(TeResize, MoreAndFewerLinesKeepTheBottom)
{
    Term term(10, 40, 100);
    LPTE t = term.t;
    term.numberlines();
    term.at(9, 2);
    // Cutting 10 lines to 6 with the cursor on the bottom line keeps L4..L9 and stores L0..L3,
    // newest L3.
    ASSERT_EQ(vsetsize(t, 6, 40, 0), 0);
    EXPECT_EQ(row(t, 0), "L4");
    EXPECT_EQ(row(t, 5), "L9");
    EXPECT_EQ(t->_sb.sblastline, 4);
    EXPECT_EQ(sbrow(t, 1), "L3");
    EXPECT_EQ(t->vdestline, 5);
    // Growing to 12 pulls the four stored lines back; the 10 text lines sit at the bottom, leaving
    // two blank lines on top.
    ASSERT_EQ(vsetsize(t, 12, 40, 0), 0);
    EXPECT_EQ(row(t, 0), "");
    EXPECT_EQ(row(t, 2), "L0");
    EXPECT_EQ(row(t, 11), "L9");
    EXPECT_EQ(t->_sb.sblastline, 0);
    EXPECT_EQ(t->vdestline, 11);
    EXPECT_EQ(t->vdestcol, 2);
}

// Blank lines below the cursor give way before the cursor's line would be
// pushed off the screen.
TEST(TeResize, ShrinkingKeepsTheCursorLineOnScreen)
{
    struct Case {
        int textlines;  // lines 0..textlines-1 hold text, the cursor on the last
        int newlines;
        int top;        // the line shown on top afterwards
        int stored;     // lines that went into the scrollback
    } cases[] = {
        {1, 10, 0, 0},
        {5, 10, 0, 0},
        {10, 10, 0, 0},
        {21, 10, 11, 11},
        {24, 10, 14, 14},
    };
    for (const auto& c : cases) {
        Term term(24, 40, 100);
        LPTE t = term.t;
        for (int i = 0; i < c.textlines; i++)
            term.setrow(i, "$ line " + std::to_string(i));
        term.at(c.textlines - 1, 9);
        ASSERT_EQ(vsetsize(t, c.newlines, 40, 0), 0);
        EXPECT_EQ(row(t, 0), "$ line " + std::to_string(c.top)) << c.textlines;
        EXPECT_EQ(t->vdestline, c.textlines - 1 - c.top) << c.textlines;
        EXPECT_EQ(t->vdestcol, 9);
        EXPECT_EQ(t->_sb.sblastline, c.stored) << c.textlines;
    }
}

TEST(TeResize, ABlankScreenLeavesNoHistory)
{
    Term term(24, 40, 100);
    LPTE t = term.t;
    term.at(23, 0);
    // The blank lines above the cursor are dropped rather than stored, and the cursor stays on the
    // bottom line.
    ASSERT_EQ(vsetsize(t, 10, 40, 0), 0);
    EXPECT_EQ(t->_sb.sblastline, 0);
    EXPECT_EQ(t->vdestline, 9);
}

TEST(TeResize, SizesAreClamped)
{
    struct Case {
        int lines, cols;
        int wantlines, wantcols;
    } cases[] = {
        {300, 200, 250, 132}, {0, 0, 1, 1}, {-5, -5, 1, 1}, {1, 1, 1, 1}, {250, 132, 250, 132}, {7, 33, 7, 33},
    };
    Term term(24, 80, 100);
    LPTE t = term.t;
    for (const auto& c : cases) {
        term.numberlines();
        ASSERT_EQ(vsetsize(t, c.lines, c.cols, 0), 0);
        EXPECT_EQ(t->vlines, c.wantlines);
        EXPECT_EQ(t->vcols, c.wantcols);
        expectScreenUsable(t);
        // Writing 300 letters and a newline at each new size exercises wrapping and scrolling in
        // the new block.
        term.put(letters(300));
        newline(t);
        expectScreenUsable(t);
    }
}

// A size change that cannot get its memory leaves everything as it was,
// whichever of its allocations fails.
TEST(TeResize, AllOrNothing)
{
    // Each pass makes a later allocation fail, starting with the first. Once the count passes the
    // allocations a size change needs, the change succeeds and the loop stops.
    for (long fail = 1; fail <= 12; fail++) {
        Term term(10, 40, 50);
        LPTE t = term.t;
        addlines(t, "S", 0, 7);
        term.numberlines();
        term.at(4, 5);
        LPCHATTR block = t->_vbegscr;
        LPCHATTR ring = t->_sb.sbbegscr;
        std::vector<std::string> before = screen(t);
        size_t live = EmAllocLiveBytes();
        clearerror();
        EmAllocFailAt(fail);
        int r = vsetsize(t, 20, 100, 0);
        // Cleared before any check, so allocations made by the checks or by the terminal's
        // teardown are not failed.
        EmAllocFailAt(0);
        if (r == 0) {
            // This many allocations were not needed: the change went through.
            expectScreenUsable(t);
            EXPECT_EQ(t->vcols, 100);
            break;
        }
        EXPECT_EQ(lasterror(), 200) << fail;
        // A failed change must free whatever it had already allocated, keep both the screen block
        // and the ring block, and leave size, text, ring and cursor unchanged.
        EXPECT_EQ(EmAllocLiveBytes(), live) << fail;
        EXPECT_EQ(t->_vbegscr, block) << fail;
        EXPECT_EQ(t->_sb.sbbegscr, ring) << fail;
        EXPECT_EQ(t->vlines, 10);
        EXPECT_EQ(t->vcols, 40);
        EXPECT_EQ(screen(t), before) << fail;
        EXPECT_EQ(t->_sb.sblastline, 7);
        EXPECT_EQ(t->vdestline, 4);
        EXPECT_EQ(t->vdestcol, 5);
        expectScreenUsable(t);
        // If every one of the 12 passes failed, a size change needs more allocations than the loop
        // tries.
        ASSERT_LT(fail, 12) << "a size change needs more allocations than expected";
    }
}

TEST(TeResize, PagesKeepTheirText)
{
    Term term(10, 40, 50);
    LPTE t = term.t;
    ASSERT_GT(t->vpages, 1);
    term.numberlines();
    ASSERT_EQ(selpage(t, 2, 0), 2);
    term.setrow(0, "page two top");
    term.setrow(9, "page two bottom");
    // Puts page 2's cursor on its bottom line, so the shrink keeps that line on page 2 the way it
    // does on page 0.
    t->vdestline = 9;
    selpage(t, 0, 0);
    ASSERT_EQ(vsetsize(t, 8, 60, 0), 0);
    ASSERT_EQ(selpage(t, 2, 0), 2);
    expectScreenUsable(t);
    EXPECT_EQ(row(t, 7), "page two bottom");
    EXPECT_EQ(t->vdestline, 7);
    selpage(t, 0, 0);
    EXPECT_EQ(row(t, 7), "L9");
    // Every page must have been given cells of the new size, not just the two whose text is
    // checked.
    for (int p = 0; p < t->vpages; p++) {
        selpage(t, p, 0);
        expectScreenUsable(t);
    }
    selpage(t, 0, 0);
}

// Every block a size change replaces is freed once, and nothing is left
// behind when the terminal goes.
TEST(TeResize, NoBlockOutlivesTheTerminal)
{
    // Live bytes are measured before the terminal exists and after it goes out of scope, so any
    // block a resize leaks or fails to free shows up as a difference.
    size_t before = EmAllocLiveBytes();
    {
        Term term(24, 80, 200);
        LPTE t = term.t;
        int sizes[][2] = {{24, 132}, {10, 20}, {50, 100}, {24, 80}, {1, 1}, {250, 132}, {24, 80}};
        for (auto& s : sizes) {
            term.put(letters(500));
            // The last argument is 1 here, so each change is forced.
            ASSERT_EQ(vsetsize(t, s[0], s[1], 1), 0);
            expectScreenUsable(t);
        }
    }
    EXPECT_EQ(EmAllocLiveBytes(), before);
}

TEST(Te132, SwitchClearsIntoTheScrollback)
{
    Term term(24, 80, 100);
    LPTE t = term.t;
    term.numberlines();
    term.at(5, 5);
    // Flag 1 clears the screen by pushing all 24 lines into the ring, newest L23, homes the cursor
    // and sets both `col132` and `mode132`.
    set132col(t, 1);
    expectScreenUsable(t);
    EXPECT_EQ(t->vcols, 132);
    EXPECT_EQ(t->Cols, 132);
    EXPECT_EQ(t->col132, 1);
    EXPECT_EQ(t->mode132, 1);
    EXPECT_EQ(t->vlines, 24);
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(row(t, i), "") << i;
    EXPECT_EQ(t->vdestline, 0);
    EXPECT_EQ(t->vdestcol, 0);
    ASSERT_GE(t->_sb.sblastline, 24);
    EXPECT_EQ(sbrow(t, 1), "L23");
    EXPECT_EQ(sbrow(t, 24), "L0");
    term.numberlines();
    set132col(t, 0);
    EXPECT_EQ(t->vcols, 80);
    EXPECT_EQ(t->col132, 0);
    EXPECT_EQ(sbrow(t, 1), "L23");
}

TEST(Te132, KeepTheScreen)
{
    Term term(24, 80, 100);
    LPTE t = term.t;
    term.numberlines();
    // Bit 0x100 keeps the text in place through the column change, so nothing goes to the ring.
    set132col(t, 0x101);
    EXPECT_EQ(t->vcols, 132);
    EXPECT_EQ(row(t, 0), "L0");
    EXPECT_EQ(row(t, 23), "L23");
    EXPECT_EQ(t->_sb.sblastline, 0);
    set132col(t, 0x100);
    EXPECT_EQ(t->vcols, 80);
    EXPECT_EQ(row(t, 23), "L23");
}

TEST(TeStatus, ShowWriteReturnRemove)
{
    Term term(24, 80, 100);
    LPTE t = term.t;
    term.numberlines();
    term.at(10, 3);
    // Operation 0 adds the status line under the 24 text lines rather than taking one of them, so
    // `Lines` becomes 25 and the status row is index 24.
    ASSERT_EQ(vidstatline(t, 0, 0), 0);
    EXPECT_EQ(t->vstatus, 1);
    EXPECT_EQ(t->vlines, 24);
    EXPECT_EQ(t->Lines, 25);
    expectScreenUsable(t);
    EXPECT_EQ(row(t, 0), "L0");
    EXPECT_EQ(row(t, 23), "L23");
    EXPECT_EQ(tetest::cells(t->_vscreen[24], 80), "");

    ASSERT_EQ(vidstatline(t, 1, 5), 0);
    EXPECT_EQ(t->vdestline, 24);
    EXPECT_EQ(t->vdestcol, 5);
    setmode_deferred(t);
    term.put("status " + letters(100));
    EXPECT_EQ(t->vdestline, 24) << "text stays on the status line";
    EXPECT_EQ(t->_sb.sblastline, 0) << "and never scrolls the screen";
    EXPECT_EQ(row(t, 23), "L23");

    // Operation 2 restores the cursor saved by operation 1.
    vidstatline(t, 2, 0);
    EXPECT_EQ(t->vdestline, 10);
    EXPECT_EQ(t->vdestcol, 3);

    // A resize keeps the status line and its text.
    std::string status = tetest::cells(t->_vscreen[24], 80);
    // The 21 requested lines include the status line, leaving 20 text lines with the status row
    // moved to index 20.
    ASSERT_EQ(vsetsize(t, 21, 80, 0), 0);
    EXPECT_EQ(t->vlines, 20);
    EXPECT_EQ(tetest::cells(t->_vscreen[20], 80), status);

    // Removing the status line keeps 20 text lines rather than taking the freed line back.
    ASSERT_EQ(vidstatline(t, 3, 0), 0);
    EXPECT_EQ(t->vstatus, 0);
    EXPECT_EQ(t->vlines, 20);
    EXPECT_EQ(t->Lines, 20);
    EXPECT_EQ(row(t, 19), "L23");
    expectScreenUsable(t);
}

TEST(TeStatus, NoRoomForAStatusLine)
{
    Term term(250, 80, 10);
    LPTE t = term.t;
    // 250 lines is already the limit, so a status line cannot be added and the size is left alone.
    EXPECT_NE(vidstatline(t, 0, 0), 0);
    EXPECT_EQ(t->vstatus, 0);
    EXPECT_EQ(t->vlines, 250);
}

// Random operations in random order keep every invariant (and, under the
// sanitizers, every access inside its block).
TEST(TeResize, RandomOperationsKeepTheScreenUsable)
{
    // A fixed seed makes a failing step reproducible by its number.
    std::mt19937 rng(4242);
    Term term(24, 80, 64);
    LPTE t = term.t;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 600; step++) {
        switch (pick(0, 11)) {
        // Sizes, offsets and coordinates are drawn from slightly outside their valid ranges, so
        // the clamping paths run too.
        case 0: vsetsize(t, pick(-3, 260), pick(-3, 140), pick(0, 1)); break;
        case 1: term.put(letters(pick(0, 300))); break;
        case 2: newline(t); break;
        case 3: sbdisplay(t, pick(-2, 80)); break;
        case 4: set132col(t, pick(0, 1) | (pick(0, 1) << 8)); break;
        case 5: vidstatline(t, pick(0, 3), pick(-5, 200)); break;
        case 6: cpos(t, pick(-10, 300), pick(-10, 300)); break;
        case 7: vclreos(t, pick(-5, 260), pick(-5, 140)); break;
        case 8: vdelete(t, pick(-5, 1000)); break;
        case 9: vscrollup(t, pick(-5, 30), pick(-5, 30), pick(-5, 100)); break;
        case 10: t->vlattr[pick(0, t->vlines - 1)] = static_cast<unsigned char>(pick(0, 3)); break;
        case 11: selpage(t, pick(0, 6), 0); break;
        }
        // Returns to the live screen and flushes output after every step, so each check sees the
        // live screen fully drawn.
        sbdisplay(t, 0);
        ttflush(t);
        vidsync(t);
        ASSERT_NO_FATAL_FAILURE(expectScreenUsable(t)) << "step " << step;
        ASSERT_LE(t->vdestline, t->vlines + t->vstatus - 1);
    }
}

}  // namespace
