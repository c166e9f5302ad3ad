// Session files come from anywhere (imports, other users' exports): whatever
// the bytes, reading and editing a dictionary must stay inside its buffer,
// refuse what it cannot store, and give back what it stored.
#include "dict.h"
#include "keldict.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Includes keys that DictSetValue refuses ("[x", "a=b", "") and pairs that differ only in case
// (port/PORT), so both refusal and case folding are exercised.
const char* const kKeys[] = {"node", "port", "PORT", "k", "Filename", "lines", "a", "x", "[x", "a=b", ""};

// One scratch file per fuzzing process, removed when it exits.
struct ScratchFile {
    std::string path;
    ScratchFile()
    {
        char tmpl[] = "/tmp/fuzz_kcf-XXXXXX";
        int fd = ::mkstemp(tmpl);
        if (fd >= 0) {
            ::close(fd);
            path = tmpl;
        }
    }
    ~ScratchFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

const std::string& tempPath()
{
    // The static local creates the file once per process on first use; if mkstemp fails the path
    // stays empty and every input is skipped.
    static ScratchFile file;
    return file.path;
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_kcf: %s\n", what);
        std::abort();
    }
}

std::string get(DICT* d, const char* key)
{
    char buf[1024];
    int r = DictGetValue(d, nullptr, key, "\x01" "absent", buf, sizeof buf);
    // The value must end with a NUL inside the 1024-byte buffer, whatever the input bytes were.
    check(std::strlen(buf) < sizeof buf, "value overran its buffer");
    // A present key with an empty value returns 1, so only an absent key maps to the marker.
    return r ? std::string(buf) : std::string("\x01" "absent");
}

std::string stripLeadingBlanks(const char* v)
{
    while (*v == ' ' || *v == '\t')
        ++v;
    return v;
}

bool sameKeyIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

// Sets key to value; when the text has no braced value (where one key's
// lines may be another key's value), every other key must read as before.
void setAndCheck(DICT* d, const char* key, const char* value)
{
    const uint32_t before = d->rb->size;
    // A "{" anywhere in the text can make one key's lines part of another key's value, so the
    // check that other keys are unchanged runs only when the text has no "{".
    bool plain = !std::memchr(d->rb->buf, '{', d->rb->size);
    std::string others[sizeof kKeys / sizeof *kKeys];
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i)
        others[i] = get(d, kKeys[i]);
    std::string old(d->rb->buf, d->rb->size);
    int r = DictSetValue(d, nullptr, key, value);
    check(d->rb->size <= d->rb->maxsize, "text beyond the capacity");
    if (!r) {
        check(d->rb->size == before && std::string(d->rb->buf, d->rb->size) == old,
              "a refused set changed the text");
        return;
    }
    if (value)
        check(get(d, key) == stripLeadingBlanks(value), "a stored value reads differently");
    if (!plain)
        return;
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i) {
        // Skips the key that was set under any case spelling, since "PORT" and "port" name the
        // same key.
        if (!sameKeyIgnoringCase(kKeys[i], key))
            check(get(d, kKeys[i]) == others[i], "setting one key changed another");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = tempPath();
    if (path.empty() || !writeInput(path, data, size))
        return 0;
    DICT* d = DictCreate(0);
    if (!d)
        return 0;
    int read = DictReadFile(d, path.c_str());
    // After a successful read the text is exactly the input; after a refused read, this fresh
    // dictionary must still be empty.
    check(read == 0 || d->rb->size == size, "a read file was cut");
    check(read == 1 || d->rb->size == 0, "a refused file left text behind");
    for (const char* key : kKeys)
        get(d, key);

    // "a=" + 1020 + LF is 1023 bytes and "x=" + 1019 + LF is 1022, both within DICT_LINE_MAX.
    std::string longest(1020, 'L');
    setAndCheck(d, "node", "host.example");
    setAndCheck(d, "PORT", "2323");
    setAndCheck(d, "k", "{braced\nvalue}");
    setAndCheck(d, "k", "has{brace");
    setAndCheck(d, "lines", "  25   ");
    setAndCheck(d, "a", longest.c_str());
    setAndCheck(d, "x", std::string(1019, 'y').c_str());
    setAndCheck(d, "node", "a\nport=1");
    setAndCheck(d, "a=b", "1");
    setAndCheck(d, "", "1");
    setAndCheck(d, "Filename", "");
    setAndCheck(d, "port", nullptr);
    setAndCheck(d, "a", nullptr);

    // Through the typed face as well, on a copy.
    DICT* c = DictCopy(d);
    check(c && c->rb->size == d->rb->size && std::memcmp(c->rb->buf, d->rb->buf, d->rb->size) == 0,
          "copy differs");
    DictClose(c);
    KelDict typed(path.c_str());
    typed.intValueForKey("port");
    typed.boolValueForKey("lines");
    typed.stringValueForKey("k");
    typed.charValueForKey("node");
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int.
    typed.setIntForKey("port", -2147483647 - 1);
    typed.charValueForKey("port");
    DictClose(d);
    return 0;
}
