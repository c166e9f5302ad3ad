// Key strings of the Wyse family, the keys the host programs, and the
// block procedure (a typed byte handled locally in block mode).

#include <cstring>

#include "wyse50.h"

#include "em.h"
#include "tcs.h"

namespace {

// SOH, the key's byte, CR: what F1-F16 send unless programmed.
const char* FunctionKey(LPTE lpte, int byte)
{
    // The string is built in the terminal's wyfnkey buffer, so each call overwrites the one
    // before.
    lpte->wyfnkey[0] = WY_SOH;
    lpte->wyfnkey[1] = static_cast<char>(byte);
    lpte->wyfnkey[2] = WY_CR;
    lpte->wyfnkey[3] = 0;
    return lpte->wyfnkey;
}

const char* Programmed(LPTE lpte, int slot)
{
    // Slot -1 and slots past TE_PRGKEYS give null, so wykeys falls back to the built-in string.
    return slot >= 0 && slot < TE_PRGKEYS ? lpte->_prgkeys[slot] : nullptr;
}

}  // namespace

int wy_keyslot(int key, bool wy60)
{
    // F1-F16 map to slots 0-15, and control F1-F6 to 10-15. This means F11 and control F1 share
    // slot 10, and likewise for the shifted keys at 30-35.
    if (key >= TCS_F1 && key <= TCS_F1 + 15) return key - TCS_F1;
    if (key >= TCS_SF1 && key <= TCS_SF1 + 15) return 20 + key - TCS_SF1;
    if (key >= TCS_CF1 && key <= TCS_CF1 + 5) return 10 + key - TCS_CF1;
    if (key >= TCS_CSF1 && key <= TCS_CSF1 + 5) return 30 + key - TCS_CSF1;
    // The cursor keys take slots from 41 in TCS order, and Backspace takes 40 only on the Wyse 60.
    if (key >= TCS_UP && key <= TCS_HOME) return 41 + key - TCS_UP;
    if (wy60 && key == TCS_BACKSPACE) return 40;
    return -1;
}

const char* wykeys(LPTE lpte, int key, bool wy60)
{
    // A programmed string overrides the built-in one. F1 sends code 0x40, shifted F1 sends 0x60,
    // and control F1 sends 0x4A, the same code as F11.
    if (const char* s = Programmed(lpte, wy_keyslot(key, wy60))) return s;
    if (key >= TCS_F1 && key <= TCS_F1 + 15) return FunctionKey(lpte, 0x40 + key - TCS_F1);
    if (key >= TCS_SF1 && key <= TCS_SF1 + 15) return FunctionKey(lpte, 0x60 + key - TCS_SF1);
    if (key >= TCS_CF1 && key <= TCS_CF1 + 5) return FunctionKey(lpte, 0x40 + 10 + key - TCS_CF1);
    if (key >= TCS_CSF1 && key <= TCS_CSF1 + 5) return FunctionKey(lpte, 0x60 + 10 + key - TCS_CSF1);
    switch (key) {
    case TCS_UP: return "\x0b";
    // The TeleVideo 925 and 950 types send a different Down byte, except under Wyse 60 rules.
    case TCS_DOWN: return !wy60 && wy_is(lpte, VE_TVI9X5) ? "\x16" : "\n";
    case TCS_RIGHT: return "\x0c";
    case TCS_LEFT: return "\b";
    case TCS_HOME: return "\x1e";
    case TCS_PGDN: return "\x1bK";
    case TCS_PGUP: return "\x1bJ";
    case TCS_CHOME: return "\x1b{";
    case TCS_END: return wy60 ? "\x1bT" : "\x1br";
    case TCS_INSERT: return "\x1bq";
    case TCS_DELETE: return wy60 ? "\x1bW" : "\x7f";
    case TCS_CBACKSPACE: return "\x7f";
    case TCS_CRIGHT: return "\x1b" "E";
    case TCS_CLEFT: return "\x1bR";
    case TCS_CPRINT: return "\x1bP";
    case TCS_SHIFTTAB: return "\x1bI";
    case TCS_CPGUP: return "\x1bW";
    case TCS_CPGDN: return "\x1bQ";
    case TCS_CENTER: return "\x1b" "7";
    case TCS_KPSLASH: return "/";
    case TCS_BACKSPACE: return "\b";
    default: return nullptr;
    }
}

void wy_keytext_start(LPTE lpte) { lpte->_vtptr = lpte->_vtbuf; }

int wy_keytext_byte(LPTE lpte, int byte, int slot, bool full_ends)
{
    size_t have = static_cast<size_t>(lpte->_vtptr - lpte->_vtbuf);
    // DEL ends the text. With full_ends, a byte arriving after 63 are stored also ends it, and
    // that byte is not kept.
    bool end = byte == WY_DEL || (full_ends && have >= 63);
    if (!end) {
        // Texts longer than 63 bytes are cut; the rest is read and dropped.
        if (have < 63) *lpte->_vtptr++ = static_cast<char>(byte);
        return 0;
    }
    *lpte->_vtptr = 0;
    // Nothing is programmed for a negative slot or while host keys are refused, but collection
    // still restarts.
    if (slot >= 0 && !lpte->m_bRefuseHostKeys) setprgkey(lpte, slot, lpte->_vtbuf);
    lpte->_vtptr = lpte->_vtbuf;
    return 1;
}

void wy_blk(LPTE lpte, int byte)
{
    switch (byte & 0xFF) {
    // SI sends the line and DLE the message. CR sends the page in block mode 1 and the line
    // otherwise, unprotected cells only. All three send with the turnaround, and any other byte
    // goes to the parser.
    case WY_SI: wy_tvsend(lpte, 1, CA_PROTECT, true); break;
    case WY_DLE: wy_tvsend(lpte, 2, 0, true); break;
    case WY_CR: wy_tvsend(lpte, lpte->_blokmode == 1 ? 0 : 1, CA_PROTECT, true); break;
    default: TEemout(lpte, byte & 0xFF); break;
    }
}
