// Host code pages: every compiled table against glibc iconv at test time,
// the Unicode-to-EBCDIC direction, well-known characters of each page, the
// setting's name forms, and the generator's view of the committed tables.
#include "cp3270.h"

#include "paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kNotConverted = 0xFFFFFFFF;

// What glibc iconv gives for each byte 0x00-0xFF converted on its own
// (kNotConverted where it gives no single character); empty when iconv does
// not know the page.
std::vector<uint32_t> iconvBytes(const std::string& iconvName)
{
    iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::vector<uint32_t> out;
    for (int b = 0; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        unsigned char buf[16];
        char* ip = &in;
        char* op = reinterpret_cast<char*>(buf);
        size_t il = 1, ol = sizeof buf;
        size_t rc = iconv(cd, &ip, &il, &op, &ol);
        if (rc == static_cast<size_t>(-1) || il != 0 || sizeof buf - ol != 4) {
            out.push_back(kNotConverted);
            continue;
        }
        out.push_back(buf[0] | buf[1] << 8 | buf[2] << 16 | static_cast<uint32_t>(buf[3]) << 24);
    }
    iconv_close(cd);
    return out;
}

std::vector<const Cp3270*> allPages()
{
    std::vector<const Cp3270*> pages;
    for (int i = 0; i < Cp3270Count(); ++i)
        pages.push_back(Cp3270At(i));
    return pages;
}

// ---------------------------------------------------------------------------
// The list

TEST(Cp3270List, DefaultFirstNamesDistinctAndBounded)
{
    ASSERT_GE(Cp3270Count(), 7);
    EXPECT_EQ(Cp3270Default(), Cp3270At(0));
    EXPECT_STREQ(Cp3270Default()->name, "037");
    EXPECT_EQ(Cp3270At(-1), nullptr);
    EXPECT_EQ(Cp3270At(Cp3270Count()), nullptr);
    std::set<std::string> names;
    for (const Cp3270* cp : allPages()) {
        ASSERT_NE(cp, nullptr);
        EXPECT_TRUE(names.insert(cp->name).second) << cp->name << " listed twice";
        // The settings list shows the description alone: it must say the value.
        std::string desc = cp->description;
        EXPECT_EQ(desc.rfind(std::string(cp->name) + " ", 0), 0u) << desc;
        EXPECT_EQ(Cp3270Find(cp->name), cp);
    }
    for (const char* required : {"037", "1140", "273", "285", "297", "500", "1047"})
        EXPECT_TRUE(names.count(required)) << required << " missing";
}

// ---------------------------------------------------------------------------
// The tables against iconv, the source they were generated from

TEST(Cp3270Tables, EveryByteAsGlibcIconvConvertsIt)
{
    for (const Cp3270* cp : allPages()) {
        std::string iconvName = std::string("IBM") + cp->name;
        std::vector<uint32_t> want = iconvBytes(iconvName);
        ASSERT_EQ(want.size(), 256u) << "glibc iconv does not know " << iconvName;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(cp->toUnicode[b], want[b]) << cp->name << " byte 0x" << std::hex << b;
    }
}

// ---------------------------------------------------------------------------
// Unicode back to EBCDIC

TEST(Cp3270Reverse, EveryGraphicRoundTrips)
{
    for (const Cp3270* cp : allPages())
        for (int b = CP3270_GRAPHIC_FIRST; b <= CP3270_GRAPHIC_LAST; ++b)
            EXPECT_EQ(Cp3270FromUnicode(cp, cp->toUnicode[b]), b) << cp->name << " byte 0x" << std::hex << b;
}

// Every answer is a graphic showing that very character, and exactly the
// page's graphics get one: nothing outside the page, no control, no
// character that only matches in its low 16 bits.
TEST(Cp3270Reverse, AnswersOnlyThePagesGraphics)
{
    const int graphics = CP3270_GRAPHIC_LAST - CP3270_GRAPHIC_FIRST + 1;
    for (const Cp3270* cp : allPages()) {
        int found = 0;
        for (uint32_t u = 0; u <= 0xFFFF; ++u) {
            int b = Cp3270FromUnicode(cp, u);
            if (b < 0)
                continue;
            ++found;
            ASSERT_GE(b, CP3270_GRAPHIC_FIRST) << cp->name << " U+" << std::hex << u;
            ASSERT_LE(b, CP3270_GRAPHIC_LAST) << cp->name << " U+" << std::hex << u;
            EXPECT_EQ(cp->toUnicode[b], u) << cp->name << " U+" << std::hex << u;
        }
        EXPECT_EQ(found, graphics) << cp->name;
        for (uint32_t u : {0x10000u + 0x20AC, 0x10000u + 'A', 0x1F600u, 0x10FFFFu, 0xFFFFFFFFu})
            EXPECT_EQ(Cp3270FromUnicode(cp, u), -1) << cp->name << " U+" << std::hex << u;
    }
}

TEST(Cp3270Reverse, ControlsAndForeignPagesGiveNothing)
{
    const Cp3270* cp037 = Cp3270Find("037");
    ASSERT_NE(cp037, nullptr);
    EXPECT_EQ(Cp3270FromUnicode(cp037, '\r'), -1);    // EBCDIC 0x0D, a control
    EXPECT_EQ(Cp3270FromUnicode(cp037, 0x1D), -1);    // EBCDIC 0x1D would start a field
    EXPECT_EQ(Cp3270FromUnicode(cp037, 0x9F), -1);    // EBCDIC 0xFF, EO
    EXPECT_EQ(Cp3270FromUnicode(nullptr, 'A'), -1);
    Cp3270 copy = *cp037;
    EXPECT_EQ(Cp3270FromUnicode(&copy, 'A'), -1);
}

// ---------------------------------------------------------------------------
// Well-known characters, each checked against iconv when written down

struct Fact {
    const char* page;
    int ebcdic;
    uint32_t unicode;
};

const Fact kFacts[] = {
    {"037", 0x40, 0x0020},   // space
    {"037", 0x41, 0x00A0},   // no-break space
    {"037", 0x4A, 0x00A2},   // cent
    {"037", 0x5B, '$'},
    {"037", 0x7C, '@'},
    {"037", 0xC1, 'A'},
    {"037", 0x81, 'a'},
    {"037", 0xF0, '0'},
    {"037", 0xBA, '['},
    {"037", 0xBB, ']'},
    {"037", 0x9F, 0x00A4},   // currency sign, where 1140 has the euro
    {"1140", 0x9F, 0x20AC},  // euro
    {"1140", 0x4A, 0x00A2},
    {"273", 0x4A, 0x00C4},   // A with diaeresis
    {"273", 0x7C, 0x00A7},   // section sign
    {"1141", 0x9F, 0x20AC},
    {"285", 0x5B, 0x00A3},   // pound
    {"285", 0x4A, '$'},
    {"285", 0xA1, 0x203E},   // overline
    {"297", 0x7B, 0x00A3},   // pound
    {"297", 0x44, '@'},
    {"500", 0x4A, '['},
    {"500", 0x5A, ']'},
    {"1047", 0xAD, '['},
    {"1047", 0xBD, ']'},
    {"1047", 0x5F, '^'},
    {"1047", 0xB0, 0x00AC},  // not sign
};

TEST(Cp3270Facts, WellKnownCharactersBothWays)
{
    for (const Fact& f : kFacts) {
        const Cp3270* cp = Cp3270Find(f.page);
        ASSERT_NE(cp, nullptr) << f.page;
        EXPECT_EQ(cp->toUnicode[f.ebcdic], f.unicode) << f.page << " byte 0x" << std::hex << f.ebcdic;
        EXPECT_EQ(Cp3270FromUnicode(cp, f.unicode), f.ebcdic) << f.page << " U+" << std::hex << f.unicode;
    }
    EXPECT_EQ(Cp3270FromUnicode(Cp3270Find("037"), 0x20AC), -1);  // 037 has no euro
    for (const Cp3270* cp : allPages())
        EXPECT_EQ(cp->toUnicode[0xFF], 0x9Fu) << cp->name;  // EO, a control everywhere
}

// ---------------------------------------------------------------------------
// Setting values

TEST(Cp3270Find, NameForms)
{
    struct Case {
        const char* given;
        const char* page;  // null: rejected
    };
    const Case cases[] = {
        {"037", "037"},      {"37", "037"},       {"0037", "037"},     {"cp037", "037"},
        {"CP037", "037"},    {"cp-37", "037"},    {"IBM-037", "037"},  {"ibm037", "037"},
        {"Ibm-37", "037"},   {"IBM037", "037"},   {"1140", "1140"},    {"IBM01140", "1140"},
        {"ibm-1140", "1140"}, {"CP1047", "1047"}, {"273", "273"},      {"cp500", "500"},
        {"", nullptr},       {"ibm", nullptr},    {"cp", nullptr},     {"IBM-", nullptr},
        {"-037", nullptr},   {"ibm--037", nullptr}, {"037x", nullptr}, {" 037", nullptr},
        {"037 ", nullptr},   {"cp 037", nullptr}, {"IBM+037", nullptr}, {"38", nullptr},
        {"0", nullptr},      {"1252", nullptr},   {"utf-8", nullptr},  {"EBCDIC-US", nullptr},
        {"99999999999999999999999037", nullptr}, {"ibm1140ibm", nullptr},
    };
    for (const Case& c : cases) {
        const Cp3270* cp = Cp3270Find(c.given);
        if (!c.page) {
            EXPECT_EQ(cp, nullptr) << '"' << c.given << '"';
            continue;
        }
        ASSERT_NE(cp, nullptr) << '"' << c.given << '"';
        EXPECT_STREQ(cp->name, c.page) << '"' << c.given << '"';
    }
    EXPECT_EQ(Cp3270Find(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The committed tables are what the generator writes today

TEST(Cp3270Generated, GeneratorCheckPasses)
{
    std::string root = kestrel_dev_root();
    if (root.empty())
        GTEST_SKIP() << "no source tree: RDROOT unset and not run from a build tree";
    std::string script = root + "/tools/gen-cp3270.py";
    char* argv[] = {const_cast<char*>("python3"), script.data(), const_cast<char*>("--check"), nullptr};
    pid_t pid;
    int err = posix_spawnp(&pid, "python3", nullptr, nullptr, argv, environ);
    if (err == ENOENT)
        GTEST_SKIP() << "python3 not found";
    ASSERT_EQ(err, 0) << std::strerror(err);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "cp3270_tables.inc is out of date: run python3 tools/gen-cp3270.py";
}

} // namespace
