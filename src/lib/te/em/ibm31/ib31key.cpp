// IBM 3101/3151: key strings and the block procedure.

#include "ibm31.h"

#include "em.h"
#include "tcs.h"
#include "te/teout.h"

namespace {

// ESC, one or two bytes, and the turnaround character when asked: built
// in the record's key buffer.
const char* Build(LPTE lpte, int b1, int b2, bool turnaround)
{
    char* p = lpte->fkeybuf;
    *p++ = static_cast<char>(IB_ESC);
    *p++ = static_cast<char>(b1);
    if (b2) *p++ = static_cast<char>(b2);
    if (turnaround && (lpte->turnchar & 0xFF)) *p++ = static_cast<char>(lpte->turnchar & 0xFF);
    *p = 0;
    return lpte->fkeybuf;
}

// The function keys: ESC, an optional shift byte, "a" to "l", turnaround.
const char* FunctionKey(LPTE lpte, int key)
{
    if (key >= TCS_F1 && key < TCS_F1 + 12) return Build(lpte, 'a' + key - TCS_F1, 0, true);
    if (key >= TCS_SF1 && key < TCS_SF1 + 12) return Build(lpte, '!', 'a' + key - TCS_SF1, true);
    if (key >= TCS_CSF1 && key < TCS_CSF1 + 12) return Build(lpte, 0x22, 'a' + key - TCS_CSF1, true);
    return nullptr;
}

// The send keys of the 3151 (keypad slash, star and Ctrl+star).
const char* SendKey(LPTE lpte, int key)
{
    switch (key) {
    case TCS_KPSLASH: return Build(lpte, '8', 0, true);
    case TCS_CKPSTAR: return Build(lpte, ' ', '8', true);
    case TCS_KPSTAR: return Build(lpte, '!', '8', true);
    default: return nullptr;
    }
}

}  // namespace

const char* ib31emkey(LPTE lpte, int key)
{
    if (const char* s = FunctionKey(lpte, key)) return s;
    if (!ib_is3101(lpte)) {
        if (const char* s = SendKey(lpte, key)) return s;
    }
    switch (key) {
    case TCS_UP: return "\x1b" "A";
    case TCS_DOWN: return "\x1b" "B";
    case TCS_RIGHT: return "\x1b" "C";
    case TCS_LEFT: return "\x1b" "D";
    case TCS_HOME: return "\x1b" "H";
    case TCS_KPPLUS: return defkey(lpte, TCS_KPENTER);
    case TCS_PGDN: return "\x1b" "I";
    case TCS_PGUP: return Build(lpte, 'L', 0, true);
    case TCS_CHOME: return "\x1b" "L";
    case TCS_INSERT: return "\x1b" "P";
    case TCS_DELETE: return "\x1b" "Q";
    case TCS_CLEFT: return "\x1b" "O";
    case TCS_SHIFTTAB: return "\x1b" "2";
    case TCS_CPGUP: return "\x1b" "K";
    case TCS_CPGDN: return "\x1b" "J";
    case TCS_CINSERT: return "\x1b" "N";
    case TCS_CBACKSPACE: case TCS_CDELETE: return "\x7f";
    case TCS_CENTER: return "\n";
    case TCS_BACKSPACE: return "\b";
    case IB_CR:
        // Return ends a field-mode entry with ESC M (new line) in
        // character mode.
        if (lpte->_ibmode && !lpte->_blokmode) return "\x1b" "M";
        break;
    default: break;
    }
    return defkey(lpte, key);
}

void ib31emblk(LPTE lpte, int byte)
{
    switch (byte) {
    case TCS_KPSLASH: ib_send(lpte, 1, false); break;
    case TCS_CKPSTAR: ib_send(lpte, 2, false); break;
    case TCS_KPSTAR: ib_send(lpte, 4, false); break;
    default:
        if (byte >= 256) fnkey(lpte, byte);
        else ttyout(lpte, byte & 0xFF);
        break;
    }
}
