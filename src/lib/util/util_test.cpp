#include "error.h"
#include "lstr.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

TEST(ErrorReporter, WritesNumberToTraceAndRemembersIt)
{
    char path[] = "/tmp/kestrel-error-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TE_Trace_SetOutputFile(path);
    TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    TE_Trace_SetMask(TRACE_ERROR);
    EXPECT_EQ(error(204), 204);
    EXPECT_EQ(lasterror(), 204);
    TE_Trace_SetRoute(0);
    TE_Trace_SetOutputFile(nullptr);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "Error #204 (no strings file)\n");
    clearerror();
    EXPECT_EQ(lasterror(), 0);
    unlink(path);
}

TEST(OwnedStrings, ReplaceKeepAndFree)
{
    char* s = nullptr;
    EXPECT_EQ(lsetstr(&s, "pr#.fil"), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "pr#.fil");
    char* held = s;
    EXPECT_EQ(lsetstr(&s, held), 0);  // the very string held: nothing changes
    EXPECT_EQ(s, held);
    EXPECT_EQ(lsetstr(&s, s + 4), 0);  // a tail of the held string is copied before the old copy goes
    EXPECT_STREQ(s, "fil");
    EXPECT_STREQ(lgetstr(s), "fil");
    EXPECT_EQ(lfreestr(&s), 1);
    EXPECT_EQ(s, nullptr);
    EXPECT_STREQ(lgetstr(s), "");
}

#include "paths.h"

TEST(Paths, ResourceDirFollowsRdroot)
{
    const char* saved = std::getenv("RDROOT");
    std::string keep = saved ? saved : "";
    char tmpl[] = "/tmp/kestrel-rd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    setenv("RDROOT", root.c_str(), 1);
    EXPECT_NE(kestrel_resource_dir(), root + "/src/lib/pgl/vrn/resources");  // not there yet
    std::system(("mkdir -p '" + root + "/src/lib/pgl/vrn/resources'").c_str());
    EXPECT_EQ(kestrel_resource_dir(), root + "/src/lib/pgl/vrn/resources");
    std::system(("rm -rf '" + root + "'").c_str());
    if (saved)
        setenv("RDROOT", keep.c_str(), 1);
    else
        unsetenv("RDROOT");
    EXPECT_FALSE(kestrel_executable_dir().empty());
}
