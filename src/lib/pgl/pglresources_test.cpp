// The shipped font resources: every face the program names resolves
// through fonts.dir/fonts.alias of the resource directory to a font that
// opens and draws real glyphs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "paths.h"
#include "pgl_testutil.h"
#include "tcs.h"

namespace {

class PglResources : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test's SetUp.
    static void SetUpTestSuite()
    {
        font_setdirectories(nullptr, 0);
    }
    void SetUp() override
    {
        ASSERT_NE(w.pgl, nullptr);
        // White text on black, so any pixel that is not black after drawing counts as ink.
        PGL_SetTextColor(w.hdc, 0xFFFFFF);
        PGL_SetBkColor(w.hdc, 0x000000);
    }
    // Pixels that are not background after drawing one character in a cell.
    int ink(PGL_HFONT font, unsigned ch, bool wide)
    {
        w.clear(0x000000);
        PGL_SelectObject(w.hdc, font);
        if (wide) {
            // The wide path cuts the code to 16 bits, and the narrow one to a single char, so
            // narrow codes only make sense up to 255.
            uint16_t c = static_cast<uint16_t>(ch);
            PGL_ExtTextOutW(w.hdc, 4, 4, 0, nullptr, &c, 1, nullptr);
        } else {
            char c = static_cast<char>(ch);
            PGL_ExtTextOutA(w.hdc, 4, 4, 0, nullptr, &c, 1, nullptr);
        }
        // The whole 64x64 window is counted, so ink from a glyph drawn at (4, 4) is found wherever
        // it falls in the window.
        return 64 * 64 - w.count(0, 0, 64, 64, pix(0x000000));
    }
    Window w{64, 64};
};

const char* const kFaces[] = {"termcs1", "termcs2", "termcs3", "Term", "lucon", "Apl385"};

TEST_F(PglResources, EveryFaceResolvesToAShippedFile)
{
    std::string res = kestrel_resource_dir();
    ASSERT_FALSE(res.empty());
    for (const char* face : kFaces) {
        // The returned path is heap memory and is released with free once copied.
        char* path = font_findfont(face, 16, 8, nullptr);
        ASSERT_NE(path, nullptr) << face;
        std::string p = path;
        free(path);
        // rfind starting at position 0 is a prefix test: the file must lie directly under the
        // resource directory.
        EXPECT_EQ(p.rfind(res + "/", 0), 0u) << face << " -> " << p;
        EXPECT_EQ(p.substr(p.size() - 4), ".kfe") << p;
        PGL_HFONT f = makefont(face, 16, 8);
        ASSERT_NE(f, nullptr) << face;
        EXPECT_EQ(ink(f, 'A', false) > 0, true) << face;
        // The font is deselected before it is deleted, so the device context never holds a deleted
        // object.
        PGL_SelectObject(w.hdc, nullptr);
        PGL_DeleteObject(f);
    }
}

TEST_F(PglResources, XlfdNamesWork)
{
    const char* names[] = {
        "-misc-termcs1-medium-r-normal--0-0-0-0-c-0-iso8859-1",
        "-misc-termcs2-medium-r-normal--14-0-0-0-c-0-iso8859-1",  // a size of the scalable entry
        "-misc-termcs3-*",
        "-misc-lucon-medium-r-normal--*-*-*-*-c-*-iso10646-1",
    };
    for (const char* n : names) {
        // A height of -14 is asked for each name, including the wildcard and zero-size patterns.
        RasterFont* f = font_createfont(nullptr, n, -14, 0, RASTER_FONT_ANTIALIAS);
        EXPECT_NE(f, nullptr) << n;
        raster_font_destroy(f);
    }
}

TEST_F(PglResources, FontsDirCountMatchesItsEntries)
{
    std::string res = kestrel_resource_dir();
    std::ifstream in(res + "/fonts.dir");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The first line of fonts.dir gives the number of entries that follow.
    int count = std::stoi(line);
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The file name is everything before the first space of an entry.
        std::string file = line.substr(0, line.find(' '));
        struct stat st;
        EXPECT_EQ(stat((res + "/" + file).c_str(), &st), 0) << file;
        // Every entry line must stay under 127 characters.
        EXPECT_LT(line.size(), 127u);
    }
    EXPECT_EQ(count, n);
    struct stat st;
    EXPECT_EQ(stat((res + "/Vera.ttf").c_str(), &st), 0) << "Vera.ttf must lead to a font";
}

// Byte b of terminal face n stands for the character whose code in that
// face is b: every such byte must show a glyph, except the blank ones.
bool blank(unsigned u)
{
    return u == 0x20 || u == 0xA0 || u == 0xAD || (u >= 0x2000 && u <= 0x200F) || u == 0x3000;
}

TEST_F(PglResources, TerminalFacesDrawEveryCharacter)
{
    const struct {
        const char* face;
        const unsigned char* table;
    } faces[] = {{"termcs1", TCStoTERMTCS1}, {"termcs2", TCStoTERMTCS2}, {"termcs3", TCStoTERMTCS3},
                 {"Term", TCStoTERMTCS1}};
    for (const auto& fc : faces) {
        PGL_HFONT f = makefont(fc.face, 16, 8);
        ASSERT_NE(f, nullptr) << fc.face;
        unsigned unicode[256] = {};
        // Builds the reverse map from byte to character; when two characters share a byte, the
        // first in table order wins, and a 0 table entry means no byte.
        for (int t = 0; t < TCS_CHAR_COUNT; ++t)
            if (fc.table[t] && !unicode[fc.table[t]])
                unicode[fc.table[t]] = TCSBuiltinUnicode[t];
        std::vector<std::string> empty;
        int drawn = 0;
        // Byte 0 is never tested, and unmapped or blank bytes are skipped.
        for (int b = 1; b < 256; ++b) {
            if (!unicode[b] || blank(unicode[b]))
                continue;
            ++drawn;
            if (ink(f, b, false) == 0) {
                char buf[32];
                snprintf(buf, sizeof buf, "%d:U+%04X", b, unicode[b]);
                empty.push_back(buf);
            }
        }
        // More than 100 drawn bytes guards against a table so sparse that an empty list would
        // prove nothing.
        EXPECT_GT(drawn, 100) << fc.face;
        EXPECT_TRUE(empty.empty()) << fc.face << " draws nothing for " << ::testing::PrintToString(empty);
        PGL_SelectObject(w.hdc, nullptr);
        PGL_DeleteObject(f);
    }
}

// Byte of `unicode` in a terminal face's table, or -1.
int byteOf(const unsigned char* table, unsigned unicode)
{
    // Returns the first byte found in table order; the callers require it to be above 0.
    for (int t = 0; t < TCS_CHAR_COUNT; ++t)
        if (table[t] && TCSBuiltinUnicode[t] == unicode)
            return table[t];
    return -1;
}

TEST_F(PglResources, SampleCharacters)
{
    const struct {
        const char* face;
        const unsigned char* table;  // null: 16-bit Unicode face
        unsigned unicode;
        const char* what;
    } cases[] = {
        {"termcs1", TCStoTERMTCS1, 0x2500, "CP437 horizontal line"},
        {"termcs1", TCStoTERMTCS1, 0x2554, "CP437 double corner"},
        {"termcs1", TCStoTERMTCS1, 0x2591, "CP437 light shade"},
        {"termcs2", TCStoTERMTCS2, 0x2502, "box drawing vertical"},
        {"termcs2", TCStoTERMTCS2, 0x253C, "box drawing cross"},
        {"termcs2", TCStoTERMTCS2, 0x23BA, "DEC scan line 1"},
        {"termcs2", TCStoTERMTCS2, 0x23BB, "DEC scan line 3"},
        {"termcs2", TCStoTERMTCS2, 0x23BC, "DEC scan line 7"},
        {"termcs2", TCStoTERMTCS2, 0x23BD, "DEC scan line 9"},
        {"termcs2", TCStoTERMTCS2, 0x2409, "HT control picture"},
        {"Term", TCStoTERMTCS1, 0x2518, "CP437 corner through the fallback face"},
        {"lucon", nullptr, 'A', "Latin capital"},
        {"lucon", nullptr, 0x2500, "box drawing"},
        {"Apl385", nullptr, 0x2374, "APL rho"},
        {"Apl385", nullptr, 0x2373, "APL iota"},
        {"Apl385", nullptr, 0x2395, "APL quad"},
        {"Apl385", nullptr, 0x2336, "first of the APL block"},
        {"Apl385", nullptr, 0x237A, "last of the APL block"},
    };
    for (const auto& c : cases) {
        PGL_HFONT f = makefont(c.face, 16, 8);
        ASSERT_NE(f, nullptr) << c.face;
        // Terminal faces are drawn through their byte for the character; 16-bit faces are drawn
        // with the code itself on the wide path.
        if (c.table) {
            int b = byteOf(c.table, c.unicode);
            ASSERT_GT(b, 0) << c.what;
            EXPECT_GT(ink(f, b, false), 0) << c.face << ": " << c.what;
        } else {
            EXPECT_GT(ink(f, c.unicode, true), 0) << c.face << ": " << c.what;
        }
        PGL_SelectObject(w.hdc, nullptr);
        PGL_DeleteObject(f);
    }
}

} // namespace
