/*
 * Tests the raster font layer through its public calls. Fonts are opened from scalable, bitmap and
 * encoding-file paths, measured with raster_font_info and raster_text_size, and drawn onto
 * surfaces whose pixels are then counted or compared. Most tests check a property by rendering two
 * ways that must agree pixel for pixel: a byte against its Unicode character, an encoding file
 * against the face it names, or raster_draw_cells against cells drawn one by one under per-cell
 * clips. Fonts made by the font helper go through apply_attributes twice: once with 0 inside
 * raster_font_create, then with the helper's flags. The fixture skips a test when any of five
 * system font files is absent.
 */
#include "raster.h"
#include "raster_testutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The pixel that surfaces from raster_open hold where nothing was drawn, as the tests below count
// them; count_other against it counts the pixels that text changed.
constexpr RasterPixel BLACK = 0xFF000000u;
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // proportional
constexpr RasterPixel GREEN = 0xFF00FF00u;


// Creates the font and then applies `flags`, which selects the character maps again and refits a
// requested width under the new hinting. A failed creation comes back empty with no attributes
// applied, so callers assert the font before using it. The default flags ask for anti-aliasing and
// prefer the face's first character map, unless the font came from an encoding file.
Font font(const std::string& path, int height, int flags = RASTER_FONT_ANTIALIAS | RASTER_FONT_CMAP0, int width = 0)
{
    Font f(raster_font_create(path.c_str(), height, width));
    if (f)
        raster_font_set_attributes(f.get(), flags);
    return f;
}

// Only the width is returned; the height and baseline outputs are discarded, and the string is
// measured as 8-bit text.
int text_width(RasterFont* f, const char* s)
{
    int w, h, b;
    raster_text_size(f, s, int(std::strlen(s)), RASTER_TEXT_8BIT, &w, &h, &b);
    return w;
}

// Draws `n` characters of `text` in red at (x, y) on a fresh black surface.
Surface draw(RasterFont* f, const void* text, int n, int flags = RASTER_TEXT_8BIT, int x = 4, int y = 3)
{
    // 200 by 60 pixels holds the short strings these tests draw at the default origin (4, 3) with
    // room to see stray ink around them.
    Surface s(raster_open(200, 60));
    raster_set_fg(s.get(), 0x000000FF);
    raster_draw_text(s.get(), f, x, y, text, n, flags);
    return s;
}

// A copy of every pixel, so two renderings compare as vectors with one EXPECT_EQ. The size_t cast
// keeps width times height from being multiplied as int.
std::vector<RasterPixel> pixels_of(const RasterSurface* s)
{
    return std::vector<RasterPixel>(s->pixels, s->pixels + size_t(s->width) * s->height);
}

class RasterFontTest : public testing::Test {
protected:
    // GTEST_SKIP inside SetUp skips the test body, so each test below may assume all five files
    // are installed. Paths from testdata and the Latin-2 font are not checked here.
    void SetUp() override
    {
        for (const char* p : {DEJAVU_MONO, DEJAVU_MONO_BOLD, DEJAVU_SANS, UNIFONT, PCF_6X13})
            if (!file_exists(p))
                GTEST_SKIP() << p << " is not installed";
    }
};

}  // namespace

// Line height and baseline come from init_metrics, which reads the face and never a string.
// Strings with tall capitals, descenders, underscores and high bytes must therefore all measure
// the same height and baseline as raster_font_info, for scalable and bitmap fonts alike.
TEST_F(RasterFontTest, LineHeightAndBaselineAreTheSameForEveryString)
{
    const char* strings[] = {"A", "g", "_", "Alppg_", "...", "|()", "Hello, world", "\xC9\xCD"};
    const struct {
        const char* path;
        int height;
    } fonts[] = {{DEJAVU_MONO, 12}, {DEJAVU_MONO, 16}, {DEJAVU_MONO, 31}, {PCF_6X13, 13}, {UNIFONT, 16}};
    // Each requested height must come back exactly, with the baseline strictly inside the line.
    for (const auto& fc : fonts) {
        SCOPED_TRACE(testing::Message() << fc.path << " " << fc.height);
        Font f = font(fc.path, fc.height);
        ASSERT_TRUE(f);
        RasterFontInfo info;
        raster_font_info(f.get(), &info);
        EXPECT_EQ(info.height, fc.height);
        EXPECT_GT(info.baseline, 0);
        EXPECT_LT(info.baseline, info.height);
        for (const char* s : strings) {
            int w, h, b;
            raster_text_size(f.get(), s, int(std::strlen(s)), RASTER_TEXT_8BIT, &w, &h, &b);
            EXPECT_EQ(h, info.height) << s;
            EXPECT_EQ(b, info.baseline) << s;
        }
    }
}

// Fonts are not asserted here. A failed creation reports zeros through raster_font_info, which
// still fails this check once an earlier height has given a positive line.
TEST_F(RasterFontTest, TallerRequestsNeverGiveShorterLines)
{
    int last = 0;
    for (int h = 6; h <= 40; ++h) {
        Font f = font(DEJAVU_MONO, h);
        RasterFontInfo info;
        raster_font_info(f.get(), &info);
        EXPECT_GE(info.height, last) << h;
        last = info.height;
    }
}

// For fixed fonts, raster_font_info reports cellAdvance as maxWidth. Every string, whatever its
// glyphs, must measure count times that advance under mono, anti-aliased and bold attributes. At
// height 15 the bitmap font still lands on its 13-pixel strike.
TEST_F(RasterFontTest, MonospaceWidthIsCountTimesTheCellAdvance)
{
    for (const char* path : {DEJAVU_MONO, PCF_6X13}) {
        for (int flags : std::initializer_list<int>{0, RASTER_FONT_ANTIALIAS, RASTER_FONT_ANTIALIAS | RASTER_FONT_BOLD}) {
            Font f = font(path, 15, flags);
            ASSERT_TRUE(f);
            RasterFontInfo info;
            raster_font_info(f.get(), &info);
            EXPECT_TRUE(info.fixed);
            ASSERT_GT(info.maxWidth, 0);
            const char* strings[] = {"i", "WW", "Alppg_$", "iiiiiiiiii", "The quick brown fox jumps over the lazy dog"};
            for (const char* s : strings)
                EXPECT_EQ(text_width(f.get(), s), int(std::strlen(s)) * info.maxWidth) << path << " " << s;
            // Four 16-bit code units. The box-drawing characters and the accented letter must each
            // take one cell, as the ASCII ones do.
            std::u16string wide = u"\u2502\u2500\u00e9x";
            int w, h, b;
            raster_text_size(f.get(), wide.data(), int(wide.size()), RASTER_TEXT_16BIT, &w, &h, &b);
            EXPECT_EQ(w, 4 * info.maxWidth);
        }
    }
    // At its own strike height the bitmap font reports its design cell: 6 pixels wide, 13 high.
    Font pcf = font(PCF_6X13, 13);
    RasterFontInfo info;
    raster_font_info(pcf.get(), &info);
    EXPECT_EQ(info.maxWidth, 6);
    EXPECT_EQ(info.height, 13);
}

// Ink from any glyph, under any attribute set, must stay inside the row of cells starting at (20,
// 10). The box must contain pixels exactly of the foreground colour. The surface must record one
// update rectangle, whose left and bottom edges match the box; its top and right edges are not
// asserted.
TEST_F(RasterFontTest, TextStaysInsideItsCellBoxInTheForegroundColour)
{
    const char* strings[] = {"Ag|_", "\xC4\xDB", "MW@#", "jgpqy", "()[]{}"};
    for (const char* path : {DEJAVU_MONO, PCF_6X13}) {
        for (int flags : std::initializer_list<int>{0, RASTER_FONT_ANTIALIAS, RASTER_FONT_BOLD, RASTER_FONT_BOLD | RASTER_FONT_ANTIALIAS}) {
            Font f = font(path, 16, flags);
            RasterFontInfo info;
            raster_font_info(f.get(), &info);
            for (const char* s : strings) {
                SCOPED_TRACE(testing::Message() << path << " flags " << flags << " " << s);
                int n = int(std::strlen(s));
                Surface surf = draw(f.get(), s, n, RASTER_TEXT_8BIT, 20, 10);
                // n cells of maxWidth, one line tall, with the text's top-left at (20, 10).
                RasterRect box{20, 10, 20 + n * info.maxWidth, 10 + info.height};
                EXPECT_EQ(count_other(surf.get(), whole(surf.get()), BLACK), count_other(surf.get(), box, BLACK));
                EXPECT_GT(count_pixels(surf.get(), box, surf->fg), 0);
                for (int y = 0; y < surf->height; ++y)
                    for (int x = 0; x < surf->width; ++x) {
                        RasterPixel p = pixel(surf.get(), x, y);
                        // Red over black: only the red channel may vary.
                        ASSERT_EQ(p & 0xFF00FFFFu, 0xFF000000u) << x << "," << y;
                    }
                EXPECT_EQ(surf->update.count, 1);
                EXPECT_EQ(surf->update.bbox.left, box.left);
                EXPECT_EQ(surf->update.bbox.bottom, box.bottom);
            }
        }
    }
}

// The background may change pixels only inside the cells, and only when use-background is on.
TEST_F(RasterFontTest, BackgroundIsFilledOnlyWhenAskedAndOnlyInTheBox)
{
    Font f = font(DEJAVU_MONO, 16);
    RasterFontInfo info;
    raster_font_info(f.get(), &info);
    for (bool useBg : {false, true}) {
        Surface s(raster_open(120, 40));
        clear_to(s.get(), GREEN);
        raster_set_fg(s.get(), 0x00FFFFFF);
        raster_set_bg(s.get(), 0x00FF0000);  // blue
        raster_set_use_background(s.get(), useBg);
        raster_draw_text(s.get(), f.get(), 10, 5, "a b", 3, RASTER_TEXT_8BIT);
        RasterRect box{10, 5, 10 + 3 * info.maxWidth, 5 + info.height};
        int boxArea = (box.right - box.left) * (box.bottom - box.top);
        // Green left outside the box must equal the surface area minus the box area: the draw
        // touched nothing outside its cells.
        EXPECT_EQ(count_pixels(s.get(), whole(s.get()), GREEN) - count_pixels(s.get(), box, GREEN),
                  120 * 40 - boxArea);
        if (useBg) {
            // Opaque drawing must replace every green pixel of the box, leaving ink and background
            // only.
            EXPECT_EQ(count_pixels(s.get(), box, GREEN), 0);
            // The space in the middle is a cell of pure background.
            RasterRect space{box.left + info.maxWidth, box.top, box.left + 2 * info.maxWidth, box.bottom};
            EXPECT_EQ(count_pixels(s.get(), space, 0xFF0000FFu), info.maxWidth * info.height);
        } else {
            EXPECT_EQ(count_pixels(s.get(), box, 0xFF0000FFu), 0);
            // Transparent drawing paints no blue and changes only glyph ink, so most of the box
            // stays green.
            EXPECT_GT(count_pixels(s.get(), box, GREEN), boxArea / 2);
        }
    }
}

// Synthetic bold, outline emboldening or bitmap overstrike, must keep every advance while adding
// more than 8 pixels of ink over the regular rendering.
TEST_F(RasterFontTest, BoldInksMorePixelsWithTheSameAdvance)
{
    const struct {
        const char* path;
        int height;
    } fonts[] = {{DEJAVU_MONO, 16}, {DEJAVU_MONO, 24}, {PCF_6X13, 13}};
    for (const auto& fc : fonts) {
        Font regular = font(fc.path, fc.height, 0);
        Font bold = font(fc.path, fc.height, RASTER_FONT_BOLD);
        const char* s = "Hello|il";
        EXPECT_EQ(text_width(regular.get(), s), text_width(bold.get(), s));
        Surface r = draw(regular.get(), s, 8);
        Surface b = draw(bold.get(), s, 8);
        int inkR = count_other(r.get(), whole(r.get()), BLACK);
        int inkB = count_other(b.get(), whole(b.get()), BLACK);
        EXPECT_GT(inkB, inkR + 8) << fc.path;
    }
}

// The bold face has FT_STYLE_FLAG_BOLD set, so open_face marks its RasterFace bold. Asking for
// bold must then give exactly the regular rendering of the same file.
TEST_F(RasterFontTest, BoldOfABoldFaceIsNotEmboldenedAgain)
{
    Font plain = font(DEJAVU_MONO_BOLD, 16, 0);
    Font bold = font(DEJAVU_MONO_BOLD, 16, RASTER_FONT_BOLD);
    Surface a = draw(plain.get(), "Hello", 5);
    Surface b = draw(bold.get(), "Hello", 5);
    EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get()));
}

// With no anti-aliasing the mono load target leaves two coverage levels, so every pixel is either
// the black background or the text colour.
TEST_F(RasterFontTest, AntialiasingOffGivesOnlyForegroundAndBackground)
{
    Font f = font(DEJAVU_MONO, 17, 0);
    Surface s = draw(f.get(), "Sphinx of black quartz", 22);
    EXPECT_EQ(count_pixels(s.get(), whole(s.get()), BLACK) + count_pixels(s.get(), whole(s.get()), s->fg),
              s->width * s->height);
    // The same font object turned anti-aliased must render anew, with
    // intermediate coverage this time: the attributes emptied the cache.
    raster_font_set_attributes(f.get(), RASTER_FONT_ANTIALIAS);
    Surface a = draw(f.get(), "Sphinx of black quartz", 22);
    int solid = count_pixels(a.get(), whole(a.get()), BLACK) + count_pixels(a.get(), whole(a.get()), a->fg);
    EXPECT_LT(solid, a->width * a->height);
    // Returning to mono must reproduce the first rendering exactly: changing attributes and
    // changing them back keeps no trace.
    raster_font_set_attributes(f.get(), 0);
    Surface again = draw(f.get(), "Sphinx of black quartz", 22);
    EXPECT_EQ(pixels_of(again.get()), pixels_of(s.get()));
}

TEST_F(RasterFontTest, ForegroundOverTheSameColourChangesNothing)
{
    // Blending rounds exactly: coverage of any value over a pixel of the
    // text colour leaves that pixel as it was.
    Font f = font(DEJAVU_MONO, 20);
    // Black, white, grey and two colours with unequal channels; the surface is cleared with
    // raster_pixel of the same COLORREF the text is drawn in.
    for (COLORREF c : {0x00000000u, 0x00FFFFFFu, 0x00808080u, 0x00123456u, 0x00FE01A7u}) {
        Surface s(raster_open(100, 30));
        clear_to(s.get(), raster_pixel(c));
        raster_set_fg(s.get(), c);
        raster_draw_text(s.get(), f.get(), 0, 0, "&@%g", 4, RASTER_TEXT_8BIT);
        // Every one of the 100 by 30 pixels must still hold the clear colour, edges of the glyphs
        // included.
        EXPECT_EQ(count_pixels(s.get(), whole(s.get()), raster_pixel(c)), 100 * 30) << std::hex << c;
    }
}

// With RASTER_TEXT_BASELINE the y coordinate names the baseline, so drawing there at y plus the
// baseline must equal drawing with y at the top of the line.
TEST_F(RasterFontTest, BaselineFlagMovesTheTextUpByTheAscent)
{
    Font f = font(DEJAVU_MONO, 16);
    RasterFontInfo info;
    raster_font_info(f.get(), &info);
    Surface top = draw(f.get(), "Ajg", 3, RASTER_TEXT_8BIT, 5, 10);
    Surface base = draw(f.get(), "Ajg", 3, RASTER_TEXT_8BIT | RASTER_TEXT_BASELINE, 5, 10 + info.baseline);
    EXPECT_EQ(pixels_of(top.get()), pixels_of(base.get()));
}

// A font with a Unicode character map has a 16-bit native encoding, and its 8-bit text takes each
// byte as the character of the same code.
TEST_F(RasterFontTest, SixteenBitTextMatchesEightBitLatin1)
{
    Font f = font(DEJAVU_MONO, 16);
    EXPECT_EQ(raster_font_encoding(f.get()), RASTER_TEXT_16BIT);
    // The literal is split after the last escape so the following 'e' is not read as a further hex
    // digit of that escape.
    const char bytes[] = "Gr\xFC\xDF" "e!";
    std::u16string wide = u"Gr\u00fc\u00dfe!";
    Surface a = draw(f.get(), bytes, 6);
    Surface b = draw(f.get(), wide.data(), 6, RASTER_TEXT_16BIT);
    EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get()));
}

// The clip is 20 by 6 pixels and the eight wide letters from (0, 0) span all of it. With a white
// opaque background every clip pixel changes, to background or ink, giving exactly 120 non-black
// pixels, none outside. The update rectangle must be the clip itself.
TEST_F(RasterFontTest, ClipRectangleLimitsText)
{
    Font f = font(DEJAVU_MONO, 16);
    Surface s(raster_open(200, 60));
    RasterRect clip{10, 8, 30, 14};
    raster_set_clip(s.get(), &clip);
    raster_set_use_background(s.get(), true);
    raster_set_bg(s.get(), 0x00FFFFFF);
    raster_draw_text(s.get(), f.get(), 0, 0, "MMMMMMMM", 8, RASTER_TEXT_8BIT);
    EXPECT_EQ(count_other(s.get(), whole(s.get()), BLACK), count_other(s.get(), clip, BLACK));
    EXPECT_EQ(count_other(s.get(), clip, BLACK), 20 * 6);
    EXPECT_TRUE(s->update.bbox.left == 10 && s->update.bbox.top == 8 && s->update.bbox.right == 30 &&
                s->update.bbox.bottom == 14);
}

// Scalable faces report both scale capabilities and bitmap faces none. The encoding is 8-bit where
// the selected character map is not Unicode, or where an encoding file declares a non-Unicode
// encoding.
TEST_F(RasterFontTest, CapabilitiesAndEncodingsFollowTheFontKind)
{
    const struct {
        std::string path;
        int caps;
        int encoding;
    } cases[] = {
        {DEJAVU_MONO, RASTER_CAP_SCALE_HEIGHT | RASTER_CAP_SCALE_WIDTH, RASTER_TEXT_16BIT},
        {PCF_6X13, 0, RASTER_TEXT_16BIT},
        {PCF_6X13_LATIN2, 0, RASTER_TEXT_8BIT},  // ISO 8859-2 codes are bytes, not Unicode
        {testdata("termtcs1.kfe"), RASTER_CAP_SCALE_HEIGHT | RASTER_CAP_SCALE_WIDTH, RASTER_TEXT_8BIT},
        {testdata("fallback.kfe"), RASTER_CAP_SCALE_HEIGHT | RASTER_CAP_SCALE_WIDTH, RASTER_TEXT_16BIT},
        {testdata("kestrel-test.bdf"), 0, RASTER_TEXT_16BIT},
    };
    for (const auto& c : cases) {
        Font f = font(c.path, 14);
        ASSERT_TRUE(f) << c.path;
        EXPECT_EQ(raster_font_capabilities(f.get()), c.caps) << c.path;
        EXPECT_EQ(raster_font_encoding(f.get()), c.encoding) << c.path;
    }
}

// select_strike picks the fixed size nearest in height, so every request from 1 to 200 pixels must
// land on the same 13-pixel line with baseline 11.
TEST_F(RasterFontTest, BitmapFontsTakeTheNearestStrike)
{
    for (int h : {1, 8, 13, 20, 200}) {
        Font f = font(PCF_6X13, h);
        ASSERT_TRUE(f);
        RasterFontInfo info;
        raster_font_info(f.get(), &info);
        EXPECT_EQ(info.height, 13);
        EXPECT_EQ(info.baseline, 11);
    }
}

// A requested width changes only the horizontal scale: the advance of "$" orders narrow, natural
// and wide, while fit_height leaves the line height unchanged.
TEST_F(RasterFontTest, WidthScalesScalableFontsIndependently)
{
    Font narrow = font(DEJAVU_MONO, 20, RASTER_FONT_ANTIALIAS, 7);
    Font natural = font(DEJAVU_MONO, 20, RASTER_FONT_ANTIALIAS, 0);
    Font wide = font(DEJAVU_MONO, 20, RASTER_FONT_ANTIALIAS, 16);
    int n = text_width(narrow.get(), "$"), m = text_width(natural.get(), "$"), w = text_width(wide.get(), "$");
    EXPECT_LT(n, m);
    EXPECT_LT(m, w);
    RasterFontInfo a, b;
    raster_font_info(narrow.get(), &a);
    raster_font_info(wide.get(), &b);
    EXPECT_EQ(a.height, b.height);  // the height stays
}

// fit_height searches the vertical scale for each line, so each of the six faces must give every
// height from 2 to 120 exactly. The baseline must stay in the lower half of the line, which rules
// out a line padded above its glyphs.
TEST_F(RasterFontTest, ScalableLineHeightIsExactlyTheRequest)
{
    const std::string faces[] = {DEJAVU_MONO, DEJAVU_MONO_BOLD, DEJAVU_SANS, UNIFONT, testdata("termtcs1.kfe"),
                                 testdata("fallback.kfe")};
    for (const std::string& path : faces) {
        for (int h = 2; h <= 120; ++h) {
            Font f = font(path, h);
            ASSERT_TRUE(f) << path << " " << h;
            RasterFontInfo info;
            raster_font_info(f.get(), &info);
            EXPECT_EQ(info.height, h) << path;
            EXPECT_GE(info.baseline, info.height / 2) << path << " " << h;
            EXPECT_LT(info.baseline, info.height) << path << " " << h;
        }
    }
}

// Integer arithmetic for the lower bound: at height 8 a capital must ink at least 8 * 6 / 10 = 4
// rows.
TEST_F(RasterFontTest, GlyphsGrowWithTheLine)
{
    // The largest size for each line is taken, and a taller line never
    // holds smaller glyphs.
    int last = 0;
    for (int h = 8; h <= 60; ++h) {
        Font f = font(DEJAVU_MONO, h, 0);
        Surface s = draw(f.get(), "H", 1, RASTER_TEXT_8BIT, 4, 0);
        RasterRect box = ink_box(s.get(), BLACK);
        int ink = box.bottom - box.top;
        EXPECT_GE(ink, last) << h;
        EXPECT_GE(ink, h * 6 / 10) << h;  // capitals take most of the line
        last = ink;
    }
}

// One font per height and width, with attributes changed in turn on that same font. Each change
// runs refit_width, which remeasures the cell glyph under the new hinting and fits again when the
// advance moved. For fixed fonts seven characters must also take exactly seven cells.
TEST_F(RasterFontTest, CellWidthIsExactlyTheRequest)
{
    const int heights[] = {10, 16, 17, 24, 33};
    const int flagSets[] = {0, RASTER_FONT_ANTIALIAS, RASTER_FONT_ANTIALIAS | RASTER_FONT_BOLD};
    for (const std::string& path : {std::string(DEJAVU_MONO), std::string(DEJAVU_SANS), testdata("termtcs1.kfe")}) {
        for (int h : heights) {
            for (int w = 3; w <= 30; ++w) {
                Font f(raster_font_create(path.c_str(), h, w));
                ASSERT_TRUE(f) << path << " " << h << "x" << w;
                // Hinting may move an advance: the width must hold for
                // every attribute set, changed on the same font.
                for (int flags : flagSets) {
                    raster_font_set_attributes(f.get(), flags);
                    SCOPED_TRACE(testing::Message() << path << " " << h << "x" << w << " flags " << flags);
                    EXPECT_EQ(text_width(f.get(), "$"), w);
                    RasterFontInfo info;
                    raster_font_info(f.get(), &info);
                    EXPECT_EQ(info.height, h);
                    if (info.fixed) {
                        EXPECT_EQ(text_width(f.get(), "Alppg_$"), 7 * w);
                    }
                }
            }
        }
    }
}

// The block's ink may be one column narrower than the cell, from anti-aliasing at its edges, but
// never wider. It must also span at least the line height less two.
TEST_F(RasterFontTest, GlyphsTakeTheShapeOfTheCell)
{
    // The full block covers its whole cell in DejaVu Sans Mono: narrow and
    // wide cells scale the glyph, not only the advance.
    const std::u16string block = u"\u2588";
    for (int h : {16, 24}) {
        for (int w : {5, 8, 12, 20}) {
            Font f = font(DEJAVU_MONO, h, RASTER_FONT_ANTIALIAS, w);
            Surface s = draw(f.get(), block.data(), 1, RASTER_TEXT_16BIT, 10, 5);
            RasterRect box = ink_box(s.get(), BLACK);
            EXPECT_GE(box.right - box.left, w - 1) << h << "x" << w;
            EXPECT_LE(box.right - box.left, w) << h << "x" << w;
            EXPECT_GE(box.bottom - box.top, h - 2) << h << "x" << w;
        }
    }
}

TEST_F(RasterFontTest, FallbackGlyphsStayInThePrimaryCell)
{
    // Unifont's DEC scan lines 1 and 9 sit on its ascender and descender
    // lines. Sized by its own line, Unifont would put them outside DejaVu's
    // cell, where the cell box clips them away; sized into that cell they
    // show at its top and bottom.
    const char16_t scan1 = u'\u23ba', scan9 = u'\u23bd';
    for (int h = 8; h <= 40; ++h) {
        for (int w : {0, 7, 12}) {
            Font f = font(testdata("fallback.kfe"), h, RASTER_FONT_ANTIALIAS, w);
            ASSERT_TRUE(f);
            RasterFontInfo info;
            raster_font_info(f.get(), &info);
            Surface top = draw(f.get(), &scan1, 1, RASTER_TEXT_16BIT, 4, 3);
            Surface bottom = draw(f.get(), &scan9, 1, RASTER_TEXT_16BIT, 4, 3);
            RasterRect t = ink_box(top.get(), BLACK), b = ink_box(bottom.get(), BLACK);
            SCOPED_TRACE(testing::Message() << h << "x" << w);
            ASSERT_GT(t.bottom, t.top);
            ASSERT_GT(b.bottom, b.top);
            // Ink rows are taken relative to the drawing's top at y = 3. The upper scan line must
            // end within the top quarter of the line, rounded up: at height 16, within (16 + 3) /
            // 4 = 4 rows.
            EXPECT_LE(t.bottom - 3, (info.height + 3) / 4);
            // The lower scan line must start within the bottom quarter: at height 16, at row 12 or
            // below.
            EXPECT_GE(b.top - 3, info.height - (info.height + 3) / 4);
        }
    }
}

// The BDF font at its own height gives an 8-pixel line with baseline 6. Drawn without the baseline
// flag, bitmap row r lands at y = 20 + r and column c at x = 10 + c.
TEST_F(RasterFontTest, BdfGlyphIsDrawnPixelForPixelAndBoldOverstrikes)
{
    Font f = font(testdata("kestrel-test.bdf"), 8, 0);
    ASSERT_TRUE(f);
    RasterFontInfo info;
    raster_font_info(f.get(), &info);
    EXPECT_EQ(info.height, 8);
    EXPECT_EQ(info.baseline, 6);
    // Expected bits for each row of the glyph; the high bit is the leftmost column.
    static const uint8_t glyphA[8] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x00, 0x00};
    for (bool bold : {false, true}) {
        raster_font_set_attributes(f.get(), bold ? RASTER_FONT_BOLD : 0);
        Surface s = draw(f.get(), "A", 1, RASTER_TEXT_8BIT, 10, 20);
        for (int r = 0; r < 8; ++r) {
            unsigned row = glyphA[r];
            if (bold)
                row |= row >> 1;  // each pixel also covers its right neighbour
            for (int c = 0; c < 8; ++c) {
                bool on = row & (0x80 >> c);
                EXPECT_EQ(pixel(s.get(), 10 + c, 20 + r), on ? s->fg : BLACK) << "bold " << bold << " " << c << "," << r;
            }
        }
        // All ink, bold included, must stay within the 8 by 8 square at (10, 20).
        EXPECT_EQ(count_other(s.get(), whole(s.get()), BLACK), count_other(s.get(), {10, 20, 18, 28}, BLACK));
    }
}

// Each byte drawn with the encoding file must render exactly as its listed Unicode character drawn
// with DejaVu Sans Mono, and must ink something.
TEST_F(RasterFontTest, EncodingFileDrawsBytesAsTheirTerminalCharacters)
{
    Font kfe = font(testdata("termtcs1.kfe"), 16);
    Font uni = font(DEJAVU_MONO, 16);
    ASSERT_TRUE(kfe);
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{0xB3, u'\u2502'}, {0xC4, u'\u2500'}, {0xDB, u'\u2588'}, {0x41, u'A'}, {0xE1, u'\u00df'}, {0x9C, u'\u00a3'}};
    for (const auto& c : cases) {
        Surface a = draw(kfe.get(), &c.byte, 1);
        Surface b = draw(uni.get(), &c.unicode, 1, RASTER_TEXT_16BIT);
        EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get())) << std::hex << int(c.byte);
        EXPECT_GT(count_other(a.get(), whole(a.get()), BLACK), 0);
    }
    // 16-bit text to an 8-bit font keeps the low byte.
    char16_t unit = 0x01B3;
    Surface c = draw(kfe.get(), &unit, 1, RASTER_TEXT_16BIT);
    Surface d = draw(uni.get(), u"\u2502", 1, RASTER_TEXT_16BIT);
    EXPECT_EQ(pixels_of(c.get()), pixels_of(d.get()));
}

// The map lines of this file override the encoding for single bytes: 0xB3 must draw U+2551 and 'A'
// must draw 'B'.
TEST_F(RasterFontTest, MapLinesOverrideSingleBytes)
{
    Font kfe = font(testdata("mapped.kfe"), 16);
    Font uni = font(DEJAVU_MONO, 16);
    ASSERT_TRUE(kfe);
    const unsigned char bytes[] = {0xB3, 'A'};
    const char16_t expect[] = {u'\u2551', u'B'};
    Surface a = draw(kfe.get(), bytes, 2);
    Surface b = draw(uni.get(), expect, 2, RASTER_TEXT_16BIT);
    EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get()));
}

TEST_F(RasterFontTest, GlyphMissingFromTheFirstFontComesFromTheFallback)
{
    Font kfe = font(testdata("fallback.kfe"), 16);
    Font dejavu = font(DEJAVU_MONO, 16);
    ASSERT_TRUE(kfe);
    // THAI CHARACTER KO KAI is not in DejaVu Sans Mono but is in Unifont;
    // DejaVu alone draws its missing-glyph box instead.
    const char16_t ko = u'\u0e01';
    Surface viaKfe = draw(kfe.get(), &ko, 1, RASTER_TEXT_16BIT);
    Surface viaDejavu = draw(dejavu.get(), &ko, 1, RASTER_TEXT_16BIT);
    // The two renderings must differ, and the encoding file's must ink more than five pixels, so
    // that an empty glyph cannot pass.
    EXPECT_NE(pixels_of(viaKfe.get()), pixels_of(viaDejavu.get()));
    EXPECT_GT(count_other(viaKfe.get(), whole(viaKfe.get()), BLACK), 5);
    // Characters the first font has still come from it.
    Surface a1 = draw(kfe.get(), u"A\u2502", 2, RASTER_TEXT_16BIT);
    Surface a2 = draw(dejavu.get(), u"A\u2502", 2, RASTER_TEXT_16BIT);
    EXPECT_EQ(pixels_of(a1.get()), pixels_of(a2.get()));
}

// open_encoding_file skips a font line whose file will not open. The next face becomes faces[0]
// and gives the metrics, so the result matches that face opened directly.
TEST_F(RasterFontTest, MissingFontLinesAreSkipped)
{
    Font kfe = font(testdata("missing-first.kfe"), 16);
    Font dejavu = font(DEJAVU_MONO, 16);
    ASSERT_TRUE(kfe);
    Surface a = draw(kfe.get(), u"Hi\u2502", 3, RASTER_TEXT_16BIT);
    Surface b = draw(dejavu.get(), u"Hi\u2502", 3, RASTER_TEXT_16BIT);
    EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get()));
}

// With bold requested, an encoding file's glyphs come from its bold face and are not emboldened
// again, matching the bold file opened on its own.
TEST_F(RasterFontTest, EncodingFileBoldUsesTheBoldFile)
{
    Font kfe = font(testdata("termtcs1.kfe"), 16, RASTER_FONT_ANTIALIAS | RASTER_FONT_BOLD);
    Font boldFile = font(DEJAVU_MONO_BOLD, 16, RASTER_FONT_ANTIALIAS);
    ASSERT_TRUE(kfe);
    Surface a = draw(kfe.get(), "Bold", 4);
    Surface b = draw(boldFile.get(), "Bold", 4);
    EXPECT_EQ(pixels_of(a.get()), pixels_of(b.get()));
}

// Every case must give no font: a missing or relative path, a directory, a device, a FIFO, which
// regular_file rejects before FreeType could block reading it, empty, random or truncated data,
// encoding files with bad lines or no usable font line, and out-of-range sizes. The loop as a
// whole must finish within five seconds.
TEST_F(RasterFontTest, UnusableFilesAndSizesGiveNoFont)
{
    // mkdtemp rewrites the trailing X characters in place, so the template must be a writable
    // array.
    char dir[] = "/tmp/kestrel-raster-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // The ofstream is a temporary, flushed and closed at the end of its statement, so the file is
    // complete before its path is used.
    auto write = [&](const std::string& name, const std::string& data) {
        std::ofstream(d + "/" + name, std::ios::binary) << data;
        return d + "/" + name;
    };
    std::ifstream ttf(DEJAVU_MONO, std::ios::binary);
    std::string ttfData((std::istreambuf_iterator<char>(ttf)), std::istreambuf_iterator<char>());
    std::ifstream pcf(PCF_6X13, std::ios::binary);
    std::string pcfData((std::istreambuf_iterator<char>(pcf)), std::istreambuf_iterator<char>());
    std::string fifo = d + "/fifo.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        int height, width;
    } cases[] = {
        {"/nonexistent/font.ttf", 16, 0},
        {"relative/DejaVuSansMono.ttf", 16, 0},
        {"/tmp", 16, 0},
        {"/dev/null", 16, 0},
        {fifo, 16, 0},
        {write("empty.ttf", ""), 16, 0},
        {write("garbage.ttf", std::string(5000, '\x5a')), 16, 0},
        {write("head.ttf", ttfData.substr(0, 12)), 16, 0},
        {write("truncated.pcf.gz", pcfData.substr(0, pcfData.size() / 3)), 13, 0},
        {write("garbage.kfe", "font /x\nbogus\n"), 16, 0},
        {write("nofonts.kfe", "font /nonexistent/a.ttf\nfont /nonexistent/b.ttf\n"), 16, 0},
        {testdata("garbage.kfe"), 16, 0},
        {DEJAVU_MONO, 0, 0},
        {DEJAVU_MONO, -16, 0},
        {DEJAVU_MONO, RASTER_MAX_FONT_SIZE + 1, 0},
        {DEJAVU_MONO, 16, -1},
        {DEJAVU_MONO, 16, RASTER_MAX_FONT_SIZE + 1},
    };
    auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        RasterFont* f = raster_font_create(c.path.c_str(), c.height, c.width);
        EXPECT_EQ(f, nullptr) << c.path << " " << c.height << "x" << c.width;
        // raster_font_destroy returns at once for a null font, so each case is passed to it
        // unchecked.
        raster_font_destroy(f);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(raster_font_create(nullptr, 16, 0), nullptr);
    // A TrueType file cut in the middle may open, but drawing from it must
    // stay safe.
    std::string half = write("half.ttf", ttfData.substr(0, ttfData.size() / 2));
    if (RasterFont* f = raster_font_create(half.c_str(), 16, 0)) {
        Surface s = draw(f, "Hello \xB3\xFF", 8);
        raster_font_destroy(f);
    }
    // The single quotes keep the generated directory path one shell word for rm.
    std::string cmd = "rm -rf '" + d + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// At the ends of the size range the scale searches must each finish within a second.
// largest_scale_within brackets by doubling steps and then bisects, so even an answer far from the
// guess costs a few dozen measurements.
TEST_F(RasterFontTest, ExtremeSizesAreFoundQuickly)
{
    const struct {
        int height, width;
    } cases[] = {{1, 0}, {1, 1}, {2, 1}, {1, RASTER_MAX_FONT_SIZE}, {RASTER_MAX_FONT_SIZE, 1},
                 {RASTER_MAX_FONT_SIZE, 0}, {RASTER_MAX_FONT_SIZE, RASTER_MAX_FONT_SIZE}};
    for (const std::string& path : {std::string(DEJAVU_MONO), testdata("fallback.kfe")}) {
        for (const auto& c : cases) {
            auto start = std::chrono::steady_clock::now();
            Font f = font(path, c.height, RASTER_FONT_ANTIALIAS, c.width);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.height << "x" << c.width;
            ASSERT_TRUE(f) << path << " " << c.height << "x" << c.width;
            RasterFontInfo info;
            raster_font_info(f.get(), &info);
            // No face has a line below two pixels: one ascent, one descent.
            EXPECT_EQ(info.height, std::max(c.height, 2)) << path;
            if (c.width > 0) {
                // A requested width must hold exactly even at height 1 or at the largest size.
                EXPECT_EQ(text_width(f.get(), "$"), c.width) << path << " " << c.height;
            }
        }
    }
}

// A null font measures zero, and so does a count of zero or less. Drawing with a null font or a
// negative count inks nothing and records no update. raster_font_info with a null font zeroes the
// whole record, which starts at nonzero values here to show it is overwritten.
TEST_F(RasterFontTest, NullFontMeasuresZeroAndDrawsNothing)
{
    int w = 1, h = 1, b = 1;
    raster_text_size(nullptr, "abc", 3, 0, &w, &h, &b);
    EXPECT_EQ(w + h + b, 0);
    Font f = font(DEJAVU_MONO, 16);
    w = h = b = 1;
    raster_text_size(f.get(), "abc", 0, 0, &w, &h, &b);
    EXPECT_EQ(w + h + b, 0);
    raster_text_size(f.get(), "abc", -3, 0, &w, &h, &b);
    EXPECT_EQ(w + h + b, 0);
    Surface s = draw(nullptr, "abc", 3);
    EXPECT_EQ(count_other(s.get(), whole(s.get()), BLACK), 0);
    Surface t = draw(f.get(), "abc", -1);
    EXPECT_EQ(count_other(t.get(), whole(t.get()), BLACK), 0);
    EXPECT_EQ(t->update.count, 0);
    RasterFontInfo info{5, 5, 5, true};
    raster_font_info(nullptr, &info);
    EXPECT_EQ(info.height + info.baseline + info.maxWidth, 0);
    EXPECT_EQ(raster_font_capabilities(nullptr), 0);
}

// 300 draws of 100,000 characters each must finish within three seconds, so text wholly off the
// surface has to be rejected before any glyph work. Text starting near INT_MAX must not wrap
// around, which the untouched strip left of x = 10 checks.
TEST_F(RasterFontTest, TextFarOutsideTheSurfaceIsCheap)
{
    Font f = font(DEJAVU_MONO, 16);
    std::string longText(100000, 'x');
    Surface s(raster_open(100, 40));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        raster_draw_text(s.get(), f.get(), INT_MIN, INT_MIN, longText.data(), int(longText.size()), 0);
        raster_draw_text(s.get(), f.get(), INT_MAX - 5, 0, longText.data(), int(longText.size()), 0);
        raster_draw_text(s.get(), f.get(), 10, 10, longText.data(), int(longText.size()), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(count_other(s.get(), {0, 0, 10, 40}, BLACK), 0);
}

namespace {

// What raster_draw_cells stands for: the box filled (for opaque cells),
// then each character drawn alone, clipped to its own cell.
void draw_cells_one_by_one(RasterSurface* s, RasterFont* f, int x, int baseline, const unsigned char* text, int count,
                           int cellWidth, const RasterRect& box, const RasterPixel* background)
{
    // The reference writes pixels directly, so it bounds the box to the surface itself.
    if (background) {
        RasterRect r{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, s->width),
                     std::min(box.bottom, s->height)};
        for (int y = r.top; y < r.bottom; ++y)
            for (int px = r.left; px < r.right; ++px)
                s->pixels[size_t(y) * s->width + px] = *background;
    }
    // Each cell's clip is its own column intersected with the run's box. A cell lying wholly left
    // of the box, as when the run starts off the surface, is skipped.
    for (int i = 0; i < count; ++i) {
        int cx = x + i * cellWidth;
        RasterRect cell{std::max(cx, box.left), box.top, std::min(cx + cellWidth, box.right), box.bottom};
        if (cell.right <= cell.left)
            continue;
        raster_set_clip(s, &cell);
        // The baseline flag makes y the baseline, matching the baseline that raster_draw_cells
        // receives.
        raster_draw_text(s, f, cx, baseline, &text[i], 1, RASTER_TEXT_8BIT | RASTER_TEXT_BASELINE);
    }
    // Clearing the clip leaves the surface as the next line's drawing expects it.
    raster_set_clip(s, nullptr);
}

}  // namespace

TEST_F(RasterFontTest, CellRunsDrawExactlyLikeCellsDrawnOneByOne)
{
    std::vector<unsigned char> text;
    // Every code from 32 to 255 is drawn once a pass; 127 is replaced by 'W'.
    for (int c = 32; c < 256; ++c)
        text.push_back(static_cast<unsigned char>(c == 127 ? 'W' : c));
    struct Case {
        const char* path;
        int height, cellWidth;
        int x, top, boxHeight;  // the run's box starts at (x, top)
        bool opaque;
    };
    const Case cases[] = {
        {DEJAVU_MONO, 16, 0, 3, 2, 16, true},     // the font's own cell
        {DEJAVU_MONO, 16, 0, 3, 2, 16, false},    // drawn over what is there
        {DEJAVU_SANS, 17, 0, 0, 0, 17, true},     // proportional: glyphs wider than the cell are cut
        {DEJAVU_SANS, 17, 5, 1, 4, 12, true},     // narrow cells, a box shorter than the line
        {DEJAVU_MONO, 20, 14, -9, -5, 20, true},  // wide cells, partly off the surface
        {UNIFONT, 16, 0, 2, 1, 16, true},         // bitmap glyphs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Font f = font(c.path, c.height);
        ASSERT_TRUE(f);
        RasterFontInfo info;
        raster_font_info(f.get(), &info);
        // A cell width of 0 in a case means the font's own cell, the maxWidth that
        // raster_font_info reports.
        int cellWidth = c.cellWidth > 0 ? c.cellWidth : info.maxWidth;
        // More colour pairs than the renderer keeps blend tables for.
        for (int pair = 0; pair < 20; ++pair) {
            SCOPED_TRACE(pair);
            Surface want(raster_open(400, 300)), got(raster_open(400, 300));
            for (RasterSurface* s : {want.get(), got.get()})
                for (size_t i = 0; i < size_t(s->width) * s->height; ++i)
                    s->pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);  // something to draw over
            // Pairs share their text colour two by two: cells that differ
            // only in their background.
            COLORREF fg = 0x00102030u * uint32_t(pair / 2 + 1) ^ 0x00FFFFFFu;
            RasterPixel bg = 0xFF000000u | (0x00332211u * uint32_t(pair + 3));
            // Cells a line holds within 360 pixels: with 14-pixel cells, 360 / 14 = 25.
            int perLine = 360 / cellWidth;
            // Twice: the second pass draws cells the renderer has seen (its
            // glyphs and opaque cells are cached by then).
            for (int pass = 0; pass < 2; ++pass)
            for (size_t start = 0, line = 0; start < text.size(); start += perLine, ++line) {
                int n = int(std::min(text.size() - start, size_t(perLine)));
                // Lines sit one pixel apart, so each line's box starts below the previous one's.
                int top = c.top + int(line) * (c.boxHeight + 1);
                RasterRect box{c.x, top, c.x + n * cellWidth, top + c.boxHeight};
                // The baseline follows the font, not the box. Where the box is shorter than the
                // line, as 12 against 17, the box cuts off the bottom of the glyphs.
                int baseline = top + info.baseline;
                raster_set_fg(want.get(), fg);
                raster_set_fg(got.get(), fg);
                draw_cells_one_by_one(want.get(), f.get(), c.x, baseline, &text[start], n, cellWidth, box,
                                      c.opaque ? &bg : nullptr);
                raster_draw_cells(got.get(), f.get(), c.x, baseline, &text[start], n, cellWidth, box,
                                  c.opaque ? &bg : nullptr);
            }
            // The whole surface must match after both passes, cached cells included; ASSERT stops
            // at the first colour pair that differs.
            ASSERT_EQ(pixels_of(want.get()), pixels_of(got.get()));
            EXPECT_GT(got->update.count, 0);
        }
    }
}
