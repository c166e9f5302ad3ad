#include "paths.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTREL_RESOURCE_DIR
#define KESTREL_RESOURCE_DIR "/usr/local/share/harrowgate"
#endif

namespace {
bool isDir(const std::string& p)
{
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string kestrel_resource_dir()
{
    // Only an absolute RDROOT counts: a relative one would mean reading
    // from the working directory.
    if (const char* root = std::getenv("RDROOT"); root && root[0] == '/') {
        std::string dev = std::string(root) + "/src/lib/pgl/vrn/resources";
        if (isDir(dev))
            return dev;
    }
    return isDir(KESTREL_RESOURCE_DIR) ? KESTREL_RESOURCE_DIR : "";
}

std::string kestrel_executable_dir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}
