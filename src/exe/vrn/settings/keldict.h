// KelDict: the typed face of a settings dictionary, and the only way the
// rest of the application touches session settings.
//
// A missing key reads as 0, "" or null. An invalid dictionary (a session file
// that could not be read) reads like an empty one and refuses every change.
#pragma once

#include "dict.h"

#include <string>

class KelDict {
public:
    KelDict();                          // empty
    KelDict(const KelDict& other);      // independent copy
    explicit KelDict(const char* path); // read from a session file
    ~KelDict();

    // Every holder owns its dictionary outright; replace it wholesale.
    KelDict& operator=(const KelDict&) = delete;

    bool isValid() const { return _dict != nullptr; }
    // 1 when the whole text was saved to `path`, 0 otherwise (old file kept).
    int saveDict(const char* path);

    // atoi of the value: blanks, an optional sign, digits up to the first
    // non-digit; 0 when there are none or the key is absent.
    int intValueForKey(const char* key) const;
    bool boolValueForKey(const char* key) const { return intValueForKey(key) != 0; }
    std::string stringValueForKey(const char* key) const;
    // A copy owned by this object, valid until the next call; null when the
    // key is absent or the dictionary invalid.
    char* charValueForKey(const char* key);

    // 1 when stored, 0 when refused (invalid dictionary, a key or value the
    // file could not give back as written, a line or text too long). A null
    // value removes the key.
    int setStringForKey(const char* key, const char* value);
    int setIntForKey(const char* key, int value);

private:
    DICT* _dict;
    char* _dupString;
};
