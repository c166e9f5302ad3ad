/*
 * Tests the settings code that sets up a user's session configuration. Each fixture test runs with
 * HOME, USER and RDROOT pointed into a temporary directory, and session files are "shipped" into
 * the tree's resource directory. The calls under test create the private configuration directory,
 * copy the shipped `.kcf` files or write a generated default, pick the default session, make
 * unique session file names, import foreign files and locate keyboard and codepage data. The tests
 * check the file text, the permission bits, the directory listings and the returned paths.
 */
#include "appconfig.h"

#include "settings_testutil.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Appended to RDROOT by resources(), and to the working directory in WorkingDirectoryIsNeverUsed.
const char* const kResources = "/src/lib/pgl/vrn/resources";

// Names are sorted so that comparisons with expected vectors do not depend on directory order. The
// error_code overload does not throw, so a missing directory gives an empty list.
std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A private HOME and a development tree (RDROOT) with its own shipped
// session files, so nothing outside the test's directories is touched.
class AppConfig : public ::testing::Test {
protected:
    // Members are built in declaration order, so tmp_ already exists when the three ScopedEnv
    // members call tmp_.file(). They are destroyed in reverse order, so the variables are restored
    // before tmp_ goes away.
    AppConfig()
        : home_("HOME", tmp_.file("home")), user_("USER", std::string("alice")),
          rdroot_("RDROOT", tmp_.file("tree"))
    {
        // Only HOME is made; the configuration directory is left for the code under test to
        // create.
        fs::create_directories(tmp_.file("home"));
        fs::create_directories(resources());
    }

    std::string home() const { return tmp_.file("home"); }
    std::string configDir() const { return home() + "/.Kestrel-VRN"; }
    std::string resources() const { return tmp_.file("tree") + kResources; }
    void ship(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(writeFile(resources() + "/" + name, text));
    }
    // The text the generated default session is expected to have. user comes from USER, and
    // sshConfigDir from the fixture's HOME.
    std::string defaultKcf() const
    {
        return "[(null)]\n"
               "node=\n"
               "commtype=7\n"
               "sshport=22\n"
               "port=23\n"
               "user=alice\n"
               "teltermtype=\n"
               "hka=1\n"
               "useAuth=1\n"
               "usePub=1\n"
               "bsdel=0\n"
               "TE3270EnExAtt=1\n"
               "default=1\n"
               "lines=25\n"
               "col=80\n"
               "emulate=11\n"
               "colorfg0=1\n"
               "colorbg0=16\n"
               "colorfg4=15\n"
               "MBMode=1\n"
               "CursorColor=1\n"
               "cptrxin=STD 437 MS-DOS Latin US\n"
               "cptrxout=STD 437 MS-DOS Latin US\n"
               "ConfigTitle=Black on White\n"
               "sshConfigDir="
               + home() + "/.ssh\n";
    }

    // Must stay declared before the ScopedEnv members that take paths from it.
    TempDir tmp_;
    ScopedEnv home_;
    ScopedEnv user_;
    ScopedEnv rdroot_;
};

TEST_F(AppConfig, DefaultDictionaryText)
{
    std::unique_ptr<KelDict> d(app_create_default_dictionary());
    ASSERT_TRUE(d && d->isValid());
    std::string path = tmp_.file("d.kcf");
    ASSERT_EQ(d->saveDict(path.c_str()), 1);
    std::string text = readFile(path);
    std::string expected = defaultKcf();
    // Line by line first, so a difference names its line.
    std::istringstream got(text), want(expected);
    std::string g, w;
    // Walks the expected lines, so a missing line is reported by its number. The whole-text
    // comparison afterwards also catches extra trailing lines.
    for (int line = 1; std::getline(want, w); ++line) {
        ASSERT_TRUE(std::getline(got, g)) << "missing line " << line << ": " << w;
        EXPECT_EQ(g, w) << "line " << line;
    }
    EXPECT_EQ(text, expected);
}

TEST_F(AppConfig, LoadCreatesPrivateDirectoryAndDefaultFile)
{
    // Nothing is shipped, so loading has to generate default.kcf itself.
    std::unique_ptr<KelDict> d(app_load_default_config());
    ASSERT_TRUE(d && d->isValid());
    EXPECT_EQ(fileMode(configDir()), 0700u);
    std::string path = configDir() + "/default.kcf";
    EXPECT_EQ(readFile(path), defaultKcf());
    EXPECT_EQ(fileMode(path), 0600u);
    // Filename is set in memory only, after the file was written.
    EXPECT_EQ(d->stringValueForKey("Filename"), path);
    // Both spellings of the key are expected to give the path.
    EXPECT_EQ(d->stringValueForKey("filename"), path);
    EXPECT_TRUE(d->boolValueForKey("default"));
}

TEST_F(AppConfig, LoadCopiesShippedFilesAndPicksDefault)
{
    // Only a.kcf, b-lab.kcf and c-zero.kcf are expected to be copied: notes.txt, UPPER.KCF and the
    // bare ".kcf" are not. Of the three copied files, only b-lab has default=1, so it is the one
    // loaded.
    ship("a-plain.kcf", "[(null)]\ndefault=0\nConfigTitle=Plain\n");
    ship("b-lab.kcf", "[(null)]\ndefault=1\nConfigTitle=Lab\nnode=lab\n");
    ship("c-zero.kcf", "[(null)]\nConfigTitle=Zero\n");
    ship("notes.txt", "not a session\n");
    ship("UPPER.KCF", "[(null)]\ndefault=1\n");
    ship(".kcf", "[(null)]\ndefault=1\n");
    std::unique_ptr<KelDict> d(app_load_default_config());
    ASSERT_TRUE(d && d->isValid());
    EXPECT_EQ(d->stringValueForKey("ConfigTitle"), "Lab");
    // b-lab.kcf has no Filename line, and the loaded dictionary keeps it that way.
    EXPECT_EQ(d->stringValueForKey("Filename"), "");  // as read
    EXPECT_EQ(listDir(configDir()), (std::vector<std::string>{"a-plain.kcf", "b-lab.kcf", "c-zero.kcf"}));
    for (const auto& name : listDir(configDir())) {
        EXPECT_EQ(fileMode(configDir() + "/" + name), 0600u) << name;
        EXPECT_EQ(readFile(configDir() + "/" + name), readFile(resources() + "/" + name));
    }
}

// No copied file has default=1. The generated default text must then replace the shipped
// default.kcf, while a.kcf is copied unchanged.
TEST_F(AppConfig, NoDefaultAmongFilesCreatesDefaultKcf)
{
    ship("a.kcf", "[(null)]\ndefault=0\n");
    ship("default.kcf", "[(null)]\nConfigTitle=Shipped\n");
    std::unique_ptr<KelDict> d(app_load_default_config());
    ASSERT_TRUE(d && d->isValid());
    EXPECT_EQ(d->stringValueForKey("ConfigTitle"), "Black on White");
    EXPECT_EQ(readFile(configDir() + "/default.kcf"), defaultKcf());
    EXPECT_EQ(readFile(configDir() + "/a.kcf"), "[(null)]\ndefault=0\n");
}

// The edited copy in dest must survive. The 5000-byte file must arrive whole. The symbolic link
// and the directory named sub.kcf must not be copied, so dest ends with just two names.
TEST_F(AppConfig, CopyNeverOverwritesAndSkipsLinks)
{
    ship("mine.kcf", "[(null)]\nnode=shipped\n");
    ship("big.kcf", "[(null)]\nk=" + std::string(5000, 'b') + "\n");
    std::string outside = tmp_.file("outside.kcf");
    ASSERT_TRUE(writeFile(outside, "[(null)]\nsecret=1\n"));
    ASSERT_EQ(::symlink(outside.c_str(), (resources() + "/link.kcf").c_str()), 0);
    ASSERT_EQ(::mkdir((resources() + "/sub.kcf").c_str(), 0700), 0);
    std::string dest = tmp_.file("dest");
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(dest + "/mine.kcf", "[(null)]\nnode=edited\n"));
    EXPECT_EQ(app_copy_default_kcf(dest.c_str()), 1);
    EXPECT_EQ(readFile(dest + "/mine.kcf"), "[(null)]\nnode=edited\n");
    EXPECT_EQ(readFile(dest + "/big.kcf"), readFile(resources() + "/big.kcf"));
    EXPECT_EQ(listDir(dest), (std::vector<std::string>{"big.kcf", "mine.kcf"}));
}

TEST_F(AppConfig, CopyWithoutResourcesFails)
{
    // Overrides the fixture's RDROOT for this test only. A resource directory that is found anyway
    // comes from outside the tree, and the test is skipped.
    ScopedEnv noTree("RDROOT", tmp_.file("nothing-here"));
    if (!app_resource_path().empty())
        GTEST_SKIP() << "an installed resource directory exists";
    EXPECT_EQ(app_copy_default_kcf(tmp_.path().c_str()), -1);
}

// The directory already exists, so the call must not copy the shipped a.kcf into it.
TEST_F(AppConfig, ExistingDirectoryIsNotRefilled)
{
    ship("a.kcf", "[(null)]\ndefault=1\n");
    ASSERT_EQ(::mkdir(configDir().c_str(), 0700), 0);
    EXPECT_EQ(app_get_config_directory(), configDir());
    EXPECT_EQ(listDir(configDir()), std::vector<std::string>{});
}

// The symlink's target receives default.kcf, while the reported paths keep the link's name.
TEST_F(AppConfig, ConfigDirectoryLinkIsFollowedFileIsRefused)
{
    // A link the user made to a directory of their own is used as it is.
    std::string elsewhere = tmp_.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), configDir().c_str()), 0);
    EXPECT_EQ(app_get_config_directory(), configDir());
    std::unique_ptr<KelDict> d(app_load_default_config());
    ASSERT_TRUE(d && d->isValid());
    EXPECT_EQ(d->stringValueForKey("Filename"), configDir() + "/default.kcf");
    EXPECT_EQ(listDir(elsewhere), std::vector<std::string>{"default.kcf"});

    // A plain file in its place is never written over.
    ASSERT_EQ(::unlink(configDir().c_str()), 0);
    ASSERT_TRUE(writeFile(configDir(), "a file"));
    EXPECT_EQ(app_get_config_directory(), "");
    EXPECT_EQ(readFile(configDir()), "a file");
}

// Each of three HOME values is tried: unset (an empty optional), empty and relative. All three
// must give the password database's home directory.
TEST_F(AppConfig, HomeFallsBackToPasswordDatabase)
{
    struct passwd* pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>(""),
                                            std::optional<std::string>("relative/home")}) {
        ScopedEnv h("HOME", home);
        std::unique_ptr<KelDict> d(app_create_default_dictionary());
        EXPECT_EQ(d->stringValueForKey("sshConfigDir"), std::string(pw->pw_dir) + "/.ssh");
    }
}

// Each of the 20 paths must lie in the configuration directory and be named by 32 lowercase hex
// digits plus `.kcf`. The call must already have created it with mode 0600, and no path may
// repeat.
TEST_F(AppConfig, UniquePathsDiffer)
{
    const std::regex name("[0-9a-f]{32}\\.kcf");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string p = app_create_unique_config_path();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.rfind(configDir() + "/", 0), 0u) << p;
        EXPECT_TRUE(std::regex_match(app_get_filename_from_path(p.c_str()), name)) << p;
        EXPECT_EQ(fileMode(p), 0600u);
        EXPECT_TRUE(seen.insert(p).second) << "duplicate " << p;
    }
}

// A child process starts with the parent's counter and, within the same
// second, would hash the same text without the process id.
TEST_F(AppConfig, UniquePathsDifferAcrossProcesses)
{
    // Made before the fork, so parent and child both create their files in a directory that
    // already exists.
    ASSERT_FALSE(app_get_config_directory().empty());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports its path through the pipe. _exit skips the atexit handlers and the test
    // framework's teardown in the child; its status is 0 only if every byte was written.
    if (child == 0) {
        std::string p = app_create_unique_config_path();
        ssize_t n = ::write(fds[1], p.data(), p.size());
        ::_exit(n == static_cast<ssize_t>(p.size()) ? 0 : 1);
    }
    std::string mine = app_create_unique_config_path();
    ::close(fds[1]);
    char buf[512];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    std::string theirs(buf, static_cast<size_t>(n));
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(theirs));
}

TEST(AppFilename, LastComponent)
{
    EXPECT_EQ(app_get_filename_from_path("/a/b/c.kcf"), "c.kcf");
    EXPECT_EQ(app_get_filename_from_path("c.kcf"), "c.kcf");
    // A path ending in "/" has no last component, so the result is empty, as it is for an empty
    // string or null.
    EXPECT_EQ(app_get_filename_from_path("/a/b/"), "");
    EXPECT_EQ(app_get_filename_from_path(""), "");
    EXPECT_EQ(app_get_filename_from_path(nullptr), "");
}

TEST_F(AppConfig, ImportStoresUniqueCopy)
{
    // The space in the name shows that the stored copy gets a generated name rather than the
    // source's.
    std::string src = tmp_.file("My Host.kcf");
    ASSERT_TRUE(writeFile(src, "; exported\n[(null)]\nnode=myhost\nCursorColor=0\ncolorfg0=3\n"
                               "colorfg4=0\nFilename=/old/place.kcf\n"));
    std::string saved;
    std::unique_ptr<KelDict> d(app_import_kcf_file(src.c_str(), &saved));
    ASSERT_TRUE(d && d->isValid());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.rfind(configDir() + "/", 0), 0u);
    EXPECT_NE(app_get_filename_from_path(saved.c_str()), "My Host.kcf");
    EXPECT_EQ(d->stringValueForKey("Filename"), saved);
    EXPECT_EQ(d->stringValueForKey("ConfigTitle"), "My Host.kcf");
    // The source's CursorColor=0 and colorfg4=0 are expected to come back as 3 and 13;
    // ImportKeepsChosenColours shows that non-zero values are kept.
    EXPECT_EQ(d->intValueForKey("CursorColor"), 3);
    EXPECT_EQ(d->intValueForKey("colorfg4"), 13);
    EXPECT_EQ(fileMode(saved), 0600u);
    // Read back from disk: unlike a plain load, the stored file carries its own path, replacing
    // the imported Filename=/old/place.kcf.
    KelDict stored(saved.c_str());
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(stored.stringValueForKey("filename"), saved);
    EXPECT_EQ(stored.stringValueForKey("node"), "myhost");
    EXPECT_EQ(stored.stringValueForKey("ConfigTitle"), "My Host.kcf");
    EXPECT_EQ(stored.intValueForKey("CursorColor"), 3);
    // The stored text must begin with the source's leading lines, comment included.
    EXPECT_EQ(readFile(saved).rfind("; exported\n[(null)]\nnode=myhost\n", 0), 0u);
    // The configuration directory and its default file were made first.
    EXPECT_TRUE(fs::exists(configDir() + "/default.kcf"));
    // The imported file itself is untouched.
    EXPECT_NE(readFile(src).find("CursorColor=0"), std::string::npos);
}

TEST_F(AppConfig, ImportKeepsChosenColours)
{
    std::string src = tmp_.file("keep.kcf");
    ASSERT_TRUE(writeFile(src, "[(null)]\nCursorColor=5\ncolorfg0=3\ncolorfg4=9\n"));
    std::string saved;
    std::unique_ptr<KelDict> d(app_import_kcf_file(src.c_str(), &saved));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->intValueForKey("CursorColor"), 5);
    EXPECT_EQ(d->intValueForKey("colorfg4"), 9);
}

// Importing the same source twice must give two distinct files, both present.
TEST_F(AppConfig, ImportTwiceGivesTwoFiles)
{
    std::string src = tmp_.file("same.kcf");
    ASSERT_TRUE(writeFile(src, "[(null)]\nnode=h\n"));
    std::string first, second;
    std::unique_ptr<KelDict> a(app_import_kcf_file(src.c_str(), &first));
    std::unique_ptr<KelDict> b(app_import_kcf_file(src.c_str(), &second));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(AppConfig, ImportOfUnreadableFileFails)
{
    // A non-empty start value shows that a failed import clears it.
    std::string saved = "stale";
    EXPECT_EQ(app_import_kcf_file(tmp_.file("missing.kcf").c_str(), &saved), nullptr);
    EXPECT_EQ(saved, "");
    std::string big = tmp_.file("big.kcf");
    // A 40000-character line must make the import fail.
    ASSERT_TRUE(writeFile(big, "[(null)]\n" + std::string(40000, 'x') + "\n"));
    EXPECT_EQ(app_import_kcf_file(big.c_str(), &saved), nullptr);
    // No stray reserved names were left behind.
    EXPECT_EQ(listDir(configDir()), std::vector<std::string>{"default.kcf"});
}

TEST_F(AppConfig, ResourcePaths)
{
    // Keyboard and codepage paths stay empty until their files are shipped.
    EXPECT_EQ(app_resource_path(), resources());
    EXPECT_EQ(app_get_keyboard_path(), "");
    ship("vrn.kskeyboard", "x");
    EXPECT_EQ(app_get_keyboard_path(), resources() + "/vrn.kskeyboard");

    EXPECT_EQ(app_codepage_file_path(), "");
    ship("codepage.dat", "x");
    EXPECT_EQ(app_codepage_file_path(), resources() + "/codepage.dat");
    // A codepage.dat under src/lib/tcs in the tree is expected to win over the one in the resource
    // directory.
    std::string tcs = tmp_.file("tree") + "/src/lib/tcs";
    fs::create_directories(tcs);
    ASSERT_TRUE(writeFile(tcs + "/codepage.dat", "y"));
    EXPECT_EQ(app_codepage_file_path(), tcs + "/codepage.dat");
}

// Data is never taken from the working directory: not "./codepage.dat",
// and not a tree named by a relative RDROOT.
TEST_F(AppConfig, WorkingDirectoryIsNeverUsed)
{
    // The working directory is given every file the lookups could find, and RDROOT is set to ".".
    std::string cwd = tmp_.file("cwd");
    fs::create_directories(cwd + kResources);
    fs::create_directories(cwd + "/src/lib/tcs");
    ASSERT_TRUE(writeFile(cwd + "/codepage.dat", "x"));
    ASSERT_TRUE(writeFile(cwd + "/src/lib/tcs/codepage.dat", "x"));
    ASSERT_TRUE(writeFile(cwd + kResources + std::string("/vrn.kskeyboard"), "x"));
    fs::path old = fs::current_path();
    fs::current_path(cwd);
    ScopedEnv relative("RDROOT", std::string("."));
    std::string res = app_resource_path();
    std::string codepage = app_codepage_file_path();
    std::string keyboard = app_get_keyboard_path();
    // Restored straight after the three calls, before any check.
    fs::current_path(old);
    // Each result must neither contain the working directory nor start with "."; an empty result
    // passes both checks, because rfind on an empty string gives npos.
    EXPECT_EQ(res.find(cwd), std::string::npos) << res;
    EXPECT_NE(res.rfind(".", 0), 0u) << res;
    EXPECT_EQ(codepage.find(cwd), std::string::npos) << codepage;
    EXPECT_NE(codepage.rfind(".", 0), 0u) << codepage;
    EXPECT_EQ(keyboard.find(cwd), std::string::npos) << keyboard;
    EXPECT_NE(keyboard.rfind(".", 0), 0u) << keyboard;
}

} // namespace
