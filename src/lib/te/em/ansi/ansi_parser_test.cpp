// ANSI/VT parser: what the byte-stream scripts (parser*.kts, utf8.kts,
// vt52.kts) cannot express: the terminal-type table, parameter access on
// crafted buffers, the UTF-8 decoder against an encoder and on random
// bytes, and the parser's state after random input of every type.

#include "ansi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "em.h"
#include "te/teout.h"
#include "teheadless.h"

namespace {

TeSession* Open(int emode, int lines = 24, int cols = 80)
{
    std::string err;
    TeSession* s = tes_open_emulation(emode, lines, cols, &err);
    EXPECT_NE(s, nullptr) << err;
    return s;
}

void Feed(TeSession* s, const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }

// Each test gets a fresh VT220 session; `t` is its record, so tests can set fields directly and
// call the module's functions on it.
class Parser : public testing::Test {
protected:
    void SetUp() override
    {
        s = Open(EM_VT220);
        ASSERT_NE(s, nullptr);
        t = s->lpte;
    }
    void TearDown() override { tes_close(s); }

    // `_vtbuf` as a dispatch leaves it: the text, terminated.
    void SetParams(const char* text)
    {
        // Zeroing the whole buffer first leaves zeros after the text. strncpy with one byte less
        // than the buffer keeps the last byte zero even when the text is too long.
        memset(t->_vtbuf, 0, sizeof t->_vtbuf);
        strncpy(t->_vtbuf, text, sizeof t->_vtbuf - 1);
        // The pointer sits on the terminator, just after the last byte, so readers that stop at
        // `_vtptr` see all of the text.
        t->_vtptr = t->_vtbuf + strlen(t->_vtbuf);
    }

    TeSession* s = nullptr;
    LPTE t = nullptr;
};

// ---------------------------------------------------------------------------
// Terminal types

struct TypeCase {
    // The values a session of type `emode` must show right after opening; each field is checked
    // against the record field of the same name.
    int emode;
    const char* telname;
    int vemode;
    int teflags;
    int vt200mode;
    int vtc18out;
    int charset1;      // the set G1-G3 start with
    bool vt200chars;   // DEC multinational translation
};

class AnsiTypes : public testing::TestWithParam<TypeCase> {};

// Besides the row's own values, every type starts with GL on G0 and GR on G1. G0 holds set 0, the
// parser is in ground state and `_prformfd` is 1.
TEST_P(AnsiTypes, InitCopiesTheRowOfTheType)
{
    const TypeCase& c = GetParam();
    TeSession* s = Open(c.emode);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    EXPECT_STREQ(t->_telname, c.telname);
    EXPECT_EQ(t->_vemode, c.vemode);
    EXPECT_EQ(t->teflags, c.teflags);
    EXPECT_EQ(t->_vt200mode, c.vt200mode);
    EXPECT_EQ(t->_vtc18out, c.vtc18out);
    EXPECT_EQ(t->vt.GL, 0);
    EXPECT_EQ(t->vt.GR, 1);
    EXPECT_EQ(t->vt.CharSet[0], 0);
    for (int g = 1; g < 4; g++) EXPECT_EQ(t->vt.CharSet[g], c.charset1) << "G" << g;
    EXPECT_EQ(t->GetCharSet, &AnsiGetCharSet);
    EXPECT_EQ(t->GetTCSChar, c.vt200chars ? &Vt200GetTCSChar : &Vt100GetTCSChar);
    EXPECT_EQ(t->_prformfd, 1);
    EXPECT_EQ(t->_emstate, 0);
    tes_close(s);
}

// One row per type of the family. Both "-7" types report the short name, "scoansi" reports "ansi"
// and "at386" reports "AT386". teflags is 0x436 for the VT200 group and "linux", 0x412 for "vt100"
// and "vt52", 0x402 for "ansi" and 0x445 for the SCO group.
INSTANTIATE_TEST_SUITE_P(
    All, AnsiTypes,
    testing::Values(TypeCase{EM_LINUX, "linux", 0x400, 0x436, 2, 0, 2, false},
                    TypeCase{EM_VT420, "vt420", 0x200, 0x436, 0, 0, 14, true},
                    TypeCase{EM_VT320, "vt320", 0x001, 0x436, 2, 1, 14, true},
                    TypeCase{EM_VT320_7, "vt320", 0x002, 0x436, 1, 0, 14, true},
                    TypeCase{EM_VT220, "vt220", 0x004, 0x436, 2, 1, 14, true},
                    TypeCase{EM_VT220_7, "vt220", 0x008, 0x436, 1, 0, 14, true},
                    TypeCase{EM_VT100, "vt100", 0x010, 0x412, 0, 0, 2, false},
                    TypeCase{EM_VT52, "vt52", 0x020, 0x412, 0, 0, 2, false},
                    TypeCase{EM_ANSI, "ansi", 0x040, 0x402, 0, 0, 2, false},
                    TypeCase{EM_SCOANSI, "ansi", 0x080, 0x445, 2, 0, 2, false},
                    TypeCase{EM_AT386, "AT386", 0x100, 0x445, 0, 0, 2, false}));

TEST_F(Parser, InitByNameIsCaseInsensitive)
{
    // Names are matched without regard to case. "vt320-7" selects VE_VT320_7 but keeps "vt320" as
    // the name it reports.
    EXPECT_EQ(ansieminit(t, "Vt320-7"), 0);
    EXPECT_EQ(t->_vemode, VE_VT320_7);
    EXPECT_STREQ(t->_telname, "vt320");
    EXPECT_EQ(ansieminit(t, "SCOANSI"), 0);
    EXPECT_EQ(t->_vemode, VE_SCOANSI);
}

TEST_F(Parser, InitWithoutNameKeepsTheType)
{
    // CSI ? 2 l turns a VT220 into VT52 mode by rewriting `_vemode`.
    Feed(s, "\x1b[?2l");  // VT52 mode
    ASSERT_EQ(t->_vemode, VE_VT52);
    // A null name re-initialises with the current `_vemode`. teflags stays at the VT220 row's
    // 0x436 rather than the vt52 row's 0x412.
    EXPECT_EQ(ansieminit(t, nullptr), 0);
    EXPECT_EQ(t->_vemode, VE_VT52);
    EXPECT_EQ(t->teflags, 0x436);
}

TEST_F(Parser, UnknownNameFailsOnlyWithoutAType)
{
    EXPECT_EQ(ansieminit(t, "vt999"), 0);  // a type is set: it stays
    EXPECT_EQ(t->_vemode, VE_VT220);
    // Only with no type set does the unknown name fail with -1; a known name then sets the type as
    // usual.
    t->_vemode = 0;
    EXPECT_EQ(ansieminit(t, "vt999"), -1);
    EXPECT_EQ(ansieminit(t, "vt100"), 0);
    EXPECT_EQ(t->_vemode, VE_VT100);
}

TEST_F(Parser, DefaultNationalSetSelectsNrcs)
{
    // A nonzero default set goes into G0 and turns NRCS mode on; a zero default leaves NRCS off.
    t->defcset = 6;
    EXPECT_EQ(ansieminit(t, "vt220"), 0);
    EXPECT_EQ(t->_nrcsmode, 1);
    EXPECT_EQ(t->vt.CharSet[0], 6);
    t->defcset = 0;
    EXPECT_EQ(ansieminit(t, "vt220"), 0);
    EXPECT_EQ(t->_nrcsmode, 0);
}

TEST_F(Parser, DefaultSetOutsideTheSetNumbersIsIgnored)
{
    // Each of these values leaves G0 at set 0 and NRCS off, so the value is never used as a set
    // number.
    for (int bad : {-1, 16, 1000}) {
        t->defcset = bad;
        EXPECT_EQ(ansieminit(t, "vt220"), 0);
        EXPECT_EQ(t->vt.CharSet[0], 0) << bad;
        EXPECT_EQ(t->_nrcsmode, 0) << bad;
    }
}

TEST_F(Parser, ParityIsStrippedWhereTheTypeAllowsIt)
{
    // EmReset derives `_vmaskpar` from the user's `maskpar` and the type. VT220 ignores the
    // option, VT100 honours it; a second session is needed to try the other type.
    t->maskpar = 1;
    EmReset(t, EM_VT220);
    EXPECT_EQ(t->_vmaskpar, 0);  // the VT200 types take 8 bits
    TeSession* v = Open(EM_VT100);
    ASSERT_NE(v, nullptr);
    v->lpte->maskpar = 1;
    EmReset(v->lpte, EM_VT100);
    EXPECT_EQ(v->lpte->_vmaskpar, 1);
    tes_close(v);
}

// ---------------------------------------------------------------------------
// Parameter access

struct ParamCase {
    // Parameter text as collected, without the introducer or the final byte.
    const char* text;
    int p1, p2, p3;   // vtgetpn 1..3
    int q1;           // vtqgetp1
    int def1;         // vtdefp1
    int nparms;
    int c2;           // vtgetpc(2)
};

// Adds the table row to the Parser fixture, so SetParams and the VT220 session are available.
class Params : public Parser, public testing::WithParamInterface<ParamCase> {};

TEST_P(Params, Fields)
{
    const ParamCase& c = GetParam();
    SetParams(c.text);
    EXPECT_EQ(vtgetpn(t, 1), c.p1);
    EXPECT_EQ(vtgetp1(t), c.p1);
    EXPECT_EQ(vtgetpn(t, 2), c.p2);
    EXPECT_EQ(vtgetpn(t, 3), c.p3);
    EXPECT_EQ(vtqgetp1(t), c.q1);
    EXPECT_EQ(vtdefp1(t), c.def1);
    EXPECT_EQ(vtnparms(t), c.nparms);
    EXPECT_EQ(vtgetpc(t, 2), c.c2);
}

// Worked rows: in "?25" the marker makes field 1 read 0, while vtqgetp1 skips the first byte and
// reads 25. vtqgetp1 skips any first byte, so "-7" gives 7 and "62;1\"" gives 2. Digits stop at
// the first other byte ("4x5" reads 4). Leading spaces are skipped. Values clamp to ±65535, but
// leading zeros alone do not overflow. vtdefp1 turns 0 and negatives into 1. An empty string still
// counts one field.
INSTANTIATE_TEST_SUITE_P(
    Table, Params,
    testing::Values(ParamCase{"", 0, 0, 0, 0, 1, 1, 0},
                    ParamCase{"5", 5, 0, 0, 0, 5, 1, 0},
                    ParamCase{"12;34", 12, 34, 0, 2, 12, 2, '3'},
                    ParamCase{";7", 0, 7, 0, 7, 1, 2, '7'},
                    ParamCase{"3;;9", 3, 0, 9, 0, 3, 3, 0},
                    ParamCase{"?25", 0, 0, 0, 25, 1, 1, 0},
                    ParamCase{"?1;2004", 0, 2004, 0, 1, 1, 2, '2'},
                    ParamCase{">0", 0, 0, 0, 0, 1, 1, 0},
                    ParamCase{"  42;  -3", 42, -3, 0, 42, 42, 2, ' '},
                    ParamCase{"-7", -7, 0, 0, 7, 1, 1, 0},
                    ParamCase{"1$", 1, 0, 0, 0, 1, 1, 0},
                    ParamCase{"62;1\"", 62, 1, 0, 2, 62, 2, '1'},
                    ParamCase{"4x5;6", 4, 6, 0, 0, 4, 2, '6'},
                    ParamCase{"99999999999999999999", 65535, 0, 0, 65535, 65535, 1, 0},
                    ParamCase{"-99999999999999999999", -65535, 0, 0, 65535, 1, 1, 0},
                    ParamCase{"0000000000000000000000000000007", 7, 0, 0, 7, 7, 1, 0}));

TEST_F(Parser, ParseFindsFields)
{
    // parse returns a pointer into the buffer at the start of field n, so each result runs to the
    // end of the text. An empty field starts at its own ';'. n below 1 or past the last field
    // gives null, and vtgetpn then gives 0.
    SetParams("1;22;;333");
    ASSERT_NE(parse(t, 1), nullptr);
    EXPECT_STREQ(parse(t, 1), "1;22;;333");
    EXPECT_STREQ(parse(t, 2), "22;;333");
    EXPECT_STREQ(parse(t, 3), ";333");
    EXPECT_STREQ(parse(t, 4), "333");
    EXPECT_EQ(parse(t, 5), nullptr);
    EXPECT_EQ(parse(t, 0), nullptr);
    EXPECT_EQ(parse(t, -1), nullptr);
    EXPECT_EQ(vtgetpn(t, 5), 0);
    EXPECT_EQ(vtgetpn(t, 1000), 0);
}

TEST_F(Parser, GetpsCopiesAFieldWithinItsBuffer)
{
    // vtgetps returns the length it copied. It cuts the field to size-1 bytes and terminates it:
    // size 4 gives "fgh" and 3. Empty or absent fields give "" and 0. A null buffer or zero size
    // writes nothing.
    SetParams("abc;de;;fghij");
    char out[8];
    EXPECT_EQ(vtgetps(t, 1, out, sizeof out), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(vtgetps(t, 3, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(vtgetps(t, 4, out, 4), 3);
    EXPECT_STREQ(out, "fgh");
    EXPECT_EQ(vtgetps(t, 9, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(vtgetps(t, 1, nullptr, 8), 0);
    out[0] = 'x';
    EXPECT_EQ(vtgetps(t, 1, out, 0), 0);
    EXPECT_EQ(out[0], 'x');
}

TEST_F(Parser, UnterminatedBufferHasNoParameters)
{
    // With no zero byte anywhere in the buffer, every accessor treats it as empty. vtnparms is
    // only required to report at least one field.
    memset(t->_vtbuf, '9', sizeof t->_vtbuf);
    EXPECT_EQ(parse(t, 1), nullptr);
    EXPECT_EQ(vtgetpn(t, 1), 0);
    EXPECT_EQ(vtqgetp1(t), 0);
    EXPECT_EQ(vtdefp1(t), 1);
    EXPECT_EQ(vtgetpc(t, 1), 0);
    char out[4];
    EXPECT_EQ(vtgetps(t, 1, out, sizeof out), 0);
    EXPECT_GE(vtnparms(t), 1);
}

// The buffer keeps 79 bytes of a longer parameter string: the first 78 and,
// in the last place, the latest one collected; the 80th position is the
// terminating zero.
TEST_F(Parser, LongParameterStringIsCut)
{
    // 81 digits, two more than the buffer keeps, so the collecting limit is reached.
    std::string params;
    for (int i = 0; i < 81; i++) params += static_cast<char>('0' + i % 10);
    Feed(s, "\x1b[" + params);
    EXPECT_EQ(t->_emstate, 2);
    EXPECT_EQ(t->_vtptr, t->_vtbuf + 79);
    // The unused final still ends the sequence and returns to ground, leaving the buffer as
    // collected for inspection.
    Feed(s, "y");  // a final that means nothing
    EXPECT_EQ(t->_emstate, 0);
    EXPECT_EQ(std::string(t->_vtbuf), params.substr(0, 78) + params[80]);
    EXPECT_EQ(t->_vtbuf[79], 0);
}

TEST_F(Parser, BufferPointerLeftOutsideTheBufferIsReset)
{
    // Null, far past, one before and one past the end. Each is fed the tail of a CSI sequence,
    // which must put the pointer back inside the buffer and finish in ground after "H" and the
    // plain "x".
    uintptr_t base = reinterpret_cast<uintptr_t>(t->_vtbuf);
    for (uintptr_t bad : {uintptr_t{0}, base + 500, base - 1, base + TE_VTBUFSIZE}) {
        t->_vtptr = reinterpret_cast<char*>(bad);
        t->_emstate = 2;
        Feed(s, "12;3Hx");
        EXPECT_GE(t->_vtptr, t->_vtbuf);
        EXPECT_LT(t->_vtptr, t->_vtbuf + TE_VTBUFSIZE);
        EXPECT_EQ(t->_emstate, 0);
    }
}

TEST_F(Parser, StatesOfNoKindReturnToGround)
{
    // States just outside the known ranges (0-11, 20-23) and far outside. "A" must be shown as
    // text at column 0, which the cursor moving to column 1 proves.
    for (int bad : {-1, 12, 19, 24, 1000}) {
        t->_emstate = bad;
        t->vdestcol = 0;
        Feed(s, "\rA");
        EXPECT_EQ(t->_emstate, 0) << bad;
        EXPECT_EQ(t->vdestcol, 1) << bad;
    }
    // VT52 addressing states mean nothing outside VT52 mode.
    t->_emstate = 10;
    Feed(s, "\rB");
    EXPECT_EQ(t->vdestcol, 1);
}

TEST_F(Parser, TabStopOutsideTheTableIsNotSet)
{
    // Columns below zero and at or past TE_MAXCOLS must leave the whole tab table unchanged.
    unsigned char before[TE_MAXCOLS];
    memcpy(before, t->_tabs, sizeof before);
    for (int col : {-1, TE_MAXCOLS, 100000}) {
        t->vdestcol = col;
        vt_hts(t);
    }
    EXPECT_EQ(memcmp(before, t->_tabs, sizeof before), 0);
}

// ---------------------------------------------------------------------------
// UTF-8 decoder

std::string Encode(uint32_t u)
{
    // Plain UTF-8 encoding in one to four bytes. It does not check for surrogates or values above
    // 0x10FFFF; callers pass only valid code points.
    std::string s;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

// The code points DecodeUnicode gives for a byte string.
std::vector<int> Decode(LPTE t, const std::string& bytes)
{
    // A zero return means more bytes are needed, so only nonzero values are kept.
    std::vector<int> out;
    for (unsigned char b : bytes) {
        int u = DecodeUnicode(t, b);
        if (u) out.push_back(u);
    }
    return out;
}

TEST_F(Parser, DecoderInvertsTheEncoder)
{
    // Fixed points cover each length boundary (0x7FF/0x800, 0xFFFF/0x10000) and the top code
    // point. Random points are added above ASCII, skipping surrogates, which the decoder rejects.
    std::mt19937 rng(5);
    std::vector<uint32_t> points = {0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF, 0xE9, 0x20AC, 0x1F600};
    for (int i = 0; i < 20000; i++) {
        uint32_t u = 0x80 + rng() % (0x110000 - 0x80);
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        points.push_back(u);
    }
    ansieminit(t, nullptr);  // decoder idle
    for (uint32_t u : points) {
        std::vector<int> got = Decode(t, Encode(u));
        // Exactly one value per encoding: no early result and no leftover byte.
        ASSERT_EQ(got.size(), 1u) << std::hex << u;
        EXPECT_EQ(got[0], static_cast<int>(u)) << std::hex << u;
    }
}

struct BadCase {
    const char* bytes;
    std::vector<int> want;
};

class DecoderBad : public Parser, public testing::WithParamInterface<BadCase> {};

TEST_P(DecoderBad, ReplacesWhatIsNotACharacter)
{
    ansieminit(t, nullptr);
    EXPECT_EQ(Decode(t, GetParam().bytes), GetParam().want);
}

// U+FFFD, the Unicode replacement character.
constexpr int R = 0xFFFD;
// Traced rows: each lone continuation byte gives its own R. C0 and C1 are refused as leads, so the
// overlong pair gives two R. Overlong 3- and 4-byte forms, surrogates and values past 0x10FFFF
// give one R for the whole sequence. F5-FF give one R each. A new lead cuts a broken sequence
// short with one R, but an ASCII byte cuts it with no R at all. The literal is split before "A"
// because A is a hex digit and would extend the \x82 escape.
INSTANTIATE_TEST_SUITE_P(Table, DecoderBad,
                         testing::Values(BadCase{"\x80", {R}}, BadCase{"\xbf\xbf", {R, R}},
                                         BadCase{"\xc0\xaf", {R, R}}, BadCase{"\xc1\xbf", {R, R}},
                                         BadCase{"\xe0\x80\xaf", {R}}, BadCase{"\xf0\x80\x80\xaf", {R}},
                                         BadCase{"\xed\xa0\x80", {R}}, BadCase{"\xed\xbf\xbf", {R}},
                                         BadCase{"\xf4\x90\x80\x80", {R}}, BadCase{"\xf5\xf8\xfe\xff", {R, R, R, R}},
                                         BadCase{"\xe2\x82\xe2\x82\xac", {R, 0x20AC}},
                                         BadCase{"\xc3\xf0\x9f\x98\x80", {R, 0x1F600}},
                                         BadCase{"\xe2\x82" "A", {'A'}}));

// Every value a byte 0x80-0xFF becomes in UTF-8 mode is a TCS code: no byte
// of a multi-byte character, valid or not, can start a control sequence or
// a string, whatever the type.
TEST(ParserUtf8, HighBytesNeverLeaveGroundState)
{
    // Sessions open in UTF-8 mode, as asserted below. Bytes go through ttyout one at a time, so
    // the state is checked after every byte.
    std::mt19937 rng(11);
    for (int emode : {EM_VT220, EM_VT320, EM_LINUX, EM_SCOANSI, EM_VT420, EM_VT100}) {
        TeSession* s = Open(emode, 10, 40);
        ASSERT_NE(s, nullptr);
        LPTE t = s->lpte;
        ASSERT_EQ(t->MBMode, 1);
        for (int i = 0; i < 100000; i++) {
            // OR-ing with 0x80 and narrowing to a byte keeps every value in 0x80-0xFF.
            unsigned char b = static_cast<unsigned char>(0x80 | rng());
            ttyout(t, b);
            ASSERT_EQ(t->_emstate, 0) << EmTerminalName(emode) << " byte " << i;
            ASSERT_EQ(t->_vtdcson, 0) << EmTerminalName(emode) << " byte " << i;
        }
        tes_close(s);
    }
}

// Emoji and other characters between controls: the controls still act,
// the characters never do.
TEST(ParserUtf8, CharactersBetweenControlsDoNotDisturbThem)
{
    TeSession* s = Open(EM_VT220, 10, 40);
    ASSERT_NE(s, nullptr);
    LPTE t = s->lpte;
    std::string text;
    for (int i = 0; i < 50; i++) text += "\xf0\x9f\x98\x80\xc2\x9b\xc2\x90\xe2\x82\xac\r\n";
    Feed(s, text + "\x1b[2;3H");
    EXPECT_EQ(t->vdestline, 1);
    EXPECT_EQ(t->vdestcol, 2);
    tes_close(s);
}

// ---------------------------------------------------------------------------
// Random input

// Whatever bytes a host sends, the parser stays in a state it knows, its
// buffer pointer inside the buffer and the cursor on the screen; CAN then
// returns it to ground (outside the print controller, which CAN does not
// reach while printing).
TEST(ParserRandom, EveryTypeSurvivesRandomBytes)
{
    std::mt19937 rng(17);
    const int types[] = {EM_VT320, EM_VT320_7, EM_VT220, EM_VT220_7, EM_VT100, EM_VT52,
                         EM_ANSI,  EM_AT386,   EM_SCOANSI, EM_VT420, EM_LINUX};
    // Bytes that make sequences likely.
    const char alphabet[] = "\x1b\x1b\x1b[[]P?;;0123456789 #()*+$\"!&=<>Y\x07\x18\x1a\x9b\x90\x9c\x84\x8d" "ABCHJKmhlrnpqtu|\\";
    for (int emode : types) {
        TeSession* s = Open(emode, 12, 50);
        ASSERT_NE(s, nullptr);
        LPTE t = s->lpte;
        for (int round = 0; round < 40; round++) {
            std::string bytes;
            for (int i = 0; i < 2000; i++) {
                // About one byte in three is any of the 256 values; the rest come from the
                // alphabet.
                bytes += (rng() % 3) ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
            }
            tes_feed(s, bytes.data(), bytes.size());
            int st = t->_emstate;
            // 0-11 covers the header's states and the VT52 addressing states, 20-23 the SCO key
            // states.
            EXPECT_TRUE((st >= 0 && st <= 11) || (st >= 20 && st <= 23)) << st;
            EXPECT_GE(t->_vtptr, t->_vtbuf);
            EXPECT_LT(t->_vtptr, t->_vtbuf + TE_VTBUFSIZE);
            EXPECT_GE(t->vdestline, 0);
            // Line `vlines` itself is allowed: it is the status line's row.
            EXPECT_LE(t->vdestline, t->vlines);
            EXPECT_GE(t->vdestcol, 0);
            EXPECT_LT(t->vdestcol, t->vcols);
            // The CAN check is skipped while the current printer's prstat has any of bits 0x6 set,
            // since CAN does not end printing there.
            if (!(t->pr_data[t->current_printer].prstat & 6)) {
                ttyout(t, 0x18);
                EXPECT_EQ(t->_emstate, 0);
                EXPECT_EQ(t->_vtdcson, 0);
            }
            // Every eighth round resets the type, so later rounds also start from a fresh state,
            // not only from accumulated modes.
            if (round % 8 == 7) EmReset(t, emode);
        }
        tes_close(s);
    }
}

// The data pump hands the emulation whole reads (ttywrite), where runs of
// plain text take a road of their own; a host that sends one byte per read
// takes the road of one byte. Both must leave the same screen, cursor,
// modes and replies, whatever the text, sequences, character sets, wraps,
// insert mode, scroll regions, double-width lines and UTF-8 in between.
TEST(ParserRandom, BulkTextEqualsByteByByte)
{
    std::mt19937 rng(23);
    // A number in 0..n-1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Pieces that move the cursor, change modes, regions, sets and line sizes, or ask for replies.
    // "\xe2\x94" and "\x82\xac" are UTF-8 fragments, so decoder state crosses piece boundaries. In
    // "\x9b\x32;5H" the 2 is written as \x32 because a plain 2 would extend the \x9b escape.
    const char* const kPieces[] = {
        "\r\n", "\n", "\r", "\t", "\b", "\x1b[K", "\x1b[2J", "\x1b[3L", "\x1b[2M", "\x1b[4@", "\x1b[3P",
        "\x1b[4h", "\x1b[4l", "\x1b[?7l", "\x1b[?7h", "\x1b[5;9r", "\x1b[r", "\x1b#6", "\x1b#5", "\x1b(0",
        "\x1b(B", "\x1b)0\x0e", "\x0f", "\x1bN", "\x1bO", "\x1b(A", "\x1b[1;7;32m", "\x1b[m", "\x1b[6n",
        "\xc3\xa9", "\xe2\x94", "\x82\xac", "\x1b[?1h\x1b=", "\x1b[20h", "\x1b[20l", "\x1bP1;1|", "\x1b\\",
        "\x1b]0;title\x07", "\x1b[0c", "\x1b[?3h", "\x1b[?3l", "\x1b[10;70H", "\x1b[24;80H", "\x1b[1;80H",
        "\x1b[?6h", "\x1b[?6l", "\x1b[12;1H\x1b[?25l", "\x1b[5i", "\x1b[4i", "\x1b[5b", "\x85", "\x9b\x32;5H",
    };
    const int types[] = {EM_LINUX, EM_VT320, EM_VT220_7, EM_VT100, EM_VT52, EM_ANSI, EM_AT386, EM_SCOANSI, EM_VT420};
    for (int emode : types) {
        SCOPED_TRACE(EmTerminalName(emode));
        TeSession* bulk = Open(emode, 12, 80);
        // Two sessions of the same type and size: one gets each round whole through tes_feed, the
        // other byte by byte through ttyout.
        TeSession* single = Open(emode, 12, 80);
        ASSERT_TRUE(bulk && single);
        for (int round = 0; round < 40; round++) {
            std::string out;
            for (int k = 0, n = 1 + pick(40); k < n; k++) {
                if (pick(3) == 0) out += kPieces[pick(static_cast<int>(sizeof kPieces / sizeof kPieces[0]))];
                else
                    for (int i = 0, len = 1 + pick(120); i < len; i++) out += static_cast<char>(0x20 + pick(95));
            }
            tes_feed(bulk, out.data(), out.size());
            LPTE a = bulk->lpte, b = single->lpte;
            for (unsigned char c : out) ttyout(b, c);
            ASSERT_EQ(a->vdestline, b->vdestline) << "round " << round;
            ASSERT_EQ(a->vdestcol, b->vdestcol) << "round " << round;
            ASSERT_EQ(a->XNwrap, b->XNwrap) << "round " << round;
            // The display cursor (where the caret goes) follows alike.
            ASSERT_EQ(a->yPOS, b->yPOS) << "round " << round;
            ASSERT_EQ(a->xPOS, b->xPOS) << "round " << round;
            ASSERT_EQ(a->xnwrap, b->xnwrap) << "round " << round;
            ASSERT_EQ(a->_vcurattr, b->_vcurattr) << "round " << round;
            ASSERT_EQ(a->_emstate, b->_emstate) << "round " << round;
            // Replies must match in content and order, for example the answers to CSI 6 n and CSI
            // 0 c.
            ASSERT_EQ(bulk->replies, single->replies) << "round " << round;
            // `vlines + vstatus` includes the status line when one is shown.
            for (int line = 0; line < a->vlines + a->vstatus; line++) {
                ASSERT_EQ(a->vlattr[line], b->vlattr[line]) << "round " << round << " line " << line;
                ASSERT_EQ(memcmp(a->_vscreen[line], b->_vscreen[line], sizeof(CHATTR) * static_cast<size_t>(a->vcols)), 0)
                    << "round " << round << " line " << line << ": \"" << tes_line_text(a, line) << "\" vs \""
                    << tes_line_text(b, line) << "\"";
            }
            // Both sessions must have sent the same number of lines to the scrollback.
            ASSERT_EQ(a->_sb.sblastline, b->_sb.sblastline) << "round " << round;
            // Both sessions are reset together every tenth round, so they stay comparable.
            if (round % 10 == 9) {
                EmReset(a, emode);
                EmReset(b, emode);
            }
        }
        tes_close(bulk);
        tes_close(single);
    }
}

}  // namespace
