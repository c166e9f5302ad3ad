/*
 * Builds one layout's rows of KelKey objects from key lines, then places them in pixels. parseLine
 * turns a line of text into a row, with one key per UTF-8 character or per bracketed name. layout
 * takes a whole-pixel key size from the longest row and the view width. It then either derives the
 * keyboard height from that size or shrinks the keys to fit a given height, and layoutLine
 * positions each row. The settings and keyboardHeight come from the file through assignProperties.
 */
#include "kelkeyboardmodel.h"

#include "kelkeyboardfile.h"
#include "trace.h"

#include <algorithm>
#include <cmath>

KelKeyboardModel::KelKeyboardModel(const KelKeyboardFile& file, std::string name)
    : keyboardName(std::move(name))
{
    assignProperties(file);
}

void KelKeyboardModel::assignProperties(const KelKeyboardFile& file)
{
    // Only the KelKeySettings part is overwritten; the name, key lines and width stay.
    // calculateHeight is recomputed each time, so a later keyboardHeight of 0 switches height
    // computing back on.
    static_cast<KelKeySettings&>(*this) = static_cast<const KelKeySettings&>(file);
    keyboardHeight = file.keyboardHeight;
    calculateHeight = keyboardHeight == 0;
}

int KelKeyboardModel::readUTF8(const unsigned char* bytes, size_t len, char32_t* out)
{
    if (len == 0)
        return 0;
    unsigned char lead = bytes[0];
    *out = KEL_REPLACEMENT_CHARACTER;
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    int n;
    char32_t v, min;
    if ((lead & 0xE0) == 0xC0) {
        // Example: C3 A9 gives v = 3, then 3*64 + 0x29 = 0xE9, which is at least 0x80, so 2 bytes
        // are used. The overlong C0 80 gives 0, which is below min, so the result is U+FFFD.
        n = 1, v = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 2, v = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 3, v = lead & 0x07, min = 0x10000;
    } else {
        return 1;  // a stray continuation byte or 0xF8-0xFF
    }
    // Only the lead byte is consumed on failure, so the bytes after it are read again as
    // characters of their own.
    if (len < static_cast<size_t>(n) + 1)
        return 1;
    for (int i = 1; i <= n; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 1;
        v = v * 64 + (bytes[i] & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 1;
    *out = v;
    return n + 1;
}

int KelKeyboardModel::parseLine(std::string_view text)
{
    keyLines.emplace_back();
    KelKeyboardLine& line = keyLines.back();
    int result = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            size_t close = text.find(']', i + 1);
            if (close == std::string_view::npos) {
                result = -1;
                break;
            }
            // The text between the brackets names one key; the brackets are not part of the name.
            // "ab[Shift]" gives three keys.
            line.push_back(std::make_unique<KelKey>(*this, text.substr(i + 1, close - i - 1)));
            i = close + 1;
            continue;
        }
        char32_t c;
        i += readUTF8(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, &c);
        line.push_back(std::make_unique<KelKey>(*this, c));
    }
    // The layout measures each line by its first key: a line without keys
    // would have nothing to measure.
    if (line.empty())
        keyLines.pop_back();
    return result;
}

float KelKeyboardModel::lineSize(const KelKeyboardLine& line) const
{
    float sum = 0;
    for (const auto& key : line)
        sum += key->size;
    return sum;
}

int KelKeyboardModel::maxLineSize() const
{
    int best = -1;
    float bestSize = 0;
    for (size_t i = 0; i < keyLines.size(); ++i) {
        float s = lineSize(keyLines[i]);
        if (best < 0 || s > bestSize)
            best = static_cast<int>(i), bestSize = s;
    }
    return best;
}

float KelKeyboardModel::totalKeyHeight() const
{
    float sum = 0;
    for (const KelKeyboardLine& line : keyLines)
        if (!line.empty())
            sum += line.front()->keyHeight;
    return sum;
}

// With a height given, the keys shrink a pixel at a time until all lines
// fit: the largest whole keySize with 2M + nS + keySize x T within the
// height, never below one pixel.
float KelKeyboardModel::fitKeySize(float keySize, float total, int lines) const
{
    // Example: height 200, margin 5, 4 lines and spacing 2 leave a room of 182. With keySize 50
    // and total 4, 200 exceeds that, so keySize becomes floor(182/4) = 45.
    float room = keyboardHeight - 2 * margin - lines * spacing;
    if (total > 0 && room < keySize * total)
        keySize = std::floor(room / total);
    return std::max(keySize, 1.0f);
}

void KelKeyboardModel::layoutLine(const KelKeyboardLine& line, float keySize, float w, float y) const
{
    float length = -spacing;
    for (const auto& key : line)
        length += key->size * keySize + key->spacing;
    const KelKey& first = *line.front();
    float m = first.margin;
    float offset;
    switch (first.lineJustification) {
    case LINE_JUSTIFY_LEFT: offset = 0; break;
    case LINE_JUSTIFY_RIGHT: offset = keyboardWidth - 2 * m - length; break;
    // Left places the row at the margin; right ends it a margin short of keyboardWidth; any other
    // value centres it in the width w inside the margins.
    default: offset = (w - length) / 2; break;
    }
    float x = offset + m;
    TE_Trace(TRACE_KEYBOARD, "%2d Keys lineMargin = %3.2f, lineSize = %3.2f (%2.2f)\n",
             static_cast<int>(line.size()), m, length, lineSize(line));
    for (const auto& key : line) {
        key->_x = x;
        key->_y = y;
        // A key is never narrower or shorter than one pixel, though x advances by the unclamped
        // width.
        key->_width = std::max(key->size * keySize, 1.0f);
        key->_height = std::max(key->keyHeight * keySize, 1.0f);
        x += key->size * keySize + spacing;
    }
}

int KelKeyboardModel::layout(int width, int height)
{
    if (width != -1 && height != -1) {
        keyboardWidth = std::max(width, 0);
        keyboardHeight = std::max(height, 0);
    }
    const float S = spacing, M = margin;
    TE_Trace(TRACE_KEYBOARD, "%s: laying out keyboard %s in %d x %d sized view\n", "layout",
             keyboardName.c_str(), keyboardWidth, keyboardHeight);
    TE_Trace(TRACE_KEYBOARD, "  spacing = %.2f\n", S);
    TE_Trace(TRACE_KEYBOARD, "  margin = %.2f\n", M);
    TE_Trace(TRACE_KEYBOARD, "  keyHeight = %.2f\n", keyHeight);
    int maxLine = maxLineSize();
    if (maxLine < 0) {
        // With no keys, a computed height still gets KEL_KEYBOARD_HEIGHT_MIN.
        if (calculateHeight)
            keyboardHeight = KEL_KEYBOARD_HEIGHT_MIN;
        TE_Trace(TRACE_KEYBOARD, "%s: keyboard %s has no keys\n", "layout", keyboardName.c_str());
        return -1;
    }
    const KelKeyboardLine& longest = keyLines[maxLine];
    float units = lineSize(longest);
    int n = static_cast<int>(keyLines.size());
    float w = keyboardWidth - 2 * M;
    // Keys of no width at all still get the smallest key size rather than a
    // division by zero.
    float keySize = units > 0 ? (w - static_cast<float>(longest.size() - 1) * S) / units : 1.0f;
    TE_Trace(TRACE_KEYBOARD, "  keySize = %2.2f (%d)\n", keySize, static_cast<int>(longest.size()));
    // Example: width 320 and margin 5 give w = 310. A longest line of 10 keys of size 1 with
    // spacing 2 gives (310 - 18) / 10 = 29.2, rounded to 29. The result is capped at KEL_VALUE_MAX
    // and kept at 1 or more.
    keySize = std::max(std::floor(std::min(keySize, KEL_VALUE_MAX) + 0.5f), 1.0f);
    float T = totalKeyHeight();
    if (calculateHeight) {
        // Continuing the example with 4 lines of keyHeight 1: h = 29*4 + 10 + 6 = 132, which is
        // then clamped to the height limits.
        float h = keySize * T + 2 * M + (n - 1) * S;
        keyboardHeight = static_cast<int>(std::clamp(h, static_cast<float>(KEL_KEYBOARD_HEIGHT_MIN),
                                                     static_cast<float>(KEL_KEYBOARD_HEIGHT_MAX)));
        TE_Trace(TRACE_KEYBOARD, "%s: keyboardHeight is now %d\n", "layout", keyboardHeight);
    } else {
        keySize = fitKeySize(keySize, T, n);
    }
    TE_Trace(TRACE_KEYBOARD, "  Adjusted keySize = %2.2f %2.2f (%2.2f)\n", keySize, T, keySize * T);
    TE_Trace(TRACE_KEYBOARD, "  Margin = %2.2f(%2.2f)\n", M, 2 * M);
    // A given height centres the rows. For 200 pixels high, 4 lines, spacing 2 and keySize 45, the
    // first row starts at (200 - 186) / 2 = 7.
    float y = calculateHeight ? M : (keyboardHeight - ((n - 1) * S + keySize * T)) / 2;
    for (const KelKeyboardLine& line : keyLines) {
        layoutLine(line, keySize, w, y);
        y += line.front()->keyHeight * keySize + S;
    }
    return 0;
}
