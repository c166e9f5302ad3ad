/*
 * Builds a report for the user of what a terminal needs but cannot find: the resource directory,
 * the code page file, and each terminal face. It returns "" when nothing is missing. Otherwise it
 * returns a header line, one "- " line per problem naming the places tried, and a closing line on
 * how to mend it.
 */
#include "teresources.h"

#include <vector>

#include "paths.h"
#include "pgl.h"

namespace {

// Items are separated by ", " with nothing before the first; an empty list gives "".
std::string joined(const std::vector<std::string>& items)
{
    std::string s;
    for (const std::string& item : items)
        s += (s.empty() ? "" : ", ") + item;
    return s;
}

// Copies the font library's n directory names into strings.
std::vector<std::string> fontDirectories()
{
    const char** dirs = nullptr;
    int n = font_getdirectories(&dirs);
    return std::vector<std::string>(dirs, dirs + n);
}

} // namespace

std::string TEMissingResources()
{
    KestrelPlaces places = kestrel_places();
    std::string problems;
    std::string resources = kestrel_resource_dir();
    if (resources.empty())
        problems += "- no resource directory; looked in: " + joined(kestrel_resource_dirs_tried(places)) + "\n";
    // Checked even when the resource directory was found; with no places to try, the line says
    // there was nowhere to look.
    if (kestrel_codepage_file().empty()) {
        std::vector<std::string> tried = kestrel_codepage_files_tried(places);
        problems += "- no code page file (codepage.dat); " +
                    (tried.empty() ? std::string("without a resource directory there is nowhere to look")
                                   : "looked for: " + joined(tried)) +
                    "; characters outside ASCII show as \"?\"\n";
    }
    std::vector<std::string> faces;
    // Each face is tried on its own, and all that fail are named on one line.
    for (const char* face : TE_TERMINAL_FACES)
        if (!font_available(face))
            faces.push_back(face);
    if (!faces.empty())
        problems += "- the terminal fonts " + joined(faces) + " cannot be opened; font directories searched: " +
                    joined(fontDirectories()) + "; the screen stays blank\n";
    // Nothing missing: the empty string, with no header or hint.
    if (problems.empty())
        return problems;
    return "Kestrel VRN cannot show text as the host sends it: its resources are missing.\n" + problems +
           "Run it from its build tree, set RDROOT to its source tree, or install it (cmake --install).\n";
}
