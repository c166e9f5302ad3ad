/*
 * Tests the trace channel through its public calls, writing only to a file in a fresh scratch
 * directory and reading it back.
 */
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test begins with file output routed but the mask at 0, so nothing is written until the test
// sets mask bits.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrel-trace-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/trace.log";
        TE_Trace_SetOutputFile(path.c_str());
        TE_Trace_SetRoute(TRACE_ROUTE_FILE);
        TE_Trace_SetMask(0);
    }
    void TearDown() override
    {
        // Route 0 and a null name close the file before the directory is removed.
        TE_Trace_SetRoute(0);
        TE_Trace_SetMask(0);
        TE_Trace_SetOutputFile(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string contents() const
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir, path;
};

TEST_F(TraceTest, MaskAndRouteFilter)
{
    TE_Trace_SetMask(TRACE_CONNECTION);
    TE_Trace(TRACE_SSH, "ssh %d\n", 1);
    // Passes because it shares the connection bit; the SSH-only message above does not.
    TE_Trace(TRACE_CONNECTION | TRACE_SSH, "conn %d\n", 2);
    // With route 0 the next message is dropped even though its bit is set.
    TE_Trace_SetRoute(0);
    TE_Trace(TRACE_CONNECTION, "routed nowhere\n");
    EXPECT_EQ(contents(), "conn 2\n");
}

TEST_F(TraceTest, SettersReturnOldValues)
{
    EXPECT_EQ(TE_Trace_SetMask(0x800), 0u);
    EXPECT_EQ(TE_Trace_SetMask(0x4000), 0x800u);
    EXPECT_EQ(TE_Trace_Mask(), 0x4000u);
    // SetUp left the route at TRACE_ROUTE_FILE, so that is the old value returned.
    EXPECT_EQ(TE_Trace_SetRoute(8), unsigned(TRACE_ROUTE_FILE));
    EXPECT_EQ(TE_Trace_Route(), 8u);
}

TEST_F(TraceTest, FileIsPrivateAndAppended)
{
    {
        std::ofstream pre(path);
        pre << "earlier\n";
    }
    chmod(path.c_str(), 0600);
    TE_Trace_SetMask(1);
    // The file already holds a line, so the message is appended after it.
    TE_Trace(1, "later\n");
    EXPECT_EQ(contents(), "earlier\nlater\n");

    std::string fresh = dir + "/fresh.log";
    TE_Trace_SetOutputFile(fresh.c_str());
    TE_Trace(1, "x\n");
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceTest, SymlinkedFileIsNotFollowed)
{
    std::string target = dir + "/target";
    { std::ofstream t(target); t << "keep"; }
    std::string link = dir + "/link.log";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    TE_Trace_SetOutputFile(link.c_str());
    TE_Trace_SetMask(1);
    TE_Trace(1, "secret\n");
    std::ifstream in(target);
    std::string s;
    std::getline(in, s);
    // The target keeps its only line, so the message did not go through the link.
    EXPECT_EQ(s, "keep");
}

TEST_F(TraceTest, DataDumpFormat)
{
    TE_Trace_SetMask(1);
    const unsigned char bytes[] = {'A', 'B', 0x00, 0x1b, 'z', 0xff, '0', '1', '2', '3',
                                   '4', '5', '6', '7', '8', '9', 'X', '\n'};
    TE_Trace_Data(1, "app_on_com", bytes, sizeof bytes);
    std::string out = contents();
    std::string heading = out.substr(0, out.find('\n'));
    // The time stamp varies, so only the tail of the heading is checked.
    EXPECT_NE(heading.find(" app_on_com: 18 Bytes"), std::string::npos) << heading;
    std::string body = out.substr(out.find('\n') + 1);
    // 18 bytes give one full row and a row of two; non-printing bytes show as dots.
    EXPECT_EQ(body,
              "41 42 00 1b 7a ff 30 31 32 33 34 35 36 37 38 39 AB..z.0123456789\n"
              "58 0a X.\n");
}

TEST_F(TraceTest, LongMessageIsBoundedNotOverrun)
{
    TE_Trace_SetMask(1);
    std::string big(10000, 'q');
    int n = TE_Trace(1, "%s", big.c_str());
    EXPECT_EQ(n, 10000);
    // The file holds 4095 bytes, the stack buffer less its terminator, while the return value is
    // the full length.
    EXPECT_EQ(contents().size(), 4095u);
}

} // namespace
