// The mouse selection (cells, pixels, removal), copied text and pasted text.
#include "te/teclip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "teheadless.h"
#include "te/tesb.h"
#include "vid.h"

namespace {

struct Session {
    explicit Session(int emode = EM_VT220, int lines = 6, int cols = 20, int mbmode = 1,
                     const char* codepage = "STD 437 MS-DOS Latin US", int scrollback = 0)
    {
        TesConfig c;
        tes_defaults(&c);
        c.emode = emode;
        c.lines = lines;
        c.cols = cols;
        c.mbmode = mbmode;
        c.cpfile = tes_codepage_file();
        c.cptrxin = codepage;
        c.scrollback = scrollback;
        std::string err;
        s = tes_open(c, &err);
        EXPECT_NE(s, nullptr) << err;
        t = s ? s->lpte : nullptr;
    }
    ~Session() { tes_close(s); }
    void feed(const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }
    std::vector<uint32_t> pixels() const
    {
        const RasterSurface* p = s->pgl->psd;
        const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
        return {px, px + static_cast<size_t>(p->stride / 4) * static_cast<size_t>(p->height)};
    }
    // Window pixel inside cell (row, col).
    int x(int col) const { return t->offset.left + col * t->xCharOrg + t->xCharOrg / 2; }
    int y(int row) const { return t->offset.top + row * t->yChar + t->yChar / 2; }
    void drag(int r0, int c0, int r1, int c1)
    {
        StartSelection(t, x(c0), y(r0), 0);
        UpdateSelection(t, x(c1), y(r1));
        EndSelection(t, x(c1), y(r1));
    }
    std::string paste(const std::string& text) { return TePasteBytes(t, text.data(), text.size()); }

    TeSession* s = nullptr;
    LPTE t = nullptr;
};

struct Cells {
    int row, col, rows, cols;
    bool operator==(const Cells&) const = default;
};

Cells selected(LPTE t)
{
    Cells c{-1, -1, -1, -1};
    TeSelectionCells(t, &c.row, &c.col, &c.rows, &c.cols);
    return c;
}

// ---------------------------------------------------------------------------
// Selection

TEST(Selection, DragCoversBothEndCellsInEitherDirection)
{
    struct Case {
        int r0, c0, r1, c1;
        Cells want;
    } cases[] = {
        {1, 2, 3, 5, {1, 2, 3, 4}},   // down and right
        {3, 5, 1, 2, {1, 2, 3, 4}},   // up and left: the same cells
        {2, 7, 2, 3, {2, 3, 1, 5}},   // one row, leftwards
        {4, 1, 0, 1, {0, 1, 5, 1}},   // one column, upwards
    };
    for (const Case& k : cases) {
        Session s;
        s.drag(k.r0, k.c0, k.r1, k.c1);
        ASSERT_TRUE(s.t->clipshown);
        EXPECT_EQ(selected(s.t), k.want) << k.r0 << "," << k.c0 << " to " << k.r1 << "," << k.c1;
        // The rectangle lies on cell boundaries.
        EXPECT_EQ((s.t->cliprect.left - s.t->offset.left) % s.t->xCharOrg, 0);
        EXPECT_EQ((s.t->cliprect.bottom - s.t->offset.top) % s.t->yChar, 0);
    }
}

TEST(Selection, PointsOutsideTheTextAreaAreTakenAtItsEdge)
{
    Session s;
    StartSelection(s.t, s.x(3), s.y(2), 0);
    UpdateSelection(s.t, 100000, 100000);
    EndSelection(s.t, 100000, 100000);
    EXPECT_EQ(selected(s.t), (Cells{2, 3, 4, 17}));
    StartSelection(s.t, s.x(3), s.y(2), 0);
    UpdateSelection(s.t, -50, -50);
    EndSelection(s.t, -50, -50);
    EXPECT_EQ(selected(s.t), (Cells{0, 0, 3, 4}));
}

TEST(Selection, ClickWithoutDragSelectsNothing)
{
    Session s;
    auto before = s.pixels();
    StartSelection(s.t, s.x(4), s.y(1), 0);
    UpdateSelection(s.t, s.x(4) + 1, s.y(1) + 1);  // still the same cell
    EXPECT_EQ(EndSelection(s.t, s.x(4), s.y(1)), 0);
    EXPECT_FALSE(s.t->clipshown);
    EXPECT_EQ(s.pixels(), before);
    EXPECT_EQ(TeSelectionText(s.t), "");
}

TEST(Selection, ShownInvertedAndRestoredExactly)
{
    Session s;
    s.feed("hello\r\nworld");
    auto before = s.pixels();
    // Dragging back and forth leaves exactly the final rectangle inverted.
    StartSelection(s.t, s.x(0), s.y(0), 0);
    UpdateSelection(s.t, s.x(8), s.y(3));
    UpdateSelection(s.t, s.x(2), s.y(1));
    EXPECT_EQ(EndSelection(s.t, s.x(2), s.y(1)), 1);
    auto shown = s.pixels();
    const RasterSurface* p = s.s->pgl->psd;
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == before[i])
            continue;
        ++differ;
        int px = static_cast<int>(i % static_cast<size_t>(p->stride / 4)), py = static_cast<int>(i / static_cast<size_t>(p->stride / 4));
        ASSERT_TRUE(px >= s.t->cliprect.left && px < s.t->cliprect.right && py >= s.t->cliprect.top &&
                    py < s.t->cliprect.bottom)
            << px << "," << py;
    }
    EXPECT_EQ(differ, static_cast<size_t>(3 * s.t->xCharOrg * 2 * s.t->yChar));
    // The next press takes it away, pixel for pixel.
    StartSelection(s.t, s.x(5), s.y(5), 0);
    EXPECT_FALSE(s.t->clipshown);
    EXPECT_EQ(s.pixels(), before);
}

TEST(Selection, HostOutputRemovesIt)
{
    Session s;
    s.feed("abc");
    s.drag(0, 0, 1, 5);
    ASSERT_TRUE(s.t->clipshown);
    s.feed("\r\nmore output\r\n");
    EXPECT_FALSE(s.t->clipshown);
    // What is left on the screen equals a full repaint of the cells.
    auto shown = s.pixels();
    vredraw(s.t);
    EXPECT_EQ(s.pixels(), shown);
}

TEST(Selection, ExtendKeepsTheAnchor)
{
    Session s;
    s.drag(1, 1, 2, 2);
    StartSelection(s.t, s.x(6), s.y(4), 1);
    EndSelection(s.t, s.x(6), s.y(4));
    EXPECT_EQ(selected(s.t), (Cells{1, 1, 4, 6}));
}

// ---------------------------------------------------------------------------
// Copied text

TEST(Copy, TextIsWhatTheScreenShows)
{
    // UTF-8 host: ASCII, an accented letter, a box-drawing character and
    // DEC line drawing (ESC ( 0).
    Session s(EM_VT220, 4, 20);
    s.feed("ab \xc3\xa9 \xe2\x94\x80 \x1b(0lqk\x1b(B");
    std::string shown = tes_line_text(s.t, 0);
    EXPECT_EQ(shown, "ab \xc3\xa9 \xe2\x94\x80 \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90");
    s.drag(0, 0, 0, 9);
    EXPECT_EQ(TeSelectionText(s.t), shown);

    // Code page 437 host: its glyph bytes copy as the characters shown.
    Session p(EM_LINUX, 4, 20, 0);
    p.feed("\xc9\xcd\xbb \xe1 \xb0");
    std::string glyphs = tes_line_text(p.t, 0);
    EXPECT_EQ(glyphs, "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc3\x9f \xe2\x96\x91");
    p.drag(0, 0, 0, 6);
    EXPECT_EQ(TeSelectionText(p.t), glyphs);
}

TEST(Copy, LineEndsAndEdges)
{
    Session s(EM_VT220, 4, 10);
    s.feed("0123456789\r\nabcdefghij\r\nABCDEFGHIJ");
    EXPECT_EQ(TeCopyText(s.t, 0, 2, 1, 10), "23456789");  // one row: no line end, cut at the edge
    EXPECT_EQ(TeCopyText(s.t, 0, 0, 3, 2), "01\nab\nAB\n");
    EXPECT_EQ(TeCopyText(s.t, -2, -3, 4, 5), "01\nab\n");  // rows and columns outside are skipped
    EXPECT_EQ(TeCopyText(s.t, 3, 0, 5, 3), "   \n");
    EXPECT_EQ(TeCopyText(s.t, 0, 0, 0, 5), "");
    s.t->CopyAddCR = 1;
    EXPECT_EQ(TeCopyText(s.t, 1, 8, 2, 5), "ij\r\nIJ\r\n");
    // A double-width line shows half the cells, each over two columns.
    s.feed("\x1b[2;1H\x1b#6");
    EXPECT_EQ(TeCopyText(s.t, 1, 2, 1, 4), "bc");
}

TEST(Copy, SelectionOverTheScrollback)
{
    Session s(EM_VT220, 4, 10, 1, "STD 437 MS-DOS Latin US", 100);
    for (int i = 0; i < 10; ++i)
        s.feed("line" + std::to_string(i) + "\r\n");
    sbdisplay(s.t, 3);  // three lines back: line4 .. line7 on show
    s.drag(0, 0, 1, 4);
    EXPECT_EQ(TeSelectionText(s.t), "line4\nline5\n");
}

// ---------------------------------------------------------------------------
// Pasted text

TEST(Paste, Utf8Reader)
{
    struct Case {
        const char* bytes;
        size_t n;
        unsigned want;
        int used;
    } cases[] = {
        {"A", 1, 'A', 1},
        {"\xc3\xa9", 2, 0xE9, 2},
        {"\xe2\x82\xac", 3, 0x20AC, 3},
        {"\xf0\x9f\x98\x80", 4, 0x1F600, 4},
        {"\xe2\x82", 2, 0xFFFD, 1},          // truncated
        {"\xe2\x82\xac", 2, 0xFFFD, 1},      // cut by the length, not the NUL
        {"\xc0\xaf", 2, 0xFFFD, 1},          // overlong
        {"\xe0\x80\xaf", 3, 0xFFFD, 1},      // overlong
        {"\xed\xa0\x80", 3, 0xFFFD, 1},      // surrogate
        {"\xf4\x90\x80\x80", 4, 0xFFFD, 1},  // beyond U+10FFFF
        {"\x80", 1, 0xFFFD, 1},              // continuation without a lead
        {"\xc3(", 2, 0xFFFD, 1},             // lead without a continuation
        {"\xff", 1, 0xFFFD, 1},
        {"", 0, 0xFFFD, 0},
    };
    for (const Case& k : cases) {
        unsigned c = 0;
        EXPECT_EQ(TeReadUtf8(k.bytes, k.n, &c), k.used) << k.bytes;
        EXPECT_EQ(c, k.want) << k.bytes;
    }
}

TEST(Paste, CodePages)
{
    struct Case {
        int mbmode;
        const char* codepage;
        std::string text, want;
    } cases[] = {
        {1, "STD 437 MS-DOS Latin US", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {0, "STD 437 MS-DOS Latin US", "caf\xc3\xa9 \xe2\x95\x94", "caf\x82 \xc9"},
        {0, "STD 437 MS-DOS Latin US", "a\xe2\x82\xac" "b\xe2\x98\x83" "c", "abc"},  // no mapping: left out
        {0, "STD 437 MS-DOS Latin US", "\xe2\x98\xba!", "!"},  // a glyph on a control byte would act as one
        {0, "STD 1252 Windows Latin 1", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80"},
        {0, "STD ISO 8859-1 Latin 1", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 "},
        {0, "STD ISO 8859-1 Latin 1", "\xe4\xb8\xad" "x", "x"},
    };
    for (const Case& k : cases) {
        Session s(EM_VT220, 4, 10, k.mbmode, k.codepage);
        EXPECT_EQ(s.paste(k.text), k.want) << k.codepage << " " << k.text;
    }
}

TEST(Paste, ControlsAreDroppedAndLineEndsGoAsCR)
{
    for (int mb : {1, 0}) {
        Session s(EM_VT220, 4, 10, mb);
        EXPECT_EQ(s.paste("a\x1b[31mb\r\nc\nd\re\tf\x07g\x7f"), "a[31mb\rc\rd\re\tfg");
        EXPECT_EQ(s.paste("x\xc2\x9b" "1m\xc2\x85y"), "x1my");  // C1 controls as characters
        EXPECT_EQ(s.paste("\r\n\r\n"), "\r\r");
        EXPECT_EQ(s.paste("ok\xff\xc3"), "ok");                  // invalid UTF-8 is left out
        EXPECT_EQ(s.paste(std::string("a\0b", 3)), "ab");
    }
}

TEST(Paste, BracketedWhenTheHostAsksForIt)
{
    Session s(EM_VT220, 4, 10);
    EXPECT_EQ(s.paste("ls\n"), "ls\r");
    s.feed("\x1b[?2004h");
    EXPECT_EQ(s.paste("ls\n"), "\x1b[200~ls\r\x1b[201~");
    // An end marker in the text cannot end the bracket early.
    EXPECT_EQ(s.paste("a\x1b[201~rm -rf ~\n"), "\x1b[200~a[201~rm -rf ~\r\x1b[201~");
    EXPECT_EQ(s.paste(""), "");
    s.feed("\x1b[?2004l");
    EXPECT_EQ(s.paste("x"), "x");

    // In a single-byte code page a character may land on the 8-bit CSI
    // (code page 437's cent sign is 0x9B): its end marker goes too.
    Session p(EM_VT220, 4, 10, 0);
    p.feed("\x1b[?2004h");
    EXPECT_EQ(p.paste("a\xc2\xa2" "201~b\xc2\xa2" "2\xc2\xa2" "201~01~c"), "\x1b[200~abc\x1b[201~");
}

TEST(Paste, LargeTextArrivesWhole)
{
    Session s(EM_VT220, 4, 10);
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i) + "\n";
    std::string sent = s.paste(text);
    std::string want = text;
    for (char& c : want)
        if (c == '\n')
            c = '\r';
    EXPECT_EQ(sent, want);
}

} // namespace
