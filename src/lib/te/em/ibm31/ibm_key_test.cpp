// Key strings of the IBM 3101 and 3151 (ibm3101, ibm3151, ibm3151-25), the
// PC terminal and TTY: every key of each type's table in every state that
// changes it (field mode, block mode, the turnaround character), and every
// other key code left to the framework's default string (or, on the PC
// terminal, to the Wyse 60's strings, a special key without one sending
// nothing at all).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "em.h"
#include "tcs.h"
#include "teheadless.h"

namespace {

// Type bits of the rows below.
constexpr int I01 = 0x01;    // ibm3101
constexpr int I51 = 0x02;    // ibm3151
constexpr int I5125 = 0x04;  // ibm3151-25
constexpr int PC = 0x08;     // pcterm
constexpr int TTY = 0x10;    // tty
constexpr int IBM51 = I51 | I5125;
constexpr int IBM = I01 | IBM51;

struct Type {
    int emode;
    int bit;
    const char* name;
    int lines;
};
const Type kTypes[] = {
    {EM_IBM3101, I01, "ibm3101", 24}, {EM_IBM3151, I51, "ibm3151", 24}, {EM_IBM3151_25, I5125, "ibm3151-25", 25},
    {EM_PCTERM, PC, "pcterm", 25},    {EM_TTY, TTY, "tty", 24},
};

// The IBM terminal's states that change a key: field mode (an attribute
// cell on the screen) and block mode, each on or off.
enum State { CHARMODE = 1, FIELD = 2, BLOCK = 4, BLOCKFIELD = 8 };
constexpr int ANYSTATE = CHARMODE | FIELD | BLOCK | BLOCKFIELD;
const State kStates[] = {CHARMODE, FIELD, BLOCK, BLOCKFIELD};
const char* StateName(State s)
{
    switch (s) {
    case CHARMODE: return "character mode";
    case FIELD: return "field mode";
    case BLOCK: return "block mode";
    default: return "block and field mode";
    }
}

// The turnaround characters a session may be configured with.
const int kTurnchars[] = {'\r', 0x04, 0x13};

// Keys first, first + 1, ... send the strings in order (null: no string of
// its own, the framework's default then being null too); with
// `turnaround`, each string is followed by the turnaround character.
struct Row {
    int types;
    int states;
    int first;
    std::vector<const char*> strings;
    bool turnaround = false;
};

#define E "\x1b"
#define S "\x01"
const std::vector<Row> kRows = {
    // ---- IBM 3101 and 3151.
    // F1-F12: ESC "a" to "l"; Shift: ESC "!" first; Ctrl+Shift: ESC 0x22.
    {IBM, ANYSTATE, TCS_F1, {E "a", E "b", E "c", E "d", E "e", E "f", E "g", E "h", E "i", E "j", E "k", E "l"},
     true},
    {IBM, ANYSTATE, TCS_SF1,
     {E "!a", E "!b", E "!c", E "!d", E "!e", E "!f", E "!g", E "!h", E "!i", E "!j", E "!k", E "!l"}, true},
    {IBM, ANYSTATE, TCS_CSF1,
     {E "\"a", E "\"b", E "\"c", E "\"d", E "\"e", E "\"f", E "\"g", E "\"h", E "\"i", E "\"j", E "\"k", E "\"l"},
     true},
    // Only twelve function keys, and no Ctrl ones.
    {IBM, ANYSTATE, TCS_F1 + 12, {nullptr, nullptr, nullptr, nullptr}},
    {IBM, ANYSTATE, TCS_SF1 + 12, {nullptr}},
    {IBM, ANYSTATE, TCS_CSF1 + 12, {nullptr}},
    {IBM, ANYSTATE, TCS_CF1, {nullptr, nullptr}},
    // Up, Down, Right, Left, Home.
    {IBM, ANYSTATE, TCS_UP, {E "A", E "B", E "C", E "D", E "H"}},
    // The keypad: its own characters, Enter and plus a carriage return.
    {IBM, ANYSTATE, TCS_KP0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"}},
    {IBM, ANYSTATE, TCS_KPPLUS, {"\r"}},
    // Editing keys.
    {IBM, ANYSTATE, TCS_PGDN, {E "I"}},
    {IBM, ANYSTATE, TCS_PGUP, {E "L"}, true},
    {IBM, ANYSTATE, TCS_CHOME, {E "L", nullptr, nullptr}},
    {IBM, ANYSTATE, TCS_INSERT, {E "P", E "Q", nullptr, E "O", nullptr, E "2", E "K", E "J", "\x7f", "\n"}},
    {IBM, ANYSTATE, TCS_CINSERT, {E "N", "\x7f"}},
    {IBM, ANYSTATE, TCS_BACKSPACE, {"\b"}},
    // The send keys of the 3151: page, line, message.
    {IBM51, ANYSTATE, TCS_KPSLASH, {E "8"}, true},
    {IBM51, ANYSTATE, TCS_CKPSTAR, {E " 8", E "!8"}, true},
    // The 3101 has none: the defaults.
    {I01, ANYSTATE, TCS_KPSLASH, {"/"}},
    {I01, ANYSTATE, TCS_CKPSTAR, {nullptr, "*"}},
    // Return: ESC M (new line) in field mode outside block mode, else the
    // key's own byte.
    {IBM, FIELD, TCS_CR, {E "M"}},
    {IBM, CHARMODE | BLOCK | BLOCKFIELD, TCS_CR, {nullptr}},

    // ---- PC terminal: the Wyse 60's strings.
    {PC, ANYSTATE, TCS_F1,
     {S "@\r", S "A\r", S "B\r", S "C\r", S "D\r", S "E\r", S "F\r", S "G\r", S "H\r", S "I\r", S "J\r", S "K\r",
      S "L\r", S "M\r", S "N\r", S "O\r"}},
    {PC, ANYSTATE, TCS_SF1,
     {S "`\r", S "a\r", S "b\r", S "c\r", S "d\r", S "e\r", S "f\r", S "g\r", S "h\r", S "i\r", S "j\r", S "k\r",
      S "l\r", S "m\r", S "n\r", S "o\r"}},
    {PC, ANYSTATE, TCS_CF1, {S "J\r", S "K\r", S "L\r", S "M\r", S "N\r", S "O\r"}},
    {PC, ANYSTATE, TCS_CSF1, {S "j\r", S "k\r", S "l\r", S "m\r", S "n\r", S "o\r"}},
    {PC, ANYSTATE, TCS_UP, {"\v", "\n", "\f", "\b", "\x1e"}},
    {PC, ANYSTATE, TCS_PGDN, {E "K", E "J", E "{", E "T"}},
    {PC, ANYSTATE, TCS_INSERT, {E "q", E "W"}},
    {PC, ANYSTATE, TCS_CRIGHT, {E "E", E "R", E "P", E "I", E "W", E "Q", "\x7f", E "7"}},
    {PC, ANYSTATE, TCS_KP0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"}},
    {PC, ANYSTATE, TCS_KPSTAR, {"*", "+", "/"}},
    {PC, ANYSTATE, TCS_BACKSPACE, {"\b"}},
    // A special key without a string sends nothing: never the low byte of
    // its code, which the host would read as a character.
    {PC, ANYSTATE, TCS_F17, {"", "", "", ""}},  // F17-F19, Pause
    {PC, ANYSTATE, TCS_NUMLOCK, {"", ""}},
    {PC, ANYSTATE, TCS_VK_ABORT, {"", ""}},
    // Keys below 256 are characters: their own byte.
    {PC, ANYSTATE, TCS_CR, {nullptr}},

    // ---- TTY.
    {TTY, ANYSTATE, TCS_BACKSPACE, {"\b"}},
    {TTY, ANYSTATE, TCS_CBACKSPACE, {"\x7f"}},
    {TTY, ANYSTATE, TCS_KPSTAR, {",", "\r", "/"}},
    {TTY, ANYSTATE, TCS_F1, {E "]M", E "]N"}},
    {TTY, ANYSTATE, TCS_UP, {E "]A", E "]B", E "]C", E "]D", E "]H", "0"}},
    {TTY, ANYSTATE, TCS_DELETE, {"\x7f"}},
    {TTY, ANYSTATE, TCS_F13, {nullptr}},
};
#undef E
#undef S

// The highest key code the sweeps look at: the local action keys end there.
constexpr int kLastKey = TCS_VK_LAST;

class IbmKey : public testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        for (const Type& type : kTypes) {
            TeSession* s = tes_open_emulation(type.emode, type.lines, 80, &err);
            ASSERT_NE(s, nullptr) << type.name << ": " << err;
            sessions.push_back(s);
        }
        wyse60 = tes_open_emulation(EM_WYSE60, 24, 80, &err);
        ASSERT_NE(wyse60, nullptr) << err;
    }
    void TearDown() override
    {
        for (TeSession* s : sessions) tes_close(s);
        if (wyse60) tes_close(wyse60);
    }

    static void Feed(TeSession* s, const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }

    // The IBM session in state `state`, with turnaround character `turn`.
    static void Enter(TeSession* s, const Type& type, State state, int turn)
    {
        LPTE t = s->lpte;
        t->sblockmode = state == BLOCK || state == BLOCKFIELD;
        EmReset(t, type.emode);
        t->sblockmode = 0;
        t->turnchar = turn;
        // ESC 3 "A": an attribute cell (reverse), and with it field mode.
        if (state == FIELD || state == BLOCKFIELD) Feed(s, "\x1b" "3A");
    }

    // What the rows expect of each key for a type in a state; keys without
    // a row are left out.
    static std::map<int, const char*> Expected(const Type& type, State state)
    {
        std::map<int, const char*> out;
        for (const Row& row : kRows) {
            if (!(row.types & type.bit) || !(row.states & state)) continue;
            for (size_t i = 0; i < row.strings.size(); i++) out[row.first + static_cast<int>(i)] = row.strings[i];
        }
        return out;
    }
    static bool Turnaround(const Type& type, int key)
    {
        for (const Row& row : kRows) {
            if ((row.types & type.bit) && key >= row.first && key < row.first + static_cast<int>(row.strings.size()))
                return row.turnaround;
        }
        return false;
    }

    static void ExpectKey(const char* got, const char* want, const std::string& where)
    {
        if (!want) {
            EXPECT_EQ(got, nullptr) << where << " sends \"" << (got ? got : "") << "\"";
            return;
        }
        ASSERT_NE(got, nullptr) << where;
        EXPECT_EQ(std::string(got), want) << where;
    }

    std::vector<TeSession*> sessions;
    TeSession* wyse60 = nullptr;
};

// Every key of the IBM tables in every state and with every turnaround
// character; every other key code gives the framework's default string.
TEST_F(IbmKey, IbmTable)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        const Type& type = kTypes[ti];
        if (!(type.bit & IBM)) continue;
        TeSession* s = sessions[ti];
        for (State state : kStates) {
            for (int turn : kTurnchars) {
                Enter(s, type, state, turn);
                ASSERT_EQ(s->lpte->_blokmode != 0, state == BLOCK || state == BLOCKFIELD) << type.name;
                ASSERT_EQ(s->lpte->_ibmode != 0, state == FIELD || state == BLOCKFIELD) << type.name;
                std::map<int, const char*> want = Expected(type, state);
                for (int key = 0; key <= kLastKey; key++) {
                    std::string where = std::string(type.name) + " key " + std::to_string(key) + " in " +
                                        StateName(state) + ", turnaround " + std::to_string(turn);
                    const char* got = TEemkey(s->lpte, key);
                    auto it = want.find(key);
                    if (it == want.end()) {
                        ExpectKey(got, defkey(s->lpte, key), where + " (default)");
                        continue;
                    }
                    std::string w = it->second ? it->second : "";
                    if (it->second && Turnaround(type, key)) w += static_cast<char>(turn);
                    ExpectKey(got, it->second ? w.c_str() : nullptr, where);
                }
            }
        }
    }
}

// A field made and cleared again: Return is back to its own byte once
// ESC L ends field mode.
TEST_F(IbmKey, ReturnFollowsFieldMode)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        const Type& type = kTypes[ti];
        if (!(type.bit & IBM)) continue;
        TeSession* s = sessions[ti];
        Enter(s, type, CHARMODE, '\r');
        EXPECT_EQ(TEemkey(s->lpte, TCS_CR), nullptr) << type.name;
        Feed(s, "\x1b" "3A");
        ASSERT_NE(TEemkey(s->lpte, TCS_CR), nullptr) << type.name;
        EXPECT_EQ(std::string(TEemkey(s->lpte, TCS_CR)), "\x1b" "M") << type.name;
        Feed(s, "\x1b" "L");
        EXPECT_EQ(TEemkey(s->lpte, TCS_CR), nullptr) << type.name;
    }
}

// A key string goes to the host, and with local echo to the screen too:
// the 3151's send key asks the terminal itself for the page.
TEST_F(IbmKey, KeysGoToTheHost)
{
    TeSession* s = sessions[1];
    ASSERT_STREQ(kTypes[1].name, "ibm3151");
    Enter(s, kTypes[1], CHARMODE, '\r');
    s->replies.clear();
    fnkey(s->lpte, TCS_F1);
    fnkey(s->lpte, TCS_UP);
    fnkey(s->lpte, TCS_KPSLASH);
    EXPECT_EQ(s->replies, "\x1b" "a\r\x1b" "A\x1b" "8\r");
}

// The PC terminal: the table's keys, every other special key as the Wyse 60
// (in its usual key mode) sends it or nothing, every character key left to
// its own byte.
TEST_F(IbmKey, PcTermTable)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        const Type& type = kTypes[ti];
        if (type.bit != PC) continue;
        TeSession* s = sessions[ti];
        EmReset(s->lpte, type.emode);
        std::map<int, const char*> want = Expected(type, CHARMODE);
        for (int key = 0; key <= kLastKey; key++) {
            std::string where = "pcterm key " + std::to_string(key);
            const char* got = TEemkey(s->lpte, key);
            auto it = want.find(key);
            if (it != want.end()) {
                ExpectKey(got, it->second, where);
            } else if (key < TCS_TK_FIRST) {
                ExpectKey(got, defkey(s->lpte, key), where + " (a character)");
            } else {
                const char* w = TEemkey(wyse60->lpte, key);
                ExpectKey(got, w ? w : "", where + " (as the Wyse 60)");
            }
        }
    }
}

// The Wyse 60's single-byte key mode (ESC ~ 3) and caps lock (ESC e &) are
// not the PC terminal's: its keys stay as they are.
TEST_F(IbmKey, PcTermHasNoWyseKeyModes)
{
    TeSession* s = sessions[3];
    ASSERT_STREQ(kTypes[3].name, "pcterm");
    EmReset(s->lpte, EM_PCTERM);
    Feed(s, "\x1b~3\x1b" "e&");
    ASSERT_NE(TEemkey(s->lpte, TCS_F1), nullptr);
    EXPECT_EQ(std::string(TEemkey(s->lpte, TCS_F1)), "\x01@\r");
    EXPECT_EQ(std::string(TEemkey(s->lpte, TCS_LEFT)), "\b");
    EXPECT_EQ(TEemkey(s->lpte, 'a'), nullptr);
}

// TTY: its few keys of its own, the defaults for the rest.
TEST_F(IbmKey, TtyTable)
{
    for (size_t ti = 0; ti < sessions.size(); ti++) {
        const Type& type = kTypes[ti];
        if (type.bit != TTY) continue;
        TeSession* s = sessions[ti];
        std::map<int, const char*> want = Expected(type, CHARMODE);
        for (int key = 0; key <= kLastKey; key++) {
            std::string where = "tty key " + std::to_string(key);
            auto it = want.find(key);
            ExpectKey(TEemkey(s->lpte, key), it != want.end() ? it->second : defkey(s->lpte, key), where);
        }
    }
}

}  // namespace
