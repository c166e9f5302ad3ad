// Translation character set (TCS): the one code space for keys and
// characters of the character-cell engine, the code-page tables that lead
// into and out of it, and the user key map.
//
// Codes: 1-31 control keys, 32-255 raw host bytes, 256-454 terminal keys,
// 455-486 local (virtual) keys, 512-1119 displayable characters (512-767
// are code page 437 in order, so 512 + an ASCII code is that character),
// 1120-1176 3270 keys. Tables live as sections of an ini-style data file;
// each kind has a built-in default used when the file or section is
// missing.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int16_t TCS;
typedef TCS* LPTCS;

// Trace mask of the character-set layer (malformed data files and key
// strings). Kept stable: users store masks in their settings.
enum : unsigned { TRACE_TCS = 0x2 };

// Key and character codes. Families are given by their first code; the
// member n of a family is first + n - 1 (F5 = TCS_F1 + 4).
enum TcsCode : int {
    TCS_NONE = 0,
    TCS_BS = 8,
    TCS_TAB = 9,
    TCS_LF = 10,
    TCS_CR = 13,
    TCS_ESC = 27,

    TCS_HOSTBYTE_FIRST = 32,
    TCS_HOSTBYTE_LAST = 255,

    // Terminal keys.
    TCS_F1 = 256, TCS_F2, TCS_F3, TCS_F4, TCS_F5, TCS_F6, TCS_F7, TCS_F8,
    TCS_F9, TCS_F10, TCS_F11, TCS_F12, TCS_F13, TCS_F14, TCS_F15, TCS_F16,
    TCS_F17, TCS_F18, TCS_F19,
    TCS_PAUSE = 275,
    TCS_UP = 276,
    TCS_DOWN = 277,
    TCS_RIGHT = 278,
    TCS_LEFT = 279,
    TCS_HOME = 280,
    TCS_KP0 = 281, TCS_KP1, TCS_KP2, TCS_KP3, TCS_KP4, TCS_KP5, TCS_KP6,
    TCS_KP7, TCS_KP8, TCS_KP9,
    TCS_KPMINUS = 291,
    TCS_KPCOMMA = 292,
    TCS_KPPOINT = 293,
    TCS_KPENTER = 294,
    TCS_PGDN = 295,
    TCS_PGUP = 296,
    TCS_CHOME = 297,
    TCS_END = 298,
    TCS_CEND = 299,
    TCS_INSERT = 300,
    TCS_DELETE = 301,
    TCS_CRIGHT = 302,
    TCS_CLEFT = 303,
    TCS_CPRINT = 304,
    TCS_SHIFTTAB = 305,
    TCS_CPGUP = 306,
    TCS_CPGDN = 307,
    TCS_CBACKSPACE = 308,
    TCS_CENTER = 309,
    TCS_CESCAPE = 310,
    TCS_CKPMINUS = 311,
    TCS_CKPPLUS = 312,
    TCS_CKPSTAR = 313,
    TCS_KPSTAR = 314,
    TCS_KPPLUS = 315,
    TCS_KPSLASH = 316,
    TCS_NUMLOCK = 317,
    TCS_SCROLLLOCK = 318,
    TCS_BACKSPACE = 319,
    TCS_CUP = 320,
    TCS_CDOWN = 321,
    TCS_CINSERT = 322,
    TCS_CDELETE = 323,
    TCS_KPFIVE = 324,
    TCS_CKPFIVE = 325,
    TCS_CTAB = 326,
    TCS_CKPSLASH = 327,
    TCS_CKPENTER = 328,
    TCS_SF1 = 329,   // shift-F1..F20
    TCS_CF1 = 349,   // control-F1..F20
    TCS_AF1 = 369,   // alt-F1..F20
    TCS_CSF1 = 389,  // control-shift-F1..F20
    TCS_ALTA = 409,  // alt-A..Z
    TCS_ALT1 = 435,  // alt-1..9
    TCS_ALT0 = 444,
    TCS_ALTMINUS = 445,
    TCS_ALTEQUALS = 446,
    TCS_LTCTRL = 447,
    TCS_RTCTRL = 448,
    TCS_SLTCTRL = 449,
    TCS_SRTCTRL = 450,
    TCS_ALTCTRL = 451,
    TCS_ARTCTRL = 452,
    TCS_TK_FIRST = 256,
    TCS_TK_LAST = 454,

    // Virtual keys: actions of the terminal itself, never sent as they are.
    TCS_VK_ABORT = 455,
    TCS_VK_MENU = 456,
    TCS_VK_HELP = 457,
    TCS_VK_GOLD = 458,
    TCS_VK_SHELL = 459,
    TCS_VK_CAPTURE = 460,
    TCS_VK_PRINT = 461,
    TCS_VK_COMPOSE = 462,
    TCS_VK_NEXTSESS = 463,
    TCS_VK_SCRLEFT = 464,
    TCS_VK_SCRRIGHT = 465,
    TCS_VK_SCANMODE = 466,
    TCS_VK_BREAK = 467,
    TCS_VK_ECMD = 468,
    TCS_VK_SCRLINEUP = 469,
    TCS_VK_SCRLINEDN = 470,
    TCS_VK_SCRPAGEUP = 471,
    TCS_VK_SCRPAGEDN = 472,
    TCS_VK_COMMAND = 483,
    TCS_VK_COPY = 485,
    TCS_VK_PASTE = 486,
    TCS_VK_FIRST = 455,
    TCS_VK_LAST = 486,

    // Displayable characters.
    TCS_CHAR_FIRST = 512,   // also the base of code page 437: 512 + byte
    TCS_SPACE = 544,
    TCS_LESS = 572,         // "<"
    TCS_QUESTION = 575,     // "?": stands for a character that cannot be shown
    TCS_BAR = 636,          // "|"
    TCS_ASCII_LAST = 637,
    TCS_CHAR_LAST = 1119,
    TCS_CHAR_COUNT = 608,

    // 3270 keys: outside the key map.
    TCS_PF1 = 1120,         // PF1..PF24
    TCS_PA1 = 1144,         // PA1..PA3
    TCS_3270_LAST = 1176,

    TCS_KEYMAP_SIZE = 1120,
};

inline bool isCK(int c) { return c >= 1 && c <= 31; }
inline bool isHW(int c) { return c >= TCS_HOSTBYTE_FIRST && c <= TCS_HOSTBYTE_LAST; }
inline bool isTK(int c) { return c >= TCS_TK_FIRST && c <= TCS_TK_LAST; }
inline bool isVK(int c) { return c >= TCS_VK_FIRST && c <= TCS_VK_LAST; }
inline bool isCTK(int c) { return isCK(c) || isTK(c); }
inline bool isCTVK(int c) { return isCK(c) || isTK(c) || isVK(c); }
inline bool isTCS(int c) { return c >= TCS_CHAR_FIRST && c <= TCS_CHAR_LAST; }
inline bool isTCSAscii(int c) { return c >= TCS_SPACE && c <= TCS_ASCII_LAST; }

// ---------------------------------------------------------------------------
// Code-page tables

// Table kinds of TCSLoadTbl.
enum TcsTableKind : int {
    TCS_KIND_CPIN = 0,       // code page -> TCS: TCS[256] by byte (".cpi")
    TCS_KIND_CPOUT = 1,      // TCS -> code page: unsigned char[608] by TCS - 512 (".cpo")
    TCS_KIND_DECSG = 2,      // DEC special graphics -> TCS, as kind 0
    TCS_KIND_DECMN = 3,      // DEC multinational -> TCS, as kind 0
    TCS_KIND_VT100SG = 4,    // VT100 special graphics -> TCS, as kind 0
    TCS_KIND_UNICODE = 8,    // unsigned short[65536] by code (".uni")
};

inline constexpr int TCS_CPIN_SIZE = 256;
inline constexpr int TCS_UNICODE_SIZE = 65536;
inline constexpr int TCS_UNICODE_INVERSE_SIZE = 768;  // TCS 512..1279
inline constexpr int TCS_UNICODE_INVERSE_LIMIT = 0x4000;
// A section is read whole into a buffer of this many bytes; the rest of a
// longer section is dropped (and traced).
inline constexpr long TCS_SECTION_MAX = 527072;
inline constexpr long TCS_KEYSECTION_MAX = 8192;
inline constexpr int TCS_LINE_MAX = 255;
inline constexpr int TCS_PATH_MAX = 4096;

// Results of cpload and tcsfread.
inline constexpr int TCS_READ_OK = 0;
inline constexpr int TCS_READ_EMPTY = 1;         // section missing or without entries
inline constexpr int TCS_CPLOAD_MISSING = 3;     // cpload: file or section missing or empty
inline constexpr int TCS_CPLOAD_BADKIND = 4;
inline constexpr int TCS_READ_NOFILE = 1384;     // tcsfread: no such data file

// A new table of `kind`, read from section `scheme` (with the kind's
// extension appended when the scheme has none) of data file `file`, or the
// kind's built-in default when the file name is empty, the file or section
// is missing, or the section has no entries. Null for an unknown kind or
// when memory ran out. Free with TCSFreeTbl.
void* TCSLoadTbl(int kind, const char* file, const char* scheme);
void TCSFreeTbl(void* table);

// Reads section `section` (used as it is) of data file `file` into `table`,
// whose size must suit `kind` (0, 1 or 8). 0 when the section was read, 3
// when the file or section was missing or empty (the table then holds the
// cleared values), 4 for another kind.
int cpload(int kind, const char* file, const char* section, void* table);

// The section reader behind cpload: clears `table` (kind 0: 0xFFFF, kind 1:
// 255, kind 8: 0) and applies each entry. 0 when the section had entries,
// 1 when it was missing or empty, 1384 when the file is missing (the table
// is then untouched), 4 for a kind that has no table.
int tcsfread(int kind, const char* file, const char* section, void* table);

// The data file a name stands for: ".dat" appended when the last path
// component has no extension. Names that are not absolute are refused (the
// program never reads data from the working directory). 0, or -1 when the
// name is refused or does not fit `size`.
int TCSDataPath(const char* file, char* out, size_t size);

// Reads section `name` (compared without regard to case) of the data file
// at `path` (already resolved) into `buf`: the entry lines, blanks trimmed,
// each followed by a NUL, the list ended by an empty line. Comments and
// empty lines are skipped; a line is cut after 255 characters; the section
// is cut where `size` runs out. The number of bytes of entries (0 for a
// missing or empty section), or -1 when the file cannot be read.
long TCSReadSection(const char* path, const char* name, char* buf, long size);

// Section names of data file `file` in file order, each once (compared
// without regard to case), each followed by a NUL and the list ended by an
// empty name; names that do not fit in `size` are left out. The number of
// names listed, or -1 when there is no readable data file.
int TCSSectionNames(const char* file, char* buf, long size);

// Built-in defaults, also used by code that needs a table before any file
// is read.
extern const TCS (&EMCPTOTCS)[TCS_CPIN_SIZE];
extern const unsigned char (&EMTCSTOCP)[TCS_CHAR_COUNT];
extern const TCS (&VT200DSG)[TCS_CPIN_SIZE];
extern const TCS (&VT200DMN)[TCS_CPIN_SIZE];
extern const TCS (&VT100SG)[TCS_CPIN_SIZE];

// TCS -> code page of the three standard terminal fonts (0 = not in that
// font); the second decides which characters are line-drawing characters.
extern const unsigned char TCStoTERMTCS1[TCS_CHAR_COUNT];
extern const unsigned char TCStoTERMTCS2[TCS_CHAR_COUNT];
extern const unsigned char TCStoTERMTCS3[TCS_CHAR_COUNT];
// Unicode of each TCS character as the shipped data defines it.
extern const unsigned short TCSBuiltinUnicode[TCS_CHAR_COUNT];

// TCS -> code page byte. A TCS character with a table: *out =
// table[code - 512], result 1. Otherwise *out = the low byte of the code,
// result 2 for a host byte (32-255), else 0.
int TCStoCP(int code, unsigned char* out, const unsigned char* table);
// Code page byte -> TCS. A host byte with a table: *out = table[byte],
// result 1; otherwise *out = the byte, result 0.
int CPtoTCS(int byte, TCS* out, const TCS* table);

// The inverse of a Unicode-to-TCS table for TCS 512..1279: out[t - 512] is
// the highest Unicode value below 0x4000 whose entry is t, or 0.
void TCSBuildUnicodeInverse(const TCS* unicode2tcs, unsigned short out[TCS_UNICODE_INVERSE_SIZE]);

// ---------------------------------------------------------------------------
// Key strings and the key map

// Key name of a key code ("UP", "C-UP", "F1", "SF3", "ALTA", "ALT-",
// "MENU"...), written into `buf`; null when the code has no name or the
// name does not fit.
const char* keyname(int code, char* buf, size_t size);
// Key code of a name (any case), or 0 when there is no such key.
int keyid(const char* name);

// Text form of key strings. Text to TCS: printable ASCII c -> 512 + c,
// other bytes as they are, "<...>" one code (decimal number, "^X" control,
// "ESC", or a key name). TCS to text: the reverse, with key names and
// "<decimal>" for everything without a plain form.
// Both write a terminated result and return its length (codes or bytes),
// or -1 when `capacity` (codes or bytes, terminator included) is too small:
// the output then holds the whole elements that fit.
int TCSFromText(const char* text, LPTCS out, int capacity);
int TCSToText(const TCS* tcs, char* out, int capacity);
// direction >= 2: `text` -> `tcs` (capacity in codes); otherwise `tcs` ->
// `text` (capacity in bytes).
int TCSConvert(LPTCS tcs, char* text, int direction, int capacity);

int TCSlen(const TCS* tcs);
// Replaces *slot with a heap copy of `tcs` (null frees it). 0, or -1 after
// error 100 when memory ran out (the old string is kept).
int setTCS(LPTCS* slot, const TCS* tcs);
void freeTCS(LPTCS* slot);

// A key map: TCS_KEYMAP_SIZE owned TCS strings (null = key not mapped),
// indexed by key code.
LPTCS* TCSAllocateKeymap();
// Frees the map and the strings it holds.
void TCSFreeKeymap(LPTCS* map);
// A new key map from section `scheme` of data file `file`: "key=value" with
// both sides in text form, the key one code below 1120. Null when the file
// does not exist or memory ran out.
LPTCS* TCSKeyLoad(const char* file, const char* scheme);

int TCSMapKey(LPTCS* map, int code, const char* text);   // 0 / -1
int mapkeyCP(LPTCS* map, int code, const char* text);    // 1 / -1
int mapkeyTCS(LPTCS* map, int code, const TCS* tcs);     // 1 / -1
// 0, or 1 (after error 1) for a code with bit 15 set or above 1119.
int unmapkey(LPTCS* map, int code);

// Results of getkeyTCS and getkeyCP.
inline constexpr int TCS_GETKEY_INVALID = 1;
inline constexpr int TCS_GETKEY_UNMAPPED = 2;
inline constexpr int TCS_GETKEY_VIRTUAL = 4;
inline constexpr int TCS_GETKEY_MAPPED = 8;
inline constexpr int TCS_GETKEY_TOOLONG = 16;
// Copies key `code`'s string into `buf` (an empty string unless the result
// is 4 or 8).
int getkeyTCS(LPTCS* map, int code, LPTCS buf, int buflen);
// getkeyTCS into a 255-code buffer, then the text form into `text`
// (`size` bytes; 16 when the text does not fit). 2 for a null map.
int getkeyCP(LPTCS* map, int code, char* text, int size);
