// The terminal record's own operations: engine memory, building the screen
// block and its line table, pages, the scrollback ring, configured colours.

#include "te.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "em/em.h"
#include "error.h"
#include "lstr.h"
#include "te/teout.h"
#include "te/tesb.h"
#include "vid/vid.h"

// ---------------------------------------------------------------------------
// Engine memory

namespace {

// Each block carries its size in front, so the record's memory can be
// counted and a block can be recognised as part of another one.
struct alignas(std::max_align_t) EmHeader {
    size_t size;
    size_t magic;
};
constexpr size_t kEmMagic = 0x4B45454Du;

std::atomic<size_t> gLiveBytes{0};
std::atomic<long> gAllocCount{0};
std::atomic<long> gFailAt{0};
std::atomic<long> gFailFrom{0};

bool simulatedFailure()
{
    long n = gAllocCount.fetch_add(1, std::memory_order_relaxed) + 1;
    long at = gFailAt.load(std::memory_order_relaxed);
    long from = gFailFrom.load(std::memory_order_relaxed);
    return (at > 0 && n == at) || (from > 0 && n >= from);
}

const EmHeader* headerOf(const void* p)
{
    return static_cast<const EmHeader*>(p) - 1;
}

}  // namespace

void* EmAlloc(size_t bytes)
{
    if (bytes > SIZE_MAX - sizeof(EmHeader))
        return nullptr;
    if (simulatedFailure())
        return nullptr;
    auto* h = static_cast<EmHeader*>(std::malloc(sizeof(EmHeader) + bytes));
    if (!h)
        return nullptr;
    h->size = bytes;
    h->magic = kEmMagic;
    gLiveBytes.fetch_add(bytes, std::memory_order_relaxed);
    return h + 1;
}

void EmFree(void* p)
{
    if (!p)
        return;
    auto* h = static_cast<EmHeader*>(p) - 1;
    gLiveBytes.fetch_sub(h->size, std::memory_order_relaxed);
    h->magic = 0;
    std::free(h);
}

size_t EmAllocSize(const void* p)
{
    return p ? headerOf(p)->size : 0;
}

size_t EmAllocLiveBytes()
{
    return gLiveBytes.load(std::memory_order_relaxed);
}

void EmAllocFailAt(long n)
{
    gAllocCount.store(0, std::memory_order_relaxed);
    gFailAt.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

void EmAllocFailFrom(long n)
{
    gAllocCount.store(0, std::memory_order_relaxed);
    gFailFrom.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Colour tables

// Logical attribute bits -> drawing effect: bold, underline, blink and
// reverse each have their own physical bit; no colours are set.
static constexpr PHATTR startupPattr(int l)
{
    return ((l & 1) ? PA_BOLD : 0) | ((l & 2) ? PA_UNDERLINE : 0) | ((l & 4) ? PA_BLINK : 0) |
           ((l & 8) ? PA_REVERSE : 0);
}

#define TE_CAT(l) {startupPattr(l), CA_NOCOLOR}
const CATMAP gstartupCAT = {
    TE_CAT(0),  TE_CAT(1),  TE_CAT(2),  TE_CAT(3),  TE_CAT(4),  TE_CAT(5),  TE_CAT(6),  TE_CAT(7),
    TE_CAT(8),  TE_CAT(9),  TE_CAT(10), TE_CAT(11), TE_CAT(12), TE_CAT(13), TE_CAT(14), TE_CAT(15),
};
#undef TE_CAT

// PC text-mode palette order.
const COLORREF gstartupRGBMap[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};
COLORREF RGBMap[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// ---------------------------------------------------------------------------
// Screen block

namespace {

// Bytes of a block for `lines` lines of `colmax` cells; small screens still
// get room for 50 x 132 so that 132-column switches rarely reallocate.
size_t blockBytes(int lines, int colmax)
{
    size_t need = static_cast<size_t>(lines) * static_cast<size_t>(colmax) * sizeof(CHATTR);
    return std::max(need, static_cast<size_t>(TE_MINBLOCK));
}

bool blockFits(LPTE t, int lines, int cols)
{
    return t->_vbegscr && t->_vcolmax >= cols &&
           static_cast<size_t>(t->_vscrsize) >=
               static_cast<size_t>(lines) * static_cast<size_t>(t->_vcolmax) * sizeof(CHATTR);
}

void clampGeometry(LPTE t)
{
    t->Lines = std::clamp(t->Lines, 1, static_cast<int>(TE_MAXLINES));
    t->Cols = std::clamp(t->Cols, 1, static_cast<int>(TE_MAXCOLS));
    t->vlines = std::clamp(t->vlines, 1, t->Lines);
    t->vcols = std::clamp(t->vcols, 1, t->Cols);
}

// After a failed reallocation the sizes shrink to what the old block
// holds, so no line or column ever reaches past it.
void fitGeometryToBlock(LPTE t)
{
    if (!t->_vbegscr || t->_vcolmax <= 0)
        return;
    size_t lines = t->_vscrsize / (static_cast<size_t>(t->_vcolmax) * sizeof(CHATTR));
    t->Lines = std::clamp(t->Lines, 1, static_cast<int>(std::min<size_t>(lines, TE_MAXLINES)));
    t->Cols = std::clamp(t->Cols, 1, t->_vcolmax);
    t->vlines = std::clamp(t->vlines, 1, t->Lines);
    t->vcols = std::clamp(t->vcols, 1, t->Cols);
}

void freeBlock(LPTE t, CHATTR* block)
{
    if (block && !EmBlockInRing(t, block))
        EmFree(block);
}

int newBlock(LPTE t)
{
    size_t bytes = blockBytes(t->Lines, t->Cols);
    auto* block = static_cast<CHATTR*>(EmAlloc(bytes));
    if (!block) {
        t->_vemode = 0;
        return error(200);
    }
    freeBlock(t, t->_vbegscr);
    t->_vbegscr = block;
    t->_vcolmax = t->Cols;
    t->_vscrsize = static_cast<uint32_t>(bytes);
    return 0;
}

// Every line of the screen points at a whole line inside the block.
bool linesInBlock(LPTE t)
{
    size_t cells = t->_vscrsize / sizeof(CHATTR);
    for (int i = 0; i < t->Lines; ++i) {
        const CHATTR* l = t->_vscreen[i];
        if (!l || l < t->_vbegscr || static_cast<size_t>(l - t->_vbegscr) + t->_vcolmax > cells)
            return false;
    }
    return true;
}

void fillCells(CHATTR* from, CHATTR* to, CHATTR cell)
{
    if (from && to > from)
        std::fill(from, to, cell);
}

}  // namespace

bool EmBlockInRing(LPTE lpte, const CHATTR* block)
{
    const CHATTR* base = lpte->_sb.sbbegscr;
    if (!base || !block)
        return false;
    auto b = reinterpret_cast<uintptr_t>(base);
    auto p = reinterpret_cast<uintptr_t>(block);
    return p >= b && p < b + EmAllocSize(base);
}

// eminit proper. When a larger block cannot be had, with `fit` the sizes
// are cut down to what the old block holds and the screen is built over it
// (without `fit` nothing changes), so no line or column ever lies outside.
static int buildScreen(LPTE t, bool fit)
{
    clampGeometry(t);
    int rc = 0;
    if (!blockFits(t, t->Lines, t->Cols)) {
        rc = newBlock(t);
        if (rc && (!fit || !t->_vbegscr))
            return rc;
        if (rc)
            fitGeometryToBlock(t);
    }
    t->_vendscr = t->_vbegscr + static_cast<size_t>(t->_vcolmax) * t->Lines;
    for (int i = 0; i < TE_MAXLINES; ++i) {
        t->_vscreen[i] = i < t->Lines ? t->_vbegscr + static_cast<size_t>(i) * t->_vcolmax : nullptr;
        t->vlattr[i] = LA_NORMAL;
    }
    t->vdestcol = 0;
    t->vdestline = t->vlines - 1;
    t->XNwrap = 0;
    t->_vcurattr = EmGetDefDefaultAttr(t);
    fillCells(t->_vbegscr, t->_vendscr, t->_vcurattr | 0x20);
    t->vbegcol = 0;
    t->vendcol = t->Cols - 1;
    return rc;
}

int eminit(LPTE lpte)
{
    return buildScreen(lpte, true);
}

// ---------------------------------------------------------------------------
// Pages

void EmSavePage(LPTE t, ALTSCREEN* p)
{
    std::memcpy(p->a_vscreen, t->_vscreen, sizeof p->a_vscreen);
    std::memcpy(p->a_vlattr, t->vlattr, sizeof p->a_vlattr);
    p->a_vbegscr = t->_vbegscr;
    p->a_vendscr = t->_vendscr;
    p->a_vcolmax = t->_vcolmax;
    p->a_vscrsize = t->_vscrsize;
    p->a_vdestline = t->vdestline;
    p->a_vdestcol = t->vdestcol;
    p->a_vcurattr = t->_vcurattr;
    p->a_vbegcol = t->vbegcol;
    p->a_vendcol = t->vendcol;
}

void EmLoadPage(LPTE t, const ALTSCREEN* p)
{
    std::memcpy(t->_vscreen, p->a_vscreen, sizeof t->_vscreen);
    std::memcpy(t->vlattr, p->a_vlattr, sizeof t->vlattr);
    t->_vbegscr = p->a_vbegscr;
    t->_vendscr = p->a_vendscr;
    t->_vcolmax = p->a_vcolmax;
    t->_vscrsize = p->a_vscrsize;
    t->vdestline = p->a_vdestline;
    t->vdestcol = p->a_vdestcol;
    t->_vcurattr = p->a_vcurattr;
    t->vbegcol = p->a_vbegcol;
    t->vendcol = p->a_vendcol;
}

namespace {

// The page's saved cursor may come from a larger screen: keep it inside.
void clampCursor(LPTE t)
{
    t->vdestline = std::clamp(t->vdestline, 0, std::max(t->Lines - 1, 0));
    t->vdestcol = std::clamp(t->vdestcol, 0, std::max(t->Cols - 1, 0));
    t->vbegcol = std::clamp(t->vbegcol, 0, std::max(t->Cols - 1, 0));
    t->vendcol = std::clamp(t->vendcol, t->vbegcol, std::max(t->Cols - 1, 0));
}

// Switches the record's live fields to page n without touching the display.
// A page whose block no longer holds the screen's size (its resize ran out
// of memory) gets a fresh blank block; when that fails too the switch is
// undone. True when page n is now the page on show.
bool swapPage(LPTE t, int n)
{
    ALTSCREEN* cur = t->_pages[t->_vcurpage];
    ALTSCREEN* dst = t->_pages[n];
    if (!cur || !dst)
        return false;
    EmSavePage(t, cur);
    EmLoadPage(t, dst);
    t->XNwrap = 0;
    int old = t->_vcurpage;
    t->_vcurpage = n;
    if (!t->_vbegscr)
        return true;  // a page being built: crpages gives it its block
    if (!blockFits(t, t->Lines, t->Cols) || !linesInBlock(t)) {
        CHATTR attr = t->_vcurattr;
        int line = t->vdestline;
        if (buildScreen(t, false) != 0) {
            EmSavePage(t, dst);
            EmLoadPage(t, cur);
            t->XNwrap = 0;
            t->_vcurpage = old;
            return false;
        }
        t->_vcurattr = attr;
        t->vdestline = line;
    }
    clampCursor(t);
    return true;
}

int pageCount(LPTE t)
{
    return std::clamp(t->vpages, 1, static_cast<int>(TE_MAXPAGES));
}

void freePageRecord(LPTE t, int k)
{
    EmFree(t->_pages[k]);
    t->_pages[k] = nullptr;
}

}  // namespace

int crpages(LPTE lpte, int n)
{
    LPTE t = lpte;
    n = std::min(n, static_cast<int>(TE_MAXPAGES));
    if (n <= 1)
        return 1;
    for (int k = 0; k < n; ++k) {
        if (t->_pages[k])
            continue;
        auto* p = static_cast<ALTSCREEN*>(EmAlloc(sizeof(ALTSCREEN)));
        if (!p) {
            // Records without a block must not be switched to.
            for (int j = 1; j < n; ++j)
                if (t->_pages[j] && !t->_pages[j]->a_vbegscr && j != t->_vcurpage)
                    freePageRecord(t, j);
            error(202);
            return 0;
        }
        std::memset(p, 0, sizeof *p);
        t->_pages[k] = p;
    }
    int result = 1;
    int home = t->_vcurpage;
    for (int k = 1; k < n; ++k) {
        if (k == home || !swapPage(t, k))
            continue;
        if (!t->_vbegscr) {
            if (eminit(t) == 0)
                t->vdestline = 0;
        }
        bool built = t->_vbegscr != nullptr;
        swapPage(t, home);
        if (!built) {
            freePageRecord(t, k);
            result = 0;
        }
    }
    return result;
}

int selpage(LPTE lpte, int n, int refresh)
{
    LPTE t = lpte;
    if (n == t->_vcurpage || n < 0 || n >= TE_MAXPAGES)
        return t->_vcurpage;
    if (!t->_pages[t->_vcurpage] || !t->_pages[n] || !t->_pages[n]->a_vbegscr)
        return 0;
    // Only the live screen has pages; a scrolled-back view is left first.
    if (t->_vcurpage == 0 && t->_sb.sbcurline != 0)
        sbdisplay(t, 0);
    vidsync(t);
    if (!swapPage(t, n))
        return 0;
    if (refresh)
        vredraw(t);
    return n;
}

int selnext(LPTE lpte)
{
    int n = lpte->_vcurpage + 1;
    if (n >= pageCount(lpte))
        n = 0;
    return n != lpte->_vcurpage ? selpage(lpte, n, 1) : lpte->_vcurpage;
}

int selprev(LPTE lpte)
{
    int n = lpte->_vcurpage - 1;
    if (n < 0)
        n = pageCount(lpte) - 1;
    return n != lpte->_vcurpage ? selpage(lpte, n, 1) : lpte->_vcurpage;
}

// ---------------------------------------------------------------------------
// Scrollback ring

namespace {

// A larger request is cut to this many lines: each stored line may grow to
// 132 cells on a resize, so the ring stays within about 50 MiB.
constexpr int kMaxScrollback = 100000;
constexpr int kRingCols = 80;

void clearRing(scrollback* sb)
{
    sb->sbbegscr = nullptr;
    sb->sbscreen = nullptr;
    sb->sbvlattr = nullptr;
    sb->sbcurline = 0;
    sb->sbfirstline = -1;
    sb->sblastline = 0;
    sb->sblinemax = 0;
    sb->sblastdisp = 0;
    sb->sbcols = 0;
    sb->sbcolmax = 0;
}

// Page 0's cells may live in the ring's allocation (after a resize): give
// them a block of their own before the ring goes. False when there is no
// memory for it (the ring is then kept).
bool detachScreen(LPTE t)
{
    CHATTR** slot = &t->_vbegscr;
    CHATTR** end = &t->_vendscr;
    uint32_t* size = &t->_vscrsize;
    CHATTR** lines = t->_vscreen;
    if (t->_vcurpage != 0 && t->_pages[0]) {
        ALTSCREEN* p = t->_pages[0];
        slot = &p->a_vbegscr;
        end = &p->a_vendscr;
        size = &p->a_vscrsize;
        lines = p->a_vscreen;
    }
    if (!EmBlockInRing(t, *slot))
        return true;
    auto* block = static_cast<CHATTR*>(EmAlloc(*size));
    if (!block)
        return false;
    std::memcpy(block, *slot, *size);
    for (int i = 0; i < TE_MAXLINES; ++i)
        if (lines[i] >= *slot && lines[i] < *slot + *size / sizeof(CHATTR))
            lines[i] = block + (lines[i] - *slot);
    *end = block + (*end - *slot);
    *slot = block;
    return true;
}

}  // namespace

int sbinit(LPTE lpte, int maxlines)
{
    scrollback* sb = &lpte->_sb;
    if (sb->sbbegscr || maxlines <= 0)
        return 0;
    maxlines = std::min(maxlines, kMaxScrollback);
    size_t n = static_cast<size_t>(maxlines);
    auto* block = static_cast<CHATTR*>(EmAlloc(n * kRingCols * sizeof(CHATTR)));
    auto* table = static_cast<LPCHATTR*>(EmAlloc(n * sizeof(LPCHATTR)));
    auto* attrs = static_cast<unsigned char*>(EmAlloc(n));
    if (!block || !table || !attrs) {
        EmFree(block);
        EmFree(table);
        EmFree(attrs);
        clearRing(sb);
        return error(204);
    }
    for (size_t i = 0; i < n; ++i)
        table[i] = block + i * kRingCols;
    std::memset(attrs, 0, n);
    sb->sbbegscr = block;
    sb->sbscreen = table;
    sb->sbvlattr = attrs;
    sb->sbcols = sb->sbcolmax = kRingCols;
    sb->sbcurline = 0;
    sb->sbfirstline = -1;
    sb->sblastline = 0;
    sb->sblinemax = maxlines;
    return 0;
}

void sbrelease(LPTE lpte)
{
    scrollback* sb = &lpte->_sb;
    if (!sb->sbbegscr && !sb->sbscreen && !sb->sbvlattr) {
        clearRing(sb);
        return;
    }
    // The line table must not point into the ring when it goes.
    if (sb->sbcurline != 0 && lpte->_vcurpage == 0)
        sbdisplay(lpte, 0);
    if (!detachScreen(lpte)) {
        error(204);
        return;
    }
    EmFree(sb->sbbegscr);
    EmFree(sb->sbscreen);
    EmFree(sb->sbvlattr);
    clearRing(sb);
}

void sbreset(LPTE lpte)
{
    if (lpte->_sb.sbcurline != 0)
        sbdisplay(lpte, 0);
}

// ---------------------------------------------------------------------------
// Colours

// Logical attributes coloured by each configured colour pair, in the order
// of the fgcolor/bgcolor settings.
static const CHATTR kColorClass[17] = {
    0,        0x800000, 0x400000, 0x200000, 0x100000, 0x100000, 0xC00000, 0xA00000, 0x900000,
    0x600000, 0x500000, 0x300000, 0xE00000, 0xD00000, 0xB00000, 0x700000, 0xF00000,
};

void initcolors(LPTE lpte)
{
    LPTE t = lpte;
    for (int i = 0; i < 17; ++i) {
        int f = t->fgcolor[i];
        int b = t->bgcolor[i];
        bool valid = f >= 1 && f <= 16 && b >= 1 && b <= 16;
        if (valid)
            _EmMapColor(t, kColorClass[i], (b - 1) * 16 + (f - 1), 1);
        else if (i != 5)  // the second bold pair leaves an earlier bold colour alone
            _EmMapColor(t, kColorClass[i], -1, 1);
    }
    for (int k = 0; k < TE_MAXPAGES; ++k)
        if (t->_pages[k])
            t->_pages[k]->a_vcurattr = t->_vcurattr;
}

// ---------------------------------------------------------------------------
// Building and closing

int EmNew(LPTE lpte, int emode)
{
    LPTE t = lpte;
    t->vlines = t->Lines;
    if (t->_conf_col132)
        t->Cols = 132;
    t->vcols = t->Cols;
    clampGeometry(t);
    std::memcpy(t->userCAT, gstartupCAT, sizeof(CATMAP));
    std::memcpy(t->inuseCAT, gstartupCAT, sizeof(CATMAP));

    int rc = eminit(t);
    if (!t->_vbegscr)
        return rc ? rc : error(200);
    int pages = pageCount(t);
    crpages(t, pages);
    EmReset(t, emode);
    sbinit(t, t->vscrollback);
    initcolors(t);
    if (pages >= 2) {
        CHATTR blank = t->_vcurattr | t->_dimattr | 0x20;
        fillCells(t->_vbegscr, t->_vendscr, blank);
        for (int k = 0; k < TE_MAXPAGES; ++k) {
            ALTSCREEN* p = t->_pages[k];
            if (p && k != t->_vcurpage)
                fillCells(p->a_vbegscr, p->a_vendscr, blank);
        }
    }
    return rc;
}

void EmClose(LPTE lpte)
{
    LPTE t = lpte;
    EmStopBlink(t);
    if (t->_sb.sbcurline != 0 && t->_vcurpage == 0)
        sbdisplay(t, 0);
    // Each page's own block once; page 0's cells inside the ring go with it.
    for (int k = 0; k < TE_MAXPAGES; ++k) {
        ALTSCREEN* p = t->_pages[k];
        if (p && k != t->_vcurpage)
            freeBlock(t, p->a_vbegscr);
    }
    freeBlock(t, t->_vbegscr);
    for (int k = 0; k < TE_MAXPAGES; ++k)
        freePageRecord(t, k);
    t->_vbegscr = t->_vendscr = nullptr;
    std::memset(t->_vscreen, 0, sizeof t->_vscreen);
    t->_vcolmax = 0;
    t->_vscrsize = 0;
    t->_vcurpage = 0;
    sbrelease(t);
    EmFree(t->vshadow);
    t->vshadow = nullptr;
    std::memset(t->vshadowok, 0, sizeof t->vshadowok);

    clrprgkeys(t);
    void** tables[] = {
        reinterpret_cast<void**>(&t->EmCPtoTCS),   reinterpret_cast<void**>(&t->VidTCStoCP),
        reinterpret_cast<void**>(&t->KbdCPtoTCS),  reinterpret_cast<void**>(&t->EmTCStoCP),
        reinterpret_cast<void**>(&t->Alt1CPtoTCS), reinterpret_cast<void**>(&t->Alt2CPtoTCS),
        reinterpret_cast<void**>(&t->pVT200DSG),   reinterpret_cast<void**>(&t->pVT200DMN),
        reinterpret_cast<void**>(&t->pVT100SG),
    };
    for (void** table : tables) {
        TCSFreeTbl(*table);
        *table = nullptr;
    }
    vidUnloadFonts(t);
    lfreestr(&t->printer);
    lfreestr(&t->capture);
    lfreestr(&t->curtrans);
    lfreestr(&t->exename);
    if (t->hbr)
        PGL_DeleteObject(t->hbr);
    if (t->hpen)
        PGL_DeleteObject(t->hpen);
    t->hbr = nullptr;
    t->hpen = nullptr;
}

void banner(LPTE lpte, const char* text)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p)
        ttyout(lpte, static_cast<unsigned char>(*p));
}

// ---------------------------------------------------------------------------
// Queue

int qinit(QUEUE* q, int entries)
{
    qfree(q);
    if (entries <= 0)
        return -1;
    auto* buf = static_cast<uint16_t*>(EmAlloc(static_cast<size_t>(entries) * sizeof(uint16_t)));
    if (!buf)
        return -1;
    q->q_buf = q->q_iptr = q->q_optr = buf;
    q->q_size = entries;
    return 0;
}

void qfree(QUEUE* q)
{
    EmFree(q->q_buf);
    q->q_buf = q->q_iptr = q->q_optr = nullptr;
    q->q_size = 0;
}

// One slot stays free so that a full queue differs from an empty one.
int qput(QUEUE* q, int value)
{
    if (!q->q_buf)
        return -1;
    uint16_t* next = q->q_iptr + 1;
    if (next == q->q_buf + q->q_size)
        next = q->q_buf;
    if (next == q->q_optr)
        return -1;
    *q->q_iptr = static_cast<uint16_t>(value);
    q->q_iptr = next;
    return 0;
}

int qget(QUEUE* q)
{
    if (qempty(q))
        return -1;
    int v = *q->q_optr++;
    if (q->q_optr == q->q_buf + q->q_size)
        q->q_optr = q->q_buf;
    return v;
}

int qempty(const QUEUE* q)
{
    return !q->q_buf || q->q_iptr == q->q_optr;
}
