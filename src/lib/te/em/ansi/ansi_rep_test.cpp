// Character sets, replies, device control strings, key definitions and
// the print controller of the ANSI/VT family: the cases the test scripts
// cannot express (translation over whole ranges, missing tables, reports
// at their largest, checksums over every flag combination, programmable
// key contents, printed files). Byte-stream cases live in the cs*, rep*,
// dcs* and mc* scripts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ansi.h"
#include "em.h"
#include "lstr.h"
#include "teheadless.h"
#include "te/teprint.h"

namespace fs = std::filesystem;

namespace {

// A headless terminal of one ANSI/VT type; replies collect in the session.
class Term {
public:
    explicit Term(const char* name, int lines = 24, int cols = 80)
    {
        TesConfig c;
        tes_defaults(&c);
        c.emode = EmModeFromName(name);
        c.lines = lines;
        c.cols = cols;
        c.mbmode = 0;
        c.cpfile = tes_codepage_file();
        std::string err;
        s_ = tes_open(c, &err);
        EXPECT_NE(s_, nullptr) << name << ": " << err;
    }
    ~Term() { tes_close(s_); }
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    bool ok() const { return s_ != nullptr; }
    LPTE t() const { return s_->lpte; }
    void feed(const std::string& bytes) { tes_feed(s_, bytes.data(), bytes.size()); }
    std::string take()
    {
        std::string r = s_->replies;
        s_->replies.clear();
        return r;
    }
    std::string row(int line) const { return tes_line_text(s_->lpte, line); }

    // A device control string handed to dcstring the way the parser does:
    // parameters in `_vtbuf`, the final byte with `_vtdcson` 1, then every
    // byte of the body and the terminator.
    void dcs(const std::string& params, int final, const std::string& body, const std::string& end = "\x1b\\")
    {
        LPTE x = t();
        size_t n = std::min(params.size(), sizeof x->_vtbuf - 1);
        memcpy(x->_vtbuf, params.data(), n);
        x->_vtbuf[n] = 0;
        x->_vtptr = x->_vtbuf + n;
        x->_vtdcson = 1;
        dcstring(x, final);
        for (unsigned char c : body + end) {
            if (x->_vtdcson < 2) break;
            dcstring(x, c);
        }
    }
    // The bytes of a DCS reply, without its introducer and terminator.
    static std::string DcsText(const std::string& reply)
    {
        if (reply.size() >= 4 && reply.compare(0, 2, "\x1bP") == 0 && reply.compare(reply.size() - 2, 2, "\x1b\\") == 0)
            return reply.substr(2, reply.size() - 4);
        if (reply.size() >= 2 && reply[0] == '\x90' && reply.back() == '\x9c') return reply.substr(1, reply.size() - 2);
        return "<not a DCS: " + reply + ">";
    }
    std::string key(int slot) const { return t()->_prgkeys[slot] ? t()->_prgkeys[slot] : ""; }

private:
    TeSession* s_ = nullptr;
};

constexpr int kQuestion = 512 + '?';  // what a missing table shows

// ---------------------------------------------------------------------------
// Character sets

TEST(AnsiCharSet, NationalSetsReplaceOnlyTheirTwelvePositions)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    const std::string positions = "#@[\\]^_`{|}~";
    for (int n = 1; n <= 13; n++) {
        for (int i = 32; i < 127; i++) {
            if (positions.find(static_cast<char>(i)) != std::string::npos) continue;
            ASSERT_EQ(Vt200GetTCSChar(term.t(), n << 8 | i), 512 + i) << "set " << n << " char " << i;
        }
    }
}

TEST(AnsiCharSet, NationalReplacementsAreTheCountrysCharacters)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    struct Case {
        int set;
        char c;
        int pc;  // code in the PC character set
    } cases[] = {
        {1, '#', 156},  {6, '[', 142},  {6, '~', 225},  {11, '@', 144}, {3, '`', 130}, {4, ']', 21},
        {10, '[', 173}, {10, ']', 168}, {12, '#', 151}, {9, '\\', 128}, {8, '\\', 237}, {13, '{', 34},
        {2, '@', 37},   {7, '`', 151},  {5, '^', 140},
    };
    for (const Case& k : cases) EXPECT_EQ(Vt200GetTCSChar(term.t(), k.set << 8 | k.c), 512 + k.pc) << k.set << " " << k.c;
    // ASCII itself (set 0) keeps every position.
    for (char c : std::string("#@[\\]^_`{|}~")) EXPECT_EQ(Vt200GetTCSChar(term.t(), c), 512 + c);
}

TEST(AnsiCharSet, Vt200RightHalfAndControlsAndDecSets)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    // The right half is DEC supplemental whatever set the cell carries.
    for (int n : {0, 6, 14, 15}) EXPECT_EQ(Vt200GetTCSChar(t, n << 8 | 0xC4), t->pVT200DMN[0x44]) << n;
    EXPECT_EQ(Vt200GetTCSChar(t, 14 << 8 | 'D'), t->pVT200DMN[+'D']);
    EXPECT_EQ(Vt200GetTCSChar(t, 15 << 8 | 'q'), t->pVT200DSG[+'q']);
    EXPECT_NE(t->pVT200DSG[+'q'], 512 + 'q');
    EXPECT_EQ(Vt200GetTCSChar(t, 0x05), kQuestion);
    EXPECT_EQ(Vt200GetTCSChar(t, 6 << 8 | 0x1F), kQuestion);
}

TEST(AnsiCharSet, MissingDecTablesShowTheReplacement)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    LPTCS dsg = t->pVT200DSG, dmn = t->pVT200DMN, sg = t->pVT100SG;
    t->pVT200DSG = t->pVT200DMN = t->pVT100SG = nullptr;
    EXPECT_EQ(Vt200GetTCSChar(t, 15 << 8 | 'q'), kQuestion);
    EXPECT_EQ(Vt200GetTCSChar(t, 14 << 8 | 'D'), kQuestion);
    EXPECT_EQ(Vt200GetTCSChar(t, 0xE9), kQuestion);
    EXPECT_EQ(Vt100GetTCSChar(t, 2 << 8 | 'q'), kQuestion);
    EXPECT_EQ(Vt100GetTCSChar(t, 1 << 8 | '#'), kQuestion);
    // Plain text does not need them.
    EXPECT_EQ(Vt200GetTCSChar(t, 'A'), 512 + 'A');
    EXPECT_EQ(Vt100GetTCSChar(t, 2 << 8 | 'A'), t->EmCPtoTCS[+'A']);
    t->pVT200DSG = dsg;
    t->pVT200DMN = dmn;
    t->pVT100SG = sg;
}

TEST(AnsiCharSet, Vt100SetsAndAlternateTables)
{
    Term term("vt100");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    EXPECT_EQ(Vt100GetTCSChar(t, 2 << 8 | 'q'), t->pVT100SG[+'q']);
    EXPECT_EQ(Vt100GetTCSChar(t, 2 << 8 | '_'), t->pVT100SG[+'_']);
    // Below 95 the line-drawing set is ASCII.
    EXPECT_EQ(Vt100GetTCSChar(t, 2 << 8 | '^'), t->EmCPtoTCS[+'^']);
    EXPECT_EQ(Vt100GetTCSChar(t, 1 << 8 | '#'), t->pVT100SG[125]);
    EXPECT_EQ(Vt100GetTCSChar(t, 1 << 8 | '$'), t->EmCPtoTCS[+'$']);
    // Sets these types do not have show the host code page.
    EXPECT_EQ(Vt100GetTCSChar(t, 15 << 8 | 'q'), t->EmCPtoTCS[+'q']);
    EXPECT_EQ(Vt100GetTCSChar(t, 6 << 8 | '['), t->EmCPtoTCS[+'[']);

    // Without alternate tables: set 4 is the host code page, set 5 its
    // other half.
    LPTCS loaded1 = t->Alt1CPtoTCS, loaded2 = t->Alt2CPtoTCS;
    t->Alt1CPtoTCS = nullptr;
    t->Alt2CPtoTCS = nullptr;
    EXPECT_EQ(Vt100GetTCSChar(t, 4 << 8 | 0x41), t->EmCPtoTCS[0x41]);
    EXPECT_EQ(Vt100GetTCSChar(t, 5 << 8 | 0x41), t->EmCPtoTCS[0xC1]);
    EXPECT_EQ(Vt100GetTCSChar(t, 5 << 8 | 0xC1), t->EmCPtoTCS[0x41]);

    TCS alt1[256], alt2[256];
    for (int i = 0; i < 256; i++) {
        alt1[i] = static_cast<TCS>(700 + (i & 63));
        alt2[i] = static_cast<TCS>(600 + (i & 63));
    }
    t->Alt1CPtoTCS = alt1;
    t->Alt2CPtoTCS = alt2;
    EXPECT_EQ(Vt100GetTCSChar(t, 4 << 8 | 0x05), 705);
    EXPECT_EQ(Vt100GetTCSChar(t, 5 << 8 | 0x05), alt2[0x85]);
    t->Alt1CPtoTCS = loaded1;
    t->Alt2CPtoTCS = loaded2;
}

// The first cell's pixels after `bytes`, in a session of terminal type
// `name` with UTF-8 input (`utf8`) or without.
std::vector<RasterPixel> FirstCellAfter(const char* name, bool utf8, const std::string& bytes, unsigned* unicode)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = EmModeFromName(name);
    c.lines = 2;
    c.cols = 4;
    c.mbmode = utf8 ? 1 : 0;
    c.cpfile = tes_codepage_file();
    std::string err;
    TeSession* s = tes_open(c, &err);
    EXPECT_NE(s, nullptr) << name << ": " << err;
    std::vector<RasterPixel> cell;
    if (!s) return cell;
    tes_feed(s, bytes.data(), bytes.size());
    *unicode = EmCellUnicode(s->lpte, s->lpte->_vscreen[0][0]);
    for (int y = 2; y < 2 + c.cellh; y++)
        for (int x = 5; x < 5 + c.cellw; x++) cell.push_back(pglheadless_pixel(s->pgl, x, y));
    tes_close(s);
    return cell;
}

// DEC Special Graphics "a" is the checkerboard: U+2592 MEDIUM SHADE (code
// page 437 0xB1) as on DEC terminals, xterm and the Linux console. It
// copies as that character and is drawn with that glyph, not with the
// quadrant pattern U+259A.
TEST(AnsiCharSet, DecGraphicsCheckerboardIsMediumShade)
{
    ASSERT_FALSE(tes_codepage_file().empty());
    unsigned u = 0;
    const std::vector<RasterPixel> shade = FirstCellAfter("linux", true, "\xe2\x96\x92", &u);
    ASSERT_EQ(u, 0x2592u);
    const std::vector<RasterPixel> quadrants = FirstCellAfter("linux", true, "\xe2\x96\x9a", &u);
    ASSERT_EQ(u, 0x259Au);
    ASSERT_NE(shade, quadrants);
    struct Case {
        const char* term;
        bool utf8;
        const char* bytes;
    };
    const Case cases[] = {
        {"vt100", false, "\x1b(0a"},
        {"vt220", false, "\x1b(0a"},
        {"vt420", false, "\x1b)0\x0e" "a"},
        {"linux", true, "\x0e" "a"},  // G1 is the graphics set at reset
    };
    for (const Case& k : cases) {
        std::vector<RasterPixel> drawn = FirstCellAfter(k.term, k.utf8, k.bytes, &u);
        EXPECT_EQ(u, 0x2592u) << k.term;
        EXPECT_TRUE(drawn == shade) << k.term;
    }
}

TEST(AnsiCharSet, SetOfAReceivedByte)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->vt.CharSet[0] = 0;
    t->vt.CharSet[1] = 15;
    t->vt.CharSet[2] = 6;
    t->vt.CharSet[3] = 14;
    t->vt.GL = 0;
    t->vt.GR = 3;
    EXPECT_EQ(AnsiGetCharSet(t, 'a'), 'a');
    EXPECT_EQ(AnsiGetCharSet(t, 0xE4), 14 << 8 | 0xE4);
    // A single shift maps one character only.
    t->vt.SShift = 3;
    EXPECT_EQ(AnsiGetCharSet(t, '['), 6 << 8 | '[');
    EXPECT_EQ(t->vt.SShift, 0);
    EXPECT_EQ(AnsiGetCharSet(t, '['), '[');
    t->vt.SShift = 4;
    EXPECT_EQ(AnsiGetCharSet(t, 0xC1), 14 << 8 | 0xC1);
    // A decoded character is a TCS code already.
    int tcs = static_cast<int>(CA_TCS) | 0x2C4;
    EXPECT_EQ(AnsiGetCharSet(t, tcs), tcs);
    // Without the VT200 sets the right half follows GL too.
    t->teflags &= ~TF_VT200CSET;
    t->vt.GL = 1;
    EXPECT_EQ(AnsiGetCharSet(t, 0xE4), 15 << 8 | 0xE4);
    // The SCO alternate modes are set numbers of their own.
    t->vt.GL = 4;
    EXPECT_EQ(AnsiGetCharSet(t, 'x'), 4 << 8 | 'x');
    t->vt.GL = 5;
    EXPECT_EQ(AnsiGetCharSet(t, 'x'), 5 << 8 | 'x');
}

TEST(AnsiCharSet, DisplayTableComesFirst)
{
    Term term("vt100");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    unsigned char table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<unsigned char>(i);
    table[+'a'] = 'q';
    unsigned char* p = table;
    t->pdisptab = &p;
    t->vt.GL = 1;
    t->vt.CharSet[1] = 2;
    EXPECT_EQ(AnsiGetCharSet(t, 'a'), 2 << 8 | 'q');
    t->pdisptab = nullptr;
}

TEST(AnsiCharSet, DamagedSetNumbersShowTheHostCodePage)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->vt.CharSet[0] = 77;
    EXPECT_EQ(AnsiGetCharSet(t, 'a'), 'a');
    t->vt.GL = 9;
    EXPECT_EQ(AnsiGetCharSet(t, 'a'), 'a');
}

// ---------------------------------------------------------------------------
// Reports at their largest

TEST(AnsiReports, TabStopReportHoldsAll132Stops)
{
    Term term("vt320", 24, 132);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    ASSERT_EQ(t->_vcolmax, 132);
    memset(t->_tabs, 1, sizeof t->_tabs);
    t->_vtc18out = 0;
    vt3tabinforep(t);
    std::string expected = "2$u1";
    for (int c = 2; c <= 132; c++) expected += ";" + std::to_string(c);
    EXPECT_EQ(Term::DcsText(term.take()), expected);

    memset(t->_tabs, 0, sizeof t->_tabs);
    vt3tabinforep(t);
    EXPECT_EQ(Term::DcsText(term.take()), "2$u");
}

TEST(AnsiReports, CursorInformationReportWhole)
{
    Term term("vt320", 24, 132);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->vdestline = 23;
    t->vdestcol = 131;
    t->_vcurattr |= CA_BOLD | CA_UNDERLINE | CA_BLINK | CA_REVERSE | CA_SELPROT;
    t->_AMon = 1;
    t->vt.SShift = 4;
    t->_vscregion = 1;
    t->_vscregtop = 2;
    t->_vorigin = 2;
    t->vt.GL = 2;
    t->vt.GR = 3;
    int sets[4] = {9, 14, 15, 13};
    for (int g = 0; g < 4; g++) t->vt.CharSet[g] = sets[g];
    t->_vtc18out = 1;
    vt3curinforep(t);
    // Line 23 of the screen is line 22 counted from the origin at line 2.
    EXPECT_EQ(term.take(), "\x90" "1$u22;132;1;O;A;M;2;3;@;%6%50B\x9c");

    // GL values without a designator of their own report G0, GR G1.
    t->vt.GL = 4;
    t->vt.GR = 7;
    t->vt.SShift = 3;
    t->_AMon = 0;
    t->_vorigin = 0;
    t->_vcurattr &= ~(CA_LOGICAL | CA_SELPROT);
    for (int g = 0; g < 4; g++) t->vt.CharSet[g] = g + 1;
    vt3curinforep(t);
    EXPECT_EQ(Term::DcsText(term.take()), "1$u24;132;1;@;@;B;0;1;@;A4CR");
}

TEST(AnsiReports, TerminalStateChecksumCancelsTheFlags)
{
    Term term("vt320");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->_vtc18out = 0;
    const CHATTR attrs[] = {CA_BOLD, CA_UNDERLINE, CA_BLINK, CA_REVERSE, CA_SELPROT};
    for (int bits = 0; bits < (1 << 9); bits++) {
        CHATTR a = t->_vcurattr & ~(CA_LOGICAL | CA_SELPROT);
        for (int i = 0; i < 5; i++)
            if (bits & (1 << i)) a |= attrs[i];
        t->_vcurattr = a;
        t->_AMon = (bits >> 5) & 1;
        t->vt.SShift = (bits >> 6) & 1 ? 4 : 3 * ((bits >> 7) & 1);
        t->_vinsmode = (bits >> 8) & 1;
        vt3termstaterep(t);
        std::string text = Term::DcsText(term.take());
        ASSERT_EQ(text.size(), 12u) << bits;
        ASSERT_EQ(text.substr(0, 3), "1$s");
        ASSERT_EQ(text[4], ';');
        ASSERT_EQ(text[6], ';');
        ASSERT_EQ(text[8], ';');
        int sum = static_cast<unsigned char>(text[3]) + static_cast<unsigned char>(text[5]) +
                  static_cast<unsigned char>(text[7]) + static_cast<unsigned char>(text[9]);
        int check = static_cast<unsigned char>(text[10]) << 8 | static_cast<unsigned char>(text[11]);
        ASSERT_EQ((sum + check) & 0xFFFF, 0) << bits;
    }
}

TEST(AnsiReports, SettingReportsFitTheirBuffer)
{
    Term term("vt320", 250, 80);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->_vtc18out = 0;
    t->_vscregtop = 198;
    t->_vscregbot = 249;
    term.dcs("$", 'q', "r");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r199;250r");
    // Positions outside the screen report the full screen.
    t->_vscregtop = -5;
    t->_vscregbot = 900;
    term.dcs("$", 'q', "r");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r1;24r");
    t->_vcurattr |= CA_BOLD | CA_UNDERLINE | CA_BLINK | CA_REVERSE;
    term.dcs("$", 'q', "m");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r0;1;4;5;7m");
    // A status-line setting nobody made reports as none.
    t->_statusline = 7;
    term.dcs("$", 'q', "$~");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r0$~");
    // A conformance level that fills its field.
    memcpy(t->_conformlev, "62;1\"X", 6);
    t->_modeset = 1;
    term.dcs("$", 'q', "\"p");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r62;1\"Xp");
    // A request longer than the buffer.
    term.dcs("$", 'q', std::string(200, 'm'));
    EXPECT_EQ(Term::DcsText(term.take()), "1$r");
}

// ---------------------------------------------------------------------------
// Device control strings

TEST(AnsiDcs, UdkDefinesF6ToF20)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    const int keys[] = {17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    std::string body;
    for (int i = 0; i < 15; i++) {
        char def[16];
        snprintf(def, sizeof def, "%d/%02X%02x;", keys[i], 'a' + i, 'A' + i);
        body += def;
    }
    term.dcs("0;1", '|', body);
    for (int i = 0; i < 15; i++) {
        std::string expected = {static_cast<char>('a' + i), static_cast<char>('A' + i)};
        EXPECT_EQ(term.key(5 + i), expected) << keys[i];
    }
    EXPECT_EQ(term.t()->_vtfkeyl, 0);
    // The number's low byte names the key.
    term.dcs("1;1", '|', "273/7A");
    EXPECT_EQ(term.key(5), "z");
}

TEST(AnsiDcs, UdkOtherKeysAndOddHex)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    setprgkey(term.t(), 0, "keep");
    setprgkey(term.t(), 5, "old");
    // Keys that are not F6-F20 discard their string; keys stay unless p1 is 0.
    term.dcs("1;1", '|', "22/41;16/41;35/41;x/41;/41");
    EXPECT_EQ(term.key(0), "keep");
    EXPECT_EQ(term.key(5), "old");
    for (int i = 6; i < TE_PRGKEYS; i++) EXPECT_EQ(term.key(i), "") << i;
    // A last unpaired digit is a byte of its own value; other characters
    // are no digits.
    term.dcs("1;1", '|', "17/414");
    EXPECT_EQ(term.key(5), "A\x04");
    term.dcs("1;1", '|', "18/4g1 z4;");
    EXPECT_EQ(term.key(6), "A\x04");
    // Hex without a key number of its own belongs to no key.
    term.dcs("1;1", '|', "19/43;44");
    EXPECT_EQ(term.key(7), "C");
    // A long string keeps what the collection buffer holds.
    term.dcs("1;1", '|', "20/" + std::string(500, '4'));
    // (79 digits: 39 pairs and a last digit of its own.)
    EXPECT_EQ(term.key(8), std::string(39, 'D') + "\x04");
}

TEST(AnsiDcs, UdkLockHoldsAgainstTheHost)
{
    Term term("vt320");
    ASSERT_TRUE(term.ok());
    term.dcs("0;0", '|', "17/41");
    EXPECT_EQ(term.key(5), "A");
    EXPECT_EQ(term.t()->_vtfkeyl, 1);
    // Locked: neither cleared nor redefined.
    term.dcs("0;1", '|', "17/42;18/43");
    EXPECT_EQ(term.key(5), "A");
    EXPECT_EQ(term.key(6), "");
    // A reset unlocks them.
    EmReset(term.t(), 0);
    EXPECT_EQ(term.t()->_vtfkeyl, 0);
    term.dcs("1;1", '|', "17/42");
    EXPECT_EQ(term.key(5), "B");
}

TEST(AnsiDcs, StringEndsAndAbandons)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    // CAN abandons the string: nothing is defined.
    term.dcs("1;1", '|', "17/41\x18" "42");
    EXPECT_EQ(t->_vtdcson, 0);
    EXPECT_EQ(term.key(5), "");
    // ESC / ends it without processing.
    term.dcs("$", 'q', "m", "\x1b/");
    EXPECT_EQ(t->_vtdcson, 0);
    EXPECT_EQ(term.take(), "");
    // ESC and another byte are dropped from the body.
    t->_vtc18out = 0;
    term.dcs("$", 'q', "\x1bxm");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r0m");
    // 0x9C is ST only while 8-bit controls are recognised.
    t->_vt200mode = 2;
    term.dcs("$", 'q', "m", "\x9c");
    EXPECT_EQ(Term::DcsText(term.take()), "0$r0m");
    t->_vt200mode = 1;
    term.dcs("$", 'q', "m\x9c", "\x1b\\");
    EXPECT_EQ(Term::DcsText(term.take()), "1$r");
    // An unknown final ignores the body.
    term.dcs("", 'z', "17/41");
    EXPECT_EQ(t->_vtdcson, 0);
    EXPECT_EQ(term.take(), "");
}

TEST(AnsiDcs, CursorRestoreClampsAndStopsAtMissingFields)
{
    Term term("vt320");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    term.dcs("1$", 't', "99999999999;-5;1;O;A;M;2;3;@;%6%50B");
    EXPECT_EQ(t->vdestline, 23);
    EXPECT_EQ(t->vdestcol, 0);
    CHATTR logical = CA_BOLD | CA_UNDERLINE | CA_BLINK | CA_REVERSE;
    EXPECT_EQ(t->_vcurattr & logical, logical);
    EXPECT_TRUE(t->_vcurattr & CA_SELPROT);
    EXPECT_EQ(t->_AMon, 1);
    EXPECT_EQ(t->vt.SShift, 4);
    EXPECT_EQ(t->_vorigin, 0);  // no region: origin mode stays off
    EXPECT_EQ(t->vt.GL, 2);
    EXPECT_EQ(t->vt.GR, 3);
    // "%6" leaves G0, "%5" gives 14, "0" 15, "B" the default set.
    EXPECT_EQ(t->vt.CharSet[0], 0);
    EXPECT_EQ(t->vt.CharSet[1], 14);
    EXPECT_EQ(t->vt.CharSet[2], 15);
    EXPECT_EQ(t->vt.CharSet[3], t->defcset);

    // Only the position: nothing else changes.
    term.dcs("1$", 't', "3;5");
    EXPECT_EQ(t->vdestline, 2);
    EXPECT_EQ(t->vdestcol, 4);
    EXPECT_EQ(t->_vcurattr & logical, logical);
    // A GL that is no set number stops the restore there.
    term.dcs("1$", 't', "1;1;1;@;@;@;7;0;@;0000");
    EXPECT_EQ(t->_vcurattr & logical, 0u);
    EXPECT_EQ(t->_AMon, 0);
    EXPECT_EQ(t->vt.GL, 2);
    EXPECT_EQ(t->vt.GR, 3);
    EXPECT_EQ(t->vt.CharSet[2], 15);
    // Empty text does nothing.
    term.dcs("1$", 't', "");
    EXPECT_EQ(t->vdestline, 0);
}

TEST(AnsiDcs, CursorReportRestoresItself)
{
    Term term("vt320");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->_vtc18out = 0;
    t->vdestline = 7;
    t->vdestcol = 33;
    t->_vcurattr |= CA_UNDERLINE | CA_SELPROT;
    t->vt.SShift = 3;
    t->vt.GL = 1;
    t->vt.GR = 2;
    int sets[4] = {0, 15, 14, 14};
    for (int g = 0; g < 4; g++) t->vt.CharSet[g] = sets[g];
    vt3curinforep(t);
    std::string report = Term::DcsText(term.take());
    ASSERT_EQ(report.substr(0, 3), "1$u");

    t->vdestline = t->vdestcol = 0;
    t->_vcurattr &= ~(CA_LOGICAL | CA_SELPROT);
    t->vt.SShift = 0;
    t->vt.GL = 0;
    t->vt.GR = 1;
    for (int g = 0; g < 4; g++) t->vt.CharSet[g] = 0;
    term.dcs("1$", 't', report.substr(3));
    EXPECT_EQ(t->vdestline, 7);
    EXPECT_EQ(t->vdestcol, 33);
    EXPECT_EQ(t->_vcurattr & (CA_LOGICAL | CA_SELPROT), CA_UNDERLINE | CA_SELPROT);
    EXPECT_EQ(t->vt.SShift, 3);
    EXPECT_EQ(t->vt.GL, 1);
    EXPECT_EQ(t->vt.GR, 2);
    for (int g = 0; g < 4; g++) EXPECT_EQ(t->vt.CharSet[g], sets[g]) << g;
}

TEST(AnsiDcs, TabRestore)
{
    Term term("vt320", 24, 132);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    term.dcs("2$", 't', "5;9;131;132;9999;0;20");
    for (int c = 0; c < TE_MAXCOLS; c++) EXPECT_EQ(t->_tabs[c] != 0, c == 4 || c == 8 || c == 130) << c;
    // DEC's separator.
    term.dcs("2$", 't', "3/7");
    for (int c = 0; c < TE_MAXCOLS; c++) EXPECT_EQ(t->_tabs[c] != 0, c == 2 || c == 6) << c;
    // The report reads back in.
    t->_vtc18out = 0;
    vt3tabinforep(t);
    std::string report = Term::DcsText(term.take());
    memset(t->_tabs, 1, sizeof t->_tabs);
    term.dcs("2$", 't', report.substr(3));
    for (int c = 0; c < TE_MAXCOLS; c++) EXPECT_EQ(t->_tabs[c] != 0, c == 2 || c == 6) << c;
    // Other restore kinds change nothing.
    term.dcs("3$", 't', "1;2");
    EXPECT_TRUE(t->_tabs[2]);
}

TEST(AnsiDcs, TerminalStateRestoresItself)
{
    Term term("vt320");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    t->_vtc18out = 0;
    t->_vscregion = 1;
    t->_vscregtop = 3;
    t->_vscregbot = 10;
    t->_vorigin = 3;
    t->_vinsmode = 1;
    t->_AMon = 0;
    t->vt.SShift = 4;
    t->_vcurattr |= CA_BLINK | CA_REVERSE;
    vt3termstaterep(t);
    std::string report = Term::DcsText(term.take());

    t->_vorigin = 0;
    t->_vinsmode = 0;
    t->_AMon = 1;
    t->vt.SShift = 0;
    t->_vcurattr &= ~CA_LOGICAL;
    t->_vcurattr |= CA_BOLD;
    term.dcs("1$", 'p', report.substr(3));
    EXPECT_EQ(t->_vorigin, 3);
    EXPECT_EQ(t->_vinsmode, 1);
    EXPECT_EQ(t->_AMon, 0);
    EXPECT_EQ(t->vt.SShift, 4);
    EXPECT_EQ(t->_vcurattr & (CA_LOGICAL | CA_SELPROT), CA_BLINK | CA_REVERSE);
    // DECRSTS of another kind is ignored.
    t->_vinsmode = 0;
    term.dcs("2$", 'p', report.substr(3));
    EXPECT_EQ(t->_vinsmode, 0);
}

// ---------------------------------------------------------------------------
// SCO function-key definitions

void ScoDefine(LPTE t, const std::string& bytes)
{
    t->_emstate = AS_SCOKEY;
    for (unsigned char c : bytes) {
        if (t->_emstate < AS_SCOKEY) break;
        ansidnfkey(t, c);
    }
}

TEST(AnsiScoKeys, DefinitionsAndTheirBounds)
{
    Term term("scoansi");
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    ScoDefine(t, "1'^ab'");
    EXPECT_EQ(term.key(1), "Ab");
    EXPECT_EQ(t->_emstate, AS_GROUND);
    EXPECT_EQ(t->_vtmpkey, -1);
    ScoDefine(t, "_\"x\"");
    EXPECT_EQ(term.key(47), "x");
    // A delimiter after "^" still ends the text.
    ScoDefine(t, "2/a^/");
    EXPECT_EQ(term.key(2), "a");
    // Keys outside "0".."_" abandon the definition.
    ScoDefine(t, "`'x'");
    EXPECT_EQ(t->_emstate, AS_GROUND);
    // At most 79 bytes are stored.
    ScoDefine(t, "3|" + std::string(300, 'k') + "|");
    EXPECT_EQ(term.key(3), std::string(79, 'k'));
    // CAN and SUB abandon a definition whose delimiter never comes.
    ScoDefine(t, "4'abc\x18");
    EXPECT_EQ(t->_emstate, AS_GROUND);
    EXPECT_EQ(term.key(4), "");
    ScoDefine(t, "4'abc\x1a");
    EXPECT_EQ(t->_emstate, AS_GROUND);
    EXPECT_EQ(term.key(4), "");
}

// ---------------------------------------------------------------------------
// Media copy and the print controller, printing to a file

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrel-ansi-print-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Every printer slot prints to its own file in the temp directory.
    void Configure(Term& term)
    {
        LPTE t = term.t();
        lsetstr(&t->prdir, dir_.c_str());
        for (int i = 0; i < TE_PRINTERS; i++) {
            t->pr_data[i].prmode = PM_FILE;
            t->pr_data[i].prflags = 0x1;
            std::string name = "slot" + std::to_string(i) + ".prn";
            lsetstr(&t->pr_data[i].prfile, name.c_str());
        }
    }
    std::string Printed(int slot)
    {
        std::ifstream in(dir_ + "/slot" + std::to_string(slot) + ".prn", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir_;
};

TEST_F(PrintTest, PrintControllerPassesSequencesAndEndsOnMediaCopyOff)
{
    for (const char* end : {"\x1b[4i", "\x1b[6i", "\x1b[8i"}) {
        {
            Term term("vt220");
            ASSERT_TRUE(term.ok());
            Configure(term);
            term.feed(std::string("\x1b[5i") + "ab\x1b[5xc\x1b[4x\x1b[9id\x1bZ" + end + "shown");
            EXPECT_EQ(term.row(0), "shown") << end;
            EXPECT_EQ(term.take(), "") << end;
            EXPECT_EQ(term.t()->_pstate, 0);
            EXPECT_EQ(term.t()->_emstate, AS_GROUND);
        }
        EXPECT_EQ(Printed(0), "ab\x1b[5xc\x1b[4x\x1b[9id\x1bZ") << end;
        fs::remove(dir_ + "/slot0.prn");
    }
}

TEST_F(PrintTest, EightBitIntroducerEndsPrinting)
{
    {
        Term term("vt220");
        ASSERT_TRUE(term.ok());
        Configure(term);
        term.feed("\x1b[7ixy\x9b" "4iz");
        EXPECT_EQ(term.row(0), "z");
        EXPECT_EQ(term.t()->current_printer, 1);
    }
    EXPECT_EQ(Printed(1), "xy");
}

TEST_F(PrintTest, SlotsOfMediaCopy)
{
    {
        Term term("vt320");
        ASSERT_TRUE(term.ok());
        Configure(term);
        term.feed("\x1b[13ifour\x1b[4i\x1b[15ifive\x1b[8i");
        EXPECT_EQ(term.row(0), "");
    }
    EXPECT_EQ(Printed(4), "four");
    EXPECT_EQ(Printed(5), "five");
}

TEST_F(PrintTest, CursorLineAndScreen)
{
    {
        Term term("vt100", 4, 20);
        ASSERT_TRUE(term.ok());
        Configure(term);
        term.t()->_prformfd = 0;
        term.feed("one\r\ntwo\x1b[?1i\x1b[0i");
    }
    std::string printed = Printed(0);
    EXPECT_EQ(printed.substr(0, 3), "two") << printed;
    EXPECT_NE(printed.find("one"), std::string::npos) << printed;
}

TEST_F(PrintTest, AuxiliaryPortTakesMediaCopyInstead)
{
    Term term("vt220");
    ASSERT_TRUE(term.ok());
    Configure(term);
    LPTE t = term.t();
    t->aux_port = 1;
    t->aux_baud = 9600;
    t->auxmode = 0;
    term.feed("\x1b[5i");
    EXPECT_EQ(t->auxmode, 4);
    EXPECT_EQ(t->pr_data[0].prstat & 6, 0);
    term.feed("\x1b[7i");
    EXPECT_EQ(t->auxmode, 5);
    term.feed("\x1b[4iab");
    EXPECT_EQ(t->auxmode, 1);
    term.feed("\x1b[6i");
    EXPECT_EQ(t->auxmode, 0);
    EXPECT_EQ(term.row(0), "ab");
}

TEST(AnsiMediaCopy, ScreenReadNeedsTheUsersPermission)
{
    Term term("scoansi", 3, 10);
    ASSERT_TRUE(term.ok());
    LPTE t = term.t();
    term.feed("ab\r\ncd");
    term.take();
    term.feed("\x1b[2i");
    EXPECT_EQ(term.take(), "");
    t->m_bAllowScreenRead = 1;
    term.feed("\x1b[2i");
    EXPECT_EQ(term.take(), "ab        \ncd        \n          \n");
    // Only the SCO console has the request.
    Term vt("vt220", 3, 10);
    ASSERT_TRUE(vt.ok());
    vt.t()->m_bAllowScreenRead = 1;
    vt.feed("\x1b[2i");
    EXPECT_EQ(vt.take(), "");
}

}  // namespace
