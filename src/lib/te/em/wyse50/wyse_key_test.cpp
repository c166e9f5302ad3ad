// Key strings of the Wyse 50 family (adm1, tvi912, tvi925, tvi950, wyse50)
// and the Wyse 60 (wyse60, wyse60-25): built-in strings, the Wyse 60
// single-byte key mode and caps lock, host-programmed keys and their
// refusal, local echo, and the block-mode key procedure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "em.h"
#include "tcs.h"
#include "teheadless.h"

namespace {

// Type bits of the rows below.
constexpr int A1 = 0x01;   // adm1
constexpr int T12 = 0x02;  // tvi912
constexpr int T25 = 0x04;  // tvi925
constexpr int T50 = 0x08;  // tvi950
constexpr int W50 = 0x10;  // wyse50
constexpr int W60 = 0x20;  // wyse60
constexpr int W6025 = 0x40;  // wyse60-25
constexpr int FAM50 = A1 | T12 | T25 | T50 | W50;
constexpr int FAM60 = W60 | W6025;
constexpr int ALL = FAM50 | FAM60;

struct Type {
    int emode;
    int bit;
    const char* name;
    int lines;
};
const Type kTypes[] = {
    {EM_ADM1, A1, "adm1", 24},     {EM_TVI912, T12, "tvi912", 24},      {EM_TVI925, T25, "tvi925", 24},
    {EM_TVI950, T50, "tvi950", 24}, {EM_WYSE50, W50, "wyse50", 24},     {EM_WYSE60, W60, "wyse60", 24},
    {EM_WYSE60_25, W6025, "wyse60-25", 25},
};

// Which key modes a row holds for: the Wyse 60 single-byte mode (ESC ~ 3)
// or the normal one; the Wyse 50 family has only the normal mode.
enum Modes { ANY, NORMAL, SINGLE };

// Keys first, first + 1, ... send the strings in order (null: nothing).
struct Row {
    int types;
    Modes modes;
    int first;
    std::vector<const char*> strings;
};

#define E "\x1b"
#define S "\x01"
const std::vector<Row> kRows = {
    // F1-F16: SOH, 0x40 + n, CR; Shift+F1-F16: SOH, 0x60 + n, CR.
    {ALL, NORMAL, TCS_F1,
     {S "@\r", S "A\r", S "B\r", S "C\r", S "D\r", S "E\r", S "F\r", S "G\r", S "H\r", S "I\r", S "J\r", S "K\r",
      S "L\r", S "M\r", S "N\r", S "O\r"}},
    {ALL, NORMAL, TCS_SF1,
     {S "`\r", S "a\r", S "b\r", S "c\r", S "d\r", S "e\r", S "f\r", S "g\r", S "h\r", S "i\r", S "j\r", S "k\r",
      S "l\r", S "m\r", S "n\r", S "o\r"}},
    // Ctrl+F1-F6 are F11-F16, Ctrl+Shift+F1-F6 Shift+F11-F16.
    {ALL, NORMAL, TCS_CF1, {S "J\r", S "K\r", S "L\r", S "M\r", S "N\r", S "O\r"}},
    {ALL, NORMAL, TCS_CSF1, {S "j\r", S "k\r", S "l\r", S "m\r", S "n\r", S "o\r"}},
    // Cursor keys: Up, Down, Right, Left, Home; Down is SYN on tvi925 and
    // tvi950, LF on the Wyse 60.
    {A1 | T12 | W50 | FAM60, NORMAL, TCS_UP, {"\v", "\n", "\f", "\b", "\x1e"}},
    {T25 | T50, ANY, TCS_UP, {"\v", "\x16", "\f", "\b", "\x1e"}},
    // Editing keys.
    {ALL, NORMAL, TCS_PGDN, {E "K", E "J", E "{"}},
    {FAM50, ANY, TCS_END, {E "r"}},
    {FAM60, NORMAL, TCS_END, {E "T"}},
    {ALL, NORMAL, TCS_INSERT, {E "q"}},
    {FAM50, ANY, TCS_DELETE, {"\x7f"}},
    {FAM60, NORMAL, TCS_DELETE, {E "W"}},
    {ALL, ANY, TCS_CRIGHT, {E "E", E "R", E "P", E "I", E "W", E "Q", "\x7f", E "7"}},
    {ALL, ANY, TCS_KPSLASH, {"/"}},
    {ALL, ANY, TCS_BACKSPACE, {"\b"}},
    // Keys the emulations leave to the defaults.
    {ALL, NORMAL, TCS_KP0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"}},
    {ALL, NORMAL, TCS_KPSTAR, {"*", "+"}},
    {ALL, ANY, TCS_F17, {nullptr}},
    {ALL, ANY, TCS_NUMLOCK, {nullptr}},

    // The Wyse 60 single-byte key mode.
    {FAM60, SINGLE, TCS_F1,
     {"\x80", "\x81", "\x82", "\x83", "\x84", "\x85", "\x86", "\x87", "\x88", "\x89", "\x8a", "\x8b", "\x8c",
      "\x8d", "\x8e", "\x8f"}},
    {FAM60, SINGLE, TCS_SF1,
     {"\x90", "\x91", "\x92", "\x93", "\x94", "\x95", "\x96", "\x97", "\x98", "\x99", "\x9a", "\x9b", "\x9c",
      "\x9d", "\x9e", "\x9f"}},
    {FAM60, SINGLE, TCS_CF1, {"\x8a", "\x8b", "\x8c", "\x8d", "\x8e", "\x8f"}},
    {FAM60, SINGLE, TCS_CSF1, {"\x9a", "\x9b", "\x9c", "\x9d", "\x9e", "\x9f"}},
    {FAM60, SINGLE, TCS_UP, {"\xd3", "\xd2", "\xd1", "\xd0", "\xd4"}},
    {FAM60, SINGLE, TCS_KP0,
     {"\xb0", "\xb1", "\xb2", "\xb3", "\xb4", "\xb5", "\xb6", "\xb7", "\xb8", "\xb9", "\xcd", ",", "\xce", "\xba",
      "\xb3", "\xb9", E "{", "\xb1"}},
    {FAM60, SINGLE, TCS_INSERT, {"\xf5", "\xdd"}},
    {FAM60, SINGLE, TCS_KPSTAR, {"*", "\xba"}},
};
#undef E
#undef S

class WyseKey : public testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        for (const Type& type : kTypes) {
            TeSession* s = tes_open_emulation(type.emode, type.lines, 80, &err);
            ASSERT_NE(s, nullptr) << type.name << ": " << err;
            sessions.push_back(s);
        }
    }
    void TearDown() override
    {
        for (TeSession* s : sessions) tes_close(s);
    }

    TeSession* Session(int bit)
    {
        for (size_t i = 0; i < sessions.size(); i++) {
            if (kTypes[i].bit == bit) return sessions[i];
        }
        return nullptr;
    }
    static void Feed(TeSession* s, const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }
    static std::string Key(TeSession* s, int key)
    {
        const char* k = TEemkey(s->lpte, key);
        return k ? k : "<none>";
    }

    std::vector<TeSession*> sessions;
};

TEST_F(WyseKey, Table)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        TeSession* s = sessions[ti];
        bool wy60 = (kTypes[ti].bit & FAM60) != 0;
        for (int single = 0; single < (wy60 ? 2 : 1); single++) {
            // The key mode is the host's to choose.
            Feed(s, single ? "\x1b~3" : "\x1b~2");
            if (wy60) {
                ASSERT_EQ(s->lpte->_appkey, single) << kTypes[ti].name;
            }
            for (int bsdel = 0; bsdel < 2; bsdel++) {
                s->lpte->bsdel = bsdel;  // never used by these terminals
                for (const Row& row : kRows) {
                    if (!(row.types & kTypes[ti].bit)) continue;
                    if ((row.modes == NORMAL && single) || (row.modes == SINGLE && !single)) continue;
                    for (size_t i = 0; i < row.strings.size(); i++) {
                        int key = row.first + static_cast<int>(i);
                        std::string where = std::string(kTypes[ti].name) + " key " + std::to_string(key) +
                                            (single ? " single-byte" : "");
                        const char* got = TEemkey(s->lpte, key);
                        if (!row.strings[i]) {
                            EXPECT_EQ(got, nullptr) << where << " sends " << (got ? got : "");
                            continue;
                        }
                        ASSERT_NE(got, nullptr) << where;
                        EXPECT_EQ(std::string(got), row.strings[i]) << where;
                    }
                }
            }
        }
    }
}

// ESC ~ 3 only changes the keys of the Wyse 60; on the Wyse 50 family the
// sequence means nothing.
TEST_F(WyseKey, SingleByteModeIsTheWyse60s)
{
    for (int bit : {A1, T12, T25, T50, W50}) {
        TeSession* s = Session(bit);
        Feed(s, "\x1b~3");
        EXPECT_EQ(Key(s, TCS_F1), "\x01@\r") << bit;
        EXPECT_EQ(Key(s, TCS_LEFT), "\b") << bit;
    }
    TeSession* w = Session(W60);
    Feed(w, "\x1b~3");
    EXPECT_EQ(Key(w, TCS_F1), "\x80");
    Feed(w, "\x1b~2");
    EXPECT_EQ(Key(w, TCS_F1), "\x01@\r");
}

// Caps lock (ESC e &) turns the lower-case letter codes into capitals on
// the Wyse 60, in both key modes; ESC e ' ends it.
TEST_F(WyseKey, CapsLock)
{
    const int kLowerA = 609;  // TCS code of "a"
    for (int bit : {W60, W6025}) {
        TeSession* s = Session(bit);
        Feed(s, "\x1b" "e&");
        ASSERT_EQ(s->lpte->_vcapslock, 1);
        for (int mode : {2, 3}) {
            Feed(s, std::string("\x1b~") + static_cast<char>('0' + mode));
            for (int i = 0; i < 26; i++) {
                EXPECT_EQ(Key(s, kLowerA + i), std::string(1, static_cast<char>('A' + i))) << bit << " " << i;
            }
            // Other keys are not affected.
            EXPECT_EQ(Key(s, TCS_KPSLASH), "/");
        }
        Feed(s, "\x1b~2\x1b" "e'");
        EXPECT_NE(Key(s, kLowerA), "A") << bit;
        EXPECT_NE(Key(s, kLowerA + 25), "Z") << bit;
    }
}

// Slot of each host-programmable key, by type (-1: none).
struct Slot {
    int types;
    int key;
    int slot;
};
const Slot kSlots[] = {
    {ALL, TCS_F1, 0},          {ALL, TCS_F16, 15},       {ALL, TCS_SF1, 20},       {ALL, TCS_SF1 + 15, 35},
    {ALL, TCS_CF1, 10},        {ALL, TCS_CF1 + 5, 15},   {ALL, TCS_CSF1, 30},      {ALL, TCS_CSF1 + 5, 35},
    {ALL, TCS_UP, 41},         {ALL, TCS_DOWN, 42},      {ALL, TCS_RIGHT, 43},     {ALL, TCS_LEFT, 44},
    {ALL, TCS_HOME, 45},       {FAM60, TCS_BACKSPACE, 40}, {FAM50, TCS_BACKSPACE, -1}, {ALL, TCS_PGDN, -1},
    {ALL, TCS_KP1, -1},
};

// A programmed slot replaces the key's string, in either key mode of the
// Wyse 60; clearing it brings the built-in string back.
TEST_F(WyseKey, ProgrammedSlots)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        TeSession* s = sessions[ti];
        LPTE t = s->lpte;
        bool wy60 = (kTypes[ti].bit & FAM60) != 0;
        for (int single = 0; single < (wy60 ? 2 : 1); single++) {
            Feed(s, single ? "\x1b~3" : "\x1b~2");
            for (const Slot& c : kSlots) {
                if (!(c.types & kTypes[ti].bit)) continue;
                std::string where = std::string(kTypes[ti].name) + " key " + std::to_string(c.key) +
                                    (single ? " single-byte" : "");
                std::string before = Key(s, c.key);
                for (int i = 0; i < TE_PRGKEYS; i++) setprgkey(t, i, ("slot" + std::to_string(i)).c_str());
                if (c.slot < 0) EXPECT_EQ(Key(s, c.key), before) << where;
                else EXPECT_EQ(Key(s, c.key), "slot" + std::to_string(c.slot)) << where;
                clrprgkeys(t);
                EXPECT_EQ(Key(s, c.key), before) << where;
            }
        }
    }
}

// The host programs keys with ESC z (wyse50 and the Wyse 60) and ESC Z
// (Wyse 60); with host keys refused the sequences are read and dropped.
TEST_F(WyseKey, HostProgrammingAndRefusal)
{
    struct Case {
        int types;
        const char* bytes;
        int key;
        const char* text;
    };
    const Case kCases[] = {
        {W50 | FAM60, "\x1bz@F1 text\x7f", TCS_F1, "F1 text"},
        {W50 | FAM60, "\x1bzOf16\x7f", TCS_F16, "f16"},
        {W50 | FAM60, "\x1bz`sf1\x7f", TCS_SF1, "sf1"},
        {W50 | FAM60, "\x1bzJcf1\x7f", TCS_CF1, "cf1"},
        {W50 | FAM60, "\x1bzjcsf1\x7f", TCS_CSF1, "csf1"},
        {FAM60, "\x1bZ0@zf1\x7f", TCS_F1, "zf1"},
        {FAM60, "\x1bZ0+up\x7f", TCS_UP, "up"},
        {FAM60, "\x1bZ0,down\x7f", TCS_DOWN, "down"},
        {FAM60, "\x1bZ0.right\x7f", TCS_RIGHT, "right"},
        {FAM60, "\x1bZ0-left\x7f", TCS_LEFT, "left"},
        {FAM60, "\x1bZ0*home\x7f", TCS_HOME, "home"},
        {FAM60, "\x1bZ0\"bs\x7f", TCS_BACKSPACE, "bs"},
    };
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        TeSession* s = sessions[ti];
        for (int refuse = 0; refuse < 2; refuse++) {
            s->lpte->m_bRefuseHostKeys = refuse;
            for (const Case& c : kCases) {
                std::string where = std::string(kTypes[ti].name) + " " + c.text + (refuse ? " refused" : "");
                std::string builtin = Key(s, c.key);
                Feed(s, c.bytes);
                bool programs = (c.types & kTypes[ti].bit) && !refuse;
                EXPECT_EQ(Key(s, c.key), programs ? std::string(c.text) : builtin) << where;
                clrprgkeys(s->lpte);
            }
            // Where the sequence is known it is read to its end: nothing of
            // it reaches the screen.
            if (kTypes[ti].bit & (W50 | FAM60)) {
                Feed(s, "\x1b*\x1bz@secret\x7f" "A");
                EXPECT_EQ(tes_line_text(s->lpte, 0), "A") << kTypes[ti].name;
                clrprgkeys(s->lpte);
            }
        }
        s->lpte->m_bRefuseHostKeys = 0;
    }
}

// A programmed key is sent without local echo; a built-in string is
// echoed.
TEST_F(WyseKey, ProgrammedKeysAreNeverEchoed)
{
    for (int bit : {W50, W60}) {
        TeSession* s = Session(bit);
        LPTE t = s->lpte;
        Feed(s, "\x1bz@ab\x1b" "Gcd\x7f");
        t->dupmode = 1;
        s->replies.clear();
        fnkey(t, TCS_F1);
        EXPECT_EQ(s->replies, "ab\x1b" "Gcd") << bit;
        EXPECT_EQ(t->vdestcol, 0) << bit;
        EXPECT_EQ(tes_line_text(t, 0), "") << bit;
        s->replies.clear();
        fnkey(t, TCS_KP1);
        EXPECT_EQ(s->replies, "1") << bit;
        EXPECT_EQ(tes_line_text(t, 0), "1") << bit;
        t->dupmode = 0;
    }
}

// The block-mode key procedure: SI sends the line, DLE the message, CR the
// page in block mode; other bytes are shown.
TEST_F(WyseKey, BlockModeKeys)
{
    for (int bit : {T25, W50, W60}) {
        TeSession* s = Session(bit);
        LPTE t = s->lpte;
        Feed(s, "\x1b" "Bab");
        s->replies.clear();
        TEemblk(t, 'c');
        EXPECT_EQ(tes_line_text(t, 0), "abc") << bit;
        EXPECT_EQ(s->replies, "") << bit;
        TEemblk(t, 0x0F);
        EXPECT_EQ(s->replies, "abc\r") << bit;
        EXPECT_EQ(t->vdestline, 1) << bit;
        EXPECT_EQ(t->vdestcol, 0) << bit;
        s->replies.clear();
        Feed(s, "\x1b=  \x1b=\x20\x22");
        TEemblk(t, '\r');
        EXPECT_EQ(s->replies, "ab\r") << bit;
        // Outside block mode CR sends the line.
        Feed(s, "\x1b" "C\x1b=\x20\x21");
        s->replies.clear();
        TEemblk(t, '\r');
        EXPECT_EQ(s->replies, "a\r") << bit;
        Feed(s, "\x1b" "B");
        s->replies.clear();
        TEemblk(t, 0x10);
        std::string line = "abc" + std::string(77, ' ') + "\x1f";
        std::string blank = std::string(80, ' ') + "\x1f";
        std::string message = line;
        for (int i = 1; i < t->vlines; i++) message += blank;
        EXPECT_EQ(s->replies, message + "\r") << bit;
    }
}

}  // namespace
