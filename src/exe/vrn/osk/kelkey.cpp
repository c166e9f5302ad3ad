/*
 * Reads one on-screen keyboard key from its text form and gives its labels, key string and font
 * point sizes. A key starts as a copy of the model's key settings with size 1. parseOptions then
 * takes the text before the first ";;" as both label and key string and applies each later
 * "name=value" piece through handleOption. Numbers are read leniently, so bad text gives 0,
 * integers stop at one billion and sizes are bounded by kel_clamp_value. Labels and key strings
 * keep their escapes as written and are decoded only when read.
 */
#include "kelkey.h"

#include "kelkeyboardmodel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// A leading '+' is removed, since from_chars refuses it. Fixed format stops at an exponent, so
// "1e3" reads as 1 and "2.5x" as 2.5, while text that is not a number, or a result that is not
// finite, gives 0.
float kel_parse_decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

// An optional sign, then digits up to the first non-digit; no digits gives 0. The value stays at
// 1000000000 once reached, so "99999999999" gives 1000000000 and "-12ab" gives -12.
long kel_parse_integer(std::string_view text)
{
    constexpr long limit = 1000000000L;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min(limit, v * 10 + (text[i] - '0'));
    return negative ? -v : v;
}

// !(v > 0) also catches NaN, so NaN and every non-positive value become 0; larger values are
// capped at KEL_VALUE_MAX.
float kel_clamp_value(float v)
{
    if (!(v > 0))
        return 0;
    return std::min(v, KEL_VALUE_MAX);
}

// Any value outside LABEL_TOP_LEFT..LABEL_BOTTOM_RIGHT becomes LABEL_INVALID.
KelLabelPosition kel_label_position(long value)
{
    if (value < LABEL_TOP_LEFT || value > LABEL_BOTTOM_RIGHT)
        return LABEL_INVALID;
    return static_cast<KelLabelPosition>(value);
}

// Every value other than left and right centres the line, as the layout does.
KelLineJustification kel_line_justification(long value)
{
    if (value == LINE_JUSTIFY_LEFT || value == LINE_JUSTIFY_RIGHT)
        return static_cast<KelLineJustification>(value);
    return LINE_JUSTIFY_CENTER;
}

// Encodes one code point as one to four UTF-8 bytes, e.g. 0xE9 as 0xC3 0xA9. Surrogates and values
// above 0x10FFFF give an empty string.
std::string kel_utf8_encode(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF)
            return s;
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

namespace {

// Gives -1 for any character that is not a hex digit, in either case.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// "\ooo" starting at text[i] (the first digit, 0-3): appends the byte and
// returns the index after the escape. A non-octal character before the
// third digit is dropped with the digits read so far.
size_t decodeOctal(std::string_view text, size_t i, std::string* out)
{
    // The caller passes only a first digit of 0 to 3, so the largest escape, "\377", is 255 and
    // fits a byte. E.g. "\101" appends 'A'. The failing character was already consumed, so "\12z"
    // drops the "z" too.
    int v = text[i++] - '0';
    for (int n = 1; n < 3; ++n) {
        if (i >= text.size())
            return i;
        char c = text[i++];
        if (!isOctal(c))
            return i;
        v = v * 8 + (c - '0');
    }
    *out += static_cast<char>(v);
    return i;
}

// "\xhhhh" with text[i] just after the "x": the low byte of the four hex
// digits. A non-hex character ends the escape and is dropped with them.
size_t decodeHex(std::string_view text, size_t i, std::string* out)
{
    // Exactly four digits are needed; "\x0141" gives 0x41, 'A'. Fewer digits at the end, or a
    // non-hex character, append nothing.
    unsigned v = 0;
    for (int n = 0; n < 4; ++n) {
        if (i >= text.size())
            return i;
        int d = hexDigit(text[i++]);
        if (d < 0)
            return i;
        v = v * 16 + static_cast<unsigned>(d);
    }
    *out += static_cast<char>(v & 0xFF);
    return i;
}

} // namespace

// Escapes: b, e, n, r and t name control bytes, 0 to 3 start an octal escape and x a hex one. Any
// other character is taken as itself, so "\\\\" gives "\\" and "\4" gives "4".
std::string kel_decode_string(std::string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size())
            break;  // a lone backslash at the end says nothing
        char e = text[i];
        switch (e) {
        case 'b': out += '\b'; ++i; break;
        case 'e': out += '\x1b'; ++i; break;
        case 'n': out += '\n'; ++i; break;
        case 'r': out += '\r'; ++i; break;
        case 't': out += '\t'; ++i; break;
        case '0': case '1': case '2': case '3': i = decodeOctal(text, i, &out); break;
        case 'x': i = decodeHex(text, i + 1, &out); break;
        default: out += e; ++i; break;
        }
    }
    return out;
}

// The other two constructors delegate here, so the model's settings are copied before keyChar or
// the options are set.
KelKey::KelKey(const KelKeyboardModel& model)
{
    assignProperties(model);
}

KelKey::KelKey(const KelKeyboardModel& model, char32_t c)
    : KelKey(model)
{
    keyChar = c;
}

KelKey::KelKey(const KelKeyboardModel& model, std::string_view text)
    : KelKey(model)
{
    parseOptions(text);
}

void KelKey::assignProperties(const KelKeyboardModel& model)
{
    // Only the KelKeySettings part of the model is copied; size is then set to 1 whatever the
    // settings held.
    static_cast<KelKeySettings&>(*this) = static_cast<const KelKeySettings&>(model);
    size = 1.0f;
}

void KelKey::parseOptions(std::string_view text)
{
    // E.g. "a;;size=2;;label=A" sets label and key string to "a", then applies "size=2" and
    // "label=A", so the later label wins. Text without ";;" is all label.
    size_t cut = text.find(";;");
    label = keyString = std::string(text.substr(0, cut));
    while (cut != std::string_view::npos) {
        text.remove_prefix(cut + 2);
        cut = text.find(";;");
        handleOption(text.substr(0, cut));
    }
}

namespace {

// OPT_NONE stands for any name that matches no entry and is ignored.
enum KeyOption {
    OPT_SIZE, OPT_CTRL_KEY, OPT_KEY_HEIGHT, OPT_FONT_SIZE, OPT_SHIFT_FONT_SIZE,
    OPT_HIDE_KEY, OPT_LABEL, OPT_SHIFT_TO, OPT_SHIFT_LOCK, OPT_SHIFT_ID,
    OPT_SHIFT_LABEL, OPT_SHIFT_LABEL_POSITION, OPT_LABEL_POSITION, OPT_KEY_STRING,
    OPT_BLANK, OPT_CAPS_KEY, OPT_KEY_CHAR, OPT_NONE,
};

struct KeyOptionName {
    const char* name;
    bool exact;  // otherwise any name beginning with it counts as it
    KeyOption option;
};

// Tried in this order, so "shiftLabelPosition" is not taken for "shiftLabel".
const KeyOptionName kKeyOptions[] = {
    {"size", false, OPT_SIZE},
    {"ctrlKey", false, OPT_CTRL_KEY},
    {"keyHeight", false, OPT_KEY_HEIGHT},
    {"fontSize", false, OPT_FONT_SIZE},
    {"shiftFontSize", false, OPT_SHIFT_FONT_SIZE},
    {"hideKey", false, OPT_HIDE_KEY},
    {"label", true, OPT_LABEL},
    {"shiftTo", false, OPT_SHIFT_TO},
    {"shiftLock", false, OPT_SHIFT_LOCK},
    {"shiftId", false, OPT_SHIFT_ID},
    {"shiftLabel", true, OPT_SHIFT_LABEL},
    {"shiftLabelPosition", false, OPT_SHIFT_LABEL_POSITION},
    {"labelPosition", false, OPT_LABEL_POSITION},
    {"keyString", false, OPT_KEY_STRING},
    {"blank", false, OPT_BLANK},
    {"capsKey", false, OPT_CAPS_KEY},
    {"keyChar", false, OPT_KEY_CHAR},
};

// The first entry in table order that matches wins. Prefix entries match any longer name, so
// "sizeX" counts as size.
KeyOption findKeyOption(std::string_view name)
{
    for (const KeyOptionName& o : kKeyOptions) {
        bool match = o.exact ? name == o.name : name.starts_with(o.name);
        if (match)
            return o.option;
    }
    return OPT_NONE;
}

// A key's character must be one a text can carry: no surrogates, nothing
// above U+10FFFF. Other values leave the key as it was.
void setKeyChar(KelKey* key, long v)
{
    if (v < 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return;
    key->keyChar = static_cast<char32_t>(v);
}

} // namespace

void KelKey::handleOption(std::string_view piece)
{
    // A piece with no '=', or whose value is empty after its leading blanks, changes nothing. The
    // name is not trimmed, so " size=2" is unknown, and trailing blanks stay in the value.
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos)
        return;
    std::string_view name = piece.substr(0, eq);
    std::string_view value = piece.substr(eq + 1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    if (value.empty())
        return;
    switch (findKeyOption(name)) {
    case OPT_SIZE: size = kel_clamp_value(kel_parse_decimal(value)); break;
    case OPT_CTRL_KEY: ctrlKey = kel_parse_integer(value) != 0; break;
    case OPT_KEY_HEIGHT: keyHeight = kel_clamp_value(kel_parse_decimal(value)); break;
    case OPT_FONT_SIZE: fontSize = kel_clamp_value(kel_parse_decimal(value)); break;
    // Unlike fontSize, this is read as an integer, so "12.5" gives 12.
    case OPT_SHIFT_FONT_SIZE: shiftFontSize = kel_clamp_value(static_cast<float>(kel_parse_integer(value))); break;
    case OPT_HIDE_KEY: hideKey = kel_parse_integer(value) != 0; break;
    case OPT_LABEL: label = value; break;
    case OPT_SHIFT_TO: shiftTo = value; break;
    // shiftLock also sets shiftTo, so a later shiftTo piece replaces its target.
    case OPT_SHIFT_LOCK: shiftLock = true; shiftTo = value; break;
    case OPT_SHIFT_ID: shiftId = value; break;
    case OPT_SHIFT_LABEL: shiftLabel = value; break;
    case OPT_SHIFT_LABEL_POSITION: shiftLabelPosition = kel_label_position(kel_parse_integer(value)); break;
    case OPT_LABEL_POSITION: labelPosition = kel_label_position(kel_parse_integer(value)); break;
    case OPT_KEY_STRING: keyString = value; break;
    case OPT_BLANK: blank = kel_parse_integer(value) != 0; break;
    case OPT_CAPS_KEY: capsKey = kel_parse_integer(value) != 0; break;
    case OPT_KEY_CHAR: setKeyChar(this, kel_parse_integer(value)); break;
    case OPT_NONE: break;
    }
}

// An empty label falls back to the UTF-8 form of keyChar; a keyChar of 0 leaves the empty label
// decoded as "".
std::string KelKey::getLabel() const
{
    if (label.empty() && keyChar != 0)
        return kel_utf8_encode(keyChar);
    return kel_decode_string(label);
}

std::string KelKey::getShiftLabel() const { return kel_decode_string(shiftLabel); }

std::string KelKey::getKeyString() const { return kel_decode_string(keyString); }

namespace {

// The value is halved and truncated, with 1 as the floor: 24 gives 12, 3 gives 1 and 0 gives 1.
int pointSize(float hundredths)
{
    float points = hundredths / 20 * 10;
    return points < 1 ? 1 : static_cast<int>(points);
}

} // namespace

int KelKey::labelPointSize() const { return pointSize(fontSize); }

int KelKey::shiftLabelPointSize() const { return pointSize(shiftFontSize); }
