// Key names, the text form of key strings, and the key map.
#include "tcs.h"

#include "error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<int>;

// Runs TCSFromText over a buffer pre-filled with -7. It returns the codes before the terminator,
// or the single value -1000 when conversion fails, and checks that the terminator sits right after
// the last code.
Codes fromText(const char* text, int capacity = 256)
{
    std::vector<TCS> buf(static_cast<size_t>(capacity), -7);
    int n = TCSFromText(text, buf.data(), capacity);
    Codes out;
    if (n < 0)
        return {-1000};
    for (int i = 0; i < n; ++i)
        out.push_back(buf[static_cast<size_t>(i)]);
    EXPECT_EQ(buf[static_cast<size_t>(n)], 0) << text;
    return out;
}

// Adds the terminator, writes through a 512-byte buffer and checks that the returned length equals
// the string's length.
std::string toText(const Codes& codes)
{
    std::vector<TCS> in;
    for (int c : codes)
        in.push_back(static_cast<TCS>(c));
    in.push_back(0);
    char out[512];
    int n = TCSToText(in.data(), out, sizeof out);
    EXPECT_GE(n, 0);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(out));
    return out;
}

// ---------------------------------------------------------------------------
// Key names

struct NameRow {
    const char* name;
    int code;
};

// Expected code for each name, in lower, upper and mixed case. The numbers fix the layout, e.g. F1
// at 256, SF1 at 329 and the ALT codes from 409 to 446.
const NameRow kNames[] = {
    {"up", 276}, {"C-UP", 320}, {"down", 277}, {"C-DOWN", 321}, {"right", 278},
    {"C-RIGHT", 302}, {"left", 279}, {"C-LEFT", 303}, {"home", 280}, {"C-HOME", 297},
    {"end", 298}, {"C-END", 299}, {"pgup", 296}, {"C-PGUP", 306}, {"pgdn", 295},
    {"C-PGDN", 307}, {"ins", 300}, {"C-INS", 322}, {"del", 301}, {"C-DEL", 323},
    {"kp0", 281}, {"kp5", 286}, {"kp9", 290}, {"kp/", 316}, {"C-KP/", 327},
    {"kp*", 314}, {"C-KP*", 313}, {"kp-", 291}, {"C-KP-", 311}, {"kp+", 315},
    {"C-KP+", 312}, {"kpenter", 294}, {"C-KPENTER", 328}, {"kp.", 293}, {"kp,", 292},
    {"five", 324}, {"C-FIVE", 325}, {"numlock", 317}, {"scrlock", 318}, {"pse", 275},
    {"bs", 319}, {"C-BS", 308}, {"enter", 13}, {"C-ENTER", 309}, {"esc", 27},
    {"C-ESC", 310}, {"tab", 9}, {"C-TAB", 326}, {"s-tab", 305}, {"c-print", 304},
    {"abort", 455}, {"menu", 456}, {"help", 457}, {"gold", 458}, {"shell", 459},
    {"capture", 460}, {"print", 461}, {"compose", 462}, {"nextsess", 463},
    {"scrleft", 464}, {"scrright", 465}, {"scanmode", 466}, {"break", 467},
    {"ecmd", 468}, {"scrlineup", 469}, {"scrlinedn", 470}, {"scrpageup", 471},
    {"scrpagedn", 472}, {"command", 483}, {"copy", 485}, {"paste", 486},
    {"ltctrl", 447}, {"rtctrl", 448}, {"sltctrl", 449}, {"srtctrl", 450},
    {"altctrl", 451}, {"artctrl", 452},
    {"F1", 256}, {"f12", 267}, {"F19", 274}, {"SF1", 329}, {"SF20", 348},
    {"CF1", 349}, {"cf20", 368}, {"AF1", 369}, {"AF20", 388}, {"CSF1", 389},
    {"CSF20", 408}, {"ALTA", 409}, {"altz", 434}, {"ALT1", 435}, {"ALT9", 443},
    {"ALT0", 444}, {"ALT-", 445}, {"ALT=", 446},
    {"pf1", 1120}, {"PF24", 1143}, {"pa1", 1144}, {"pa3", 1146},
    {"UP", 276}, {"Menu", 456},
};

TEST(TcsKeyNames, KeyidOfEveryName)
{
    // Every row must read to its listed code.
    for (const NameRow& r : kNames)
        EXPECT_EQ(keyid(r.name), r.code) << r.name;
}

TEST(TcsKeyNames, UnknownNamesAreZero)
{
    // Each name breaks one rule. Some have a leading zero or an out-of-range number ("F0", "F01",
    // "F20", "SF21", "pf25", "pa4"). Some use a key with no Control form ("C-KP0", "C-MENU").
    // Others have more than one character after "ALT", a trailing blank, or "C-" put before a name
    // that already starts with "c-".
    for (const char* name : {"", "bogus", "F0", "F20", "F01", "SF21", "CSF0", "C-KP0",
                             "C-MENU", "C-", "ALT", "ALT!", "ALTAB", "pf25", "pa4", "kp10",
                             "up ", "C-c-print"})
        EXPECT_EQ(keyid(name), 0) << name;
    // Null is accepted and means no key.
    EXPECT_EQ(keyid(nullptr), 0);
}

TEST(TcsKeyNames, KeynameIsUpperCaseAndReadsBack)
{
    struct Row {
        int code;
        const char* name;
    };
    // Names keyname must write: upper case, "C-" for Control forms, and the family prefix with its
    // number.
    const Row rows[] = {
        {256, "F1"},    {274, "F19"},     {276, "UP"},        {320, "C-UP"},
        {304, "C-PRINT"}, {461, "PRINT"}, {305, "S-TAB"},     {327, "C-KP/"},
        {348, "SF20"},  {389, "CSF1"},    {409, "ALTA"},      {434, "ALTZ"},
        {435, "ALT1"},  {444, "ALT0"},    {445, "ALT-"},      {446, "ALT="},
        {452, "ARTCTRL"}, {486, "PASTE"}, {309, "C-ENTER"},   {324, "FIVE"},
    };
    char buf[24];
    for (const Row& r : rows) {
        ASSERT_NE(keyname(r.code, buf, sizeof buf), nullptr) << r.code;
        EXPECT_STREQ(buf, r.name);
    }
}

TEST(TcsKeyNames, EveryTerminalAndVirtualKeyNameReadsBack)
{
    // Codes in the terminal and virtual range that have no table entry and so no name.
    const std::vector<int> unnamed = {453, 454, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 484};
    char buf[24];
    // Walks the whole terminal and virtual key range. Each named code must read back through keyid
    // to itself, and only the listed codes may be nameless.
    for (int c = TCS_TK_FIRST; c <= TCS_VK_LAST; ++c) {
        bool expectName = std::find(unnamed.begin(), unnamed.end(), c) == unnamed.end();
        const char* name = keyname(c, buf, sizeof buf);
        EXPECT_EQ(name != nullptr, expectName) << c;
        if (name) {
            EXPECT_EQ(keyid(name), c) << name;
        }
    }
    // 0 and 600 lie outside every family and the table.
    EXPECT_EQ(keyname(0, buf, sizeof buf), nullptr);
    EXPECT_EQ(keyname(600, buf, sizeof buf), nullptr);
}

TEST(TcsKeyNames, NameThatDoesNotFitIsNull)
{
    char buf[5];
    EXPECT_NE(keyname(TCS_CUP, buf, sizeof buf), nullptr);  // "C-UP" + NUL fits in 5
    // With size 4 there is no room for the NUL.
    EXPECT_EQ(keyname(TCS_CUP, buf, 4), nullptr);
    // "C-HOME" needs 7 bytes.
    EXPECT_EQ(keyname(TCS_CHOME, buf, sizeof buf), nullptr);
    // "F1" needs 3 bytes.
    EXPECT_EQ(keyname(TCS_F1, buf, 2), nullptr);
    // A null buffer is refused.
    EXPECT_EQ(keyname(TCS_F1, nullptr, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Text form

TEST(TcsConvert, TextToCodes)
{
    struct Row {
        const char* text;
        Codes codes;
    };
    // Plain characters become 512 plus their byte. Elements give a key, control or numeric code.
    // "<65531>" wraps to -5, and a '<' with no '>' or with another '<' first is the character 572.
    // "<bogus>", "<0>", "<^@>", "<65536>" and "<>" vanish.
    const Row rows[] = {
        {"abc", {609, 610, 611}},
        {"<F1>", {256}},
        {"<ESC>OP", {27, 591, 592}},
        {"<esc>", {27}},
        {"<eSc>", {27}},
        {"<^M>", {13}},
        {"<^[>", {27}},
        {"<^a>", {1}},
        {"<572>", {572}},
        {"<60>", {60}},
        {"<65531>", {-5}},
        {"a<", {609, 572}},
        {"<a", {572, 609}},
        {"<<F1>", {572, 256}},
        {"a>b", {609, 574, 610}},
        {"\t\x80\xff", {9, 128, 255}},
        {" ~", {544, 638}},
        {"\x7f", {127}},
        {"<C-UP><menu><kp/>", {320, 456, 316}},
        {"<bogus>x", {632}},
        {"<0>", {}},
        {"<^@>", {}},
        {"<65536>", {}},
        {"<>", {}},
        {"", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fromText(r.text), r.codes) << r.text;
}

TEST(TcsConvert, LongAngleRunIsPlainText)
{
    // 40 letters put the '>' beyond the 31-byte element limit, so '<' and '>' are read as the
    // characters 572 and 574 around the letters.
    std::string text = "<" + std::string(40, 'a') + ">";
    Codes want = {572};
    for (int i = 0; i < 40; ++i)
        want.push_back(512 + 'a');
    want.push_back(574);
    EXPECT_EQ(fromText(text.c_str()), want);
}

TEST(TcsConvert, CodesToText)
{
    struct Row {
        Codes codes;
        const char* text;
    };
    // Character codes become their ASCII byte, except 572 and 636, which stay numbers. So do 543,
    // 639, nameless keys such as 453, and 1120. -5 shows as its unsigned 16-bit value.
    const Row rows[] = {
        {{609, 572, 610}, "a<572>b"},
        {{27}, "<ESC>"},
        {{1}, "<^A>"},
        {{31}, "<^_>"},
        {{13}, "<^M>"},
        {{60}, "<60>"},
        {{65}, "A"},
        {{200}, "\xc8"},
        {{256}, "<F1>"},
        {{320}, "<C-UP>"},
        {{453}, "<453>"},
        {{456}, "<MENU>"},
        {{511}, "<511>"},
        {{543}, "<543>"},
        {{544}, " "},
        {{571}, ";"},
        {{573}, "="},
        {{635}, "{"},
        {{636}, "<636>"},
        {{637}, "}"},
        {{638}, "~"},
        {{639}, "<639>"},
        {{700}, "<700>"},
        {{1120}, "<1120>"},
        {{-5}, "<65531>"},
        {{}, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(toText(r.codes), r.text);
}

// Every single code except the host bytes that have a printable ASCII form
// (those read back as characters) survives the trip through text.
TEST(TcsConvert, EveryCodeRoundTripsThroughText)
{
    // Covers every 16-bit value except 0, the string terminator.
    for (int c = -32768; c <= 32767; ++c) {
        if (c == 0 || (c >= 32 && c <= 126 && c != '<'))
            continue;
        std::string text = toText({c});
        ASSERT_EQ(fromText(text.c_str()), Codes{c}) << c << " as \"" << text << "\"";
    }
}

TEST(TcsConvert, KeyStringsRoundTrip)
{
    // Each text is already in written form. Writing the read codes must give the same bytes, and
    // reading those again must give the same codes.
    const char* texts[] = {
        "<ESC>[A", "<F1><C-UP>abc", "<572><636>", "x<60>y", "<^A><MENU><PASTE>",
        "<ALTA><ALT=><CSF20>", "<ESC>[1;5A", "echo hi<^M>", "<C-KP/><KP,><S-TAB>", "\xe9\xff",
    };
    for (const char* t : texts) {
        Codes codes = fromText(t);
        EXPECT_EQ(toText(codes), t);
        EXPECT_EQ(fromText(toText(codes).c_str()), codes) << t;
    }
}

TEST(TcsConvert, SmallOutputNeverOverruns)
{
    // Written as "a<572>b": 7 bytes plus the NUL.
    const TCS in[] = {609, 572, 610, 0};
    struct Row {
        int capacity;
        int result;
        const char* text;
    };
    // Capacity 8 takes it all, and 7 stops after "<572>". At 6, "<572>" would need 7 bytes, so
    // only "a" stays; at 1 only the NUL fits.
    const Row rows[] = {{8, 7, "a<572>b"}, {7, -1, "a<572>"}, {6, -1, "a"}, {2, -1, "a"}, {1, -1, ""}};
    for (const Row& r : rows) {
        char buf[16];
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(TCSToText(in, buf, r.capacity), r.result) << r.capacity;
        EXPECT_STREQ(buf, r.text);
        // Bytes at and past the capacity must keep their 'Z' fill.
        for (size_t i = static_cast<size_t>(r.capacity); i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], 'Z') << r.capacity;
    }
    char untouched = 'Z';
    // Capacity 0 fails before anything is written.
    EXPECT_EQ(TCSToText(in, &untouched, 0), -1);
    EXPECT_EQ(untouched, 'Z');

    // "abc" needs 4 slots with its terminator, so every smaller capacity fails.
    for (int cap = 0; cap <= 4; ++cap) {
        TCS out[8];
        for (TCS& t : out)
            t = -7;
        int r = TCSFromText("abc", out, cap);
        EXPECT_EQ(r, cap == 4 ? 3 : -1) << cap;
        // Slots at and past the capacity stay at -7.
        for (int i = cap; i < 8; ++i)
            ASSERT_EQ(out[i], -7) << cap;
        if (cap > 0) {
            // On failure the terminator lands in slot cap - 1; on success it lands after the three
            // codes.
            EXPECT_EQ(out[std::min(cap - 1, 3)], 0) << cap;
        }
    }
}

TEST(TcsConvert, DirectionSelectsTheWay)
{
    TCS tcs[8] = {};
    char text[16] = "<F2>x";
    // Direction 2 reads "<F2>x" as 257 and 632.
    EXPECT_EQ(TCSConvert(tcs, text, 2, 8), 2);
    EXPECT_EQ(tcs[0], 257);
    EXPECT_EQ(tcs[1], 632);
    // A direction above 2 also reads.
    EXPECT_EQ(TCSConvert(tcs, text, 3, 8), 2);
    tcs[0] = TCS_ESC;
    // Directions 0 and 1 both write codes as text.
    EXPECT_EQ(TCSConvert(tcs, text, 0, 16), 6);
    EXPECT_STREQ(text, "<ESC>x");
    EXPECT_EQ(TCSConvert(tcs, text, 1, 16), 6);
}

// ---------------------------------------------------------------------------
// TCS strings and the key map

TEST(TcsStrings, LenSetFree)
{
    const TCS abc[] = {609, 610, 611, 0};
    const TCS x[] = {700, 0};
    EXPECT_EQ(TCSlen(abc), 3);
    EXPECT_EQ(TCSlen(nullptr), 0);
    LPTCS s = nullptr;
    ASSERT_EQ(setTCS(&s, abc), 0);
    // setTCS stores a fresh copy, not the pointer it was given.
    ASSERT_NE(s, abc);
    EXPECT_EQ(TCSlen(s), 3);
    ASSERT_EQ(setTCS(&s, x), 0);
    EXPECT_EQ(s[0], 700);
    EXPECT_EQ(s[1], 0);
    ASSERT_EQ(setTCS(&s, s), 0);  // replacing with itself keeps the text
    EXPECT_EQ(s[0], 700);
    // A null source frees the string and nulls the slot.
    ASSERT_EQ(setTCS(&s, nullptr), 0);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(setTCS(&s, abc), 0);
    freeTCS(&s);
    EXPECT_EQ(s, nullptr);
    // A second free of a null slot does nothing.
    freeTCS(&s);
    EXPECT_EQ(setTCS(nullptr, abc), -1);
}

class KeymapTest : public ::testing::Test {
protected:
    // Each test gets a fresh, empty map that is freed afterwards.
    void SetUp() override { map = TCSAllocateKeymap(); }
    void TearDown() override { TCSFreeKeymap(map); }
    LPTCS* map = nullptr;
};

TEST_F(KeymapTest, AllocatedMapIsEmpty)
{
    ASSERT_NE(map, nullptr);
    for (int k = 0; k < TCS_KEYMAP_SIZE; ++k)
        ASSERT_EQ(map[k], nullptr) << k;
}

TEST_F(KeymapTest, GetkeyResults)
{
    // Success is 0 from TCSMapKey and 1 from mapkeyCP and mapkeyTCS. F3 gets an empty string,
    // which still counts as mapped.
    ASSERT_EQ(TCSMapKey(map, TCS_F1, "<ESC>OP"), 0);
    ASSERT_EQ(mapkeyCP(map, TCS_F2, "<menu>x"), 1);
    const TCS empty[] = {0};
    ASSERT_EQ(mapkeyTCS(map, TCS_F3, empty), 1);
    struct Row {
        int code;
        int buflen;
        int result;
        Codes copied;
    };
    // Results are 8 for mapped, 4 for virtual (F2 starts with the menu key), 16 for too long, 2
    // for unmapped and 1 for an invalid code. A buflen of 4 just holds three codes and the
    // terminator, while 3 does not.
    const Row rows[] = {
        {TCS_F1, 8, 8, {27, 591, 592}},
        {TCS_F1, 4, 8, {27, 591, 592}},
        {TCS_F1, 3, 16, {}},
        {TCS_F2, 8, 4, {456, 632}},
        {TCS_F3, 8, 8, {}},
        {TCS_F4, 8, 2, {}},
        {TCS_KEYMAP_SIZE, 8, 1, {}},
        {-1, 8, 1, {}},
        {0x8000, 8, 1, {}},
    };
    for (const Row& r : rows) {
        // One slot past the largest buflen, so writes beyond the limit can be seen.
        TCS buf[9];
        for (TCS& t : buf)
            t = -7;
        EXPECT_EQ(getkeyTCS(map, r.code, buf, r.buflen), r.result) << r.code << "/" << r.buflen;
        Codes got;
        for (int i = 0; i < r.buflen && buf[i]; ++i)
            got.push_back(buf[i]);
        EXPECT_EQ(got, r.copied) << r.code;
        // Nothing may be written at buflen.
        EXPECT_EQ(buf[r.buflen], -7);
    }
    TCS buf[4];
    // A null map with a valid code reads as unmapped.
    EXPECT_EQ(getkeyTCS(nullptr, TCS_F1, buf, 4), 2);
}

TEST_F(KeymapTest, MapAndUnmapRefuseCodesOutsideTheMap)
{
    const TCS s[] = {600, 0};
    // None of these codes has a slot in the map.
    for (int code : {-1, int{TCS_KEYMAP_SIZE}, int{TCS_PF1}, 0x8000, 1 << 20}) {
        EXPECT_EQ(TCSMapKey(map, code, "x"), -1) << code;
        EXPECT_EQ(mapkeyCP(map, code, "x"), -1) << code;
        EXPECT_EQ(mapkeyTCS(map, code, s), -1) << code;
        // Cleared so that lasterror reflects this call only.
        clearerror();
        EXPECT_EQ(unmapkey(map, code), 1) << code;
        EXPECT_EQ(lasterror(), 1) << code;
    }
    EXPECT_EQ(TCSMapKey(nullptr, TCS_F1, "x"), -1);
    // The last slot is usable.
    ASSERT_EQ(mapkeyTCS(map, TCS_KEYMAP_SIZE - 1, s), 1);
    TCS buf[4];
    EXPECT_EQ(getkeyTCS(map, TCS_KEYMAP_SIZE - 1, buf, 4), 8);
    EXPECT_EQ(unmapkey(map, TCS_KEYMAP_SIZE - 1), 0);
    // After unmapping, the key reads as unmapped and the buffer as empty.
    EXPECT_EQ(getkeyTCS(map, TCS_KEYMAP_SIZE - 1, buf, 4), 2);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(KeymapTest, MappingReplacesTheOldString)
{
    ASSERT_EQ(TCSMapKey(map, 'a', "first"), 0);
    ASSERT_EQ(TCSMapKey(map, 'a', "2"), 0);
    char text[32];
    // getkeyCP gives getkeyTCS's result, 8 here, and only the second string.
    EXPECT_EQ(getkeyCP(map, 'a', text, sizeof text), 8);
    EXPECT_STREQ(text, "2");
}

TEST_F(KeymapTest, OverlongTextIsRefusedNotCut)
{
    // 2000 codes exceed the 1023 a key can hold.
    std::string text(2000, 'x');
    ASSERT_EQ(TCSMapKey(map, TCS_F1, "old"), 0);
    EXPECT_EQ(TCSMapKey(map, TCS_F1, text.c_str()), -1);
    char out[16];
    // The old string survives the refused mapping.
    EXPECT_EQ(getkeyCP(map, TCS_F1, out, sizeof out), 8);
    EXPECT_STREQ(out, "old");
}

TEST_F(KeymapTest, GetkeyCPGivesTextForm)
{
    ASSERT_EQ(TCSMapKey(map, TCS_UP, "<ESC>[A"), 0);
    ASSERT_EQ(TCSMapKey(map, TCS_F5, "<paste>"), 0);
    char text[32];
    std::memset(text, 'Z', sizeof text);
    // 8 for the plain string, and 4 below for the one starting with a virtual key.
    EXPECT_EQ(getkeyCP(map, TCS_UP, text, sizeof text), 8);
    EXPECT_STREQ(text, "<ESC>[A");
    EXPECT_EQ(getkeyCP(map, TCS_F5, text, sizeof text), 4);
    EXPECT_STREQ(text, "<PASTE>");
    std::memset(text, 'Z', sizeof text);
    EXPECT_EQ(getkeyCP(map, TCS_UP, text, 7), 16);  // needs 8 bytes
    EXPECT_STREQ(text, "");
    // Byte 7 lies past the given size and stays untouched.
    EXPECT_EQ(text[7], 'Z');
    // An unmapped key gives 2 and an empty text.
    EXPECT_EQ(getkeyCP(map, TCS_DOWN, text, sizeof text), 2);
    EXPECT_STREQ(text, "");
    // 5000 has no slot, so the result is 1.
    EXPECT_EQ(getkeyCP(map, 5000, text, sizeof text), 1);
    // A null map gives 2.
    EXPECT_EQ(getkeyCP(nullptr, TCS_UP, text, sizeof text), 2);
    // The text buffer holds 255 codes: a longer string does not fit it.
    std::string longText(300, 'y');
    // 300 codes are within the map's 1023-code limit.
    ASSERT_EQ(TCSMapKey(map, TCS_F6, longText.c_str()), 0);
    char big[1024];
    EXPECT_EQ(getkeyCP(map, TCS_F6, big, sizeof big), 16);
}

// ---------------------------------------------------------------------------
// Keyboard scheme files

class TcsKeyLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Uses TMPDIR when set and non-empty, else /tmp. mkdtemp replaces the X's to make a fresh
        // directory.
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tcskey_test.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
    }
    void TearDown() override
    {
        // map may still be null here, which TCSFreeKeymap accepts.
        TCSFreeKeymap(map);
        // Removes the directory along with every scheme file written into it.
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string write(const std::string& name, const std::string& body)
    {
        std::string p = dir + "/" + name;
        // Binary mode keeps a body's "\r\n" as written.
        FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
        return p;
    }
    Codes key(int code)
    {
        // 300 slots hold every string these tests map.
        TCS buf[300];
        Codes out;
        int r = getkeyTCS(map, code, buf, 300);
        // 2 means unmapped and is returned as {-2}; otherwise the mapped codes are returned,
        // possibly none.
        if (r == 2)
            return {-2};
        for (int i = 0; buf[i]; ++i)
            out.push_back(buf[i]);
        return out;
    }
    std::string dir;
    LPTCS* map = nullptr;
};

TEST_F(TcsKeyLoadTest, SchemeEntries)
{
    std::string f = write("keyboard.dat",
                          "[other]\n<F3>=q\n"
                          "[default.keyboard]\n"
                          "<F1>=<ESC>OP\n"
                          "  <up> = <ESC>[A  \r\n"
                          "<C-UP>=<ESC>[1;5A\n"
                          "a=<menu>\n"
                          "<F1><F2>=x\n"
                          "<bogus>=y\n"
                          "<1120>=z\n"
                          "<65535>=z\n"
                          "no equals sign\n"
                          "<F2>=\n"
                          "; <F4>=w\n"
                          "<F5>=a=b\n"
                          "[next]\n<F6>=v\n");
    // Only the [default.keyboard] entries may be loaded, not those of the sections before and
    // after it.
    map = TCSKeyLoad(f.c_str(), "default.keyboard");
    ASSERT_NE(map, nullptr);
    // The six mapped keys are F1, up, C-UP, 'a', F2 and F5. "<F1><F2>" is two codes and "<bogus>"
    // none. <1120> and <65535> (read as -1) have no slot, and neither the line without '=' nor the
    // "; " line maps anything.
    EXPECT_EQ(key(TCS_F1), (Codes{27, 591, 592}));
    // Blanks around key and value and the line's "\r" do not reach the string.
    EXPECT_EQ(key(TCS_UP), (Codes{27, 603, 577}));
    EXPECT_EQ(key(TCS_CUP), (Codes{27, 603, 561, 571, 565, 577}));
    // The plain key 'a' is the character code 609.
    EXPECT_EQ(key(609), Codes{456});
    // "<F2>=" maps F2 to an empty string rather than leaving it unmapped.
    EXPECT_EQ(key(TCS_F2), Codes{});     // mapped to nothing
    EXPECT_EQ(key(TCS_F3), Codes{-2});   // other section
    EXPECT_EQ(key(TCS_F4), Codes{-2});   // comment
    // Only the first '=' splits, so the value is "a=b".
    EXPECT_EQ(key(TCS_F5), (Codes{609, 573, 610}));
    EXPECT_EQ(key(TCS_F6), Codes{-2});
    int mapped = 0;
    for (int k = 0; k < TCS_KEYMAP_SIZE; ++k)
        mapped += map[k] != nullptr;
    EXPECT_EQ(mapped, 6);
}

TEST_F(TcsKeyLoadTest, FileRules)
{
    std::string f = write("keys.dat", "[s]\n<F1>=x\n");
    map = TCSKeyLoad((dir + "/keys").c_str(), "s");  // ".dat" appended
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(key(TCS_F1), Codes{632});
    TCSFreeKeymap(map);
    map = TCSKeyLoad(f.c_str(), "absent");  // existing file: an empty map
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(key(TCS_F1), Codes{-2});
    // A missing file gives null, and so do the bare name "keys.dat", an empty name and null.
    EXPECT_EQ(TCSKeyLoad((dir + "/none.dat").c_str(), "s"), nullptr);
    EXPECT_EQ(TCSKeyLoad("keys.dat", "s"), nullptr);
    EXPECT_EQ(TCSKeyLoad("", "s"), nullptr);
    EXPECT_EQ(TCSKeyLoad(nullptr, "s"), nullptr);
}

TEST_F(TcsKeyLoadTest, SectionBeyondItsBufferIsCut)
{
    // 2000 entries of about 14 bytes: far more than the key section buffer.
    std::string body = "[s]\n";
    // Keys 600 to 1099 repeat, so later entries replace earlier ones with the same string.
    for (int i = 0; i < 2000; ++i)
        body += "<" + std::to_string(600 + i % 500) + ">=<ESC>x\n";
    body += "<F1>=late\n";
    std::string f = write("big.dat", body);
    map = TCSKeyLoad(f.c_str(), "s");
    ASSERT_NE(map, nullptr);
    // Entries inside the buffer are loaded even though the section was cut.
    EXPECT_EQ(key(600), (Codes{27, 632}));
    // F1 comes last in the file, past the cut, so it stays unmapped.
    EXPECT_EQ(key(TCS_F1), Codes{-2});
}

}  // namespace
