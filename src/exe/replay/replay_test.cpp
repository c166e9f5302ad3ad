// kestrel-replay as other tools drive it: arguments, exit status, output
// blocks, attribute lines, replies and the image.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paths.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Result {
    int status;
    std::string out, err;
};

class Replay : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/replay_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("HOME", dir.c_str(), 1);  // the default session reads $HOME
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Runs the tool with `args`, standard input from `input`.
    Result Run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return Spawn(KESTREL_REPLAY, false, nullptr, args, input);
    }

    // Runs the program `exe` with RDROOT set to `rdroot` (null: unset).
    Result RunAs(const std::string& exe, const char* rdroot, const std::vector<std::string>& args,
                 const std::string& input = "")
    {
        return Spawn(exe, true, rdroot, args, input);
    }

    // Always from the scratch directory: nothing may come from the working
    // directory.
    Result Spawn(const std::string& exe, bool setRdroot, const char* rdroot, const std::vector<std::string>& args,
                 const std::string& input)
    {
        std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
        std::ofstream(in, std::ios::binary) << input;
        pid_t pid = fork();
        if (pid == 0) {
            int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0);
            dup2(fo, 1);
            dup2(fe, 2);
            if (setRdroot && (rdroot ? setenv("RDROOT", rdroot, 1) : unsetenv("RDROOT")) != 0) _exit(126);
            if (chdir(dir.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(exe.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }

    static std::string Data(const char* name) { return std::string(REPLAY_TESTDATA) + "/" + name; }

    std::string dir;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

TEST_F(Replay, PrintsTheScreenAndTheCursor)
{
    Result r = Run({"--emulation", "tty", "--size", "5x20", Data("hello.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "--- at 37\nHello, world.\nSecond line\n        Tabbed\n\n\ncursor 3 0\n");
}

TEST_F(Replay, ReadsStandardInput)
{
    Result r = Run({"--emulation", "TTY", "--size", "3x10", "-"}, "abc\r\nd");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "--- at 6\nabc\nd\n\ncursor 1 1\n");
}

TEST_F(Replay, PrintsABlockAtEachPointInOrder)
{
    Result r = Run({"--emulation", "tty", "--size", "2x10", "--at", "4", "--at", "1", "--at", "4", "-"}, "abcdef");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "--- at 1\na\n\ncursor 0 1\n"
              "--- at 4\nabcd\n\ncursor 0 4\n"
              "--- at 6\nabcdef\n\ncursor 0 6\n");
}

TEST_F(Replay, PointsPastTheEndAreReported)
{
    Result r = Run({"--emulation", "tty", "--size", "2x10", "--at", "0", "--at", "99", "-"}, "ab");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "--- at 0\n\n\ncursor 0 0\n--- at 2\nab\n\ncursor 0 2\n");
    EXPECT_NE(r.err.find("--at 99"), std::string::npos);
}

TEST_F(Replay, AttributeLinesFollowEachScreenLine)
{
    Result r = Run({"--emulation", "tty", "--size", "2x12", "--attrs", "-"}, "hi");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[1], "hi");
    EXPECT_EQ(lines[2], "attrs 12-");
    EXPECT_EQ(lines[4], "attrs 12-");
    EXPECT_EQ(lines[5], "cursor 0 2");
}

TEST_F(Replay, CodePage437BytesBecomeUnicode)
{
    Result r = Run({"--emulation", "tty", "--size", "14x50", "--set", "cptrxin=STD 437 MS-DOS Latin US",
                    Data("cp437.bin")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines[1].substr(0, 9), "╔══");
    EXPECT_NE(lines[6].find("café"), std::string::npos) << lines[6];
    EXPECT_NE(lines[7].find("┌─┬─┐"), std::string::npos) << lines[7];
}

TEST_F(Replay, WritesRepliesAndImage)
{
    std::string replies = dir + "/replies", png = dir + "/screen.png";
    Result r = Run({"--emulation", "tty", "--size", "14x50", "--replies", replies, "--png", png, Data("cp437.bin")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(replies), "");  // a teletype never answers
    std::string image = ReadFile(png);
    ASSERT_GT(image.size(), 8u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
}

TEST_F(Replay, SettingsAreAcceptedAsASessionFileWould)
{
    Result r = Run({"--emulation", "tty", "--size", "2x10", "--set", "MBMode=0", "--set", "NoSuchKey=1",
                    "--set", "colorfg0=5", "-"},
                   "x");
    EXPECT_EQ(r.status, 0) << r.err;
    Result e = Run({"--emulation", "tty", "--size", "2x10", "--set", "emulate=1", "-"}, "x");
    EXPECT_EQ(e.status, 0);
    EXPECT_NE(e.err.find("--emulation"), std::string::npos);
}

TEST_F(Replay, UnwritableOutputsFailWithStatus1)
{
    Result r = Run({"--emulation", "tty", "--png", dir + "/no/such/dir/x.png", "-"}, "x");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("--- at 1"), std::string::npos);
}

struct BadCase {
    std::vector<std::string> args;
    const char* message;
};

class ReplayBad : public Replay, public testing::WithParamInterface<BadCase> {};

TEST_P(ReplayBad, ExitsWith2AndSaysWhy)
{
    Result r = Run(GetParam().args, "x");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReplayBad,
    testing::Values(BadCase{{}, "no input file"}, BadCase{{"--emulation", "xterm", "-"}, "unknown emulation"},
                    BadCase{{"--emulation"}, "needs a value"}, BadCase{{"--size", "24", "-"}, "bad --size"},
                    BadCase{{"--size", "0x80", "-"}, "bad --size"}, BadCase{{"--size", "24x200", "-"}, "bad --size"},
                    BadCase{{"--size", "300x80", "-"}, "bad --size"}, BadCase{{"--at", "-1", "-"}, "bad --at"},
                    BadCase{{"--at", "1k", "-"}, "bad --at"}, BadCase{{"--set", "novalue", "-"}, "bad --set"},
                    BadCase{{"--set", "=1", "-"}, "bad --set"}, BadCase{{"--frob", "-"}, "unknown option"},
                    BadCase{{"-", "-"}, "only one input"},
                    BadCase{{"--emulation", "tn3270", "--size", "25x80", "-"}, "24x80, 32x80, 43x80 or 27x132"},
                    BadCase{{"--emulation", "TN3270", "--set", "cp3270=999", "-"}, "unknown 3270 host code page"},
                    BadCase{{"--emulation", "tn3270", "--attrs", "-"}, "not available"},
                    BadCase{{"--keys", "k.txt", "-"}, "--keys is for --emulation tn3270"},
                    BadCase{{"--emulation", "tty", "/nonexistent/stream"}, "/nonexistent/stream"}));

// A 3270 host's Erase/Write: "NAME" protected, an input field, the cursor
// in it; records end with IAC EOR, data 0xFF is doubled.
const std::string k3270Screen = std::string("\xF5\xC3\x1D\x60\xD5\xC1\xD4\xC5\x1D\x40\x13", 11) + "\xFF\xEF";

TEST_F(Replay, ThreeTwoSeventyScreenKeysAndReplies)
{
    std::string keys = dir + "/keys.txt", replies = dir + "/replies";
    std::ofstream(keys) << "# log in\n\n\"ab\"\nEnter\n";
    Result r = Run({"--emulation", "tn3270", "--at", "2", "--keys", keys, "--replies", replies, "-"}, k3270Screen);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u * 26) << r.out;
    EXPECT_EQ(lines[0], "--- at 2");
    EXPECT_EQ(lines[1], "");  // nothing shows before the end of the record
    EXPECT_EQ(lines[26], "--- at 13");
    EXPECT_EQ(lines[27], " NAME ab");
    EXPECT_EQ(lines[51], "cursor 0 8");
    // Enter: AID, cursor address, SBA to the field, "ab", then IAC EOR.
    EXPECT_EQ(ReadFile(replies), std::string("\x7D\x40\xC8\x11\x40\xC6\x81\x82\xFF\xEF", 10));
}

TEST_F(Replay, ThreeTwoSeventyKeysFileErrorsNameTheLine)
{
    std::string keys = dir + "/keys.txt";
    for (const char* bad : {"Enter\nPF25\n", "Enter\n\"unterminated\n", "Enter\nenterr\n"}) {
        std::ofstream(keys) << bad;
        Result r = Run({"--emulation", "tn3270", "--keys", keys, "-"}, k3270Screen);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("keys.txt:2:"), std::string::npos) << r.err;
    }
    Result r = Run({"--emulation", "tn3270", "--keys", dir + "/none.txt", "-"}, k3270Screen);
    EXPECT_EQ(r.status, 2);
}

TEST_F(Replay, HelpDocumentsTheAttributeForm)
{
    Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("b bold"), std::string::npos);
    EXPECT_NE(r.out.find("--replies"), std::string::npos);
}

// Every name --emulation takes, each as a word of its own in the help
// (whether or not this build runs it).
TEST_F(Replay, HelpNamesEveryEmulation)
{
    Result r = Run({"--help"});
    ASSERT_EQ(r.status, 0);
    for (const char* name : {"tty", "vt52", "vt100", "vt102", "vt220", "vt220-7", "vt320", "vt320-7", "vt420", "ansi",
                             "at386", "scoansi", "linux", "wyse50", "wyse60", "wyse60-25", "tvi912", "tvi925",
                             "tvi950", "adm1", "pcterm", "ibm3101", "ib3101", "ibm3151", "ibm3151-25", "tn3270"}) {
        std::string word = std::string(" ") + name;
        size_t at = r.out.find(word + ",");
        if (at == std::string::npos) at = r.out.find(word + "\n");
        if (at == std::string::npos) at = r.out.find(word + " (below)");
        EXPECT_NE(at, std::string::npos) << name;
    }
}

// One screen per emulation family: the host's own cursor addressing,
// attributes and line operations, as the tool prints them.
struct ScreenCase {
    const char* emulation;
    const char* size;
    std::string input;
    std::string out;  // with --attrs
};

class ReplayScreen : public Replay, public testing::WithParamInterface<ScreenCase> {};

TEST_P(ReplayScreen, PrintsTheHostsScreen)
{
    const ScreenCase& c = GetParam();
    Result r = Run({"--emulation", c.emulation, "--size", c.size, "--attrs", "-"}, c.input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Emulations, ReplayScreen,
    testing::Values(
        // CUP, SGR 7, then CUP home.
        ScreenCase{"vt100", "3x10", "\x1b[2;3H\x1b[7mab\x1b[m\x1b[Hc",
                   "--- at 19\nc\nattrs 10-/0f\n  ab\nattrs 2-/0f 2r/0f 6-/0f\n\nattrs 10-/0f\ncursor 0 1\n"},
        // ESC Y line+32 column+32.
        ScreenCase{"vt52", "3x10", "\x1bY!\"xy", "--- at 6\n\nattrs 10-/0f\n  xy\nattrs 10-/0f\n\nattrs 10-/0f\ncursor 1 4\n"},
        // A Wyse 60 form: ESC = addressing, a label written protected
        // (ESC ) ... ESC (), a reversed value (ESC G 4 ... ESC G 0: the
        // current attribute, no attribute cell), a line inserted above
        // them (ESC E), the title cut by an erase to the end of the line
        // (ESC T).
        ScreenCase{"wyse60", "4x20",
                   "\x1b+\x1b= \"INVOICE\x1b=\" \x1b)Qty:\x1b(\x1b=\"%\x1bG412\x1bG0\x1b=! \x1b" "Enew\x1b= $\x1bT",
                   "--- at 52\n  IN\nattrs 20-\nnew\nattrs 20-\n\nattrs 20-\nQty: 12\nattrs 4p 1- 2r 13-\n"
                   "cursor 0 4\n"},
        // An IBM 3151 form: ESC Y addressing, a field between two
        // attribute cells (ESC 3: reverse, then plain; both protected
        // cells shown as blanks), the title cut by an erase to the end of
        // the line (ESC I, field mode: the unprotected cells), a reversed
        // word by the attribute of ESC 4 (no cell), and text written at
        // the buffer address (ESC X) while the cursor waits, until ESC Z
        // brings the cursor there.
        ScreenCase{"ibm3151", "4x20",
                   "\x1bL\x1bY\" Qty:\x1b" "3A12\x1b" "3@\x1bY \"INVOICE\x1bY $\x1bI\x1bY! \x1b" "4Anew\x1b" "4@"
                   "\x1bX# buf\x1bZ",
                   "--- at 57\n  IN\nattrs 20-\nnew\nattrs 3r 17-\nQty: 12\nattrs 4- 1rpe 2r 1pe 12-\nbuf\nattrs 20-\n"
                   "cursor 3 3\n"},
        // The PC terminal: the Wyse 60 form above in its sequences (clear
        // all ESC *), and a character put in with its own insert mode
        // (ESC Z ... ESC r) before the reversed value.
        ScreenCase{"pcterm", "4x20",
                   "\x1b*\x1b= \"INVOICE\x1b=\" \x1b)Qty:\x1b(\x1b=\"%\x1bG412\x1bG0\x1b=\"%\x1bZ#\x1br\x1b=! \x1b"
                   "Enew\x1b= $\x1bT",
                   "--- at 61\n  IN\nattrs 20-\nnew\nattrs 20-\n\nattrs 20-\nQty: #12\nattrs 4p 2- 2r 12-\n"
                   "cursor 0 4\n"}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.emulation); });

// ---- Where the data comes from ------------------------------------------------------

// What a user types first: UTF-8 text with an accent and a line-drawing
// character.
const char kFirstText[] = "hello \xc3\xa9 \xe2\x94\x80\n";

// Run straight from the build tree without RDROOT, the tool uses the data
// of the source tree it was built from: the same screen and the same image
// as with RDROOT naming that tree, and nothing to complain about.
TEST_F(Replay, FromTheBuildTreeWithoutRdroot)
{
    const std::string tree = kestrel_dev_root();
    ASSERT_FALSE(tree.empty()) << "no source tree: RDROOT unset and not run from a build tree";
    std::vector<std::string> args = {"--size", "5x40", "--png", dir + "/plain.png", "-"};
    Result plain = RunAs(KESTREL_REPLAY, nullptr, args, kFirstText);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(Lines(plain.out).at(1), "hello é ─");
    args[3] = dir + "/tree.png";
    Result withTree = RunAs(KESTREL_REPLAY, tree.c_str(), args, kFirstText);
    ASSERT_EQ(withTree.status, 0) << withTree.err;
    EXPECT_EQ(withTree.out, plain.out);
    std::string image = ReadFile(dir + "/plain.png");
    EXPECT_GT(image.size(), 8u);
    EXPECT_EQ(image, ReadFile(dir + "/tree.png"));
}

// Without its data (a copy of the tool outside its build tree, or RDROOT
// naming a tree that has none, and nothing installed) the tool still
// prints the screen but says once what is missing and where it looked.
TEST_F(Replay, MissingDataIsReportedOnce)
{
    KestrelPlaces installedOnly = kestrel_places();
    installedOnly.rdroot.clear();
    installedOnly.executable = "/nowhere/kestrel-replay";
    if (!kestrel_resource_dir(installedOnly).empty())
        GTEST_SKIP() << "an installed resource directory exists: " << installedOnly.installed;
    std::string copy = dir + "/kestrel-replay";
    ASSERT_EQ(system(("cp '" KESTREL_REPLAY "' '" + copy + "'").c_str()), 0);
    std::string bogus = dir + "/no-tree";
    struct Case {
        const char* what;
        std::string exe;
        const char* rdroot;
        std::string looked;  // a place the message names
    };
    const Case cases[] = {
        {"a copy outside the build tree", copy, nullptr, installedOnly.installed},
        {"RDROOT naming a tree without data", KESTREL_REPLAY, bogus.c_str(), bogus + "/src/lib/tcs/codepage.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = RunAs(c.exe, c.rdroot, {"--size", "5x40", "-"}, kFirstText);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Lines(r.out).at(1), "hello ? ?");
        EXPECT_EQ(r.err.rfind("kestrel-replay: Kestrel VRN cannot show text as the host sends it", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("cannot show text", r.err.find("cannot show text") + 1), std::string::npos);  // once
        EXPECT_NE(r.err.find("codepage.dat"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("termcs1"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.looked), std::string::npos) << r.err;
    }
}

} // namespace
