// The terminal record: construction defaults, the screen block and line
// table, pages, the scrollback ring, colours, code pages, and what happens
// when memory runs out.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "em/em.h"
#include "error.h"
#include "lstr.h"
#include "paths.h"
#include "pglheadless.h"
#include "te/te.h"
#include "te/tesb.h"

namespace {

// Path of the code page data file as found at run time; tests pass it to the loaders with c_str().
std::string codepageFile()
{
    return kestrel_codepage_file();
}

// A record built as the application builds it, less the display: defaults,
// then the TTY emulation installed over a 25 x 80 screen.
LPTE newRecord(int vpages = 6)
{
    // vpages and emode are set before TeNew because it builds the pages and the emulation from
    // them; with vpages 1 no page record exists.
    LPTE t = TEInit(nullptr, nullptr);
    if (!t)
        return nullptr;
    t->vpages = vpages;
    t->emode = EM_TTY;
    // TeNew can report success yet leave no screen block after a failed allocation (the fault test
    // accepts that case), so both are checked and the partial record is destroyed.
    if (!TeNew(t) || !t->_vbegscr) {
        TEDestroy(t);
        return nullptr;
    }
    return t;
}

// The invariant every operation keeps: each of the Lines lines points at
// _vcolmax cells inside the block, and the block holds Lines x Cols.
void expectBlockHoldsScreen(LPTE t)
{
    ASSERT_NE(t->_vbegscr, nullptr);
    EXPECT_GE(t->_vcolmax, t->Cols);
    // The packed screen needs Lines x _vcolmax cells: at 25 x 80 that is 2000 cells, so _vscrsize
    // must be at least 2000 * sizeof(CHATTR).
    EXPECT_GE(static_cast<size_t>(t->_vscrsize),
              static_cast<size_t>(t->Lines) * t->_vcolmax * sizeof(CHATTR));
    // The recorded size never claims more than the allocation behind _vbegscr.
    EXPECT_LE(static_cast<size_t>(t->_vscrsize), EmAllocSize(t->_vbegscr));
    EXPECT_GE(t->vdestline, 0);
    EXPECT_LT(t->vdestline, t->Lines);
    EXPECT_GE(t->vdestcol, 0);
    EXPECT_LT(t->vdestcol, t->Cols);
    size_t cells = t->_vscrsize / sizeof(CHATTR);
    for (int i = 0; i < t->Lines; ++i) {
        ASSERT_NE(t->_vscreen[i], nullptr) << "line " << i;
        ASSERT_GE(t->_vscreen[i], t->_vbegscr) << "line " << i;
        ASSERT_LE(static_cast<size_t>(t->_vscreen[i] - t->_vbegscr) + t->_vcolmax, cells) << "line " << i;
    }
}

// Writes every cell of the screen the way an emulation does; under the
// sanitizers any line or column outside the block fails here.
void touchEveryCell(LPTE t, CHATTR c)
{
    // Only Lines x Cols cells are written, not the full _vcolmax row.
    for (int l = 0; l < t->Lines; ++l)
        for (int col = 0; col < t->Cols; ++col)
            t->_vscreen[l][col] = c;
}

class TeRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the record is built, so TearDown can require TEDestroy to return engine
        // memory exactly to this figure.
        baseline_ = EmAllocLiveBytes();
        t_ = newRecord();
        ASSERT_NE(t_, nullptr);
    }
    void TearDown() override
    {
        // Both fault injections are turned off (0) before destroying, so a failing test cannot
        // make TEDestroy or a later test fail its allocations.
        EmAllocFailAt(0);
        EmAllocFailFrom(0);
        TEDestroy(t_);
        EXPECT_EQ(EmAllocLiveBytes(), baseline_) << "engine memory left after TEDestroy";
    }
    LPTE t_ = nullptr;
    size_t baseline_ = 0;
};

// ---------------------------------------------------------------------------
// A fresh record

TEST_F(TeRecord, FreshRecordIsBlank25x80InDefaultAttribute)
{
    EXPECT_EQ(t_->Lines, 25);
    EXPECT_EQ(t_->Cols, 80);
    EXPECT_EQ(t_->vlines, 25);
    EXPECT_EQ(t_->vcols, 80);
    expectBlockHoldsScreen(t_);
    // The plain attribute (no logical attributes) in the configured colours.
    EXPECT_EQ(t_->_vcurattr & ~CA_COLOR, 0u);
    // A blank cell is the current attribute with a space in the character bits.
    CHATTR blank = t_->_vcurattr | 0x20;
    for (int l = 0; l < 25; ++l) {
        EXPECT_EQ(t_->vlattr[l], LA_NORMAL);
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(t_->_vscreen[l][c], blank) << l << "," << c;
    }
    // _vendscr points one past the last screen line's row.
    EXPECT_EQ(t_->_vendscr, t_->_vbegscr + static_cast<size_t>(t_->_vcolmax) * t_->Lines);
}

TEST_F(TeRecord, EminitPutsCursorOnLastLine)
{
    // The cursor is moved away first so that eminit's reset of it can be seen.
    t_->vdestline = 3;
    t_->vdestcol = 9;
    ASSERT_EQ(eminit(t_), 0);
    EXPECT_EQ(t_->vdestline, t_->vlines - 1);
    EXPECT_EQ(t_->vdestcol, 0);
    EXPECT_EQ(t_->vbegcol, 0);
    EXPECT_EQ(t_->vendcol, t_->Cols - 1);
}

TEST_F(TeRecord, TabStopsEveryEighthColumn)
{
    // Stops at columns 0, 8, 16 and so on across the whole TE_MAXCOLS table; every other column is
    // clear.
    for (int c = 0; c < TE_MAXCOLS; ++c)
        EXPECT_EQ(t_->_tabs[c] != 0, c % 8 == 0) << "column " << c;
}

TEST_F(TeRecord, LinesStartAtCellZeroOfTheirRow)
{
    for (int l = 0; l < t_->Lines; ++l)
        EXPECT_EQ(t_->_vscreen[l], t_->_vbegscr + static_cast<size_t>(l) * t_->_vcolmax);
    // Even a 25 x 80 screen gets a block of at least TE_MINBLOCK bytes.
    EXPECT_GE(t_->_vscrsize, static_cast<uint32_t>(TE_MINBLOCK));
}

TEST_F(TeRecord, ConstructionDefaults)
{
    // Each value is widened to long so that one EXPECT covers fields of different types, and the
    // name says which one failed.
    struct {
        const char* name;
        long got, want;
    } cases[] = {
        {"vscrollback", t_->vscrollback, 1000},  {"vpages", t_->vpages, 6},
        {"_sys_jumpscroll", t_->_sys_jumpscroll, 19},
        {"wruchar", t_->wruchar, 5},             {"turnchar", t_->turnchar, 13},
        {"netport", t_->netport, -1},            {"xonchar", t_->xonchar, 17},
        {"xoffchar", t_->xoffchar, 19},          {"fgcolor[0]", t_->fgcolor[0], 15},
        {"bgcolor[0]", t_->bgcolor[0], 2},       {"color[33]", t_->color[33], -1},
        {"baud", static_cast<long>(t_->baud), 9600},
        {"emode", t_->emode, EM_TTY},            {"wrap", t_->wrap, 1},
        {"bsdel", t_->bsdel, 1},                 {"BlinkAttr", static_cast<long>(t_->BlinkAttr), 0x400000},
        {"prbufsiz", t_->prbufsiz, -1},          {"offset.left", t_->offset.left, 5},
        {"offset.top", t_->offset.top, 2},       {"lCaret", t_->lCaret, 3},
        {"MBMode", t_->MBMode, 1},               {"sblinemax", t_->_sb.sblinemax, TE_STARTSCROLLBACK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_STREQ(lgetstr(t_->printer), "pr#.fil");
    EXPECT_STREQ(lgetstr(t_->capture), "capt#.fil");
    EXPECT_STREQ(lgetstr(t_->curtrans), "nul");
    EXPECT_STREQ(lgetstr(t_->exename), "tecontrol.ocx");
    // memcmp compares raw bytes, embedded zero bytes included, where a string compare would stop.
    EXPECT_EQ(std::memcmp(t_->fkeybuf, "\x1b\0\xd0\0\0\0", 6), 0);
    EXPECT_EQ(std::memcmp(t_->curskey, "\x0b\x0a\x0c\x08\x1e\x0b", 6), 0);
    EXPECT_EQ(std::memcmp(t_->keystr, "\x1b]?", 3), 0);
}

TEST(TeStartupTables, ColourAttributeTable)
{
    // All 16 startup entries share one colour value; they differ only in pattr.
    for (int l = 0; l < 16; ++l)
        EXPECT_EQ(gstartupCAT[l].color, 0xFF000000u) << l;
    EXPECT_EQ(gstartupCAT[0].pattr, 0u);
    EXPECT_EQ(gstartupCAT[1].pattr, PA_BOLD);
    EXPECT_EQ(gstartupCAT[5].pattr, 0x90000u);   // bold + blink
    EXPECT_EQ(gstartupCAT[8].pattr, PA_REVERSE);
    EXPECT_EQ(gstartupCAT[15].pattr, 0x2D0000u); // all four
}

// ---------------------------------------------------------------------------
// The block is always large enough for both dimensions

TEST_F(TeRecord, BlockFollowsEveryShapeChange)
{
    // 25 x 132 fits the 50 x 132 minimum block, then 250 lines at 80
    // columns: the old columns are wide enough but the lines are not.
    struct {
        // The requested shape and the one eminit settles on. {300, 200} comes back as {250, 132}
        // and {0, -5} as {1, 1}, so each dimension is clamped into range rather than refused.
        int lines, cols;
        int wantLines, wantCols;
    } steps[] = {
        {25, 132, 25, 132},  {250, 80, 250, 80},  {250, 132, 250, 132}, {1, 1, 1, 1},
        {300, 200, 250, 132}, {0, -5, 1, 1},      {50, 132, 50, 132},   {24, 80, 24, 80},
    };
    for (const auto& s : steps) {
        // Both the record's and the view's sizes are set, as a resize request sets them.
        t_->Lines = t_->vlines = s.lines;
        t_->Cols = t_->vcols = s.cols;
        ASSERT_EQ(eminit(t_), 0);
        EXPECT_EQ(t_->Lines, s.wantLines);
        EXPECT_EQ(t_->Cols, s.wantCols);
        expectBlockHoldsScreen(t_);
        // Writing every cell after each step makes the sanitizers catch a line table that points
        // outside the new block.
        touchEveryCell(t_, 'x');
    }
}

TEST_F(TeRecord, FailedGrowKeepsOldBlockAndFitsSizesToIt)
{
    CHATTR* old = t_->_vbegscr;
    // A nonzero emulation mode lets the test see eminit clear it when the grow fails.
    t_->_vemode = 5;
    clearerror();
    // The first allocation is the new screen block; refusing it is what forces the old block to be
    // kept.
    EmAllocFailAt(1);
    t_->Lines = t_->vlines = 200;
    t_->Cols = t_->vcols = 132;
    // eminit returns the error it records (200), the same code lasterror gives back.
    EXPECT_EQ(eminit(t_), 200);
    EXPECT_EQ(lasterror(), 200);
    EXPECT_EQ(t_->_vemode, 0);
    EXPECT_EQ(t_->_vbegscr, old);
    // The old block holds 80 x 82 cells (26400 bytes): no more than that.
    EXPECT_EQ(t_->Cols, 80);
    // Lines shrinks to however many 80-column rows the kept minimum block holds.
    EXPECT_EQ(t_->Lines, TE_MINBLOCK / static_cast<int>(80 * sizeof(CHATTR)));
    expectBlockHoldsScreen(t_);
    touchEveryCell(t_, 'y');
}

// ---------------------------------------------------------------------------
// Pages

TEST_F(TeRecord, SelpageEdgeCasesChangeNothing)
{
    ASSERT_EQ(t_->_vcurpage, 0);
    CHATTR* block = t_->_vbegscr;
    // 0 is the page already shown; 7 and 100 lie past the six pages; negative numbers are never
    // pages. Each returns 0 and leaves the shown block where it was.
    for (int n : {0, 7, -1, 100, -100}) {
        EXPECT_EQ(selpage(t_, n, 1), 0) << n;
        EXPECT_EQ(t_->_vcurpage, 0) << n;
        EXPECT_EQ(t_->_vbegscr, block) << n;
    }
}

TEST_F(TeRecord, SelnextAndSelprevWrapAround)
{
    // selnext returns the page it now shows.
    int shown[7];
    int n = t_->vpages;
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i)
        shown[i] = selnext(t_);
    for (int i = 0; i < n - 1; ++i)
        EXPECT_EQ(shown[i], i + 1);
    EXPECT_EQ(shown[n - 1], 0);  // selnext on the last page shows page 0
    EXPECT_EQ(t_->_vcurpage, 0);
    // selprev from page 0 wraps to the last page, then steps back one at a time.
    EXPECT_EQ(selprev(t_), n - 1);
    EXPECT_EQ(selprev(t_), n - 2);
}

TEST(TeRecordPages, SinglePageHasNoPageRecords)
{
    size_t base = EmAllocLiveBytes();
    LPTE t = newRecord(1);
    ASSERT_NE(t, nullptr);
    // With one page no page record is allocated, so every slot of _pages stays null.
    for (ALTSCREEN* p : t->_pages)
        EXPECT_EQ(p, nullptr);
    CHATTR* block = t->_vbegscr;
    // Neither a page number beyond the count nor selnext moves away from page 0.
    EXPECT_EQ(selpage(t, 2, 1), 0);
    EXPECT_EQ(selnext(t), 0);
    EXPECT_EQ(t->_vcurpage, 0);
    EXPECT_EQ(t->_vbegscr, block);
    TEDestroy(t);
    EXPECT_EQ(EmAllocLiveBytes(), base);
}

TEST_F(TeRecord, EveryPageHasItsOwnBlock)
{
    CHATTR* blocks[TE_MAXPAGES] = {};
    // selpage returns k when it shows page k; each page is filled with its own letter.
    for (int k = 0; k < t_->vpages; ++k) {
        ASSERT_EQ(selpage(t_, k, 0), k);
        expectBlockHoldsScreen(t_);
        blocks[k] = t_->_vbegscr;
        touchEveryCell(t_, 'a' + k);
    }
    // Pairwise distinct blocks: no two pages share cells.
    for (int k = 0; k < t_->vpages; ++k)
        for (int j = k + 1; j < t_->vpages; ++j)
            EXPECT_NE(blocks[k], blocks[j]);
    // Revisiting in reverse order proves each page got its own letters back, not the last one
    // written.
    for (int k = t_->vpages - 1; k >= 0; --k) {
        selpage(t_, k, 0);
        EXPECT_EQ(t_->_vscreen[t_->Lines - 1][t_->Cols - 1], static_cast<CHATTR>('a' + k)) << "page " << k;
    }
}

TEST_F(TeRecord, PagesKeepTheirCursorAttributeAndLineAttributes)
{
    // A fresh alternate page starts with the cursor at the top.
    ASSERT_EQ(selpage(t_, 1, 0), 1);
    EXPECT_EQ(t_->vdestline, 0);
    EXPECT_EQ(t_->vlattr[2], LA_NORMAL);
    EXPECT_EQ(t_->_vscreen[0][0], t_->_vcurattr | 0x20);
    t_->vdestline = 10;
    t_->vdestcol = 20;
    t_->_vcurattr = CA_REVERSE | CA_NOCOLOR;
    t_->vlattr[5] = LA_DOUBLETOP;

    ASSERT_EQ(selpage(t_, 0, 0), 0);
    // Page 0 comes back with the cursor eminit gave it (last line, column 0), and page 1's line
    // attribute does not leak into it.
    EXPECT_EQ(t_->vdestline, 24);
    EXPECT_EQ(t_->vdestcol, 0);
    EXPECT_EQ(t_->vlattr[5], LA_NORMAL);
    t_->vdestline = 3;
    t_->vdestcol = 7;
    t_->_vcurattr = CA_BOLD | CA_NOCOLOR;
    t_->vlattr[2] = LA_DOUBLEWIDE;

    ASSERT_EQ(selpage(t_, 1, 0), 1);
    EXPECT_EQ(t_->vdestline, 10);
    EXPECT_EQ(t_->vdestcol, 20);
    EXPECT_EQ(t_->_vcurattr, CA_REVERSE | CA_NOCOLOR);
    EXPECT_EQ(t_->vlattr[5], LA_DOUBLETOP);
    EXPECT_EQ(t_->vlattr[2], LA_NORMAL);

    ASSERT_EQ(selpage(t_, 0, 0), 0);
    EXPECT_EQ(t_->vdestline, 3);
    EXPECT_EQ(t_->vdestcol, 7);
    EXPECT_EQ(t_->_vcurattr, CA_BOLD | CA_NOCOLOR);
    EXPECT_EQ(t_->vlattr[2], LA_DOUBLEWIDE);
}

TEST_F(TeRecord, PageWithTooSmallBlockIsRebuiltBeforeShown)
{
    // Page 0 grows to 100 x 132; page 1 still has its 50 x 132 block, as
    // after a resize that could not allocate for it.
    t_->Lines = t_->vlines = 100;
    t_->Cols = t_->vcols = 132;
    // Only page 0, the one shown, is grown here; page 1 keeps its old smaller block.
    ASSERT_EQ(eminit(t_), 0);
    // selpage must rebuild page 1's block to the current shape before showing it, or
    // touchEveryCell would run past the old block.
    ASSERT_EQ(selpage(t_, 1, 0), 1);
    expectBlockHoldsScreen(t_);
    touchEveryCell(t_, 'p');
}

TEST_F(TeRecord, PageThatCannotBeRebuiltIsNotShown)
{
    t_->Lines = t_->vlines = 100;
    t_->Cols = t_->vcols = 132;
    ASSERT_EQ(eminit(t_), 0);
    CHATTR* block0 = t_->_vbegscr;
    // From the first allocation on every one fails, so page 2's rebuild cannot get a block.
    EmAllocFailFrom(1);
    // selpage returns the page still shown (0) rather than showing a page whose block is too
    // small.
    EXPECT_EQ(selpage(t_, 2, 0), 0);
    EmAllocFailFrom(0);
    EXPECT_EQ(t_->_vcurpage, 0);
    EXPECT_EQ(t_->_vbegscr, block0);
    expectBlockHoldsScreen(t_);
}

// ---------------------------------------------------------------------------
// Scrollback ring

TEST_F(TeRecord, SbinitTwiceKeepsTheRing)
{
    // The ring of construction survives EmNew's request for vscrollback.
    EXPECT_EQ(t_->vscrollback, 1000);
    EXPECT_EQ(t_->_sb.sblinemax, TE_STARTSCROLLBACK);
    CHATTR* ring = t_->_sb.sbbegscr;
    // A second sbinit while a ring exists returns 0 and keeps the existing ring and size instead
    // of reallocating.
    EXPECT_EQ(sbinit(t_, 50), 0);
    EXPECT_EQ(t_->_sb.sbbegscr, ring);
    EXPECT_EQ(t_->_sb.sblinemax, TE_STARTSCROLLBACK);
}

TEST_F(TeRecord, FreshRingLayout)
{
    // sbrelease frees the ring and zeroes its line count.
    sbrelease(t_);
    EXPECT_EQ(t_->_sb.sbbegscr, nullptr);
    EXPECT_EQ(t_->_sb.sblinemax, 0);
    // Zero or negative line counts succeed but create nothing.
    EXPECT_EQ(sbinit(t_, 0), 0);
    EXPECT_EQ(sbinit(t_, -3), 0);
    EXPECT_EQ(t_->_sb.sbbegscr, nullptr);
    // A 100-line ring on an 80-column screen: each slot is 80 cells wide.
    ASSERT_EQ(sbinit(t_, 100), 0);
    const scrollback& sb = t_->_sb;
    EXPECT_EQ(sb.sblinemax, 100);
    EXPECT_EQ(sb.sbcols, 80);
    EXPECT_EQ(sb.sbcolmax, 80);
    // sbfirstline -1 means no line stored yet: sbaddline's first call moves it to slot 0.
    // sblastline counts the stored lines.
    EXPECT_EQ(sb.sbfirstline, -1);
    EXPECT_EQ(sb.sblastline, 0);
    EXPECT_EQ(sb.sbcurline, 0);
    // All slots lie in one allocation, slot i at i * 80 cells.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(sb.sbscreen[i], sb.sbbegscr + i * 80);
}

TEST_F(TeRecord, RingFailureLeavesNoRingAndNoLeak)
{
    // The first, second and third allocation sbinit makes is refused in turn.
    for (int n = 1; n <= 3; ++n) {
        sbrelease(t_);
        size_t before = EmAllocLiveBytes();
        clearerror();
        EmAllocFailAt(n);
        // sbinit returns 204 and records it; all three ring pointers stay null and live bytes
        // return to their level before, so whatever was allocated first is freed again.
        EXPECT_EQ(sbinit(t_, 500), 204) << n;
        EmAllocFailAt(0);
        EXPECT_EQ(lasterror(), 204);
        EXPECT_EQ(t_->_sb.sbbegscr, nullptr);
        EXPECT_EQ(t_->_sb.sbscreen, nullptr);
        EXPECT_EQ(t_->_sb.sbvlattr, nullptr);
        EXPECT_EQ(t_->_sb.sblinemax, 0);
        EXPECT_EQ(EmAllocLiveBytes(), before);
    }
}

TEST_F(TeRecord, HugeScrollbackRequestIsBounded)
{
    sbrelease(t_);
    // A request of two thousand million lines still succeeds: the line count is capped at 100000
    // or fewer instead of the allocation size overflowing.
    ASSERT_EQ(sbinit(t_, 2000000000), 0);
    EXPECT_LE(t_->_sb.sblinemax, 100000);
    EXPECT_GT(t_->_sb.sblinemax, 0);
}

// Page 0's cells inside the ring's allocation, as a resize leaves them.
void joinScreenWithRing(LPTE t)
{
    // Builds by hand the layout a resize leaves: the ring's rows followed at once by page 0's
    // screen in one allocation.
    sbrelease(t);
    int lines = 40, cols = t->Cols, screen = t->Lines;
    // One allocation of (40 + Lines) rows of Cols cells, e.g. 65 x 80 cells for a 25-line screen.
    auto* all = static_cast<CHATTR*>(EmAlloc(sizeof(CHATTR) * cols * (lines + screen)));
    auto* table = static_cast<LPCHATTR*>(EmAlloc(sizeof(LPCHATTR) * lines));
    auto* attrs = static_cast<unsigned char*>(EmAlloc(lines));
    ASSERT_TRUE(all && table && attrs);
    for (int i = 0; i < lines; ++i)
        table[i] = all + i * cols;
    std::memset(attrs, 0, lines);
    // The screen starts right after the 40 ring rows. Cells are copied line by line because the
    // old block's rows may be wider than Cols.
    CHATTR* scr = all + lines * cols;
    for (int l = 0; l < screen; ++l) {
        for (int c = 0; c < cols; ++c)
            scr[l * cols + c] = t->_vscreen[l][c];
        t->_vscreen[l] = scr + l * cols;
    }
    // Once the old block is freed, the screen lives inside the ring's allocation, so only the ring
    // may free it.
    EmFree(t->_vbegscr);
    t->_vbegscr = scr;
    t->_vendscr = scr + screen * cols;
    t->_vcolmax = cols;
    t->_vscrsize = sizeof(CHATTR) * cols * screen;
    scrollback& sb = t->_sb;
    sb.sbbegscr = all;
    sb.sbscreen = table;
    sb.sbvlattr = attrs;
    sb.sblinemax = lines;
    sb.sbcols = sb.sbcolmax = cols;
    // No lines stored, with the last slot as newest, so the next sbaddline wraps to slot 0.
    sb.sbfirstline = lines - 1;
    sb.sblastline = 0;
}

TEST_F(TeRecord, BlockInRingIsRecognised)
{
    // A screen in its own block is not in the ring; the ring's start and its last slot are.
    EXPECT_FALSE(EmBlockInRing(t_, t_->_vbegscr));
    EXPECT_TRUE(EmBlockInRing(t_, t_->_sb.sbbegscr));
    EXPECT_TRUE(EmBlockInRing(t_, t_->_sb.sbscreen[t_->_sb.sblinemax - 1]));
    // One past the last ring row is outside a ring allocated alone. After the join the same offset
    // holds the screen and counts as inside, so membership follows the ring's allocation.
    EXPECT_FALSE(EmBlockInRing(t_, t_->_sb.sbbegscr + 80 * t_->_sb.sblinemax));
    EXPECT_FALSE(EmBlockInRing(t_, nullptr));
    joinScreenWithRing(t_);
    EXPECT_TRUE(EmBlockInRing(t_, t_->_vbegscr));
}

TEST_F(TeRecord, ReleasingRingDetachesJoinedScreen)
{
    joinScreenWithRing(t_);
    // A marked cell shows that releasing the ring moves the screen into a block of its own with
    // its text kept.
    t_->_vscreen[3][4] = 'J';
    sbrelease(t_);
    EXPECT_EQ(t_->_sb.sbbegscr, nullptr);
    expectBlockHoldsScreen(t_);
    EXPECT_EQ(t_->_vscreen[3][4], static_cast<CHATTR>('J'));
    touchEveryCell(t_, 'z');
}

TEST_F(TeRecord, CloseFreesJoinedScreenOnce)
{
    // TearDown's TEDestroy checks that everything is freed; the sanitizer
    // tree checks that nothing is freed twice.
    joinScreenWithRing(t_);
    // Switching to page 3 means the joined block is not the one on show when TEDestroy runs.
    selpage(t_, 3, 0);
}

TEST_F(TeRecord, ResizesThenCloseFreeEveryBlockOnce)
{
    // Resizes join page 0's cells with the ring; pages and close must still
    // find one owner for every block (TearDown counts what is left).
    struct {
        int lines, cols;
    } sizes[] = {{30, 100}, {24, 80}, {50, 132}, {1, 1}, {25, 80}};
    for (const auto& sz : sizes) {
        // force 1 makes vsetsize rebuild the blocks even when a size is unchanged.
        vsetsize(t_, sz.lines, sz.cols, 1);
        for (int k = 0; k < t_->vpages; ++k) {
            selpage(t_, k, 0);
            expectBlockHoldsScreen(t_);
            touchEveryCell(t_, 'r');
        }
        selpage(t_, 0, 0);
    }
    // After a resize, page 0's block is part of the ring's allocation.
    EXPECT_TRUE(EmBlockInRing(t_, t_->_vbegscr));
}

// ---------------------------------------------------------------------------
// Allocation failures while building

// Builds records while the n-th allocation fails, for every n that hits an
// allocation of the build: each record either has no screen or is fully
// usable, and destroying it frees everything.
TEST(TeRecordFaults, EveryFailedAllocationLeavesUsableRecord)
{
    size_t base = EmAllocLiveBytes();
    int usable = 0, refused = 0;
    // n runs well past the build's allocations, so the last rounds fail nothing and must build
    // normally.
    for (long n = 1; n < 400; ++n) {
        EmAllocFailAt(n);
        LPTE t = TEInit(nullptr, nullptr);
        // TEInit itself may fail; that record is counted as refused.
        if (!t) {
            ++refused;
            continue;
        }
        t->emode = EM_TTY;
        int ok = TeNew(t);
        // Injection is turned off before the record is used, so only the build saw the failure.
        EmAllocFailAt(0);
        if (ok && t->_vbegscr) {
            ++usable;
            // All TE_MAXPAGES are tried, not just those built, so selpage must also refuse pages
            // it has no block for.
            for (int k = 0; k < TE_MAXPAGES; ++k) {
                selpage(t, k, 0);
                expectBlockHoldsScreen(t);
                touchEveryCell(t, 'f');
            }
            selpage(t, 0, 0);
        }
        TEDestroy(t);
        // ASSERT stops at the first n that leaks, naming it.
        ASSERT_EQ(EmAllocLiveBytes(), base) << "leak when allocation " << n << " failed";
    }
    EmAllocFailAt(0);
    // Both outcomes must occur, which proves the range of n really crossed the build's
    // allocations.
    EXPECT_GT(usable, 0);
    EXPECT_GT(refused, 0);
}

TEST(TeRecordFaults, PageRecordFailureReportsAndKeepsScreen)
{
    size_t base = EmAllocLiveBytes();
    LPTE t = TEInit(nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    // The screen is built with eminit alone, without TeNew, so the page records come only from
    // crpages below.
    t->Lines = t->vlines = 25;
    t->Cols = t->vcols = 80;
    ASSERT_EQ(eminit(t), 0);
    clearerror();
    EmAllocFailAt(3);  // the third page record
    // crpages returns 0 and records 202 when a page record cannot be allocated.
    EXPECT_EQ(crpages(t, 6), 0);
    EmAllocFailAt(0);
    EXPECT_EQ(lasterror(), 202);
    for (int k = 0; k < TE_MAXPAGES; ++k) {
        int shown = selpage(t, k, 0);
        // Pages that were not built cannot be shown; every page that is shown must be whole.
        if (shown == k) {
            expectBlockHoldsScreen(t);
            touchEveryCell(t, 'q');
        }
    }
    TEDestroy(t);
    EXPECT_EQ(EmAllocLiveBytes(), base);
}

// ---------------------------------------------------------------------------
// Colours

TEST_F(TeRecord, InitcolorsAppliesConfiguredPairs)
{
    // Entry 0 from the construction defaults: white (15) on green (2).
    EXPECT_EQ(t_->inuseCAT[0].color, static_cast<PHATTR>((1 * 16 + 14) << 24));
    // Pair 1 lands in entry 8 and pair 4 in entry 1; the out-of-range test shows pair 2 in entry 4
    // and pair 3 in entry 2.
    t_->fgcolor[1] = 12;  // reverse: light red on magenta
    t_->bgcolor[1] = 6;
    t_->fgcolor[4] = 3;   // bold: green on cyan
    t_->bgcolor[4] = 4;
    initcolors(t_);
    PHATTR reverse = static_cast<PHATTR>((5 * 16 + 11) << 24);
    PHATTR bold = static_cast<PHATTR>((3 * 16 + 2) << 24);
    EXPECT_EQ(t_->inuseCAT[8].color, reverse);
    EXPECT_EQ(t_->userCAT[8].color, reverse);
    EXPECT_EQ(t_->inuseCAT[1].color, bold);
    // Pair 5 (bold again) is unset: it leaves pair 4's bold colour alone.
    t_->fgcolor[4] = t_->bgcolor[4] = 0;
    t_->fgcolor[1] = 0;
    initcolors(t_);
    EXPECT_EQ(t_->inuseCAT[8].color, gstartupCAT[8].color);
    EXPECT_EQ(t_->inuseCAT[1].color, gstartupCAT[1].color);
    // initcolors also gives each page record the record's current attribute.
    for (int k = 1; k < t_->vpages; ++k)
        EXPECT_EQ(t_->_pages[k]->a_vcurattr, t_->_vcurattr) << k;
}

TEST_F(TeRecord, InitcolorsIgnoresPaletteNumbersOutOfRange)
{
    // 17 and -4 lie outside the palette, so these pairs leave their entries at the startup
    // colours.
    t_->fgcolor[2] = 17;
    t_->bgcolor[2] = 1;
    t_->fgcolor[3] = -4;
    t_->bgcolor[3] = 2;
    initcolors(t_);
    EXPECT_EQ(t_->inuseCAT[4].color, gstartupCAT[4].color);
    EXPECT_EQ(t_->inuseCAT[2].color, gstartupCAT[2].color);
}

// ---------------------------------------------------------------------------
// Strings, queue, banner

TEST(TeStrings, LsetstrWithTheStringHeldKeepsIt)
{
    char* s = nullptr;
    // lsetstr returns 0 on success and allocates a copy when the target is null.
    ASSERT_EQ(lsetstr(&s, "abc"), 0);
    char* held = s;
    // Setting a string from the pointer it already holds must not free it before copying; the
    // pointer stays the same.
    EXPECT_EQ(lsetstr(&s, s), 0);
    EXPECT_EQ(s, held);
    EXPECT_STREQ(s, "abc");
    // lfreestr returns 1 when it freed a string, and nulls the pointer.
    EXPECT_EQ(lfreestr(&s), 1);
    EXPECT_EQ(s, nullptr);
}

TEST(TeDestroy, FreesTheUserKeyMapHeldByTheRecord)
{
    // The leak check of the sanitizer tree fails here if the map survives.
    LPTE t = TEInit(nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    t->m_pKeyMap = TCSAllocateKeymap();
    ASSERT_NE(t->m_pKeyMap, nullptr);
    // One binding makes the map own allocations of its own.
    ASSERT_EQ(TCSMapKey(t->m_pKeyMap, TCS_F1, "abc"), 0);
    TEDestroy(t);
    // A null record is accepted and does nothing.
    TEDestroy(nullptr);
}

TEST(TeQueue, FifoWithOneFreeSlot)
{
    size_t base = EmAllocLiveBytes();
    QUEUE q{};
    // Before qinit there is no buffer: both calls fail with -1.
    EXPECT_EQ(qget(&q), -1);
    EXPECT_EQ(qput(&q, 1), -1);
    // Four slots hold three values: one slot stays free to tell a full queue from an empty one.
    ASSERT_EQ(qinit(&q, 4), 0);
    // Three rounds carry the indices around the end of the four-slot buffer.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(qempty(&q));
        EXPECT_EQ(qput(&q, 10 + round), 0);
        EXPECT_EQ(qput(&q, 20 + round), 0);
        EXPECT_EQ(qput(&q, 30 + round), 0);
        EXPECT_EQ(qput(&q, 40), -1);
        EXPECT_EQ(qget(&q), 10 + round);
        EXPECT_EQ(qget(&q), 20 + round);
        EXPECT_EQ(qget(&q), 30 + round);
        EXPECT_EQ(qget(&q), -1);
    }
    qfree(&q);
    EXPECT_EQ(EmAllocLiveBytes(), base);
}

TEST_F(TeRecord, BannerFeedsBytesAsFromTheHost)
{
    int line = t_->vdestline;
    // The text goes through the emulation as host output would, landing at the cursor; a null
    // string adds nothing.
    banner(t_, "Hi");
    banner(t_, nullptr);
    // 0xFF keeps the character bits and drops the attribute.
    EXPECT_EQ(t_->_vscreen[line][0] & 0xFF, static_cast<CHATTR>('H'));
    EXPECT_EQ(t_->_vscreen[line][1] & 0xFF, static_cast<CHATTR>('i'));
    EXPECT_EQ(t_->vdestcol, 2);
}

// ---------------------------------------------------------------------------
// Code pages

TEST_F(TeRecord, BuiltinTablesAfterConstruction)
{
    // The built-in tables are there without any data file; the alternate and Unicode-to-TCS tables
    // are not.
    EXPECT_NE(t_->EmCPtoTCS, nullptr);
    EXPECT_NE(t_->EmTCStoCP, nullptr);
    EXPECT_NE(t_->KbdCPtoTCS, nullptr);
    EXPECT_NE(t_->VidTCStoCP, nullptr);
    EXPECT_NE(t_->pVT200DSG, nullptr);
    EXPECT_NE(t_->pVT200DMN, nullptr);
    EXPECT_NE(t_->pVT100SG, nullptr);
    EXPECT_EQ(t_->Alt1CPtoTCS, nullptr);
    EXPECT_EQ(t_->Unicode2TCS, nullptr);  // no data file given
    // TCS codes are offset by TCS_CHAR_FIRST; codes with no mapping give 0.
    EXPECT_EQ(TCSToUnicode(t_, TCS_CHAR_FIRST + 'A'), 0x41u);
    EXPECT_EQ(TCSToUnicode(t_, TCS_CHAR_FIRST + 0xC4), 0x2500u);  // code page 437 box drawing
    EXPECT_EQ(TCSToUnicode(t_, 300), 0u);
    EXPECT_EQ(TCSToUnicode(t_, 5000), 0u);
}

TEST_F(TeRecord, EmOutCodePageLoadsUnicodeTablesOnce)
{
    std::string file = codepageFile();
    // Loading a code page from the data file also brings in the Unicode tables.
    ASSERT_EQ(SetEmOutCP(t_, file.c_str(), "1250"), 0);
    ASSERT_NE(t_->Unicode2TCS, nullptr);
    ASSERT_NE(t_->TCS2Unicode, nullptr);
    EXPECT_NE(t_->Unicode2GB2312, nullptr);
    EXPECT_NE(t_->SJIS2Unicode, nullptr);
    // The inverse agrees with the table it inverts.
    int tcs = t_->Unicode2TCS[0x2500];
    ASSERT_GE(tcs, TCS_CHAR_FIRST);
    EXPECT_EQ(TCSToUnicode(t_, tcs), 0x2500u);
    EXPECT_EQ(TCSToUnicode(t_, TCS_CHAR_FIRST + 'z'), static_cast<unsigned>('z'));
    LPTCS u2t = t_->Unicode2TCS;
    uint16_t* t2u = t_->TCS2Unicode;
    // A second code page reuses the same Unicode tables rather than loading them again.
    ASSERT_EQ(SetEmOutCP(t_, file.c_str(), "1252"), 0);
    EXPECT_EQ(t_->Unicode2TCS, u2t);
    EXPECT_EQ(t_->TCS2Unicode, t2u);
}

TEST_F(TeRecord, DecSettersNeedATableName)
{
    LPTCS dsg = t_->pVT200DSG;
    // An empty table name leaves the DEC special graphics table in place.
    EXPECT_EQ(SetDECSGCP(t_, codepageFile().c_str(), ""), 0);
    EXPECT_EQ(t_->pVT200DSG, dsg);
    // An empty file name leaves the alternate table unset; slot 3 is accepted with 0, and slot 2
    // loads Alt2.
    EXPECT_EQ(SetAltCP(t_, "", "1250", 1), 0);
    EXPECT_EQ(t_->Alt1CPtoTCS, nullptr);
    EXPECT_EQ(SetAltCP(t_, codepageFile().c_str(), "1250", 3), 0);
    EXPECT_EQ(SetAltCP(t_, codepageFile().c_str(), "1250", 2), 0);
    EXPECT_NE(t_->Alt2CPtoTCS, nullptr);
}

// ---------------------------------------------------------------------------
// The whole engine on a headless window, and its memory

size_t heapInUse()
{
    // glibc's mallinfo2: uordblks is arena memory in use and hblkhd memory in mmapped blocks;
    // together they give the live heap.
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

TEST(TeSimpleInit, BuildsEngineOnHeadlessWindowUnder8MiB)
{
    std::string file = codepageFile();
    size_t base = EmAllocLiveBytes();
    size_t heap0 = heapInUse();
    pgl_t* pgl = pglheadless_open(80 * 8 + 10, 25 * 16 + 4);
    ASSERT_NE(pgl, nullptr);
    // With no record given, TESimpleInit builds one on the window.
    LPTE t = TESimpleInit(nullptr, pgl->hwnd, file.c_str());
    ASSERT_NE(t, nullptr);
    // The default emulation, "ansi", asks for 24 lines on reset.
    EXPECT_EQ(t->emode, EM_ANSI);
    EXPECT_EQ(t->Lines, 24);
    EXPECT_EQ(t->Cols, 80);
    EXPECT_EQ(t->_sb.sblinemax, TE_STARTSCROLLBACK);
    EXPECT_EQ(t->nFonts, 3);
    EXPECT_EQ(t->MBMode, 1);
    EXPECT_EQ(t->bLineDraw, 1);
    expectBlockHoldsScreen(t);

    // A session applies its code page with the data file, which brings the
    // seven Unicode tables in as well.
    ASSERT_EQ(SetEmOutCP(t, file.c_str(), "1250"), 0);

    size_t engine = EmAllocLiveBytes() - base;
    size_t heap = heapInUse() - heap0;
    // Tables from the character-set layer: four code pages, three DEC sets,
    // seven Unicode tables.
    size_t tables = 2 * 256 * sizeof(TCS) + 2 * TCS_CHAR_COUNT + 3 * 256 * sizeof(TCS) +
                    7 * TCS_UNICODE_SIZE * sizeof(uint16_t);
    std::printf("[ memory   ] record at 80x25 with %d lines of scrollback: %zu bytes (%.2f MiB) "
                "through EmAlloc, %zu bytes of code-page tables; whole tab heap %zu bytes (%.2f MiB)\n",
                t->_sb.sblinemax, engine, engine / 1048576.0, tables, heap, heap / 1048576.0);
    EXPECT_LT(engine + tables, 8u * 1024 * 1024);
    // The whole heap figure is checked only when it shows growth.
    if (heap > 0) {
        EXPECT_LT(heap, 8u * 1024 * 1024);
    }
    TEDestroy(t);
    pglheadless_close(pgl);
    EXPECT_EQ(EmAllocLiveBytes(), base);
}

TEST(TeSimpleInit, RecordPassedInIsUsed)
{
    size_t base = EmAllocLiveBytes();
    pgl_t* pgl = pglheadless_open(200, 100);
    ASSERT_NE(pgl, nullptr);
    LPTE t = TEInit(nullptr, pgl->hwnd);
    ASSERT_NE(t, nullptr);
    t->vpages = 1;
    // The record passed in is the one returned; with vpages 1 no page record 1 is made, and a null
    // code page file is accepted.
    EXPECT_EQ(TESimpleInit(t, pgl->hwnd, nullptr), t);
    EXPECT_EQ(t->_pages[1], nullptr);
    TEDestroy(t);
    pglheadless_close(pgl);
    EXPECT_EQ(EmAllocLiveBytes(), base);
}

}  // namespace
