// The 3270 record: presentation space, field search, the display code and
// its translations, colours, models.
#include "te3270.h"

#include <cstring>
#include <new>

#include "cp3270.h"
#include "keymap.h"
#include "trace.h"

// ---- Display code --------------------------------------------------------------
//
// Characters are held in a one-byte display code: null 0x00, space 0x10,
// digits 0x20-0x29, a-z 0x80-0x99, A-Z 0xA0-0xB9, DUP 0xC0, FM 0xC1. The
// other EBCDIC graphics 0x41-0xFE take the remaining codes in order, one
// each, so every graphic the host writes comes back unchanged in a read
// and the code page alone decides what it looks like.

namespace {

// Three lookup tables built once: ebc_disp maps EBCDIC to display code, disp_ebc maps back, and
// dctype gives a class byte per display code. Any entry the constructor does not assign stays 0.
struct DisplayTables {
    unsigned char ebc_disp[256] = {};
    unsigned char disp_ebc[256] = {};
    unsigned char dctype[256] = {};
    DisplayTables();
};

// Each alphabet is three EBCDIC runs (9 + 9 + 8 codes), so exactly 26 codes per case fill the
// display ranges 0x80-0x99 and 0xA0-0xB9.
bool isLowerEbcdic(int e) { return (e >= 0x81 && e <= 0x89) || (e >= 0x91 && e <= 0x99) || (e >= 0xA2 && e <= 0xA9); }
bool isUpperEbcdic(int e) { return (e >= 0xC1 && e <= 0xC9) || (e >= 0xD1 && e <= 0xD9) || (e >= 0xE2 && e <= 0xE9); }
// Display codes not reserved for null, space, digits, letters, DUP or FM. There are 128 of them,
// the same as the EBCDIC codes in 0x41-0xFE that are neither letters nor digits, so the walk in
// the constructor never runs past 0xBF.
bool isFreeCode(int d)
{
    return (d >= 0x01 && d <= 0x0F) || (d >= 0x11 && d <= 0x1F) || (d >= 0x2A && d <= 0x7F) ||
           (d >= 0x9A && d <= 0x9F) || (d >= 0xBA && d <= 0xBF);
}

DisplayTables::DisplayTables()
{
    int lower = 0x80, upper = 0xA0, free = 0x01;
    // EBCDIC 0x40 (space) through 0xFE are each given a display code, and the reverse table is
    // filled in the same pass so the two stay inverse.
    for (int e = 0x40; e <= 0xFE; ++e) {
        int d;
        if (e == 0x40)
            d = DC_SPACE;
        else if (e >= 0xF0 && e <= 0xF9)
            d = DC_ZERO + (e - 0xF0);
        else if (isLowerEbcdic(e))
            d = lower++;
        else if (isUpperEbcdic(e))
            d = upper++;
        else {
            // Skips reserved codes. For example, after 0x0F is taken the next free code is 0x11,
            // because 0x10 is DC_SPACE.
            while (!isFreeCode(free))
                ++free;
            d = free++;
        }
        ebc_disp[e] = static_cast<unsigned char>(d);
        disp_ebc[d] = static_cast<unsigned char>(e);
    }
    // DUP and FM are control codes below 0x40, outside the graphic loop, so they are mapped in
    // both directions afterwards.
    ebc_disp[0x1C] = DC_DUP;
    ebc_disp[0x1E] = DC_FM;
    disp_ebc[DC_DUP] = 0x1C;
    disp_ebc[DC_FM] = 0x1E;
    // Null and space share one class, each case and the digits get their own, and other codes
    // below 0xC0 share a fifth. DUP, FM and everything above keep class 0.
    for (int d = 0; d < 256; ++d) {
        if (d == DC_NULL || d == DC_SPACE)
            dctype[d] = 0x08;
        else if (d >= 0xA0 && d <= 0xB9)
            dctype[d] = 0x21;
        else if (d >= 0x80 && d <= 0x99)
            dctype[d] = 0x22;
        else if (d >= DC_ZERO && d <= DC_ZERO + 9)
            dctype[d] = 0x24;
        else if (d < 0xC0)
            dctype[d] = 0x30;
    }
}

// The function-local static builds the tables on first use. C++ runs that initialisation exactly
// once, even with concurrent callers.
const DisplayTables& tables()
{
    static const DisplayTables t;
    return t;
}

} // namespace

// Masking to the low byte keeps every lookup inside the 256-entry tables.
unsigned char EbcdicToDisplay(unsigned c) { return tables().ebc_disp[c & 0xFF]; }
unsigned char DisplayToEbcdic(unsigned c) { return tables().disp_ebc[c & 0xFF]; }
unsigned char DC_Type(unsigned c) { return tables().dctype[c & 0xFF]; }

// Returns -1 when the code page has no EBCDIC code for u. A record without a code page uses the
// default one.
int UnicodeToDisplay(const te3270* t, uint32_t u)
{
    int e = Cp3270FromUnicode(t->codepage ? t->codepage : Cp3270Default(), u);
    return e < 0 ? -1 : EbcdicToDisplay(static_cast<unsigned>(e));
}

// The character of position p in the field whose attribute is at fs (-1:
// unformatted).
static uint32_t cellChar(const te3270* t, int p, int fs)
{
    unsigned char c = t->Host[p];
    // Nulls and attribute positions show blank whatever field they are in. After that, a
    // non-display field blanks its whole content.
    if (c == DC_NULL || IsFA(t, p))
        return ' ';
    if (fs >= 0 && (t->Host[fs] & FA_DISPLAY_MASK) == FA_NONDISPLAY)
        return ' ';
    // A Graphic Escape character is looked up in the escape set, not in the code page.
    if (t->FA[p] & FA_IS_GE)
        return GraphicEscapeChar(c);
    // DUP and FM show as the asterisk and semicolon 3270 keyboards print
    // on those keys.
    if (c == DC_DUP)
        return '*';
    if (c == DC_FM)
        return ';';
    const Cp3270* cp = t->codepage ? t->codepage : Cp3270Default();
    uint32_t u = cp->toUnicode[DisplayToEbcdic(c)];
    // A no-break space from the code page is shown as an ordinary blank.
    return u == 0xA0 ? ' ' : u;
}

// FieldStart gives -1 on an unformatted screen, which cellChar treats as having no field attribute
// to hide the text.
uint32_t TE3270CellChar(const te3270* t, int p) { return cellChar(t, p, FieldStart(t, p)); }

// Encodes by range in one, two or three bytes. For example, U+00E9 gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
static void appendUtf8(std::string& s, uint32_t u)
{
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string TE3270RowText(const te3270* t, int row)
{
    std::string s;
    // A row outside the partition gives an empty string.
    if (row < 0 || row >= t->NumberLines)
        return s;
    // keep holds the byte length up to the last non-blank character, so the final resize drops
    // trailing blanks. A fully blank row becomes empty.
    size_t keep = 0;
    int p = row * t->NumberColumns;
    // The field is looked up once for the row's first position. After that it is updated at each
    // attribute met, which avoids a backward search per cell.
    int fs = FieldStart(t, p);
    for (int c = 0; c < t->NumberColumns; ++c, ++p) {
        if (IsFA(t, p))
            fs = p;
        uint32_t u = cellChar(t, p, fs);
        appendUtf8(s, u);
        if (u != ' ')
            keep = s.size();
    }
    s.resize(keep);
    return s;
}

// ---- Field search ----------------------------------------------------------------

int FieldInc(const te3270* t, int p)
{
    // Searches forward, then wraps from position 0 up to p. The result 0 means both "none" and
    // "attribute at 0", so callers test IsFA(t, 0) to tell them apart.
    for (int i = p + 1; i < t->ScreenSize; ++i)
        if (IsFA(t, i))
            return i;
    for (int i = 0; i < p && i < t->ScreenSize; ++i)
        if (IsFA(t, i))
            return i;
    return 0;
}

int FieldDec(const te3270* t, int p)
{
    // Searches backward, then wraps from the end down to just above p. It gives 0 when nothing is
    // found, with the same ambiguity as FieldInc.
    for (int i = p - 1; i >= 0; --i)
        if (IsFA(t, i))
            return i;
    for (int i = t->ScreenSize - 1; i > p; --i)
        if (IsFA(t, i))
            return i;
    return 0;
}

// FieldDec(t, 0) scans positions ScreenSize-1 down to 1, so together with the test at 0 every
// position is checked.
bool Formatted(const te3270* t) { return IsFA(t, 0) || FieldDec(t, 0) != 0; }

int NextField(const te3270* t, int fa)
{
    int n = FieldInc(t, fa);
    // When fa is the only attribute, the wrapping search finds nothing and gives 0. Unless 0
    // really is an attribute, fa itself is returned.
    return (n == 0 && !IsFA(t, 0)) ? fa : n;
}

int FieldStart(const te3270* t, int p)
{
    if (IsFA(t, p))
        return p;
    int f = FieldDec(t, p);
    // A result of 0 with no attribute at 0 means the screen has no fields.
    return (f != 0 || IsFA(t, 0)) ? f : -1;
}

int FieldAttributes(const te3270* t, int p)
{
    int f = FieldStart(t, p);
    return f < 0 ? 0 : t->Host[f];
}

void ModifyMdt(te3270* t, int p, int on)
{
    int f = FieldStart(t, p);
    if (f < 0)
        return;
    // The position is marked changed only when the MDT bit actually flips, so repeated calls do
    // not widen the changed range.
    unsigned char a = on ? (t->Host[f] | FA_MDT) : (t->Host[f] & ~FA_MDT);
    if (a != t->Host[f]) {
        t->Host[f] = a;
        MarkChanged(t, f);
    }
}

// ---- Change tracking and writing ----------------------------------------------------

void MarkChanged(te3270* t, int p)
{
    // Lowest and Highest only ever widen until something resets them, and the row of p is flagged
    // for repaint.
    if (p < t->Lowest)
        t->Lowest = p;
    if (p > t->Highest)
        t->Highest = p;
    t->linemark[p / t->NumberColumns] = 1;
}

void MarkAllChanged(te3270* t)
{
    t->Lowest = 0;
    t->Highest = t->ScreenSize - 1;
    // Only the partition's current rows are flagged. Rows beyond NumberLines keep their marks.
    std::memset(t->linemark, 1, static_cast<size_t>(t->NumberLines));
}

void AddHost(te3270* t, int p, unsigned char c)
{
    // The IsFA test must come before FA[p] is cleared below. Overwriting an attribute reshapes the
    // fields after it, so the whole screen is marked.
    if (t->Host[p] != c)
        MarkChanged(t, p);
    if (IsFA(t, p))
        MarkAllChanged(t);  // the field structure changes
    // The cell takes the current character attributes. FA is cleared, so a caller storing an
    // attribute has to set FA[p] afterwards.
    t->HostAttrs[p] = t->gCurrentSA;
    t->Host[p] = c;
    t->FA[p] = 0;
}

static void clearSpace(te3270* t)
{
    std::memset(t->Host, 0, sizeof t->Host);
    std::memset(t->FA, 0, sizeof t->FA);
    std::memset(t->HostAttrs, 0, sizeof t->HostAttrs);
}

void Clear3270(te3270* t)
{
    // Unlike init_system, this marks every position changed so the whole screen is repainted.
    clearSpace(t);
    t->gCurrentSA = 0;
    t->BufferAddress = t->CursorAddress = 0;
    MarkAllChanged(t);
}

void init_system(te3270* t)
{
    // Resets all options and leaves the changed range at 0..0 with no rows marked.
    t->OptLeftMargin = t->OptHome = t->OptNullProcessing = t->OptAPLmode = t->OptEnterNL = 0;
    t->OptZonesMode = t->OptPacing = t->OptColFieldTab = t->OptWordWrap = t->OptAlphaInNumeric = 0;
    clearSpace(t);
    t->BufferAddress = t->CursorAddress = 0;
    t->Highest = t->Lowest = 0;
    std::memset(t->linemark, 0, sizeof t->linemark);
    t->AidByte = 0;
}

// ---- Colours -------------------------------------------------------------------------

static constexpr uint32_t rgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (b << 16) | (g << 8) | r; }

void loadDefaultColors(te3270* t)
{
    // Entries follow TNFIELD order from TNF_PROTHIGH to TNF_WHITE, 13 in all. Every background is
    // black.
    static const uint32_t fg[TN_COLORS] = {
        rgb(255, 255, 255), rgb(0, 255, 255), rgb(0, 255, 0),   rgb(255, 255, 0), rgb(0, 255, 255),
        rgb(0, 0, 255),     rgb(255, 0, 0),   rgb(255, 0, 255), rgb(0, 255, 0),   rgb(0, 255, 255),
        rgb(255, 255, 0),   rgb(128, 128, 128), rgb(255, 255, 255),
    };
    for (int i = 0; i < TN_COLORS; ++i) {
        t->fgcolor[i] = fg[i];
        t->bgcolor[i] = rgb(0, 0, 0);
    }
}

static bool colourIndex(int field) { return field >= 0 && field < TN_COLORS; }

uint32_t GetFGColor(const te3270* t, int field) { return colourIndex(field) ? t->fgcolor[field] : 0; }
uint32_t GetBGColor(const te3270* t, int field) { return colourIndex(field) ? t->bgcolor[field] : 0; }

int SetFGColor(te3270* t, int field, uint32_t colour)
{
    if (!colourIndex(field))
        return 0;
    t->fgcolor[field] = colour;
    return 1;
}

int SetBGColor(te3270* t, int field, uint32_t colour)
{
    if (!colourIndex(field))
        return 0;
    t->bgcolor[field] = colour;
    return 1;
}

TNFIELD GetAttributeColor(int code)
{
    // CC_NONE, CC_DEFAULT and any unlisted code fall to TNF_DEFAULT.
    switch (code) {
    case 1: case CC_BLACK: return TNF_BLACK;
    case CC_BLUE: return TNF_BLUE;
    case CC_RED: return TNF_RED;
    case CC_PINK: return TNF_PINK;
    case CC_GREEN: return TNF_GREEN;
    case CC_TURQUOISE: return TNF_TURQUOISE;
    case CC_YELLOW: return TNF_YELLOW;
    case CC_WHITE: case 10: return TNF_WHITE;
    default: return TNF_DEFAULT;
    }
}

TNFIELD FieldClass(int attribute)
{
    // Only the intensified display setting counts as high. Normal and non-display fields both give
    // the unhighlighted classes.
    bool high = (attribute & FA_DISPLAY_MASK) == FA_INTENSIFIED;
    if (attribute & FA_PROTECT)
        return high ? TNF_PROTHIGH : TNF_PROTUNHIGH;
    return high ? TNF_UNPROTHIGH : TNF_UNPROTUNHIGH;
}

// ---- Models and life cycle -------------------------------------------------------------

void set_emulation_screen_sizes(te3270* t)
{
    static const int sizes[][2] = {{24, 80}, {24, 80}, {32, 80}, {43, 80}, {27, 132}};
    // emode 1-4 pick rows 1-4: 24x80, 32x80, 43x80, 27x132. Any other value uses row 1.
    int m = (t->emode >= 1 && t->emode <= 4) ? t->emode : 1;
    t->MaxNumberLines = sizes[m][0];
    t->MaxNumberColumns = sizes[m][1];
    t->NumberLines = t->MaxNumberLines;
    t->NumberColumns = t->MaxNumberColumns;
    // The largest model gives 27 * 132 = 3564 positions, which is TN_MAX_POSITIONS.
    t->ScreenSize = t->NumberLines * t->NumberColumns;
}

// Gives the partition a size, clears it, and tells the surroundings when
// the size changed (or always, with `announce`).
static void setPartition(te3270* t, int lines, int cols, bool announce)
{
    // changed is computed before the fields are overwritten. Clear3270 runs after the new geometry
    // is set, so its full mark covers the new size.
    bool changed = lines != t->NumberLines || cols != t->NumberColumns;
    t->NumberLines = lines;
    t->NumberColumns = cols;
    t->ScreenSize = lines * cols;
    Clear3270(t);
    if ((changed || announce) && t->host.resized)
        t->host.resized(t->host.ctx, lines, cols);
}

void ErasePartition(te3270* t, bool alternate)
{
    // The default partition is always 24x80, whatever the model.
    setPartition(t, alternate ? t->MaxNumberLines : 24, alternate ? t->MaxNumberColumns : 80, false);
}

void TE3270SetModel(te3270* t, int emode)
{
    t->emode = emode;
    set_emulation_screen_sizes(t);
    // announce forces the resized hook even when the size is unchanged, so the surroundings learn
    // the new model.
    setPartition(t, 24, 80, true);
}

void TE3270SetCodePage(te3270* t, const Cp3270* cp) { t->codepage = cp ? cp : Cp3270Default(); }

te3270* TE3270Init(te3270* t)
{
    if (!t) {
        // With a null argument the record is allocated here. Allocation failure gives nullptr
        // instead of throwing.
        t = new (std::nothrow) te3270();
        if (!t)
            return nullptr;
        std::memset(t->Host, 0, sizeof t->Host);
        std::memset(t->FA, 0, sizeof t->FA);
        std::memset(t->HostAttrs, 0, sizeof t->HostAttrs);
        std::memset(t->linemark, 0, sizeof t->linemark);
        std::memset(t->OptColTabs, 0, sizeof t->OptColTabs);
    }
    std::strcpy(t->status_msg, "DISCONNECTED");
    loadDefaultColors(t);
    t->emode = 1;
    t->extattr = 0;
    t->current_emulation = 1;
    t->In3270 = 0;
    t->Sent3270TerminalType = 0;
    t->codepage = Cp3270Default();
    set_emulation_screen_sizes(t);
    // Sent3270TerminalType is 0 during the reset and init_3270, and becomes 1 only just before
    // SetIn3270 switches the record into 3270 mode.
    TE3270Connected(t, false);  // record, inbound and keyboard state as new
    init_3270(t);
    t->Sent3270TerminalType = 1;
    SetIn3270(t, 1, 1);
    return t;
}

void TE3270Destroy(te3270* t)
{
    // A null record is ignored. The key map chain is freed before the record that points to it.
    // Only records from new, as TE3270Init makes for a null argument, may be passed.
    if (!t)
        return;
    CleanUpMapping(t->headOfControl);
    delete t;
}
