// Arbitrary map texts: the parser must never crash, hang or leak, and every
// tree it returns must be one the keyboard can walk: a node has children
// exactly when its result is -2, no byte appears twice at one level, no
// sequence starts with a printable byte, and the size stays in its bound.
#include "keymap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace {

int FuzzLookup(const char* name)
{
    static const char* const keys[] = {"clear", "enter", "delete", "pfk1", "pa1", "tab"};
    for (int i = 0; i < 6; ++i)
        if (strcasecmp(name, keys[i]) == 0)
            return i;
    return -1;
}

void Check(const te3270state* root, const std::string& error)
{
    int nodes = 0;
    std::vector<const te3270state*> todo{root};
    while (!todo.empty()) {
        const te3270state* level = todo.back();
        todo.pop_back();
        bool seen[256] = {};
        for (const te3270state* n = level; n; n = n->next) {
            if (n->match < 0 || n->match > 255 || seen[n->match])
                abort();
            seen[n->match] = true;
            if (level == root && n->match >= 0x20 && n->match <= 0x7E)
                abort();
            if ((n->result == -2) != (n->address != nullptr) || n->result < -2 || n->result > 5)
                abort();
            if (KeyMapFind(level, static_cast<unsigned char>(n->match)) != n)
                abort();
            if (++nodes > kKeyMapMaxNodes)
                abort();
            if (n->address)
                todo.push_back(n->address);
        }
    }
    if (!error.empty() && (error.find('\n') != std::string::npos || error.size() > 300))
        abort();
}

void Run(const std::string& text, const char* entry)
{
    std::string error;
    te3270state* root = InitKeyTermCapControl(text.c_str(), entry, FuzzLookup, &error);
    Check(root, error);
    CleanUpMapping(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text stops at a NUL, as a C string does.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    Run(text, "generic");
    // The first name in the text, so the entry found is often the first one.
    size_t start = text.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.");
    if (start != std::string::npos) {
        size_t end =
            text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.", start);
        Run(text, text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    }
    return 0;
}
