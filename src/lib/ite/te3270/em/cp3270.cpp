// Host code pages of the 3270: the generated tables, lookup by setting
// value, and the Unicode-to-EBCDIC direction used for every typed and pasted
// character.
#include "cp3270.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "cp3270_tables.inc"

namespace {

constexpr int kPageCount = static_cast<int>(sizeof kCp3270Pages / sizeof kCp3270Pages[0]);

// Unicode -> EBCDIC for one page. Most graphics are Latin-1, so those get a
// direct table; the few beyond U+00FF (euro, overline, ...) a sorted list.
struct Reverse {
    std::array<int16_t, 256> latin1;
    std::vector<std::pair<uint16_t, uint8_t>> beyond;  // sorted by Unicode
};

Reverse buildReverse(const Cp3270& cp)
{
    Reverse r;
    r.latin1.fill(-1);
    // Should two graphics ever show the same character, the lower byte wins:
    // the walk goes up and keeps the first byte seen, and the stable sort
    // keeps that byte first among equals, where lower_bound finds it. The
    // generator refuses such a page and no page shipped has one, so this
    // only fixes the rule.
    for (int b = CP3270_GRAPHIC_FIRST; b <= CP3270_GRAPHIC_LAST; ++b) {
        uint16_t u = cp.toUnicode[b];
        if (u >= 256)
            r.beyond.emplace_back(u, static_cast<uint8_t>(b));
        else if (r.latin1[u] < 0)
            r.latin1[u] = static_cast<int16_t>(b);
    }
    std::stable_sort(r.beyond.begin(), r.beyond.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return r;
}

// Built once, on first use, for all pages; a function-local static is
// initialised exactly once even when several sessions type at once.
const std::array<Reverse, kPageCount>& reverses()
{
    static const std::array<Reverse, kPageCount> all = [] {
        std::array<Reverse, kPageCount> a;
        for (int i = 0; i < kPageCount; ++i)
            a[i] = buildReverse(kCp3270Pages[i]);
        return a;
    }();
    return all;
}

// The index of cp in the page list, or -1 for a pointer that is not one of
// ours (std::less orders unrelated pointers safely).
int pageIndex(const Cp3270* cp)
{
    std::less<const Cp3270*> before;
    if (!cp || before(cp, kCp3270Pages) || !before(cp, kCp3270Pages + kPageCount))
        return -1;
    return static_cast<int>(cp - kCp3270Pages);
}

// ASCII case folding by hand: the C library's follows the locale, and in a
// Turkish one "IBM" would not fold to "ibm".
bool startsWithNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix) {
        char c = *s >= 'A' && *s <= 'Z' ? static_cast<char>(*s - 'A' + 'a') : *s;
        if (c != *prefix)
            return false;
    }
    return true;
}

// The CCSID of a setting value: digits, after an optional "cp" or "ibm"
// prefix that may be followed by '-'; -1 when the value is not of that form.
long ccsidOf(const char* s)
{
    size_t prefix = startsWithNoCase(s, "ibm") ? 3 : startsWithNoCase(s, "cp") ? 2 : 0;
    s += prefix;
    if (prefix && *s == '-')
        ++s;
    if (!*s)
        return -1;
    long n = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9')
            return -1;
        n = n * 10 + (*s - '0');
        if (n > 99999)  // no CCSID is this long; also keeps n from overflowing
            return -1;
    }
    return n;
}

} // namespace

const Cp3270* Cp3270Default()
{
    return &kCp3270Pages[0];
}

const Cp3270* Cp3270Find(const char* name)
{
    if (!name)
        return nullptr;
    long wanted = ccsidOf(name);
    if (wanted < 0)
        return nullptr;
    for (const Cp3270& cp : kCp3270Pages)
        if (ccsidOf(cp.name) == wanted)
            return &cp;
    return nullptr;
}

int Cp3270Count()
{
    return kPageCount;
}

const Cp3270* Cp3270At(int i)
{
    return i >= 0 && i < kPageCount ? &kCp3270Pages[i] : nullptr;
}

int Cp3270FromUnicode(const Cp3270* cp, uint32_t u)
{
    int i = pageIndex(cp);
    if (i < 0)
        return -1;
    const Reverse& r = reverses()[i];
    if (u < 256)
        return r.latin1[u];
    if (u > 0xFFFF)
        return -1;
    auto it = std::lower_bound(r.beyond.begin(), r.beyond.end(), u,
                               [](const auto& e, uint32_t v) { return e.first < v; });
    return it != r.beyond.end() && it->first == u ? it->second : -1;
}
