#include "keldict.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Values are read into a line-sized buffer: 1023 characters at most.
constexpr int kValueMax = DICT_LINE_MAX;
// Numbers are read the way the format always did, into 20 bytes.
constexpr int kNumberMax = 20;
// The one setting that holds a secret.
constexpr const char* kSecretKey = "sshPassphrase";

// atoi without its undefined overflow: out-of-range numbers saturate.
int parseInt(const char* s)
{
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    return static_cast<int>(v);
}

} // namespace

KelDict::KelDict() : _dict(DictCreate(0)), _dupString(nullptr) {}

KelDict::KelDict(const KelDict& other) : _dict(DictCopy(other._dict)), _dupString(nullptr) {}

KelDict::KelDict(const char* path) : _dict(DictCreate(0)), _dupString(nullptr)
{
    if (_dict && !DictReadFile(_dict, path)) {
        DictClose(_dict);
        _dict = nullptr;
    }
}

KelDict::~KelDict()
{
    std::free(_dupString);
    DictClose(_dict);
}

int KelDict::saveDict(const char* path)
{
    if (!_dict)
        return 0;
    // A pass phrase read from an older session file still works, but it is
    // never written back in the clear: the user is asked for it instead.
    char probe[2];
    if (!DictGetValue(_dict, nullptr, kSecretKey, "", probe, sizeof probe))
        return DictWriteFile(_dict, path);
    KelDict copy(*this);
    copy.setStringForKey(kSecretKey, nullptr);
    return copy._dict ? DictWriteFile(copy._dict, path) : 0;
}

int KelDict::intValueForKey(const char* key) const
{
    if (!_dict)
        return 0;
    char value[kNumberMax];
    if (!DictGetValue(_dict, nullptr, key, "", value, sizeof value))
        return 0;
    return parseInt(value);
}

std::string KelDict::stringValueForKey(const char* key) const
{
    if (!_dict)
        return std::string();
    char value[kValueMax];
    DictGetValue(_dict, nullptr, key, "", value, sizeof value);
    return value;
}

char* KelDict::charValueForKey(const char* key)
{
    std::free(_dupString);
    _dupString = nullptr;
    if (!_dict)
        return nullptr;
    char value[kValueMax];
    if (DictGetValue(_dict, nullptr, key, "", value, sizeof value))
        _dupString = strdup(value);
    return _dupString;
}

int KelDict::setStringForKey(const char* key, const char* value)
{
    return _dict ? DictSetValue(_dict, nullptr, key, value) : 0;
}

int KelDict::setIntForKey(const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return setStringForKey(key, text);
}
