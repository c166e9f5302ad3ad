// Feeds arbitrary bytes to the data file reader as a code-page file: every
// table kind and a key scheme are loaded from it, then freed.
#include "tcs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

// One private file per process; the reader only takes absolute paths.
const char* fuzzFile()
{
    static char path[64];
    if (!path[0]) {
        std::snprintf(path, sizeof path, "/tmp/fuzz_tcsfile.XXXXXX.dat");
        int fd = mkstemps(path, 4);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(path); });
    }
    return path;
}

void writeFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzzFile();
    writeFile(path, data, size);
    for (int kind : {0, 1, 2, 3, 4, 8})
        TCSFreeTbl(TCSLoadTbl(kind, path, "fuzz"));

    LPTCS* map = TCSKeyLoad(path, "fuzz.keyboard");
    if (map) {
        for (int code = 0; code < TCS_KEYMAP_SIZE; ++code) {
            char text[64];
            getkeyCP(map, code, text, sizeof text);
        }
        TCSFreeKeymap(map);
    }

    char names[256];
    TCSSectionNames(path, names, sizeof names);
    return 0;
}
