/*
 * Tests the on-screen keyboard reader and placer: UTF-8 decoding of key lines, escape decoding,
 * bracketed key options, setting lines, whole-file parsing, key placement and damaged input. Most
 * tests feed text to KelKeyboardFile::parseText, fetch a KelKeyboardModel with getKeyboard, and
 * then either inspect its keys or call layout(width, height) and compare each key's box. A line
 * starting with "+" opens a layout, and a line starting with "-" is a setting. Each key copies the
 * settings current when it is read. Table-driven cases print their description with each failing
 * expectation.
 */
#include "kelkeyboardfile.h"

#include "trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A layout file of one layout named "main".
KelKeyboardFile layoutFile(const std::string& body)
{
    // Prefixing "+main\n" puts every body line into one layout named main. Setting lines in the
    // body therefore apply to that layout as well as to the file.
    KelKeyboardFile f;
    f.parseText("+main\n" + body);
    return f;
}

const KelKey& keyAt(const KelKeyboardModel& m, size_t line, size_t key)
{
    // at() throws on a bad index, so a wrong expectation fails the test instead of reading past a
    // vector.
    return *m.keyboardLines().at(line).at(key);
}

// ---- UTF-8 characters of key lines ----

struct Utf8Case {
    const char* what;
    std::string bytes;
    char32_t character;
    // The number of bytes readUTF8 consumed. Every malformed form consumes exactly one byte and
    // yields U+FFFD, so the next read starts at the following byte.
    int used;
};

TEST(KelKeyboardUtf8, ReadsOneCharacterWithinItsBytes)
{
    const Utf8Case cases[] = {
        {"ASCII", "a", U'a', 1},
        {"two bytes", "\xC3\xA9", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes, above U+FFFF whole", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"only the first character", "\xC3\xA9z", 0xE9, 2},
        {"lead byte cut off", "\xC3", KEL_REPLACEMENT_CHARACTER, 1},
        {"three-byte form cut off", "\xE2\x82", KEL_REPLACEMENT_CHARACTER, 1},
        {"four-byte form cut off", "\xF0\x9F\x98", KEL_REPLACEMENT_CHARACTER, 1},
        {"stray continuation byte", "\x80", KEL_REPLACEMENT_CHARACTER, 1},
        {"bad continuation byte", "\xC3\x41", KEL_REPLACEMENT_CHARACTER, 1},
        {"overlong NUL", "\xC0\x80", KEL_REPLACEMENT_CHARACTER, 1},
        {"overlong three-byte", "\xE0\x80\xAF", KEL_REPLACEMENT_CHARACTER, 1},
        {"surrogate", "\xED\xA0\x80", KEL_REPLACEMENT_CHARACTER, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", KEL_REPLACEMENT_CHARACTER, 1},
        {"byte 0xFF", "\xFF\x80\x80\x80", KEL_REPLACEMENT_CHARACTER, 1},
        {"byte 0xF8", "\xF8\x88\x80\x80\x80", KEL_REPLACEMENT_CHARACTER, 1},
    };
    for (const Utf8Case& c : cases) {
        // On the heap and exactly as long as the input, so a read past the
        // end shows under the address sanitizer.
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        char32_t got = 0;
        // readUTF8 is given the exact byte count and reports the bytes it used. The character is
        // written through the last argument.
        int used = KelKeyboardModel::readUTF8(bytes.data(), bytes.size(), &got);
        EXPECT_EQ(used, c.used) << c.what;
        EXPECT_EQ(static_cast<unsigned>(got), static_cast<unsigned>(c.character)) << c.what;
    }
    char32_t got = U'x';
    // An empty input consumes nothing and returns 0.
    EXPECT_EQ(KelKeyboardModel::readUTF8(nullptr, 0, &got), 0);
}

// ---- escapes ----

TEST(KelKeyboardEscapes, DecodeAsKeysSendThem)
{
    // "\x" takes exactly four hex digits and keeps the low byte, so "\xFFe9" gives 0xE9 and
    // "\x00411" gives "A1". Octal takes exactly three digits with a first digit of 0-3, so "\4" is
    // just "4" and "\1012" is "A2". An escape cut short by the end of the text or by a wrong digit
    // vanishes together with its digits.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\\x0041", "A"},
        {"\\101", "A"},
        {"\\q", "q"},
        {"\\\\", "\\"},
        {"\\e[A", "\x1b[A"},
        {"\\b\\n\\r\\t", "\b\n\r\t"},
        {"\\x001b", "\x1b"},
        {"\\x001B", "\x1b"},
        {"\\xFFe9", "\xe9"},          // the low byte of the value
        {"\\377", "\xff"},
        {std::string("\\000"), std::string(1, '\0')},
        {"a\\x00Zb", "ab"},           // a non-hex digit ends the escape, dropped with it
        {"a\\12xb", "ab"},            // likewise a non-octal digit
        {"\\4", "4"},                 // octal escapes start with 0-3
        {"\\8", "8"},
        {"\\1012", "A2"},             // three digits exactly
        {"\\x00411", "A1"},           // four digits exactly
        {"abc\\", "abc"},             // a lone backslash at the end
        {"\\x12", ""},                // cut off
        {"\\1", ""},
        {"\\x", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(kel_decode_string(in), out) << in;
}

// ---- key lines ----

TEST(KelKeyboardLine, CharacterKeysAndBracketedKeys)
{
    // "ab" yields two character keys and the bracketed text yields one key. Its ";;" pieces set
    // the key string, whose "\e" decodes to ESC, and the width in key units.
    KelKeyboardFile f = layoutFile("ab[Esc;;keyString=\\e;;size=1.5]\n");
    const KelKeyboardModel* m = f.getKeyboard("main");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->keyboardLines().size(), 1u);
    ASSERT_EQ(m->keyboardLines()[0].size(), 3u);
    const KelKey& a = keyAt(*m, 0, 0);
    const KelKey& b = keyAt(*m, 0, 1);
    const KelKey& esc = keyAt(*m, 0, 2);
    EXPECT_EQ(a.keyChar, U'a');
    EXPECT_EQ(b.keyChar, U'b');
    // The stored label of a character key stays empty, and getLabel falls back to the key's
    // character.
    EXPECT_TRUE(a.label.empty());
    EXPECT_TRUE(a.getKeyString().empty());
    EXPECT_EQ(a.getLabel(), "a");  // a character key shows its character
    EXPECT_EQ(b.getLabel(), "b");
    // A bracketed key has keyChar 0, so it sends its key string instead of a character.
    EXPECT_EQ(esc.keyChar, 0u);
    EXPECT_EQ(esc.getLabel(), "Esc");
    EXPECT_EQ(esc.getKeyString(), "\x1b");
    EXPECT_FLOAT_EQ(esc.size, 1.5f);
    EXPECT_FLOAT_EQ(a.size, 1.0f);
}

struct LineCase {
    const char* what;
    std::string text;
    // What parseLine returns: 0, or -1 when a bracket is never closed.
    int result;
    std::vector<std::string> labels;  // getLabel() of each key of the one line, none: no line kept
};

TEST(KelKeyboardLine, ParsesLeftToRight)
{
    // The first "]" closes a bracketed key, so "[[x]" has label "[x" and a lone "]" is an ordinary
    // character. Malformed UTF-8 becomes U+FFFD, shown as EF BF BD. An unclosed bracket keeps the
    // keys read before it, but a line with no keys at all is not stored.
    const LineCase cases[] = {
        {"a space is a key", "a b", 0, {"a", " ", "b"}},
        {"characters above U+FFFF stay whole", "\xF0\x9F\x98\x80\xC3\xA9", 0, {"\xF0\x9F\x98\x80", "\xC3\xA9"}},
        {"malformed UTF-8", "\xC3", 0, {"\xEF\xBF\xBD"}},
        {"unclosed bracket keeps the keys before it", "a[bc", -1, {"a"}},
        {"unclosed bracket alone keeps no line", "[bc", -1, {}},
        {"empty brackets", "[]x", 0, {"", "x"}},
        {"a closing bracket alone is a character", "]", 0, {"]"}},
        {"brackets in a row", "[F1][F2]", 0, {"F1", "F2"}},
        {"bracket inside a bracketed key", "[[x]", 0, {"[x"}},
        {"escapes in labels", "[\\101;;shiftLabel=\\x0042]", 0, {"A"}},
        {"label option replaces the shown text", "[x;;label=Tab]", 0, {"Tab"}},
        {"character key through keyChar without label", "[;;keyChar=97]", 0, {"a"}},
    };
    for (const LineCase& c : cases) {
        KelKeyboardFile f;
        // A fresh file and model for each case keeps lines from piling up across cases. The model
        // named "t" takes its settings from the default file.
        KelKeyboardModel m(f, "t");
        EXPECT_EQ(m.parseLine(c.text), c.result) << c.what;
        std::vector<std::string> labels;
        if (!m.keyboardLines().empty())
            for (const auto& key : m.keyboardLines()[0])
                labels.push_back(key->getLabel());
        EXPECT_EQ(labels, c.labels) << c.what;
        // One parseLine call adds at most one line.
        EXPECT_LE(m.keyboardLines().size(), 1u) << c.what;
    }
}

// ---- key options ----

std::string field(const KelKey& k, const std::string& name)
{
    // Renders any key field as text so that one table can check floats, flags, enums and strings
    // alike. Floats go through ostringstream at its default precision, so 1.5 prints "1.5" and
    // 100000 prints "100000". Flags print "0" or "1".
    const std::map<std::string, std::function<std::string()>> fields = {
        {"size", [&] { std::ostringstream s; s << k.size; return s.str(); }},
        {"keyHeight", [&] { std::ostringstream s; s << k.keyHeight; return s.str(); }},
        {"fontSize", [&] { std::ostringstream s; s << k.fontSize; return s.str(); }},
        {"shiftFontSize", [&] { std::ostringstream s; s << k.shiftFontSize; return s.str(); }},
        {"ctrlKey", [&] { return std::to_string(k.ctrlKey); }},
        {"hideKey", [&] { return std::to_string(k.hideKey); }},
        {"capsKey", [&] { return std::to_string(k.capsKey); }},
        {"blank", [&] { return std::to_string(k.blank); }},
        {"label", [&] { return k.getLabel(); }},
        {"keyString", [&] { return k.getKeyString(); }},
        {"shiftLabel", [&] { return k.getShiftLabel(); }},
        {"shiftTo", [&] { return k.shiftTo; }},
        {"shiftLock", [&] { return std::to_string(k.shiftLock); }},
        {"shiftId", [&] { return k.shiftId; }},
        {"labelPosition", [&] { return std::to_string(k.labelPosition); }},
        {"shiftLabelPosition", [&] { return std::to_string(k.shiftLabelPosition); }},
        {"keyChar", [&] { return std::to_string(static_cast<unsigned>(k.keyChar)); }},
    };
    // at() throws on an unknown field name, so a typo in the table fails loudly.
    return fields.at(name)();
}

struct OptionCase {
    std::string text;  // between the brackets
    const char* field;
    const char* value;
};

TEST(KelKeyboardKeyOptions, SetTheirFields)
{
    // Key option names match by prefix ("sizeXL" sets size), except label and shiftLabel, which
    // must match exactly; that is why "shiftLabelPosition" leaves the shift label alone. Values
    // are decimal prefixes without exponents, are clamped into [0, 100000], and are case-sensitive
    // by name. shiftFontSize is read as an integer, so 12.7 gives 12. shiftLock also sets shiftTo.
    // Label positions outside 0-8 become 9. keyChar rejects surrogates, values above U+10FFFF and
    // negatives, giving 0.
    const OptionCase cases[] = {
        {"A;;size=1.5", "size", "1.5"},
        {"A;;sizeXL=2", "size", "2"},             // a longer name counts as the option it begins with
        {"A;;size=   2", "size", "2"},            // spaces after "=" are skipped
        {"A;;size=", "size", "1"},                // no value: ignored
        {"A;;size", "size", "1"},                 // no "=": ignored
        {"A;;size=2;;size=3", "size", "3"},       // the later one counts
        {"A;;size=2.5mm", "size", "2.5"},         // a decimal prefix
        {"A;;size=abc", "size", "0"},             // no number gives 0
        {"A;;size=-3", "size", "0"},              // never negative
        {"A;;size=nan", "size", "0"},
        {"A;;size=1e30", "size", "1"},            // decimal: the exponent is not read
        {"A;;size=99999999", "size", "100000"},   // bounded
        {"A;;Size=2", "size", "1"},               // names are compared exactly
        {"A;;ctrlKey=1", "ctrlKey", "1"},
        {"A;;ctrlKey=0", "ctrlKey", "0"},
        {"A;;keyHeight=2", "keyHeight", "2"},
        {"A;;fontSize=30", "fontSize", "30"},
        {"A;;shiftFontSize=12.7", "shiftFontSize", "12"},  // an integer
        {"A;;hideKey=2", "hideKey", "1"},
        {"A;;label=Tab", "label", "Tab"},
        {"A;;label=Tab", "keyString", "A"},
        {"A;;labelX=Tab", "label", "A"},          // "label" must match exactly
        {"A;;label=x=y", "label", "x=y"},
        {"A;;shiftTo=num", "shiftTo", "num"},
        {"A;;shiftTo=num", "shiftLock", "0"},
        {"A;;shiftLock=caps", "shiftLock", "1"},
        {"A;;shiftLock=caps", "shiftTo", "caps"},
        {"A;;shiftId=x", "shiftId", "x"},
        {"A;;shiftLabel=!", "shiftLabel", "!"},
        {"A;;shiftLabel=\\101", "shiftLabel", "A"},
        {"A;;shiftLabelX=!", "shiftLabel", ""},   // "shiftLabel" must match exactly
        {"A;;shiftLabelPosition=2", "shiftLabelPosition", "2"},
        {"A;;shiftLabelPosition=2", "shiftLabel", ""},
        {"A;;labelPosition=8", "labelPosition", "8"},
        {"A;;labelPosition=12", "labelPosition", "9"},   // LABEL_INVALID
        {"A;;labelPosition=-1", "labelPosition", "9"},
        {"A;;keyString=\\e[A", "keyString", "\x1b[A"},
        {"A;;keyString=\\e[A", "label", "A"},
        {"A;;blank=1", "blank", "1"},
        {"A;;capsKey=1", "capsKey", "1"},
        {"A;;keyChar=65", "keyChar", "65"},
        {"A;;keyChar=128512", "keyChar", "128512"},  // above U+FFFF, kept whole
        {"A;;keyChar=55296", "keyChar", "0"},        // a surrogate is no character
        {"A;;keyChar=1114112", "keyChar", "0"},
        {"A;;keyChar=-1", "keyChar", "0"},
        {"A;;unknown=1", "size", "1"},
        {"A;;;;size=2", "size", "2"},             // an empty piece is ignored
        {"A;size=2", "label", "A;size=2"},        // pieces are cut at ";;" only
    };
    KelKeyboardFile f;
    // One model serves every case: each KelKey copies the model's settings when constructed and
    // receives it only as const.
    KelKeyboardModel m(f, "t");
    for (const OptionCase& c : cases) {
        KelKey k(m, c.text);
        EXPECT_EQ(field(k, c.field), c.value) << c.text << " -> " << c.field;
    }
}

TEST(KelKeyboardKeyOptions, LabelPointSizesAreAtLeastOne)
{
    // The point size is fontSize / 20 x 10, so the default 20 gives 10 and 30 gives 15. Anything
    // smaller is raised to 1: fontSize 1 would give 0.5, and -5 is clamped to 0 first.
    const std::pair<std::string, int> cases[] = {
        {"A", 10}, {"A;;fontSize=30", 15}, {"A;;fontSize=0", 1}, {"A;;fontSize=1", 1}, {"A;;fontSize=-5", 1},
    };
    KelKeyboardFile f;
    KelKeyboardModel m(f, "t");
    for (const auto& [text, points] : cases)
        EXPECT_EQ(KelKey(m, text).labelPointSize(), points) << text;
    // The default shiftFontSize of 10 gives 5 points.
    EXPECT_EQ(KelKey(m, "A").shiftLabelPointSize(), 5);
    EXPECT_EQ(KelKey(m, "A;;shiftFontSize=0").shiftLabelPointSize(), 1);
}

// ---- settings lines ----

struct SettingCase {
    std::string text;
    int result;
    // Each case checks a different field, so it carries its own predicate over the parsed file.
    std::function<bool(const KelKeyboardFile&)> check;
    const char* what;
};

TEST(KelKeyboardSettings, ParseOption)
{
    // parseOption takes a setting line without its leading "-". It returns -1 only when the name
    // has no value (none, or only spaces). Unknown or miscased names return 0 and change nothing,
    // and unlike key options, setting names never match by prefix. keyboardHeight is clamped into
    // [0, KEL_KEYBOARD_HEIGHT_MAX], an unknown justification falls back to centre, and a label
    // position of 99 becomes LABEL_INVALID.
    const SettingCase cases[] = {
        {"spacing 2", 0, [](auto& f) { return f.spacing == 2; }, "spacing"},
        {"spacing    2.5x", 0, [](auto& f) { return f.spacing == 2.5f; }, "several spaces, decimal prefix"},
        {"spacing", -1, [](auto& f) { return f.spacing == 0; }, "no value"},
        {"spacing   ", -1, [](auto& f) { return f.spacing == 0; }, "only spaces"},
        {"margin 10", 0, [](auto& f) { return f.margin == 10; }, "margin"},
        {"margin -10", 0, [](auto& f) { return f.margin == 0; }, "negative margin"},
        {"keyHeight 1.5", 0, [](auto& f) { return f.keyHeight == 1.5f; }, "keyHeight"},
        {"fontSize 30", 0, [](auto& f) { return f.fontSize == 30; }, "fontSize"},
        {"fontSize abc", 0, [](auto& f) { return f.fontSize == 0; }, "no number gives 0"},
        {"shiftFontSize 12.5", 0, [](auto& f) { return f.shiftFontSize == 12.5f; }, "shiftFontSize decimal"},
        {"labelPosition 3", 0, [](auto& f) { return f.labelPosition == LABEL_MIDDLE_LEFT; }, "labelPosition"},
        {"labelPosition 99", 0, [](auto& f) { return f.labelPosition == LABEL_INVALID; }, "labelPosition out of range"},
        {"shiftLabelPosition 8", 0, [](auto& f) { return f.shiftLabelPosition == LABEL_BOTTOM_RIGHT; }, "shiftLabelPosition"},
        {"lineJustification 2", 0, [](auto& f) { return f.lineJustification == LINE_JUSTIFY_RIGHT; }, "right"},
        {"lineJustification 1", 0, [](auto& f) { return f.lineJustification == LINE_JUSTIFY_LEFT; }, "left"},
        {"lineJustification 7", 0, [](auto& f) { return f.lineJustification == LINE_JUSTIFY_CENTER; }, "unknown: centre"},
        {"keyboardHeight 120", 0, [](auto& f) { return f.keyboardHeight == 120; }, "keyboardHeight"},
        {"keyboardHeight -5", 0, [](auto& f) { return f.keyboardHeight == 0; }, "negative height"},
        {"keyboardHeight 99999999999", 0, [](auto& f) { return f.keyboardHeight == KEL_KEYBOARD_HEIGHT_MAX; }, "huge height"},
        {"Spacing 2", 0, [](auto& f) { return f.spacing == 0; }, "names compared exactly"},
        {"spacingX 2", 0, [](auto& f) { return f.spacing == 0; }, "no prefix match for settings"},
        {"bogus 3", 0, [](auto& f) { return f.spacing == 0 && f.margin == 0; }, "unknown name"},
    };
    for (const SettingCase& c : cases) {
        // A fresh file per case makes the defaults (spacing 0, margin 0) the baseline for every
        // check.
        KelKeyboardFile f;
        EXPECT_EQ(f.parseOption(c.text), c.result) << c.what;
        EXPECT_TRUE(c.check(f)) << c.what;
    }
}

TEST(KelKeyboardSettings, ApplyToWhatFollowsThem)
{
    KelKeyboardFile f;
    // The first fontSize comes before any layout, so "one" and its first keys copy 25. The second
    // fontSize, read while "one" is current, reaches "one", the later keys and then "two" when it
    // is created. keyboardHeight, read after "+two", fixes only two's height.
    f.parseText("-fontSize 25\n"
                "+one\n"
                "ab\n"
                "-fontSize 30\n"
                "cd\n"
                "+two\n"
                "e\n"
                "-keyboardHeight 150\n");
    const KelKeyboardModel* one = f.getKeyboard("one");
    const KelKeyboardModel* two = f.getKeyboard("two");
    ASSERT_TRUE(one && two);
    EXPECT_FLOAT_EQ(keyAt(*one, 0, 0).fontSize, 25);  // keys keep what they copied
    EXPECT_FLOAT_EQ(keyAt(*one, 1, 0).fontSize, 30);  // keys read after the setting
    EXPECT_FLOAT_EQ(one->fontSize, 30);               // the current layout takes it again
    EXPECT_FLOAT_EQ(keyAt(*two, 0, 0).fontSize, 30);
    // calculateHeight true means the height is derived from the width. A fixed keyboardHeight
    // clears it.
    EXPECT_TRUE(one->calculateHeight);                // set after "one" stopped being current
    EXPECT_EQ(one->keyboardHeight, 0);
    EXPECT_FALSE(two->calculateHeight);
    EXPECT_EQ(two->keyboardHeight, 150);
}

// ---- the file ----

TEST(KelKeyboardFileText, LinesAndLayouts)
{
    KelKeyboardFile f;
    // Lines before the first "+" are dropped, and "#" lines and empty lines add nothing. CR LF
    // ends are stripped, and a line starting with CR adds no keys to b. A second "+a" replaces the
    // first layout named a, and the last line counts even without a line end.
    f.parseText("ignored before any layout\n"
                "# comment\n"
                "\n"
                "+b\r\n"
                "xy\r\n"
                "\r\n"
                "\rcomment line\n"
                "+a\n"
                "first\n"
                "+a\n"
                "[later]\n"
                "+c\n"
                "uvw");  // no line end
    std::vector<std::string> names;
    // Layouts come back sorted by name, not in file order, so b, a, c reads as a, b, c.
    for (const auto& [name, model] : f.getKeyboards())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    const KelKeyboardModel* a = f.getKeyboard("a");
    const KelKeyboardModel* b = f.getKeyboard("b");
    const KelKeyboardModel* c = f.getKeyboard("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->name(), "a");
    ASSERT_EQ(a->keyboardLines().size(), 1u);  // a layout named twice: the later one
    EXPECT_EQ(keyAt(*a, 0, 0).getLabel(), "later");
    ASSERT_EQ(b->keyboardLines().size(), 1u);  // CR LF ends make no CR key
    EXPECT_EQ(b->keyboardLines()[0].size(), 2u);
    ASSERT_EQ(c->keyboardLines().size(), 1u);  // an unterminated last line keeps all of it
    EXPECT_EQ(c->keyboardLines()[0].size(), 3u);
    EXPECT_EQ(f.getKeyboard("missing"), nullptr);
    // The CR is stripped from the "+b" line too, so no layout keeps it in its name.
    EXPECT_EQ(f.getKeyboard("b\r"), nullptr);
}

TEST(KelKeyboardFileText, LongLinesKeepTheirData)
{
    // A 5000-key line and a 3000-character label come through whole, showing that no line or label
    // length cap cuts them.
    KelKeyboardFile f = layoutFile(std::string(5000, 'k') + "\n[" + std::string(3000, 'L') + "]\n");
    const KelKeyboardModel* m = f.getKeyboard("main");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->keyboardLines().size(), 2u);
    EXPECT_EQ(m->keyboardLines()[0].size(), 5000u);
    EXPECT_EQ(keyAt(*m, 1, 0).getLabel().size(), 3000u);
}

TEST(KelKeyboardFileText, ParseFile)
{
    char dir[] = "/tmp/kestrel-osk-XXXXXX";
    // mkdtemp makes a fresh private directory, and the file and directory are removed at the end.
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/vrn.kskeyboard";
    std::ofstream(path) << "+default\nqwerty\n";

    // Constructing with a path parses that file straight away.
    KelKeyboardFile f(path);
    ASSERT_NE(f.getKeyboard("default"), nullptr);
    EXPECT_EQ(f.getKeyboard("default")->keyboardLines()[0].size(), 6u);

    KelKeyboardFile missing;
    // A missing file and a directory both give -1 and leave the file with no layouts.
    EXPECT_EQ(missing.parseFile(std::string(dir) + "/none"), -1);
    EXPECT_TRUE(missing.getKeyboards().empty());
    EXPECT_EQ(missing.getKeyboard("default"), nullptr);
    KelKeyboardFile directory;
    EXPECT_EQ(directory.parseFile(dir), -1);
    EXPECT_TRUE(directory.getKeyboards().empty());

    unlink(path.c_str());
    rmdir(dir);
}

// ---- layout ----

struct KeyBox {
    // The expected box of one key, chosen by line and key index, in pixels.
    size_t line, key;
    float x, y, width, height;
};

struct LayoutCase {
    const char* what;
    std::string settings;  // setting lines before the layout
    std::string lines;     // its key lines
    // The view size passed to layout. A height of 0 lets the height be computed.
    int width, height;
    int keyboardHeight;    // after layout
    std::vector<KeyBox> boxes;
};

// Ten keys and eight keys on a line; together they form two lines of different widths to test
// justification.
const std::string kTen = "0123456789\n";
const std::string kEight = "abcdefgh\n";
const std::string kMarginSpacing = "-margin 10\n-spacing 2\n";

TEST(KelKeyboardLayout, PlacesKeys)
{
    // Horizontal placement traced for the centred case: ten keys of 96 with nine gaps of 2 take
    // 978 of the 980 pixels inside the margins, so the line starts at 10 + (980 - 978) / 2 = 11
    // and each next key is 98 further on. Eight keys take 782, giving 10 + 99 = 109. Right
    // justification instead ends at 1000 - 10, so it starts at 12. In "key sizes" the second line
    // of 2 units x 100 is centred at (250 - 200) / 2 = 25. The height is 300 because each line's
    // first key sets its height: 1 + 2 units.
    const LayoutCase cases[] = {
        // keySize = (1000 - 20 - 9 x 2) / 10 = 96.2, rounded to 96; height
        // = 96 x 2 + 20 + 2. Each line is centred in the width less margins.
        {"centred, computed height", kMarginSpacing, kTen + kEight, 1000, 0, 214,
         {{0, 0, 11, 10, 96, 96}, {0, 1, 109, 10, 96, 96}, {0, 9, 893, 10, 96, 96},
          {1, 0, 109, 108, 96, 96}, {1, 7, 795, 108, 96, 96}}},
        {"left", kMarginSpacing + "-lineJustification 1\n", kTen + kEight, 1000, 0, 214,
         {{0, 0, 10, 10, 96, 96}, {1, 0, 10, 108, 96, 96}, {1, 7, 696, 108, 96, 96}}},
        // The right end of a line is the width less the margin.
        {"right", kMarginSpacing + "-lineJustification 2\n", kTen + kEight, 1000, 0, 214,
         {{0, 0, 12, 10, 96, 96}, {1, 0, 208, 108, 96, 96}, {1, 7, 894, 108, 96, 96}}},
        // A fixed height of 150 shrinks the keys until 20 + 2 x 2 + 2k
        // fits: 63; the two lines are centred vertically at (150 - 128) / 2.
        {"fixed height", kMarginSpacing + "-keyboardHeight 150\n", kTen + kEight, 1000, 150, 150,
         {{0, 0, 176, 11, 63, 63}, {1, 0, 241, 76, 63, 63}}},
        {"fixed height that fits", kMarginSpacing + "-keyboardHeight 400\n", kTen + kEight, 1000, 400, 400,
         {{0, 0, 11, 103, 96, 96}, {1, 0, 109, 201, 96, 96}}},
        // The largest whole key size that fits, down to the pixel.
        {"fixed height fitting exactly", "-keyboardHeight 1\n", "ab\n", 200, 100, 100, {{0, 0, 0, 0, 100, 100}}},
        {"fixed height a pixel short", "-keyboardHeight 1\n", "ab\n", 200, 99, 99, {{0, 0, 1, 0, 99, 99}}},
        // Wider and taller keys.
        {"key sizes", "", "[Tab;;size=1.5]q\n[Shift;;keyHeight=2]z\n", 250, 0, 300,
         {{0, 0, 0, 0, 150, 100}, {0, 1, 150, 0, 100, 100}, {1, 0, 25, 100, 100, 200}, {1, 1, 125, 100, 100, 100}}},
        {"layout keyHeight", "-keyHeight 0.5\n", "ab\n", 200, 0, 50,
         {{0, 0, 0, 0, 100, 50}, {0, 1, 100, 0, 100, 50}}},
        {"blank keys take room", "", "a[;;blank=1]b\n", 300, 0, 100,
         {{0, 1, 100, 0, 100, 100}, {0, 2, 200, 0, 100, 100}}},
        // A computed height is never below 20.
        {"tiny view", "", "ab\n", 10, 0, 20, {{0, 0, 0, 0, 5, 5}}},
        // Guards: keys never shrink below a pixel, no division by zero.
        {"narrower than the margins", "-margin 50\n", "ab\n", 10, 0, 101, {{0, 0, 4, 50, 1, 1}}},
        {"keys of no width", "", "[a;;size=0][b;;size=0]\n", 100, 0, 20, {{0, 0, 50, 0, 1, 1}}},
        {"zero height", "-keyboardHeight 50\n", "ab\ncd\n", 100, 0, 0, {{0, 0, 49, -1, 1, 1}}},
        {"keys of no height in a fixed height", "-keyboardHeight 50\n-keyHeight 0\n", "ab\n", 100, 10, 10,
         {{0, 0, 0, 5, 50, 1}}},
    };
    // Each case is parsed afresh from its settings and lines. Only the listed keys are compared,
    // after checking that layout succeeded and recorded the view width.
    for (const LayoutCase& c : cases) {
        KelKeyboardFile f;
        f.parseText(c.settings + "+main\n" + c.lines);
        KelKeyboardModel* m = f.getKeyboard("main");
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->layout(c.width, c.height), 0) << c.what;
        EXPECT_EQ(m->height(), c.keyboardHeight) << c.what;
        EXPECT_EQ(m->keyboardWidth, c.width) << c.what;
        for (const KeyBox& b : c.boxes) {
            const KelKey& k = keyAt(*m, b.line, b.key);
            std::string at = std::string(c.what) + " key " + std::to_string(b.line) + "," + std::to_string(b.key);
            EXPECT_FLOAT_EQ(k.x(), b.x) << at;
            EXPECT_FLOAT_EQ(k.y(), b.y) << at;
            EXPECT_FLOAT_EQ(k.width(), b.width) << at;
            EXPECT_FLOAT_EQ(k.height(), b.height) << at;
        }
    }
}

TEST(KelKeyboardLayout, MinusOneKeepsTheLastSize)
{
    // With no margin or spacing, ten keys share the width exactly: 500 gives 50 per key.
    KelKeyboardFile f = layoutFile(kTen);
    KelKeyboardModel* m = f.getKeyboard("main");
    ASSERT_EQ(m->layout(500, 0), 0);
    float width = keyAt(*m, 0, 0).width();
    // Passing -1 for both sizes lays out again at the last width, 500, so key sizes stay put. A
    // later 1000 doubles them.
    ASSERT_EQ(m->layout(-1, -1), 0);
    EXPECT_EQ(m->keyboardWidth, 500);
    EXPECT_FLOAT_EQ(keyAt(*m, 0, 0).width(), width);
    ASSERT_EQ(m->layout(1000, 0), 0);
    EXPECT_FLOAT_EQ(keyAt(*m, 0, 0).width(), 2 * width);
}

TEST(KelKeyboardLayout, LineMeasures)
{
    // lineSize sums key widths in units: 2, 2.5 and 1.5 + 1 = 2.5. maxLineSize gives the index of
    // the widest line, and the first of equals wins, hence 1. totalKeyHeight adds the keyHeight of
    // each line's first key: 1 + 1 + 3 = 5.
    KelKeyboardFile f = layoutFile("ab\n[x;;size=2.5]\n[y;;size=1.5;;keyHeight=3]c\n");
    const KelKeyboardModel* m = f.getKeyboard("main");
    ASSERT_EQ(m->keyboardLines().size(), 3u);
    EXPECT_FLOAT_EQ(m->lineSize(m->keyboardLines()[0]), 2);
    EXPECT_FLOAT_EQ(m->lineSize(m->keyboardLines()[1]), 2.5f);
    EXPECT_EQ(m->maxLineSize(), 1);
    EXPECT_FLOAT_EQ(m->totalKeyHeight(), 5);  // the first key of each line counts
    KelKeyboardFile ties = layoutFile("ab\ncd\n");
    EXPECT_EQ(ties.getKeyboard("main")->maxLineSize(), 0);  // the first of equal ones
}

TEST(KelKeyboardLayout, NoKeysIsAnErrorNotACrash)
{
    // The comment and the unclosed bracket leave a layout with no lines. maxLineSize then gives
    // -1, layout fails with -1, and the height stays at the minimum of 20.
    KelKeyboardFile f = layoutFile("# nothing\n[unclosed\n");
    KelKeyboardModel* m = f.getKeyboard("main");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->maxLineSize(), -1);
    EXPECT_EQ(m->layout(800, 0), -1);
    EXPECT_EQ(m->height(), KEL_KEYBOARD_HEIGHT_MIN);
}

TEST(KelKeyboardLayout, HugeValuesStayFinite)
{
    KelKeyboardFile f;
    // Spacing, margin, size and keyHeight are clamped to 100000 when read, and 200 keys share one
    // line. The loop lays this out in tiny, large, zero and negative views and requires every key
    // to keep a finite position and at least one pixel each way.
    f.parseText("-spacing 99999999\n-margin 99999999\n-keyboardHeight 5\n+main\n"
                "[a;;size=99999999;;keyHeight=99999999]b\n" + std::string(200, 'c') + "\n");
    KelKeyboardModel* m = f.getKeyboard("main");
    for (auto [w, h] : {std::pair{1, 1}, {100000, 100000}, {0, 0}, {-5, -5}}) {
        m->layout(w, h);
        for (const KelKeyboardLine& line : m->keyboardLines())
            for (const auto& k : line) {
                EXPECT_TRUE(std::isfinite(k->x()) && std::isfinite(k->y()));
                EXPECT_GE(k->width(), 1);
                EXPECT_GE(k->height(), 1);
            }
    }
}

TEST(KelKeyboardLayout, TracesOnTheKeyboardMask)
{
    char name[] = "/tmp/kestrel-osk-trace-XXXXXX";
    // mkstemp reserves a unique name; the file is closed and removed so the trace output creates
    // it itself.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(name);  // the trace file is created afresh
    TE_Trace_SetOutputFile(name);
    unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    unsigned oldMask = TE_Trace_SetMask(TRACE_KEYBOARD);
    KelKeyboardFile f = layoutFile("-spacing 2\nab\n");
    f.getKeyboard("main")->layout(400, 0);
    // Tracing is routed back and the old route and mask restored before the file is read, so later
    // tests are not traced into it.
    TE_Trace_SetOutputFile(nullptr);
    TE_Trace_SetRoute(oldRoute);
    TE_Trace_SetMask(oldMask);
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(name);
    // The trace names the layout and the view size, and prints the spacing with two decimals.
    EXPECT_NE(text.find("laying out keyboard main in 400 x 0 sized view\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  spacing = 2.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("keyboardHeight is now"), std::string::npos) << text;
}

// ---- damaged files ----

TEST(KelKeyboardDamaged, ReadAndLaidOutWithoutHarm)
{
    // Damaged inputs: empty text, a nameless layout, unclosed and nested brackets, trailing
    // backslashes, empty and valueless option pieces, an oversized keyChar, embedded NUL bytes
    // (kept by the explicit length), truncated UTF-8, setting lines without name or value, zero
    // key height under a fixed height, a huge negative justification, and CR-only line ends.
    const std::string cases[] = {
        "",
        "+",
        "+\n[",
        "+x\n[[[[",
        "+x\n\\\\\\\n[\\",
        "+x\n[;;;;;;=;;==;;size=;;keyChar=99999999999999999999]\n",
        std::string("+x\n\0\0\0\n[\0]\n", 12),
        "+x\n\xff\xfe\xc3\n\xf0\x9f\n\xe2",
        "-\n--\n- \n-spacing\n-spacing \n+x\na",
        "+x\n-keyboardHeight 1\n-keyHeight 0\nab\ncd\n",
        "+x\n-lineJustification -99999999999999\nab\n",
        "\r\r\r\n\n\n+\r\r\nab\r",
    };
    for (const std::string& text : cases) {
        KelKeyboardFile f;
        f.parseText(text);
        for (const auto& [name, model] : f.getKeyboards()) {
            // Each layout is tried at zero, one-pixel, normal and -1 (keep the last size) views.
            // Each result must be 0 or -1.
            for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {640, 200}, {-1, -1}}) {
                int r = model->layout(w, h);
                EXPECT_TRUE(r == 0 || r == -1);
                for (const KelKeyboardLine& line : model->keyboardLines()) {
                    // A stored line is never empty, so front() and back() on it are valid.
                    ASSERT_FALSE(line.empty());
                    for (const auto& k : line) {
                        EXPECT_GE(k->width(), 1);
                        EXPECT_GE(k->height(), 1);
                        // Called only for effect: decoding the labels and key strings of damaged
                        // keys must not fault.
                        k->getLabel();
                        k->getKeyString();
                    }
                }
            }
        }
    }
}

} // namespace
