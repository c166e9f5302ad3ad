// Key translation of the terminal widget: a Qt key (or the character it
// typed) and the modifiers of its event become one internal key code, the
// code the emulations' key tables and the user's keyboard map are indexed by.
#include "keltewidget.h"

#include "app.h"

#include <QGuiApplication>

namespace {

struct SpecialKey {
    int key;  // a Qt key code, or a character value
    int plain, ctrl, shift, ctrlShift;
};

// Keys named by their Qt key code; Shift alone changes only the function
// keys and Tab, so most rows repeat the plain and Ctrl values.
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_Tab, 9, 326, 305, 326},
    {'\t', 9, 326, 305, 326},
    {Qt::Key_Backtab, 305, 326, 305, 326},  // Backtab is Shift+Tab by definition
    {'\f', 324, 325, 324, 325},            // Ctrl+L reports the form feed as its text
    {Qt::Key_Insert, 300, 322, 300, 322},
    {Qt::Key_Delete, 301, 323, 301, 323},
    {Qt::Key_Pause, 275, 275, 275, 275},
    {Qt::Key_Print, 304, 304, 304, 304},
    {Qt::Key_Home, 280, 297, 280, 297},
    {Qt::Key_End, 298, 299, 298, 299},
    {Qt::Key_Left, 279, 303, 279, 303},
    {Qt::Key_Up, 276, 320, 276, 320},
    {Qt::Key_Right, 278, 302, 278, 302},
    {Qt::Key_Down, 277, 321, 277, 321},
    {Qt::Key_PageUp, 296, 306, 296, 306},
    {Qt::Key_PageDown, 295, 307, 295, 307},
    {Qt::Key_ScrollLock, 318, 318, 318, 318},
    {Qt::Key_Backspace, 319, 319, 319, 319},
    {Qt::Key_Return, 13, 13, 13, 13},
    {Qt::Key_Enter, 13, 13, 13, 13},
};

// Keypad keys: the characters they type, told apart from the main keyboard's
// by the keypad modifier. Ctrl turns the operators into their own codes.
constexpr SpecialKey kKeypadKeys[] = {
    {'*', 314, 313, 314, 313},
    {'+', 315, 312, 315, 312},
    {'-', 291, 311, 291, 311},
    {'.', 293, 293, 293, 293},
    {'/', 316, 327, 316, 327},
};

// F1..F12 in blocks of twelve: plain, Ctrl, Shift, Ctrl+Shift.
constexpr int kFunctionPlain = 256, kFunctionCtrl = 349, kFunctionShift = 329, kFunctionCtrlShift = 389;
constexpr int kKeypadDigitFirst = 281;  // keypad 0; keypad 9 is 290

int pick(const SpecialKey& k, bool ctrl, bool shift)
{
    if (ctrl)
        return shift ? k.ctrlShift : k.ctrl;
    return shift ? k.shift : k.plain;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

Qt::KeyboardModifiers KelTeWidget::keyModifiers() const
{
    return _inKeyEvent ? _eventModifiers : QGuiApplication::keyboardModifiers();
}

int KelTeWidget::transkeydown(int key, int /*flags*/)
{
    const Qt::KeyboardModifiers mods = keyModifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;

    if (mods & Qt::KeypadModifier) {
        if (key >= '0' && key <= '9')
            return kKeypadDigitFirst + (key - '0');
        for (const SpecialKey& k : kKeypadKeys)
            if (k.key == key)
                return pick(k, ctrl, shift);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        const int n = key - Qt::Key_F1;
        if (ctrl)
            return (shift ? kFunctionCtrlShift : kFunctionCtrl) + n;
        return (shift ? kFunctionShift : kFunctionPlain) + n;
    }
    for (const SpecialKey& k : kSpecialKeys)
        if (k.key == key)
            return pick(k, ctrl, shift);
    return 0;
}

int KelTeWidget::transchar(int c, int /*scan*/)
{
    // Keys outside the character range (modifiers, Num Lock, media keys)
    // type nothing; passing their Qt codes on would send junk bytes.
    if (isModifierKey(c) || c < 0 || c >= Qt::Key_Escape)
        return 0;
    const Qt::KeyboardModifiers mods = keyModifiers();
    if ((mods & Qt::ControlModifier) && (c & ~0x20) >= 0x40 && (c & ~0x20) <= 0x5F) {
        // The ASCII control rule: Ctrl clears bits 5 and 6, so Ctrl+A and
        // Ctrl+a are 1 and Ctrl+[ is ESC. Ctrl+@ gives NUL: no key.
        c &= ~0x60;
    } else if ((mods & Qt::ShiftModifier) && c >= 'a' && c <= 'z') {
        c -= 'a' - 'A';
    }
    if (c == 0)
        return 0;
    if (_app && _app->lpte && _app->lpte->Unicode2TCS && c < 0x10000) {
        const int tcs = _app->lpte->Unicode2TCS[c];
        if (tcs)
            return tcs;
    }
    return c;
}
