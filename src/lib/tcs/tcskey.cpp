// Key names, the text form of key strings, and the user key map.
#include "tcs.h"

#include "error.h"
#include "trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Named keys of scheme files. `ctrl` is the code of the key with Control
// held, written "C-" followed by the name.
struct KeyName {
    // Lower-case spelling; keyid compares it ignoring case, and keyname writes it upper-cased, so
    // "pgup" reads back as "PGUP".
    const char* name;
    short code;
    // 0 means the key has no Control form: keyid then answers 0 for "C-" plus this name, and
    // keyname never matches on it.
    short ctrl;
};

// Both directions search front to back. keyname takes the first entry whose code or ctrl matches,
// and keyid takes the first name that compares equal.
constexpr KeyName kKeyNames[] = {
    {"up", TCS_UP, TCS_CUP},
    {"down", TCS_DOWN, TCS_CDOWN},
    {"right", TCS_RIGHT, TCS_CRIGHT},
    {"left", TCS_LEFT, TCS_CLEFT},
    {"home", TCS_HOME, TCS_CHOME},
    {"end", TCS_END, TCS_CEND},
    {"pgup", TCS_PGUP, TCS_CPGUP},
    {"pgdn", TCS_PGDN, TCS_CPGDN},
    {"ins", TCS_INSERT, TCS_CINSERT},
    {"del", TCS_DELETE, TCS_CDELETE},
    {"kp0", TCS_KP0, 0}, {"kp1", TCS_KP1, 0}, {"kp2", TCS_KP2, 0},
    {"kp3", TCS_KP3, 0}, {"kp4", TCS_KP4, 0}, {"kp5", TCS_KP5, 0},
    {"kp6", TCS_KP6, 0}, {"kp7", TCS_KP7, 0}, {"kp8", TCS_KP8, 0},
    {"kp9", TCS_KP9, 0},
    {"kp/", TCS_KPSLASH, TCS_CKPSLASH},
    {"kp*", TCS_KPSTAR, TCS_CKPSTAR},
    {"kp-", TCS_KPMINUS, TCS_CKPMINUS},
    {"kp+", TCS_KPPLUS, TCS_CKPPLUS},
    {"kpenter", TCS_KPENTER, TCS_CKPENTER},
    {"kp.", TCS_KPPOINT, 0},
    {"kp,", TCS_KPCOMMA, 0},
    {"five", TCS_KPFIVE, TCS_CKPFIVE},
    {"numlock", TCS_NUMLOCK, 0},
    {"scrlock", TCS_SCROLLLOCK, 0},
    {"pse", TCS_PAUSE, 0},
    {"bs", TCS_BACKSPACE, TCS_CBACKSPACE},
    {"enter", TCS_CR, TCS_CENTER},
    {"esc", TCS_ESC, TCS_CESCAPE},
    {"tab", TCS_TAB, TCS_CTAB},
    {"s-tab", TCS_SHIFTTAB, 0},
    {"c-print", TCS_CPRINT, 0},
    {"menu", TCS_VK_MENU, 0},
    {"help", TCS_VK_HELP, 0},
    {"gold", TCS_VK_GOLD, 0},
    {"shell", TCS_VK_SHELL, 0},
    {"capture", TCS_VK_CAPTURE, 0},
    {"paste", TCS_VK_PASTE, 0},
    {"print", TCS_VK_PRINT, 0},
    {"compose", TCS_VK_COMPOSE, 0},
    {"break", TCS_VK_BREAK, 0},
    {"abort", TCS_VK_ABORT, 0},
    {"scrlineup", TCS_VK_SCRLINEUP, 0},
    {"scrlinedn", TCS_VK_SCRLINEDN, 0},
    {"scrpageup", TCS_VK_SCRPAGEUP, 0},
    {"scrpagedn", TCS_VK_SCRPAGEDN, 0},
    {"scrright", TCS_VK_SCRRIGHT, 0},
    {"scrleft", TCS_VK_SCRLEFT, 0},
    {"scanmode", TCS_VK_SCANMODE, 0},
    {"nextsess", TCS_VK_NEXTSESS, 0},
    {"command", TCS_VK_COMMAND, 0},
    {"ecmd", TCS_VK_ECMD, 0},
    {"copy", TCS_VK_COPY, 0},
    {"ltctrl", TCS_LTCTRL, 0},
    {"rtctrl", TCS_RTCTRL, 0},
    {"sltctrl", TCS_SLTCTRL, 0},
    {"srtctrl", TCS_SRTCTRL, 0},
    {"altctrl", TCS_ALTCTRL, 0},
    {"artctrl", TCS_ARTCTRL, 0},
};

// Numbered key families: prefix, first code, highest number.
struct KeyFamily {
    const char* prefix;
    // Code of number 1, so number n is first + n - 1: SF20 is TCS_SF1 + 19.
    short first;
    short count;
};

// "CSF" before "SF" and "CF" so that the longest prefix is tried first.
constexpr KeyFamily kKeyFamilies[] = {
    {"CSF", TCS_CSF1, 20},
    {"SF", TCS_SF1, 20},
    {"CF", TCS_CF1, 20},
    {"AF", TCS_AF1, 20},
    {"F", TCS_F1, 19},
    {"PF", TCS_PF1, 24},
    {"PA", TCS_PA1, 3},
};

// Exact match apart from case, so "up " with a trailing blank finds nothing.
const KeyName* findName(const char* name)
{
    for (const KeyName& k : kKeyNames)
        if (strcasecmp(k.name, name) == 0)
            return &k;
    return nullptr;
}

// "1".."count" without leading zeros; 0 otherwise.
int familyNumber(const char* s, int count)
{
    // An empty rest, a leading zero ("F0", "F01") and three or more digits are refused before any
    // arithmetic, so n stays below 100.
    if (*s < '1' || *s > '9' || std::strlen(s) > 2)
        return 0;
    int n = 0;
    for (; *s; ++s) {
        if (!std::isdigit(static_cast<unsigned char>(*s)))
            return 0;
        n = n * 10 + (*s - '0');
    }
    // "F20" against count 19 gives 0. keyid treats that as no match and tries the next family.
    return n <= count ? n : 0;
}

// Maps the one character after "ALT" onto the ALT codes, with letters of either case first, then
// 1..9, 0, "-" and "=". For example 'z' gives TCS_ALTA + 25, and any other character gives 0.
int altKey(char c)
{
    if (std::isalpha(static_cast<unsigned char>(c)))
        return TCS_ALTA + (std::toupper(static_cast<unsigned char>(c)) - 'A');
    if (c >= '1' && c <= '9')
        return TCS_ALT1 + (c - '1');
    if (c == '0')
        return TCS_ALT0;
    if (c == '-')
        return TCS_ALTMINUS;
    if (c == '=')
        return TCS_ALTEQUALS;
    return 0;
}

bool fits(size_t need, size_t size)
{
    // need is an snprintf length without the NUL, so the text fits only when it is strictly below
    // the buffer size.
    return need < size;
}

// The name of a numbered key, or false when the code is none.
bool familyName(int code, char* buf, size_t size)
{
    for (const KeyFamily& f : kKeyFamilies) {
        // Half-open range: first TCS_F1 with count 19 names codes TCS_F1..TCS_F1+18 as F1..F19.
        if (code >= f.first && code < f.first + f.count) {
            int n = std::snprintf(buf, size, "%s%d", f.prefix, code - f.first + 1);
            // On truncation buf still holds a cut, terminated string, but false tells the caller
            // not to use it.
            return n > 0 && fits(static_cast<size_t>(n), size);
        }
    }
    if (code >= TCS_ALTA && code <= TCS_ALTEQUALS) {
        // Same order as the ALT codes and altKey, so index 26 is '1' and TCS_ALTA + 26 prints
        // "ALT1".
        static const char kAltChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-=";
        int n = std::snprintf(buf, size, "ALT%c", kAltChars[code - TCS_ALTA]);
        return n > 0 && fits(static_cast<size_t>(n), size);
    }
    return false;
}

// One "<...>" element of a key string: a decimal code, "^X" for a control
// character, "ESC", or a key name. 0 when it names nothing.
int elementCode(const char* s, size_t len)
{
    char tok[32];
    // An element of 32 bytes or more has no room for its NUL in tok.
    if (len == 0 || len >= sizeof tok)
        return 0;
    std::memcpy(tok, s, len);
    tok[len] = '\0';
    if (std::isdigit(static_cast<unsigned char>(tok[0]))) {
        long v = 0;
        for (const char* p = tok; *p; ++p) {
            // Testing v before the multiply caps it at 655359 + 9, so long digit runs cannot
            // overflow the long.
            if (!std::isdigit(static_cast<unsigned char>(*p)) || v > 0xFFFF)
                return 0;
            v = v * 10 + (*p - '0');
        }
        // Codes are 16 bits; the text form writes them unsigned.
        return v <= 0xFFFF ? static_cast<TCS>(static_cast<unsigned short>(v)) : 0;
    }
    // "^" keeps the low five bits of the next character: "^M" is 77 & 31 = 13, "^a" is 1, and "^@"
    // is 0, which the caller drops.
    if (len == 2 && tok[0] == '^')
        return tok[1] & 0x1F;
    if (strcasecmp(tok, "ESC") == 0)
        return TCS_ESC;
    return keyid(tok);
}

// Longest "<...>" element looked for; a "<" without a close within it, or
// followed by another "<" first, is an ordinary character.
constexpr size_t kElementMax = 31;

// Appends `s` (n bytes) to out; false when it does not fit with a NUL.
bool append(char* out, int capacity, int* len, const char* s, int n)
{
    // Leaves one byte for the NUL the caller writes. Nothing is written on refusal, so earlier
    // text stays whole.
    if (*len + n + 1 > capacity)
        return false;
    std::memcpy(out + *len, s, static_cast<size_t>(n));
    *len += n;
    return true;
}

// The text form of one code, into tok (at least 40 bytes); its length.
int codeText(int c, char* tok, size_t size)
{
    // Tried before the control case, which would otherwise write 27 as "<^[>".
    if (c == TCS_ESC)
        return std::snprintf(tok, size, "<ESC>");
    // Adding 64 gives the caret letter: 1 prints "<^A>" and 31 prints "<^_>".
    if (isCK(c))
        return std::snprintf(tok, size, "<^%c>", c + 64);
    // A raw '<' would open an element when read back, so code 60 goes on to the numeric form
    // "<60>".
    if (isHW(c) && c != '<') {
        tok[0] = static_cast<char>(c);
        tok[1] = '\0';
        return 1;
    }
    // Keys with no name, such as 453, fall through to the numeric form.
    if (isTK(c) || isVK(c)) {
        char name[24];
        if (keyname(c, name, sizeof name))
            return std::snprintf(tok, size, "<%s>", name);
    }
    // "<" and "|" stay numbers so that a scheme file line can be split on
    // them; DEL and everything outside ASCII have no plain form.
    if (c >= TCS_SPACE && c <= 638 && c != TCS_LESS && c != TCS_BAR) {
        // Subtracting TCS_CHAR_FIRST gives back the ASCII byte: 609 writes "a" and 638 writes "~".
        tok[0] = static_cast<char>(c - TCS_CHAR_FIRST);
        tok[1] = '\0';
        return 1;
    }
    // Negative codes print as their unsigned 16-bit value, so -5 becomes "<65531>", which
    // elementCode reads back as -5.
    return std::snprintf(tok, size, "<%u>", static_cast<unsigned>(static_cast<unsigned short>(c)));
}

}  // namespace

const char* keyname(int code, char* buf, size_t size)
{
    if (!buf || size == 0)
        return nullptr;
    // Family and ALT codes are tried first. If such a name does not fit, buf holds a cut string,
    // but the call still returns null.
    if (familyName(code, buf, size))
        return buf;
    for (const KeyName& k : kKeyNames) {
        // Without the non-zero test, code 0 would match every key that has no Control form.
        bool ctrl = k.ctrl != 0 && k.ctrl == code;
        if (k.code != code && !ctrl)
            continue;
        int n = std::snprintf(buf, size, "%s%s", ctrl ? "C-" : "", k.name);
        if (n <= 0 || !fits(static_cast<size_t>(n), size))
            return nullptr;
        // Upper-cases the prefix too, so TCS_CUP gives "C-UP".
        for (char* p = buf; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        return buf;
    }
    return nullptr;
}

int keyid(const char* name)
{
    if (!name || !*name)
        return 0;
    // Exact names come before the "C-" test, so the table's own "c-print" is found here and not
    // read as Control plus "print".
    if (const KeyName* k = findName(name))
        return k->code;
    if (strncasecmp(name, "C-", 2) == 0) {
        const KeyName* k = findName(name + 2);
        return k ? k->ctrl : 0;
    }
    // Taken only when exactly one character follows "ALT".
    if (strncasecmp(name, "ALT", 3) == 0 && name[3] && !name[4])
        return altKey(name[3]);
    for (const KeyFamily& f : kKeyFamilies) {
        size_t n = std::strlen(f.prefix);
        if (strncasecmp(name, f.prefix, n) == 0) {
            // A family whose prefix matches but whose number is bad does not end the search; later
            // families are still tried.
            int number = familyNumber(name + n, f.count);
            if (number)
                return f.first + number - 1;
        }
    }
    return 0;
}

int TCSFromText(const char* text, LPTCS out, int capacity)
{
    if (!out || capacity <= 0)
        return -1;
    // A null text reads as empty: the result is 0 codes with a terminator.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    int n = 0;
    while (*p) {
        int code;
        const unsigned char* close = nullptr;
        if (*p == '<') {
            // Looks at most 32 bytes ahead for '>' and stops early at the end of the text or at
            // another '<'. So "<<F1>" reads the first '<' as a character and then "<F1>" as an
            // element.
            for (size_t i = 1; i <= kElementMax + 1 && p[i] && p[i] != '<'; ++i) {
                if (p[i] == '>') {
                    close = p + i;
                    break;
                }
            }
        }
        if (close) {
            size_t len = static_cast<size_t>(close - p - 1);
            code = elementCode(reinterpret_cast<const char*>(p + 1), len);
            // An element that names nothing, such as "<bogus>", "<0>" or "<>", is skipped whole
            // and not kept as text.
            if (code == 0)
                TE_Trace(TRACE_TCS, "tcs: key string element <%.*s> names nothing, dropped\n",
                         static_cast<int>(len), p + 1);
            p = close + 1;
            if (code == 0)
                continue;
        } else if (*p >= 32 && *p <= 126) {
            // Printable ASCII moves into the character block: 'a' (97) becomes 609.
            code = TCS_CHAR_FIRST + *p++;
        } else {
            // Control bytes, DEL and bytes 128..255 keep their own value.
            code = *p++;
        }
        // One slot is kept for the terminator. On overflow the codes read so far stay, terminated,
        // and the call returns -1.
        if (n + 1 >= capacity) {
            out[n] = 0;
            return -1;
        }
        out[n++] = static_cast<TCS>(code);
    }
    out[n] = 0;
    return n;
}

int TCSToText(const TCS* tcs, char* out, int capacity)
{
    if (!out || capacity <= 0)
        return -1;
    int len = 0;
    out[0] = '\0';
    for (const TCS* p = tcs; p && *p; ++p) {
        char tok[40];
        int n = codeText(*p, tok, sizeof tok);
        // On overflow out holds the text of every code that fitted whole, terminated.
        if (!append(out, capacity, &len, tok, n)) {
            out[len] = '\0';
            return -1;
        }
    }
    out[len] = '\0';
    return len;
}

int TCSConvert(LPTCS tcs, char* text, int direction, int capacity)
{
    // Any direction of 2 or more reads text into codes; every smaller value writes codes as text.
    if (direction >= 2)
        return TCSFromText(text, tcs, capacity);
    return TCSToText(tcs, text, capacity);
}

int TCSlen(const TCS* tcs)
{
    int n = 0;
    if (tcs)
        while (tcs[n])
            ++n;
    return n;
}

int setTCS(LPTCS* slot, const TCS* tcs)
{
    if (!slot)
        return -1;
    // A null source clears the slot, so setTCS also unmaps.
    if (!tcs) {
        freeTCS(slot);
        return 0;
    }
    size_t n = static_cast<size_t>(TCSlen(tcs)) + 1;
    LPTCS copy = static_cast<LPTCS>(std::malloc(n * sizeof(TCS)));
    // On failure the slot keeps its old string.
    if (!copy) {
        error(100);
        return -1;
    }
    // The copy is made before the old string is freed, so setTCS(&s, s) keeps its text.
    std::memcpy(copy, tcs, n * sizeof(TCS));
    std::free(*slot);
    *slot = copy;
    return 0;
}

void freeTCS(LPTCS* slot)
{
    // Resetting the slot to null lets freeTCS run twice on the same slot.
    if (slot) {
        std::free(*slot);
        *slot = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Key map

namespace {

bool inMap(int code)
{
    // Codes index the map array. Negative codes and codes at or past TCS_KEYMAP_SIZE have no slot.
    return code >= 0 && code < TCS_KEYMAP_SIZE;
}

// Key strings of a scheme line fit in a line; a longer text from elsewhere
// is refused rather than cut.
constexpr int kMapTextMax = 1024;

}  // namespace

LPTCS* TCSAllocateKeymap()
{
    // calloc leaves every slot null, which means unmapped.
    LPTCS* map = static_cast<LPTCS*>(std::calloc(TCS_KEYMAP_SIZE, sizeof(LPTCS)));
    if (!map)
        error(100);
    return map;
}

void TCSFreeKeymap(LPTCS* map)
{
    if (!map)
        return;
    for (int k = 0; k < TCS_KEYMAP_SIZE; ++k)
        std::free(map[k]);
    std::free(map);
}

int TCSMapKey(LPTCS* map, int code, const char* text)
{
    if (!map || !inMap(code))
        return -1;
    TCS buf[kMapTextMax];
    // Holds 1023 codes plus the terminator. A longer text fails and the key keeps its old string.
    if (TCSFromText(text, buf, kMapTextMax) < 0) {
        TE_Trace(TRACE_TCS, "tcs: string for key %d too long, not mapped\n", code);
        return -1;
    }
    // An empty text maps the key to an empty string, which differs from unmapped.
    return setTCS(&map[code], buf) == 0 ? 0 : -1;
}

int mapkeyCP(LPTCS* map, int code, const char* text)
{
    return TCSMapKey(map, code, text) == 0 ? 1 : -1;
}

int mapkeyTCS(LPTCS* map, int code, const TCS* tcs)
{
    if (!map || !inMap(code))
        return -1;
    return setTCS(&map[code], tcs) == 0 ? 1 : -1;
}

int unmapkey(LPTCS* map, int code)
{
    // Reports through error(1) and returns its result. A null map with a valid code returns 0.
    if ((code & 0x8000) || code < 0 || code >= TCS_KEYMAP_SIZE)
        return error(1);
    if (map)
        freeTCS(&map[code]);
    return 0;
}

int getkeyTCS(LPTCS* map, int code, LPTCS buf, int buflen)
{
    // Any failure leaves buf empty.
    if (buf && buflen > 0)
        buf[0] = 0;
    // The code is checked before the map, so an out-of-range code gives INVALID even with a null
    // map.
    if (!inMap(code))
        return TCS_GETKEY_INVALID;
    if (!map || !map[code])
        return TCS_GETKEY_UNMAPPED;
    int len = TCSlen(map[code]);
    // len must be below buflen to leave room for the terminator, so 3 codes need a buflen of 4.
    if (!buf || len >= buflen)
        return TCS_GETKEY_TOOLONG;
    std::memcpy(buf, map[code], static_cast<size_t>(len + 1) * sizeof(TCS));
    // Only the first code decides between virtual and mapped.
    return isVK(buf[0]) ? TCS_GETKEY_VIRTUAL : TCS_GETKEY_MAPPED;
}

int getkeyCP(LPTCS* map, int code, char* text, int size)
{
    if (text && size > 0)
        text[0] = '\0';
    // With no map the answer is UNMAPPED before the code is checked.
    if (!map)
        return TCS_GETKEY_UNMAPPED;
    // A string of 255 codes or more does not fit and is reported as too long.
    TCS buf[255];
    int r = getkeyTCS(map, code, buf, 255);
    if (r != TCS_GETKEY_VIRTUAL && r != TCS_GETKEY_MAPPED)
        return r;
    // TCSToText leaves a cut prefix on overflow. It is cleared, so the caller gets the whole text
    // or nothing.
    if (TCSToText(buf, text, size) < 0) {
        if (text && size > 0)
            text[0] = '\0';
        return TCS_GETKEY_TOOLONG;
    }
    return r;
}

LPTCS* TCSKeyLoad(const char* file, const char* scheme)
{
    char path[TCS_PATH_MAX];
    if (TCSDataPath(file, path, sizeof path) != 0)
        return nullptr;
    if (!scheme)
        scheme = "";
    char section[TCS_KEYSECTION_MAX];
    // A missing file fails here, while an existing file without the section gives an empty map.
    long n = TCSReadSection(path, scheme, section, sizeof section);
    if (n < 0)
        return nullptr;
    LPTCS* map = TCSAllocateKeymap();
    if (!map)
        return nullptr;
    // The section is a run of NUL-terminated entries that ends with an empty one.
    for (char* e = section, *next; *e; e = next) {
        next = e + std::strlen(e) + 1;  // before the entry is split at "="
        // Only the first '=' splits, so a value may contain more of them ("a=b").
        char* eq = std::strchr(e, '=');
        if (!eq) {
            TE_Trace(TRACE_TCS, "tcs: [%s] \"%.40s\": no '=', ignored\n", scheme, e);
            continue;
        }
        *eq = '\0';
        // Blanks around key and value belong to the file's layout.
        char* key = e;
        while (*key == ' ' || *key == '\t')
            ++key;
        // Trailing blanks of the key are cut by writing NULs back toward the '='.
        for (char* end = eq; end > key && (end[-1] == ' ' || end[-1] == '\t');)
            *--end = '\0';
        char* value = eq + 1;
        while (*value == ' ' || *value == '\t')
            ++value;
        // A key is exactly one code; anything else is not a key.
        TCS code[2];
        // Capacity 2 admits one code and its terminator. Two codes give -1 and an element naming
        // nothing gives 0; both are skipped silently.
        if (TCSFromText(key, code, 2) != 1)
            continue;
        // A code with no slot, such as <1120>, or an over-long value is traced and skipped, and
        // loading goes on.
        if (TCSMapKey(map, code[0], value) != 0)
            TE_Trace(TRACE_TCS, "tcs: [%s] key %d not mapped\n", scheme, code[0]);
    }
    // The map is returned even when no entry was usable.
    return map;
}
