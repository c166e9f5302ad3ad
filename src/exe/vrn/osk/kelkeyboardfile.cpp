/*
 * Turns keyboard layout file text into named KelKeyboardModel objects held in keyboardList.
 * parseFile reads the whole file, parseText cuts it into lines, and parseFileLine routes each line
 * by its first byte. Settings live in this object's KelKeySettings fields. They are copied into a
 * layout when it is made, and into the current layout after every setting line, so each setting
 * reaches the layout being read and every later one.
 */
#include "kelkeyboardfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

KelKeyboardFile::KelKeyboardFile(const std::string& filename)
{
    parseFile(filename);
}

int KelKeyboardFile::parseFile(const std::string& filename)
{
    std::error_code ec;
    // A missing path, a directory or a stat error gives -1 without throwing, because the
    // error_code overload is used.
    if (!std::filesystem::is_regular_file(filename, ec))
        return -1;
    std::ifstream in(filename, std::ios::binary);
    if (!in)
        return -1;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    parseText(text);
    return 0;
}

void KelKeyboardFile::parseText(std::string_view text)
{
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The '\n' is consumed with its line; without one, the rest of the text is the last line.
        // So "a\r\nb" gives "a\r" and then "b".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        parseFileLine(line);
    }
}

void KelKeyboardFile::parseFileLine(std::string_view line)
{
    if (line.empty())
        return;
    switch (line.front()) {
    // A line that starts with CR and holds more text after it is skipped like a comment.
    case '\r':
    case '#':
        return;
    case '+': {
        std::string name(line.substr(1));
        auto model = std::make_unique<KelKeyboardModel>(*this, name);
        current = model.get();
        keyboardList[name] = std::move(model);  // a later layout of the same name replaces it
        return;
    }
    case '-':
        // assignProperties copies all current settings, not only this one. Before any '+' line
        // there is no layout, and the setting waits in the file object for the next one.
        parseOption(line.substr(1));
        if (current)
            current->assignProperties(*this);
        return;
    default:
        // Key lines that come before the first '+' line are dropped.
        if (current)
            current->parseLine(line);
        return;
    }
}

namespace {

enum FileOption {
    FOPT_SPACING, FOPT_MARGIN, FOPT_KEY_HEIGHT, FOPT_FONT_SIZE, FOPT_SHIFT_FONT_SIZE,
    FOPT_LABEL_POSITION, FOPT_SHIFT_LABEL_POSITION, FOPT_LINE_JUSTIFICATION,
    FOPT_KEYBOARD_HEIGHT, FOPT_NONE,
};

FileOption findFileOption(std::string_view name)
{
    struct Entry {
        const char* name;
        FileOption option;
    };
    static const Entry kOptions[] = {
        {"spacing", FOPT_SPACING},
        {"margin", FOPT_MARGIN},
        {"keyHeight", FOPT_KEY_HEIGHT},
        {"fontSize", FOPT_FONT_SIZE},
        {"shiftFontSize", FOPT_SHIFT_FONT_SIZE},
        {"labelPosition", FOPT_LABEL_POSITION},
        {"shiftLabelPosition", FOPT_SHIFT_LABEL_POSITION},
        {"lineJustification", FOPT_LINE_JUSTIFICATION},
        {"keyboardHeight", FOPT_KEYBOARD_HEIGHT},
    };
    for (const Entry& e : kOptions)
        if (name == e.name)
            return e.option;
    return FOPT_NONE;
}

} // namespace

int KelKeyboardFile::parseOption(std::string_view text)
{
    size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return -1;
    std::string_view name = text.substr(0, space);
    // Example: "spacing  4" splits at the first space into "spacing" and "  4", and the loop below
    // leaves "4".
    std::string_view value = text.substr(space);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    if (value.empty())
        return -1;
    // Unknown names fall to FOPT_NONE and still return 0.
    switch (findFileOption(name)) {
    case FOPT_SPACING: spacing = kel_clamp_value(kel_parse_decimal(value)); break;
    case FOPT_MARGIN: margin = kel_clamp_value(kel_parse_decimal(value)); break;
    case FOPT_KEY_HEIGHT: keyHeight = kel_clamp_value(kel_parse_decimal(value)); break;
    case FOPT_FONT_SIZE: fontSize = kel_clamp_value(kel_parse_decimal(value)); break;
    case FOPT_SHIFT_FONT_SIZE: shiftFontSize = kel_clamp_value(kel_parse_decimal(value)); break;
    case FOPT_LABEL_POSITION: labelPosition = kel_label_position(kel_parse_integer(value)); break;
    case FOPT_SHIFT_LABEL_POSITION: shiftLabelPosition = kel_label_position(kel_parse_integer(value)); break;
    case FOPT_LINE_JUSTIFICATION: lineJustification = kel_line_justification(kel_parse_integer(value)); break;
    case FOPT_KEYBOARD_HEIGHT:
        // Clamping the long before the cast keeps the value within int range.
        keyboardHeight = static_cast<int>(std::clamp<long>(kel_parse_integer(value), 0, KEL_KEYBOARD_HEIGHT_MAX));
        break;
    case FOPT_NONE: break;
    }
    return 0;
}

KelKeyboardModel* KelKeyboardFile::getKeyboard(const std::string& name) const
{
    auto it = keyboardList.find(name);
    // The pointer stays owned by keyboardList until a layout of that name replaces it or this
    // object is destroyed.
    return it == keyboardList.end() ? nullptr : it->second.get();
}
