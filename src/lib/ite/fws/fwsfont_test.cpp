// Framework fonts: families, fallbacks, and automatic sizing on a table of
// window sizes for the four 3270 models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fws_testutil.h"

namespace {

// A 3270 model's logical screen size.
struct Model {
    int rows, cols;
};
const Model kModels[] = {{24, 80}, {32, 80}, {43, 80}, {27, 132}};

struct Size {
    int w, h;
};
// Window sizes include very wide, very tall and odd sizes, so width and height each get to limit
// the fit.
const Size kWindows[] = {{640, 416}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080},
                         {500, 300}, {2000, 700}, {700, 1400}, {1366, 768}, {333, 555}};

// Every cell and the two status rows lie inside the client rectangle.
void expectFits(const fws_s* f, const Size& s, int rows, int cols)
{
    // Two extra rows belong to the status line.
    EXPECT_LE(cols * f->charsize.x, s.w);
    EXPECT_LE((rows + 2) * f->charsize.y, s.h);
    PGL_RECT status;
    fws_statusrect(f, &status);
    // The status line is exactly two cell rows high.
    EXPECT_EQ(status.bottom - status.top, 2 * f->charsize.y);
    PGL_RECT cells = fws_cellarea(f);
    EXPECT_GE(cells.left, 0);
    EXPECT_GE(cells.top, 0);
    EXPECT_LE(cells.right, s.w);
    // The cell area ends where the status line begins.
    EXPECT_LE(cells.bottom, status.top);
    // The whole logical screen is in view.
    EXPECT_EQ(f->dispwdw.left, 0);
    EXPECT_EQ(f->dispwdw.right, cols - 1);
    // Rows are numbered upward, so the top row is rows - 1.
    EXPECT_EQ(f->dispwdw.top, rows - 1);
    EXPECT_EQ(f->dispwdw.bottom, 0);
}

TEST(FwsAutosize, EveryModelFitsEveryWindow)
{
    for (const Model& m : kModels) {
        for (const Size& s : kWindows) {
            SCOPED_TRACE(std::to_string(m.rows) + "x" + std::to_string(m.cols) + " in " + std::to_string(s.w) + "x" +
                         std::to_string(s.h));
            FwsWindow w(s.w, s.h, true);
            // Gives the window the model's columns and rows before sizing.
            fws_test_size(w.f, m.cols, m.rows);
            fws_autosize(w.f, 1, 1, nullptr, m.cols, nullptr, nullptr);
            expectFits(w.f, s, m.rows, m.cols);
            // As large as fits: one more pixel either way would not.
            EXPECT_GE(w.f->charsize.y, s.h / (m.rows + 2) - 1);
            EXPECT_GE(w.f->charsize.x, s.w / m.cols - 1);
        }
    }
}

// The fitting clamps cell sizes to 1, so a 1 x 1 window still gets 1 x 1 cells. Writing at column
// 79, painting and selecting the whole window must then still work.
TEST(FwsAutosize, TinyWindowsStillWork)
{
    for (const Size& s : {Size{1, 1}, Size{10, 10}, Size{60, 30}}) {
        FwsWindow w(s.w, s.h, true);
        fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr);
        EXPECT_GE(w.f->charsize.x, 1);
        EXPECT_GE(w.f->charsize.y, 1);
        fws_caretpos(w.f, 79, 0, 1);
        fws_puts(w.f, "text at the end", 15, 1);
        stdiopaint(w.f, nullptr);
        fws_startselection(w.f, 0, 0, 0);
        fws_endselection(w.f, s.w, s.h);
        PGL_RECT cells;
        // Selecting the whole window still yields cells inside columns 0..79.
        ASSERT_TRUE(fws_selectioncells(w.f, &cells));
        EXPECT_GE(cells.left, 0);
        EXPECT_LE(cells.right, 79);
    }
}

TEST(FwsAutosize, StartsFromTheClientAreaAndStatusRows)
{
    // 640 x 416 holds 24 rows and the two status rows of 16 pixels exactly.
    FwsWindow w(640, 416, true);
    fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr);
    // 640 / 80 = 8 and 416 / (24 + 2) = 16.
    EXPECT_EQ(w.f->charsize.x, 8);
    EXPECT_EQ(w.f->charsize.y, 16);
}

TEST(FwsAutosize, FollowsTheWindowSize)
{
    FwsWindow w(800, 600, true);
    fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr);
    PGL_POINT big = w.f->charsize;
    winsetsize(w.pgl, 500, 300);
    // With auto sizing on, fws_onsize picks a new cell size for the new client area.
    fws_onsize(w.f);
    EXPECT_LT(w.f->charsize.x, big.x);
    EXPECT_LT(w.f->charsize.y, big.y);
    expectFits(w.f, Size{500, 300}, 24, 80);
    winsetsize(w.pgl, 1600, 1000);
    fws_onsize(w.f);
    EXPECT_GT(w.f->charsize.x, big.x);
    EXPECT_GT(w.f->charsize.y, big.y);
    expectFits(w.f, Size{1600, 1000}, 24, 80);
}

TEST(FwsAutosize, SwitchingOnTwiceChangesNothing)
{
    FwsWindow w(800, 600, true);
    EXPECT_EQ(fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr), 1);
    FONTINFO* family = w.f->fws_extattr.fontptr;
    winsetsize(w.pgl, 1000, 700);
    // auto_scale is already set, so the call returns 0 and keeps the family, even though the
    // window has grown.
    EXPECT_EQ(fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr), 0);
    EXPECT_EQ(w.f->fws_extattr.fontptr, family);
}

TEST(FwsAutosize, NoGlyphIsWiderThanTheColumn)
{
    FwsWindow w(1000, 700, true);
    fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr);
    PGL_HDC hdc = PGL_GetDC(w.pgl->hwnd);
    for (int bold = 0; bold < 2; ++bold) {
        PGL_SelectObject(hdc, w.f->fws_extattr.fontptr->font[bold][0][0].hfont);
        // Every printable ASCII glyph of the regular and bold variants must fit the column, which
        // the fitting loop checks through the widest glyph.
        for (unsigned c = 0x21; c < 0x7F; ++c) {
            PGL_ABC abc{};
            PGL_GetCharABCWidths(hdc, c, c, &abc);
            EXPECT_LE(static_cast<int>(abc.abcB), w.f->charsize.x) << c;
        }
    }
}

TEST(FwsAutosize, SizeTablePicksTheLargestEntryThatFits)
{
    static const SIZETABLE table[] = {{12, 2, {6, 7}}, {16, 3, {7, 8, 9}}, {20, 1, {10}}, {0, 0, {}}};
    // Entries of height 12 and 16 are no taller than 19, so 16 is chosen. For a face other than
    // FTCASC the width limit is 9 - 1 = 8, and of 7, 8 and 9 the largest that fits is 8.
    FwsWindow w(760, 500, true);  // 760 / 80 = 9, 500 / 26 = 19
    fws_autosize(w.f, 1, 1, table, 80, nullptr, nullptr);
    EXPECT_EQ(w.f->lft.lfHeight, 16);
    EXPECT_EQ(w.f->lft.lfWidth, 8);  // one less than the column first
}

// ---- Families -----------------------------------------------------------------------------------

TEST(FwsFont, AMissingFaceFallsBackToARealFont)
{
    FwsWindow w(640, 416, true);
    PGL_LOGFONT lf;
    getlft(&lf, "no-such-face-anywhere", 16, 0);
    lf.lfWidth = 8;
    ASSERT_EQ(fws_newfontIndirectBasic(w.f, &lf, 0, 0), 1);
    FONTINFO* family = w.f->fws_extattr.fontptr;
    ASSERT_NE(family, nullptr);
    // The fallback flag is set when a fallback face opened the family's regular font.
    EXPECT_TRUE(family->fallback);
    for (auto& b : family->font)
        for (auto& u : b)
            for (AttrFont& v : u)
                EXPECT_NE(v.hfont, nullptr);
    // White text must reach the pixels, which shows the fallback font really draws. Row 23 is the
    // top row, so its cells lie in the top-left corner.
    stdiopaint(w.f, nullptr);
    fws_newfgc(w.f, 0xFFFFFF);
    fws_caretpos(w.f, 0, 23, 0);
    fws_puts(w.f, "MW", 2, 0);
    EXPECT_GT(w.count(0, 0, 16, 16, pix(0xFFFFFF)), 0);
}

TEST(FwsFont, ADeletedFontIsNeverLeftSelected)
{
    FwsWindow w(800, 600, true);
    fws_autosize(w.f, 1, 1, nullptr, 80, nullptr, nullptr);
    PGL_HDC hdc = PGL_GetDC(w.pgl->hwnd);
    FONTINFO* old = w.f->fws_extattr.fontptr;
    uintptr_t oldFonts[8];
    int i = 0;
    for (auto& b : old->font)
        for (auto& u : b)
            for (AttrFont& v : u)
                oldFonts[i++] = reinterpret_cast<uintptr_t>(v.hfont);
    // The bold variant in the context when the family goes.
    PGL_SelectObject(hdc, old->font[1][0][0].hfont);
    winsetsize(w.pgl, 1200, 900);
    // The larger window makes a new family. The old one loses its last reference and is deleted,
    // with the regular font of the current family selected in its place.
    fws_onsize(w.f);
    ASSERT_NE(w.f->fws_extattr.fontptr, old);
    ASSERT_NE(hdc->font, nullptr);
    for (uintptr_t gone : oldFonts) {
        EXPECT_NE(reinterpret_cast<uintptr_t>(hdc->font), gone);
        EXPECT_NE(reinterpret_cast<uintptr_t>(w.f->current_font), gone);
    }
    // Only the new family is left in the list.
    EXPECT_EQ(w.f->fontlist, w.f->fws_extattr.fontptr);
    EXPECT_EQ(w.f->fontlist->next, nullptr);
}

TEST(FwsFont, FaceNamesAreCopiedWithABound)
{
    FwsWindow w(640, 416, true);
    std::string face(300, 'x');
    // The 300-character name is cut to the face buffer, one byte short of its size for the
    // terminator.
    FONTINFO* family = newfont(w.f, face.c_str(), 16, 0, nullptr);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(std::strlen(family->face), sizeof family->face - 1);
    // The same long name finds the same family.
    EXPECT_EQ(newfont(w.f, face.c_str(), 16, 0, nullptr), family);
    PGL_LOGFONT lf;
    getlft(&lf, face.c_str(), 16, 0);
    EXPECT_LT(std::strlen(lf.lfFaceName), sizeof lf.lfFaceName);
}

TEST(FwsFont, FamiliesAreSharedAndCounted)
{
    FwsWindow w(640, 416, true);
    FONTINFO* a = newfont(w.f, "lucon", 20, 0, nullptr);
    FONTINFO* b = newfont(w.f, "lucon", 20, 0, nullptr);
    EXPECT_EQ(a, b);
    // Families are keyed by face, height and width, so another height makes a new one.
    EXPECT_NE(newfont(w.f, "lucon", 22, 0, nullptr), a);
    EXPECT_GT(a->font[0][0][0].charsize.x, 0);
    // The regular variant's cell height is the line height measured for the requested size.
    EXPECT_EQ(a->font[0][0][0].charsize.y, 20);
}

} // namespace
