/*
 * Tests KelDict through its public calls only. A parameterised suite checks that intValueForKey
 * reads like atoi and saturates at INT_MAX and INT_MIN. Single tests cover missing keys, an
 * unreadable file, copy independence, refused setters, the 1023-character cut, a save and reload,
 * and a pass phrase that is read but left out of the saved file. Files are written and read inside
 * a TempDir, so each test works in a scratch directory of its own.
 */
#include "keldict.h"

#include "settings_testutil.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The file is read while the TempDir exists, and the directory is removed when this returns, so
// the KelDict holds only what its constructor read.
KelDict dictWith(const std::string& text)
{
    TempDir tmp;
    std::string path = tmp.file("d.kcf");
    writeFile(path, text);
    return KelDict(path.c_str());
}

struct IntCase {
    const char* value;
    int expected;
};

// Lets gtest name a failing case by its quoted input.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class KelDictInt : public ::testing::TestWithParam<IntCase> {};

// Numbers read the way atoi does: blanks, a sign, digits up to the first
// non-digit.
TEST_P(KelDictInt, ReadsLikeAtoi)
{
    KelDict d;
    // ASSERT is used because a refused store would leave the key absent, and the reads below would
    // then test a missing key instead of the case.
    ASSERT_EQ(d.setStringForKey("n", GetParam().value), 1);
    EXPECT_EQ(d.intValueForKey("n"), GetParam().expected);
    EXPECT_EQ(d.boolValueForKey("n"), GetParam().expected != 0);
}

// Worked cases: "99999999999" is capped at INT_MAX + 1 inside parseInt's loop and then clamped to
// INT_MAX. "-99999999999" is capped the same way and negated to exactly INT_MIN. "- 3" stops at
// the blank after the sign, giving 0.
INSTANTIATE_TEST_SUITE_P(Cases, KelDictInt,
                         ::testing::Values(IntCase{" 42x", 42}, IntCase{"-7", -7}, IntCase{"", 0},
                                           IntCase{"abc", 0}, IntCase{"+5", 5},
                                           IntCase{"25   ", 25}, IntCase{"0x10", 0},
                                           IntCase{"- 3", 0}, IntCase{"007", 7},
                                           IntCase{"2147483647", INT_MAX},
                                           IntCase{"99999999999", INT_MAX},
                                           IntCase{"-2147483648", INT_MIN},
                                           IntCase{"-99999999999", INT_MIN}));

TEST(KelDict, TrailingBlanksKeptInStringNotInInt)
{
    KelDict d = dictWith("[x]\nlines=25   \n");
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.stringValueForKey("lines"), "25   ");
    EXPECT_EQ(d.intValueForKey("lines"), 25);
    // The returned pointer is owned by d and is valid only until its next charValueForKey call, so
    // it is compared at once.
    EXPECT_STREQ(d.charValueForKey("lines"), "25   ");
}

TEST(KelDict, MissingKeyReadsEmpty)
{
    KelDict d = dictWith("[x]\nnode=\n");
    EXPECT_EQ(d.intValueForKey("port"), 0);
    EXPECT_FALSE(d.boolValueForKey("port"));
    EXPECT_EQ(d.stringValueForKey("port"), "");
    // For an absent key DictGetValue fails, so no copy is made and the result is null.
    EXPECT_EQ(d.charValueForKey("port"), nullptr);
    // Present but empty is not absent.
    ASSERT_NE(d.charValueForKey("node"), nullptr);
    EXPECT_STREQ(d.charValueForKey("node"), "");
}

TEST(KelDict, UnreadableFileGivesInvalidDictionary)
{
    TempDir tmp;
    // DictReadFile fails on the missing file, so the constructor closes the dictionary and leaves
    // it null.
    KelDict d(tmp.file("missing.kcf").c_str());
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.intValueForKey("port"), 0);
    EXPECT_FALSE(d.boolValueForKey("port"));
    EXPECT_EQ(d.stringValueForKey("port"), "");
    EXPECT_EQ(d.charValueForKey("port"), nullptr);
    EXPECT_EQ(d.setStringForKey("port", "23"), 0);
    EXPECT_EQ(d.setIntForKey("port", 23), 0);
    EXPECT_EQ(d.saveDict(tmp.file("out.kcf").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("out.kcf")));
    KelDict copy(d);
    EXPECT_FALSE(copy.isValid());
}

TEST(KelDict, CopyIsIndependent)
{
    KelDict a;
    ASSERT_EQ(a.setIntForKey("port", 23), 1);
    KelDict b(a);
    ASSERT_EQ(b.setIntForKey("port", 2323), 1);
    EXPECT_EQ(a.intValueForKey("port"), 23);
    EXPECT_EQ(b.intValueForKey("port"), 2323);
}

TEST(KelDict, SettersReportRefusal)
{
    KelDict d;
    EXPECT_EQ(d.setStringForKey("node", "h"), 1);
    // A newline would come back as a second line, port=1, when the file is read, so the value is
    // refused.
    EXPECT_EQ(d.setStringForKey("node", "a\nport=1"), 0);
    // The line "abc=" plus 1023 characters is longer than one line may be.
    EXPECT_EQ(d.setStringForKey("abc", std::string(1023, 'x').c_str()), 0);
    EXPECT_EQ(d.stringValueForKey("node"), "h");
    EXPECT_EQ(d.setIntForKey("n", -12), 1);
    EXPECT_EQ(d.stringValueForKey("n"), "-12");
    EXPECT_EQ(d.setStringForKey("n", nullptr), 1);
    EXPECT_EQ(d.charValueForKey("n"), nullptr);
}

TEST(KelDict, LongValueCutAt1023)
{
    KelDict d = dictWith("[x]\nk=" + std::string(2000, 'v') + "\n");
    EXPECT_EQ(d.stringValueForKey("k").size(), 1023u);
    EXPECT_EQ(std::strlen(d.charValueForKey("k")), 1023u);
}

TEST(KelDict, SaveAndReload)
{
    TempDir tmp;
    std::string path = tmp.file("s.kcf");
    KelDict d;
    ASSERT_EQ(d.setStringForKey("node", "h"), 1);
    ASSERT_EQ(d.saveDict(path.c_str()), 1);
    KelDict e(path.c_str());
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.stringValueForKey("NODE"), "h");
    // KelDict always passes a null section, and the saved text starts with this header line for
    // it.
    EXPECT_EQ(readFile(path), "[(null)]\nnode=h\n");
}

TEST(KelDict, PassPhraseIsReadButNeverSaved)
{
    TempDir tmp;
    std::string in = tmp.file("old.kcf");
    std::string out = tmp.file("new.kcf");
    {
        std::ofstream f(in);
        f << "[(null)]\nnode=h\nsshPassphrase=open sesame\nport=22\n";
    }
    KelDict d(in.c_str());
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.stringValueForKey("sshPassphrase"), "open sesame");
    ASSERT_EQ(d.saveDict(out.c_str()), 1);
    // saveDict wrote a copy with sshPassphrase removed, so only that line is gone and the other
    // lines keep their order.
    EXPECT_EQ(readFile(out), "[(null)]\nnode=h\nport=22\n");
    EXPECT_EQ(d.stringValueForKey("sshPassphrase"), "open sesame");  // still usable in this run
}

} // namespace
