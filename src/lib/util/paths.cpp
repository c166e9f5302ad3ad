/*
 * Finds the resource directory and code page file by building ordered candidate lists and
 * returning the first that exists on disk. The KestrelPlaces overloads depend only on their
 * argument and the file system; the no-argument ones fill it from RDROOT, /proc/self/exe and the
 * build-time macros, and first report a relative RDROOT once. The code page list takes its second
 * entry from the resource directory actually found, so it is built after that lookup.
 */
#include "paths.h"

#include "trace.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// The build writes the trees it was made from; a tree built without them
// behaves as installed.
#ifndef KESTREL_RESOURCE_DIR
#define KESTREL_RESOURCE_DIR "/usr/local/share/harrowgate"
#endif
#ifndef KESTREL_SOURCE_TREE
// Empty tree names make inside() false, so only RDROOT can then give a development tree.
#define KESTREL_SOURCE_TREE ""
#endif
#ifndef KESTREL_BUILD_TREE
#define KESTREL_BUILD_TREE ""
#endif

namespace {

constexpr const char* kDevResources = "/src/lib/pgl/vrn/resources";
constexpr const char* kDevCodepage = "/src/lib/tcs/codepage.dat";
constexpr const char* kCodepageName = "/codepage.dat";

bool isDir(const std::string& p)
{
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p)
{
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path with symbolic links resolved, as /proc/self/exe gives the
// executable; the path itself when it cannot be resolved.
std::string canonical(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// True when `file` lies somewhere below directory `dir`. A build tree
// "/src/build" must not claim "/src/build-old/bin/prog".
bool inside(const std::string& file, const std::string& dir)
{
    // An empty or relative directory never matches.
    if (file.empty() || dir.empty() || dir[0] != '/')
        return false;
    std::string d = canonical(dir);
    // Trailing slashes are trimmed so the comparison below sees a bare name; "/" alone stays.
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    std::string f = canonical(file);
    // For d "/src/build", "/src/build-old/bin/prog" shares the prefix but has '-' after it, so it
    // is outside; d itself and d plus "/" are too short to count.
    return f.size() > d.size() + 1 && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/';
}

std::string firstOf(const std::vector<std::string>& paths, bool (*exists)(const std::string&))
{
    for (const std::string& p : paths)
        if (exists(p))
            return p;
    return std::string();
}

} // namespace

KestrelPlaces kestrel_places()
{
    KestrelPlaces p;
    if (const char* root = std::getenv("RDROOT"))
        p.rdroot = root;
    char buf[PATH_MAX];
    // readlink does not terminate the buffer, so its returned length is used; on failure
    // executable stays empty.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        p.executable.assign(buf, static_cast<size_t>(n));
    p.buildTree = KESTREL_BUILD_TREE;
    p.sourceTree = KESTREL_SOURCE_TREE;
    p.installed = KESTREL_RESOURCE_DIR;
    return p;
}

std::string kestrel_dev_root(const KestrelPlaces& places)
{
    // An absolute RDROOT wins even when it does not exist; its candidate lists then fall through
    // to the installed directory.
    if (!places.rdroot.empty() && places.rdroot[0] == '/')
        return places.rdroot;
    if (!places.sourceTree.empty() && places.sourceTree[0] == '/' && inside(places.executable, places.buildTree))
        return places.sourceTree;
    return std::string();
}

std::string kestrel_dev_root()
{
    KestrelPlaces places = kestrel_places();
    if (!places.rdroot.empty() && places.rdroot[0] != '/') {
        // Static, so the warning is traced at most once per process.
        static bool told = false;
        if (!told)
            TE_Trace(TRACE_ERROR, "RDROOT ignored: \"%s\" is not an absolute path\n", places.rdroot.c_str());
        told = true;
    }
    return kestrel_dev_root(places);
}

std::vector<std::string> kestrel_resource_dirs_tried(const KestrelPlaces& places)
{
    std::vector<std::string> tried;
    std::string dev = kestrel_dev_root(places);
    if (!dev.empty())
        tried.push_back(dev + kDevResources);
    if (!places.installed.empty())
        tried.push_back(places.installed);
    return tried;
}

std::string kestrel_resource_dir(const KestrelPlaces& places)
{
    return firstOf(kestrel_resource_dirs_tried(places), isDir);
}

std::string kestrel_resource_dir()
{
    kestrel_dev_root();  // says once why a relative RDROOT is not used
    return kestrel_resource_dir(kestrel_places());
}

std::vector<std::string> kestrel_codepage_files_tried(const KestrelPlaces& places)
{
    std::vector<std::string> tried;
    std::string dev = kestrel_dev_root(places);
    if (!dev.empty())
        tried.push_back(dev + kDevCodepage);
    std::string res = kestrel_resource_dir(places);
    if (!res.empty())
        tried.push_back(res + kCodepageName);
    return tried;
}

std::string kestrel_codepage_file(const KestrelPlaces& places)
{
    return firstOf(kestrel_codepage_files_tried(places), isFile);
}

std::string kestrel_codepage_file()
{
    kestrel_dev_root();
    return kestrel_codepage_file(kestrel_places());
}

std::string kestrel_executable_dir()
{
    std::string path = kestrel_places().executable;
    size_t slash = path.rfind('/');
    // For "/a/b/prog" this gives "/a/b".
    return slash == std::string::npos ? "" : path.substr(0, slash);
}
