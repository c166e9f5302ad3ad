// Font lookup over hostile fonts.dir and fonts.alias files: the input is
// split at NUL bytes into a name or pattern, a fonts.dir and a fonts.alias.
// Lookups must end (alias loops, costly patterns) and stay in bounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "pgl.h"

namespace {

std::string g_dir;

void writeFile(const std::string& name, const char* data, size_t size)
{
    std::string p = g_dir + "/" + name;
    if (FILE* f = fopen(p.c_str(), "w")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
}

void removeDir()
{
    unlink((g_dir + "/fonts.dir").c_str());
    unlink((g_dir + "/fonts.alias").c_str());
    rmdir(g_dir.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_dir.empty()) {
        char tmpl[] = "/tmp/pglfuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            return 0;
        g_dir = tmpl;
        atexit(removeDir);
        const char* dirs[] = {g_dir.c_str()};
        font_setdirectories(dirs, 1);
    }
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t a = in.find('\0');
    size_t b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
    std::string name = in.substr(0, std::min(a, size_t(512)));
    std::string dir = a == std::string::npos ? "" : in.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    std::string alias = b == std::string::npos ? "" : in.substr(b + 1);
    writeFile("fonts.dir", dir.data(), dir.size());
    writeFile("fonts.alias", alias.data(), alias.size());

    int found = 0;
    free(font_findfont(name.c_str(), 14, 0, &found));
    free(findfont_nowildcard(name.c_str(), &found));
    int n = 0;
    char** list = font_enumfonts(name.c_str(), 100, &n);
    for (int i = 0; i < n; ++i)
        match(name.c_str(), list[i]);
    font_freefontnames(list);
    match(name.c_str(), dir.c_str());
    strcmpn(name.c_str(), alias.c_str());
    xlfdheight(name.c_str());
    return 0;
}
