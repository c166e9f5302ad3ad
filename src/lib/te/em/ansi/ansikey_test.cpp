// Key strings of the ANSI/VT family: every terminal type, 7-bit and 8-bit
// controls, application modes and host-defined keys, against the keyboard
// tables of the DEC, SCO and AT386 terminals.

#include "ansi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "em.h"
#include "tcs.h"
#include "teheadless.h"
#include "tty/tty.h"

namespace {

// Type bits of the rows below.
constexpr int L4 = VE_VT320 | VE_VT320_7 | VE_VT220 | VE_VT220_7;
constexpr int V420 = VE_VT420;
constexpr int LNX = VE_LINUX;
// LEVEL gathers the four VT200/VT300 types, VT420 and Linux, the six types whose function keys go
// through levelkey's checks, so a row naming LEVEL is checked on six sessions.
constexpr int LEVEL = L4 | V420 | LNX;
constexpr int V100 = VE_VT100;
constexpr int V52 = VE_VT52;
constexpr int ANS = VE_ANSI;
constexpr int SCO = VE_SCOANSI;
constexpr int AT = VE_AT386;
// ALL has one bit for each of the eleven entries of kTypes, so a row naming ALL is checked on
// every open session.
constexpr int ALL = LEVEL | V100 | V52 | ANS | SCO | AT;

// emode is what tes_open is asked for, vemode is what the record must hold afterwards, and name
// only labels failure messages.
struct Type {
    int emode;
    int vemode;
    const char* name;
};
// The order here is the order of `sessions`: CheckRows and Session match a session to its type by
// this index, so the two must stay in step.
const Type kTypes[] = {
    {EM_VT320, VE_VT320, "vt320"}, {EM_VT320_7, VE_VT320_7, "vt320-7"}, {EM_VT220, VE_VT220, "vt220"},
    {EM_VT220_7, VE_VT220_7, "vt220-7"}, {EM_VT420, VE_VT420, "vt420"}, {EM_LINUX, VE_LINUX, "linux"},
    {EM_VT100, VE_VT100, "vt100"}, {EM_VT52, VE_VT52, "vt52"}, {EM_ANSI, VE_ANSI, "ansi"},
    {EM_SCOANSI, VE_SCOANSI, "scoansi"}, {EM_AT386, VE_AT386, "at386"},
};

// Which modes a row holds for.
enum Modes { ANY, NORMAL, APP };

// Keys first, first + 1, ... send the strings in order (null: nothing from
// the emulation).
struct Row {
    // A bitmask of vemode values. A row applies to a session only when the session's single vemode
    // bit is in it.
    int types;
    // ANY rows are checked with both modes off and with both on. NORMAL rows are checked only with
    // both off, and APP rows only with both on.
    Modes modes;
    // The key code of strings[0]. strings[i] is expected for key first + i, so rows depend on the
    // numeric order of the key codes. The TCS_KPSTAR row expects "*", "+" and "/" from TCS_KPSTAR,
    // TCS_KPSTAR + 1 and TCS_KPSTAR + 2.
    int first;
    // A null entry expects ansikey to return null for that key.
    std::vector<const char*> strings;
};

// ESC stays a literal of its own, so the letters after it are never read as more hex digits of the
// escape: "\x1bA" would be one out-of-range character, while E "A" is ESC followed by A.
#define E "\x1b"
// Rows of one type may overlap and are all checked. A key with no string on a type is listed as
// null, so that type can never send anything for it unnoticed.
const std::vector<Row> kRows = {
    // Function keys F1-F20 (F20 is also Pause).
    {L4 | V420 | V100 | AT, ANY, TCS_F1, {E "OP", E "OQ", E "OR", E "OS"}},
    {LNX, ANY, TCS_F1, {E "[[A", E "[[B", E "[[C", E "[[D", E "[[E", E "[17~", E "[18~", E "[19~", E "[20~", E "[21~"}},
    {V52, ANY, TCS_F1, {E "P", E "Q", E "R", E "S"}},
    {ANS | SCO, ANY, TCS_F1, {E "[M", E "[N", E "[O", E "[P", E "[Q", E "[R", E "[S", E "[T", E "[U", E "[V"}},
    {L4 | V100 | V52, ANY, TCS_F5, {nullptr}},
    {V420, ANY, TCS_F5, {E "[17~", E "[18~", E "[19~", E "[20~", E "[21~", E "[29~"}},
    {AT, ANY, TCS_F5, {E "OT", E "OU", E "OV", E "OW", E "OX", E "OY", E "OZ", E "OA", nullptr}},
    {L4, ANY, TCS_F6,
     {E "[17~", E "[18~", E "[19~", E "[20~", E "[21~", E "[23~", E "[24~", E "[25~", E "[26~", E "[28~", E "[29~",
      E "[31~", E "[32~", E "[33~", E "[34~"}},
    {V100 | V52, ANY, TCS_F6, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {V420 | LNX | ANS, ANY, TCS_F11, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {SCO, ANY, TCS_F11, {E "[W", E "[X", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},

    // Cursor keys: DECCKM in the level group, VT100 and ANSI; never in VT52
    // mode or the SCO group.
    {LEVEL | V100 | ANS, NORMAL, TCS_UP, {E "[A", E "[B", E "[C", E "[D"}},
    {LEVEL | V100 | ANS, APP, TCS_UP, {E "OA", E "OB", E "OC", E "OD"}},
    {SCO | AT, ANY, TCS_UP, {E "[A", E "[B", E "[C", E "[D"}},
    {V52, ANY, TCS_UP, {E "A", E "B", E "C", E "D"}},

    // Home, Page Down, Page Up, Ctrl+Home, End.
    {LEVEL, ANY, TCS_HOME, {E "[1~"}},
    {LEVEL, ANY, TCS_PGDN, {E "[6~", E "[5~", nullptr, E "[4~"}},
    {ANS | SCO, ANY, TCS_HOME, {E "[H"}},
    {ANS | SCO, ANY, TCS_PGDN, {E "[G", E "[I"}},
    {ANS | SCO, ANY, TCS_END, {E "[F"}},
    {AT, ANY, TCS_END, {E "[Y"}},
    {LEVEL, ANY, TCS_END, {E "[4~"}},
    {AT, ANY, TCS_HOME, {E "[H"}},
    {AT, ANY, TCS_PGDN, {E "[U", E "[V"}},
    {V100 | V52, ANY, TCS_HOME, {nullptr}},
    {V100 | V52, ANY, TCS_PGDN, {nullptr, nullptr, nullptr, nullptr}},

    // Insert, Delete.
    {LEVEL, ANY, TCS_INSERT, {E "[2~", E "[3~"}},
    {ANS | SCO, ANY, TCS_INSERT, {E "[L", "\x7f"}},
    {AT, ANY, TCS_INSERT, {E "[@", "\x7f"}},
    {V100, ANY, TCS_INSERT, {nullptr, nullptr}},
    {V52, ANY, TCS_INSERT, {nullptr, "\x7f"}},

    // Keypad 0-9, minus, comma, point, Enter: DECKPAM where the type has it.
    {ALL, NORMAL, TCS_KP0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"}},
    {LEVEL | V100 | ANS, APP, TCS_KP0,
     {E "Op", E "Oq", E "Or", E "Os", E "Ot", E "Ou", E "Ov", E "Ow", E "Ox", E "Oy", E "Om", E "Ol", E "On", E "OM"}},
    {V52, APP, TCS_KP0,
     {E "?p", E "?q", E "?r", E "?s", E "?t", E "?u", E "?v", E "?w", E "?x", E "?y", E "?m", E "?l", E "?n", E "?M"}},
    {SCO | AT, APP, TCS_KP0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"}},
    {ALL, ANY, TCS_KPSTAR, {"*", "+", "/"}},

    // Keypad 5 without Num Lock, Backtab.
    {LEVEL | V100 | V52, ANY, TCS_KPFIVE, {nullptr}},
    {LEVEL | V100 | V52, ANY, TCS_SHIFTTAB, {nullptr}},
    {ANS | SCO | AT, ANY, TCS_KPFIVE, {E "[E"}},
    {ANS | SCO, ANY, TCS_SHIFTTAB, {E "[Z"}},
    {AT, ANY, TCS_SHIFTTAB, {"\x1d"}},

    // Ctrl+F1-F12: F11-F20 of the level group.
    {LEVEL, ANY, TCS_CF1,
     {E "[23~", E "[24~", E "[25~", E "[26~", E "[28~", E "[29~", E "[31~", E "[32~", E "[33~", E "[34~", nullptr, nullptr}},
    {SCO, ANY, TCS_CF1,
     {E "[k", E "[l", E "[m", E "[n", E "[o", E "[p", E "[q", E "[r", E "[s", E "[t", E "[u", E "[v"}},
    {AT, ANY, TCS_CF1,
     {E "OP", E "OQ", E "OR", E "OS", E "OT", E "OU", E "OV", E "OW", E "OX", E "OY", E "OZ", E "OA"}},
    {V100 | V52 | ANS, ANY, TCS_CF1, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},

    // Shift+F1-F12, Ctrl+Shift+F1-F12, Alt+F1-F12.
    {SCO, ANY, TCS_SF1,
     {E "[Y", E "[Z", E "[a", E "[b", E "[c", E "[d", E "[e", E "[f", E "[g", E "[h", E "[i", E "[j"}},
    {SCO, ANY, TCS_CSF1,
     {E "[w", E "[x", E "[y", E "[z", E "[@", E "[[", E "[\\", E "[]", E "[^", E "[_", E "[`", E "[{"}},
    {AT, ANY, TCS_SF1,
     {E "Op", E "Oq", E "Or", E "Os", E "Ot", E "Ou", E "Ov", E "Ow", E "Ox", E "Oy", E "Oz", E "Oa"}},
    {AT, ANY, TCS_CSF1,
     {E "Op", E "Oq", E "Or", E "Os", E "Ot", E "Ou", E "Ov", E "Ow", E "Ox", E "Oy", E "Oz", E "Oa"}},
    {AT, ANY, TCS_AF1,
     {E "OP", E "OQ", E "OR", E "OS", E "OT", E "OU", E "OV", E "OW", E "OX", E "OY", E "OZ", E "OA"}},
    {LEVEL | V100 | V52 | ANS, ANY, TCS_SF1, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {LEVEL | V100 | V52 | ANS | SCO, ANY, TCS_AF1, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {LEVEL | V100 | V52 | ANS, ANY, TCS_CSF1, {nullptr}},

    // The SCO console's one-byte codes.
    {SCO, ANY, TCS_CHOME, {"\x82"}},
    {SCO, ANY, TCS_CEND, {"\x85"}},
    {SCO, ANY, TCS_CRIGHT,
     {"\x8a", "\x89", nullptr, E "[Z", "\x83", "\x86", "\x7f", "\x81", "\x80", "\x87", "\x88"}},
    {ALL & ~SCO, ANY, TCS_CRIGHT, {nullptr, nullptr, nullptr}},
    {ALL & ~SCO, ANY, TCS_CPGUP, {nullptr, nullptr}},
    {ALL & ~SCO, ANY, TCS_CENTER, {nullptr, nullptr, nullptr, nullptr}},

    // AT386 Alt keys: the "ESC n" meta prefix.
    {AT, ANY, TCS_ALTA, {E "na", E "nb"}},
    {AT, ANY, TCS_ALTA + 16, {E "nq"}},
    {AT, ANY, TCS_ALTA + 25, {E "nz", E "n1", E "n2"}},
    {AT, ANY, TCS_ALT1 + 8, {E "n9", E "n0", E "n-", E "n="}},
    {ALL & ~AT, ANY, TCS_ALTA, {nullptr}},
    {ALL & ~AT, ANY, TCS_ALT0, {nullptr, nullptr, nullptr}},

    // Keys none of the tables has.
    {ALL, ANY, TCS_CPRINT, {nullptr}},
    {ALL, ANY, TCS_NUMLOCK, {nullptr, nullptr}},
    {ALL, ANY, TCS_VK_MENU, {nullptr}},
    {ALL, ANY, 'a', {nullptr}},
    {ALL, ANY, 0, {nullptr}},
    {ALL, ANY, 0xFFFF, {nullptr}},
};

#undef E

// The same string with 8-bit controls: ESC Fe becomes the C1 byte.
std::string Eightbit(const std::string& s)
{
    // Strings that are too short or do not start with ESC, such as the keypad digit "1", come back
    // unchanged.
    if (s.size() < 2 || s[0] != 0x1b) return s;
    // The same mapping vtkey uses. ESC [ gives (0x5B & 0x1F) | 0x80 = 0x9B, and ESC O gives (0x4F
    // & 0x1F) | 0x80 = 0x8F. The rest of the string follows unchanged.
    return std::string(1, static_cast<char>((s[1] & 0x1F) | 0x80)) + s.substr(2);
}

// Opens one session per kTypes entry and checks that each emode yields the expected _vemode, so
// that rows keyed by vemode reach the type they mean.
class AnsiKey : public testing::Test {
protected:
    void SetUp() override
    {
        TesConfig c;
        tes_defaults(&c);
        std::string err;
        for (const Type& type : kTypes) {
            // The same config is reused for every type, and only the emulation changes between
            // sessions.
            c.emode = type.emode;
            TeSession* s = tes_open(c, &err);
            // If this fails, the sessions opened so far are already in `sessions`, and TearDown
            // still closes them.
            ASSERT_NE(s, nullptr) << type.name << ": " << err;
            ASSERT_EQ(s->lpte->_vemode, type.vemode) << type.name;
            sessions.push_back(s);
        }
    }
    void TearDown() override
    {
        for (TeSession* s : sessions) tes_close(s);
    }

    // Checks every row on every type they name, in the given modes.
    void CheckRows(const std::vector<Row>& rows, bool eightbit)
    {
        // Each session is checked twice: once with both application modes off, once with both on.
        for (size_t ti = 0; ti < sessions.size(); ti++) {
            LPTE t = sessions[ti]->lpte;
            for (int app = 0; app < 2; app++) {
                // Cursor-key and keypad application modes are switched together, so one APP row
                // covers both.
                t->_appcur = app;
                t->_appkey = app;
                t->_vtc18out = eightbit;
                t->MBMode = 0;  // UTF-8 sessions never use the 8-bit forms
                for (const Row& row : rows) {
                    if (!(row.types & kTypes[ti].vemode)) continue;
                    // Skips NORMAL rows in the application pass and APP rows in the normal pass.
                    // ANY rows run in both.
                    if ((row.modes == NORMAL && app) || (row.modes == APP && !app)) continue;
                    for (size_t i = 0; i < row.strings.size(); i++) {
                        int key = row.first + static_cast<int>(i);
                        const char* got = ansikey(t, key);
                        const char* want = row.strings[i];
                        std::string where = std::string(kTypes[ti].name) + " key " + std::to_string(key) +
                                            (app ? " app" : "") + (eightbit ? " 8-bit" : "");
                        if (!want) {
                            // The returned string is printed so a failure shows what the type
                            // sent. The empty fallback keeps a null pointer out of the stream.
                            EXPECT_EQ(got, nullptr) << where << " sends " << (got ? got : "");
                            continue;
                        }
                        // A fatal check: the comparison below builds a std::string from `got`,
                        // which must not be null.
                        ASSERT_NE(got, nullptr) << where;
                        // Only the level group knows 8-bit controls, and
                        // its keypad digits stay digits.
                        std::string w = want;
                        if (eightbit && (kTypes[ti].vemode & LEVEL)) w = Eightbit(w);
                        EXPECT_EQ(std::string(got), w) << where;
                    }
                }
            }
        }
    }

    // Returns the first session whose vemode equals the argument exactly, so pass one type bit
    // rather than a group. It gives null when no session has it.
    LPTE Session(int vemode)
    {
        for (size_t i = 0; i < sessions.size(); i++) {
            if (kTypes[i].vemode == vemode) return sessions[i]->lpte;
        }
        return nullptr;
    }

    std::vector<TeSession*> sessions;
};

TEST_F(AnsiKey, TableSevenBit)
{
    // Runs the same rows with 7-bit controls, where every expected string is compared as written.
    CheckRows(kRows, false);
}

TEST_F(AnsiKey, TableEightBit)
{
    // Runs the same rows with 8-bit controls requested. Only expected strings of level-group types
    // are turned into their C1 form.
    CheckRows(kRows, true);
}

TEST_F(AnsiKey, EightBitExamples)
{
    LPTE t = Session(VE_VT320);
    t->_vtc18out = 1;
    t->MBMode = 0;
    // The literal is split so that "A" is not taken as a further hex digit of \x9b. The same holds
    // for "17~" below.
    EXPECT_STREQ(ansikey(t, TCS_UP), "\x9b" "A");
    EXPECT_STREQ(ansikey(t, TCS_F1), "\x8f" "P");
    EXPECT_STREQ(ansikey(t, TCS_F6), "\x9b" "17~");
    // A keypad digit in normal mode is no escape sequence, so 8-bit output leaves it as "1".
    EXPECT_STREQ(ansikey(t, TCS_KP1), "1");
    t->_appkey = 1;
    // In keypad application mode, Enter is ESC O M, which becomes SS3 (0x8F) followed by M.
    EXPECT_STREQ(ansikey(t, TCS_KPENTER), "\x8fM");
    // VT100 has no 8-bit controls.
    LPTE v = Session(VE_VT100);
    v->_vtc18out = 1;
    EXPECT_STREQ(ansikey(v, TCS_UP), "\x1b[A");
}

TEST_F(AnsiKey, BackspaceOnEveryType)
{
    // BS versus DEL depends only on bsdel, on every type. commonkey answers before any
    // type-specific table is consulted.
    for (TeSession* s : sessions) {
        LPTE t = s->lpte;
        t->bsdel = 0;
        EXPECT_STREQ(ansikey(t, TCS_BACKSPACE), "\b") << t->_vemode;
        t->bsdel = 1;
        EXPECT_STREQ(ansikey(t, TCS_BACKSPACE), "\x7f") << t->_vemode;
        // Ctrl+Backspace sends DEL whatever bsdel says.
        for (int bsdel : {0, 1}) {
            t->bsdel = bsdel;
            EXPECT_STREQ(ansikey(t, TCS_CBACKSPACE), "\x7f") << t->_vemode;
        }
    }
}

// Slot of each host-defined key (-1: the key has none) by type.
struct PrgCase {
    int types;
    int key;
    int slot;
};
// Slots follow the lookup functions. On the four VT200/VT300 types, F6 is slot 5 (key - TCS_F1)
// and Ctrl+F1 is slot 10. On VT420, F5 is slot 4. AT386 Ctrl+F3 is slot 2, the same as plain F3,
// because Ctrl maps to the plain key. SCO Ctrl+Shift+F12 is 36 + 11 = 47.
const PrgCase kPrgCases[] = {
    {L4, TCS_F1, -1},        {L4, TCS_F5, -1},        {L4, TCS_F6, 5},         {L4, TCS_F10, 9},
    {L4, TCS_F11, 10},       {L4, TCS_PAUSE, 19},     {L4 | V420 | LNX, TCS_CF1, 10},
    {L4 | V420 | LNX, TCS_CF1 + 9, 19},               {L4 | V420 | LNX, TCS_CF1 + 10, -1},
    {V420, TCS_F4, -1},      {V420, TCS_F5, 4},       {V420, TCS_F1 + 9, 9},   {V420, TCS_F11, -1},
    {LNX, TCS_F1, -1},       {LNX, TCS_F6, -1},       {V100 | V52, TCS_F1, -1}, {V100 | V52, TCS_F6, -1},
    {ANS, TCS_F1, 0},        {ANS, TCS_F1 + 9, 9},    {ANS, TCS_F11, -1},
    {SCO, TCS_F1, 0},        {SCO, TCS_F12, 11},      {SCO, TCS_SF1, 12},      {SCO, TCS_CF1, 24},
    {SCO, TCS_CSF1, 36},     {SCO, TCS_CSF1 + 11, 47}, {SCO, TCS_AF1, -1},
    {AT, TCS_F1, 0},         {AT, TCS_CF1 + 2, 2},    {AT, TCS_AF1 + 11, 11},  {AT, TCS_SF1, 12},
    {AT, TCS_CSF1 + 11, 23},
};

TEST_F(AnsiKey, HostDefinedKeysAreSentAsStored)
{
    // Host-defined strings must come back exactly as stored, even when 8-bit controls are on.
    for (int eightbit : {0, 1}) {
        for (size_t ti = 0; ti < sessions.size(); ti++) {
            LPTE t = sessions[ti]->lpte;
            t->_vtc18out = eightbit;
            // Slot i holds ESC [ K followed by i, so a returned string identifies the slot it came
            // from.
            for (int i = 0; i < TE_PRGKEYS; i++) setprgkey(t, i, ("\x1b[K" + std::to_string(i)).c_str());
            for (const PrgCase& c : kPrgCases) {
                if (!(c.types & kTypes[ti].vemode)) continue;
                const char* got = ansikey(t, c.key);
                std::string where = std::string(kTypes[ti].name) + " key " + std::to_string(c.key);
                if (c.slot < 0) {
                    // A key without a slot may send nothing or a table string, but never one of
                    // the ESC [ K strings set above.
                    EXPECT_TRUE(!got || strncmp(got, "\x1b[K", 3) != 0) << where;
                } else {
                    ASSERT_NE(got, nullptr) << where;
                    // Compared with the record's own stored copy of the slot, not with the
                    // temporary string passed to setprgkey.
                    EXPECT_STREQ(got, t->_prgkeys[c.slot]) << where;
                }
            }
            // Clears the definitions so the next pass over this session starts without host
            // strings.
            clrprgkeys(t);
        }
    }
}

TEST_F(AnsiKey, UndefinedSlotFallsBackToTheTable)
{
    LPTE t = Session(VE_VT320);
    t->_vtc18out = 0;  // "vt320" starts with 8-bit controls
    // F6 of "vt320" is slot 5.
    setprgkey(t, 5, "defined");
    EXPECT_STREQ(ansikey(t, TCS_F6), "defined");
    EXPECT_STREQ(ansikey(t, TCS_CF1), "\x1b[23~");  // slot 10 is free
    setprgkey(t, 10, "ten");
    EXPECT_STREQ(ansikey(t, TCS_CF1), "ten");
    // F11 and Ctrl+F1 share slot 10, so one definition serves both keys.
    EXPECT_STREQ(ansikey(t, TCS_F11), "ten");
    // An empty definition counts as none, because prgkey returns null for an empty string. F6
    // falls back to its table string ESC [ 17 ~.
    setprgkey(t, 5, "");
    EXPECT_STREQ(ansikey(t, TCS_F6), "\x1b[17~");
}

TEST_F(AnsiKey, DefaultStringsFillTheGaps)
{
    LPTE t = Session(VE_VT220);
    t->_vtc18out = 0;
    // On vt220, F5 is outside F1-F4 and outside F6 onward, so levelfkey has no string for it.
    EXPECT_EQ(ansikey(t, TCS_F5), nullptr);
    // ansiemkey asks defkey only when ansikey gives null, so F5 gets whatever defkey has.
    EXPECT_STREQ(ansiemkey(t, TCS_F5), defkey(t, TCS_F5));
    EXPECT_STREQ(ansiemkey(t, TCS_F1), "\x1bOP");
    // Neither has a string: nothing at all.
    EXPECT_EQ(ansiemkey(t, TCS_NUMLOCK), nullptr);
    EXPECT_EQ(ansiemkey(t, TCS_ALTA), nullptr);
}

TEST(AnsiVtkey, Conversion)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = EM_VT320;
    std::string err;
    TeSession* s = tes_open(c, &err);
    ASSERT_NE(s, nullptr) << err;
    LPTE t = s->lpte;
    t->_vtc18out = 0;
    const char* text = "\x1b[A";
    // With 7-bit controls, vtkey hands back the very pointer it was given, not a copy.
    EXPECT_EQ(vtkey(t, text), text);
    t->_vtc18out = 1;
    t->MBMode = 0;
    // The literal is split so that "34~" is not read as hex digits of \x9b.
    EXPECT_STREQ(vtkey(t, "\x1b[34~"), "\x9b" "34~");
    EXPECT_STREQ(vtkey(t, "\x1bOP"), "\x8fP");
    // Strings that are not ESC Fe, or longer than the buffer, pass as they are.
    EXPECT_STREQ(vtkey(t, "1"), "1");
    EXPECT_STREQ(vtkey(t, "\x1b"), "\x1b");
    // vtkey converts only strings whose strlen is at most sizeof vtk_buf, since the converted
    // string and its zero take exactly strlen bytes. This 11-byte string is expected back as it
    // is.
    EXPECT_STREQ(vtkey(t, "\x1b[1234567~"), "\x1b[1234567~");
    EXPECT_EQ(vtkey(t, nullptr), nullptr);
    tes_close(s);
}

// ---------------------------------------------------------------------------
// Sending keys

std::string g_sent;
// The reply hook collects every byte sent, zeros included, and reports all len bytes as taken.
int Record(LPTE, const char* buf, int len)
{
    g_sent.append(buf, static_cast<size_t>(len));
    return len;
}

// A glass teletype display with this family's keys: local echo shows on
// the screen exactly what reaches it.
const TEPROC kEchoProcs = {ttyemout, ansiemkey, nullptr, nullptr, nullptr};

// A default session whose procedures are replaced by kEchoProcs. _vemode is forced to VT320
// directly, without running ansieminit.
class AnsiSend : public testing::Test {
protected:
    void SetUp() override
    {
        TesConfig c;
        tes_defaults(&c);
        std::string err;
        s = tes_open(c, &err);
        ASSERT_NE(s, nullptr) << err;
        t = s->lpte;
        // The field holds a non-const pointer, hence the const_cast of the constant table.
        t->pfnEmProcs = const_cast<TEPROC*>(&kEchoProcs);
        t->_vemode = VE_VT320;
        // The previous hook is kept and restored in TearDown, so Record only catches bytes sent
        // during these tests.
        old = EmSetReplyHook(Record);
        // g_sent is global and shared by every test, so each one starts it empty.
        g_sent.clear();
    }
    void TearDown() override
    {
        EmSetReplyHook(old);
        tes_close(s);
    }
    TeSession* s = nullptr;
    LPTE t = nullptr;
    EmReplyHook old = nullptr;
};

TEST_F(AnsiSend, HostDefinedKeyIsNotEchoed)
{
    t->dupmode = 1;
    setprgkey(t, 5, "rm");
    fnkey(t, TCS_F6);
    EXPECT_EQ(g_sent, "rm");
    EXPECT_EQ(tes_line_text(t, 0), "");
    // An ordinary key is echoed.
    fnkey(t, TCS_KP1);
    // g_sent accumulates, so the keypad 1 follows the earlier "rm".
    EXPECT_EQ(g_sent, "rm1");
    EXPECT_EQ(tes_line_text(t, 0), "1");
}

TEST_F(AnsiSend, KeyWithoutStringSendsNothing)
{
    t->dupmode = 1;
    // The braced list must have one element type to form an initializer_list, hence each key
    // constant is wrapped in int{}. None of these keys has a string from ansikey or from defkey.
    for (int key : {int{TCS_NUMLOCK}, int{TCS_CPRINT}, int{TCS_ALTA}, int{TCS_VK_MENU}, 0x141, 0x1FF}) fnkey(t, key);
    EXPECT_EQ(g_sent, "");
    EXPECT_EQ(tes_line_text(t, 0), "");
}

}  // namespace
