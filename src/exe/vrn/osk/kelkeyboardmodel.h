// One on-screen keyboard layout: its lines of keys and where they go in a
// view of a given size.
#pragma once

#include "kelkey.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KelKeyboardFile;

using KelKeyboardLine = std::vector<std::unique_ptr<KelKey>>;
using KelKeyboardLineList = std::vector<KelKeyboardLine>;

class KelKeyboardModel : public KelKeySettings {
public:
    KelKeyboardModel(const KelKeyboardFile& file, std::string name);

    void assignProperties(const KelKeyboardFile& file);
    const std::string& name() const { return keyboardName; }
    int height() const { return keyboardHeight; }
    const KelKeyboardLineList& keyboardLines() const { return keyLines; }

    // Appends a line of keys; -1 when a "[" has no closing "]" (the keys
    // before it stay). A line that ends up without keys is not kept.
    int parseLine(std::string_view text);
    // Places every key for a view of width x height pixels; -1, -1 keeps the
    // last size. -1 when there is nothing to lay out (no keys).
    int layout(int width, int height);

    float lineSize(const KelKeyboardLine& line) const;
    // Index of the line with the largest sum of key sizes (the first of
    // equal ones), -1 without lines.
    int maxLineSize() const;
    float totalKeyHeight() const;

    // Decodes one UTF-8 character from at most len bytes and returns the
    // bytes used (1 to 4; 0 only when len is 0). Malformed, overlong,
    // surrogate or cut-off sequences give U+FFFD for their first byte.
    static int readUTF8(const unsigned char* bytes, size_t len, char32_t* out);

    int keyboardHeight = 0;
    int keyboardWidth = 0;
    bool calculateHeight = true;
    std::string specialKey, specialValue;
    std::string keyboardName;
    KelKeyboardLineList keyLines;

private:
    float fitKeySize(float keySize, float total, int lines) const;
    void layoutLine(const KelKeyboardLine& line, float keySize, float w, float y) const;
};
