// The emulator framework: the emulation table, installing an emulation,
// attribute and colour mapping, keys and the reply path. Byte streams are
// tested by the *.kts scripts next to the code.

#include "em.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "teheadless.h"
#include "vid/vid.h"

namespace {

std::string CodePageFile()
{
    return tes_codepage_file();
}

// Each test gets its own headless session, opened with the default settings plus the code page
// file and an input translation table, and closed again in TearDown; `t` is its terminal record.
// The tests below expect the session to start with the TTY emulation installed.
class Em : public testing::Test {
protected:
    void SetUp() override
    {
        TesConfig c;
        tes_defaults(&c);
        c.cpfile = CodePageFile();
        c.cptrxin = "STD 437 MS-DOS Latin US";
        std::string err;
        s = tes_open(c, &err);
        // A failed open reports the error text from tes_open, and the test body does not run.
        ASSERT_NE(s, nullptr) << err;
        t = s->lpte;
    }
    void TearDown() override { tes_close(s); }

    TeSession* s = nullptr;
    LPTE t = nullptr;
};

// ---------------------------------------------------------------------------
// The emulation table

struct NameCase {
    int emode;
    const char* name;
};

class EmNames : public testing::TestWithParam<NameCase> {};

// Each name must come back from its number. Each non-empty name must also map back to its number
// as written and in lower case, so the lookup is shown to ignore case: "WYSE60-25" and "wyse60-25"
// both give 11. Empty names skip the reverse check because no name leads back to numbers such as
// 24 or 0.
TEST_P(EmNames, NumberAndNameAgree)
{
    EXPECT_STREQ(EmTerminalName(GetParam().emode), GetParam().name);
    if (GetParam().name[0]) {
        EXPECT_EQ(EmModeFromName(GetParam().name), GetParam().emode);
        std::string lower = GetParam().name;
        // The char goes through unsigned char before tolower, because a negative char value is
        // undefined for it.
        for (char& ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(EmModeFromName(lower.c_str()), GetParam().emode);
    }
}

// The list includes the gap without terminals (24, 30) and numbers outside the table (0, 33, -1);
// all of these give "".
INSTANTIATE_TEST_SUITE_P(
    Table, EmNames,
    testing::Values(NameCase{1, "VT320"}, NameCase{2, "VT320-7"}, NameCase{3, "VT220"}, NameCase{4, "VT220-7"},
                    NameCase{5, "VT100"}, NameCase{6, "VT52"}, NameCase{7, "ANSI"}, NameCase{8, "AT386"},
                    NameCase{9, "SCOANSI"}, NameCase{10, "WYSE60"}, NameCase{11, "WYSE60-25"},
                    NameCase{12, "PCTERM"}, NameCase{13, "TVI950"}, NameCase{14, "WYSE50"},
                    NameCase{15, "TVI925"}, NameCase{16, "TVI912"}, NameCase{17, "ADM1"}, NameCase{18, "IBM3101"},
                    NameCase{19, "IBM3151"}, NameCase{20, "IBM3151-25"}, NameCase{21, "TTY"},
                    NameCase{22, "VT102"}, NameCase{23, "IB3101"}, NameCase{24, ""}, NameCase{30, ""},
                    NameCase{31, "VT420"}, NameCase{32, "linux"}, NameCase{0, ""}, NameCase{33, ""},
                    NameCase{-1, ""}));

TEST(EmTable, UnknownNamesSelectNothing)
{
    EXPECT_EQ(EmModeFromName("xterm"), 0);
    EXPECT_EQ(EmModeFromName(""), 0);
    EXPECT_EQ(EmModeFromName(nullptr), 0);
}

// Pairs of {settings value, emulation number}. For example, 10 gives 5 (VT100) and 24 gives 31,
// the same as 16. Values 22 and 23 give 0 (no emulation), while 25, 26 and -1 give -1.
TEST(EmTable, SettingsValuesSelectEmulations)
{
    const int cases[][2] = {{0, 17}, {1, 7},  {2, 8},   {3, 18},  {4, 12},  {5, 9},  {6, 21},
                            {7, 16}, {8, 15}, {9, 13},  {10, 5},  {11, 32}, {12, 3}, {13, 4},
                            {14, 1}, {15, 2}, {16, 31}, {17, 14}, {18, 10}, {19, 11}, {20, 19},
                            {21, 20}, {22, 0}, {23, 0}, {24, 31}, {25, -1}, {26, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(EmModeFromSetting(c[0]), c[1]) << "emulate " << c[0];
}

// TTY is the one table these tests require. VT102 and IB3101 have names but no table, and 0 and 27
// have neither, so all four give null. Every entry of telist, up to its 0 terminator, carries a
// table.
TEST(EmTable, OnlyEmulationsWithATableInstall)
{
    EXPECT_NE(EmFindProcs(EM_TTY), nullptr);
    EXPECT_EQ(EmFindProcs(EM_VT102), nullptr);  // treated as VT100 by the settings, never installed
    EXPECT_EQ(EmFindProcs(EM_IB3101), nullptr);
    EXPECT_EQ(EmFindProcs(0), nullptr);
    EXPECT_EQ(EmFindProcs(27), nullptr);
    for (const TELIST* l = telist; l->tenum; l++) EXPECT_NE(l->pfnProcs, nullptr);
}

// VT102 has no table, so both installers return 0 and leave the installed TTY table and `teloaded`
// as they were. Switching `emode` back to TTY lets FixMyEmulator install ttyproc and return 1.
TEST_F(Em, TeNewWithoutATableFailsAndKeepsTheInstalledOne)
{
    const TEPROC* before = t->pfnEmProcs;
    t->emode = EM_VT102;
    EXPECT_EQ(TeNew(t), 0);
    EXPECT_EQ(FixMyEmulator(t), 0);
    EXPECT_EQ(t->pfnEmProcs, before);
    EXPECT_EQ(t->teloaded, EM_TTY);
    t->emode = EM_TTY;
    EXPECT_EQ(FixMyEmulator(t), 1);
    EXPECT_EQ(t->pfnEmProcs, &ttyproc);
}

// Fields are set to non-default values first, so the checks show that EmReset itself restores
// them, rather than finding them already at their defaults.
TEST_F(Em, ResetSetsTheTerminalTypeAndTabs)
{
    t->_vinsmode = 1;
    t->_vscregion = 1;
    t->_tabs[3] = 1;
    t->_vbanks[1] = 0;
    t->_protrev = 0;
    EXPECT_EQ(EmReset(t, EM_TTY), 0);
    EXPECT_EQ(t->_vinsmode, 0);
    EXPECT_EQ(t->_vscregion, 0);
    EXPECT_EQ(t->_vbanks[1], 4);
    EXPECT_EQ(t->_vsecbank, 1);
    EXPECT_EQ(t->_protrev, CA_REVERSE);
    EXPECT_EQ(t->_prtchar, 256);
    EXPECT_EQ(t->_marky, -1);  // no mark
    EXPECT_EQ(t->_vbufline, -1);
    EXPECT_EQ(t->_vscregbot, t->vlines - 1);
    EXPECT_STREQ(t->_telname, "dumb");
    EXPECT_EQ(t->teflags, 0);
    EXPECT_EQ(t->_prformfd, 0);  // the emulation's init runs after the reset's defaults
    // After the reset, tab stops sit only on columns 0, 8, 16 and so on, so the stop set on column
    // 3 is gone.
    for (int i = 0; i < TE_MAXCOLS; i++) EXPECT_EQ(t->_tabs[i] != 0, i % 8 == 0) << i;
}

// TTY's init accepts its own name in any case, and a null name, with 0; any other name gives -1.
TEST_F(Em, TtyInitRejectsOtherNames)
{
    EXPECT_EQ(TEeminit(t, "vt100"), -1);
    EXPECT_EQ(TEeminit(t, "TtY"), 0);
    EXPECT_EQ(TEeminit(t, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Attributes and colours

struct ColorCase {
    const char* what;
    PHATTR pattr;    // physical attribute of logical entry 0
    uint32_t color;  // colour byte of the cell (bits 24-31)
    uint32_t want;   // colour byte drawn
    PHATTR wantbits; // physical bits drawn
};

class EmColor : public Em, public testing::WithParamInterface<ColorCase> {};

// Each case puts the physical attribute in logical entry 0, the entry of a word with no logical
// bits. `lastattr` is set to -1 first, so a value found afterwards was written by this call.
TEST_P(EmColor, RealisesTheAttribute)
{
    const ColorCase& c = GetParam();
    t->inuseCAT[0].pattr = c.pattr;
    t->lastattr = static_cast<PHATTR>(-1);
    EmSetColorAndAttr(t, c.color);
    EXPECT_EQ(t->lastattr & CA_COLOR, c.want) << c.what;
    EXPECT_EQ(t->lastattr & ~CA_COLOR, c.wantbits) << c.what;
    EXPECT_EQ(t->_vcurattr, c.color);
}

// Worked values: reverse swaps the nibbles, 0x1E becoming 0xE1. Bright sets bit 3 of the
// foreground (0x07 to 0x0F), and dim clears it. With both bright and reverse, 0x07 becomes 0x0F
// and then 0xF0, so bright is applied before the swap.
INSTANTIATE_TEST_SUITE_P(
    Physical, EmColor,
    testing::Values(ColorCase{"reverse swaps", PA_REVERSE, 0x1E000000u, 0xE1000000u, 0},
                    ColorCase{"bright sets bit 3", PA_BRIGHT, 0x07000000u, 0x0F000000u, 0},
                    ColorCase{"dim clears bit 3", PA_DIM, 0x0F000000u, 0x07000000u, 0},
                    ColorCase{"underline passes", PA_UNDERLINE, 0x70000000u, 0x70000000u, PA_UNDERLINE},
                    ColorCase{"bright then reverse", PA_BRIGHT | PA_REVERSE, 0x07000000u, 0xF0000000u, 0}));

// With `_protrev` set to reverse, a protected cell is looked up through the reverse entry (8). Its
// PA_REVERSE swaps 0x12 into 0x21, and PA_BLINK passes through as a drawing bit. `_vcurattr` keeps
// the logical word, CA_PROTECT included.
TEST_F(Em, ProtectedCellsShowWithProtrev)
{
    t->_protrev = CA_REVERSE;
    t->inuseCAT[8].pattr = PA_REVERSE | PA_BLINK;  // entry of the reverse attribute
    t->lastattr = static_cast<PHATTR>(-1);
    EmSetColorAndAttr(t, CA_PROTECT | 0x12000000u);
    EXPECT_EQ(t->lastattr, PA_BLINK | 0x21000000u);
    EXPECT_EQ(t->_vcurattr, CA_PROTECT | 0x12000000u);
}

// The in-use entry for underline holds the value the test name calls unset, so the drawing bits
// come from the user table's entry 2 instead.
TEST_F(Em, UnsetPhysicalEntryFallsBackToTheUserTable)
{
    t->inuseCAT[2].pattr = 0xFFFFE000u;
    t->userCAT[2].pattr = PA_UNDERLINE;
    t->lastattr = static_cast<PHATTR>(-1);
    EmSetColorAndAttr(t, CA_UNDERLINE | 0x70000000u);
    EXPECT_EQ(t->lastattr & ~CA_COLOR, PA_UNDERLINE);
}

// A bold cell marked CA_NOCOLOR takes its colour byte from entry 1 of the in-use table.
TEST_F(Em, UncolouredCellsTakeTheTableColour)
{
    t->inuseCAT[1].color = 0x3C000000u;
    t->lastattr = static_cast<PHATTR>(-1);
    EmSetColorAndAttr(t, CA_BOLD | CA_NOCOLOR);
    EXPECT_EQ(t->lastattr & CA_COLOR, 0x3C000000u);
}

// A non-permanent mapping writes the colour byte into bits 24-31 of the in-use entry only. Because
// the current attribute is underline, both the current logical word and the realised one pick up
// 0x4A at once.
TEST_F(Em, MapColorChangesTheInUseTableAndTheCurrentAttribute)
{
    CAT user = t->userCAT[2];
    EmSetAttr(t, CA_UNDERLINE);
    EXPECT_EQ(EmMapColor(t, CA_UNDERLINE, 0x4A, 0), 0);
    EXPECT_EQ(t->inuseCAT[2].color, 0x4A000000u);
    EXPECT_EQ(t->userCAT[2].color, user.color);
    EXPECT_EQ(t->_vcurattr & CA_COLOR, 0x4A000000u);
    EXPECT_EQ(t->lastattr & CA_COLOR, 0x4A000000u);
    // -1 without permanence returns to the configured colour.
    EmMapColor(t, CA_UNDERLINE, -1, 0);
    EXPECT_EQ(t->inuseCAT[2].color, user.color);
    // Permanent changes reach the user table; -1 then means the start-up colour.
    EmMapColor(t, CA_UNDERLINE, 0x12, 1);
    EXPECT_EQ(t->userCAT[2].color, 0x12000000u);
    EmMapColor(t, CA_UNDERLINE, -1, 1);
    EXPECT_EQ(t->userCAT[2].color, gstartupCAT[2].color);
}

// While host colours are ignored, EmMapColor returns nonzero and changes neither table, even when
// asked for a permanent change.
TEST_F(Em, MapColorChangesNothingWhileHostColoursAreIgnored)
{
    CATMAP before;
    EmCopyColorMap(before, t->inuseCAT);
    t->m_bIgnoreHostColor = 1;
    EXPECT_NE(EmMapColor(t, CA_BOLD, 0x12, 1), 0);
    EXPECT_EQ(memcmp(before, t->inuseCAT, sizeof before), 0);
    EXPECT_NE(t->userCAT[1].color, 0x12000000u);
}

TEST_F(Em, ResetColorMapCopiesTheUserTable)
{
    t->inuseCAT[5].color = 0x55000000u;
    EmResetColorMap(t);
    EXPECT_EQ(memcmp(t->inuseCAT, t->userCAT, sizeof(CATMAP)), 0);
}

// Without TF_COLOR the default attribute carries CA_NOCOLOR. In colour mode, entry 1 marked
// CA_NOCOLOR falls back to entry 0's 0x70, and the bold bit and the low bits 0x42 pass unchanged.
// EmGetDefDefaultAttr reads the user table rather than the in-use one.
TEST_F(Em, ColourModeGivesCellsTheirColourByte)
{
    t->teflags &= ~TF_COLOR;
    EXPECT_EQ(EmGetDefaultAttr(t) & CA_COLOR, CA_NOCOLOR);
    t->teflags |= TF_COLOR;
    t->inuseCAT[0].color = 0x70000000u;
    t->inuseCAT[1].color = CA_NOCOLOR;  // not set: entry 0's colour
    EXPECT_EQ(EmGetDefaultAttr(t), 0x70000000u);
    EXPECT_EQ(EmGetColorBits(t, CA_BOLD | 0x42), CA_BOLD | 0x42 | 0x70000000u);
    t->userCAT[0].color = 0x1F000000u;
    EXPECT_EQ(EmGetDefDefaultAttr(t), 0x1F000000u);
}

// attroff must leave protection, insert mode, character set, the dim attribute and the current
// attribute plain, and attron must put every one of them back. Only the logical bits of the
// restored attribute are compared.
TEST_F(Em, AttroffDrawsPlainAndAttronRestores)
{
    EmSetAttr(t, CA_BOLD | CA_UNDERLINE);
    t->_protect = 1;
    t->_vinsmode = 1;
    t->_vcharset = 2;
    t->_dimattr = CA_PROTECT;
    EMSAVE save;
    attroff(t, &save);
    EXPECT_EQ(t->_vcurattr, EmGetDefaultAttr(t));
    EXPECT_EQ(t->_protect, 0);
    EXPECT_EQ(t->_vinsmode, 0);
    EXPECT_EQ(t->_vcharset, 0);
    EXPECT_EQ(t->_dimattr, 0u);
    attron(t, &save);
    EXPECT_EQ(t->_vcurattr & CA_LOGICAL, CA_BOLD | CA_UNDERLINE);
    EXPECT_EQ(t->_protect, 1);
    EXPECT_EQ(t->_vinsmode, 1);
    EXPECT_EQ(t->_vcharset, 2);
    EXPECT_EQ(t->_dimattr, CA_PROTECT);
}

// A word with no logical bits and background 4 gets a clear brush of RGBMap[4], with 0xFF in the
// top byte. Setting the same word again must reuse the same brush object.
TEST_F(Em, PlainAttributeSetsTheClearBrush)
{
    t->teflags |= TF_COLOR;
    EmSetAttr(t, 0x40000000u);  // background 4
    ASSERT_NE(t->hbr, nullptr);
    EXPECT_EQ(t->hbr->_color, RGBMap[4] | 0xFF000000u);
    PGL_HBRUSH same = t->hbr;
    EmSetAttr(t, 0x40000000u);
    EXPECT_EQ(t->hbr, same);  // an unchanged colour keeps the brush
}

// ---------------------------------------------------------------------------
// Keys and the reply path

TEST(EmKeys, DefaultStrings)
{
    const struct {
        int key;
        const char* want;
    } cases[] = {
        {TCS_F1, "\x1b]M"},      {TCS_F3, "\x1b]O"},      {TCS_F12, "\x1b]X"},  {TCS_UP, "\x1b]A"},
        {TCS_DOWN, "\x1b]B"},    {TCS_RIGHT, "\x1b]C"},   {TCS_LEFT, "\x1b]D"}, {TCS_HOME, "\x1b]H"},
        {TCS_KP0, "0"},          {TCS_KP9, "9"},          {TCS_KPMINUS, "-"},   {TCS_KPCOMMA, ","},
        {TCS_KPPOINT, "."},      {TCS_KPENTER, "\r"},     {TCS_DELETE, "\x7f"}, {TCS_CBACKSPACE, "\x7f"},
        {TCS_KPSTAR, "*"},       {TCS_KPPLUS, "+"},       {TCS_KPSLASH, "/"},   {TCS_BACKSPACE, "\b"},
        {TCS_F13, nullptr},      {TCS_PGUP, nullptr},     {'a', nullptr},       {0, nullptr},
        {TCS_VK_COPY, nullptr},  {-5, nullptr},           {100000, nullptr},
    };
    // defkey is called with a null record, so these defaults do not depend on a terminal. A null
    // `want` means the key has no default: F13, PgUp, plain characters, 0, copy, and codes out of
    // range such as -5 and 100000.
    for (const auto& c : cases) {
        const char* got = defkey(nullptr, c.key);
        if (!c.want) EXPECT_EQ(got, nullptr) << c.key;
        else EXPECT_STREQ(got, c.want) << c.key;
    }
}

// Valid indices run from 0 to 47 (EM_PRGKEYS is 48), so 48 and -1 are rejected. clrprgkeys leaves
// every slot null.
TEST_F(Em, ProgrammableKeys)
{
    EXPECT_EQ(setprgkey(t, 0, "abc"), 0);
    EXPECT_STREQ(t->_prgkeys[0], "abc");
    EXPECT_EQ(setprgkey(t, 47, "z"), 0);
    EXPECT_EQ(setprgkey(t, 48, "x"), -1);
    EXPECT_EQ(setprgkey(t, -1, "x"), -1);
    EXPECT_EQ(setprgkey(t, 0, ""), 0);  // an empty string clears the key
    EXPECT_EQ(t->_prgkeys[0], nullptr);
    EXPECT_EQ(setprgkey(t, 1, "q"), 0);
    clrprgkeys(t);
    for (char* k : t->_prgkeys) EXPECT_EQ(k, nullptr);
}

// With allocation made to fail, replacing a key returns -1 and keeps the old string.
// EmAllocFailAt(0) is called before the check, so the failure does not reach later code.
TEST_F(Em, ProgrammableKeyKeptWhenMemoryRunsOut)
{
    ASSERT_EQ(setprgkey(t, 3, "old"), 0);
    EmAllocFailAt(1);
    EXPECT_EQ(setprgkey(t, 3, "new"), -1);
    EmAllocFailAt(0);
    EXPECT_STREQ(t->_prgkeys[3], "old");
}

// Scan-code mode on keyboard type 2 sets bit 0x80 (2 becomes 0x82) and switches `kbtype` to 4. A
// value of -1 re-applies the mode without touching the key state. Turning it off restores type 2
// and clears `sawdown` and `kbstate`.
TEST_F(Em, ScanCodeMode)
{
    t->vkbtype = 2;
    setscan(t, 1);
    EXPECT_EQ(t->vkbtype, 0x82);
    EXPECT_EQ(t->kbtype, 4);
    t->sawdown = 1;
    t->kbstate = 5;
    setscan(t, -1);  // re-apply: nothing changes
    EXPECT_EQ(t->sawdown, 1);
    setscan(t, 0);
    EXPECT_EQ(t->kbtype, 2);
    EXPECT_EQ(t->sawdown, 0);  // leaving type 4
    EXPECT_EQ(t->kbstate, 0);
}

// Counts the bytes the hook receives. Returning `len` makes each send report every byte as sent.
int g_hooked = 0;
int CountingHook(LPTE, const char*, int len)
{
    g_hooked += len;
    return len;
}

// comout sends only the low 8 bits, so 0x141 arrives as 'A' (0x41); a zero-length bcomout sends
// nothing. The fixture's own hook collects the replies in `s->replies`. The hook is process-wide,
// so the old one is restored at the end for the sessions of later tests.
TEST_F(Em, RepliesGoThroughTheHook)
{
    EXPECT_EQ(comout(t, 0x141), 1);
    EXPECT_EQ(bcomout(t, "xyz", 3), 3);
    EXPECT_EQ(bcomout(t, "xyz", 0), 0);
    EXPECT_EQ(s->replies, std::string("Axyz"));
    EmReplyHook old = EmSetReplyHook(CountingHook);
    g_hooked = 0;
    skey(t, "hello");
    EXPECT_EQ(g_hooked, 5);
    EmSetReplyHook(nullptr);
    EXPECT_EQ(comout(t, 'x'), 0);
    EmSetReplyHook(old);
}

// With local echo on, each key string is shown before it is sent. The CR returns the cursor to
// column 0, so the line then shows only "7". PgUp has no string and adds nothing.
TEST_F(Em, LocalEchoShowsTheKeyBeforeSendingIt)
{
    t->dupmode = 1;
    fnkey(t, TCS_KPENTER);  // CR
    fnkey(t, TCS_KP7);
    fnkey(t, TCS_PGUP);     // no string: nothing
    EXPECT_EQ(s->replies, "\r7");
    EXPECT_EQ(tes_line_text(t, t->vdestline), "7");
}

// ---------------------------------------------------------------------------
// Services and screen text

TEST_F(Em, TestdispFillsTheScreen)
{
    // Every cell of every line is expected to hold the byte.
    testdisp(t, 'E');
    for (int line = 0; line < t->vlines; line++) EXPECT_EQ(tes_line_text(t, line), std::string(t->vcols, 'E'));
}

// setvlines clears the screen, so the fed "abc" is gone. Line counts out of range are clamped:
// 100000 fits within TE_MAXLINES together with the status line, and -3 becomes 1.
TEST_F(Em, SetvlinesChangesTheLineCountAndClears)
{
    tes_feed(s, "abc", 3);
    setvlines(t, 10);
    EXPECT_EQ(t->vlines, 10);
    for (int line = 0; line < t->vlines; line++) EXPECT_EQ(tes_line_text(t, line), "");
    setvlines(t, 100000);
    EXPECT_LE(t->vlines + t->vstatus, TE_MAXLINES);
    setvlines(t, -3);
    EXPECT_EQ(t->vlines, 1);
}

TEST_F(Em, CellText)
{
    // A cell marked invisible or embedded shows a space, whatever character it holds. A cell
    // without CA_TCS shows its character as it is.
    EXPECT_EQ(EmCellUnicode(t, CA_TCS | 0x241), static_cast<unsigned>('A'));
    EXPECT_EQ(EmCellUnicode(t, CA_INVISIBLE | 'x'), 0x20u);
    EXPECT_EQ(EmCellUnicode(t, CA_EMBEDDED | 'x'), 0x20u);
    EXPECT_EQ(EmCellUnicode(t, 'x'), static_cast<unsigned>('x'));
    // Box drawing of code page 437 (TCS 512 + 196) is the Unicode line.
    EXPECT_EQ(EmCellUnicode(t, CA_TCS | (512 + 196)), 0x2500u);
    // Trailing blanks are trimmed, so "a b " gives 3 bytes. With a size of 2, only one byte fits
    // beside the NUL, so the result is "a" with length 1.
    CHATTR cells[4] = {'a', 0x20, 'b', 0x20};
    char out[8];
    EXPECT_EQ(EmCellsText(t, cells, 4, out, sizeof out), 3);
    EXPECT_STREQ(out, "a b");
    EXPECT_EQ(EmCellsText(t, cells, 4, out, 2), 1);  // cut to what fits
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(EmLineText(t, -1, out, sizeof out), -1);
    EXPECT_EQ(EmLineText(t, t->vlines, out, sizeof out), -1);
}

// The compact form writes letters for the logical bits, or "-" when there are none, then "/" and
// the colour byte with the foreground digit first. So 0x1E, background 1 and foreground E, shows
// as "e1". CA_NOCOLOR drops the colour part, while colour 0 still shows as "/00".
TEST(EmAttrs, CompactForm)
{
    EXPECT_EQ(tes_attr_flags(0), "-/00");  // black on black is a colour of its own
    EXPECT_EQ(tes_attr_flags(CA_NOCOLOR), "-");
    EXPECT_EQ(tes_attr_flags(CA_BOLD | CA_UNDERLINE | CA_NOCOLOR), "bu");
    EXPECT_EQ(tes_attr_flags(CA_REVERSE | 0x1E000000u), "r/e1");
    EXPECT_EQ(tes_attr_flags(CA_BLINK | CA_INVISIBLE | CA_PROTECT | CA_SELPROT | CA_EMBEDDED | CA_NOCOLOR), "kipse");
}

}  // namespace
