// Pixel tests of the video layer through the headless host: what the
// engine paints while output arrives must be what a repaint of the same
// buffer paints, and each drawing effect must land on the right pixels.
#include <chrono>
#include <functional>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>

#include "trace.h"
#include "vid_testutil.h"
#include "vidint.h"

using namespace vidtest;

namespace {

// Box-drawing characters as TCS codes (code page 437 order from 512).
enum : int {
    BOX_V = 691,      // │
    BOX_VL = 692,     // ┤
    BOX_DR = 730,     // ┌
    BOX_H = 708,      // ─
    BOX_HD = 706,     // ┬
    BOX_DL = 703,     // ┐
    BOX_VR = 707,     // ├
    BOX_VH = 709,     // ┼
    BOX_UR = 704,     // └
    BOX_HU = 705,     // ┴
    BOX_UL = 729,     // ┘
    DBL_H = 717,      // ═ (drawn with the single-line glyph)
    TCS_LETTER_A = 577,
};

// A colour byte: foreground f on background b.
constexpr CHATTR colour(int f, int b)
{
    return static_cast<CHATTR>(((b & 15) << 4 | (f & 15)) << 24);
}

// Colour mode (as the ANSI family runs): cells carry their own colours.
// The screen is cleared in white on blue so that every blank, margin and
// brush starts out in the same colours.
void colourMode(Term& term)
{
    term.t->teflags |= TF_COLOR;
    _EmMapColor(term.t, 0, 0x17, 1);
    EmSetAttr(term.t, EmGetDefaultAttr(term.t));
    EmSetAttr(term.t, EmGetDefaultAttr(term.t));
    vclear2(term.t, 0);
    term.sync();
}

// Mono mode with the session's own colours, cleared the same way.
void monoMode(Term& term)
{
    EmSetAttr(term.t, EmGetDefaultAttr(term.t));
    EmSetAttr(term.t, EmGetDefaultAttr(term.t));
    vclear2(term.t, 0);
    term.sync();
}

// One piece of output: either text placed in an attribute, TCS cells, or
// host bytes through the emulation.
struct Piece {
    enum Kind { TEXT, TCSCELLS, BYTES, MOVE, LINEATTR, EDIT } kind;
    CHATTR attr;
    std::string text;
    std::vector<int> codes;
    int line, col;
    std::function<void(LPTE)> edit;
};

// The sample screen: text in many attributes and colours, line drawing,
// controls through the emulation, double-size lines, a wrapped line,
// screen editing (erases, insert and delete of characters and lines, a
// scroll region) and, when `scrolls` is non-zero, that many lines of output
// scrolling the screen at the bottom line.
std::vector<Piece> sampleOutput(int scrolls)
{
    std::vector<Piece> p;
    auto text = [&](CHATTR a, const std::string& s) { p.push_back({Piece::TEXT, a, s, {}, 0, 0, nullptr}); };
    auto cells = [&](CHATTR a, std::vector<int> c) { p.push_back({Piece::TCSCELLS, a, "", c, 0, 0, nullptr}); };
    auto bytes = [&](const std::string& s) { p.push_back({Piece::BYTES, 0, s, {}, 0, 0, nullptr}); };
    auto move = [&](int l, int c) { p.push_back({Piece::MOVE, 0, "", {}, l, c, nullptr}); };
    auto lattr = [&](int l, int a) { p.push_back({Piece::LINEATTR, 0, "", {}, l, a, nullptr}); };
    auto edit = [&](std::function<void(LPTE)> f) { p.push_back({Piece::EDIT, 0, "", {}, 0, 0, f}); };
    const CHATTR plain = colour(7, 1);
    move(0, 0);
    text(plain, "Kestrel video layer: the quick brown fox jumps over the lazy dog 0123456789");
    move(1, 0);
    text(plain | CA_BOLD, "Bold");
    text(plain, " ");
    text(plain | CA_UNDERLINE, "Underlined");
    text(plain, " ");
    text(plain | CA_REVERSE, " Reverse ");
    text(plain, " ");
    text(plain | CA_BOLD | CA_UNDERLINE, "Bold+under");
    text(plain, " ");
    text(plain | CA_BLINK, "Blink");
    move(2, 0);
    for (int c = 0; c < 16; ++c)
        text(colour(c, 15 - c), " C" + std::string(1, "0123456789ABCDEF"[c]) + " ");
    move(4, 2);
    cells(plain, {BOX_DR, BOX_H, BOX_H, BOX_HD, BOX_H, BOX_H, BOX_DL});
    move(5, 2);
    cells(plain, {BOX_V});
    text(plain, "ab");
    cells(plain, {BOX_V});
    text(colour(14, 4), "cd");
    cells(plain, {BOX_V});
    move(6, 2);
    cells(plain, {BOX_VR, BOX_H, BOX_H, BOX_VH, BOX_H, BOX_H, BOX_VL});
    move(7, 2);
    cells(colour(10, 0), {BOX_UR, DBL_H, DBL_H, BOX_HU, DBL_H, DBL_H, BOX_UL});
    move(8, 0);
    bytes("tab\tstop\tthird\rCR\n\nafter two LF\b\bBS");
    lattr(11, LA_DOUBLEWIDE);
    move(11, 0);
    text(colour(11, 1), "Double width line");
    lattr(13, LA_DOUBLETOP);
    lattr(14, LA_DOUBLEBOTTOM);
    move(13, 0);
    text(colour(15, 1) | CA_UNDERLINE, "Double height");
    move(14, 0);
    text(colour(15, 1) | CA_UNDERLINE, "Double height");
    move(16, 40);
    text(plain, "Text that runs past the right margin and wraps onto the next line by itself");
    // Editing: erase to the end of the line and of the screen, erase
    // characters, insert and delete characters, lines and a region scroll.
    move(18, 0);
    text(colour(0, 3), "erase the end of this line: xxxxxxxxxxxxxxxxxxxxxxxxxx");
    edit([](LPTE t) { vclreol(t, 18, 28); });
    move(19, 0);
    text(colour(15, 2), "erase 5 characters: 12345 stay");
    edit([](LPTE t) { verasech(t, 19, 20, 5); });
    move(20, 0);
    text(colour(7, 1), "insert here:<> and delete: XXXgone");
    move(20, 12);
    edit([](LPTE t) { vinsert(t, 'I' | colour(14, 1), 1); });
    move(20, 28);
    edit([](LPTE t) { vdelete(t, 3); });
    edit([](LPTE t) { viline(t, 21); });
    move(21, 0);
    text(colour(13, 1), "an inserted line");
    edit([](LPTE t) { vdline(t, 17); });
    move(22, 4);
    text(colour(12, 1), "region line A");
    move(23, 4);
    text(colour(12, 1), "region line B");
    edit([](LPTE t) { vsline(t, 21, 23); });
    edit([](LPTE t) { vsline(t, 23, 22); });
    move(24, 0);
    if (scrolls > 0) {
        // Scrolling output with attribute and font changes, tabs and a
        // cursor move back along the line in the middle of each line.
        for (int i = 0; i < scrolls; ++i) {
            text(plain, "scrolled line " + std::to_string(i));
            bytes("\t");
            text(colour(14, 4) | (i % 3 ? 0 : CA_UNDERLINE), "|");
            cells(colour(10, 1), {BOX_H, BOX_H, BOX_HD});
            text(colour(15, 1) | (i % 2 ? CA_BOLD : 0), " end");
            move(24, 2);
            text(colour(12, 1), "#");
            bytes(i % 4 == 3 ? "\n\r" : "\r\n");
        }
        text(plain, "last line");
    } else {
        text(colour(7, 1), "last line");
    }
    return p;
}

// Plays the output; `batch` says after which steps the data pump would end
// a batch (ttflush, vidsync), and bytes are fed in batches of that many.
void play(Term& term, const std::vector<Piece>& pieces, size_t batch)
{
    size_t n = 0;
    auto maybeSync = [&] {
        if (batch && ++n % batch == 0)
            term.sync();
    };
    for (const Piece& p : pieces) {
        switch (p.kind) {
        case Piece::TEXT:
            EmSetAttr(term.t, p.attr);
            for (unsigned char c : p.text) {
                EmPutChar(term.t, c);
                maybeSync();
            }
            break;
        case Piece::TCSCELLS:
            EmSetAttr(term.t, p.attr);
            for (int tc : p.codes) {
                EmPutChar(term.t, static_cast<int>(CA_TCS) | tc);
                maybeSync();
            }
            break;
        case Piece::BYTES:
            for (size_t i = 0; i < p.text.size(); i += batch ? batch : p.text.size())
                term.feed(p.text.substr(i, batch ? batch : p.text.size()));
            break;
        case Piece::MOVE:
            term.at(p.line, p.col);
            break;
        case Piece::LINEATTR:
            term.t->vlattr[p.line] = static_cast<unsigned char>(p.col);
            break;
        case Piece::EDIT:
            p.edit(term.t);
            maybeSync();
            break;
        }
    }
    EmSetAttr(term.t, colour(7, 1));
    term.sync();
}

// Pixels of a cell that are not the background `bg`.
int ink(const Term& term, int line, int col, RasterPixel bg, int w = 1)
{
    return w * kCellW * kCellH - term.count(line, col, bg, w);
}

} // namespace

// ---- Incremental paint against a full repaint -------------------------------------

TEST(VidPaint, IncrementalPaintEqualsFullRepaint)
{
    const std::vector<Piece> pieces = sampleOutput(14);
    for (size_t batch : {size_t(1), size_t(3), size_t(7), size_t(0)}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        Term term;
        ASSERT_TRUE(term.t);
        colourMode(term);
        play(term, pieces, batch);
        Snapshot incremental = snapshot(term.pgl());
        term.repaint();
        Snapshot full = snapshot(term.pgl());
        std::string first;
        EXPECT_EQ(differences(incremental, full, &first), 0) << first;
    }
}

TEST(VidPaint, BatchSizeDoesNotChangeThePicture)
{
    const std::vector<Piece> pieces = sampleOutput(14);
    Snapshot reference;
    for (size_t batch : {size_t(0), size_t(1), size_t(5)}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        Term term;
        ASSERT_TRUE(term.t);
        colourMode(term);
        play(term, pieces, batch);
        Snapshot s = snapshot(term.pgl());
        if (batch == 0) {
            reference = s;
            continue;
        }
        std::string first;
        EXPECT_EQ(differences(reference, s, &first), 0) << first;
    }
}

TEST(VidPaint, MonoModeIncrementalEqualsFullRepaint)
{
    Term term;
    ASSERT_TRUE(term.t);
    monoMode(term);
    term.at(0, 0);
    term.put(0, "plain ");
    term.put(CA_BOLD, "bold ");
    term.put(CA_REVERSE, "reverse ");
    term.put(CA_UNDERLINE | CA_REVERSE, "both");
    term.at(24, 0);
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    term.feed(lines);
    term.put(0, "end");
    term.sync();
    Snapshot incremental = snapshot(term.pgl());
    term.repaint();
    std::string first;
    EXPECT_EQ(differences(incremental, snapshot(term.pgl()), &first), 0) << first;
}

// Counts the runs of cells the video layer draws (one trace line each).
class RunCounter {
public:
    RunCounter() : log_(::testing::TempDir() + "vid_text_trace.log")
    {
        std::remove(log_.c_str());
        mask_ = TE_Trace_SetMask(PGL_TRACE_TEXT);
        route_ = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
        TE_Trace_SetOutputFile(log_.c_str());
    }
    ~RunCounter()
    {
        TE_Trace_SetOutputFile(nullptr);
        TE_Trace_SetRoute(route_);
        TE_Trace_SetMask(mask_);
        std::remove(log_.c_str());
    }
    // Runs drawn since the last call.
    int runs() { return static_cast<int>(fresh().size()); }
    // Screen lines drawn on since the last call.
    int lines()
    {
        std::set<int> ys;
        for (const std::string& run : fresh()) {
            int x = 0, y = 0;
            if (sscanf(run.c_str(), "vidTextOut: %d %d", &x, &y) == 2)
                ys.insert(y);
        }
        return static_cast<int>(ys.size());
    }

private:
    std::vector<std::string> fresh()
    {
        std::ifstream in(log_);
        std::string line;
        std::vector<std::string> all;
        while (std::getline(in, line))
            if (line.find("vidTextOut:") != std::string::npos)
                all.push_back(line);
        std::vector<std::string> out(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return out;
    }

    std::string log_;
    unsigned mask_ = 0, route_ = 0;
    size_t seen_ = 0;
};

TEST(VidPaint, CellsOfOneLookAreOneRun)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    RunCounter counter;
    term.repaint();
    EXPECT_EQ(counter.runs(), 25);  // a blank line is one run
    term.at(3, 0);
    term.put(colour(7, 1), "one_run");
    term.at(5, 10);
    term.put(colour(7, 1) | CA_UNDERLINE, "another");
    term.sync();
    // Only the cells that changed are drawn, each word one run.
    EXPECT_EQ(counter.runs(), 2);
    // A repaint draws everything: text in the blanks' look stays one run
    // with them, a word in another look splits its line in three.
    term.repaint();
    EXPECT_EQ(counter.runs(), 25 + 2);
    term.at(3, 4);
    term.put(colour(7, 1), "-");
    term.sync();
    EXPECT_EQ(counter.runs(), 1);
}

TEST(VidPaint, SampleScreenPng)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    play(term, sampleOutput(0), 0);
    std::string path = std::string(VID_TEST_OUTPUT_DIR) + "/vid_sample.png";
    ASSERT_EQ(pglheadless_writepng(term.pgl(), path.c_str()), 0);
    printf("sample screen: %s\n", path.c_str());
}

// ---- Drawing effects ------------------------------------------------------------------

TEST(VidPaint, UnderlineAndStrikeOutRows)
{
    struct Case {
        const char* name;
        unsigned char lineattr;
        PHATTR pattr;
        std::vector<int> rows;  // rows of the cell drawn in the text colour
    };
    const std::vector<Case> cases = {
        {"underline", LA_NORMAL, PA_UNDERLINE, {kCellH - 1}},
        {"strike-out", LA_NORMAL, PA_STRIKEOUT, {kCellH / 2}},
        {"both", LA_NORMAL, PA_UNDERLINE | PA_STRIKEOUT, {kCellH / 2, kCellH - 1}},
        {"double width", LA_DOUBLEWIDE, PA_UNDERLINE, {kCellH - 1}},
        {"upper half", LA_DOUBLETOP, PA_UNDERLINE | PA_STRIKEOUT, {}},
        {"lower half", LA_DOUBLEBOTTOM, PA_UNDERLINE, {kCellH - 2}},
        {"lower half strike", LA_DOUBLEBOTTOM, PA_STRIKEOUT, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Term term;
        ASSERT_TRUE(term.t);
        colourMode(term);
        // Logical attribute "bold" draws with the effect under test.
        term.t->inuseCAT[CA_CATINDEX(CA_BOLD)].pattr = c.pattr;
        term.t->vlattr[3] = c.lineattr;
        term.at(3, 0);
        term.put(colour(15, 4) | CA_BOLD, "    ");
        term.sync();
        int cells = c.lineattr == LA_NORMAL ? 4 : 8;
        for (int row = 0; row < kCellH; ++row) {
            bool lined = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            int y = kTop + 3 * kCellH + row;
            int fg = pglheadless_count(term.pgl(), kLeft, y, cells * kCellW, 1, palette(15));
            int bg = pglheadless_count(term.pgl(), kLeft, y, cells * kCellW, 1, palette(4));
            EXPECT_EQ(fg, lined ? cells * kCellW : 0) << "row " << row;
            EXPECT_EQ(bg, lined ? 0 : cells * kCellW) << "row " << row;
        }
        // Nothing reaches the cell after the run or the lines around it.
        EXPECT_EQ(term.count(3, cells, palette(1)), kCellW * kCellH);
        EXPECT_EQ(term.count(2, 0, palette(1), cells), cells * kCellW * kCellH);
        EXPECT_EQ(term.count(4, 0, palette(1), cells), cells * kCellW * kCellH);
    }
}

TEST(VidPaint, DoubleWidthLineDoublesCellsAndCaret)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    term.at(2, 0);
    term.put(colour(15, 1), "MW");
    term.t->vlattr[4] = LA_DOUBLEWIDE;
    term.at(4, 0);
    term.put(colour(15, 1), "MW");
    term.sync();
    EXPECT_EQ(term.t->xChar, 2 * kCellW);
    EXPECT_EQ(term.t->xCaret, 2 * kCellW);
    EXPECT_EQ(term.pgl()->caret_w, 2 * kCellW);
    EXPECT_EQ(term.pgl()->caret_x, kLeft + 2 * 2 * kCellW);
    // Each glyph of the wide line covers about twice the ink of the normal
    // one, inside its own two cells.
    int normalM = ink(term, 2, 0, palette(1)), wideM = ink(term, 4, 0, palette(1), 2);
    int normalW = ink(term, 2, 1, palette(1)), wideW = ink(term, 4, 2, palette(1), 2);
    EXPECT_GT(normalM, 10);
    EXPECT_GT(wideM, normalM * 3 / 2);
    EXPECT_LT(wideM, normalM * 5 / 2 + 16);
    EXPECT_GT(wideW, normalW * 3 / 2);
    EXPECT_EQ(ink(term, 4, 4, palette(1), 8), 0);
    // Back on a normal line the cell and the caret are normal again.
    term.at(6, 3);
    term.sync();
    EXPECT_EQ(term.t->xChar, kCellW);
    EXPECT_EQ(term.pgl()->caret_w, kCellW);
    EXPECT_EQ(term.pgl()->caret_x, kLeft + 3 * kCellW);
}

TEST(VidPaint, DoubleHeightHalvesStayOnTheirLines)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    term.t->vlattr[5] = LA_DOUBLETOP;
    term.t->vlattr[6] = LA_DOUBLEBOTTOM;
    term.at(5, 0);
    term.put(colour(15, 1), "H");
    term.at(6, 0);
    term.put(colour(15, 1), "H");
    term.at(8, 0);
    term.put(colour(15, 1), "H");
    term.sync();
    int upper = ink(term, 5, 0, palette(1), 2), lower = ink(term, 6, 0, palette(1), 2);
    int normal = ink(term, 8, 0, palette(1));
    EXPECT_GT(upper, normal);
    EXPECT_GT(lower, normal);
    // An "H" is symmetric: both halves carry about the same ink, four times
    // a normal glyph's in all.
    EXPECT_NEAR(upper, lower, (upper + lower) / 5);
    EXPECT_GT(upper + lower, normal * 3);
    EXPECT_EQ(ink(term, 4, 0, palette(1), 4), 0);
    EXPECT_EQ(ink(term, 7, 0, palette(1), 4), 0);
}

TEST(VidPaint, LineDrawingStrokes)
{
    // Which arms of the cell each glyph draws: left, right, up, down.
    struct Case {
        int tc;
        bool left, right, up, down;
    };
    const std::vector<Case> cases = {
        {BOX_V, false, false, true, true},  {BOX_H, true, true, false, false},
        {DBL_H, true, true, false, false},  {BOX_DR, false, true, false, true},
        {BOX_DL, true, false, false, true}, {BOX_UR, false, true, true, false},
        {BOX_UL, true, false, true, false}, {BOX_VR, false, true, true, true},
        {BOX_VL, true, false, true, true},  {BOX_HD, true, true, false, true},
        {BOX_HU, true, true, true, false},  {BOX_VH, true, true, true, true},
    };
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    const int cx = kCellW / 2, cy = kCellH / 2;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("TCS " + std::to_string(c.tc));
        int line = 2 + static_cast<int>(i);
        term.at(line, 10);
        term.puttcs(colour(15, 1), {c.tc});
        term.sync();
        int x = kLeft + 10 * kCellW, y = kTop + line * kCellH;
        auto lit = [&](int dx, int dy) { return term.pixel(x + dx, y + dy) == palette(15); };
        // Arms are two pixels thick (light and shadow pen in the text colour).
        EXPECT_EQ(lit(0, cy) && lit(0, cy - 1), c.left);
        EXPECT_EQ(lit(kCellW - 1, cy) && lit(kCellW - 1, cy - 1), c.right);
        EXPECT_EQ(lit(cx, 0) && lit(cx - 1, 0), c.up);
        EXPECT_EQ(lit(cx, kCellH - 1) && lit(cx - 1, kCellH - 1), c.down);
        // Strokes never leave their cell.
        EXPECT_EQ(ink(term, line, 9, palette(1)), 0);
        EXPECT_EQ(ink(term, line, 11, palette(1)), 0);
    }
}

TEST(VidPaint, ScanLineGlyphRows)
{
    // The horizontal scan-line characters: the rows each one lights.
    struct Case {
        int tc;
        std::vector<int> rows;
    };
    const int cy = kCellH / 2;
    const std::vector<Case> cases = {
        {817, {0, 1}},
        {818, {cy - 4, cy - 3}},
        {819, {cy - 1, cy}},
        {820, {cy + 2, cy + 3}},
        {821, {kCellH - 2, kCellH - 1}},
    };
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("TCS " + std::to_string(c.tc));
        int line = 2 + static_cast<int>(i);
        term.at(line, 0);
        term.puttcs(colour(15, 1), {c.tc});
        term.sync();
        for (int row = 0; row < kCellH; ++row) {
            bool lit = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            int n = pglheadless_count(term.pgl(), kLeft, kTop + line * kCellH + row, kCellW, 1, palette(15));
            EXPECT_EQ(n, lit ? kCellW : 0) << "row " << row;
        }
    }
}

TEST(VidPaint, BoxDrawingCodesMapToTheirGlyphs)
{
    // Code page 437 179..218 as TCS 691..730, and the scan-line characters.
    const int box[40] = {15, 12, 12, 12, 2, 2, 12, 15, 2, 1, 1, 1, 2, 4, 13, 14, 11, 8, 5, 11,
                         11, 4,  3,  13, 14, 11, 8, 5, 13, 13, 14, 14, 4, 4, 3, 3, 5, 5, 1, 3};
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(vidLineDrawGlyph(691 + i), box[i]) << "TCS " << 691 + i;
    const std::pair<int, int> scan[] = {{802, 8}, {817, 6}, {818, 7}, {819, 8}, {820, 9}, {821, 10}, {824, 8}};
    for (auto [tc, glyph] : scan)
        EXPECT_EQ(vidLineDrawGlyph(tc), glyph) << "TCS " << tc;
    EXPECT_EQ(vidLineDrawGlyph(TCS_LETTER_A), 0);
    EXPECT_EQ(vidLineDrawGlyph(100), 0);
    EXPECT_EQ(vidLineDrawGlyph(5000), 0);
}

TEST(VidPaint, LineDrawingOffUsesTheFont)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    term.t->bLineDraw = 0;
    EXPECT_NE(vidSetInuseFont(term.t, BOX_H), '?');
    EXPECT_NE(term.t->nCurFont, VID_LINEDRAW_FONT);
    term.t->bLineDraw = 1;
    EXPECT_EQ(vidSetInuseFont(term.t, BOX_H), TCStoTERMTCS2[BOX_H - 512]);
    EXPECT_EQ(term.t->nCurFont, VID_LINEDRAW_FONT);
}

// ---- Fonts -------------------------------------------------------------------------------

TEST(VidFont, UnmappedCharacterShowsQuestionMarkInFallbackSlot)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    // Only the first terminal face: its code page lacks some characters.
    vidUnloadFonts(term.t);
    VidLoadFont(term.t, "termcs1", tes_codepage_file().c_str(), "STD TERM TCS1.cpo", -1, 0, 0);
    vidResizeFonts(term.t, kCellW, kCellH);
    int unmapped = 0;
    for (int tc = TCS_CHAR_FIRST; tc <= TCS_CHAR_LAST && !unmapped; ++tc) {
        bool mapped = vidLineDrawGlyph(tc) != 0;
        for (int s = 0; s < term.t->nFonts; ++s)
            mapped = mapped || term.t->vidFonts[s].vfTCSMap[tc - TCS_CHAR_FIRST];
        if (!mapped)
            unmapped = tc;
    }
    ASSERT_NE(unmapped, 0) << "every TCS character is in some slot";
    EXPECT_EQ(vidSetInuseFont(term.t, unmapped), '?');
    EXPECT_EQ(term.t->nCurFont, VID_FALLBACK_FONT);
    EXPECT_EQ(vidSetInuseFont(term.t, 100), '?');  // outside the TCS range
    // It looks like a real "?".
    term.at(3, 0);
    term.puttcs(colour(15, 1), {unmapped});
    term.at(3, 2);
    term.puttcs(colour(15, 1), {TCS_QUESTION});
    term.sync();
    int x0 = kLeft, x2 = kLeft + 2 * kCellW, y = kTop + 3 * kCellH;
    int same = 0;
    for (int dy = 0; dy < kCellH; ++dy)
        for (int dx = 0; dx < kCellW; ++dx)
            same += term.pixel(x0 + dx, y + dy) == term.pixel(x2 + dx, y + dy);
    EXPECT_EQ(same, kCellW * kCellH);
    EXPECT_GT(ink(term, 3, 0, palette(1)), 0);
}

TEST(VidFont, FontsFollowTheWindowAndAreCached)
{
    Term term;
    ASSERT_TRUE(term.t);
    const VIDFONT& f = term.t->vidFonts[0];
    EXPECT_EQ(f.vfWidth, kCellW);
    EXPECT_EQ(f.vfHeight, kCellH);
    vidSetInuseFont(term.t, TCS_LETTER_A);
    PGL_HFONT built = term.t->hCurFont;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(term.t->vidFonts[term.t->nCurFont].vfhFont[0][0], built);
    vidSetInuseFont(term.t, TCS_LETTER_A + 1);
    EXPECT_EQ(term.t->hCurFont, built);
    EXPECT_EQ(built->width, kCellW);
    EXPECT_EQ(built->height, kCellH);
    // A new size rebuilds the fonts and the cell geometry follows.
    vidResizeFonts(term.t, 10, 20);
    EXPECT_EQ(term.t->xChar, 10);
    EXPECT_EQ(term.t->yChar, 20);
    vidSetInuseFont(term.t, TCS_LETTER_A);
    ASSERT_NE(term.t->hCurFont, nullptr);
    EXPECT_EQ(term.t->hCurFont->width, 10);
    EXPECT_EQ(term.t->hCurFont->height, 20);
}

TEST(VidFont, LoadFontSlotRules)
{
    Term term;
    ASSERT_TRUE(term.t);
    LPTE t = term.t;
    int n = t->nFonts;
    EXPECT_EQ(VidLoadFont(t, "termcs1", "", "STD TERM TCS1.cpo", -1, 0, 0), n);
    EXPECT_EQ(t->nFonts, n + 1);
    EXPECT_EQ(VidLoadFont(t, "termcs2", "", "STD TERM TCS2.cpo", 9, 2, 1), 9);
    EXPECT_EQ(t->nFonts, 10);
    EXPECT_EQ(t->vidFonts[9].vfFaceType, 2);
    EXPECT_EQ(t->vidFonts[9].bTrueType, 1);
    EXPECT_EQ(VidLoadFont(t, "lucon", "", "Unicode Font.cpo", 20, 0, 0), 20);
    EXPECT_EQ(t->nFonts, 10);
    EXPECT_EQ(t->vidFonts[20].bUnicode, 1);
    EXPECT_EQ(VidLoadFont(t, "x", "", "y", 21, 0, 0), -1);
    // An empty face leaves the slot unused.
    EXPECT_EQ(VidLoadFont(t, "", "", "", 9, 0, 0), 9);
    EXPECT_EQ(t->vidFonts[9].vfFaceName[0], '\0');
    EXPECT_EQ(t->vidFonts[9].vfTCSMap, nullptr);
    vidUnloadFonts(t);
    EXPECT_EQ(t->nFonts, 0);
    // A character needed with no slot loads the fallback face.
    EXPECT_NE(vidSetInuseFont(t, TCS_LETTER_A), 0);
    EXPECT_EQ(t->nFonts, 1);
    EXPECT_STREQ(t->vidFonts[0].vfFaceName, "Term");
}

TEST(VidFont, Gb2312PairIsOneCharacterOverTwoCells)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    LPTE t = term.t;
    if (!t->GB23122Unicode)
        t->GB23122Unicode =
            static_cast<uint16_t*>(TCSLoadTbl(TCS_KIND_UNICODE, tes_codepage_file().c_str(), "GB2312 To Unicode"));
    ASSERT_NE(t->GB23122Unicode, nullptr);
    // The first GB2312 hanzi, at its row/cell index or (as the shipped
    // table has it) at the byte pair.
    uint16_t ch = t->GB23122Unicode[0x3021] ? t->GB23122Unicode[0x3021] : t->GB23122Unicode[0xB0A1];
    EXPECT_EQ(ch, 0x554A);
    int slot = VidLoadFont(t, "lucon", tes_codepage_file().c_str(), "Unicode Font.cpo", -1, 0, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(t->vidFonts[slot].bUnicode, 1);
    vidResizeFonts(t, kCellW, kCellH);
    t->MBMode = 2;
    term.at(3, 0);
    term.put(colour(15, 1), "\xB0\xA1");
    // A lead byte that is also the code of a box-drawing character stays
    // the first half of its pair.
    term.at(7, 0);
    term.put(colour(15, 1), "\xB3\xA1");
    term.at(5, 0);
    term.put(colour(15, 1), "??");
    t->MBMode = 1;
    term.sync();
    // The pair is one glyph spanning both cells, not two characters.
    int left = ink(term, 3, 0, palette(1)), right = ink(term, 3, 1, palette(1));
    EXPECT_GT(left, 8);
    EXPECT_GT(right, 8);
    EXPECT_EQ(ink(term, 3, 2, palette(1), 4), 0);
    int same = 0;
    for (int dy = 0; dy < kCellH; ++dy)
        for (int dx = 0; dx < 2 * kCellW; ++dx)
            same += term.pixel(kLeft + dx, kTop + 3 * kCellH + dy) == term.pixel(kLeft + dx, kTop + 5 * kCellH + dy);
    EXPECT_LT(same, 2 * kCellW * kCellH);
    EXPECT_EQ(t->DBCSFlag[1], 0);
    EXPECT_EQ(t->DBCSFlag[3], 0);
}

// ---- Caret --------------------------------------------------------------------------------

TEST(VidCaret, ShapesAndPositions)
{
    struct Case {
        int type;
        int w, h, dy, time;
    };
    const std::vector<Case> cases = {
        {VID_CARET_BLOCK_BLINK, kCellW, kCellH, 0, VID_BLINK_MS},
        {VID_CARET_BLOCK, kCellW, kCellH, 0, VID_CARET_STEADY},
        {VID_CARET_UNDERLINE_BLINK, kCellW, 2, kCellH - 2, VID_BLINK_MS},
        {VID_CARET_UNDERLINE, kCellW, 2, kCellH - 2, VID_CARET_STEADY},
    };
    Term term;
    ASSERT_TRUE(term.t);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        vidcurtype(term.t, c.type);
        term.at(7, 12);
        term.sync();
        const pgl_t* pgl = term.pgl();
        EXPECT_EQ(term.t->tCaret, c.type);
        EXPECT_EQ(pgl->caret_w, c.w);
        EXPECT_EQ(pgl->caret_h, c.h);
        EXPECT_EQ(pgl->caret_time, c.time);
        EXPECT_EQ(pgl->caret_x, kLeft + 12 * kCellW);
        EXPECT_EQ(pgl->caret_y, kTop + 7 * kCellH + c.dy);
        EXPECT_EQ(pgl->caret_count, 1);
    }
    // Hidden, then shown again in the last shape.
    vidcurtype(term.t, VID_CARET_HIDDEN);
    term.sync();
    EXPECT_EQ(term.pgl()->caret_count, 0);
    EXPECT_EQ(term.t->lCaret, VID_CARET_UNDERLINE);
    vidcurtype(term.t, VID_CARET_SHOW);
    term.sync();
    EXPECT_EQ(term.t->tCaret, VID_CARET_UNDERLINE);
    EXPECT_EQ(term.pgl()->caret_count, 1);
    EXPECT_EQ(term.pgl()->caret_h, 2);
    // Output hides the caret while it draws and the end of the batch puts
    // it back after the text.
    term.put(0, "abc");
    EXPECT_EQ(term.pgl()->caret_count, 1);
    term.sync();
    EXPECT_EQ(term.pgl()->caret_count, 1);
    EXPECT_EQ(term.pgl()->caret_x, kLeft + 15 * kCellW);
}

// ---- Blink ----------------------------------------------------------------------------------

TEST(VidBlink, BlinkingTextDisappearsEveryOtherTick)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    term.at(2, 0);
    term.put(colour(15, 1) | CA_BLINK, "BLINK");
    term.put(colour(15, 1), "steady");
    term.sync();
    int on = ink(term, 2, 0, palette(1), 5);
    int steady = ink(term, 2, 5, palette(1), 6);
    ASSERT_GT(on, 0);
    Snapshot shown = snapshot(term.pgl());
    std::vector<int> seen;
    for (int tick = 1; tick <= 4; ++tick) {
        TimerCB(term.t);
        seen.push_back(ink(term, 2, 0, palette(1), 5));
        EXPECT_EQ(ink(term, 2, 5, palette(1), 6), steady);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, on, 0, on}));
    std::string first;
    EXPECT_EQ(differences(shown, snapshot(term.pgl()), &first), 0) << first;
    // The caret and the cursor stay where the output left them.
    EXPECT_EQ(term.t->vdestcol, 11);
    EXPECT_EQ(term.pgl()->caret_x, kLeft + 11 * kCellW);
    // Blink switched off in the hidden phase leaves the screen as it is.
    TimerCB(term.t);
    vblink(term.t, 0);
    TimerCB(term.t);
    EXPECT_EQ(ink(term, 2, 0, palette(1), 5), 0);
    vblink(term.t, 1);
    TimerCB(term.t);
    EXPECT_EQ(ink(term, 2, 0, palette(1), 5), 0);
    TimerCB(term.t);
    EXPECT_EQ(ink(term, 2, 0, palette(1), 5), on);
}

TEST(VidBlink, BlinkAttrTogglesAttributes)
{
    Term term;
    ASSERT_TRUE(term.t);
    term.t->BlinkAttr = CA_REVERSE;
    CHATTR cell = CA_BLINK | CA_BOLD | 'x';
    EXPECT_EQ(EmGetBlinkAttr(term.t, cell, 0), cell);
    EXPECT_EQ(EmGetBlinkAttr(term.t, cell, 1), cell | CA_REVERSE);
    term.t->BlinkAttr = CA_BLINK | CA_UNDERLINE;
    EXPECT_EQ(EmGetBlinkAttr(term.t, cell, 3), (cell & ~CA_CHAR) | CA_UNDERLINE | 0x20);
    EXPECT_EQ(EmGetBlinkAttr(term.t, cell, 4), cell);
}

// ---- Colours -----------------------------------------------------------------------------------

TEST(VidColour, ColoursComeFromTheColourAttributeTables)
{
    struct Case {
        const char* name;
        CHATTR attr;     // logical attributes of the text
        int mapcolour;   // colour byte given to that combination (-1 none)
        PHATTR pattr;    // physical attribute of the combination
        int fg, bg;      // palette numbers expected
    };
    const std::vector<Case> cases = {
        {"bold mapped", CA_BOLD, 0x4E, PA_BOLD, 14, 4},
        {"reverse swaps", CA_REVERSE, 0x1E, PA_REVERSE, 1, 14},
        {"bright", CA_UNDERLINE, 0x27, PA_BRIGHT, 15, 2},
        {"dim", CA_BLINK, 0x3F, PA_DIM, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Term term;
        ASSERT_TRUE(term.t);
        monoMode(term);
        _EmMapColor(term.t, c.attr, c.mapcolour, 0);
        term.t->inuseCAT[CA_CATINDEX(c.attr)].pattr = c.pattr;
        term.at(4, 0);
        term.put(c.attr, "  #");
        term.sync();
        EXPECT_EQ(term.count(4, 0, palette(c.bg), 2), 2 * kCellW * kCellH);
        EXPECT_GT(pglheadless_count(term.pgl(), kLeft + 2 * kCellW, kTop + 4 * kCellH, kCellW, kCellH,
                                    palette(c.fg)),
                  4);
    }
}

TEST(VidColour, CellColoursInColourMode)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    for (int c = 0; c < 16; ++c) {
        term.at(1 + c, 0);
        term.put(colour(15 - c, c), " #");
    }
    term.sync();
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(term.count(1 + c, 0, palette(c)), kCellW * kCellH) << c;
        EXPECT_GT(term.count(1 + c, 1, palette(15 - c)), 4) << c;
    }
    // Blank lines and margins keep the screen colour.
    EXPECT_EQ(term.count(20, 0, palette(1), 80), 80 * kCellW * kCellH);
    EXPECT_EQ(term.pixel(0, 0), palette(1));
    EXPECT_EQ(term.pixel(term.pgl()->psd->width - 1, 5), palette(1));
}

// ---- Damage: output records, the end of a batch paints ----------------------------------

TEST(VidDamage, OutputDrawsNothingUntilTheBatchEnds)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    Snapshot before = snapshot(term.pgl());
    int caretx = term.pgl()->caret_x, carety = term.pgl()->caret_y;
    pglheadless_resetstats(term.pgl());
    term.at(10, 0);
    term.put(colour(14, 4) | CA_BOLD, "text in another look");
    term.receive("\r\n\x1b[K");
    vclreos(term.t, 20, 4);
    vscrollup(term.t, 2, 12, 3);
    term.at(24, 0);
    term.receive(std::string(40, '\n'));
    std::string first;
    EXPECT_EQ(differences(before, snapshot(term.pgl()), &first), 0) << first;
    EXPECT_EQ(pglheadless_stats(term.pgl())->repaints, 0);
    EXPECT_EQ(term.pgl()->caret_x, caretx);
    EXPECT_EQ(term.pgl()->caret_y, carety);
    term.sync();
    EXPECT_GT(pglheadless_stats(term.pgl())->repaints, 0);
    EXPECT_FALSE(vidHasDamage(term.t));
    Snapshot painted = snapshot(term.pgl());
    term.repaint();
    EXPECT_EQ(differences(painted, snapshot(term.pgl()), &first), 0) << first;
}

TEST(VidDamage, LineFeedsAtTheBottomMoveThePixelsOnce)
{
    // A screen full of text, then line feeds at the bottom: the pixels
    // move once and only the uncovered lines are drawn; a burst longer
    // than the screen moves nothing and draws every line once.
    struct Case {
        int feeds;
        int lines;  // lines drawn by the paint that follows
    };
    for (Case c : {Case{1, 1}, Case{12, 12}, Case{24, 24}, Case{30, 25}, Case{1000, 25}}) {
        SCOPED_TRACE(c.feeds);
        Term term;
        ASSERT_TRUE(term.t);
        colourMode(term);
        for (int line = 0; line < 25; ++line) {
            term.at(line, 0);
            term.put(colour(7, 1), "line " + std::to_string(line));
        }
        term.sync();
        RunCounter counter;
        term.at(24, 0);
        term.receive(std::string(static_cast<size_t>(c.feeds), '\n'));
        EXPECT_NE(term.t->vpendscroll, 0);
        term.sync();
        EXPECT_EQ(counter.lines(), c.lines);
        EXPECT_EQ(term.t->yPOS, term.t->vlines - 1);
        EXPECT_EQ(term.t->vpendscroll, 0);
        Snapshot painted = snapshot(term.pgl());
        term.repaint();
        std::string first;
        EXPECT_EQ(differences(painted, snapshot(term.pgl()), &first), 0) << first;
    }
}

// A burst of output that scrolls, interrupted in the middle by other
// changes (clears, region scrolls, inserted and deleted lines, a partial
// repaint, a blink step), looks exactly like a full repaint once the batch
// is over.
TEST(VidDamage, ScrollsMeetOtherChanges)
{
    struct Case {
        const char* name;
        void (*cut)(LPTE);
    };
    const std::vector<Case> cases = {
        {"nothing", [](LPTE) {}},
        {"clear to end of line", [](LPTE t) { vclreol(t, 20, 3); }},
        {"clear to end of screen", [](LPTE t) { vclreos(t, 10, 5); }},
        {"clear screen", [](LPTE t) { vclear2(t, 0); }},
        {"region up", [](LPTE t) { vscrollup(t, 4, 12, 2); }},
        {"region down", [](LPTE t) { vscrolldown(t, 20, 24, 3); }},
        {"insert lines", [](LPTE t) { vilines(t, 6, 3); }},
        {"delete lines", [](LPTE t) { vdlines(t, 22, 2); }},
        {"partial repaint", [](LPTE t) { _vredraw(t, 15, 0, 24, t->vcols - 1, 0); }},
        {"blink", [](LPTE t) { EmDrawBlink(t, 0, 0, 24, t->vcols - 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Term term;
        ASSERT_TRUE(term.t);
        colourMode(term);
        term.at(24, 0);
        for (int i = 0; i < 6; ++i) {
            term.put(colour(7, 1), "before " + std::to_string(i));
            term.put(colour(14, 4) | CA_UNDERLINE, " under");
            term.receive("\r\n");
        }
        term.put(colour(7, 1), "");
        c.cut(term.t);
        term.at(24, 0);
        for (int i = 0; i < 4; ++i) {
            term.put(colour(15, 1) | CA_BOLD, "after " + std::to_string(i));
            term.receive("\r\n");
        }
        term.sync();
        EXPECT_EQ(term.t->vpendscroll, 0);
        Snapshot incremental = snapshot(term.pgl());
        term.repaint();
        std::string first;
        EXPECT_EQ(differences(incremental, snapshot(term.pgl()), &first), 0) << first;
    }
}

TEST(VidDamage, BatchedLinesLookLikeLinesPaintedOneByOne)
{
    // Eight lines at the bottom, each with attribute and font changes and a
    // cursor move along the line, painted once or after every line.
    auto output = [](Term& term, bool eachLine) {
        term.at(24, 0);
        for (int i = 0; i < 8; ++i) {
            term.put(colour(7, 1), "line " + std::to_string(i) + " ");
            term.put(colour(14, 4) | CA_UNDERLINE, "under");
            term.puttcs(colour(10, 1), {BOX_H, BOX_VH, BOX_H});
            term.put(colour(15, 1) | CA_BOLD, "bold");
            term.at(24, 1);
            term.put(colour(12, 1), "*");
            term.receive("\r\n");
            if (eachLine)
                term.sync();
        }
        term.put(colour(7, 1), "end");
        term.sync();
    };
    Term batched, lineByLine;
    ASSERT_TRUE(batched.t && lineByLine.t);
    colourMode(batched);
    colourMode(lineByLine);
    output(batched, false);
    output(lineByLine, true);
    std::string first;
    EXPECT_EQ(differences(snapshot(batched.pgl()), snapshot(lineByLine.pgl()), &first), 0) << first;
    batched.repaint();
    EXPECT_EQ(differences(snapshot(batched.pgl()), snapshot(lineByLine.pgl()), &first), 0) << first;
}

// Random host output through the "linux" emulation, cut into batches of
// random sizes: after every batch the window shows what a full repaint of
// the buffer shows.
TEST(VidDamage, RandomOutputInRandomBatchesEqualsFullRepaint)
{
    std::string err;
    TeSession* s = tes_open_emulation(EM_LINUX, 25, 80, &err);
    ASSERT_NE(s, nullptr) << err;
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const kPieces[] = {"\r\n", "\n", "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[J", "\x1b[2J", "\x1b[3L",
                                   "\x1b[2M", "\x1b[4@", "\x1b[3P", "\x1b[5X", "\x1bM", "\x1b\x44", "\x1b#6",
                                   "\x1b#3", "\x1b#4", "\x1b[5;20r", "\x1b[r", "\x1b[?5h", "\x1b[?5l", "\x1b(0lqk",
                                   "\x1b(B", "\x1b[7m", "\x1b[5m", "\x1b[m", "\x1b[4h", "\x1b[4l", "\t", "\b",
                                   "\xc3\xa9\xe2\x94\x80"};
    for (int round = 0; round < 40; ++round) {
        std::string out;
        for (int k = 0, n = 1 + pick(60); k < n; ++k) {
            int kind = pick(10);
            if (kind < 4) {
                char buf[32];
                snprintf(buf, sizeof buf, "\x1b[%d;%dH\x1b[%d;3%d;4%dm", 1 + pick(25), 1 + pick(80), pick(2), pick(8),
                         pick(8));
                out += buf;
            } else if (kind < 7) {
                for (int i = 0, len = 1 + pick(100); i < len; ++i)
                    out += static_cast<char>(0x20 + pick(95));
            } else {
                out += kPieces[pick(static_cast<int>(sizeof kPieces / sizeof kPieces[0]))];
            }
        }
        tes_feed(s, out.data(), out.size());
        Snapshot incremental = snapshot(s->pgl);
        vredraw(s->lpte);
        std::string first;
        ASSERT_EQ(differences(incremental, snapshot(s->pgl), &first), 0) << "round " << round << ": " << first;
    }
    tes_close(s);
}

// Cells are drawn again only where they changed, unless what they look
// like changed: a new colour table, palette or reverse screen shows on
// every cell at the next paint.
TEST(VidDamage, ChangedTablesShowOnEveryCell)
{
    struct Case {
        const char* name;
        void (*change)(LPTE);
    };
    const std::vector<Case> cases = {
        {"bold colour", [](LPTE t) { _EmMapColor(t, CA_BOLD, 0x4E, 0); }},
        {"plain colour", [](LPTE t) { _EmMapColor(t, 0, 0x1E, 0); }},
        {"underline draws bold", [](LPTE t) { t->inuseCAT[CA_CATINDEX(CA_UNDERLINE)].pattr = PA_BOLD; }},
        {"palette", [](LPTE t) { PhysMapColor(t, 7, 0x00336699u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COLORREF saved[16];
        memcpy(saved, RGBMap, sizeof saved);
        Term term;
        ASSERT_TRUE(term.t);
        monoMode(term);
        term.at(2, 0);
        term.put(CA_BOLD, "bold text ");
        term.put(CA_UNDERLINE, "underlined");
        term.put(0, " plain");
        term.sync();
        c.change(term.t);
        term.at(10, 0);
        term.put(0, "more");
        term.sync();
        Snapshot incremental = snapshot(term.pgl());
        term.repaint();
        std::string first;
        EXPECT_EQ(differences(incremental, snapshot(term.pgl()), &first), 0) << first;
        memcpy(RGBMap, saved, sizeof saved);
    }
}

TEST(VidDamage, TabAndBackspaceMoveTheDisplayCursor)
{
    Term term;
    ASSERT_TRUE(term.t);
    LPTE t = term.t;
    VidPos(t, t->vlines - 1, 3);
    VidOutChar(t, 9);
    EXPECT_EQ(t->xPOS, 8);
    VidOutChar(t, TCS_LETTER_A);
    VidOutChar(t, 9);
    EXPECT_EQ(t->xPOS, 16);
    VidOutChar(t, 8);
    EXPECT_EQ(t->xPOS, 15);
    // Tabs stop at the last column.
    VidPos(t, 3, t->Cols - 3);
    VidOutChar(t, 9);
    EXPECT_EQ(t->xPOS, t->Cols - 1);
    // DEL moves nothing.
    VidOutChar(t, 127);
    EXPECT_EQ(t->xPOS, t->Cols - 1);
}

TEST(VidDamage, ControlsInCellsShowAsQuestionMarks)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    term.at(2, 0);
    term.puttcs(colour(15, 1), {0x1B});  // a code below the characters
    term.at(2, 2);
    term.puttcs(colour(15, 1), {TCS_QUESTION});
    term.sync();
    EXPECT_GT(ink(term, 2, 0, palette(1)), 0);
    for (int dy = 0; dy < kCellH; ++dy)
        for (int dx = 0; dx < kCellW; ++dx)
            ASSERT_EQ(term.pixel(kLeft + dx, kTop + 2 * kCellH + dy),
                      term.pixel(kLeft + 2 * kCellW + dx, kTop + 2 * kCellH + dy));
}

TEST(VidDamage, PositionsAreClampedAtBothEnds)
{
    Term term;
    ASSERT_TRUE(term.t);
    LPTE t = term.t;
    const std::pair<int, int> targets[] = {{-5, -7}, {2000000000, 2000000000}, {-2000000000, 40}, {10, -1}};
    for (auto [line, col] : targets) {
        VidPos(t, line, col);
        EXPECT_GE(t->yPOS, 0);
        EXPECT_LT(t->yPOS, t->vlines + t->vstatus);
        EXPECT_GE(t->xPOS, 0);
        EXPECT_LT(t->xPOS, t->Cols);
        VidOutChar(t, TCS_LETTER_A);
        vidsync(t);
    }
    // Clears and scrolls with absurd lines and counts stay inside the screen.
    VidClearEol(t, -3, -9);
    VidClearEos(t, 5000, 5000);
    VidScrollRegion(t, -100, 100000);
    _scroll(t, 2000000000, 0, t->vlines - 1);
    VidInsLine(t, -1);
    VidDelLine(t, 99999);
    _vredraw(t, -10, -10, 10000, 10000, 0);
    EmDrawBlink(t, -10, -10, 10000, 10000, 1);
    vidsync(t);
    SUCCEED();
}

// ---- Speed --------------------------------------------------------------------------------------

TEST(VidSpeed, FullRepaintOf80x25)
{
    Term term;
    ASSERT_TRUE(term.t);
    colourMode(term);
    std::mt19937 rng(7);
    const CHATTR attrs[] = {colour(7, 1), colour(15, 1) | CA_BOLD, colour(14, 4), colour(7, 1) | CA_UNDERLINE,
                            colour(0, 7)};
    for (int line = 0; line < 25; ++line) {
        term.at(line, 0);
        for (int col = 0; col < 80; col += 8) {
            std::string word;
            for (int k = 0; k < 8; ++k)
                word += static_cast<char>('!' + rng() % 94);
            term.put(attrs[rng() % 5], word);
        }
    }
    term.sync();
    const int rounds = 50;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        term.repaint();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
    printf("full repaint of 80x25 (dense text, 5 attributes): %.3f ms\n", ms);
    RecordProperty("repaint_ms", std::to_string(ms));
}
