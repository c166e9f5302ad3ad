// Keys: default key strings, sending a key's string (with local echo),
// programmable keys, the scan-code keyboard mode; and the bytes an
// emulation sends towards the host.

#include "em.h"

#include <cstring>

namespace {

// The reply hook is the one link from the engine to its embedder; it is set
// once at start-up, never per session.
EmReplyHook g_replyhook = nullptr;

// Default strings: F1-F12 send ESC "]" and "M" to "X"; the cursor keys and
// home ESC "]" and a letter; the keypad its own characters.
const char* const kFunctionKeys[12] = {
    "\x1b]M", "\x1b]N", "\x1b]O", "\x1b]P", "\x1b]Q", "\x1b]R",
    "\x1b]S", "\x1b]T", "\x1b]U", "\x1b]V", "\x1b]W", "\x1b]X",
};
const char* const kCursorKeys[5] = {"\x1b]A", "\x1b]B", "\x1b]C", "\x1b]D", "\x1b]H"};
const char* const kKeypadDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

}  // namespace

const char* defkey(LPTE, int key)
{
    if (key >= TCS_F1 && key <= TCS_F12) return kFunctionKeys[key - TCS_F1];
    if (key >= TCS_UP && key <= TCS_HOME) return kCursorKeys[key - TCS_UP];
    if (key >= TCS_KP0 && key <= TCS_KP9) return kKeypadDigits[key - TCS_KP0];
    switch (key) {
    case TCS_KPMINUS: return "-";
    case TCS_KPCOMMA: return ",";
    case TCS_KPPOINT: return ".";
    case TCS_KPENTER: return "\r";
    case TCS_DELETE:
    case TCS_CBACKSPACE: return "\x7f";
    case TCS_KPSTAR: return "*";
    case TCS_KPPLUS: return "+";
    case TCS_KPSLASH: return "/";
    case TCS_BACKSPACE: return "\b";
    default: return nullptr;
    }
}

namespace {

// A string the host defined for a key (DECUDK, SCO key definition).
bool isprgkey(LPTE lpte, const char* string)
{
    for (const char* p : lpte->_prgkeys) {
        if (p && p == string) return true;
    }
    return false;
}

void sendkey(LPTE lpte, const char* string, bool echo)
{
    int len = static_cast<int>(strlen(string));
    // Local echo: the terminal shows what it sends, as a half-duplex line
    // would have echoed it.
    if (echo && lpte->dupmode == 1) {
        for (int i = 0; i < len; i++) TEemout(lpte, static_cast<unsigned char>(string[i]));
    }
    bcomout(lpte, string, len);
}

}  // namespace

void fnkey(LPTE lpte, int key)
{
    // A key without a string sends nothing: its internal code is no byte
    // the host could make sense of.
    const char* s = TEemkey(lpte, key);
    if (!s) return;
    // A host-defined key string is never echoed: the host wrote it, and
    // echoing it would let the host put arbitrary control sequences through
    // the terminal's own output path on every key press.
    sendkey(lpte, s, !isprgkey(lpte, s));
}

void skey(LPTE lpte, const char* string)
{
    if (string) sendkey(lpte, string, true);
}

int setprgkey(LPTE lpte, int index, const char* string)
{
    if (index < 0 || index >= TE_PRGKEYS) return -1;
    char* copy = nullptr;
    if (string && *string) {
        size_t n = strlen(string) + 1;
        copy = static_cast<char*>(EmAlloc(n));
        if (!copy) return -1;
        memcpy(copy, string, n);
    }
    EmFree(lpte->_prgkeys[index]);
    lpte->_prgkeys[index] = copy;
    return 0;
}

void clrprgkeys(LPTE lpte)
{
    for (int i = 0; i < TE_PRGKEYS; i++) {
        EmFree(lpte->_prgkeys[i]);
        lpte->_prgkeys[i] = nullptr;
    }
}

void setscan(LPTE lpte, int on)
{
    if (on != -1) {
        if (on) lpte->vkbtype |= 0x80;
        else lpte->vkbtype &= ~0x80;
    }
    vidset_kbd(lpte, (lpte->vkbtype & 0x80) ? 4 : lpte->vkbtype);
}

void vidset_kbd(LPTE lpte, int type)
{
    if (type == lpte->kbtype) return;
    if (lpte->kbtype == 4) lpte->sawdown = 0;
    lpte->kbtype = type;
    lpte->kbstate = 0;
}

EmReplyHook EmSetReplyHook(EmReplyHook hook)
{
    EmReplyHook old = g_replyhook;
    g_replyhook = hook;
    return old;
}

int comout(LPTE lpte, int c)
{
    char b = static_cast<char>(c & 0xFF);
    return bcomout(lpte, &b, 1);
}

int bcomout(LPTE lpte, const char* buf, int len)
{
    if (!g_replyhook || !buf || len <= 0) return 0;
    return g_replyhook(lpte, buf, len);
}
