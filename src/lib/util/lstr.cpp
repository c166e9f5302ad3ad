/*
 * Keeps heap copies of strings in caller-owned slots.
 */
#include "lstr.h"

#include <cstdlib>
#include <cstring>

int lsetstr(char** slot, const char* text)
{
    if (text && text == *slot)
        return 0;
    if (!text) {
        std::free(*slot);
        *slot = nullptr;
        return 1;
    }
    // The copy is made before the old one is freed, so text may point inside the held string.
    char* copy = strdup(text);
    if (!copy)
        return 1;
    std::free(*slot);
    *slot = copy;
    return 0;
}

const char* lgetstr(const char* text) { return text ? text : ""; }

int lfreestr(char** slot) { return lsetstr(slot, nullptr); }
