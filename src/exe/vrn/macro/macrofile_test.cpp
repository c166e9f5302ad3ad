/*
 * Tests the macro file format and the files that hold it. macro_parse turns text into records or a
 * line-numbered error, macro_key_line writes one key record, and the name and header checks limit
 * what may go into a file name or a header line. The file functions create, read and replace files
 * in a private directory. Damaged input must fail with an error of known start and leave no
 * records, while a well-formed file must give back each record with its fields. The file tests
 * work in a temporary directory, and one of them swaps in a rename hook for a single call.
 */
#include "macrofile.h"

#include "macro_testutil.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Thirty-two hex digits in mixed case; the cases below drop its first digit for 31 digits or
// append "0" for 33, and the parser test expects it back in lower case.
const std::string kHash = "0123456789abcdef0123456789ABCDEF";

// One damaged input, named by what in the SCOPED_TRACE output, and the text its error must begin
// with.
struct BadFile {
    const char* what;
    std::string text;
    const char* error;  // the start of the expected error
};

TEST(MacroParse, RefusesDamagedFiles)
{
    // A bad type byte is quoted when printable and given in hex otherwise (0xc3, 0x20), and "kk"
    // is reported as "k". Key codes 0 and 65536 both fail, and the NUL case passes its length, 14,
    // so the string keeps the NUL instead of ending there. With LongestLineIsReadWhole this fixes
    // the line limit: a line of MACRO_LINE_MAX bytes passes and "T " plus 4095 bytes fails.
    const BadFile cases[] = {
        {"empty", "", "empty file"},
        {"no header", "k 65 (A)\n", "line 1: not a macro"},
        {"header after a blank line", "\nT x\n", "line 1: not a macro"},
        {"hash of 31 digits", "T x\nh " + kHash.substr(1) + "\n", "line 2: a screen hash must be"},
        {"hash of 33 digits", "T x\nh " + kHash + "0\n", "line 2: a screen hash must be"},
        {"hash with a non-hex digit", "T x\nh 0123456789abcdef0123456789abcdeg\n", "line 2: a screen hash"},
        {"hash missing", "T x\nh\n", "line 2: a screen hash"},
        {"hash with trailing text", "T x\nh " + kHash + " x\n", "line 2: text after the screen hash"},
        {"over-long line", "T x\nk 65 (" + std::string(5000, 'A') + ")\n", "line 2: longer than 4096 bytes"},
        {"over-long header", "T " + std::string(4095, 't') + "\n", "line 1: longer than 4096 bytes"},
        {"NUL byte", std::string("T x\nk 65\0 (A)\n", 14), "line 2: control byte"},
        {"binary", "T x\n\x01\x02\x7f\xff\xfe\n", "line 2: control byte"},
        {"unknown type", "T x\nx 1\n", "line 2: unknown record type \"x\""},
        {"type of two letters", "T x\nkk 65\n", "line 2: unknown record type \"k\""},
        {"type of a high byte", "T x\n\xc3\xa9\n", "line 2: unknown record type 0xc3"},
        {"indented record", "T x\n k 65\n", "line 2: unknown record type 0x20"},
        {"key code missing", "T x\nk\n", "line 2: a key record needs"},
        {"key code 0", "T x\nk 0 (?)\n", "line 2: a key record needs"},
        {"key code too large", "T x\nk 65536 (?)\n", "line 2: a key record needs"},
        {"key code huge", "T x\nk 99999999999999999999\n", "line 2: a key record needs"},
        {"key code negative", "T x\nk -1\n", "line 2: a key record needs"},
        {"key code not a number", "T x\nk 6a (A)\n", "line 2: a key record needs"},
        {"cursor of one number", "T x\nc 5\n", "line 2: a cursor record needs"},
        {"cursor out of range", "T x\nc 5 10000\n", "line 2: a cursor record needs"},
        {"cursor with text", "T x\nc 5 6 7\n", "line 2: a cursor record needs"},
        {"user record with text", "T x\nu alice\n", "line 2: text after the u record"},
        {"password record with text", "T x\np hunter2\n", "line 2: text after the p record"},
        {"secure record without reference", "T x\ns\n", "line 2: a secure value record needs"},
        {"secure reference with a slash", "T x\ns ../x\n", "line 2: a secure value record needs"},
        {"secure reference too long", "T x\ns " + std::string(129, 'r') + "\n", "line 2: a secure value"},
    };
    // Each case parses into a fresh MacroText. rfind(prefix, 0) == 0 is true only when the error
    // starts with the prefix, and records must stay empty so that a failed parse leaves nothing
    // half read.
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        MacroText text;
        EXPECT_FALSE(macro_parse(c.text, &text));
        EXPECT_EQ(text.error.rfind(c.error, 0), 0u) << text.error;
        EXPECT_TRUE(text.records.empty());
    }
}

TEST(MacroParse, ReadsEveryRecordType)
{
    MacroText text;
    ASSERT_TRUE(macro_parse("T  Log in \r\nH mvs\nE IBM-3278-2\nL F5\nK 1\nh " + kHash
                                + "\nk 65 (A)\nk 41 ())\nk 319\nc 0 23\ne\nu\np\ns ab-1.x_Y:z\n\n",
                            &text))
        << text.error;
    // Fourteen records for fifteen lines: T, H, E, L, K, h, three k, c, e, u, p and s, one per
    // line, with the blank last line skipped.
    ASSERT_EQ(text.records.size(), 14u);
    EXPECT_EQ(text.records[0].text, "Log in ");  // the blanks after the type are skipped, the rest kept
    EXPECT_EQ(text.records[5].type, 'h');
    EXPECT_EQ(text.records[5].text, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(text.records[6].a, 65);
    EXPECT_EQ(text.records[7].a, 41);
    EXPECT_EQ(text.records[8].a, 319);
    EXPECT_EQ(text.records[9].a, 0);
    EXPECT_EQ(text.records[9].b, 23);
    EXPECT_EQ(text.records[13].text, "ab-1.x_Y:z");
    // Record line numbers count from 1 and include lines that gave no record.
    EXPECT_EQ(text.records[13].line, 14);
    EXPECT_EQ(text.lines.size(), 15u);
}

TEST(MacroParse, LongestLineIsReadWhole)
{
    // Two bytes short so that "T " plus the title comes to exactly MACRO_LINE_MAX bytes before the
    // newline.
    std::string title(MACRO_LINE_MAX - 2, 't');
    MacroText text;
    ASSERT_TRUE(macro_parse("T " + title + "\nk 65\n", &text)) << text.error;
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.records[0].text, title);
    EXPECT_EQ(text.records[1].type, 'k');
}

TEST(MacroKeyLine, PrintableCharactersOnly)
{
    // Only printable ASCII, 32 to 126, is shown in the parentheses; a control byte (13), DEL
    // (127), 233 and 319 all show "?".
    EXPECT_EQ(macro_key_line(65), "k 65 (A)\n");
    EXPECT_EQ(macro_key_line(319), "k 319 (?)\n");
    EXPECT_EQ(macro_key_line(32), "k 32 ( )\n");
    EXPECT_EQ(macro_key_line(13), "k 13 (?)\n");
    EXPECT_EQ(macro_key_line(127), "k 127 (?)\n");
    EXPECT_EQ(macro_key_line(0xe9), "k 233 (?)\n");
}

TEST(MacroNames, OnlyPlainNames)
{
    // Refused are the empty name, "." and "..", anything with a slash, and any control byte; a
    // null pointer and 256 bytes are refused too.
    for (const char* bad : {"", ".", "..", "a/b", "/etc/passwd", "../x", "x/", "a\nb", "a\tb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(macro_name_valid(bad));
    }
    EXPECT_FALSE(macro_name_valid(nullptr));
    EXPECT_FALSE(macro_name_valid(std::string(256, 'n').c_str()));
    // Dots are refused only as the whole name "." or "..", so three dots, a leading dot and an
    // inner ".." all pass, as do blanks.
    for (const char* good : {"a.ksmacro", "...", ".hidden", "log in", "x..y"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(macro_name_valid(good));
    }
}

TEST(MacroHeaderValues, OneLineOfText)
{
    // A leading blank is refused, since the parser skips the blanks after the type and the value
    // would not read back the same; a CR, LF or tab would break the value across lines or add a
    // control byte.
    EXPECT_TRUE(macro_header_value_valid(""));
    EXPECT_TRUE(macro_header_value_valid("Log in to TSO"));
    EXPECT_FALSE(macro_header_value_valid("a\nk 65"));
    EXPECT_FALSE(macro_header_value_valid("a\r"));
    EXPECT_FALSE(macro_header_value_valid("a\tb"));
    EXPECT_FALSE(macro_header_value_valid(" leading"));
    EXPECT_FALSE(macro_header_value_valid(std::string(1025, 'x')));
}

TEST(MacroFiles, DirectoryAndFilesArePrivate)
{
    MacroTempDir tmp;
    // An empty base gives an empty path rather than "/macros".
    EXPECT_EQ(macro_directory_path(""), "");
    std::string dir = macro_directory_path(tmp.path());
    ASSERT_EQ(dir, tmp.path() + "/macros");
    // The directory is private to its owner (0700) and each file to its owner (0600).
    EXPECT_EQ(macroFileMode(dir), 0700u);
    std::set<std::string> paths;
    // Twenty files, each named with 32 hex digits and ".ksmacro" (40 bytes); the set must end with
    // 20 paths, so no name repeats.
    for (int i = 0; i < 20; ++i) {
        std::string path;
        int fd = macro_create_file(dir, &path);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(macroFileMode(path), 0600u);
        std::string name = path.substr(dir.size() + 1);
        EXPECT_EQ(name.size(), 32u + 8u) << name;
        EXPECT_EQ(name.substr(32), ".ksmacro");
        EXPECT_TRUE(macro_hash_valid(name.substr(0, 32)));  // 32 hex digits
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 20u);
}

TEST(MacroFiles, ReadRefusesLinksDevicesAndHugeFiles)
{
    MacroTempDir tmp;
    // The same contents read through the real path succeed and through a symlink fail, so only the
    // link itself is refused.
    std::string real = tmp.path() + "/real";
    ASSERT_TRUE(macroWriteFile(real, "T x\n"));
    std::string link = tmp.path() + "/link";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    MacroText text;
    EXPECT_TRUE(macro_read_file(real, &text));
    EXPECT_FALSE(macro_read_file(link, &text));
    // text.error is checked straight after the call it belongs to, because each read sets it
    // again.
    EXPECT_FALSE(macro_read_file("/dev/zero", &text));
    EXPECT_EQ(text.error, "not a regular file");
    EXPECT_FALSE(macro_read_file(tmp.path(), &text));
    EXPECT_FALSE(macro_read_file(tmp.path() + "/missing", &text));
    std::string huge = tmp.path() + "/huge";
    // "T x\n" plus MACRO_FILE_MAX newlines is four bytes over MACRO_FILE_MAX, so a file just over
    // the limit is refused.
    ASSERT_TRUE(macroWriteFile(huge, "T x\n" + std::string(MACRO_FILE_MAX, '\n')));
    EXPECT_FALSE(macro_read_file(huge, &text));
    EXPECT_EQ(text.error, "larger than 1 MiB");
}

// Stands in for rename and fails as rename does across file systems: errno EXDEV and -1.
int failingRename(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

TEST(MacroFiles, ReplaceKeepsTheOldFileWhenTheRenameFails)
{
    MacroTempDir tmp;
    std::string path = tmp.path() + "/m.ksmacro";
    ASSERT_TRUE(macroWriteFile(path, "old\n"));
    // The hook stays in place for this one call only; resetting it to nullptr lets the second
    // half, and later tests, use the real rename.
    macro_set_rename_function(failingRename);
    bool replaced = macro_replace_file(path, "new\n");
    macro_set_rename_function(nullptr);
    EXPECT_FALSE(replaced);
    // A failed replacement keeps the old contents and removes its temporary file, so the directory
    // holds only the one file.
    EXPECT_EQ(macroReadFile(path), "old\n");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    // With the file made 0644 first, a successful replacement still leaves it at 0600, so the old
    // mode is not carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(macro_replace_file(path, "new\n"));
    EXPECT_EQ(macroReadFile(path), "new\n");
    EXPECT_EQ(macroFileMode(path), 0600u);
}

} // namespace
