// The 3270 screen: incremental against full repaint pixel for pixel, field
// and character colours, the status line, suspension, selection text and
// partition changes, in headless windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cp3270.h"
#include "pglheadless.h"
#include "screen.h"
#include "te3270_testutil.h"

namespace {

// Tests the screen by drawing one terminal record into two headless windows: one repainted
// incrementally through DoTerminalOutput after each record or key, the other fully repainted,
// compared pixel by pixel. Other tests count the pixels of a known colour inside single cells,
// read framework cell codes directly, or compare the status line against a reference drawn with
// the same font and colours. View owns a headless window and its screen and registers the screen
// under the record's host context, so the record's resize hook reaches every screen drawing it.
// Recorded host sessions found under RDROOT are replayed through the same comparison.
RasterPixel pix(COLORREF c) { return raster_pixel(c); }

// Screens drawing a record, so that a partition change reaches them all.
std::map<void*, std::vector<te3270screen*>>& watchers()
{
    // Shared by all tests; each View removes itself when destroyed.
    static std::map<void*, std::vector<te3270screen*>> w;
    return w;
}

void onResized(void* ctx, int, int)
{
    // The sizes passed are ignored; each screen resizes itself from the record.
    for (te3270screen* s : watchers()[ctx])
        TE3270ScreenPartitionChanged(s);
}

struct View {
    pgl_t* pgl = nullptr;
    te3270screen* s = nullptr;
    View(te3270* t, int w, int h)
    {
        pgl = pglheadless_open(w, h);
        s = TE3270ScreenCreate(t, pgl->hwnd);
        watchers()[t->host.ctx].push_back(s);
        // Every View sets the same hook, so a second View on the same record changes nothing.
        t->host.resized = onResized;
    }
    ~View()
    {
        auto& list = watchers()[s->t->host.ctx];
        // Unregistering comes before destruction, so a later hook never reaches a freed screen.
        std::erase(list, s);
        TE3270ScreenDestroy(s);
        pglheadless_close(pgl);
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    fws_s* fws() const { return s->fws; }
    int cw() const { return s->fws->charsize.x; }
    int ch() const { return s->fws->charsize.y; }
    int x(int col) const { return fws_cp_to_x(s->fws, col); }
    // The same bottom-up row conversion as the screen's own, turned into pixels.
    int y(int row) const { return fws_cp_to_y(s->fws, s->t->NumberLines - row - 1); }
    // Pixels of the cell at 3270 row and column equal to `p`.
    int cellCount(int row, int col, RasterPixel p) const
    {
        // cellArea counts every pixel of a cell, so equality with it means a solid cell.
        return pglheadless_count(pgl, x(col), y(row), cw(), ch(), p);
    }
    int cellArea() const { return cw() * ch(); }
};

// Pixels that differ between two windows of the same size.
int differing(const pgl_t* a, const pgl_t* b)
{
    const RasterSurface* sa = a->psd;
    const RasterSurface* sb = b->psd;
    // -1 for windows of different sizes, so any comparison with 0 fails.
    if (sa->width != sb->width || sa->height != sb->height)
        return -1;
    int n = 0;
    for (int y = 0; y < sa->height; ++y)
        for (int x = 0; x < sa->width; ++x)
            n += pglheadless_pixel(a, x, y) != pglheadless_pixel(b, x, y);
    return n;
}

// One terminal drawn twice: `inc` paints what changed after every record
// and key (as the application does), `full` repaints everything, the
// reference the incremental picture must equal.
struct Pair {
    Term term;
    View inc, full;
    explicit Pair(int model = 1, int w = 800, int h = 600) : term(model), inc(term.t, w, h), full(term.t, w, h)
    {
        term.t->status_msg[0] = 0;
    }
    void settle()
    {
        // Both views share one record, and the incremental repaint empties its change range, so
        // the full view must mark everything again before repainting.
        DoTerminalOutput(inc.s);
        InvalidateScreen(full.s);
        RefreshScreen(full.s);
    }
    void host(const Bytes& r)
    {
        term.host(r);
        settle();
    }
    void key(int k)
    {
        term.key(k);
        settle();
    }
    void type(const char* text)
    {
        // One character at a time, with a repaint after each, as keystrokes arrive.
        for (const char* p = text; *p; ++p) {
            char one[2] = {*p, 0};
            term.type(one);
            settle();
        }
    }
    int diff() const { return differing(inc.pgl, full.pgl); }
};

Bytes SA(unsigned char type, unsigned char value) { return {ORDER_SA, type, value}; }
Bytes GE(unsigned char code) { return {ORDER_GE, code}; }
Bytes SFE(std::initializer_list<unsigned char> pairs)
{
    // The count byte is the number of pairs: three type-value pairs give 3.
    Bytes b{ORDER_SFE, static_cast<unsigned char>(pairs.size() / 2)};
    b.insert(b.end(), pairs.begin(), pairs.end());
    return b;
}
Bytes IC() { return {ORDER_IC}; }

// A formatted screen with every kind of field and character look.
Bytes richScreen()
{
    return Rec({{CMD_SNA_EW, 0xC3},
                SBA(2), SF(0x60), Ebc("PROTECTED NORMAL"),
                SBA(40), SF(0x68), Ebc("PROTECTED BRIGHT"),
                SBA(80), SF(0x40), Ebc("input normal"), SBA(100), SF(0x60),
                SBA(120), SF(0x48), Ebc("input bright"), SBA(140), SF(0x60),
                SBA(160), SFE({XA_3270, 0x60, XA_FOREGROUND, 0xF2, XA_HIGHLIGHT, 0xF2}), Ebc("  red reverse  "),
                SBA(200), SFE({XA_3270, 0x40, XA_HIGHLIGHT, 0xF4}), Ebc("underscored"), IC(), SBA(230), SF(0x60),
                SBA(240), SFE({XA_3270, 0x60, XA_HIGHLIGHT, 0xF1, XA_FOREGROUND, 0xF6}), Ebc("blinking yellow"),
                SBA(320), SF(0x60), Ebc("plain "), SA(XA_FOREGROUND, 0xF6), Ebc("yellow"), SA(XA_BACKGROUND, 0xF1),
                Ebc("on blue"), SA(XA_ALL, 0x00), SA(XA_HIGHLIGHT, 0xF2), Ebc("rev"), SA(XA_ALL, 0x00),
                Ebc(" back"),
                SBA(400), SF(0x4C), Ebc("SECRET"), SBA(420), SF(0x60),
                SBA(480), GE(0xA2), GE(0xA2), GE(0x41), GE(0xC4), GE(0xD5), GE(0xE7), GE(0x85), Ebc("|"),
                {0x1C, 0x1E}, Ebc("dup fm"),
                SBA(560), SFE({XA_3270, 0x40, XA_BACKGROUND, 0xF4, XA_FOREGROUND, 0xF7}), Ebc("white on green"),
                SBA(1900), SF(0x40), Ebc("abcdefghijklmnopqrstu")});  // wraps into 0 and 1
}

// Each write exercises one case: an overwrite inside a field, character colours, a background run
// crossing a row boundary (155..165 spans rows 1 and 2), the last position, an empty write,
// repeats up to an address, an erase up to an address, highlight changes and a cursor move.
TEST(ScreenRepaint, IncrementalEqualsFullOverASeriesOfWrites)
{
    Pair p;
    p.host(richScreen());
    EXPECT_EQ(p.diff(), 0);
    const Bytes writes[] = {
        Rec({{CMD_SNA_W, 0xC2}, SBA(82), Ebc("changed")}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(500), SA(XA_FOREGROUND, 0xF4), Ebc("green chars"), SA(XA_ALL, 0)}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(155), SA(XA_BACKGROUND, 0xF2), Ebc("ACROSS ROWS"), SA(XA_ALL, 0)}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(1919), Ebc("Z")}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(0), Ebc("")}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(600), {ORDER_RA}, BA(700), GE(0xA2)}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(650), {ORDER_RA}, BA(660), Ebc("x")}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(322), {ORDER_EUA}, BA(380)}),
        Rec({{CMD_SNA_W, 0xC2}, SBA(1000), SA(XA_HIGHLIGHT, 0xF4), Ebc("under"), SA(XA_HIGHLIGHT, 0xF1),
             Ebc("blink"), SA(XA_ALL, 0)}),
        Rec({{CMD_SNA_W, 0xC3}, SBA(205), IC()}),
    };
    for (const Bytes& w : writes) {
        // A failure reports the record in hex.
        SCOPED_TRACE(Hex(w));
        p.host(w);
        EXPECT_EQ(p.diff(), 0);
    }
    // Typing goes through the same incremental repaint.
    p.type("abc");
    EXPECT_EQ(p.diff(), 0);
    p.key(TK_TAB);
    p.type("xy");
    p.key(TK_EEOF);
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenRepaint, TheLastPositionAloneIsPainted)
{
    Pair p;
    p.host(Rec({{CMD_SNA_EW, 0xC3}}));
    // One cell at the end of the screen makes a change range of a single position, 1919..1919.
    int blank = p.inc.cellCount(23, 79, pix(p.term.t->bgcolor[TNF_DEFAULT]));
    p.host(Rec({{CMD_SNA_W, 0xC2}, SBA(1919), Ebc("W")}));
    EXPECT_LT(p.inc.cellCount(23, 79, pix(p.term.t->bgcolor[TNF_DEFAULT])), blank);
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenRepaint, AnIncrementalRepaintCoversOnlyTheChangeRange)
{
    Pair p;
    p.host(richScreen());
    // Marks painted behind the screen's back: outside the change range
    // they stay, inside it they are painted over.
    PGL_HDC hdc = PGL_GetDC(p.inc.pgl->hwnd);
    PGL_FastFill(hdc, p.inc.x(0), p.inc.y(10), 4, 4, 0x123456);
    PGL_FastFill(hdc, p.inc.x(5), p.inc.y(12), 4, 4, 0x123456);
    p.host(Rec({{CMD_SNA_W, 0xC2}, SBA(12 * 80 + 5), Ebc("new")}));
    // Row 10 lies outside the change (row 12 from column 5), so all 4 x 4 = 16 marked pixels
    // remain.
    EXPECT_EQ(p.inc.cellCount(10, 0, pix(0x123456)), 16);
    EXPECT_EQ(p.inc.cellCount(12, 5, pix(0x123456)), 0);
}

TEST(ScreenRepaint, NonDisplayFieldsStayBlankWhenTypedInto)
{
    Pair p;
    p.host(Rec({{CMD_SNA_EW, 0xC3}, SBA(10), SF(0x4C), IC(), Ebc("hidden"), SBA(30), SF(0x60)}));
    // The cells after the attribute position must show only the field's background, both before
    // and after typing.
    COLORREF bg = p.term.t->bgcolor[TNF_UNPROTUNHIGH];
    for (int col = 11; col < 17; ++col)
        EXPECT_EQ(p.inc.cellCount(0, col, pix(bg)), p.inc.cellArea()) << col;
    p.term.t->CursorAddress = 11;
    p.type("pw");
    for (int col = 11; col < 17; ++col)
        EXPECT_EQ(p.inc.cellCount(0, col, pix(bg)), p.inc.cellArea()) << col;
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenRepaint, RecordedCasesPaintTheSameBothWays)
{
    // RDROOT names the tree holding one directory per recorded case.
    const char* root = getenv("RDROOT");
    ASSERT_NE(root, nullptr);
    std::string dir = std::string(root) + "/tests/tn3270/cases";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> cases;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            cases.push_back(e->d_name);
    closedir(d);
    ASSERT_FALSE(cases.empty());
    int checked = 0;
    for (const std::string& name : cases) {
        std::string base = dir + "/" + name + "/";
        std::ifstream in(base + "records.bin", std::ios::binary);
        if (!in)
            continue;
        SCOPED_TRACE(name);
        std::string size = "24x80", page;
        // A missing size file leaves "24x80", and an unknown size falls back to model 1.
        std::ifstream(base + "size") >> size;
        std::ifstream(base + "codepage") >> page;
        int model = size == "32x80" ? 2 : size == "43x80" ? 3 : size == "27x132" ? 4 : 1;
        Pair p(model, 700, 500);
        if (!page.empty())
            TE3270SetCodePage(p.term.t, Cp3270Find(page.c_str()));
        struct stat st;
        // The file only needs to exist; its contents are not read.
        if (stat((base + "tn3270e").c_str(), &st) == 0)
            TE3270Connected(p.term.t, true);
        Bytes record;
        bool iac = false;
        for (char ch; in.get(ch);) {
            unsigned char c = static_cast<unsigned char>(ch);
            // 0xFF escapes the next byte: a doubled 0xFF is a literal 0xFF, 0xFF 0xEF ends a
            // record, which is then fed and compared, and any other escaped byte is dropped.
            if (!iac) {
                if (c == 0xFF)
                    iac = true;
                else
                    record.push_back(c);
                continue;
            }
            iac = false;
            if (c == 0xFF) {
                record.push_back(0xFF);
            } else if (c == 0xEF) {
                p.host(record);
                record.clear();
                EXPECT_EQ(p.diff(), 0);
                ++checked;
            }
        }
    }
    // Fails unless more than 40 records are compared over all cases.
    EXPECT_GT(checked, 40);
}

// ---- Colours -----------------------------------------------------------------------------------

TEST(ScreenColours, FieldsAndCharacters)
{
    Pair p;
    p.host(richScreen());
    const View& v = p.inc;
    const te3270* t = p.term.t;
    int area = v.cellArea();
    auto fg = [&](int c) { return pix(t->fgcolor[c]); };
    RasterPixel black = pix(t->bgcolor[TNF_DEFAULT]);
    // Plain fields in their class colours (row 0 "PROTECTED NORMAL", row 0
    // col 41 "PROTECTED BRIGHT", row 1 the two inputs), and the input field
    // of the last row that wraps into the first.
    EXPECT_GT(v.cellCount(0, 3, fg(TNF_PROTUNHIGH)), 0);
    EXPECT_GT(v.cellCount(0, 0, fg(TNF_UNPROTUNHIGH)), 0);
    EXPECT_GT(v.cellCount(0, 41, fg(TNF_PROTHIGH)), 0);
    EXPECT_GT(v.cellCount(1, 1, fg(TNF_UNPROTUNHIGH)), 0);
    EXPECT_GT(v.cellCount(1, 41, fg(TNF_UNPROTHIGH)), 0);
    // Red reverse: a blank is all red; the attribute position is not reversed.
    EXPECT_EQ(v.cellCount(2, 1, fg(TNF_RED)), area);
    // The attribute position of the reverse field shows only the default background.
    EXPECT_EQ(v.cellCount(2, 0, black), area);
    // Underscore in the default colour: the cells' bottom row.
    EXPECT_EQ(pglheadless_count(v.pgl, v.x(52), v.y(2) + v.ch() - 1, v.cw(), 1, fg(TNF_DEFAULT)), v.cw());
    // Character attributes in a plain protected field: colour, background,
    // reverse, and back to the field's colour.
    EXPECT_GT(v.cellCount(4, 7, fg(TNF_YELLOW)), 0);
    EXPECT_GT(v.cellCount(4, 13, fg(TNF_BLUE)), area / 2);
    // Reversed "rev" shows the field's colour as background, covering most of the cell.
    EXPECT_GT(v.cellCount(4, 20, fg(TNF_PROTUNHIGH)), area / 2);  // "rev": the field colour behind
    EXPECT_GT(v.cellCount(4, 25, fg(TNF_PROTUNHIGH)), 0);
    // After the reset, " back" returns to the field colour with no yellow left.
    EXPECT_EQ(v.cellCount(4, 25, fg(TNF_YELLOW)), 0);
    // Extended background: white on green.
    EXPECT_GT(v.cellCount(7, 1, fg(TNF_GREEN)), area / 2);
    EXPECT_GT(v.cellCount(7, 1, fg(TNF_WHITE)), 0);
    // The non-display field shows nothing.
    for (int col = 1; col < 7; ++col)
        EXPECT_EQ(v.cellCount(5, col, pix(t->bgcolor[TNF_UNPROTUNHIGH])), area) << col;
}

TEST(ScreenColours, GraphicEscapeDupAndFieldMarkReachTheFramework)
{
    Pair p;
    p.host(richScreen());
    const fws_s* f = p.inc.fws();
    // Framework rows count from the bottom, so 3270 row 6 is framework row 17.
    int row = 23 - 6;  // 3270 row 6
    EXPECT_EQ(*fws_cellchar(f, row, 0), 0xA2);
    EXPECT_TRUE(*fws_cellattr(f, row, 0) & FWS_GE);
    EXPECT_EQ(*fws_cellchar(f, row, 2), 0x41);
    EXPECT_TRUE(*fws_cellattr(f, row, 2) & FWS_GE);
    // A code with no framework glyph arrives as the set's character, without the graphic-escape
    // flag.
    EXPECT_EQ(*fws_cellchar(f, row, 5), 0x20AC);  // no framework glyph: the set's character
    EXPECT_FALSE(*fws_cellattr(f, row, 5) & FWS_GE);
    EXPECT_EQ(*fws_cellchar(f, row, 7), '|');
    EXPECT_EQ(*fws_cellchar(f, row, 8), FWS_DUP);
    EXPECT_EQ(*fws_cellchar(f, row, 9), FWS_FM);
    // The horizontal bar through the middle of the first cell.
    const View& v = p.inc;
    RasterPixel ink = pix(p.term.t->fgcolor[TNF_PROTUNHIGH]);
    // The glyph of the first cell fills the cell's middle pixel row across its full width.
    EXPECT_EQ(pglheadless_count(v.pgl, v.x(0), v.y(6) + v.ch() / 2, v.cw(), 1, ink), v.cw());
}

// ---- Status line ---------------------------------------------------------------------------------

// The status message region of a view: x from 8 cells, one cell high.
void expectStatusText(const View& v, const char* text, int x)
{
    // A reference window receives the text with the font, colours and position paintStatus uses,
    // and only the text's width is compared.
    pgl_t* ref = pglheadless_open(v.pgl->psd->width, v.pgl->psd->height);
    PGL_HDC hdc = PGL_GetDC(ref->hwnd);
    const te3270* t = v.s->t;
    PGL_SelectObject(hdc, v.fws()->system_font);
    PGL_SetTextColor(hdc, t->fgcolor[TNF_UNPROTHIGH]);
    PGL_SetBkColor(hdc, t->bgcolor[TNF_PROTHIGH]);
    // The status area ends at the bottom of the window, so the text sits one cell plus one pixel
    // above it.
    int y = v.pgl->psd->height - v.ch() - 1;
    PGL_ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<int>(strlen(text)), nullptr);
    int w = static_cast<int>(strlen(text)) * v.cw(), diff = 0, ink = 0;
    for (int yy = y; yy < y + v.ch(); ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            diff += pglheadless_pixel(v.pgl, xx, yy) != pglheadless_pixel(ref, xx, yy);
            ink += pglheadless_pixel(v.pgl, xx, yy) != pix(t->bgcolor[TNF_PROTHIGH]);
        }
    pglheadless_close(ref);
    EXPECT_EQ(diff, 0) << text;
    // Ink must appear exactly when the text has a non-blank, so an all-blank text proves the old
    // message is gone.
    EXPECT_EQ(ink > 0, strspn(text, " ") != strlen(text)) << text;
}

TEST(ScreenStatus, CursorPositionAndAttention)
{
    Pair p;
    char pos[24], msg[40];
    StatusTexts(p.term.t, pos, msg);
    // A fresh record has its cursor at 0, shown as row 1, column 1.
    EXPECT_STREQ(pos, "001/001");
    EXPECT_STREQ(msg, "");
    p.host(Rec({{CMD_SNA_EW, 0xC3}, SBA(4 * 80 + 9), SF(0x40), IC()}));
    StatusTexts(p.term.t, pos, msg);
    // The attribute sits at 4 * 80 + 9 = 329 and the cursor goes one past it to 330, giving row 5,
    // column 11.
    EXPECT_STREQ(pos, "005/011");
    const View& v = p.inc;
    int right = v.pgl->psd->width;
    expectStatusText(v, "005/011", right - 9 * v.cw());
    p.key(TK_ENTER);
    StatusTexts(p.term.t, pos, msg);
    // The message is padded to 35 characters.
    EXPECT_STREQ(msg, "X SYSTEM                           ");
    expectStatusText(v, msg, 8 * v.cw());
    // The host's next write empties the message.
    p.host(Rec({{CMD_SNA_W, 0xC2}}));
    StatusTexts(p.term.t, pos, msg);
    EXPECT_STREQ(msg, "");
    expectStatusText(v, "                                   ", 8 * v.cw());
    // The line across the status area, half a cell below its top.
    int lineY = v.pgl->psd->height - 2 * v.ch() + v.ch() / 2;
    EXPECT_EQ(pglheadless_count(v.pgl, 0, lineY, right, 1, pix(p.term.t->fgcolor[TNF_UNPROTHIGH])), right);
}

TEST(ScreenStatus, EachSessionShowsItsOwnMessage)
{
    // Each Pair has its own record, so a message set in one must not appear in the other.
    Pair a, b;
    a.host(Rec({{CMD_SNA_EW, 0xC3}, SF(0x40), IC()}));
    b.host(Rec({{CMD_SNA_EW, 0xC3}, SF(0x40), IC()}));
    a.key(TK_ENTER);
    EXPECT_STREQ(a.term.t->status_msg, "X SYSTEM");
    EXPECT_STREQ(b.term.t->status_msg, "");
    expectStatusText(a.inc, "X SYSTEM", 8 * a.inc.cw());
    expectStatusText(b.inc, "        ", 8 * b.inc.cw());
}

// ---- Suspension, trace exits, partition, selection ------------------------------------------------

TEST(ScreenOutput, NestedSuspensionHoldsUntilTheOutermost)
{
    Pair p;
    p.host(Rec({{CMD_SNA_EW, 0xC3}}));
    UnsetRedraw(p.inc.s);
    // Two suspensions: the write must not show until both have ended.
    UnsetRedraw(p.inc.s);
    p.host(Rec({{CMD_SNA_W, 0xC2}, SBA(0), Ebc("MMMMMMMM")}));
    RasterPixel bg = pix(p.term.t->bgcolor[TNF_DEFAULT]);
    EXPECT_EQ(p.inc.cellCount(0, 0, bg), p.inc.cellArea());
    SetRedraw(p.inc.s);
    // After one SetRedraw the count is still 1, so the flag the test reads stays off and the cell
    // stays blank.
    EXPECT_FALSE(p.inc.fws()->bInited & 2);
    EXPECT_EQ(p.inc.cellCount(0, 0, bg), p.inc.cellArea());
    SetRedraw(p.inc.s);
    EXPECT_TRUE(p.inc.fws()->bInited & 2);
    EXPECT_LT(p.inc.cellCount(0, 0, bg), p.inc.cellArea());
    EXPECT_EQ(p.diff(), 0);
    SetRedraw(p.inc.s);  // one too many stays at zero
    EXPECT_EQ(p.inc.s->m_redraw, 0);
}

TEST(ScreenOutput, ExitStringDoesNotStopOutput)
{
    Pair p;
    // ExitString only traces, so the screen is not stopped and output still appears.
    ExitString(p.inc.s, "DataFromNetwork (1)", 1);
    p.host(Rec({{CMD_SNA_EW, 0xC3}, Ebc("still shown")}));
    EXPECT_FALSE(p.inc.s->screenStopped);
    EXPECT_LT(p.inc.cellCount(0, 0, pix(p.term.t->bgcolor[TNF_DEFAULT])), p.inc.cellArea());
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenOutput, AlternateSizeResizesTheFramework)
{
    Pair p(4, 800, 600);
    // Model 4 gives 27 rows of 132 columns; these writes touch the last column of row 0 and the
    // end of the screen.
    p.host(Rec({{CMD_SNA_EWA, 0xC3}, SBA(131), SF(0x60), Ebc("last column"), SBA(27 * 132 - 5), Ebc("end")}));
    const fws_s* f = p.inc.fws();
    EXPECT_EQ(f->wndsize.x, 132);
    EXPECT_EQ(f->wndsize.y, 27);
    EXPECT_EQ(f->scrbuffer.y, 27);
    EXPECT_LE(132 * f->charsize.x, 800);
    // The 27 screen rows plus the two status rows fit the window height.
    EXPECT_LE(29 * f->charsize.y, 600);
    EXPECT_EQ(p.diff(), 0);
    p.host(Rec({{CMD_SNA_W, 0xC2}, SBA(27 * 132 - 1), Ebc("!")}));
    EXPECT_EQ(p.diff(), 0);
    // Back to the default size.
    p.host(Rec({{CMD_SNA_EW, 0xC3}, Ebc("small again")}));
    EXPECT_EQ(f->wndsize.x, 80);
    EXPECT_EQ(f->wndsize.y, 24);
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenOutput, WindowResizeRefitsAndRepaints)
{
    Pair p(1, 640, 416);
    p.host(richScreen());
    // 640 / 80 = 8 pixels per column; after doubling, 1280 / 80 = 16 and 832 / 26 = 32, with 26
    // rows being 24 screen rows and 2 status rows.
    EXPECT_EQ(p.inc.fws()->charsize.x, 8);
    winsetsize(p.inc.pgl, 1280, 832);
    winsetsize(p.full.pgl, 1280, 832);
    TE3270ScreenResized(p.inc.s);
    TE3270ScreenResized(p.full.s);
    EXPECT_EQ(p.inc.fws()->charsize.x, 16);
    EXPECT_EQ(p.inc.fws()->charsize.y, 32);
    EXPECT_EQ(p.term.t->cellWidth, 16);  // what a Usable Area query reply tells the host
    EXPECT_EQ(p.term.t->cellHeight, 32);
    // The full view is repainted as the reference for the resized incremental one.
    InvalidateScreen(p.full.s);
    RefreshScreen(p.full.s);
    EXPECT_EQ(p.diff(), 0);
}

TEST(ScreenSelection, CopiesTheSelectedCells)
{
    Pair p;
    // The last byte written, at row 3 column 12, shows as a DUP cell and copies as '*'.
    p.host(Rec({{CMD_SNA_EW, 0xC3}, SBA(2 * 80 + 5), Ebc("HELLO WORLD"), SBA(3 * 80 + 5), Ebc("second"),
                SBA(3 * 80 + 12), {0x1C}}));
    const View& v = p.inc;
    fws_startselection(v.fws(), v.x(5) + 1, v.y(2) + 1, 0);
    fws_endselection(v.fws(), v.x(15) + 1, v.y(3) + 1);
    // The selection covers columns 5 to 15 on both rows; the second row's trailing blanks are
    // trimmed.
    EXPECT_EQ(TE3270ScreenSelectionText(v.s), "HELLO WORLD\nsecond *");
    fws_clearselection(v.fws());
    EXPECT_EQ(TE3270ScreenSelectionText(v.s), "");
}

TEST(ScreenOutput, LocalClearEmptiesScreenAndPresentationSpace)
{
    Pair p;
    p.host(richScreen());
    LocalClearScreen(p.inc.s);
    // Both the presentation space and the picture must be empty: no text, no attribute at position
    // 0, and a picture matching a full repaint.
    EXPECT_EQ(p.term.row(0), "");
    EXPECT_FALSE(IsFA(p.term.t, 0));
    InvalidateScreen(p.full.s);
    RefreshScreen(p.full.s);
    EXPECT_EQ(p.diff(), 0);
}

} // namespace
