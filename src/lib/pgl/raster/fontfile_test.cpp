/*
 * Tests for the font encoding file parser and loader. Each case parses text into a freshly
 * allocated FontFile through a local helper and checks the 0 or -1 result and the fields it fills:
 * font paths, bold path, encoding and the 256-entry byte-to-Unicode map. Loading from disk is
 * checked against test data, a directory, a FIFO and an oversized file. The last test covers
 * fontfile_is_kfe, which recognises the file extension.
 */
#include "fontfile.h"

#include "raster_testutil.h"
#include "tcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passes the string's byte count rather than a C string, so an embedded NUL byte reaches the
// parser instead of ending the text.
int parse(const std::string& text, FontFile* ff)
{
    return fontfile_parse(text.data(), text.size(), "test", ff);
}

}  // namespace

TEST(FontFile, AcceptsWellFormedFiles)
{
    auto ff = std::make_unique<FontFile>();
    // The input covers comments, blank lines, leading and trailing blanks, tab separators, a CRLF
    // ending, hex with both 0x and 0X, decimal numbers and a last line without a newline.
    ASSERT_EQ(parse("# a comment\n"
                    "\n"
                    "   font   /usr/share/fonts/a b.ttf  \n"
                    "\tfont /second.otf\r\n"
                    "bold /bold.ttf\n"
                    "encoding termtcs1\n"
                    "map 0xB3 0x2551\n"
                    "map 65 66\n"
                    "map 0x00\t0X263A",
                    ff.get()),
              0);
    EXPECT_EQ(ff->fontCount, 2);
    EXPECT_STREQ(ff->fonts[0], "/usr/share/fonts/a b.ttf");  // paths may hold spaces
    EXPECT_STREQ(ff->fonts[1], "/second.otf");
    EXPECT_STREQ(ff->bold, "/bold.ttf");
    EXPECT_EQ(ff->encoding, FONTFILE_TERMTCS1);
    EXPECT_EQ(ff->map[0xB3], 0x2551);
    // The decimal line "map 65 66" replaces the table's entry for 'A' with 'B'.
    EXPECT_EQ(ff->map[int('A')], 'B');
    EXPECT_EQ(ff->map[0], 0x263A);
    EXPECT_EQ(ff->map[0xC4], 0x2500);  // from the table
    EXPECT_EQ(ff->map[int('z')], 'z');
}

TEST(FontFile, DefaultsToUnicodeWithoutATable)
{
    auto ff = std::make_unique<FontFile>();
    ASSERT_EQ(parse("font /f.ttf", ff.get()), 0);
    EXPECT_EQ(ff->encoding, FONTFILE_UNICODE);
    EXPECT_EQ(ff->bold[0], '\0');
    // Without an encoding line no table is applied, so every byte maps to 0.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(ff->map[b], 0);
}

TEST(FontFile, TerminalEncodingsFollowTheCharacterSetTables)
{
    // Pairs each encoding keyword with its table, which is indexed by character and gives the font
    // byte, or 0 where the character has no byte.
    const struct {
        const char* name;
        const unsigned char* table;
    } encodings[] = {{"termtcs1", TCStoTERMTCS1}, {"termtcs2", TCStoTERMTCS2}, {"termtcs3", TCStoTERMTCS3}};
    for (const auto& e : encodings) {
        auto ff = std::make_unique<FontFile>();
        ASSERT_EQ(parse(std::string("font /f.ttf\nencoding ") + e.name + "\n", ff.get()), 0);
        // Every character the table places in the font comes back from its byte.
        for (int t = 0; t < TCS_CHAR_COUNT; ++t)
            if (e.table[t] != 0) {
                // The parsed map is the table inverted: the byte the table assigns to character t
                // maps back to that character's Unicode value.
                EXPECT_EQ(ff->map[e.table[t]], TCSBuiltinUnicode[t]) << e.name << " tcs " << t + 512;
            }
        EXPECT_EQ(ff->map[0], 0) << e.name;  // 0 marks "not in this font"
    }
    auto ff = std::make_unique<FontFile>();
    // Fixed values checked without the tables, so a mistake shared by a table and its inversion
    // still shows.
    ASSERT_EQ(parse("font /f.ttf\nencoding termtcs1\n", ff.get()), 0);
    EXPECT_EQ(ff->map[0xB3], 0x2502);
    EXPECT_EQ(ff->map[0xDB], 0x2588);
    EXPECT_EQ(ff->map[int('A')], 'A');
}

TEST(FontFile, RejectsMalformedFiles)
{
    const char* bad[] = {
        "",                                       // no font
        "# nothing but a comment\n",
        "encoding termtcs1\n",
        "font\n",                                 // no path
        "font relative/path.ttf\n",               // never relative to the working directory
        "font ./f.ttf\n",
        "fonts /f.ttf\n",                         // unknown keyword
        "FONT /f.ttf\n",
        "font /f.ttf\nsize 12\n",
        "font /f.ttf\nencoding latin1\n",
        "font /f.ttf\nencoding\n",
        "font /f.ttf\nencoding termtcs1\nencoding termtcs2\n",
        "font /f.ttf\nbold /b.ttf\nbold /c.ttf\n",
        "font /f.ttf\nbold b.ttf\n",
        "font /f.ttf\nmap 1 2\n",                 // map needs an 8-bit encoding
        "font /f.ttf\nencoding termtcs1\nmap 256 1\n",
        "font /f.ttf\nencoding termtcs1\nmap 1 0x10000\n",
        "font /f.ttf\nencoding termtcs1\nmap 1\n",
        "font /f.ttf\nencoding termtcs1\nmap 1 2 3\n",
        "font /f.ttf\nencoding termtcs1\nmap -1 2\n",
        "font /f.ttf\nencoding termtcs1\nmap 0x 2\n",
        "font /f.ttf\nencoding termtcs1\nmap 12a 2\n",
        "font /f.ttf\nencoding termtcs1\nmap 99999999999999999999 2\n",
        "font /1\nfont /2\nfont /3\nfont /4\nfont /5\nfont /6\nfont /7\nfont /8\nfont /9\n",  // at most 8
    };
    for (const char* text : bad) {
        // A new FontFile per case, so no field left over from an earlier parse affects the result.
        auto ff = std::make_unique<FontFile>();
        EXPECT_EQ(parse(text, ff.get()), -1) << '"' << text << '"';
    }
    auto ff = std::make_unique<FontFile>();
    // The length 13 keeps the NUL and the trailing 'x' in the string: 11 characters of "font
    // /f.ttf", the NUL, then 'x'.
    EXPECT_EQ(parse(std::string("font /f.ttf\0x", 13), ff.get()), -1);  // NUL byte
}

TEST(FontFile, LinesAreBoundedAt256Characters)
{
    auto ff = std::make_unique<FontFile>();
    std::string path = "/" + std::string(250, 'p');  // "font " + 251 = 256 characters
    EXPECT_EQ(parse("font " + path + "\n", ff.get()), 0);
    EXPECT_EQ(std::string(ff->fonts[0]), path);
    // The CR of a CRLF ending does not count towards the 256-character limit.
    EXPECT_EQ(parse("font " + path + "\r\n", ff.get()), 0);
    // One character past the limit fails.
    EXPECT_EQ(parse("font " + path + "q\n", ff.get()), -1);
    // The limit holds for comment lines too.
    EXPECT_EQ(parse("# " + std::string(300, 'c') + "\nfont /f.ttf\n", ff.get()), -1);
    // The number of lines is not limited, only their length.
    EXPECT_EQ(parse(std::string(100000, '\n') + "font /f.ttf", ff.get()), 0);
}

TEST(FontFile, LoadReadsRegularFilesOnly)
{
    auto ff = std::make_unique<FontFile>();
    EXPECT_EQ(fontfile_load(testdata("termtcs1.kfe").c_str(), ff.get()), 0);
    EXPECT_EQ(ff->fontCount, 2);
    EXPECT_EQ(ff->encoding, FONTFILE_TERMTCS1);
    EXPECT_EQ(fontfile_load(testdata("garbage.kfe").c_str(), ff.get()), -1);
    EXPECT_EQ(fontfile_load("/nonexistent/x.kfe", ff.get()), -1);
    // A directory is refused.
    EXPECT_EQ(fontfile_load("/tmp", ff.get()), -1);
    // The process id keeps the FIFO's name apart from other test runs.
    std::string fifo = "/tmp/kestrel-kfe-fifo-" + std::to_string(getpid()) + ".kfe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(fontfile_load(fifo.c_str(), ff.get()), -1);  // and does not hang
    unlink(fifo.c_str());
    std::string big = "/tmp/kestrel-kfe-big-" + std::to_string(getpid()) + ".kfe";
    // The file's content is otherwise valid, and FONTFILE_MAX_SIZE newlines after a 12-byte first
    // line exceed the limit, so the refusal comes from the size alone.
    std::ofstream(big) << "font /f.ttf\n" << std::string(FONTFILE_MAX_SIZE, '\n');
    EXPECT_EQ(fontfile_load(big.c_str(), ff.get()), -1);
    unlink(big.c_str());
}

TEST(FontFile, RecognisesTheExtension)
{
    // The match is case-sensitive, and the name needs at least one character before ".kfe"; an
    // empty string and null both give false.
    const struct {
        const char* path;
        bool kfe;
    } cases[] = {{"/a/termcs1.kfe", true}, {"x.kfe", true}, {".kfe", false}, {"/a/b.kfe.ttf", false},
                 {"/a/b.KFE", false},      {"/a/b.ttf", false}, {"", false},    {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(fontfile_is_kfe(c.path), c.kfe) << (c.path ? c.path : "null");
}
