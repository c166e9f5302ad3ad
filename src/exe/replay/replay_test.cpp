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
        std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
        std::ofstream(in, std::ios::binary) << input;
        pid_t pid = fork();
        if (pid == 0) {
            int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0);
            dup2(fo, 1);
            dup2(fe, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(KESTREL_REPLAY));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KESTREL_REPLAY, argv.data());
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
                    BadCase{{"--emulation", "tty", "/nonexistent/stream"}, "/nonexistent/stream"}));

TEST_F(Replay, HelpDocumentsTheAttributeForm)
{
    Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("b bold"), std::string::npos);
    EXPECT_NE(r.out.find("--replies"), std::string::npos);
}

}  // namespace
