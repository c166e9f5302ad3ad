// Font lookup through fixture font directories (fonts.dir, fonts.alias),
// wildcard XLFD selection, natural order, and fitting fonts to an exact
// pixel height and width.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "paths.h"
#include "pgl_testutil.h"

namespace {

std::string findfont(const char* name, int height = 14, int* found = nullptr)
{
    char* p = font_findfont(name, height, 0, found);
    std::string s = p ? p : "(null)";
    free(p);
    return s;
}

std::string nowild(const char* name, int* found = nullptr)
{
    char* p = findfont_nowildcard(name, found);
    std::string s = p ? p : "(null)";
    free(p);
    return s;
}

const char* kFixed = "-test-fixed-medium-r-normal--%d-%d0-75-75-c-60-iso8859-1";

std::string fixed(int px)
{
    char buf[128];
    snprintf(buf, sizeof buf, kFixed, px, px);
    return buf;
}

class PglFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        d1 = tmp.path() + "/d1";
        d2 = tmp.path() + "/d2";
        mkdir(d1.c_str(), 0700);
        mkdir(d2.c_str(), 0700);
        const char* dirs[] = {d1.c_str(), d2.c_str()};
        font_setdirectories(dirs, 2);
    }
    void TearDown() override { font_setdirectories(nullptr, 0); }
    void write(const std::string& dir, const std::string& name, const std::string& text)
    {
        std::string p = dir + "/" + name;
        FILE* f = fopen(p.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    // fonts.dir of d1: the fixed face at pixel sizes 20, 9, 14, 10 (file order
    // deliberately not sorted).
    void fixedSizes()
    {
        write(d1, "fonts.dir",
              "4\nf20.pcf " + fixed(20) + "\nf9.pcf " + fixed(9) + "\nf14.pcf " + fixed(14) + "\nf10.pcf " +
                  fixed(10) + "\n");
    }
    TempDir tmp;
    std::string d1, d2;
};

TEST_F(PglFonts, WildcardPicksTheLargestSizeNotAboveTheRequest)
{
    fixedSizes();
    const char* pattern = "-test-fixed-medium-r-normal--*-*-75-75-c-*-iso8859-1";
    struct {
        int request;
        const char* file;
        int found;
    } cases[] = {
        {15, "f14.pcf", 14}, {14, "f14.pcf", 14}, {13, "f10.pcf", 10}, {100, "f20.pcf", 20},
        {9, "f9.pcf", 9},
        {3, "f9.pcf", 9},  // all larger: the first in natural order (9 sorts before 10)
    };
    for (const auto& c : cases) {
        int found = -1;
        EXPECT_EQ(findfont(pattern, c.request, &found), d1 + "/" + c.file) << c.request;
        EXPECT_EQ(found, c.found) << c.request;
    }
}

TEST_F(PglFonts, AliasToAWildcard)
{
    fixedSizes();
    write(d2, "fonts.alias",
          "! comment line\n\nmyface -test-fixed-medium-r-normal--*-*-75-75-c-*-iso8859-1\n"
          "tabbed\t-test-fixed-medium-r-normal--10-100-75-75-c-60-iso8859-1\n");
    EXPECT_EQ(findfont("myface", 12), d1 + "/f10.pcf");
    EXPECT_EQ(findfont("tabbed", 50), d1 + "/f10.pcf");
    EXPECT_EQ(findfont("myfac", 12), "(null)");  // aliases match exactly
}

TEST_F(PglFonts, WildcardWithoutMatchIsNull)
{
    fixedSizes();
    EXPECT_EQ(findfont("-test-nothing-*"), "(null)");
    EXPECT_EQ(findfont("-test-fixed-bold-*"), "(null)");
}

TEST_F(PglFonts, EnumerationIsInNaturalOrder)
{
    fixedSizes();
    int n = 0;
    char** list = font_enumfonts("-test-fixed-*", 100, &n);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::string(list[0]), fixed(9));
    EXPECT_EQ(std::string(list[1]), fixed(10));
    EXPECT_EQ(std::string(list[2]), fixed(14));
    EXPECT_EQ(std::string(list[3]), fixed(20));
    EXPECT_EQ(list[4], nullptr);
    font_freefontnames(list);
    list = font_enumfonts("-test-fixed-*", 2, &n);
    EXPECT_EQ(n, 2);
    font_freefontnames(list);
    char* bogus[] = {nullptr};
    font_freefontnames(bogus);  // not from font_enumfonts: ignored
    EXPECT_EQ(font_enumfonts("-none-*", 10, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(PglFonts, ScalableEntryMatchesAPixelSize)
{
    write(d1, "fonts.dir", "1\ndv.ttf -test-dejavu-medium-r-normal--0-0-0-0-m-0-iso10646-1\n");
    struct {
        const char* name;
        bool found;
    } cases[] = {
        {"-test-dejavu-medium-r-normal--14-0-0-0-m-0-iso10646-1", true},
        {"-test-dejavu-medium-r-normal--0-0-0-0-m-0-iso10646-1", true},
        {"-test-dejavu-medium-r-normal--140-0-0-0-m-0-iso10646-1", true},
        {"-test-dejavu-medium-r-normal--14-140-0-0-m-0-iso10646-1", false},
        {"-test-dejavu-bold-r-normal--14-0-0-0-m-0-iso10646-1", false},
        {"-test-dejavu-medium-r-normal---0-0-0-m-0-iso10646-1", false},
    };
    for (const auto& c : cases) {
        int found = -1;
        EXPECT_EQ(nowild(c.name, &found), c.found ? d1 + "/dv.ttf" : "(null)") << c.name;
        if (c.found) {
            EXPECT_EQ(found, 0) << c.name;
        }
    }
}

TEST_F(PglFonts, ScalableXlfdCreatesAFont)
{
    ASSERT_EQ(symlink(kDejaVuMono, (d1 + "/dv.ttf").c_str()), 0);
    write(d1, "fonts.dir", "1\ndv.ttf -test-dejavu-medium-r-normal--0-0-0-0-m-0-iso10646-1\n");
    RasterFont* f = font_createfont(nullptr, "-test-dejavu-medium-r-normal--14-0-0-0-m-0-iso10646-1", 14, 0, 2);
    ASSERT_NE(f, nullptr);
    raster_font_destroy(f);
    f = font_createfont(nullptr, "-test-dejavu-*", -14, 0, 2);  // wildcard picks the scalable entry
    ASSERT_NE(f, nullptr);
    raster_font_destroy(f);
}

TEST_F(PglFonts, AliasLoopsEnd)
{
    write(d1, "fonts.alias", "a b\nb a\nself self\n");
    write(d2, "fonts.alias", "c0 c1\nc1 c2\nc2 c3\nc3 c4\nc4 c5\nc5 /fonts/real.ttf\n");
    EXPECT_EQ(findfont("a"), "(null)");
    EXPECT_EQ(findfont("self"), "(null)");
    EXPECT_EQ(findfont("c0"), "/fonts/real.ttf");
}

TEST_F(PglFonts, OverlongFontsDirLinesAreSkippedWhole)
{
    // In a 128-byte line buffer the tail of the long line would read as a
    // second entry; here the whole line is dropped and still counts as one.
    std::string longline = "x.pcf -test-long-";
    longline.append(127 - longline.size(), 'a');
    longline += "bogus.pcf -test-bogus-medium-r-normal--10-100-75-75-c-60-iso8859-1";
    write(d1, "fonts.dir", "2\n" + longline + "\nok.pcf -test-ok-medium-r-normal--10-100-75-75-c-60-iso8859-1\n");
    EXPECT_EQ(findfont("-test-bogus-*"), "(null)");
    EXPECT_EQ(nowild("bogus"), "(null)");
    EXPECT_EQ(nowild("x"), "(null)");
    EXPECT_EQ(nowild("-test-ok-medium-r-normal--10-100-75-75-c-60-iso8859-1"), d1 + "/ok.pcf");
}

TEST_F(PglFonts, FontsDirLineLengthLimit)
{
    struct {
        size_t length;  // characters of the line, newline excluded
        bool kept;
    } cases[] = {{126, true}, {127, false}, {300, false}};
    for (const auto& c : cases) {
        std::string line = "edge.pcf -test-edge-";
        line.append(c.length - line.size(), 'z');
        write(d1, "fonts.dir", "1\n" + line + "\n");
        EXPECT_EQ(nowild("edge"), c.kept ? d1 + "/edge.pcf" : "(null)") << c.length;
    }
}

TEST_F(PglFonts, OverlongAliasLinesAreSkippedWhole)
{
    std::string longline = "longname ";
    longline.append(255 - longline.size(), 'q');
    longline += "evil /etc/passwd";
    write(d1, "fonts.alias", longline + "\nshort /fonts/short.ttf\n");
    EXPECT_EQ(findfont("evil"), "(null)");
    EXPECT_EQ(findfont("longname"), "(null)");
    EXPECT_EQ(findfont("short"), "/fonts/short.ttf");
}

TEST_F(PglFonts, FontsDirCountAndEof)
{
    // A count larger than the lines present ends at the end of the file; a
    // smaller one leaves the rest unread; a bad count lists nothing.
    write(d1, "fonts.dir", "9\na.pcf -t-a-\nb.pcf -t-b-");
    EXPECT_EQ(nowild("a"), d1 + "/a.pcf");
    EXPECT_EQ(nowild("b"), d1 + "/b.pcf");  // last line without a newline
    write(d1, "fonts.dir", "1\na.pcf -t-a-\nb.pcf -t-b-\n");
    EXPECT_EQ(nowild("b"), "(null)");
    write(d1, "fonts.dir", "zero\na.pcf -t-a-\n");
    EXPECT_EQ(nowild("a"), "(null)");
    write(d1, "fonts.dir", "");
    EXPECT_EQ(nowild("a"), "(null)");
}

TEST_F(PglFonts, NamesMatchTheFileStem)
{
    write(d1, "fonts.dir", "2\nmono.b.pcf.gz -t-m-\nCase.ttf -t-c-\n");
    struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"mono", "mono.b.pcf.gz"}, {"mono.b.pcf.gz", "mono.b.pcf.gz"}, {"mono.b", nullptr},
        {"Case", "Case.ttf"}, {"case", nullptr}, {"mon", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nowild(c.name), c.result ? d1 + "/" + c.result : "(null)") << c.name;
}

TEST_F(PglFonts, DirectoriesWithoutFontsDirAndPaths)
{
    write(d2, "plain.ttf", "");
    EXPECT_EQ(nowild("plain.ttf"), d2 + "/plain.ttf");
    EXPECT_EQ(nowild("missing.ttf"), "(null)");
    EXPECT_EQ(nowild("sub/missing.ttf"), "sub/missing.ttf");
    EXPECT_EQ(nowild("/abs/font.ttf"), "/abs/font.ttf");
    EXPECT_EQ(nowild(""), "(null)");
    EXPECT_EQ(findfont(nullptr), "(null)");
    // A directory whose fonts.dir lists nothing is passed over entirely.
    write(d1, "fonts.dir", "0\n");
    write(d1, "plain.ttf", "");
    EXPECT_EQ(nowild("plain.ttf"), d2 + "/plain.ttf");
}

TEST_F(PglFonts, EarlierDirectoriesWin)
{
    write(d1, "fonts.dir", "1\nsame.pcf -t-same-\n");
    write(d2, "fonts.dir", "1\nsame.pcf -t-same-\n");
    EXPECT_EQ(nowild("same"), d1 + "/same.pcf");
    int n = 0;
    char** list = font_enumfonts("-t-*", 10, &n);
    EXPECT_EQ(n, 2);  // every directory contributes
    font_freefontnames(list);
}

TEST(PglFontDirs, BuiltinListIsAnchoredAndOrdered)
{
    std::string res = kestrel_resource_dir();
    ASSERT_FALSE(res.empty());
    font_setdirectories(nullptr, 0);
    const char** dirs = nullptr;
    int n = font_getdirectories(&dirs);
    ASSERT_GT(n, 8);
    EXPECT_EQ(std::string(dirs[0]), res);
    int ttf = -1, dejavu = -1;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(dirs[i][0], '/') << dirs[i];  // never relative to the working directory
        if (std::string(dirs[i]) == "/usr/share/fonts/truetype/ttf-dejavu")
            ttf = i;
        if (std::string(dirs[i]) == "/usr/share/fonts/truetype/dejavu")
            dejavu = i;
    }
    ASSERT_GE(ttf, 0);
    EXPECT_EQ(dejavu, ttf + 1);
    EXPECT_EQ(std::string(dirs[1]), res + "/Kestrel.app/fonts");
    EXPECT_EQ(std::string(dirs[n - 1]).substr(std::string(dirs[n - 1]).size() - 16), "/resources/fonts");
}

TEST(PglFontDirs, RelativeDirectoriesAreIgnored)
{
    const char* dirs[] = {"fonts", "./resources/fonts", "/abs/fonts", "", "/abs/fonts"};
    font_setdirectories(dirs, 5);
    const char** got = nullptr;
    ASSERT_EQ(font_getdirectories(&got), 1);
    EXPECT_STREQ(got[0], "/abs/fonts");
    font_setdirectories(nullptr, 0);
}

// ---- Matching and ordering ---------------------------------------------------------

TEST(PglMatch, Patterns)
{
    const char* xf = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1";
    struct {
        const char* pattern;
        const char* string;
        int result;
    } cases[] = {
        {"*", xf, 1},
        {xf, xf, 1},
        {"-misc-fixed-medium-r-normal--*-*-75-75-c-*-iso8859-1", xf, 1},
        {"-misc-fixed-medium-r-normal--*-*-75-75-c-*-iso8859-2", xf, 0},
        {"-*-fixed-*", xf, 1},
        {"-*-fixed-*-r-*", xf, 1},
        {"-*-fixed-bold-*", xf, 0},
        {"-misc-fixed-medium-r-normal--1?-*", xf, 1},
        {"-misc-fixed-medium-r-normal--2?-*", xf, 0},
        {"*-iso8859-1", xf, 1},
        {"*-iso8859-15", xf, 0},
        {"-MISC-fixed-*", xf, 0},
        {"-a-b-c", "-a-b", 0},  // fewer dashes than the pattern
        {"-?-b", "---b", 1},    // "?" may take a dash
        {"*a", "bbba", 1},
        {"*a", "bbbb", 0},
        {"-*x", "-ab-cx", 1},
        {"-*-x", "-a-b", 0},
        {"", "", 1},
        {"", "a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match(c.pattern, c.string), c.result) << c.pattern << " ~ " << c.string;
    EXPECT_EQ(match(nullptr, xf), 0);
}

TEST(PglMatch, CostlyPatternEndsQuickly)
{
    std::string s(120, 'a');
    uint64_t t0 = wingettickcount();
    EXPECT_EQ(match("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", s.c_str()), 0);
    EXPECT_LT(wingettickcount() - t0, 2000u);
}

TEST(PglMatch, NaturalOrder)
{
    struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"9", "10", -1}, {"10", "9", 1}, {"a9b", "a10b", -1}, {"abc", "abd", -1}, {"x", "x", 0},
        {"a01", "a1", 1}, {"--9-90-", "--10-100-", -1}, {"", "a", -1}, {"a1b2", "a1b10", -1},
        {"a12", "a13", -1}, {"a-", "a1", -1},
    };
    for (const auto& c : cases) {
        int r = strcmpn(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(PglMatch, XlfdPixelSize)
{
    struct {
        const char* xlfd;
        int size;
    } cases[] = {
        {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", 13},
        {"-misc-fixed-medium-r-normal--0-0-0-0-c-0-iso8859-1", 0},
        {"-a-b-c-d-e--", 0},
        {"-a-b-c-d-e--x13", 0},
        {"fixed", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xlfdheight(c.xlfd), c.size) << c.xlfd;
}

// ---- Fitting --------------------------------------------------------------------------

int sampleHeight(RasterFont* f)
{
    int w = 0, h = 0, b = 0;
    raster_text_size(f, "Alppg_", 6, RASTER_TEXT_8BIT, &w, &h, &b);
    return h;
}

int dollarWidth(RasterFont* f)
{
    int w = 0, h = 0, b = 0;
    raster_text_size(f, "$", 1, RASTER_TEXT_8BIT, &w, &h, &b);
    return w;
}

std::string resource(const char* name)
{
    return kestrel_resource_dir() + "/" + name;
}

// The create hook stands in for the raster engine: it records every size
// asked for and opens the font at a size of its choosing, so a test can
// give the fitting loops faces that meet some sizes only, or that vanish.
int same(int v) { return v; }
int evenDown(int v) { return v & ~1; }
int evenUp(int v) { return (v + 1) & ~1; }
int lessThree(int v) { return v - 3; }
int moreOne(int v) { return v + 1; }

struct CreateHook {
    explicit CreateHook(int (*h)(int) = same, int (*w)(int) = same, int failAfter = 1000)
    {
        height = h;
        width = w;
        fail = failAfter;
        heights.clear();
        widths.clear();
        font_setcreatehook(create);
    }
    ~CreateHook() { font_setcreatehook(nullptr); }
    CreateHook(const CreateHook&) = delete;
    CreateHook& operator=(const CreateHook&) = delete;

    static RasterFont* create(const char* path, int h, int w)
    {
        heights.push_back(h);
        widths.push_back(w);
        if (static_cast<int>(heights.size()) > fail)
            return nullptr;
        return raster_font_create(path, height(h), w ? width(w) : 0);
    }
    static int (*height)(int);
    static int (*width)(int);
    static int fail;
    static std::vector<int> heights, widths;  // as asked for, in order
};
int (*CreateHook::height)(int) = same;
int (*CreateHook::width)(int) = same;
int CreateHook::fail = 0;
std::vector<int> CreateHook::heights, CreateHook::widths;

const char* const kTermFaces[] = {"termcs1.kfe", "termcs2.kfe", "termcs3.kfe"};

TEST(PglFit, NegativeHeightGivesTheExactPixelHeight)
{
    std::vector<std::string> faces = {kDejaVuMono};
    for (const char* n : kTermFaces)
        faces.push_back(resource(n));
    for (const std::string& face : faces) {
        for (int h = 8; h <= 40; ++h) {
            CreateHook hook;
            RasterFont* f = font_createfont(nullptr, face.c_str(), -h, 0, RASTER_FONT_ANTIALIAS | RASTER_FONT_CMAP0);
            ASSERT_NE(f, nullptr) << face << " " << h;
            ASSERT_TRUE(raster_font_capabilities(f) & RASTER_CAP_SCALE_HEIGHT);
            EXPECT_EQ(sampleHeight(f), h) << face;
            // The raster engine met the height: the loop measured once.
            EXPECT_EQ(hook.heights, std::vector<int>{h}) << face;
            raster_font_destroy(f);
        }
    }
}

TEST(PglFit, WidthIsFittedToTheDollarSign)
{
    std::vector<std::string> faces = {kDejaVuMono};
    for (const char* n : kTermFaces)
        faces.push_back(resource(n));
    for (const std::string& face : faces) {
        for (int h : {13, 17, 24}) {
            for (int w = 4; w <= 14; ++w) {
                CreateHook hook;
                RasterFont* f = font_createfont(nullptr, face.c_str(), -h, w, RASTER_FONT_ANTIALIAS);
                ASSERT_NE(f, nullptr) << face << " " << h << "x" << w;
                ASSERT_TRUE(raster_font_capabilities(f) & RASTER_CAP_SCALE_WIDTH);
                EXPECT_EQ(dollarWidth(f), w) << face << " " << h;
                EXPECT_EQ(sampleHeight(f), h) << face << " " << w;  // the width leaves the height alone
                EXPECT_EQ(hook.widths, std::vector<int>{w}) << face << " " << h;
                raster_font_destroy(f);
            }
        }
    }
}

TEST(PglFit, HeightFittingFollowsTheDocumentedSteps)
{
    const struct {
        int (*height)(int);  // the line height the face gives for a height asked for
        int request;
        std::vector<int> asked;  // heights created, in order
        int result;  // "Alppg_" height of the font returned
    } cases[] = {
        {same, -20, {20}, 20},
        {lessThree, -20, {20, 21, 22, 23}, 20},  // shorter: grow one by one until equal
        {moreOne, -20, {20, 19}, 20},            // taller at once: one less
        {evenUp, -11, {11, 10}, 10},             // taller at once, and one less is shorter still
        {evenDown, -11, {11, 12, 11}, 10},       // grown past it: back to the last shorter height
        {moreOne, -1, {1}, 2},                   // taller at once, but no height below one pixel
    };
    for (const auto& c : cases) {
        CreateHook hook(c.height);
        RasterFont* f = font_createfont(nullptr, kDejaVuMono, c.request, 0, RASTER_FONT_ANTIALIAS);
        ASSERT_NE(f, nullptr) << c.request;
        EXPECT_EQ(hook.heights, c.asked) << c.request;
        EXPECT_EQ(sampleHeight(f), c.result) << c.request;
        raster_font_destroy(f);
    }
}

TEST(PglFit, WidthFittingFollowsTheDocumentedSteps)
{
    const struct {
        int (*width)(int);  // the "$" width the face gives for a width asked for
        int request;
        std::vector<int> asked;  // widths created, in order
        int result;
    } cases[] = {
        {same, 7, {7}, 7},
        {lessThree, 9, {9, 10, 11, 12}, 9},  // narrower: grow one by one until equal
        {evenDown, 7, {7, 8, 7}, 6},         // grown too wide: back to the last width that was not
        {evenUp, 7, {7}, 8},                 // too wide at once: no narrower width is known
        {same, 0, {0}, 0},                   // natural width: nothing to fit
    };
    for (const auto& c : cases) {
        CreateHook hook(same, c.width);
        RasterFont* f = font_createfont(nullptr, kDejaVuMono, -16, c.request, RASTER_FONT_ANTIALIAS);
        ASSERT_NE(f, nullptr) << c.request;
        EXPECT_EQ(hook.widths, c.asked) << c.request;
        EXPECT_EQ(sampleHeight(f), 16) << c.request;
        if (c.result > 0) {
            EXPECT_EQ(dollarWidth(f), c.result) << c.request;
        }
        raster_font_destroy(f);
    }
}

TEST(PglFit, FontVanishingWhileFittingEndsCleanly)
{
    const struct {
        int (*height)(int);
        int request, failAfter;
        int result;  // "Alppg_" height of the font returned, 0 for none
    } cases[] = {
        {lessThree, -30, 1, 27},  // only the first size could be opened: that one is kept
        {lessThree, -30, 3, 29},  // the last size opened
        {lessThree, -30, 0, 0},   // nothing could be opened
        {moreOne, -30, 1, 31},    // overshooting at once, and the smaller size is gone
        {lessThree, 25, 1, 22},   // no fitting for a positive height
    };
    for (const auto& c : cases) {
        CreateHook hook(c.height, same, c.failAfter);
        RasterFont* f = font_createfont(nullptr, kDejaVuMono, c.request, 0, RASTER_FONT_ANTIALIAS);
        EXPECT_EQ(f ? sampleHeight(f) : 0, c.result) << c.request << "/" << c.failAfter;
        EXPECT_LE(static_cast<int>(hook.heights.size()), c.failAfter + 1);
        raster_font_destroy(f);
    }
}

TEST(PglFit, FittingIsBoundedForAFaceThatNeverMeetsTheHeight)
{
    // A face that always measures shorter grows the height at most the
    // loop bound's number of times.
    CreateHook hook([](int) { return 10; });
    RasterFont* f = font_createfont(nullptr, kDejaVuMono, -40, 0, RASTER_FONT_ANTIALIAS);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sampleHeight(f), 10);
    EXPECT_LE(hook.heights.size(), 257u);
    raster_font_destroy(f);
}

TEST(PglFit, PositiveHeightIsNotFitted)
{
    {
        CreateHook hook;
        RasterFont* f = font_createfont(nullptr, kDejaVuMono, 20, 0, 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(hook.heights.size(), 1u);
        raster_font_destroy(f);
    }
    EXPECT_EQ(font_createfont(nullptr, nullptr, 10, 0, 0), nullptr);
    EXPECT_EQ(font_createfont(nullptr, "/nonexistent/font.ttf", -10, 0, 0), nullptr);
}

// Windows asking for the same font share one; a font no handle uses stays
// for a while (eight of them), then it is closed.
TEST(PglShare, SameFontIsSharedAndIdleOnesAreKeptAWhile)
{
    CreateHook hook;
    auto logfont = [](int height) {
        PGL_LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfWidth = 0;
        lf.lfWeight = 400;
        snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kDejaVuMono);
        return lf;
    };
    PGL_LOGFONT lf = logfont(17);
    PGL_HFONT a = PGL_CreateFontIndirect(&lf);
    size_t built = hook.heights.size();
    ASSERT_NE(a, nullptr);
    ASSERT_GT(built, 0u);
    PGL_HFONT b = PGL_CreateFontIndirect(&lf);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->object, b->object);
    EXPECT_EQ(hook.heights.size(), built);  // nothing opened for the second
    lf.lfWeight = 700;
    PGL_HFONT bold = PGL_CreateFontIndirect(&lf);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold->object, a->object);
    PGL_DeleteObject(a);
    int w = 0, h = 0, base = 0;
    raster_text_size(static_cast<RasterFont*>(b->object), "W", 1, RASTER_TEXT_8BIT, &w, &h, &base);
    EXPECT_GT(w, 0);  // still there for the other handle
    void* shared = b->object;
    PGL_DeleteObject(b);
    PGL_DeleteObject(bold);
    // Idle: the next request gets it back without opening anything.
    size_t before = hook.heights.size();
    lf.lfWeight = 400;
    PGL_HFONT again = PGL_CreateFontIndirect(&lf);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->object, shared);
    EXPECT_EQ(hook.heights.size(), before);
    PGL_DeleteObject(again);
    // Nine other sizes falling idle push it out: asked again, it is opened.
    for (int height = 20; height < 29; ++height) {
        PGL_LOGFONT other = logfont(height);
        PGL_DeleteObject(PGL_CreateFontIndirect(&other));
    }
    before = hook.heights.size();
    PGL_HFONT fresh = PGL_CreateFontIndirect(&lf);
    ASSERT_NE(fresh, nullptr);
    EXPECT_GT(hook.heights.size(), before);
    PGL_DeleteObject(fresh);
}

} // namespace
