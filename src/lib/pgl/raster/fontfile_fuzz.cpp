// Font encoding files come from resource directories users can edit: the
// parser must take any bytes without crashing, hanging or overrunning.
#include "fontfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto ff = std::make_unique<FontFile>();
    if (fontfile_parse(reinterpret_cast<const char*>(data), size, "fuzz", ff.get()) == 0) {
        // A parsed file holds only absolute, terminated paths.
        for (int i = 0; i < ff->fontCount; ++i)
            if (ff->fonts[i][0] != '/' || std::strlen(ff->fonts[i]) > FONTFILE_MAX_LINE)
                __builtin_trap();
        if (ff->fontCount < 1 || ff->fontCount > FONTFILE_MAX_FONTS)
            __builtin_trap();
    }
    return 0;
}
