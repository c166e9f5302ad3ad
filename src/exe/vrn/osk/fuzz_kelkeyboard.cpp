// Keyboard layout files are installed data anyone may edit: whatever the
// bytes, reading one and laying out each of its layouts must neither crash
// nor hang, and every key must come out at least a pixel in size at a
// finite place.
#include "kelkeyboardfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_osk_keyboard: %s\n", what);
        std::abort();
    }
}

void checkKeys(const KelKeyboardModel& model)
{
    for (const KelKeyboardLine& line : model.keyboardLines()) {
        check(!line.empty(), "a line without keys");
        for (const auto& key : line) {
            check(std::isfinite(key->x()) && std::isfinite(key->y()), "key placed at no finite point");
            check(key->width() >= 1 && key->height() >= 1, "key smaller than a pixel");
            check(key->labelPointSize() >= 1 && key->shiftLabelPointSize() >= 1, "label point size below 1");
            key->getLabel();
            key->getShiftLabel();
            key->getKeyString();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KelKeyboardFile file;
    file.parseText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::pair<int, int> views[] = {{0, 0}, {1, 1}, {640, 160}, {-1, -1}, {4000, 0}};
    for (const auto& [name, model] : file.getKeyboards()) {
        check(file.getKeyboard(name) == model.get(), "layout not found by its name");
        for (auto [w, h] : views) {
            int r = model->layout(w, h);
            check(r == 0 || r == -1, "layout result");
            check(r == 0 || model->keyboardLines().empty(), "keys but no layout");
            if (r == 0)
                checkKeys(*model);
        }
    }
    return 0;
}
