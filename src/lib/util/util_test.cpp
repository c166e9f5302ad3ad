/*
 * Tests the error reporter, the owned-string helpers and the data lookup. The path tests build a
 * scratch tree and pass hand-made KestrelPlaces, so their results depend neither on RDROOT nor on
 * where the test binary lives; only the last test uses this process's own places.
 */
#include "error.h"
#include "lstr.h"
#include "paths.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TEST(ErrorReporter, WritesNumberToTraceAndRemembersIt)
{
    char path[] = "/tmp/kestrel-error-XXXXXX";
    // mkstemp creates the file, so the trace appends to an existing empty file.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TE_Trace_SetOutputFile(path);
    TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    TE_Trace_SetMask(TRACE_ERROR);
    EXPECT_EQ(error(204), 204);
    EXPECT_EQ(lasterror(), 204);
    // Route 0 closes the trace file, so its contents are complete before they are read.
    TE_Trace_SetRoute(0);
    TE_Trace_SetOutputFile(nullptr);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // Only the error line appears, since TRACE_ERROR is the only mask bit set.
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
    // Freeing goes through the null-text path of lsetstr, which returns 1.
    EXPECT_EQ(lfreestr(&s), 1);
    EXPECT_EQ(s, nullptr);
    EXPECT_STREQ(lgetstr(s), "");
}

namespace {

// A scratch directory with a source tree (resources and code page file),
// its build tree, a second build tree beside it and an installed directory.
class PathsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrel-paths-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Parents come before children, as mkdir makes one level at a time.
        for (const char* d : {"/src", "/src/src", "/src/src/lib", "/src/src/lib/pgl", "/src/src/lib/pgl/vrn",
                              "/src/src/lib/pgl/vrn/resources", "/src/src/lib/tcs", "/src/build",
                              "/src/build/bin", "/src/build-old", "/src/build-old/bin", "/installed", "/dev",
                              "/dev/src", "/dev/src/lib", "/dev/src/lib/pgl", "/dev/src/lib/pgl/vrn",
                              "/dev/src/lib/pgl/vrn/resources", "/dev/src/lib/tcs"})
            ASSERT_EQ(mkdir((root + d).c_str(), 0755), 0) << d;
        // The prog files exist so that realpath can resolve them, as it does the build trees they
        // sit in.
        for (const char* f : {"/src/src/lib/tcs/codepage.dat", "/dev/src/lib/tcs/codepage.dat",
                              "/installed/codepage.dat", "/src/build/bin/prog", "/src/build-old/bin/prog"})
            touch(root + f);
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
    static void touch(const std::string& path)
    {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        fclose(f);
    }
    KestrelPlaces places(const std::string& rdroot, const std::string& exe) const
    {
        // Build, source and installed places are fixed; only RDROOT and the executable vary per
        // case.
        return KestrelPlaces{rdroot, root + exe, root + "/src/build", root + "/src", root + "/installed"};
    }
    std::string root;
};

TEST_F(PathsTree, WhereTheDataComesFrom)
{
    struct Case {
        const char* what;
        const char* rdroot;     // "" unset; "@" stands for the scratch directory
        const char* exe;        // below the scratch directory
        const char* devRoot;    // expected, below the scratch directory; "-" none
        const char* resources;
        const char* codepage;
    };
    // In the last case the relative RDROOT is skipped and the build-tree rule still yields the
    // source tree.
    const Case cases[] = {
        {"from the build tree: its source tree", "", "/src/build/bin/prog", "/src",
         "/src/src/lib/pgl/vrn/resources", "/src/src/lib/tcs/codepage.dat"},
        {"installed: the installed directory", "", "/usr-bin/prog", "-", "/installed", "/installed/codepage.dat"},
        {"a build tree whose name only starts alike is not this one", "", "/src/build-old/bin/prog", "-",
         "/installed", "/installed/codepage.dat"},
        {"RDROOT wins over the build tree", "@/dev", "/src/build/bin/prog", "/dev",
         "/dev/src/lib/pgl/vrn/resources", "/dev/src/lib/tcs/codepage.dat"},
        {"RDROOT without data falls back to the installed directory", "@/nothing", "/src/build/bin/prog",
         "/nothing", "/installed", "/installed/codepage.dat"},
        {"a relative RDROOT is ignored", "dev", "/usr-bin/prog", "-", "/installed", "/installed/codepage.dat"},
        {"a relative RDROOT is ignored in the build tree too", "dev", "/src/build/bin/prog", "/src",
         "/src/src/lib/pgl/vrn/resources", "/src/src/lib/tcs/codepage.dat"},
    };
    for (const Case& c : cases) {
        // "@/dev" becomes the scratch directory plus "/dev"; other values are used as given.
        std::string rd = c.rdroot[0] == '@' ? root + (c.rdroot + 1) : c.rdroot;
        KestrelPlaces p = places(rd, c.exe);
        // "-" expects the empty string, anything else a path under the scratch directory.
        auto expect = [&](const char* rel) { return std::string(rel) == "-" ? "" : root + rel; };
        EXPECT_EQ(kestrel_dev_root(p), expect(c.devRoot)) << c.what;
        EXPECT_EQ(kestrel_resource_dir(p), expect(c.resources)) << c.what;
        EXPECT_EQ(kestrel_codepage_file(p), expect(c.codepage)) << c.what;
    }
}

TEST_F(PathsTree, NothingFoundNamesWhatWasTried)
{
    // An absolute RDROOT with nothing under it, an executable outside any build tree and no
    // installed directory.
    KestrelPlaces p = places(root + "/nothing", "/usr-bin/prog");
    p.installed = root + "/not-installed";
    EXPECT_EQ(kestrel_resource_dir(p), "");
    EXPECT_EQ(kestrel_codepage_file(p), "");
    // Both resource candidates are listed even though neither exists.
    EXPECT_EQ(kestrel_resource_dirs_tried(p),
              (std::vector<std::string>{root + "/nothing/src/lib/pgl/vrn/resources", root + "/not-installed"}));
    // No resource directory was found, so the code page list holds only the development tree's
    // file.
    EXPECT_EQ(kestrel_codepage_files_tried(p),
              (std::vector<std::string>{root + "/nothing/src/lib/tcs/codepage.dat"}));
}

TEST_F(PathsTree, ResourcesWithoutCodepageFile)
{
    // The source tree's own code page file is gone: the resource directory
    // found (the source tree's) has none either, and the installed one is
    // not consulted for it.
    ASSERT_EQ(unlink((root + "/src/src/lib/tcs/codepage.dat").c_str()), 0);
    // The source tree's resource directory still exists, so it is found, and the installed
    // directory, which has a code page file, is never reached.
    KestrelPlaces p = places("", "/src/build/bin/prog");
    EXPECT_EQ(kestrel_codepage_file(p), "");
    // The second candidate is codepage.dat inside the resource directory that was found.
    EXPECT_EQ(kestrel_codepage_files_tried(p),
              (std::vector<std::string>{root + "/src/src/lib/tcs/codepage.dat",
                                        root + "/src/src/lib/pgl/vrn/resources/codepage.dat"}));
}

} // namespace

TEST(Paths, ThisProcessIsInItsBuildTree)
{
    // The test runs from the build tree: without RDROOT it finds the source
    // tree it was built from, the same tree ctest names in RDROOT.
    const char* saved = std::getenv("RDROOT");
    // Copied because unsetenv and setenv may invalidate the pointer getenv returned.
    std::string keep = saved ? saved : "";
    unsetenv("RDROOT");
    // The places are read after unsetenv, so rdroot is empty.
    KestrelPlaces here = kestrel_places();
    std::string dev = kestrel_dev_root();
    std::string res = kestrel_resource_dir();
    std::string cp = kestrel_codepage_file();
    // RDROOT is restored before the checks, so a failing check leaves the environment as it was
    // found.
    if (saved)
        setenv("RDROOT", keep.c_str(), 1);
    EXPECT_EQ(here.rdroot, "");
    EXPECT_FALSE(here.executable.empty());
    // Holds only when the binary runs from inside the build tree it was compiled in.
    EXPECT_EQ(dev, here.sourceTree);
    EXPECT_EQ(res, dev + "/src/lib/pgl/vrn/resources");
    EXPECT_EQ(cp, dev + "/src/lib/tcs/codepage.dat");
    if (saved) {
        char a[PATH_MAX], b[PATH_MAX];
        // RDROOT and the compiled source tree may name the same directory differently, so both are
        // resolved before they are compared.
        ASSERT_NE(realpath(keep.c_str(), a), nullptr);
        ASSERT_NE(realpath(dev.c_str(), b), nullptr);
        EXPECT_STREQ(a, b);
    }
    EXPECT_FALSE(kestrel_executable_dir().empty());
}
