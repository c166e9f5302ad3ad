/*
 * Exercises the private file helpers inside a fresh temporary directory. It checks modes 0700 and
 * 0600, and that OS_OPEN_NEW refuses an existing file with EEXIST. It also checks that truncating
 * and appending opens refuse a symbolic link, and that os_mkdir_private rejects a file or a link
 * to one but accepts a link to a directory. The tree is removed with rm -rf at the end.
 */
#include "osfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkdtemp fills in the XXXXXX of tmpl in place; on failure the empty string makes the first ASSERT
// stop the test.
std::string makeTempDir()
{
    char tmpl[] = "/tmp/kestrel-os-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

mode_t modeOf(const std::string& p)
{
    struct stat st;
    // Only the permission bits are compared; 0 stands for a failed stat.
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(OsFile, PrivateCreationAndModes)
{
    std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    std::string sub = dir + "/conf";
    ASSERT_EQ(os_mkdir_private(sub.c_str()), 0);
    EXPECT_EQ(modeOf(sub), 0700u);
    EXPECT_EQ(os_mkdir_private(sub.c_str()), 0);  // already there

    std::string file = sub + "/a.kcf";
    int fd = os_open_write(file.c_str(), OS_OPEN_NEW);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(os_write_all(fd, "abc", 3), 0);
    close(fd);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_TRUE(os_is_file(file.c_str()));
    EXPECT_FALSE(os_is_dir(file.c_str()));

    errno = 0;
    EXPECT_LT(os_open_write(file.c_str(), OS_OPEN_NEW), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_LT(os_mkdir_private(file.c_str()), 0);  // exists, not a directory

    std::string link = sub + "/link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_LT(os_open_write(link.c_str(), OS_OPEN_TRUNCATE), 0);
    EXPECT_LT(os_open_write(link.c_str(), OS_OPEN_APPEND), 0);
    EXPECT_LT(os_mkdir_private(link.c_str()), 0);  // a link to a file
    std::string dirlink = dir + "/dirlink";
    ASSERT_EQ(symlink(sub.c_str(), dirlink.c_str()), 0);
    EXPECT_EQ(os_mkdir_private(dirlink.c_str()), 0);  // a link the user made to a directory
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
