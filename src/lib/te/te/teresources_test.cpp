// The report of missing resources: silent when everything is there, and
// otherwise naming exactly what is missing and where it was looked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "paths.h"
#include "pgl.h"
#include "teresources.h"

namespace {

class MissingResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RDROOT is saved so TearDown can restore or unset it, since each report sets it.
        if (const char* root = std::getenv("RDROOT")) {
            hadRdroot = true;
            savedRdroot = root;
        }
        tree = kestrel_dev_root();
        ASSERT_FALSE(tree.empty()) << "no source tree: RDROOT unset and not run from a build tree";
        // mkdtemp makes an empty scratch directory that serves both as a tree without data and as
        // a font directory without fonts.
        char tmpl[] = "/tmp/kestrel-res-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch = tmpl;
    }
    void TearDown() override
    {
        if (hadRdroot)
            setenv("RDROOT", savedRdroot.c_str(), 1);
        else
            unsetenv("RDROOT");
        // The null list goes back to the built-in font directories.
        font_setdirectories(nullptr, 0);
        // rmdir succeeds only because the scratch directory is still empty.
        rmdir(scratch.c_str());
    }
    // RDROOT set to `rdroot`, the font directories to `fontdir` ("" for the
    // built-in list made from the resource directory found then).
    std::string report(const std::string& rdroot, const std::string& fontdir)
    {
        setenv("RDROOT", rdroot.c_str(), 1);
        const char* dirs[] = {fontdir.c_str()};
        if (fontdir.empty())
            font_setdirectories(nullptr, 0);
        else
            font_setdirectories(dirs, 1);
        return TEMissingResources();
    }
    static bool has(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
    std::string tree, scratch;
    bool hadRdroot = false;
    std::string savedRdroot;
};

TEST_F(MissingResources, NothingToSayWhenAllIsThere)
{
    // The real tree holds the code page file and the fonts, so the report is empty.
    EXPECT_EQ(report(tree, ""), "");
}

TEST_F(MissingResources, EachMissingPieceIsNamedWithThePlacesTried)
{
    const std::string resources = tree + "/src/lib/pgl/vrn/resources";
    struct Case {
        const char* what;
        std::string rdroot, fontdir;
        bool noResources, noCodepage, noFonts;
    };
    const Case cases[] = {
        {"a tree without data, nothing installed", scratch, "", true, true, true},
        {"the fonts are there, the rest is not", scratch, resources, true, true, false},
        {"the fonts are missing", tree, scratch, false, false, true},
    };
    // If an installed resource directory would be found even with the scratch tree as root, the
    // "no resource directory" line could never appear, so the cases cannot hold.
    if (!kestrel_resource_dir(KestrelPlaces{scratch, "", "", "", kestrel_places().installed}).empty())
        GTEST_SKIP() << "an installed resource directory exists";
    for (const Case& c : cases) {
        std::string text = report(c.rdroot, c.fontdir);
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(text);
        // Each case has something missing, so the report is never empty.
        EXPECT_EQ(text.empty(), false);
        EXPECT_EQ(has(text, "- no resource directory; looked in: " + scratch + "/src/lib/pgl/vrn/resources, " +
                                kestrel_places().installed + "\n"),
                  c.noResources);
        EXPECT_EQ(has(text, "- no code page file (codepage.dat); looked for: " + c.rdroot + "/src/lib/tcs/codepage.dat;"),
                  c.noCodepage);
        EXPECT_EQ(has(text, "characters outside ASCII show as \"?\""), c.noCodepage);
        EXPECT_EQ(has(text, "- the terminal fonts termcs1, termcs2, termcs3 cannot be opened; font directories "
                            "searched: "),
                  c.noFonts);
        if (c.noFonts) {
            // With no font directory given, the built-in list is searched, and the report must
            // name its system font directory.
            EXPECT_TRUE(has(text, c.fontdir.empty() ? std::string("/usr/share/fonts/X11/misc") : c.fontdir));
        }
        // Every report that is not empty ends with the hint on how to mend it.
        EXPECT_TRUE(has(text, "set RDROOT to its source tree"));
    }
}

} // namespace
