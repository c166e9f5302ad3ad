/*
 * Tests the settings dictionary with GoogleTest, mostly through tables of cases. Each case builds
 * a dictionary from literal text with fromText, runs one call and compares the return code and the
 * resulting text from dictText byte for byte. Reading and writing are covered by the DictGet and
 * DictSet tables, followed by tests of line-length and capacity limits, the in-memory file
 * functions, DictCopy, and the file read and save paths in scratch directories. The save tests
 * count the directory's entries afterwards, so a save that succeeds or fails must leave no extra
 * file behind.
 */
#include "dict.h"

#include "settings_testutil.h"
#include "trace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets unique_ptr release a dictionary with DictClose, so a test that stops early at an ASSERT
// still frees its dictionary.
struct DictDeleter {
    void operator()(DICT* d) const { DictClose(d); }
};
using DictPtr = std::unique_ptr<DICT, DictDeleter>;

// maxsize is passed on unchanged; only the capacity tests give a small value such as 40 or 64.
DictPtr fromText(const std::string& text, int maxsize = 0)
{
    return DictPtr(dictFromText(text, maxsize));
}

// The value of `key`, or "<absent>".
std::string get(DICT* d, const char* key, int bufsiz = 1024)
{
    char buf[1024];
    // The return code, not the text, tells an absent key from a stored "<absent>": 0 means absent,
    // because a present key with an empty value returns 1.
    int r = DictGetValue(d, nullptr, key, "<absent>", buf, bufsiz);
    std::string v = buf;
    if (r == 0) {
        // An absent key must still come back as the default cut to bufsiz - 1 characters; for
        // example, bufsiz 4 gives "<ab", and a bufsiz of 0 or less expects "".
        EXPECT_EQ(v, std::string("<absent>").substr(0, bufsiz > 0 ? bufsiz - 1 : 0));
    }
    return v;
}

// --- reading ----------------------------------------------------------------

struct GetCase {
    const char* name;
    const char* text;
    const char* key;
    const char* value;  // null: absent
    // Expected return: the value's length, 1 for an empty value, or 0 when the key is absent.
    int result;
};

// Worked examples: "25   " returns 5 because trailing blanks count; for "k=a{b\nc}d" the "{" is
// dropped, the line end is skipped and reading stops at "}", so "abc" and 3 come back and the "d"
// is lost; "no\rde=h" reads as "node=h" because the CR is dropped.
const GetCase kGetCases[] = {
    {"no_section_is_no_key", "port=23\n", "port", nullptr, 0},
    {"section_opens_keys", "[x]\nport=23\n", "port", "23", 2},
    {"any_section_name", "[(null)]\nport=23\n", "port", "23", 2},
    {"keys_before_section_ignored", "port=1\n[x]\nnode=h\n", "port", nullptr, 0},
    {"key_after_section_seen", "port=1\n[x]\nport=2\n", "port", "2", 1},
    {"case_insensitive", "[x]\nFilename=/a\n", "filename", "/a", 2},
    {"first_match_wins", "[x]\nport=1\nPORT=2\n", "port", "1", 1},
    {"blanks_around_key", "[x]\n \t port \t=  \t23\n", "port", "23", 2},
    {"trailing_blanks_kept", "[x]\nlines=25   \n", "lines", "25   ", 5},
    {"empty_value_returns_1", "[x]\nnode=\n", "node", "", 1},
    {"braced_value", "[x]\nk={abc\ndef}\n", "k", "abcdef", 6},
    {"braced_rest_of_line_dropped", "[x]\nk=a{b\nc}d\ne=1\n", "k", "abc", 3},
    {"brace_mid_value", "[x]\nk=ab{c}\n", "k", "abc", 3},
    {"unclosed_brace_runs_to_end", "[x]\nk={a\nb\n", "k", "ab", 2},
    {"comment_not_key", "[x]\n;port=1\nport=2\n", "port", "2", 1},
    {"no_equals_not_key", "[x]\nport\nport=3\n", "port", "3", 1},
    {"prefix_not_key", "[x]\nportx=1\nport=4\n", "port", "4", 1},
    {"cr_lf_file", "[x]\r\nport=23\r\nnode=h\r\n", "port", "23", 2},
    {"cr_anywhere_dropped", "[x]\nno\rde=h\r\n", "node", "h", 1},
    {"last_line_without_lf", "[x]\nport=23", "port", "23", 2},
    {"empty_buffer", "", "port", nullptr, 0},
    {"equals_in_value", "[x]\nk=a=b\n", "k", "a=b", 3},
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }

class DictGet : public ::testing::TestWithParam<GetCase> {};

TEST_P(DictGet, ReadsValue)
{
    const GetCase& c = GetParam();
    DictPtr d = fromText(c.text);
    char buf[1024];
    // "def" comes back only for an absent key, so a null value in the table expects "def" and a
    // return of 0.
    int r = DictGetValue(d.get(), nullptr, c.key, "def", buf, sizeof buf);
    EXPECT_EQ(r, c.result);
    EXPECT_STREQ(buf, c.value ? c.value : "def");
}

// Each case's name becomes the test name, so the names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DictGet, ::testing::ValuesIn(kGetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DictGetValue, CrLfFileReadsLikeLfFile)
{
    // Mixes a comment, a braced value and trailing blanks, so a stray CR would show up as part of
    // a value in any of these forms.
    const std::string lf = "; comment\n[(null)]\nnode=host\nport=2323\nk={a\nb}\nlines=25  \n";
    std::string crlf;
    // Puts a CR before every LF, turning each line end into CR LF.
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    DictPtr a = fromText(lf);
    DictPtr b = fromText(crlf);
    // "missing" and "; comment" must read as absent in both files; the comment line has no "=", so
    // it is never a key.
    for (const char* key : {"node", "port", "k", "lines", "missing", "; comment"})
        EXPECT_EQ(get(a.get(), key), get(b.get(), key)) << key;
}

// The value is 1500 characters, longer than one line piece, so only the buffer size decides how
// much comes back.
TEST(DictGetValue, CutsToBufferAndCapsAt1024)
{
    std::string v(1500, 'v');
    DictPtr d = fromText("[x]\nk=" + v + "\n");
    char small[8];
    EXPECT_EQ(DictGetValue(d.get(), nullptr, "k", "", small, sizeof small), 7);
    EXPECT_STREQ(small, "vvvvvvv");
    std::vector<char> big(4096, 'x');
    // A bufsiz of 4096 is capped at 1024, so 1023 characters come back rather than 1500.
    EXPECT_EQ(DictGetValue(d.get(), nullptr, "k", "", big.data(), 4096), 1023);
    EXPECT_EQ(std::strlen(big.data()), 1023u);
}

// Even without a dictionary (a null one) the default is copied; a null default reads as "".
TEST(DictGetValue, DefaultCutToBuffer)
{
    DictPtr d = fromText("");
    char buf[4];
    EXPECT_EQ(DictGetValue(d.get(), nullptr, "k", "abcdef", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(DictGetValue(nullptr, nullptr, "k", "z", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "z");
    EXPECT_EQ(DictGetValue(d.get(), nullptr, "k", nullptr, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

// The continuation of a line longer than a line piece is never a key line.
TEST(DictGetValue, LongLineContinuationIsNotAKey)
{
    // "junk" plus 1019 x's is 1023 characters, which fills the first piece exactly, so "port=99"
    // starts the second piece and is not read as a key.
    std::string line = "junk" + std::string(1019, 'x') + "port=99\n";  // port= starts piece 2
    DictPtr d = fromText("[x]\n" + line + "port=23\n");
    EXPECT_EQ(get(d.get(), "port"), "23");
}

TEST(DictGetValue, CutValueIsTraced)
{
    TempDir tmp;
    std::string log = tmp.file("trace.log");
    // Only error traces are routed to the log file; the old mask and route are put back before the
    // log is checked.
    unsigned oldMask = TE_Trace_SetMask(TRACE_ERROR);
    unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    TE_Trace_SetOutputFile(log.c_str());
    // A 1100-character value read into a 1024-byte buffer is cut to 1023, and the cut must be
    // reported in the trace log.
    DictPtr d = fromText("[x]\nk=" + std::string(1100, 'v') + "\n");
    char buf[1024];
    DictGetValue(d.get(), nullptr, "k", "", buf, sizeof buf);
    TE_Trace_SetOutputFile(nullptr);
    TE_Trace_SetRoute(oldRoute);
    TE_Trace_SetMask(oldMask);
    EXPECT_NE(readFile(log).find("\"k\" cut to 1023"), std::string::npos) << readFile(log);
}

// --- writing ----------------------------------------------------------------

struct SetCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;  // null: delete
    int result;
    // The whole expected text after the call, which is unchanged when the call is refused.
    const char* after;
};

// Worked examples: an added key goes before the last line only when that line is blank, so
// "a=1\n\n \n" gets b=2 before " \n"; text without a section gets a "[(null)]" line, with a blank
// line before it unless one is already there; a braced value is removed or replaced across all its
// lines, so "port=9" inside it never surfaces; keys or values that would read back differently
// (LF, CR, "{", "=", a leading "[", edge blanks, an empty key) are refused, even when the call is
// a delete.
const SetCase kSetCases[] = {
    {"first_key_of_empty", "", "node", "h", 1, "[(null)]\nnode=h\n"},
    {"replace_in_place", "[x]\na=1\nport=23\nb=2\n", "PORT", "2323", 1, "[x]\na=1\nPORT=2323\nb=2\n"},
    {"append_at_end", "[x]\na=1\n", "b", "2", 1, "[x]\na=1\nb=2\n"},
    {"append_before_final_blank", "[x]\na=1\n\n", "b", "2", 1, "[x]\na=1\nb=2\n\n"},
    {"append_before_last_of_blanks", "[x]\na=1\n\n \n", "b", "2", 1, "[x]\na=1\n\nb=2\n \n"},
    {"append_after_unterminated", "[x]\na=1", "b", "2", 1, "[x]\na=1\nb=2\n"},
    {"append_after_section_only", "[x]\n", "b", "2", 1, "[x]\nb=2\n"},
    {"no_section_adds_one", "; c\n", "k", "v", 1, "; c\n\n[(null)]\nk=v\n"},
    {"no_section_after_blank", "; c\n\n", "k", "v", 1, "; c\n\n[(null)]\nk=v\n"},
    {"no_section_unterminated", "port=1", "k", "v", 1, "port=1\n[(null)]\nk=v\n"},
    {"no_section_blank_unterminated", "a\n  ", "k", "v", 1, "a\n  \n[(null)]\nk=v\n"},
    {"delete", "[x]\na=1\nb=2\nc=3\n", "b", nullptr, 1, "[x]\na=1\nc=3\n"},
    {"delete_absent_no_change", "x\n", "b", nullptr, 1, "x\n"},
    {"delete_braced_value_whole", "[x]\na={1\nport=9\n}\nb=2\n", "a", nullptr, 1, "[x]\nb=2\n"},
    {"replace_braced_value_whole", "[x]\na={1\n2} tail\nb=2\n", "a", "x", 1, "[x]\na=x\nb=2\n"},
    {"replace_keeps_first_only", "[x]\nk=1\nk=2\n", "k", "3", 1, "[x]\nk=3\nk=2\n"},
    {"crlf_rewritten_lf", "[x]\r\na=1\r\n", "a", "2", 1, "[x]\na=2\n"},
    {"empty_value", "[x]\n", "node", "", 1, "[x]\nnode=\n"},
    {"value_lf_refused", "[x]\na=1\n", "a", "2\nport=99", 0, "[x]\na=1\n"},
    {"value_cr_refused", "[x]\na=1\n", "a", "2\r", 0, "[x]\na=1\n"},
    {"value_brace_refused", "[x]\na=1\nb=2\n", "a", "{", 0, "[x]\na=1\nb=2\n"},
    {"key_empty_refused", "[x]\n", "", "1", 0, "[x]\n"},
    {"key_equals_refused", "[x]\n", "a=b", "1", 0, "[x]\n"},
    {"key_bracket_refused", "[x]\n", "[a", "1", 0, "[x]\n"},
    {"key_lf_refused", "[x]\n", "a\nb", "1", 0, "[x]\n"},
    {"key_leading_blank_refused", "[x]\n", " a", "1", 0, "[x]\n"},
    {"key_trailing_tab_refused", "[x]\n", "a\t", "1", 0, "[x]\n"},
    {"delete_bad_key_refused", "[x]\na=1\n", "a=1", nullptr, 0, "[x]\na=1\n"},
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class DictSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(DictSet, RewritesText)
{
    const SetCase& c = GetParam();
    DictPtr d = fromText(c.before);
    // The section is always passed as null, since the section argument is ignored.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, c.key, c.value), c.result);
    EXPECT_EQ(dictText(d.get()), c.after);
    // A stored value must read back unchanged, looked up with the same key spelling the case used
    // (for example "PORT").
    if (c.result && c.value) {
        EXPECT_EQ(get(d.get(), c.key), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DictSet, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each refused value holds text that could pass for a second key line; after the refusals "port"
// must still read 23 and "new" must still be absent.
TEST(DictSetValue, RefusedValueInjectsNoKey)
{
    DictPtr d = fromText("[x]\nnode=h\nport=23\n");
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "node", "h\nport=99"), 0);
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "node", "{\nport=99\n}"), 0);
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "new", "x\r[y]\rport=98"), 0);
    EXPECT_EQ(get(d.get(), "node"), "h");
    EXPECT_EQ(get(d.get(), "port"), "23");
    EXPECT_EQ(get(d.get(), "new"), "<absent>");
}

// The rest of a long line after a braced value's "}" belongs to that line:
// left behind, its second piece would start a line of its own.
TEST(DictSetValue, ReplacesLongLastLineOfValueWhole)
{
    // "a={1}" plus 1018 z's is 1023 characters, so "port=99" falls into the second piece of that
    // line.
    std::string line = "a={1}" + std::string(1018, 'z') + "port=99\n";
    DictPtr d = fromText("[x]\n" + line + "b=2\n");
    // The continuation piece is not a key before the edit and must not become one after it.
    ASSERT_EQ(get(d.get(), "port"), "<absent>");
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "a", "x"), 1);
    EXPECT_EQ(dictText(d.get()), "[x]\na=x\nb=2\n");
    EXPECT_EQ(get(d.get(), "port"), "<absent>");
}

TEST(DictSetValue, LineLengthLimit)
{
    DictPtr d = fromText("[x]\nabc=old\n");
    // 3 + 1023 + 2 > 1024: refused, the old value stays.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "abc", std::string(1023, 'v').c_str()), 0);
    EXPECT_EQ(get(d.get(), "abc"), "old");
    // 3 + 1020 + 2 = 1025, one byte over the limit.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "abc", std::string(1020, 'v').c_str()), 0);
    // 3 + 1019 + 2 == 1024: the longest line, which spans two line pieces.
    std::string longest(1019, 'w');
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "abc", longest.c_str()), 1);
    EXPECT_EQ(get(d.get(), "abc"), longest);
    // After the longest line, which spans two pieces, a new key must be added after both pieces
    // and a replace must drop both of them, as the final text shows.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "next", "1"), 1);
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "abc", "short"), 1);
    EXPECT_EQ(dictText(d.get()), "[x]\nabc=short\nnext=1\n");
}

TEST(DictSetValue, CapacityRefusalKeepsText)
{
    // With a capacity of 40 bytes, the sizes in the comments below add up to exact refusal points.
    DictPtr d = fromText("", 40);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "a", "1"), 1);  // "[(null)]\na=1\n" 13 bytes
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "b", "1234567890"), 1);  // 26 bytes
    std::string before = dictText(d.get());
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "c", "12345678901234"), 0);  // would be 43
    EXPECT_EQ(dictText(d.get()), before);
    // Replacing "b=1234567890\n" (13 bytes) with a 28-byte line would give 26 - 13 + 28 = 41
    // bytes, one over the capacity.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "b", "1234567890123456789012345"), 0);
    EXPECT_EQ(dictText(d.get()), before);
    // A replace that makes the text shorter still succeeds at the same capacity.
    EXPECT_EQ(DictSetValue(d.get(), nullptr, "b", "x"), 1);
    EXPECT_EQ(get(d.get(), "b"), "x");
    EXPECT_EQ(DictSetValue(nullptr, nullptr, "b", "x"), 0);
}

// A session file's comments, blank lines and keys the system does not know
// survive any number of edits byte for byte.
TEST(DictSetValue, KeepsOtherLinesThroughEdits)
{
    // Includes a comment between keys, an unknown key with blanks around "=" and trailing blanks,
    // an indented key, a blank-only line and a blank last line.
    const std::string original =
        "; shipped by the administrator\n"
        "\n"
        "[(null)]\n"
        "node=host.example\n"
        "; the port below is the lab's\n"
        "port=2323\n"
        "futureKey = something new  \n"
        "\tindented=1\n"
        "  \n"
        "emulate=11\n"
        "\n";
    // The edits below replace keys, add keys before the blank last line and delete a key, in an
    // order that lets each one see the result of the one before.
    DictPtr d = fromText(original);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "port", "23"), 1);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "newkey", "v"), 1);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "NODE", "other"), 1);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "emulate", nullptr), 1);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "second", "w"), 1);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "newkey", "v2"), 1);
    // "NODE=other" takes the spelling used by the set call; "newkey" ends up after "  \n" because
    // "emulate" was deleted, and "second" joins it before the blank last line.
    const std::string expected =
        "; shipped by the administrator\n"
        "\n"
        "[(null)]\n"
        "NODE=other\n"
        "; the port below is the lab's\n"
        "port=23\n"
        "futureKey = something new  \n"
        "\tindented=1\n"
        "  \n"
        "newkey=v2\n"
        "second=w\n"
        "\n";
    EXPECT_EQ(dictText(d.get()), expected);
    // The lookup ignores case and skips the blanks around "=", but the value keeps its trailing
    // blanks.
    EXPECT_EQ(get(d.get(), "futurekey"), "something new  ");
}

// --- in-memory file ------------------------------------------------------------

TEST(RamBuffer, LinePiecesAndCr)
{
    // The 1030 x's come back as one piece of 1023 characters and a second of 7 plus LF; "last" has
    // no LF and comes back as it is.
    DictPtr d = fromText("ab\r\ncd\n" + std::string(1030, 'x') + "\nlast");
    RAMBUFFER* rb = d->rb;
    char piece[1024];
    RAMrewind(rb);
    ASSERT_TRUE(RAMfgets(piece, sizeof piece, rb));
    EXPECT_STREQ(piece, "ab\n");
    ASSERT_TRUE(RAMfgets(piece, sizeof piece, rb));
    EXPECT_STREQ(piece, "cd\n");
    ASSERT_TRUE(RAMfgets(piece, sizeof piece, rb));
    EXPECT_EQ(std::strlen(piece), 1023u);
    ASSERT_TRUE(RAMfgets(piece, sizeof piece, rb));
    EXPECT_EQ(std::string(piece), std::string(7, 'x') + "\n");
    ASSERT_TRUE(RAMfgets(piece, sizeof piece, rb));
    EXPECT_STREQ(piece, "last");
    EXPECT_EQ(RAMfgets(piece, sizeof piece, rb), nullptr);
    // With n = 1 there is no room for any character, so null comes back even if text remains.
    EXPECT_EQ(RAMfgets(piece, 1, rb), nullptr);
}

TEST(RamBuffer, PutsStopsAtCapacity)
{
    // With a capacity of 8, the second write below can store only "678".
    DictPtr d(DictCreate(8));
    RAMBUFFER* rb = d->rb;
    EXPECT_EQ(rb->maxsize, 8u);
    EXPECT_EQ(RAMfputs("12345", rb), 5);
    EXPECT_EQ(rb->modified, 1);
    EXPECT_EQ(RAMfputs("6789", rb), -1);
    EXPECT_EQ(rb->size, 8u);
    EXPECT_EQ(dictText(d.get()), "12345678");
    EXPECT_EQ(RAMfputs("x", rb), -1);
    // After the rewind, writing "42" overwrites the first two bytes in place: the size stays 8 and
    // nothing is inserted.
    RAMrewind(rb);
    EXPECT_EQ(RAMfprintf(rb, "%d", 42), 2);
    EXPECT_EQ(dictText(d.get()), "42345678");
    DictPtr big(DictCreate(0));
    EXPECT_EQ(big->rb->maxsize, 32768u);
    // 1024 characters plus the NUL do not fit the 1024-byte format buffer, so nothing is written;
    // 1023 characters do fit.
    EXPECT_EQ(RAMfprintf(big->rb, "%s", std::string(1024, 'a').c_str()), -1);
    EXPECT_EQ(big->rb->size, 0u);
    EXPECT_EQ(RAMfprintf(big->rb, "%s", std::string(1023, 'a').c_str()), 1023);
}

TEST(RamBuffer, LineCopy)
{
    DictPtr in = fromText("a\nb\nc\n");
    DictPtr out(DictCreate(0));
    RAMrewind(in->rb);
    EXPECT_EQ(linecopy(in->rb, out->rb, 2), 2);
    EXPECT_EQ(dictText(out.get()), "a\nb\n");
    // The first call left one line; the next call copies that line and the one after it finds the
    // end and returns 0.
    EXPECT_EQ(linecopy(in->rb, out->rb, -1), 1);
    EXPECT_EQ(linecopy(in->rb, out->rb, -1), 0);
    DictPtr tiny(DictCreate(3));
    RAMrewind(in->rb);
    // A capacity of 3 cannot hold "a\nb\n", so the copy reports -1.
    EXPECT_EQ(linecopy(in->rb, tiny->rb, -1), -1);
}

TEST(DictCopy, IsIndependent)
{
    DictPtr a = fromText("[x]\nk=1\n", 100);
    DictPtr b(DictCopy(a.get()));
    ASSERT_TRUE(b);
    // The copy keeps the capacity (100), not just the text.
    EXPECT_EQ(b->rb->maxsize, 100u);
    ASSERT_EQ(DictSetValue(b.get(), nullptr, "k", "2"), 1);
    EXPECT_EQ(get(a.get(), "k"), "1");
    EXPECT_EQ(get(b.get(), "k"), "2");
    EXPECT_EQ(DictCopy(nullptr), nullptr);
    EXPECT_EQ(DictCreate(-1), nullptr);
    // Closing a null dictionary must be harmless.
    DictClose(nullptr);
}

// --- files -------------------------------------------------------------------

TEST(DictReadFile, ReadsWholeFile)
{
    TempDir tmp;
    std::string path = tmp.file("s.kcf");
    ASSERT_TRUE(writeFile(path, "[x]\nport=23\n"));
    DictPtr d(DictCreate(0));
    // Marks the buffer as modified first, so the check below shows that a successful read clears
    // the flag.
    d->rb->modified = 1;
    ASSERT_EQ(DictReadFile(d.get(), path.c_str()), 1);
    EXPECT_EQ(get(d.get(), "port"), "23");
    EXPECT_EQ(d->rb->modified, 0);
}

struct BadFileCase {
    const char* name;
    std::string content;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class DictReadRefused : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DictReadRefused, KeepsOldText)
{
    TempDir tmp;
    std::string path = tmp.file("bad.kcf");
    ASSERT_TRUE(writeFile(path, GetParam().content));
    // The old text must survive a refused read; the capacity is 64 bytes.
    DictPtr d = fromText("[x]\nkeep=1\n", 64);
    EXPECT_EQ(DictReadFile(d.get(), path.c_str()), 0);
    EXPECT_EQ(dictText(d.get()), "[x]\nkeep=1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictReadRefused,
    ::testing::Values(BadFileCase{"over_capacity", "[x]\n" + std::string(61, 'a')},
                      BadFileCase{"nul_byte", std::string("[x]\nport=2\0" "3\n", 13)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DictReadFile, ExactCapacityAccepted)
{
    TempDir tmp;
    std::string path = tmp.file("full.kcf");
    // 4 + 60 = 64 bytes fill the capacity exactly.
    ASSERT_TRUE(writeFile(path, "[x]\n" + std::string(60, 'a')));
    DictPtr d(DictCreate(64));
    EXPECT_EQ(DictReadFile(d.get(), path.c_str()), 1);
    EXPECT_EQ(d->rb->size, 64u);
}

TEST(DictReadFile, MissingDirectoryAndFifoRefused)
{
    TempDir tmp;
    DictPtr d(DictCreate(0));
    EXPECT_EQ(DictReadFile(d.get(), tmp.file("missing.kcf").c_str()), 0);
    // A directory is not a regular file, so reading it is refused.
    EXPECT_EQ(DictReadFile(d.get(), tmp.path().c_str()), 0);
    EXPECT_EQ(DictReadFile(d.get(), nullptr), 0);
    EXPECT_EQ(DictReadFile(nullptr, tmp.path().c_str()), 0);
    // A FIFO with no writer would block a reader forever.
    std::string fifo = tmp.file("fifo.kcf");
    // The FIFO has no writer; it must be refused without blocking the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DictReadFile(d.get(), fifo.c_str()), 0);
}

TEST(DictWriteFile, WritesPrivateFileAndClearsModified)
{
    TempDir tmp;
    std::string path = tmp.file("out.kcf");
    DictPtr d = fromText("[(null)]\nnode=h\n");
    ASSERT_EQ(DictWriteFile(d.get(), path.c_str()), 1);
    EXPECT_EQ(readFile(path), "[(null)]\nnode=h\n");
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(d->rb->modified, 0);
    // Overwriting an existing readable file leaves a private one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(DictSetValue(d.get(), nullptr, "node", "i"), 1);
    ASSERT_EQ(DictWriteFile(d.get(), path.c_str()), 1);
    EXPECT_EQ(readFile(path), "[(null)]\nnode=i\n");
    EXPECT_EQ(fileMode(path), 0600u);
    // Only out.kcf may remain, so no temporary save file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DictWriteFile, FailureLeavesOldFile)
{
    TempDir tmp;
    DictPtr d = fromText("[x]\nnew=1\n");
    EXPECT_EQ(DictWriteFile(d.get(), tmp.file("nodir/out.kcf").c_str()), 0);
    std::string notDir = tmp.file("plain");
    ASSERT_TRUE(writeFile(notDir, "x"));
    EXPECT_EQ(DictWriteFile(d.get(), (notDir + "/out.kcf").c_str()), 0);
    // An empty path must fail as well.
    EXPECT_EQ(DictWriteFile(d.get(), ""), 0);
    // A directory in the way of the target: the rename fails after the data
    // was written; nothing of the attempt remains.
    std::string dirTarget = tmp.file("dir.kcf");
    ASSERT_EQ(::mkdir(dirTarget.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(dirTarget + "/inside", "keep"));
    EXPECT_EQ(DictWriteFile(d.get(), dirTarget.c_str()), 0);
    EXPECT_EQ(readFile(dirTarget + "/inside"), "keep");
    // Two entries remain: "plain" and "dir.kcf".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// A write that fails half-way (here the file size limit) must not have
// touched the old file.
TEST(DictWriteFile, ShortWriteLeavesOldFile)
{
    TempDir tmp;
    std::string path = tmp.file("s.kcf");
    ASSERT_TRUE(writeFile(path, "[x]\nold=1\n"));
    DictPtr d = fromText("[x]\n" + std::string(3000, 'n') + "\n");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the file size limit fail with an error instead of ending
    // the process; the limit and the handler are put back before any check.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 1000-byte limit stops the save of more than 3000 bytes part-way through.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = DictWriteFile(d.get(), path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(readFile(path), "[x]\nold=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DictWriteFile, ReadOnlyDirectory)
{
    // Root can write into a directory without write permission, so the test would not fail as
    // intended when run as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories";
    TempDir tmp;
    std::string path = tmp.file("s.kcf");
    ASSERT_TRUE(writeFile(path, "old"));
    // Removes write permission from the directory, so no new file can be created next to the
    // target.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0500), 0);
    DictPtr d = fromText("[x]\nnew=1\n");
    EXPECT_EQ(DictWriteFile(d.get(), path.c_str()), 0);
    ::chmod(tmp.path().c_str(), 0700);
    EXPECT_EQ(readFile(path), "old");
}

// A symbolic link at the target is replaced, never written through: the
// file it points to is not the user's session file to change.
TEST(DictWriteFile, SymlinkTargetNotFollowed)
{
    TempDir tmp;
    std::string victim = tmp.file("victim");
    ASSERT_TRUE(writeFile(victim, "precious"));
    std::string link = tmp.file("s.kcf");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    DictPtr d = fromText("[x]\nk=1\n");
    ASSERT_EQ(DictWriteFile(d.get(), link.c_str()), 1);
    EXPECT_EQ(readFile(victim), "precious");
    struct stat st;
    // lstat looks at the link path itself, so the check shows that a regular file has replaced the
    // link.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(link), "[x]\nk=1\n");
}

TEST(DictWriteFile, RoundTrip)
{
    TempDir tmp;
    std::string path = tmp.file("r.kcf");
    // The CR LF in the comment line survives the round trip byte for byte: a save writes the
    // buffer as it is, and only a rewrite by DictSetValue turns line ends into LF.
    std::string text = "; c\r\n[(null)]\nk={a\nb}\nz=  1 \n";
    DictPtr d = fromText(text);
    ASSERT_EQ(DictWriteFile(d.get(), path.c_str()), 1);
    DictPtr e(DictCreate(0));
    ASSERT_EQ(DictReadFile(e.get(), path.c_str()), 1);
    EXPECT_EQ(dictText(e.get()), text);
}

// Each dictionary keeps its own lookup state: interleaved use of two
// dictionaries rewrites each correctly.
TEST(DictSetValue, LookupStateIsPerDictionary)
{
    DictPtr a = fromText("[x]\na1=1\na2=2\na3=3\n");
    DictPtr b = fromText("[y]\nb1=1\n");
    char buf[8];
    // A lookup in b comes between the lookup in a and the set in a, so a's rewrite must not use
    // b's scan state.
    DictGetValue(a.get(), nullptr, "a3", "", buf, sizeof buf);
    DictGetValue(b.get(), nullptr, "b1", "", buf, sizeof buf);
    ASSERT_EQ(DictSetValue(a.get(), nullptr, "a2", "two"), 1);
    EXPECT_EQ(dictText(a.get()), "[x]\na1=1\na2=two\na3=3\n");
    ASSERT_EQ(DictSetValue(b.get(), nullptr, "b2", "2"), 1);
    EXPECT_EQ(dictText(b.get()), "[y]\nb1=1\nb2=2\n");
}

} // namespace

// Editors ask DictValueProblem before storing a field; it must refuse
// exactly what DictSetValue refuses, or a field would look saved and not be.
TEST(DictValueProblem, AgreesWithDictSetValue)
{
    struct Case {
        const char* key;
        std::string value;
        bool accepted;
    };
    // "a}b" is accepted because only "{" starts a braced value; the two long values sit just at
    // and just over the 1024-byte line limit.
    const Case cases[] = {
        {"node", "host.example", true},
        {"node", "", true},
        {"node", "a\nb", false},
        {"node", "a\rb", false},
        {"node", "a{b", false},
        {"node", "a}b", true},
        {"node", "trailing  ", true},
        {"abc", std::string(1019, 'x'), true},   // 3 + 1019 + 2 = 1024
        {"abc", std::string(1020, 'x'), false},  // one over the line
        {"a=b", "x", false},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        // Cuts the value to 20 characters, so the long cases do not flood the failure output.
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.substr(0, 20));
        EXPECT_EQ(DictValueProblem(c.key, c.value.c_str()) == nullptr, c.accepted);
        // A fresh dictionary with a section line for each case, so no earlier case can affect the
        // result.
        DictPtr d = fromText("[s]\n");
        EXPECT_EQ(DictSetValue(d.get(), nullptr, c.key, c.value.c_str()), c.accepted ? 1 : 0);
    }
}
