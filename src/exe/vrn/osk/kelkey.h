// One key of an on-screen keyboard layout, and the settings that keys,
// layouts and the layout file share.
//
// A key is either a character key (one UTF-8 character of a key line: it
// types that character) or a bracketed key "[text;;name=value;;...]" whose
// first piece is its label and key string and whose further pieces are
// options. Labels and key strings may hold escapes ("\e", "\101", "\x001b").
// No Qt here: the widget keeps its button in the key's visual pointer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum KelLabelPosition : int {
    LABEL_TOP_LEFT = 0,
    LABEL_TOP_CENTER = 1,
    LABEL_TOP_RIGHT = 2,
    LABEL_MIDDLE_LEFT = 3,
    LABEL_MIDDLE_CENTER = 4,
    LABEL_MIDDLE_RIGHT = 5,
    LABEL_BOTTOM_LEFT = 6,
    LABEL_BOTTOM_CENTER = 7,
    LABEL_BOTTOM_RIGHT = 8,
    LABEL_INVALID = 9,
};

enum KelLineJustification : int {
    LINE_JUSTIFY_CENTER = 0,
    LINE_JUSTIFY_LEFT = 1,
    LINE_JUSTIFY_RIGHT = 2,
};

// Bounds of the numbers a layout file may give. Sizes, heights, gaps and
// font sizes are kept finite and between 0 and KEL_VALUE_MAX so the layout
// arithmetic can neither divide by zero nor overflow a pixel coordinate.
constexpr float KEL_VALUE_MAX = 100000.0f;
constexpr int KEL_KEYBOARD_HEIGHT_MIN = 20;       // a computed height is never lower
constexpr int KEL_KEYBOARD_HEIGHT_MAX = 1000000;  // nor higher
constexpr char32_t KEL_REPLACEMENT_CHARACTER = 0xFFFD;

// "A decimal number read from the start of the text": the settings and key
// options accept a decimal prefix; no number, or one out of bounds, gives 0
// (before the caller's own clamping).
float kel_parse_decimal(std::string_view text);
// An optionally signed integer prefix; no digits give 0; saturates at
// +-1000000000.
long kel_parse_integer(std::string_view text);
// Clamps a size, gap or font size into [0, KEL_VALUE_MAX].
float kel_clamp_value(float v);
KelLabelPosition kel_label_position(long value);
KelLineJustification kel_line_justification(long value);
// The UTF-8 bytes of one character (nothing for a surrogate or a value above
// U+10FFFF).
std::string kel_utf8_encode(char32_t c);
// Decodes the escapes of labels and key strings: "\b" "\e" "\n" "\r" "\t",
// "\ooo" (first digit 0-3), "\xhhhh" (the low byte of the value) and "\c"
// for any other c. An escape broken off by a wrong digit is dropped whole.
std::string kel_decode_string(std::string_view text);

// The settings a layout file gives and every layout and key copies when it
// is made: later setting lines change only what is made after them.
struct KelKeySettings {
    float spacing = 0;          // gap between keys and lines, key units before scaling
    float margin = 0;           // around the keyboard, pixels
    float fontSize = 20;        // label size, hundredths of the key height
    float shiftFontSize = 10;   // shift-label size, likewise
    float keyHeight = 1;        // key height in key units
    KelLabelPosition labelPosition = LABEL_MIDDLE_CENTER;
    KelLabelPosition shiftLabelPosition = LABEL_TOP_LEFT;
    std::string shiftId;
    KelLineJustification lineJustification = LINE_JUSTIFY_CENTER;
};

class KelKeyboardModel;

class KelKey : public KelKeySettings {
public:
    explicit KelKey(const KelKeyboardModel& model);
    // A character key: it types c.
    KelKey(const KelKeyboardModel& model, char32_t c);
    // A bracketed key from the text between "[" and "]".
    KelKey(const KelKeyboardModel& model, std::string_view text);

    void assignProperties(const KelKeyboardModel& model);
    void parseOptions(std::string_view text);
    // One "name=value" piece; pieces without "=" or value are ignored.
    void handleOption(std::string_view piece);

    // The label as shown: decoded; a character key without a label shows
    // its character.
    std::string getLabel() const;
    std::string getShiftLabel() const;
    std::string getKeyString() const;
    float getFontSize() const { return fontSize; }
    float getShiftFontSize() const { return shiftFontSize; }
    // Point sizes of the button fonts (font size / 20 x 10), at least 1.
    int labelPointSize() const;
    int shiftLabelPointSize() const;
    KelLabelPosition getLabelPosition() const { return labelPosition; }
    KelLabelPosition getShiftLabelPosition() const { return shiftLabelPosition; }
    float x() const { return _x; }
    float y() const { return _y; }
    float width() const { return _width; }
    float height() const { return _height; }
    bool isBlank() const { return blank; }
    void* visual() const { return _visual; }
    void setVisual(void* v) { _visual = v; }

    char32_t keyChar = 0;        // character typed; 0: send keyString instead
    std::string keyString;       // text sent, with escapes
    std::string label;           // text shown, with escapes
    std::string macroLabel, realLabel;
    std::string shiftLabel;
    std::string shiftTo;         // layout to switch to when clicked
    std::string shiftFrom;       // layout shown before this key switched (set by the widget)
    bool shiftLock = false;
    float size = 1.0f;           // width in key units
    bool selected = false;
    bool blank = false;          // takes room, gets no button
    bool ctrlKey = false, hideKey = false, capsKey = false;
    float _x = 0, _y = 0, _width = 0, _height = 0;
    void* _visual = nullptr;
};
