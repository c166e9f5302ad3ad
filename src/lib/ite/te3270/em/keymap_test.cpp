// The key map language: what the built-in map binds, how sequences share
// the tree, the conflict rules, the quoting, entry selection, and that every
// malformed text gives a located error instead of a crash.
#include "keymap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// The key table the tests parse against: a 3270 keyboard's keys, but not
// flinp, synch, reshow, xoff, xon or escape, which the generic map names.
const char* const kKeys[] = {
    "CLEAR", "ENTER", "DELETE", "EEOF", "TAB", "BTAB", "NL", "LEFT", "RIGHT", "UP", "DOWN", "EINP",
    "RESET", "FERASE", "FM", "INSRT", "PA1", "PA2", "PA3", "PFK1", "PFK2", "PFK3", "PFK4", "PFK5",
    "PFK6", "PFK7", "PFK8", "PFK9", "PFK10", "PFK11", "PFK12", "PFK13", "PFK14", "PFK15", "PFK16",
    "PFK17", "PFK18", "PFK19", "PFK20", "PFK21", "PFK22", "PFK23", "PFK24",
};

// Searches kKeys in order, ignoring case, so an index is a position in the array: "ENTER" gives 1,
// "PFK1" 19 and "PFK24" 42. The six names the generic map binds outside this table give -1.
int TestLookup(const char* name)
{
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (strcasecmp(name, kKeys[i]) == 0)
            return static_cast<int>(i);
    return -1;
}

// Key table index of a name, -1 for the names the table lacks.
int Key(const char* name)
{
    // A null name, as the unbound rows of kGeneric carry, gives -1, the result the parser stores
    // for a name the table lacks.
    return name ? TestLookup(name) : -1;
}

// A parsed map, freed when the test is done with it.
struct Map {
    std::string error;   // first: the parser writes it while `root` is made
    te3270state* root;
    Map(const std::string& text, const char* entry, KeyNameLookup lookup = TestLookup)
        : root(InitKeyTermCapControl(text.c_str(), entry, lookup, &error))
    {
    }
    // The tree is freed only here, and copying is deleted, so two Maps never free the same tree.
    ~Map() { CleanUpMapping(root); }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
};

// Every complete sequence of a tree with its result, checking on the way
// what the keyboard relies on: a node has children exactly when its result
// is -2, and no byte appears twice at one level.
std::map<std::string, int> Bindings(const te3270state* root)
{
    std::map<std::string, int> out;
    // An explicit stack of levels, each paired with the bytes that lead to it, is used instead of
    // recursion. A node with children is pushed with its extended prefix, and a leaf is recorded.
    std::vector<std::pair<const te3270state*, std::string>> todo{{root, std::string()}};
    while (!todo.empty()) {
        // The pair is copied out before pop_back, so prefix stays valid after the element is gone.
        auto [level, prefix] = todo.back();
        todo.pop_back();
        // A repeated byte is only a fault within one level, so the marks start over for each
        // level.
        bool seen[256] = {};
        for (const te3270state* n = level; n; n = n->next) {
            EXPECT_TRUE(n->match >= 0 && n->match <= 255) << n->match;
            // Masking keeps the index inside seen even when the range check above has failed.
            EXPECT_FALSE(seen[n->match & 255]) << "byte twice at one level: " << n->match;
            seen[n->match & 255] = true;
            std::string seq = prefix + static_cast<char>(n->match);
            // A leaf with result -2, or a node with children and another result, trips this check.
            // The first is then recorded with -2; the second is descended into but not recorded.
            EXPECT_EQ(n->result == -2, n->address != nullptr) << "result " << n->result;
            if (n->address)
                todo.push_back({n->address, seq});
            else
                out[seq] = n->result;
        }
    }
    return out;
}

int LevelSize(const te3270state* level)
{
    int n = 0;
    // Follows next to the end of one level; a null level counts 0.
    for (; level; level = level->next)
        n++;
    return n;
}

// The node a whole sequence leads to, or null.
const te3270state* Walk(const te3270state* root, const std::string& seq)
{
    const te3270state* level = root;
    // Starts null, so an empty sequence leads to no node.
    const te3270state* node = nullptr;
    for (unsigned char c : seq) {
        node = KeyMapFind(level, c);
        if (!node)
            return nullptr;
        // Going past a leaf makes level null, and KeyMapFind on a null level gives null. A
        // sequence longer than any binding therefore fails at its next byte.
        level = node->address;
    }
    return node;
}

// The tests' key maps put each definition on a line of its own so errors
// can be located; this wraps them into an entry named "t".
std::string Entry(const std::string& body)
{
    return "t {\n" + body + "}\n";
}

// ---------------------------------------------------------------- generic

struct GenericCase {
    const char* bytes;
    const char* key;   // null: a name the key table lacks, bound to -1
};

// Every binding of the built-in map, 50 in all: 16 single bytes that name keys, the ESC sequences
// for insrt and the 24 PF keys, three sequences after ^P, and six single bytes whose names are not
// in kKeys.
const GenericCase kGeneric[] = {
    {"\x1A", "clear"}, {"\x0D", "enter"}, {"\x04", "delete"}, {"\x7F", "delete"}, {"\x05", "eeof"},
    {"\x09", "tab"}, {"\x02", "btab"}, {"\x0E", "nl"}, {"\x08", "left"}, {"\x0C", "right"}, {"\x0B", "up"},
    {"\x0A", "down"}, {"\x17", "einp"}, {"\x14", "reset"}, {"\x15", "ferase"}, {"\x19", "fm"},
    {"\x1B ", "insrt"}, {"\x10" "1", "pa1"}, {"\x10" "2", "pa2"}, {"\x10" "3", "pa3"},
    {"\x1B" "1", "pfk1"}, {"\x1B" "2", "pfk2"}, {"\x1B" "3", "pfk3"}, {"\x1B" "4", "pfk4"},
    {"\x1B" "5", "pfk5"}, {"\x1B" "6", "pfk6"}, {"\x1B" "7", "pfk7"}, {"\x1B" "8", "pfk8"},
    {"\x1B" "9", "pfk9"}, {"\x1B" "0", "pfk10"}, {"\x1B-", "pfk11"}, {"\x1B=", "pfk12"},
    {"\x1B!", "pfk13"}, {"\x1B@", "pfk14"}, {"\x1B#", "pfk15"}, {"\x1B$", "pfk16"},
    {"\x1B%", "pfk17"}, {"\x1B^", "pfk18"}, {"\x1B&", "pfk19"}, {"\x1B*", "pfk20"},
    {"\x1B(", "pfk21"}, {"\x1B)", "pfk22"}, {"\x1B_", "pfk23"}, {"\x1B+", "pfk24"},
    // flinp, synch, reshow, xoff, xon, escape
    {"\x18", nullptr}, {"\x12", nullptr}, {"\x16", nullptr}, {"\x13", nullptr}, {"\x11", nullptr},
    {"\x03", nullptr},
};

TEST(KeyMapGeneric, BindsExactlyTheTable)
{
    Map m(kGenericKeyMap, "generic");
    ASSERT_EQ(m.error, "");
    std::map<std::string, int> want;
    // Each row must lead to a leaf with its expected index. want collects the rows, so the
    // comparison below also proves that nothing else is bound.
    for (const GenericCase& c : kGeneric) {
        const te3270state* n = Walk(m.root, c.bytes);
        ASSERT_NE(n, nullptr) << (c.key ? c.key : "(unbound)");
        EXPECT_EQ(n->result, Key(c.key)) << (c.key ? c.key : "(unbound)");
        EXPECT_EQ(n->address, nullptr);
        want[c.bytes] = Key(c.key);
    }
    // Nothing else is bound.
    EXPECT_EQ(Bindings(m.root), want);
}

TEST(KeyMapGeneric, EntryNameIgnoresCase)
{
    Map m(kGenericKeyMap, "GeNeRiC");
    EXPECT_EQ(m.error, "");
    // A different case of the entry name must build the same 50 bindings.
    EXPECT_EQ(Bindings(m.root).size(), sizeof kGeneric / sizeof kGeneric[0]);
}

TEST(KeyMapGeneric, SequencesShareTheirPrefix)
{
    Map m(kGenericKeyMap, "generic");
    ASSERT_NE(m.root, nullptr);
    int escs = 0;
    // ESC starts 25 sequences, yet the root level holds one ESC node. Sequences with a common
    // first byte share one node whose children hold the rest.
    for (const te3270state* n = m.root; n; n = n->next)
        escs += n->match == 0x1B;
    EXPECT_EQ(escs, 1);
    const te3270state* esc = KeyMapFind(m.root, 0x1B);
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->result, -2);
    EXPECT_EQ(LevelSize(esc->address), 25);   // insrt and 24 PF keys
    const te3270state* pa = KeyMapFind(m.root, 0x10);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(LevelSize(pa->address), 3);
    // 22 single-byte sequences, ESC and ^P.
    EXPECT_EQ(LevelSize(m.root), 24);
}

TEST(KeyMapTree, NewBytesGoFirstAtTheirLevel)
{
    // Each new byte is put at the head of its level. ^a, then ^b, then ^c go in, so the root reads
    // ^c, ^b, ^a, and under ^c, '2' comes before '1'.
    Map m(Entry("enter = '^a';\nclear = '^b';\npfk1 = '^c1';\npfk2 = '^c2';\n"), "t");
    ASSERT_EQ(m.error, "");
    ASSERT_NE(m.root, nullptr);
    EXPECT_EQ(m.root->match, 0x03);
    EXPECT_EQ(m.root->next->match, 0x02);
    EXPECT_EQ(m.root->next->next->match, 0x01);
    EXPECT_EQ(m.root->next->next->next, nullptr);
    EXPECT_EQ(m.root->address->match, '2');
    EXPECT_EQ(m.root->address->next->match, '1');
}

TEST(KeyMapTree, FindOnAnEmptyLevel)
{
    // A null level and a null tree are both accepted.
    EXPECT_EQ(KeyMapFind(nullptr, 0x1B), nullptr);
    CleanUpMapping(nullptr);
}

// ---------------------------------------------------------------- quoting

struct EscapeCase {
    const char* input;   // as written in the map
    std::string bytes;   // the sequence it stands for
};

// Each input goes after "enter = " in a one-definition entry and must bind exactly its bytes. "^"
// ignores case ('^a' and '^A' are both 0x01), "#" inside quotes is no comment, an empty piece adds
// nothing, and bytes above 0x7E count as non-printable, so they may start a sequence.
const EscapeCase kEscapes[] = {
    {"'\\E'", "\x1B"},
    {"'\\e'", "\x1B"},
    {"'\\n'", "\n"},
    {"'\\r'", "\r"},
    {"'\\t'", "\t"},
    {"'\\Ex'", "\x1Bx"},
    {"'\\E\\\\'", "\x1B\\"},
    {"'\\E\\''", "\x1B'"},
    {"'\\E\\^'", "\x1B^"},
    {"'\\E\\q'", "\x1Bq"},
    {"'\\E#'", "\x1B#"},   // no comment inside quotes
    {"'^a'", "\x01"},
    {"'^A'", "\x01"},
    {"'^?'", "\x7F"},
    {"'^@'", std::string(1, '\0')},
    {"'^['", "\x1B"},
    {"'^\\'", "\x1C"},
    {"'^^'", "\x1E"},
    {"'^_'", "\x1F"},
    {"'^p1'", "\x10" "1"},
    {"'\\E' '1'", "\x1B" "1"},          // pieces are joined
    {"'\\E'\n  '[' 'A'", "\x1B[A"},     // also across lines
    {"'' '\\E'", "\x1B"},                // an empty piece adds nothing
    {"'\xC1\xC2'", "\xC1\xC2"},          // 8-bit bytes are not printable
    {"'\\E '", "\x1B "},
};

TEST(KeyMapQuoting, EscapesGiveTheirBytes)
{
    for (const EscapeCase& c : kEscapes) {
        Map m(Entry(std::string("enter = ") + c.input + ";\n"), "t");
        EXPECT_EQ(m.error, "") << c.input;
        std::map<std::string, int> want{{c.bytes, Key("enter")}};
        EXPECT_EQ(Bindings(m.root), want) << c.input;
    }
}

TEST(KeyMapQuoting, LongestQuotedStringIsAccepted)
{
    // ESC plus 499 x's is 500 bytes, exactly kKeyMapMaxQuoted; one byte more is the 501-byte case
    // refused in kBad.
    std::string s = "'\\E" + std::string(kKeyMapMaxQuoted - 1, 'x') + "'";
    Map m(Entry("enter = " + s + ";\n"), "t");
    EXPECT_EQ(m.error, "");
    const te3270state* n = Walk(m.root, "\x1B" + std::string(kKeyMapMaxQuoted - 1, 'x'));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->result, Key("enter"));
}

TEST(KeyMapQuoting, CommentsAndWhiteSpace)
{
    // A comment may hold quote and brace characters, a line may end in CR LF, "=" and its sequence
    // may sit on different lines, and definitions need no spaces. The "#}" line is a comment, so
    // the entry closes only at the last "}".
    const char* text =
        "# a key map ' with { stray \" characters\n"
        "\t t\t# the name\n"
        "{enter='^m';clear\r\n"
        "  =   # the sequence is on the next line\n"
        "  '^z'\n"
        "  ;   delete = '^d'|'^?' ;# no space needed\n"
        "#}\n"
        "}";
    Map m(text, "t");
    EXPECT_EQ(m.error, "");
    std::map<std::string, int> want{
        {"\x0D", Key("enter")}, {"\x1A", Key("clear")}, {"\x04", Key("delete")}, {"\x7F", Key("delete")}};
    EXPECT_EQ(Bindings(m.root), want);
}

// ---------------------------------------------------------------- conflicts

struct ConflictCase {
    const char* what;
    const char* body;                                 // definitions, one per line
    int errorLine;                                    // 0: no error
    const char* why;                                  // what the message says is wrong
    std::vector<std::pair<std::string, int>> bound;   // all that is bound afterwards
};

// Each body goes through Entry, so errorLine 3 is the second definition. Where a definition fails,
// the one after it is not bound. bound lists the whole tree afterwards: a failing definition
// leaves none of its alternatives, not even those before the conflict, such as '^d' and '\Ex' in
// the ninth case.
const ConflictCase kConflicts[] = {
    {"prefix of an earlier sequence", "pfk1 = '\\E1';\nclear = '\\E';\nenter = '^m';\n", 3, "start of an earlier",
     {{"\x1B" "1", Key("pfk1")}}},
    {"extension of an earlier sequence", "clear = '\\E';\npfk1 = '\\E1';\nenter = '^m';\n", 3, "runs through",
     {{"\x1B", Key("clear")}}},
    {"longer extension", "clear = '\\E';\npfk1 = '\\E[1~';\n", 3, "runs through", {{"\x1B", Key("clear")}}},
    {"rebinding to another key", "clear = '^z';\nenter = '^z';\n", 3, "already bound", {{"\x1A", Key("clear")}}},
    {"rebinding a key to an unknown name", "clear = '^z';\nxon = '^z';\n", 3, "already bound",
     {{"\x1A", Key("clear")}}},
    {"same sequence, same key", "clear = '^z';\nCLEAR = '^z';\nenter = '^m';\n", 0, "",
     {{"\x1A", Key("clear")}, {"\x0D", Key("enter")}}},
    {"same sequence twice in a definition", "clear = '^z' | '^z';\n", 0, "", {{"\x1A", Key("clear")}}},
    {"two unknown names on one sequence", "xon = '^q';\nxoff = '^q';\n", 0, "", {{"\x11", -1}}},
    {"a failing definition binds none of its sequences",
     "clear = '\\E1';\ndelete = '^d' | '\\Ex' | '\\E';\nenter = '^m';\n", 3, "start of an earlier",
     {{"\x1B" "1", Key("clear")}}},
    {"a failing alternative after a shared prefix",
     "pfk1 = '\\E[1';\npfk2 = '\\E[2' | '\\E[23' | '\\E[1';\n", 3, "runs through", {{"\x1B[1", Key("pfk1")}}},
    {"conflict inside one definition", "delete = '^d';\npfk1 = '\\E1' | '\\E12';\n", 3, "runs through",
     {{"\x04", Key("delete")}}},
};

TEST(KeyMapConflicts, FirstFailingDefinitionStopsTheMap)
{
    for (const ConflictCase& c : kConflicts) {
        Map m(Entry(c.body), "t");
        if (c.errorLine) {
            // rfind from position 0 matches only at the start, so this checks that the message
            // begins with "line N: ". The reason is then looked for anywhere in the message.
            EXPECT_EQ(m.error.rfind("line " + std::to_string(c.errorLine) + ": ", 0), 0u)
                << c.what << ": " << m.error;
            EXPECT_NE(m.error.find(c.why), std::string::npos) << c.what << ": " << m.error;
        } else {
            EXPECT_EQ(m.error, "") << c.what;
        }
        std::map<std::string, int> want(c.bound.begin(), c.bound.end());
        EXPECT_EQ(Bindings(m.root), want) << c.what;
    }
}

// ---------------------------------------------------------------- entries

const char kSeveral[] =
    "# three terminals\n"
    "vt100 | xterm | vt220 {\n"
    "    enter = '^m';\n"
    "}\n"
    "ansi.sys {\n"
    "    enter = '^j';\n"
    "    clear = '^z';\n"
    "}\n"
    "generic-2 | xterm {\n"   // a later xterm: the first one wins
    "    enter = '^a';\n"
    "}\n";

struct EntryCase {
    const char* name;
    std::vector<std::pair<std::string, int>> bound;
};

// Matching ignores case ("XTerm"), accepts names with "." and "-", and takes the first entry that
// holds the name. xterm is in the first and third entries, and XTerm gets the first one's '^m'.
TEST(KeyMapEntries, TheNamedEntryIsBuilt)
{
    const EntryCase cases[] = {
        {"vt100", {{"\r", Key("enter")}}},
        {"XTerm", {{"\r", Key("enter")}}},
        {"vt220", {{"\r", Key("enter")}}},
        {"ansi.sys", {{"\n", Key("enter")}, {"\x1A", Key("clear")}}},
        {"generic-2", {{"\x01", Key("enter")}}},
    };
    for (const EntryCase& c : cases) {
        Map m(kSeveral, c.name);
        EXPECT_EQ(m.error, "") << c.name;
        std::map<std::string, int> want(c.bound.begin(), c.bound.end());
        EXPECT_EQ(Bindings(m.root), want) << c.name;
    }
}

TEST(KeyMapEntries, MissingEntryIsAnError)
{
    // A name must match whole. A prefix ("vt", "ansi" of "ansi.sys"), an extension ("vt1000"), the
    // empty name and a key name used inside an entry all find nothing.
    for (const char* name : {"vt", "vt1000", "ansi", "", "enter"}) {
        Map m(kSeveral, name);
        EXPECT_EQ(m.root, nullptr) << name;
        EXPECT_NE(m.error, "") << name;
    }
    // A null text still writes a message over the old contents. A null entry name with a null
    // error pointer just gives null.
    std::string error = "old";
    EXPECT_EQ(InitKeyTermCapControl(nullptr, "t", TestLookup, &error), nullptr);
    EXPECT_NE(error, "");
    EXPECT_EQ(InitKeyTermCapControl(kSeveral, nullptr, TestLookup, nullptr), nullptr);
}

TEST(KeyMapEntries, AnEmptyEntryBindsNothing)
{
    // An entry with no definitions is no error but still gives a null root, so only the error
    // string tells an empty map from a failed one.
    Map m("t { }", "t");
    EXPECT_EQ(m.error, "");
    EXPECT_EQ(m.root, nullptr);
}

TEST(KeyMapEntries, WithoutLookupEveryNameIsUnbound)
{
    // With a null lookup the sequence is still bound, to -1.
    Map m(Entry("enter = '^m';\n"), "t", nullptr);
    EXPECT_EQ(m.error, "");
    std::map<std::string, int> want{{"\r", -1}};
    EXPECT_EQ(Bindings(m.root), want);
}

TEST(KeyMapEntries, ErrorsAfterTheEntryAreNotRead)
{
    // The entry after t has an unterminated quote and no "}", yet no message results, because
    // parsing ends at t's "}".
    Map m("t { enter = '^m'; }\nbroken { enter = 'x'", "t");
    EXPECT_EQ(m.error, "");
    EXPECT_NE(m.root, nullptr);
}

// ---------------------------------------------------------------- errors

struct BadCase {
    const char* what;
    std::string text;
    int line;
    size_t bound = 0;   // sequences bound before the fault
};

const BadCase kBad[] = {
    {"unterminated quote", "t {\n  enter = '^m;\n}\n", 2},
    {"unterminated quote before another", "t {\n  enter = '^m;\n  clear = '^z';\n}\n", 2},
    {"line end inside quotes", "t {\n  enter = '\\E\n'; }", 2},
    {"quote running to the end of the text", "t {\n  enter = '^m", 2},
    {"backslash at the end of the text", "t { enter = '\\", 1},
    {"caret at the end of the text", "t { enter = '^", 1},
    {"caret before a line end", "t {\n enter = '^\nm'; }", 2},
    {"missing '{'", "t\n  enter = '^m'; }", 2},
    {"missing '}'", "t {\n  enter = '^m';\n", 3, 1},
    {"missing '='", "t {\n  enter '^m'; }", 2},
    {"missing ';'", "t {\n  enter = '^m'\n  clear = '^z'; }", 3},
    {"missing ';' before '}'", "t { enter = '^m' }", 1},
    {"missing input", "t {\n  enter = ; }", 2},
    {"missing input after '|'", "t {\n  enter = '^m' | ; }", 2},
    {"name instead of a string", "t {\n  enter = ctrl-m; }", 2},
    {"printable first byte", "t {\n\n  enter = 'm'; }", 3},
    {"printable first byte by escape", "t {\n  enter = '\\\\'; }", 2},
    {"space first", "t {\n  enter = ' \\E'; }", 2},
    {"joined pieces start printable", "t {\n  enter = '' 'a' '\\E'; }", 2},
    {"501-byte string", "t {\n  enter = '\\E" + std::string(kKeyMapMaxQuoted, 'x') + "'; }", 2},
    {"empty input", "t {\n  enter = ''; }", 2},
    {"empty input among others", "t {\n  enter = '^m' | '' ''; }", 2},
    {"garbage byte", "t {\n  enter = '^m';\n  \x01\x02 }", 3, 1},
    {"8-bit garbage", "t {\n\xff\xfe }", 2},
    {"stray quote mark", "t {\n  enter = \"^m\"; }", 2},
    {"nested braces", "t {\n  { enter = '^m'; }\n}", 2},
    {"'{' for a key", "t {\n  enter { '^m' }\n}", 2},
    {"no entry name", "{ enter = '^m'; }", 1},
    {"trailing '|' in the names", "t |\n{ enter = '^m'; }", 2},
    {"'|' first in the names", "| t { enter = '^m'; }", 1},
    {"stray ';'", "t {\n  ; }", 2},
    {"end after the name", "t", 1},
    {"end after '{'", "t {", 1},
    {"end after a key name", "t { enter", 1},
    {"end after '='", "t { enter =", 1},
    {"end after '|'", "t { enter = '^m' |", 1},
    {"'}' after an entry", "a { } }\nt { }", 1},
    {"error in an earlier entry", "a {\n  enter = 'x';\n}\nt { enter = '^m'; }", 2},
    {"garbage before any entry", "\n\n%%%", 3},
};

TEST(KeyMapErrors, MalformedTextsAreLocated)
{
    for (const BadCase& c : kBad) {
        Map m(c.text, "t");
        // Every message starts with its line number and stays on one line.
        EXPECT_EQ(m.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << m.error;
        EXPECT_EQ(m.error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(Bindings(m.root).size(), c.bound) << c.what;
    }
}

TEST(KeyMapErrors, DefinitionsBeforeASyntaxErrorStay)
{
    Map m(Entry("enter = '^m';\nclear = '^z';\ndelete = 'd';\npfk1 = '\\E1';\n"), "t");
    EXPECT_EQ(m.error.rfind("line 4: ", 0), 0u) << m.error;
    std::map<std::string, int> want{{"\r", Key("enter")}, {"\x1A", Key("clear")}};
    EXPECT_EQ(Bindings(m.root), want);
}

TEST(KeyMapErrors, ErrorPointerMayBeNull)
{
    // clear = 'z' fails, yet the tree holding enter comes back, and the message has nowhere to go.
    te3270state* root = InitKeyTermCapControl("t { enter = '^m'; clear = 'z'; }", "t", TestLookup, nullptr);
    EXPECT_NE(root, nullptr);
    CleanUpMapping(root);
}

// ---------------------------------------------------------------- limits

TEST(KeyMapLimits, TreeSizeIsBounded)
{
    // Each definition adds 499 nodes below a shared ^A: the 132nd passes
    // the limit. Its line is 1 + 132 (the entry opens on line 1).
    std::string body;
    for (int i = 0; i < 200; ++i) {
        // Each sequence is ^A, two bytes from i that keep the sequences apart, and
        // kKeyMapMaxQuoted - 3 x's: 1 + 2 + 497 = 500 bytes, the most one quoted string may hold.
        body += "enter = '^a";
        body += static_cast<char>('0' + i / 10);
        body += static_cast<char>('0' + i % 10);
        body += std::string(kKeyMapMaxQuoted - 3, 'x') + "';\n";
    }
    Map m(Entry(body), "t");
    int limitLine = 0;
    int nodes = 1;
    // Counts the definitions whose 499 nodes still fit after the one ^A node: 65535 / 499 rounds
    // down to 131.
    while (nodes + 499 <= kKeyMapMaxNodes) {
        nodes += 499;
        limitLine++;
    }
    // One line for the entry's opening and one to step from the last fitting definition to the
    // failing one. The count before this step is the number of sequences expected to stay bound.
    limitLine += 2;
    EXPECT_EQ(m.error.rfind("line " + std::to_string(limitLine) + ": ", 0), 0u) << m.error;
    EXPECT_EQ(static_cast<int>(Bindings(m.root).size()), limitLine - 2);
}

TEST(KeyMapLimits, DeepSequenceIsFreedWithoutRecursion)
{
    // One sequence of 60,000 bytes: a tree 60,000 levels deep.
    std::string input = "'\\E'";
    // Each piece is a quoted string at the 500-byte limit. Joining 120 of them after ESC makes one
    // sequence far longer than any single string may be.
    std::string piece = " '" + std::string(kKeyMapMaxQuoted, 'y') + "'";
    for (int i = 0; i < 120; ++i)
        input += piece;
    // ~Map frees all 60,001 levels through CleanUpMapping when the test ends.
    Map m(Entry("enter = " + input + ";\n"), "t");
    EXPECT_EQ(m.error, "");
    int depth = 0;
    // Each level holds one node, so following first children from the root counts the depth: ESC
    // plus 120 * 500 bytes.
    for (const te3270state* n = m.root; n; n = n->address)
        depth++;
    EXPECT_EQ(depth, 1 + 120 * kKeyMapMaxQuoted);
}

} // namespace
