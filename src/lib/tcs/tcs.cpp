// Code-page tables: built-in defaults, loading by kind, and the lookups.
#include "tcs.h"

#include "error.h"
#include "trace.h"

#include <cstdlib>
#include <cstring>

namespace {

struct CpInTable {
    TCS v[TCS_CPIN_SIZE];
};
struct CpOutTable {
    unsigned char v[TCS_CHAR_COUNT];
};
struct DecPair {
    unsigned char index;
    TCS code;
};

// The PC code page is TCS 512..767 in order. The two exceptions around the
// section sign (byte 21 in, TCS 533 out, where code page 850 keeps it at
// 245) are the long-standing defaults of the program; they only matter
// when no code-page file is installed.
constexpr CpInTable makeCpToTcs()
{
    CpInTable t{};
    for (int b = 0; b < TCS_CPIN_SIZE; ++b)
        t.v[b] = static_cast<TCS>(TCS_CHAR_FIRST + b);
    t.v[21] = 757;
    return t;
}

constexpr CpOutTable makeTcsToCp()
{
    CpOutTable t{};
    for (int b = 0; b < 256; ++b)
        t.v[b] = static_cast<unsigned char>(b);
    t.v[533 - TCS_CHAR_FIRST] = 245;
    return t;
}

// DEC 94-character sets are indexed by the 7-bit code. Positions 32-127
// show their ASCII character unless the set redefines them; C0 and the
// upper half never reach these tables.
template <size_t N>
constexpr CpInTable makeDecTable(const DecPair (&pairs)[N], int zeroFrom = 0, int zeroTo = -1)
{
    CpInTable t{};
    for (int i = 32; i < 128; ++i)
        t.v[i] = static_cast<TCS>(TCS_CHAR_FIRST + i);
    for (int i = zeroFrom; i <= zeroTo; ++i)
        t.v[i] = 0;
    for (const DecPair& p : pairs)
        t.v[p.index] = p.code;
    return t;
}

// 97 ("a") is the checkerboard: U+2592 MEDIUM SHADE (code page 437 0xB1), as
// in the VT100 set below and on DEC terminals, xterm and the Linux console.
constexpr DecPair kVt200Dsg[] = {
    {48, 760}, {64, 768}, {80, 787}, {95, 544}, {96, 645}, {97, 689},
    {98, 811}, {99, 812}, {100, 813}, {101, 814}, {102, 760}, {103, 753},
    {104, 815}, {105, 816}, {106, 729}, {107, 703}, {108, 730}, {109, 704},
    {110, 709}, {111, 817}, {112, 801}, {113, 708}, {114, 820}, {115, 821},
    {116, 707}, {117, 692}, {118, 705}, {119, 706}, {120, 691}, {121, 755},
    {122, 754}, {123, 739}, {124, 822}, {125, 668}, {126, 761}, {127, 544},
};

// The VT100 graphics set defines only 95-127; 32-94 show nothing.
constexpr DecPair kVt100Sg[] = {
    {95, 544}, {96, 516}, {97, 689}, {98, 811}, {99, 812}, {100, 813},
    {101, 814}, {102, 760}, {103, 753}, {104, 815}, {105, 816}, {106, 729},
    {107, 703}, {108, 730}, {109, 704}, {110, 709}, {111, 817}, {112, 818},
    {113, 708}, {114, 820}, {115, 821}, {116, 707}, {117, 692}, {118, 705},
    {119, 706}, {120, 691}, {121, 755}, {122, 754}, {123, 739}, {124, 759},
    {125, 668}, {126, 761}, {127, 544},
};

// The reserved positions of the multinational set show a space.
constexpr DecPair kVt200Dmn[] = {
    {32, 544}, {33, 685}, {34, 667}, {35, 668}, {36, 544}, {37, 669},
    {38, 544}, {39, 533}, {40, 804}, {41, 772}, {42, 678}, {43, 686},
    {44, 544}, {45, 544}, {46, 544}, {47, 544}, {48, 760}, {49, 753},
    {50, 765}, {51, 774}, {52, 544}, {53, 742}, {54, 532}, {55, 761},
    {56, 1098}, {57, 777}, {58, 679}, {59, 687}, {60, 684}, {61, 683},
    {62, 544}, {63, 680}, {64, 768}, {65, 769}, {66, 770}, {67, 779},
    {68, 654}, {69, 655}, {70, 658}, {71, 640}, {72, 780}, {73, 656},
    {74, 781}, {75, 782}, {76, 783}, {77, 784}, {78, 785}, {79, 786},
    {80, 544}, {81, 677}, {82, 788}, {83, 789}, {84, 790}, {85, 791},
    {86, 665}, {87, 805}, {88, 792}, {89, 793}, {90, 803}, {91, 794},
    {92, 666}, {93, 806}, {94, 544}, {95, 737}, {96, 645}, {97, 672},
    {98, 643}, {99, 797}, {100, 644}, {101, 646}, {102, 657}, {103, 647},
    {104, 650}, {105, 642}, {106, 648}, {107, 649}, {108, 653}, {109, 673},
    {110, 652}, {111, 651}, {112, 544}, {113, 676}, {114, 661}, {115, 674},
    {116, 659}, {117, 798}, {118, 660}, {119, 807}, {120, 834}, {121, 663},
    {122, 675}, {123, 662}, {124, 641}, {125, 664}, {126, 544}, {127, 544},
};

constexpr CpInTable kCpToTcs = makeCpToTcs();
constexpr CpOutTable kTcsToCp = makeTcsToCp();
constexpr CpInTable kVt200DsgTable = makeDecTable(kVt200Dsg);
constexpr CpInTable kVt200DmnTable = makeDecTable(kVt200Dmn);
constexpr CpInTable kVt100SgTable = makeDecTable(kVt100Sg, 32, 94);

struct KindInfo {
    size_t size;
    const char* ext;
    const void* builtin;  // null: zero fill
    int fileKind;         // the layout cpload reads
};

bool kindInfo(int kind, KindInfo* info)
{
    switch (kind) {
    case TCS_KIND_CPIN: *info = {sizeof kCpToTcs.v, ".cpi", kCpToTcs.v, 0}; return true;
    case TCS_KIND_CPOUT: *info = {sizeof kTcsToCp.v, ".cpo", kTcsToCp.v, 1}; return true;
    case TCS_KIND_DECSG: *info = {sizeof kVt200DsgTable.v, ".cpi", kVt200DsgTable.v, 0}; return true;
    case TCS_KIND_DECMN: *info = {sizeof kVt200DmnTable.v, ".cpi", kVt200DmnTable.v, 0}; return true;
    case TCS_KIND_VT100SG: *info = {sizeof kVt100SgTable.v, ".cpi", kVt100SgTable.v, 0}; return true;
    case TCS_KIND_UNICODE:
        *info = {TCS_UNICODE_SIZE * sizeof(unsigned short), ".uni", nullptr, 8};
        return true;
    default: return false;
    }
}

// A scheme names its table family ("1250"); the kind picks the member by
// extension. A scheme that already has one ("STD TERM TCS1.cpo") is used
// as it is.
bool sectionName(const char* scheme, const char* ext, char* out, size_t size)
{
    size_t len = std::strlen(scheme);
    bool hasExt = std::strchr(scheme, '.') != nullptr;
    size_t need = len + (hasExt ? 0 : std::strlen(ext)) + 1;
    if (need > size)
        return false;
    std::memcpy(out, scheme, len + 1);
    if (!hasExt)
        std::strcat(out, ext);
    return true;
}

}  // namespace

const TCS (&EMCPTOTCS)[TCS_CPIN_SIZE] = kCpToTcs.v;
const unsigned char (&EMTCSTOCP)[TCS_CHAR_COUNT] = kTcsToCp.v;
const TCS (&VT200DSG)[TCS_CPIN_SIZE] = kVt200DsgTable.v;
const TCS (&VT200DMN)[TCS_CPIN_SIZE] = kVt200DmnTable.v;
const TCS (&VT100SG)[TCS_CPIN_SIZE] = kVt100SgTable.v;

void* TCSLoadTbl(int kind, const char* file, const char* scheme)
{
    KindInfo info;
    if (!kindInfo(kind, &info))
        return nullptr;
    void* table = std::malloc(info.size);
    if (!table) {
        error(100);
        return nullptr;
    }
    char section[TCS_LINE_MAX + 1];
    bool loaded = false;
    if (file && *file) {
        if (sectionName(scheme ? scheme : "", info.ext, section, sizeof section))
            loaded = cpload(info.fileKind, file, section, table) == TCS_READ_OK;
        else
            TE_Trace(TRACE_TCS, "TCSLoadTbl: scheme name too long\n");
    }
    if (!loaded) {
        if (info.builtin)
            std::memcpy(table, info.builtin, info.size);
        else
            std::memset(table, 0, info.size);
    }
    return table;
}

void TCSFreeTbl(void* table)
{
    std::free(table);
}

int cpload(int kind, const char* file, const char* section, void* table)
{
    if (kind != TCS_KIND_CPIN && kind != TCS_KIND_CPOUT && kind != TCS_KIND_UNICODE)
        return TCS_CPLOAD_BADKIND;
    return tcsfread(kind, file, section, table) == TCS_READ_OK ? TCS_READ_OK : TCS_CPLOAD_MISSING;
}

int TCStoCP(int code, unsigned char* out, const unsigned char* table)
{
    if (isTCS(code) && table) {
        *out = table[code - TCS_CHAR_FIRST];
        return 1;
    }
    *out = static_cast<unsigned char>(code & 0xFF);
    return isHW(code) ? 2 : 0;
}

int CPtoTCS(int byte, TCS* out, const TCS* table)
{
    if (isHW(byte) && table) {
        *out = table[byte];
        return 1;
    }
    *out = static_cast<TCS>(byte);
    return 0;
}

void TCSBuildUnicodeInverse(const TCS* unicode2tcs, unsigned short out[TCS_UNICODE_INVERSE_SIZE])
{
    std::memset(out, 0, TCS_UNICODE_INVERSE_SIZE * sizeof out[0]);
    if (!unicode2tcs)
        return;
    for (int u = 0; u < TCS_UNICODE_INVERSE_LIMIT; ++u) {
        int t = unicode2tcs[u];
        if (t >= TCS_CHAR_FIRST && t < TCS_CHAR_FIRST + TCS_UNICODE_INVERSE_SIZE)
            out[t - TCS_CHAR_FIRST] = static_cast<unsigned short>(u);
    }
}
