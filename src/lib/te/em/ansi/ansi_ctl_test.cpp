// Control sequences of the ANSI/VT family: what the test scripts (ctl*.kts,
// edit*.kts, modes*.kts, sgr*.kts) cannot say. The colour map for every
// colour number, the cursor and region staying inside the screen whatever
// the host sends, the cost of absurd counts, and the status line when none
// can be made.

#include "ansi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "em.h"
#include "teheadless.h"

namespace {

TeSession* Open(int emode, int lines = 24, int cols = 80)
{
    std::string err;
    TeSession* s = tes_open_emulation(emode, lines, cols, &err);
    EXPECT_NE(s, nullptr) << err;
    return s;
}

void Feed(TeSession* s, const std::string& bytes)
{
    tes_feed(s, bytes.data(), bytes.size());
}

int PlainColour(LPTE t)
{
    return static_cast<int>((EmGetInuseColor(t, 0) >> 24) & 0xFF);
}

int BoldColour(LPTE t)
{
    return static_cast<int>((EmGetInuseColor(t, CA_BOLD) >> 24) & 0xFF);
}

// ---------------------------------------------------------------------------
// ANSI colour numbers -> PC colour order

struct ColourCase {
    int ansi;  // 0-7, 9 = default
    int pc;
};

class Colours : public testing::TestWithParam<ColourCase> {
protected:
    void SetUp() override
    {
        s = Open(EM_VT220);
        ASSERT_NE(s, nullptr);
        t = s->lpte;
        user = PlainColour(t);
    }
    void TearDown() override { tes_close(s); }

    TeSession* s = nullptr;
    LPTE t = nullptr;
    int user = 0;
};

TEST_P(Colours, ForegroundKeepsBackgroundAndBrightensBold)
{
    Feed(s, "\x1b[3" + std::to_string(GetParam().ansi) + "m");
    int plain = (user & 0xF8) | GetParam().pc;
    EXPECT_EQ(PlainColour(t), plain);
    // Bright white on bright white is the colour table's "not set" (0xFF):
    // such an entry shows the plain colour.
    int bold = plain | 8;
    EXPECT_EQ(BoldColour(t), bold == 0xFF ? plain : bold);
}

TEST_P(Colours, BackgroundKeepsForegroundAndItsOwnBrightBit)
{
    Feed(s, "\x1b[4" + std::to_string(GetParam().ansi) + "m");
    int bg = GetParam().ansi == 9 ? 0 : GetParam().pc;
    EXPECT_EQ(PlainColour(t), bg << 4 | (user & 0x87));
    EXPECT_EQ(BoldColour(t), (bg << 4 | (user & 0x87)) + 8);
    int reverse = static_cast<int>((EmGetInuseColor(t, CA_BOLD | CA_REVERSE) >> 24) & 0xFF);
    EXPECT_EQ(reverse, bg << 4 | (user & 0x87));
}

TEST_P(Colours, DefaultColourFormsAreKeptByAReset)
{
    Feed(s, "\x1b[<" + std::to_string(GetParam().ansi) + "m\x1b[m");
    EXPECT_EQ(PlainColour(t), (user & 0xF8) | GetParam().pc);
    EXPECT_EQ(static_cast<int>((EmGetUserColor(t, 0) >> 24) & 0xFF), (user & 0xF8) | GetParam().pc);
}

INSTANTIATE_TEST_SUITE_P(AnsiToPc, Colours,
                         testing::Values(ColourCase{0, 0}, ColourCase{1, 4}, ColourCase{2, 2}, ColourCase{3, 6},
                                         ColourCase{4, 1}, ColourCase{5, 5}, ColourCase{6, 3}, ColourCase{7, 7},
                                         ColourCase{9, 7}));

TEST(ColourNumbers, OutsideTheRangesChangeNothing)
{
    TeSession* s = Open(EM_VT220);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    int before = PlainColour(t);
    for (int x : {-1, 0, 8, 29, 38, 48, 50, 65535})
        ansicolor(t, x);
    isofg(t, 8, 0);
    isobg(t, 8, 0);
    isofg(t, 10, 0);
    isobg(t, -3, 0);
    EXPECT_EQ(PlainColour(t), before);
    tes_close(s);
}

// ---------------------------------------------------------------------------
// Whatever the host sends, the cursor, the region and the origin stay on
// the screen and the engine's state stays consistent.

const int kTypes[] = {EM_VT320, EM_VT320_7, EM_VT220, EM_VT220_7, EM_VT100, EM_VT52,
                      EM_ANSI,  EM_AT386,   EM_SCOANSI, EM_VT420, EM_LINUX};

std::string RandomParams(std::mt19937& rng)
{
    static const char* const kNumbers[] = {"",  "0",   "1",   "2",     "3",     "-1",           "-999",
                                           "5", "6",   "7",   "25",    "42",    "80",           "132",
                                           "8", "250", "999", "65535", "65536", "999999999999", "4"};
    static const char* const kLeaders[] = {"", "", "", "?", ">", "<", "="};
    std::string p = kLeaders[rng() % 7];
    int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; i++) {
        if (i)
            p += ';';
        p += kNumbers[rng() % (sizeof kNumbers / sizeof kNumbers[0])];
    }
    static const char* const kIntermediates[] = {"", "", "", "$", "\"", "&", "!"};
    p += kIntermediates[rng() % 7];
    return p;
}

std::string RandomSequence(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0:  // ESC and a final
        return std::string("\x1b") + static_cast<char>(0x30 + rng() % 0x4F);
    case 1:  // line attributes
        return std::string("\x1b#") + static_cast<char>('0' + rng() % 10);
    default:  // a control sequence
        return "\x1b[" + RandomParams(rng) + static_cast<char>(0x40 + rng() % 0x3F);
    }
}

void ExpectConsistent(LPTE t, const std::string& seq)
{
    int lines = t->vlines + (t->vstatus ? 1 : 0);
    ASSERT_GE(t->vdestline, 0) << seq;
    ASSERT_LT(t->vdestline, lines) << seq;
    ASSERT_GE(t->vdestcol, 0) << seq;
    ASSERT_LT(t->vdestcol, t->vcols) << seq;
    ASSERT_GE(t->_vorigin, 0) << seq;
    ASSERT_LT(t->_vorigin, t->vlines) << seq;
    if (t->_vscregion) {
        ASSERT_GE(t->_vscregtop, 0) << seq;
        ASSERT_LT(t->_vscregtop, t->_vscregbot) << seq;
        ASSERT_LT(t->_vscregbot, t->vlines) << seq;
    }
    ASSERT_EQ(t->erasemode, 0) << seq;
    ASSERT_NE(memchr(t->_conformlev, 0, sizeof t->_conformlev), nullptr) << seq;
    ASSERT_GE(t->vt.GL, 0) << seq;
    ASSERT_LE(t->vt.GL, 5) << seq;
    ASSERT_GE(t->vt.GR, 0) << seq;
    ASSERT_LE(t->vt.GR, 3) << seq;
}

TEST(HostNumbers, NeverTakeTheCursorOrRegionOffTheScreen)
{
    std::mt19937 rng(20240611);
    for (int emode : kTypes) {
        TeSession* s = Open(emode);
        ASSERT_NE(s, nullptr);
        LPTE t = s->lpte;
        const char* name = EmTerminalName(emode);
        for (int i = 0; i < 400; i++) {
            std::string seq = RandomSequence(rng);
            // CAN ends whatever the sequence started (a DCS, a key
            // definition), so the next one is parsed from the ground state.
            Feed(s, seq + "\x18" + "x");
            ExpectConsistent(t, std::string(name) + " " + seq.substr(1));
            if (testing::Test::HasFatalFailure())
                break;
            if (ansi_vt52(t))
                TEeminit(t, name);
        }
        tes_close(s);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// ---------------------------------------------------------------------------
// Absurd counts cost no more than a screenful: the same sequences with the
// largest count the parser passes on take about as long as with a count
// of one screen height. Unbounded they would do thousands of times more
// work.

double Seconds(TeSession* s, const std::string& bytes)
{
    auto start = std::chrono::steady_clock::now();
    Feed(s, bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string CountedOps(const char* count, bool region)
{
    std::string out;
    for (int rep = 0; rep < 4; rep++) {
        out += region ? "\x1b[3;20r" : "\x1b[r";
        for (const char* op : {"L", "M", "S", "T", "@", "P", "X", "A", "B", "C", "D", "E", "F", "a", "e"}) {
            out += "\x1b[12;40H\x1b[";
            out += count;
            out += op;
        }
    }
    return out;
}

TEST(HostNumbers, AbsurdCountsCostNoMoreThanAScreenful)
{
    TeSession* s = Open(EM_VT220);
    ASSERT_NE(s, nullptr);
    for (bool region : {false, true}) {
        Seconds(s, CountedOps("24", region));  // warm up
        double small = Seconds(s, CountedOps("24", region));
        double huge = Seconds(s, CountedOps("999999999", region));
        EXPECT_LT(huge, small * 10 + 0.05) << (region ? "with" : "without") << " a region";
    }
    tes_close(s);
}

// ---------------------------------------------------------------------------
// Positions

TEST(Positions, AbsoluteAddressingIgnoresTheOriginAndClamps)
{
    TeSession* s = Open(EM_VT220);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    Feed(s, "\x1b[5;15r\x1b[?6h");
    EXPECT_EQ(t->_vorigin, 4);
    vtabspos(t, 2, 3);
    EXPECT_EQ(t->vdestline, 2);
    EXPECT_EQ(t->vdestcol, 3);
    EXPECT_EQ(t->_vorigin, 4);
    vtabspos(t, -5, -7);
    EXPECT_EQ(t->vdestline, 0);
    EXPECT_EQ(t->vdestcol, 0);
    vtabspos(t, 99999, 99999);
    EXPECT_EQ(t->vdestline, 23);
    EXPECT_EQ(t->vdestcol, 79);
    vtsetorigin(t, 0);
    EXPECT_EQ(t->_vorigin, 0);
    Feed(s, "\x1b[r");
    vtsetorigin(t, 1);
    EXPECT_EQ(t->_vorigin, 0);
    tes_close(s);
}

// ---------------------------------------------------------------------------
// The status line

TEST(StatusLine, WhenNoneCanBeMadeWritingStaysOnTheScreen)
{
    TeSession* s = Open(EM_VT220, TE_MAXLINES, 80);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    ASSERT_EQ(t->vlines, TE_MAXLINES);
    Feed(s, "\x1b[5;6H\x1b[31m");
    CAT before[16];
    EmCopyColorMap(before, t->inuseCAT);
    CHATTR attr = t->_vcurattr;
    Feed(s, "\x1b[1$}");
    EXPECT_EQ(t->vstatus, 0);
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 5);
    EXPECT_EQ(t->_vcurattr, attr);
    EXPECT_EQ(memcmp(before, t->inuseCAT, sizeof before), 0);
    Feed(s, "\x1b[0$}X");
    EXPECT_EQ(t->vdestline, 4);
    EXPECT_EQ(t->vdestcol, 6);
    EXPECT_EQ(memcmp(before, t->inuseCAT, sizeof before), 0);
    tes_close(s);
}

// ---------------------------------------------------------------------------
// DECSCL keeps at most five bytes of its parameters for the report.

TEST(ConformanceLevel, KeepsAtMostFiveBytes)
{
    TeSession* s = Open(EM_VT320);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    Feed(s, "\x1b[62;1;123456789\"p");
    EXPECT_STREQ(t->_conformlev, "62;1;");
    Feed(s, "\x1b[61\"p");
    EXPECT_STREQ(t->_conformlev, "61\"");
    EXPECT_EQ(t->_modeset, 1);
    tes_close(s);
}

}  // namespace
