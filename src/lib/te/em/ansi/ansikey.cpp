// Key strings of the ANSI/VT family: what each terminal type sends for its
// function, editing, cursor and keypad keys, in the cursor-key and keypad
// application modes, with 7-bit or 8-bit controls, and the host-defined
// (programmable) key strings.

#include "ansi.h"

#include <cstring>

#include "em.h"
#include "tcs.h"

namespace {

// ---------------------------------------------------------------------------
// String tables

const char* const vt10pf[4] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"};

const char* const linuxpf[10] = {
    "\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E",
    "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~",
};

const char* const anstdcur[4] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"};
const char* const anappcur[4] = {"\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"};

// Keypad 0-9, minus, comma, point, Enter.
const char* const anstdkey[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".", "\r"};
const char* const anappkey[14] = {
    "\x1bOp", "\x1bOq", "\x1bOr", "\x1bOs", "\x1bOt", "\x1bOu", "\x1bOv",
    "\x1bOw", "\x1bOx", "\x1bOy", "\x1bOm", "\x1bOl", "\x1bOn", "\x1bOM",
};

// F6-F20. The DEC numbering skips 22, 27 and 30: the gaps between the
// key groups of the LK201 keyboard.
const char* const vt22pf[15] = {
    "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~",
    "\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~",
    "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~",
};

// F5-F10 of the VT420 keyboard (the rest of the table is never reached).
const char* const vt420pf[6] = {
    "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[29~",
};

// Find, Insert, Remove, Select, Prev, Next: reached from Home, Insert,
// Delete, End, Page Up, Page Down.
const char* const vt22edit[6] = {"\x1b[1~", "\x1b[2~", "\x1b[3~", "\x1b[4~", "\x1b[5~", "\x1b[6~"};

const char* const vt52pf[4] = {"\x1bP", "\x1bQ", "\x1bR", "\x1bS"};
const char* const vt52cur[4] = {"\x1b" "A", "\x1b" "B", "\x1b" "C", "\x1b" "D"};
const char* const vt52key[14] = {
    "\x1b?p", "\x1b?q", "\x1b?r", "\x1b?s", "\x1b?t", "\x1b?u", "\x1b?v",
    "\x1b?w", "\x1b?x", "\x1b?y", "\x1b?m", "\x1b?l", "\x1b?n", "\x1b?M",
};

// The 48 SCO function keys: F1-F12, then with Shift, Ctrl, Ctrl+Shift.
const char* const scopf[48] = {
    "\x1b[M", "\x1b[N", "\x1b[O", "\x1b[P", "\x1b[Q", "\x1b[R", "\x1b[S", "\x1b[T",
    "\x1b[U", "\x1b[V", "\x1b[W", "\x1b[X", "\x1b[Y", "\x1b[Z", "\x1b[a", "\x1b[b",
    "\x1b[c", "\x1b[d", "\x1b[e", "\x1b[f", "\x1b[g", "\x1b[h", "\x1b[i", "\x1b[j",
    "\x1b[k", "\x1b[l", "\x1b[m", "\x1b[n", "\x1b[o", "\x1b[p", "\x1b[q", "\x1b[r",
    "\x1b[s", "\x1b[t", "\x1b[u", "\x1b[v", "\x1b[w", "\x1b[x", "\x1b[y", "\x1b[z",
    "\x1b[@", "\x1b[[", "\x1b[\\", "\x1b[]", "\x1b[^", "\x1b[_", "\x1b[`", "\x1b[{",
};

// Home, Page Up, End, Page Down, keypad 5, Insert, Delete, Backtab.
const char* const scoedit[8] = {"\x1b[H", "\x1b[I", "\x1b[F", "\x1b[G", "\x1b[E", "\x1b[L", "\x7f", "\x1b[Z"};

// F1-F12, then F1-F12 with Shift.
const char* const at386pf[24] = {
    "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1bOT", "\x1bOU", "\x1bOV", "\x1bOW",
    "\x1bOX", "\x1bOY", "\x1bOZ", "\x1bOA", "\x1bOp", "\x1bOq", "\x1bOr", "\x1bOs",
    "\x1bOt", "\x1bOu", "\x1bOv", "\x1bOw", "\x1bOx", "\x1bOy", "\x1bOz", "\x1bOa",
};

const char* const at386edit[8] = {"\x1b[H", "\x1b[V", "\x1b[Y", "\x1b[U", "\x1b[E", "\x1b[@", "\x7f", "\x1d"};

// ---------------------------------------------------------------------------
// Helpers

bool in(int key, int first, int last) { return key >= first && key <= last; }

// The host-defined string of slot `slot`, or null when none is set.
const char* prgkey(LPTE lpte, int slot)
{
    if (slot < 0 || slot >= TE_PRGKEYS) return nullptr;
    const char* s = lpte->_prgkeys[slot];
    return s && *s ? s : nullptr;
}

const char* prgor(LPTE lpte, int slot, const char* fallback)
{
    const char* s = prgkey(lpte, slot);
    return s ? s : fallback;
}

// Keys every type shares.
const char* commonkey(LPTE lpte, int key)
{
    switch (key) {
    case TCS_KPSTAR: return "*";
    case TCS_KPPLUS: return "+";
    case TCS_KPSLASH: return "/";
    case TCS_BACKSPACE: return lpte->bsdel ? "\x7f" : "\b";
    case TCS_CBACKSPACE: return "\x7f";
    default: return nullptr;
    }
}

const char* cursorkey(LPTE lpte, int key)
{
    return lpte->_appcur ? anappcur[key - TCS_UP] : anstdcur[key - TCS_UP];
}

// Index in the editing-key tables of the SCO group and "ansi", or -1.
int scoeditindex(int key)
{
    switch (key) {
    case TCS_HOME: return 0;
    case TCS_PGUP: return 1;
    case TCS_END: return 2;
    case TCS_PGDN: return 3;
    case TCS_KPFIVE: return 4;
    case TCS_INSERT: return 5;
    case TCS_DELETE: return 6;
    case TCS_SHIFTTAB: return 7;
    default: return -1;
    }
}

// Index in vt22edit, or -1.
int vteditindex(int key)
{
    switch (key) {
    case TCS_HOME: return 0;
    case TCS_INSERT: return 1;
    case TCS_DELETE: return 2;
    case TCS_END: return 3;
    case TCS_PGUP: return 4;
    case TCS_PGDN: return 5;
    default: return -1;
    }
}

// One byte in the record's key buffer.
const char* onebyte(LPTE lpte, int byte)
{
    lpte->ansik_buf[0] = static_cast<char>(byte);
    lpte->ansik_buf[1] = 0;
    return lpte->ansik_buf;
}

// ESC n and one character (the AT386 Alt keys).
const char* escn(LPTE lpte, int c)
{
    lpte->ansik_buf[0] = 0x1b;
    lpte->ansik_buf[1] = 'n';
    lpte->ansik_buf[2] = static_cast<char>(c);
    lpte->ansik_buf[3] = 0;
    return lpte->ansik_buf;
}

// Function keys of the level group (F1-F20 and Ctrl+F1-F10).
const char* levelfkey(LPTE lpte, int key)
{
    if (ansi_is(lpte, VE_LINUX)) {
        if (in(key, TCS_F1, TCS_F1 + 9)) return vtkey(lpte, linuxpf[key - TCS_F1]);
    } else if (in(key, TCS_F1, TCS_F4)) {
        return vtkey(lpte, vt10pf[key - TCS_F1]);
    } else if (ansi_is(lpte, VE_VT420)) {
        if (in(key, TCS_F5, TCS_F1 + 9)) {
            const char* p = prgkey(lpte, key - TCS_F1);
            return p ? p : vtkey(lpte, vt420pf[key - TCS_F5]);
        }
    } else if (in(key, TCS_F6, TCS_PAUSE)) {
        const char* p = prgkey(lpte, key - TCS_F1);
        return p ? p : vtkey(lpte, vt22pf[key - TCS_F6]);
    }
    // Ctrl+F1 to Ctrl+F10 stand for F11-F20 of a keyboard that has only ten
    // function keys, with the user-defined strings of those keys.
    if (in(key, TCS_CF1, TCS_CF1 + 9)) {
        const char* p = prgkey(lpte, key - TCS_CF1 + 10);
        return p ? p : vtkey(lpte, vt22pf[key - TCS_CF1 + 5]);
    }
    return nullptr;
}

// "vt220", "vt220-7", "vt320", "vt320-7", "vt420", "linux".
const char* levelkey(LPTE lpte, int key)
{
    if (in(key, TCS_F1, TCS_PAUSE) || in(key, TCS_CF1, TCS_CF1 + 19)) return levelfkey(lpte, key);
    int e = vteditindex(key);
    if (e >= 0) return vtkey(lpte, vt22edit[e]);
    if (in(key, TCS_KP0, TCS_KPENTER))
        return lpte->_appkey ? vtkey(lpte, anappkey[key - TCS_KP0]) : anstdkey[key - TCS_KP0];
    if (in(key, TCS_UP, TCS_LEFT)) return vtkey(lpte, cursorkey(lpte, key));
    return nullptr;
}

// Slot 0-47 of an SCO function key, or -1.
int scoslot(int key)
{
    if (in(key, TCS_F1, TCS_F12)) return key - TCS_F1;
    if (in(key, TCS_SF1, TCS_SF1 + 11)) return key - TCS_SF1 + 12;
    if (in(key, TCS_CF1, TCS_CF1 + 11)) return key - TCS_CF1 + 24;
    if (in(key, TCS_CSF1, TCS_CSF1 + 11)) return key - TCS_CSF1 + 36;
    return -1;
}

// "scoansi": no application modes; the console's one-byte codes for a few
// control combinations.
const char* scokey(LPTE lpte, int key)
{
    int slot = scoslot(key);
    if (slot >= 0) return prgor(lpte, slot, scopf[slot]);
    int e = scoeditindex(key);
    if (e >= 0) return scoedit[e];
    if (in(key, TCS_UP, TCS_LEFT)) return anstdcur[key - TCS_UP];
    if (in(key, TCS_KP0, TCS_KPENTER)) return anstdkey[key - TCS_KP0];
    switch (key) {
    case TCS_CESCAPE: return onebyte(lpte, 0x80);
    case TCS_CENTER: return onebyte(lpte, 0x81);
    case TCS_CHOME: return onebyte(lpte, 0x82);
    case TCS_CPGUP: return onebyte(lpte, 0x83);
    case TCS_CEND: return onebyte(lpte, 0x85);
    case TCS_CPGDN: return onebyte(lpte, 0x86);
    case TCS_CKPMINUS: return onebyte(lpte, 0x87);
    case TCS_CKPPLUS: return onebyte(lpte, 0x88);
    case TCS_CLEFT: return onebyte(lpte, 0x89);
    case TCS_CRIGHT: return onebyte(lpte, 0x8A);
    default: return nullptr;
    }
}

// Slot 0-23 of an AT386 function key, or -1. Ctrl and Alt send the plain
// key's string; Shift (with or without Ctrl) the shifted one.
int at386slot(int key)
{
    if (in(key, TCS_F1, TCS_F12)) return key - TCS_F1;
    if (in(key, TCS_CF1, TCS_CF1 + 11)) return key - TCS_CF1;
    if (in(key, TCS_AF1, TCS_AF1 + 11)) return key - TCS_AF1;
    if (in(key, TCS_SF1, TCS_SF1 + 11)) return key - TCS_SF1 + 12;
    if (in(key, TCS_CSF1, TCS_CSF1 + 11)) return key - TCS_CSF1 + 12;
    return -1;
}

const char* at386key(LPTE lpte, int key)
{
    int slot = at386slot(key);
    if (slot >= 0) return prgor(lpte, slot, at386pf[slot]);
    int e = scoeditindex(key);
    if (e >= 0) return at386edit[e];
    if (in(key, TCS_UP, TCS_LEFT)) return anstdcur[key - TCS_UP];
    if (in(key, TCS_KP0, TCS_KPENTER)) return anstdkey[key - TCS_KP0];
    // Alt with a letter or digit: the console's "ESC n" meta prefix.
    if (in(key, TCS_ALTA, TCS_ALTA + 25)) return escn(lpte, 'a' + key - TCS_ALTA);
    if (in(key, TCS_ALT1, TCS_ALT1 + 8)) return escn(lpte, '1' + key - TCS_ALT1);
    switch (key) {
    case TCS_ALT0: return escn(lpte, '0');
    case TCS_ALTMINUS: return escn(lpte, '-');
    case TCS_ALTEQUALS: return escn(lpte, '=');
    default: return nullptr;
    }
}

// "vt100": the four PF keys, cursor keys and keypad, always 7-bit.
const char* vt100key(LPTE lpte, int key)
{
    if (in(key, TCS_F1, TCS_F4)) return vt10pf[key - TCS_F1];
    if (in(key, TCS_UP, TCS_LEFT)) return cursorkey(lpte, key);
    if (in(key, TCS_KP0, TCS_KPENTER))
        return lpte->_appkey ? anappkey[key - TCS_KP0] : anstdkey[key - TCS_KP0];
    return nullptr;
}

// "ansi": SCO-style function and editing keys, VT100 cursor keys and keypad.
const char* ansitypekey(LPTE lpte, int key)
{
    if (in(key, TCS_F1, TCS_F1 + 9)) return prgor(lpte, key - TCS_F1, scopf[key - TCS_F1]);
    int e = scoeditindex(key);
    if (e >= 0) return scoedit[e];
    return vt100key(lpte, key);
}

const char* vt52modekey(LPTE lpte, int key)
{
    if (in(key, TCS_F1, TCS_F4)) return vt52pf[key - TCS_F1];
    if (in(key, TCS_UP, TCS_LEFT)) return vt52cur[key - TCS_UP];
    if (in(key, TCS_KP0, TCS_KPENTER))
        return lpte->_appkey ? vt52key[key - TCS_KP0] : anstdkey[key - TCS_KP0];
    if (key == TCS_DELETE) return "\x7f";
    return nullptr;
}

}  // namespace

const char* ansiemkey(LPTE lpte, int key)
{
    const char* s = ansikey(lpte, key);
    return s ? s : defkey(lpte, key);
}

const char* ansikey(LPTE lpte, int key)
{
    const char* s = commonkey(lpte, key);
    if (s) return s;
    if (ansi_vt52(lpte)) return vt52modekey(lpte, key);
    if (ansi_is(lpte, VE_LEVELGROUP)) return levelkey(lpte, key);
    if (ansi_is(lpte, VE_SCOANSI)) return scokey(lpte, key);
    if (ansi_is(lpte, VE_AT386)) return at386key(lpte, key);
    if (ansi_is(lpte, VE_VT100)) return vt100key(lpte, key);
    if (ansi_is(lpte, VE_ANSI)) return ansitypekey(lpte, key);
    return nullptr;
}

const char* vtkey(LPTE lpte, const char* string)
{
    if (!string || !ansi_c1out(lpte)) return string;
    // ESC Fe becomes the single C1 control Fe - 0x40 (ESC [ is CSI 0x9B,
    // ESC O is SS3 0x8F); the rest of the string follows unchanged.
    size_t len = strlen(string);
    if (len < 2 || string[0] != 0x1b || len > sizeof lpte->vtk_buf) return string;
    lpte->vtk_buf[0] = static_cast<char>((string[1] & 0x1F) | 0x80);
    memcpy(lpte->vtk_buf + 1, string + 2, len - 1);  // the rest and its NUL
    return lpte->vtk_buf;
}
