// Character placement, wrapping, line feeds, scroll regions and cursor
// clamping on the buffer side.
#include <climits>

#include "te/tetestutil.h"

using tetest::letters;
using tetest::row;
using tetest::sbrow;
using tetest::Term;

namespace {

// The wrap modes a terminal type can have.
struct WrapMode {
    // Label streamed with each failed expectation, so a failing case in a table names its mode.
    const char* name;
    // setmode sets or clears TF_DEFERWRAP from this, leaving the other teflags bits as they were.
    bool deferred;  // teflags 0x10
    int amon;       // auto-wrap switched on
    // Copied straight into the terminal's AM and XN; BottomRightCellByWrapMode shows that am
    // without xn, under deferred wrap or wrap off, leaves the bottom-right cell unwritten.
    unsigned char am, xn;
};

// Sets all four wrap controls together, so a test's result does not depend on the wrap defaults
// Term starts with.
void setmode(LPTE t, const WrapMode& m)
{
    t->teflags = m.deferred ? (t->teflags | TF_DEFERWRAP) : (t->teflags & ~TF_DEFERWRAP);
    t->_AMon = m.amon;
    t->AM = m.am;
    t->XN = m.xn;
}

const WrapMode kDeferred = {"deferred", true, 1, 1, 1};
const WrapMode kImmediate = {"immediate", false, 1, 1, 1};
// Deferred is set but amon is 0: the cursor stops at the last column and each further character
// overwrites that cell.
const WrapMode kNoWrap = {"off", true, 0, 1, 1};

TEST(TeOut, DeferredWrapWaitsForTheNextCharacter)
{
    Term term;
    ASSERT_TRUE(term.ok());
    LPTE t = term.t;
    setmode(t, kDeferred);
    term.at(3, 0);
    term.put(letters(80));
    EXPECT_EQ(t->vdestline, 3);
    EXPECT_EQ(t->vdestcol, 79);
    EXPECT_EQ(t->XNwrap, 1);
    EXPECT_EQ(t->vlattr[3], LA_NORMAL);
    term.put("X");
    EXPECT_EQ(row(t, 3), letters(80));
    EXPECT_EQ(row(t, 4), "X");
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 1);
    EXPECT_EQ(t->vlattr[3], LA_WRAPPED);
    EXPECT_EQ(t->vlattr[4], LA_NORMAL);
}

TEST(TeOut, ImmediateWrapMovesOnAtOnce)
{
    Term term;
    LPTE t = term.t;
    setmode(t, kImmediate);
    term.at(3, 0);
    term.put(letters(80));
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 0);
    EXPECT_EQ(t->XNwrap, 0);
    EXPECT_EQ(t->vlattr[3], LA_WRAPPED);
}

TEST(TeOut, WithoutAutoWrapTheLastColumnIsOverwritten)
{
    Term term;
    LPTE t = term.t;
    setmode(t, kNoWrap);
    term.at(3, 0);
    // Letters 1-79 fill columns 0-78; letters 80 to 85 each overwrite column 79, so only the 85th
    // remains there.
    term.put(letters(85));
    EXPECT_EQ(t->vdestline, 3);
    EXPECT_EQ(t->vdestcol, 79);
    EXPECT_EQ(t->XNwrap, 0);
    EXPECT_EQ(row(t, 3), letters(79) + "g");  // the 85th letter
    EXPECT_EQ(row(t, 4), "");
    EXPECT_EQ(t->vlattr[3], LA_NORMAL);
}

// The bottom-right cell of a terminal that would scroll when it is written
// is left alone.
TEST(TeOut, BottomRightCellByWrapMode)
{
    struct Case {
        WrapMode mode;
        // Whether Z replaces the '.' placed in the cell beforehand.
        bool stored;
    } cases[] = {
        {{"am, no xn, deferred", true, 1, 1, 0}, false},
        {{"am, no xn, wrap off", true, 0, 1, 0}, false},
        {{"am, xn, deferred", true, 1, 1, 1}, true},
        {{"no am, deferred", true, 1, 0, 0}, true},
        {{"am, no xn, immediate", false, 1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        Term term;
        LPTE t = term.t;
        setmode(t, c.mode);
        term.at(t->vlines - 1, t->Cols - 1);
        // Pre-filled with '.', so a cell that was left alone is told apart from one that was
        // written.
        t->_vscreen[t->vlines - 1][t->Cols - 1] = t->_vcurattr | '.';
        term.put("Z");
        char expect = c.stored ? 'Z' : '.';
        // An immediate wrap scrolls the stored cell up one line.
        int line = c.mode.deferred || !c.mode.amon ? t->vlines - 1 : t->vlines - 2;
        EXPECT_EQ(tetest::cellchar(t->_vscreen[line][t->Cols - 1]), expect) << c.mode.name;
    }
}

TEST(TeOut, WrapAtTheBottomScrollsIntoTheScrollback)
{
    Term term(24, 80, 100);
    LPTE t = term.t;
    setmode(t, kDeferred);
    term.numberlines();
    term.at(23, 0);
    term.put(letters(81));
    EXPECT_EQ(t->_sb.sblastline, 1);
    EXPECT_EQ(sbrow(t, 1), "L0");
    EXPECT_EQ(row(t, 0), "L1");
    EXPECT_EQ(row(t, 22), letters(80));
    EXPECT_EQ(row(t, 23), "c");
    EXPECT_EQ(t->vlattr[22], LA_WRAPPED);
    EXPECT_EQ(t->vdestline, 23);
    EXPECT_EQ(t->vdestcol, 1);
}

TEST(TeOut, LineFeedsAtTheBottom)
{
    Term term(10, 40, 100);
    LPTE t = term.t;
    term.numberlines();
    term.at(9, 5);
    // Thirty line feeds on the bottom line of a 10-line screen scroll 30 times: L0 leaves first
    // and ends at scrollback index 30, L9 at 21, and the later 20 lines scrolled out are blank.
    for (int i = 0; i < 30; i++)
        newline(t);
    // The run buffer and the video layer are brought up to date before the screen and scrollback
    // are checked.
    ttflush(t);
    vidsync(t);
    EXPECT_EQ(t->vdestline, 9);
    EXPECT_EQ(t->vdestcol, 5);  // a line feed keeps the column
    EXPECT_EQ(t->_sb.sblastline, 30);
    EXPECT_EQ(sbrow(t, 30), "L0");
    EXPECT_EQ(sbrow(t, 21), "L9");
    EXPECT_EQ(sbrow(t, 20), "");
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(row(t, i), "") << i;
}

TEST(TeOut, NoScrollWrapsToTheTop)
{
    Term term(10, 40, 100);
    LPTE t = term.t;
    term.numberlines();
    t->_vnoscroll = 1;
    term.at(9, 3);
    newline(t);
    EXPECT_EQ(t->vdestline, 0);
    EXPECT_EQ(row(t, 0), "L0");
    EXPECT_EQ(row(t, 9), "L9");
    EXPECT_EQ(t->_sb.sblastline, 0);
}

TEST(TeOut, LineFeedInsideAndOutsideARegion)
{
    struct Case {
        int from;            // cursor line before the line feed
        int cursor;          // after
        const char* rows[12];
    } cases[] = {
        // On the region's bottom line: the region scrolls, nothing else.
        {7, 7, {"L0", "L1", "L2", "L4", "L5", "L6", "L7", "", "L8", "L9", "L10", "L11"}},
        // Inside the region: the cursor moves down.
        {4, 5, {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"}},
        // Below the region: down, then stuck on the last line.
        {10, 11, {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"}},
        {11, 11, {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"}},
    };
    for (const auto& c : cases) {
        Term term(12, 40, 100);
        LPTE t = term.t;
        term.numberlines();
        t->_vscregion = 1;
        t->_vscregtop = 3;
        t->_vscregbot = 7;
        term.at(c.from, 6);
        newline(t);
        EXPECT_EQ(t->vdestline, c.cursor) << "from " << c.from;
        EXPECT_EQ(t->vdestcol, 6);
        EXPECT_EQ(t->_sb.sblastline, 0);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(row(t, i), c.rows[i]) << "from " << c.from << " line " << i;
    }
}

TEST(TeOut, AutoWrapOnTheRegionBottomScrollsTheRegion)
{
    Term term(12, 40, 100);
    LPTE t = term.t;
    setmode(t, kDeferred);
    term.numberlines();
    t->_vscregion = 1;
    t->_vscregtop = 2;
    t->_vscregbot = 5;
    term.at(5, 0);
    term.put(letters(41));
    EXPECT_EQ(row(t, 2), "L3");
    EXPECT_EQ(row(t, 4), letters(40));
    EXPECT_EQ(row(t, 5), "o");
    EXPECT_EQ(row(t, 6), "L6");
    EXPECT_EQ(t->vlattr[4], LA_WRAPPED);
}

TEST(TeOut, CposClampsAtBothEnds)
{
    struct Case {
        int line, col, origin;
        int wantline, wantcol;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {5, 7, 0, 5, 7},
        {-1, -1, 0, 0, 0},
        {-1000000, 5, 0, 0, 5},
        {1000, 1000, 0, 23, 79},
        {INT_MAX, INT_MAX, 0, 23, 79},
        {INT_MIN, INT_MIN, 0, 0, 0},
        {2, 3, 4, 6, 3},
        {INT_MAX, 0, 4, 23, 0},
        {-10, 0, 4, 0, 0},
    };
    Term term;
    LPTE t = term.t;
    for (const auto& c : cases) {
        t->_vorigin = c.origin;
        cpos(t, c.line, c.col);
        EXPECT_EQ(t->vdestline, c.wantline) << c.line << "," << c.col;
        EXPECT_EQ(t->vdestcol, c.wantcol) << c.line << "," << c.col;
        // Any cursor positioning drops a pending deferred wrap.
        EXPECT_EQ(t->XNwrap, 0);
    }
}

TEST(TeOut, CposOnADoubleWidthLineHalvesTheColumn)
{
    Term term;
    LPTE t = term.t;
    t->vlattr[4] = LA_DOUBLEWIDE;
    // On a double-width line, columns 60 and 79 come out as 30 and 39 while 20 stays 20; fvcols
    // reports 40.
    cpos(t, 4, 60);
    EXPECT_EQ(t->vdestcol, 30);
    cpos(t, 4, 79);
    EXPECT_EQ(t->vdestcol, 39);
    cpos(t, 4, 20);
    EXPECT_EQ(t->vdestcol, 20);
    EXPECT_EQ(fvcols(t), 40);
}

// Whatever an emulation left in the cursor fields, placing a character
// never writes outside the screen.
TEST(TeOut, PlacingWithAWildCursorStaysInside)
{
    // Negative, huge, INT extremes and the cell just past the bottom-right corner (24, 80).
    int wild[][2] = {{-1, -1}, {-5, 500}, {500, -5}, {INT_MAX, INT_MAX}, {INT_MIN, 3}, {24, 80}};
    for (auto& w : wild) {
        Term term;
        LPTE t = term.t;
        t->vdestline = w[0];
        t->vdestcol = w[1];
        term.put("Q");
        EXPECT_GE(t->vdestline, 0);
        EXPECT_LT(t->vdestline, t->vlines);
        EXPECT_GE(t->vdestcol, 0);
        EXPECT_LT(t->vdestcol, t->vcols);
    }
}

// The run buffer holds 1024 display bytes; every kind of byte that goes
// into it must flush it when it fills (checked under the sanitizers, and by
// the write pointer staying inside).
TEST(TeOut, RunBufferNeverOverflows)
{
    // One byte kind for each path into the run buffer: printable text, tab, carriage return, line
    // feed, their mixes, backspace and bell.
    const std::string kinds[] = {"x", "\t", "\r", "\n", "\r\n", "x\t", "x\r", "\b", "\x07"};
    for (const std::string& k : kinds) {
        Term term;
        LPTE t = term.t;
        // A huge jump scroll keeps the video layer from draining the buffer early, so only its own
        // flush on filling can keep it in bounds.
        t->jumpscroll = 1000000;  // batch as much as the buffer allows
        term.at(t->vlines - 1, 0);
        std::string burst;
        // 3000 repeats of each kind give at least 3000 bytes, nearly three times the 1024-byte
        // buffer.
        for (int i = 0; i < 3000; i++)
            burst += k;
        for (unsigned char c : burst) {
            ttyout(t, c);
            ASSERT_GE(t->ttptr, t->ttbuf);
            ASSERT_LE(t->ttptr, t->ttbuf + sizeof t->ttbuf);
        }
        ttflush(t);
        vidsync(t);
        // After the final flush the write pointer is back at the start of the buffer.
        EXPECT_EQ(t->ttptr, t->ttbuf);
    }
}

TEST(TeOut, BoundCount)
{
    // Huge counts clamp to the limit, negative counts to 0, and a negative limit leaves an empty
    // range, which yields 0.
    EXPECT_EQ(EmBoundCount(2000000000, 80), 80);
    EXPECT_EQ(EmBoundCount(5, 80), 5);
    EXPECT_EQ(EmBoundCount(-3, 80), 0);
    EXPECT_EQ(EmBoundCount(5, -1), 0);
}

}  // namespace
