// Wyse 60 key strings: the Wyse 50 strings with the Wyse 60's changes, the
// single-byte codes of the keyboard mode ESC ~ 3, and caps lock.

#include "wyse60.h"

#include "em.h"
#include "tcs.h"

namespace {

// The single byte a key sends in the keyboard mode ESC ~ 3, 0 for a key
// that keeps its usual string.
int AppKeyByte(int key)
{
    if (key >= TCS_F1 && key <= TCS_F1 + 15) return 0x80 + key - TCS_F1;
    if (key >= TCS_SF1 && key <= TCS_SF1 + 15) return 0x90 + key - TCS_SF1;
    if (key >= TCS_CF1 && key <= TCS_CF1 + 5) return 0x8A + key - TCS_CF1;
    if (key >= TCS_CSF1 && key <= TCS_CSF1 + 5) return 0x9A + key - TCS_CSF1;
    if (key >= TCS_KP0 && key <= TCS_KP0 + 9) return 0xB0 + key - TCS_KP0;
    switch (key) {
    case TCS_LEFT: return 0xD0;
    case TCS_RIGHT: return 0xD1;
    case TCS_DOWN: return 0xD2;
    case TCS_UP: return 0xD3;
    case TCS_HOME: return 0xD4;
    case TCS_KPMINUS: return 0xCD;
    case TCS_KPPOINT: return 0xCE;
    case TCS_KPENTER: case TCS_KPPLUS: return 0xBA;
    case TCS_PGDN: return 0xB3;
    case TCS_PGUP: return 0xB9;
    case TCS_END: return 0xB1;
    case TCS_INSERT: return 0xF5;
    case TCS_DELETE: return 0xDD;
    default: return 0;
    }
}

const char* OneByte(char* buf, int byte)
{
    buf[0] = static_cast<char>(byte);
    buf[1] = 0;
    return buf;
}

}  // namespace

const char* wy60emkey(LPTE lpte, int key)
{
    // Caps lock sends the capital of a lower-case letter.
    if (lpte->_vcapslock && key >= TCS_CHAR_FIRST + 'a' && key <= TCS_CHAR_FIRST + 'z')
        return OneByte(lpte->wychar_buf, key - TCS_CHAR_FIRST - 'a' + 'A');
    int slot = wy_keyslot(key, true);
    bool programmed = slot >= 0 && lpte->_prgkeys[slot];
    if (lpte->_appkey && !programmed) {
        if (int b = AppKeyByte(key)) return OneByte(lpte->wy60_buf, b);
    }
    if (const char* s = wykeys(lpte, key, true)) return s;
    return defkey(lpte, key);
}
