// The keyboard layout file: every on-screen keyboard layout, by name.
//
// A text file read line by line; its first byte says what a line is:
//
//   (empty), "#"    a comment
//   +NAME           a new layout, the current one from here on
//   -NAME VALUE     a setting for the layouts and keys that follow
//   anything else   a line of keys of the current layout
//
// Only "\r" and "\n" are taken off line ends, so files with CR LF line
// ends read like the others and an unterminated last line keeps all of it.
#pragma once

#include "kelkeyboardmodel.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

using KelKeyboardList = std::map<std::string, std::unique_ptr<KelKeyboardModel>>;

class KelKeyboardFile : public KelKeySettings {
public:
    KelKeyboardFile() = default;
    explicit KelKeyboardFile(const std::string& filename);

    // 0, or -1 when the file cannot be opened (nothing is read then).
    int parseFile(const std::string& filename);
    // Reads layout file text as parseFile does with a file's contents.
    void parseText(std::string_view text);
    // A setting "name value"; 0, or -1 when it has no value.
    int parseOption(std::string_view text);
    KelKeyboardModel* getKeyboard(const std::string& name) const;
    const KelKeyboardList& getKeyboards() const { return keyboardList; }

    KelKeyboardList keyboardList;
    int keyboardHeight = 0;  // pixels; 0: computed from the keys

private:
    void parseFileLine(std::string_view line);

    KelKeyboardModel* current = nullptr;
};
