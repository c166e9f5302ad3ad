// Runs every terminal test script (*.kts) under src/lib/te twice: each push
// as one batch, and each byte as a batch of its own. Also checks that the
// harness itself catches what it must.

#include "tescript.h"

#include "paths.h"
#include "teheadless.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// RDROOT's tree, or the source tree of the build tree the test runs from.
std::string SourceRoot()
{
    return kestrel_dev_root();
}

// The code page data file the tree's script runs pass as cpfile; the harness cases further down
// pass "" instead, so they run on the built-in tables.
std::string CodePageFile()
{
    return tes_codepage_file();
}

// KTS_SCRIPTS (colon-separated paths) runs those scripts instead of the
// tree's: handy while writing a new one.
std::vector<std::string> FindScripts()
{
    std::vector<std::string> out;
    // A set, non-empty KTS_SCRIPTS replaces the tree search entirely; unset or empty falls through
    // to it.
    if (const char* only = getenv("KTS_SCRIPTS"); only && *only) {
        std::string list = only;
        size_t start = 0;
        // Splits on ':' and skips empty pieces: "a::b:" traces to end=1 (push "a"), end=2
        // (nothing), end=4 (push "b"), end=5 (nothing), then start=6 ends the loop.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) out.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    std::string root = SourceRoot();
    // With no source root the list is empty; the discovery test below reports that case.
    if (root.empty()) return out;
    fs::path dir = fs::path(root) / "src/lib/te";
    std::error_code ec;
    // The error_code overloads stop the walk at the first error instead of throwing, so a missing
    // directory simply yields no scripts.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".kts") out.push_back(it->path().string());
    }
    // The walk's order depends on the filesystem; sorting keeps test order and generated names
    // stable from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

struct ScriptCase {
    std::string path;
    bool bytewise;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.path << (c.bytewise ? " (bytewise)" : " (whole)"); }

std::vector<ScriptCase> AllCases()
{
    std::vector<ScriptCase> out;
    // Each script becomes two cases, whole batches first and then bytewise, matching the two runs
    // every script must pass.
    for (const std::string& p : FindScripts()) {
        out.push_back({p, false});
        out.push_back({p, true});
    }
    return out;
}

std::string CaseName(const testing::TestParamInfo<ScriptCase>& info)
{
    std::string root = SourceRoot() + "/src/lib/te/";
    std::string name = info.param.path;
    // The tree prefix is stripped and every non-alphanumeric byte becomes '_', as gtest names
    // require: "<root>/src/lib/te/vt/x.kts" gives "vt_x_kts_whole". A KTS_SCRIPTS path outside the
    // tree keeps its whole path.
    if (name.compare(0, root.size(), root) == 0) name = name.substr(root.size());
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + (info.param.bytewise ? "_bytewise" : "_whole");
}

class Script : public testing::TestWithParam<ScriptCase> {};

TEST_P(Script, Passes)
{
    KtsOptions options{GetParam().bytewise, CodePageFile()};
    std::string log;
    int failures = kts_run_file(GetParam().path, options, &log);
    EXPECT_EQ(failures, 0) << log;
}

INSTANTIATE_TEST_SUITE_P(Kts, Script, testing::ValuesIn(AllCases()), CaseName);
// When AllCases() is empty, gtest would otherwise fail the uninstantiated suite;
// FindsTheScriptsOfTheTree carries that check instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Script);

TEST(ScriptDiscovery, FindsTheScriptsOfTheTree)
{
    ASSERT_FALSE(SourceRoot().empty()) << "no source tree: RDROOT unset and not run from a build tree";
    EXPECT_FALSE(FindScripts().empty());
}

// The harness must catch what it exists to catch: a wrong screen, cursor,
// reply or attribute is a failure, and so is a script it cannot read.
struct HarnessCase {
    const char* script;
    int failures;
};

void PrintTo(const HarnessCase& c, std::ostream* os) { *os << "script with " << c.failures << " failures"; }

class Harness : public testing::TestWithParam<HarnessCase> {};

TEST_P(Harness, CountsFailures)
{
    // Every inline script must give the same failure count in both feeding modes.
    for (bool bytewise : {false, true}) {
        std::string log;
        KtsOptions options{bytewise, ""};
        EXPECT_EQ(kts_run(GetParam().script, "inline", options, &log), GetParam().failures)
            << GetParam().script << "\n" << log;
    }
}

// Each case gives the exact failure count a script must produce. Correct checks add 0, and each
// wrong check adds 1. A rejected line adds 1: a command before any term, an unknown emulation or
// field, a size or line out of range, an unknown command or escape, or an unterminated string.
INSTANTIATE_TEST_SUITE_P(
    Checks, Harness,
    testing::Values(HarnessCase{"term tty 5x20\npush \"ab\"\nrow 0 \"ab\"\ncursor 0 2\nrow 4 \"\"\n", 0},
                    HarnessCase{"term tty 5x20\npush \"ab\"\nrow 0 \"ax\"\n", 1},
                    HarnessCase{"term tty 5x20\npush \"ab\"\ncursor 0 1\n", 1},
                    HarnessCase{"term tty 5x20\nreply \"\"\n", 0},
                    HarnessCase{"term tty 5x20\nreply \"x\"\n", 1},
                    HarnessCase{"term tty 5x20\nattrs 0 \"20-\"\n", 0},
                    HarnessCase{"term tty 5x20\nattrs 0 \"19- 1b\"\n", 1},
                    HarnessCase{"term tty 5x20\nrow 7 \"\"\n", 1},
                    HarnessCase{"push \"a\"\n", 1},
                    HarnessCase{"term nosuch 5x20\n", 1},
                    HarnessCase{"term tty 500x20\n", 1},
                    HarnessCase{"term tty 5x20\nfrobnicate\n", 1},
                    HarnessCase{"term tty 5x20\npush \"a\\q\"\n", 1},
                    HarnessCase{"term tty 5x20\npush \"abc\n", 1},
                    HarnessCase{"term tty 5x20\nexpect nosuchfield 1\n", 1},
                    HarnessCase{"term tty 5x20\nexpect vcols 20\nexpect vlines 5\n", 0},
                    HarnessCase{"# only a comment\n\n", 0},
                    HarnessCase{"term tty 5x20\npush \"\\x41\\102\\e\"\nrow 0 \"AB\"\ncursor 0 2\n", 0},
                    HarnessCase{"term tty 5x20\nkey F1 \"\\e]M\"\nkey 266 \"\\e]W\"\nkey 275 none\n", 0},
                    HarnessCase{"term tty 5x20\nkey F1 none\n", 1}));

TEST(Harness, UnreadableFileIsAFailure)
{
    std::string log;
    // A missing file counts as exactly one failure, and its log line names the cause.
    EXPECT_EQ(kts_run_file("/nonexistent/x.kts", KtsOptions{false, ""}, &log), 1);
    EXPECT_NE(log.find("cannot be read"), std::string::npos);
}

}  // namespace
