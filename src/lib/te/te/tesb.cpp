// Scrollback ring and view, size changes with re-wrapping, 80/132 columns
// and the status line.
#include "te/tesb.h"

#include <cstring>

#include "em.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "error.h"
#include "trace.h"
#include "vid.h"

namespace {

constexpr CHATTR SPACE = 0x20;
constexpr int ERR_SCREEN_BLOCK = 200;

bool hasring(LPTE lpte)
{
    const scrollback& sb = lpte->_sb;
    return sb.sblinemax > 0 && sb.sbscreen && sb.sbvlattr && sb.sbbegscr;
}

// Ring slot of the k-th newest stored line (k >= 1).
int slotof(const scrollback& sb, long long k)
{
    long long s = (static_cast<long long>(sb.sbfirstline) - (k - 1)) % sb.sblinemax;
    return static_cast<int>(s < 0 ? s + sb.sblinemax : s);
}

// Puts the live line table, cursor and attribute back (no repaint).
void sbrestore(LPTE lpte)
{
    scrollback& sb = lpte->_sb;
    std::memcpy(lpte->_vscreen, sb.sbsavescreen, sizeof lpte->_vscreen);
    std::memcpy(lpte->vlattr, sb.sbsavevlattr, sizeof lpte->vlattr);
    lpte->vdestline = sb.sbsavy;
    lpte->vdestcol = sb.sbsavx;
    sb.sbcurline = 0;
    EmSetAttr(lpte, sb.sbsavattr);
}

// The view scrolled back by n: screen line i shows the ring line n - i
// (newest = 1) while there is one, then the live lines from the top.
void sbmaptable(LPTE lpte, int n)
{
    scrollback& sb = lpte->_sb;
    int j = slotof(sb, n);
    for (int i = 0; i < lpte->vlines; i++) {
        if (n - 1 - i >= 0) {
            int s = static_cast<int>((static_cast<long long>(j) + i) % sb.sblinemax);
            lpte->_vscreen[i] = sb.sbscreen[s];
            lpte->vlattr[i] = sb.sbvlattr[s];
        } else {
            lpte->_vscreen[i] = sb.sbsavescreen[i - n];
            lpte->vlattr[i] = sb.sbsavevlattr[i - n];
        }
    }
}

void drawline(LPTE lpte, int line)
{
    _vredraw(lpte, line, 0, line, lpte->vcols - 1, 0);
}

bool blankchar(CHATTR c)
{
    CHATTR ch = c & CA_CHAR;
    return ch == SPACE || ch == 0;
}

int trimmed(const CHATTR* cells, int width)
{
    while (width > 0 && blankchar(cells[width - 1]))
        width--;
    return width;
}

// ---------------------------------------------------------------------------
// Size changes

// The page-dependent fields, either the record's own (the page on show
// without page records) or a page record's.
struct PageRef {
    LPCHATTR* scr;
    unsigned char* lattr;
    LPCHATTR* begscr;
    LPCHATTR* endscr;
    int32_t* colmax;
    uint32_t* scrsize;
    int32_t* destline;
    int32_t* destcol;
};

PageRef livepage(LPTE lpte)
{
    return {lpte->_vscreen,  lpte->vlattr,      &lpte->_vbegscr,  &lpte->_vendscr,
            &lpte->_vcolmax, &lpte->_vscrsize, &lpte->vdestline, &lpte->vdestcol};
}

PageRef recpage(ALTSCREEN* a)
{
    return {a->a_vscreen,   a->a_vlattr,      &a->a_vbegscr,   &a->a_vendscr,
            &a->a_vcolmax,  &a->a_vscrsize,   &a->a_vdestline, &a->a_vdestcol};
}

// Geometry before the change.
struct OldGeom {
    int vlines;   // screen lines (no status line)
    int vcols;
    int Cols;
    int status;   // the old screen had a status line below vlines
};

// Geometry after the change.
struct NewGeom {
    int lines;    // lines of a page block, the status line included
    int vlines;   // screen lines
    int cols;
    int status;
    int ring;     // scrollback lines in front of page 0's screen
};

// The pages a size change works on: every page record with a block, or the
// record's own fields when there are no page records.
struct PageSet {
    int count;
    int index[TE_MAXPAGES];
    PageRef ref[TE_MAXPAGES];
    LPCHATTR fresh[TE_MAXPAGES];  // the new block of each
};

// Page records are in use: the page on show has one.
bool records(LPTE lpte)
{
    return lpte->vpages > 1 && lpte->_vcurpage >= 0 && lpte->_vcurpage < TE_MAXPAGES &&
           lpte->_pages[lpte->_vcurpage];
}

void collectpages(LPTE lpte, PageSet* ps)
{
    ps->count = 0;
    if (!records(lpte)) {
        if (lpte->_vbegscr) {
            ps->index[0] = lpte->_vcurpage;
            ps->ref[0] = livepage(lpte);
            ps->fresh[0] = nullptr;
            ps->count = 1;
        }
        return;
    }
    EmSavePage(lpte, lpte->_pages[lpte->_vcurpage]);
    for (int p = 0; p < TE_MAXPAGES; p++) {
        ALTSCREEN* a = lpte->_pages[p];
        if (!a || !a->a_vbegscr)
            continue;
        ps->index[ps->count] = p;
        ps->ref[ps->count] = recpage(a);
        ps->fresh[ps->count] = nullptr;
        ps->count++;
    }
}

// The new blocks of a size change, all allocated before anything changes.
struct Fresh {
    LPCHATTR* slots;          // ring slot table of page 0
    unsigned char* slotattr;  // ring line attributes
    unsigned char* attrs;     // scratch: line attributes of page 0's new block
};

void freefresh(PageSet* ps, Fresh* f)
{
    for (int i = 0; i < ps->count; i++) {
        EmFree(ps->fresh[i]);
        ps->fresh[i] = nullptr;
    }
    EmFree(f->slots);
    EmFree(f->slotattr);
    EmFree(f->attrs);
    f->slots = nullptr;
    f->slotattr = nullptr;
    f->attrs = nullptr;
}

bool allocfresh(PageSet* ps, Fresh* f, const NewGeom& g)
{
    f->slots = nullptr;
    f->slotattr = nullptr;
    f->attrs = nullptr;
    size_t screen = static_cast<size_t>(g.lines) * g.cols;
    for (int i = 0; i < ps->count; i++) {
        size_t cells = screen;
        if (ps->index[i] == 0) {
            cells += static_cast<size_t>(g.ring) * g.cols;
            f->attrs = static_cast<unsigned char*>(EmAlloc(static_cast<size_t>(g.ring) + g.lines));
            if (!f->attrs)
                return false;
            if (g.ring > 0) {
                f->slots = static_cast<LPCHATTR*>(EmAlloc(sizeof(LPCHATTR) * g.ring));
                f->slotattr = static_cast<unsigned char*>(EmAlloc(static_cast<size_t>(g.ring)));
                if (!f->slots || !f->slotattr)
                    return false;
            }
        }
        ps->fresh[i] = static_cast<LPCHATTR>(EmAlloc(cells * sizeof(CHATTR)));
        if (!ps->fresh[i])
            return false;
    }
    return true;
}

// A source line of the re-wrap: screen line s >= 0 of page 0, or the
// (-s)-th newest scrollback line.
struct Source {
    LPTE lpte;
    const PageRef* pg;
    OldGeom old;
    int stored;  // scrollback lines available
};

const CHATTR* srcline(const Source& src, int s, int* width, unsigned char* attr)
{
    if (s >= 0) {
        *width = src.old.vcols;
        *attr = src.pg->lattr[s];
        return src.pg->scr[s];
    }
    const scrollback& sb = src.lpte->_sb;
    int slot = slotof(sb, -static_cast<long long>(s));
    *width = sb.sbcols < sb.sbcolmax ? sb.sbcols : sb.sbcolmax;
    *attr = sb.sbvlattr[slot];
    return sb.sbscreen[slot];
}

bool joins(unsigned char attr)
{
    return (attr & LA_WRAPPED) && !LA_ISDOUBLE(attr);
}

// Where the cursor went in the re-wrapped block (-1: its line did not fit).
struct CursorMap {
    int oldline;
    int oldcol;
    int line;
    int col;
};

// The size of one logical line (source lines start..end) at the new width.
struct Logical {
    bool dbl;         // a double-width or double-height line: kept as it is
    long long len;    // cells of text, trailing blanks left out
    long long curoff; // the cursor's offset in the text, -1 when not in it
    long long need;   // new lines it takes
};

Logical measure(const Source& src, int start, int end, const NewGeom& g, const CursorMap& cur)
{
    int w;
    unsigned char la;
    srcline(src, end, &w, &la);
    Logical lg = {start == end && LA_ISDOUBLE(la), 0, -1, 1};
    for (int p = start; p <= end; p++) {
        const CHATTR* cells = srcline(src, p, &w, &la);
        if (!cells)
            w = 0;
        if (p == cur.oldline)
            lg.curoff = lg.len + cur.oldcol;
        lg.len += p == end ? trimmed(cells, lg.dbl && w > g.cols ? g.cols : w) : w;
    }
    if (lg.dbl)
        return lg;
    lg.need = lg.len == 0 ? 1 : (lg.len + g.cols - 1) / g.cols;
    // The cursor may stand beyond the text: its cell must exist too.
    if (lg.curoff >= 0 && lg.curoff / g.cols + 1 > lg.need)
        lg.need = lg.curoff / g.cols + 1;
    return lg;
}

// The first source line of the logical line that ends on line `end`.
int logicalstart(const Source& src, int end)
{
    int w;
    unsigned char la;
    srcline(src, end, &w, &la);
    if (LA_ISDOUBLE(la))
        return end;
    int start = end;
    while (start - 1 >= -src.stored) {
        srcline(src, start - 1, &w, &la);
        if (!joins(la))
            break;
        start--;
    }
    return start;
}

// Copies one logical line so that it ends on block line `dst`; a logical
// line longer than the room left keeps its tail. Returns the first block
// line used.
int copylogical(const Source& src, int start, int end, int dst, LPCHATTR block, unsigned char* attrs,
                const NewGeom& g, CursorMap* cur)
{
    Logical lg = measure(src, start, end, g, *cur);
    long long room = dst + 1;
    long long skip = lg.need > room ? (lg.need - room) * g.cols : 0;
    int lines = static_cast<int>(lg.need > room ? room : lg.need);
    int first = dst - lines + 1;
    long long out = 0;
    int w;
    unsigned char la;
    for (int p = start; p <= end; p++) {
        const CHATTR* cells = srcline(src, p, &w, &la);
        if (!cells)
            continue;
        int n = p == end ? trimmed(cells, lg.dbl && w > g.cols ? g.cols : w) : w;
        int i = 0;
        if (out + n <= skip) {
            out += n;
            continue;
        }
        if (out < skip) {
            i = static_cast<int>(skip - out);
            out = skip;
        }
        // Copy in pieces that end where a new line ends.
        while (i < n) {
            long long d = out - skip;
            long long line = first + d / g.cols;
            int col = static_cast<int>(d % g.cols);
            int chunk = n - i < g.cols - col ? n - i : g.cols - col;
            std::memcpy(&block[line * g.cols + col], &cells[i], static_cast<size_t>(chunk) * sizeof(CHATTR));
            i += chunk;
            out += chunk;
        }
    }
    srcline(src, end, &w, &la);
    for (int d = first; d < dst; d++)
        attrs[d] = LA_WRAPPED;
    attrs[dst] = lg.dbl ? la : LA_NORMAL;
    if (lg.curoff >= skip) {
        cur->line = first + static_cast<int>((lg.curoff - skip) / g.cols);
        cur->col = static_cast<int>((lg.curoff - skip) % g.cols);
    }
    return first;
}

bool blankline(const Source& src, int s)
{
    int w;
    unsigned char la;
    const CHATTR* cells = srcline(src, s, &w, &la);
    return la == LA_NORMAL && (!cells || trimmed(cells, w) == 0);
}

// Blank lines below the cursor and the text that may stay below the
// re-wrapped text. They keep their number while the screen's text fits
// above them; when it does not, they give way before any text is pushed
// into the scrollback.
int trailingblanks(const Source& src, const NewGeom& g, const CursorMap& cur, int* last)
{
    int k = src.old.vlines - 1;
    while (k > cur.oldline && k > 0 && blankline(src, k))
        k--;
    *last = k;
    long long tail = 0;
    for (int s = k; s >= 0 && tail < g.vlines;) {
        int start = logicalstart(src, s);
        tail += measure(src, start, s, g, cur).need;
        s = start - 1;
    }
    long long room = g.vlines - tail;
    int blanks = src.old.vlines - 1 - k;
    return room <= 0 ? 0 : static_cast<int>(room < blanks ? room : blanks);
}

// Page 0: the screen and the scrollback re-wrapped to the new width into
// one block, the bottom of the text staying at the bottom. Result: the
// number of scrollback lines used.
int rewrap(const Source& src, LPCHATTR block, unsigned char* attrs, const NewGeom& g, CursorMap* cur)
{
    int last;
    int keep = trailingblanks(src, g, *cur, &last);
    int dst = g.ring + g.vlines - 1 - keep;
    for (int s = last; s >= -src.stored && dst >= 0;) {
        int start = logicalstart(src, s);
        dst = copylogical(src, start, s, dst, block, attrs, g, cur) - 1;
        s = start - 1;
    }
    int used = g.ring - 1 - dst;
    used = used < 0 ? 0 : (used > g.ring ? g.ring : used);
    // Blank lines at the old end of the scrollback carry nothing: a fresh
    // screen made shorter does not start its history with empty lines.
    while (used > 0) {
        const CHATTR* line = block + static_cast<size_t>(g.ring - used) * g.cols;
        if (attrs[g.ring - used] != LA_NORMAL || trimmed(line, g.cols) != 0)
            break;
        used--;
    }
    return used;
}

// Installs page 0's re-wrapped block: the ring in front, the screen after.
void installpage0(LPTE lpte, const PageRef& pg, LPCHATTR block, const unsigned char* attrs, const NewGeom& g,
                  Fresh* f, int used)
{
    if (g.ring > 0) {
        scrollback& sb = lpte->_sb;
        for (int k = 0; k < g.ring; k++) {
            f->slots[k] = block + static_cast<size_t>(k) * g.cols;
            f->slotattr[k] = attrs[k];
        }
        sb.sbscreen = f->slots;
        sb.sbvlattr = f->slotattr;
        sb.sbbegscr = block;
        sb.sbcurline = 0;
        sb.sblastline = used;
        sb.sbcols = g.cols;
        sb.sbcolmax = g.cols;
        sb.sbfirstline = g.ring - 1;
        f->slots = nullptr;
        f->slotattr = nullptr;
    }
    LPCHATTR screen = block + static_cast<size_t>(g.ring) * g.cols;
    for (int i = 0; i < TE_MAXLINES; i++) {
        pg.scr[i] = i < g.lines ? screen + static_cast<size_t>(i) * g.cols : nullptr;
        pg.lattr[i] = i < g.lines ? attrs[g.ring + i] : 0;
    }
    *pg.begscr = screen;
    *pg.endscr = screen + static_cast<size_t>(g.vlines) * g.cols;
    *pg.colmax = g.cols;
    *pg.scrsize = static_cast<uint32_t>(static_cast<size_t>(g.lines) * g.cols * sizeof(CHATTR));
}

// Lines of a page's old line table that may be read.
int oldrows(const PageRef& pg, const OldGeom& old)
{
    int rows = old.vlines + old.status;
    int inblock = *pg.colmax > 0 ? static_cast<int>(*pg.scrsize / sizeof(CHATTR) / *pg.colmax) : 0;
    rows = rows < inblock ? rows : inblock;
    return teclamp(rows, 0, TE_MAXLINES);
}

// Page 0 of a size change: the whole text re-wrapped to the new width.
void resizepage0(LPTE lpte, const PageRef& pg, LPCHATTR block, const OldGeom& old, const NewGeom& g, Fresh* f,
                 CursorMap* cur)
{
    size_t total = static_cast<size_t>(g.ring) + g.lines;
    std::memset(f->attrs, 0, total);
    Source src = {lpte, &pg, old, g.ring > 0 ? lpte->_sb.sblastline : 0};
    src.old.vcols = teclamp(old.vcols, 0, *pg.colmax);
    int oldv = oldrows(pg, old);
    if (oldv < src.old.vlines)
        src.old.vlines = oldv;
    // The re-wrap fills the block from its end: the old lines take at most
    // this many new ones above the screen. Lines of the ring further up hold
    // nothing and are not touched (a new terminal's empty ring of thousands
    // of lines costs nothing here).
    size_t perline = g.cols > 0 ? (static_cast<size_t>(src.old.vcols) + g.cols - 1) / g.cols : 1;
    size_t rows = (static_cast<size_t>(src.stored) + static_cast<size_t>(src.old.vlines)) * (perline ? perline : 1) + g.lines;
    if (rows > total)
        rows = total;
    CHATTR blank = lpte->_vcurattr | SPACE;
    for (size_t i = (total - rows) * g.cols; i < total * g.cols; i++)
        block[i] = blank;
    int used = rewrap(src, block, f->attrs, g, cur);
    // A cursor line that went into the scrollback leaves the cursor on top.
    if (cur->line >= 0)
        cur->line = cur->line < g.ring ? 0 : cur->line - g.ring;
    // A status line shown before and after keeps its text.
    if (g.status && old.status && oldv > old.vlines && pg.scr[old.vlines]) {
        int n = src.old.vcols < g.cols ? src.old.vcols : g.cols;
        std::memcpy(block + (static_cast<size_t>(g.ring) + g.vlines) * g.cols, pg.scr[old.vlines],
                    static_cast<size_t>(n) * sizeof(CHATTR));
    }
    installpage0(lpte, pg, block, f->attrs, g, f, used);
}

// Pages other than 0: line r takes old line r, or, when the screen gets
// shorter, the line that many lines further down (the bottom is kept).
void resizepage(LPTE lpte, const PageRef& pg, LPCHATTR block, const OldGeom& old, const NewGeom& g)
{
    int rows = oldrows(pg, old);
    int shift = old.vlines > g.vlines ? old.vlines - g.vlines : 0;
    int oldcols = old.Cols < *pg.colmax ? old.Cols : *pg.colmax;
    int n = oldcols < g.cols ? oldcols : g.cols;
    CHATTR blank = lpte->_vcurattr | SPACE;
    unsigned char attrs[TE_MAXLINES] = {};
    for (int r = 0; r < g.lines; r++) {
        LPCHATTR line = block + static_cast<size_t>(r) * g.cols;
        int s = r + shift;
        int copied = 0;
        if (s < rows && pg.scr[s] && n > 0) {
            std::memcpy(line, pg.scr[s], n * sizeof(CHATTR));
            copied = n;
            attrs[r] = pg.lattr[s];
        }
        for (int c = copied; c < g.cols; c++)
            line[c] = blank;
    }
    for (int i = 0; i < TE_MAXLINES; i++) {
        pg.scr[i] = i < g.lines ? block + static_cast<size_t>(i) * g.cols : nullptr;
        pg.lattr[i] = attrs[i];
    }
    *pg.begscr = block;
    *pg.endscr = block + static_cast<size_t>(g.vlines) * g.cols;
    *pg.colmax = g.cols;
    *pg.scrsize = static_cast<uint32_t>(static_cast<size_t>(g.lines) * g.cols * sizeof(CHATTR));
    *pg.destline = teclamp(static_cast<long long>(*pg.destline) - shift, 0, g.vlines - 1);
    *pg.destcol = teclamp(*pg.destcol, 0, g.cols - 1);
}

}  // namespace

namespace {

// Frees what the blocks replaced: each page's old block, and the old ring
// (page 0's old block with it when it lay inside the ring's allocation).
struct OldBlocks {
    LPCHATTR page[TE_MAXPAGES];
    int count;
    LPCHATTR ring;
    LPCHATTR* slots;
    unsigned char* slotattr;
};

void freeold(LPTE lpte, const OldBlocks& ob)
{
    for (int i = 0; i < ob.count; i++)
        if (ob.page[i] != ob.ring)
            EmFree(ob.page[i]);
    EmFree(ob.ring);
    EmFree(ob.slots);
    EmFree(ob.slotattr);
    (void)lpte;
}

// Records the blocks a size change will replace, before anything moves.
void collectold(LPTE lpte, const PageSet& ps, bool ring, OldBlocks* ob)
{
    ob->count = 0;
    ob->ring = nullptr;
    ob->slots = nullptr;
    ob->slotattr = nullptr;
    for (int i = 0; i < ps.count; i++) {
        LPCHATTR b = *ps.ref[i].begscr;
        if (ps.index[i] == 0 && ring && EmBlockInRing(lpte, b))
            b = lpte->_sb.sbbegscr;  // freed once, as the ring's allocation
        ob->page[ob->count++] = b;
    }
    if (ring) {
        ob->ring = lpte->_sb.sbbegscr;
        ob->slots = lpte->_sb.sbscreen;
        ob->slotattr = lpte->_sb.sbvlattr;
    }
}

// The sizes of the record after the blocks changed.
void applysizes(LPTE lpte, const NewGeom& g, int oldvlines, int oldvcols)
{
    vidsetlog(lpte, g.lines, g.cols, g.status);
    // The cell blocks hold exactly lines x columns: the display never
    // addresses more than that.
    lpte->Lines = g.lines;
    lpte->Cols = g.cols;
    lpte->_vscregion = 0;
    lpte->_vscregtop = 0;
    lpte->_vorigin = 0;
    lpte->vcols = g.cols;
    lpte->vlines = g.vlines;
    lpte->_vscregbot = g.vlines - 1;
    lpte->vbegcol = 0;
    lpte->vendcol = lpte->Cols - 1;
    if (lpte->vlines != oldvlines || lpte->vcols != oldvcols) {
        vidsetlog(lpte, g.lines, g.cols, g.status);
        lpte->Lines = g.lines;
        lpte->Cols = g.cols;
        lpte->vcols = g.cols;
        lpte->vlines = g.vlines;
    }
}

// Every page record: cursor inside the page, horizontal view reset; the
// page on show back into the record's own fields.
void finishpages(LPTE lpte, const NewGeom& g)
{
    for (int p = 0; p < TE_MAXPAGES; p++) {
        ALTSCREEN* a = lpte->_pages[p];
        if (!a)
            continue;
        a->a_vdestline = teclamp(a->a_vdestline, 0, g.vlines - 1);
        a->a_vdestcol = teclamp(a->a_vdestcol, 0, g.cols - 1);
        a->a_vbegcol = 0;
        a->a_vendcol = lpte->Cols - 1;
    }
    if (records(lpte))
        EmLoadPage(lpte, lpte->_pages[lpte->_vcurpage]);
}

int resize(LPTE lpte, int lines, int columns, int force, int hadstatus)
{
    int status = lpte->vstatus ? 1 : 0;
    int minlines = 1 + status;
    int l = teclamp(lines, minlines, TE_MAXLINES);
    int c = teclamp(columns, 1, TE_MAXCOLS);
    if (l != lines || c != columns)
        force = 1;
    if (!force && l == lpte->Lines && c == lpte->Cols && lpte->vlines + status == l && lpte->vcols == c)
        return 0;
    TE_Trace(TRACE_RESIZE, "vsetsize %d x %d (was %d x %d)\n", l, c, lpte->vlines + status, lpte->vcols);
    ttflush(lpte);
    if (lpte->_sb.sbcurline != 0 && hasring(lpte))
        sbrestore(lpte);

    PageSet ps;
    collectpages(lpte, &ps);
    if (ps.count == 0) {
        // No screen to resize: the sizes must keep describing no cells.
        error(ERR_SCREEN_BLOCK);
        return -1;
    }
    // The ring is re-wrapped with page 0 and shares its new block.
    bool page0 = false;
    for (int i = 0; i < ps.count; i++)
        page0 = page0 || ps.index[i] == 0;
    bool ring = page0 && hasring(lpte);
    NewGeom g = {l, l - status, c, status, ring ? lpte->_sb.sblinemax : 0};
    OldGeom old = {lpte->vlines, lpte->vcols, lpte->Cols, hadstatus ? 1 : 0};
    Fresh f;
    if (!allocfresh(&ps, &f, g)) {
        // All or nothing: the screen keeps its old blocks and size.
        freefresh(&ps, &f);
        error(ERR_SCREEN_BLOCK);
        if (records(lpte))
            EmLoadPage(lpte, lpte->_pages[lpte->_vcurpage]);
        return -1;
    }
    OldBlocks ob;
    collectold(lpte, ps, ring, &ob);

    CursorMap cur = {-1, 0, -1, 0};
    for (int i = 0; i < ps.count; i++) {
        if (ps.index[i] != 0)
            continue;
        cur.oldline = teclamp(*ps.ref[i].destline, 0, old.vlines - 1);
        cur.oldcol = teclamp(*ps.ref[i].destcol, 0, old.vcols - 1);
        resizepage0(lpte, ps.ref[i], ps.fresh[i], old, g, &f, &cur);
        *ps.ref[i].destline = cur.line >= 0 ? teclamp(cur.line, 0, g.vlines - 1) : g.vlines - 1;
        *ps.ref[i].destcol = teclamp(cur.line >= 0 ? cur.col : cur.oldcol, 0, g.cols - 1);
        ps.fresh[i] = nullptr;
    }
    for (int i = 0; i < ps.count; i++) {
        if (ps.index[i] == 0)
            continue;
        resizepage(lpte, ps.ref[i], ps.fresh[i], old, g);
        ps.fresh[i] = nullptr;
    }
    freefresh(&ps, &f);
    freeold(lpte, ob);

    int oldvlines = lpte->vlines, oldvcols = lpte->vcols;
    finishpages(lpte, g);
    applysizes(lpte, g, oldvlines, oldvcols);
    lpte->vdestline = teclamp(lpte->vdestline, 0, g.vlines - 1);
    lpte->vdestcol = teclamp(lpte->vdestcol, 0, g.cols - 1);
    lpte->_sb.sbcurline = 0;
    cgoto(lpte);
    lpte->curloc.left = lpte->xPOS * lpte->xChar;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scrollback

void sbaddline(LPTE lpte, int line)
{
    scrollback& sb = lpte->_sb;
    if (!hasring(lpte) || lpte->_vcurpage != 0)
        return;
    if (line < 0 || line >= vscrlines(lpte))
        return;
    // The live lines are the ones that scroll off; while the view shows the
    // ring, the line table points into it.
    if (sb.sbcurline != 0)
        sbdisplay(lpte, 0);
    LPCHATTR src = lpte->_vscreen[line];
    if (!src)
        return;
    int slot = sb.sbfirstline + 1;
    if (slot < 0 || slot >= sb.sblinemax)
        slot = 0;
    sb.sbfirstline = slot;
    if (sb.sblastline < sb.sblinemax)
        sb.sblastline++;
    LPCHATTR dst = sb.sbscreen[slot];
    int n = sb.sbcols < sb.sbcolmax ? sb.sbcols : sb.sbcolmax;
    if (n > lpte->_vcolmax)
        n = lpte->_vcolmax;
    if (n < 0)
        n = 0;
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(CHATTR));
    CHATTR blank = EmGetDefaultAttr(lpte) | SPACE;
    for (int i = n; i < sb.sbcolmax; i++)
        dst[i] = blank;
    sb.sbvlattr[slot] = lpte->vlattr[line];
}

void sbvsline(LPTE lpte, int from, int to)
{
    if (lpte->vlines < 1)
        return;
    from = teclamp(from, 0, lpte->vlines - 1);
    to = teclamp(to, 0, lpte->vlines - 1);
    vrotate(lpte, from, to);
    VidScrollRegion(lpte, from, to);
}

void sbdisplay(LPTE lpte, int n)
{
    scrollback& sb = lpte->_sb;
    if (!hasring(lpte) || lpte->_vcurpage != 0 || lpte->vlines < 1 || lpte->vlines > TE_MAXLINES)
        return;
    if (n < 0)
        n = 0;
    if (n == 0) {
        if (sb.sbcurline == 0)
            return;
        sbrestore(lpte);
        vredraw(lpte);
        return;
    }
    if (sb.sbcurline == 0) {
        // Ring lines narrower than the screen cannot be shown in its place.
        if (sb.sblastline <= 0 || sb.sbcolmax < lpte->vcols)
            return;
        vidsync(lpte);
        std::memcpy(sb.sbsavescreen, lpte->_vscreen, sizeof sb.sbsavescreen);
        std::memcpy(sb.sbsavevlattr, lpte->vlattr, sizeof sb.sbsavevlattr);
        sb.sbsavy = lpte->vdestline;
        sb.sbsavx = lpte->vdestcol;
        sb.sbsavattr = lpte->_vcurattr;
        EmSetAttr(lpte, EmGetDefaultAttr(lpte));
        sb.sblastdisp = -1;
    }
    if (n > sb.sblastline)
        n = sb.sblastline;
    if (n == sb.sbcurline)
        return;
    sb.sbcurline = n;
    int shown = sb.sblastdisp + 1;
    if (n == shown + 1) {
        // One line further back: the display moves down, one new top line.
        sbvsline(lpte, lpte->vlines - 1, 0);
        sbmaptable(lpte, n);
        drawline(lpte, 0);
    } else if (n == shown - 1) {
        sbvsline(lpte, 0, lpte->vlines - 1);
        sbmaptable(lpte, n);
        drawline(lpte, lpte->vlines - 1);
    } else {
        sbmaptable(lpte, n);
        vredraw(lpte);
    }
    sb.sblastdisp = n - 1;
}

// ---------------------------------------------------------------------------
// Size

int vsetsize(LPTE lpte, int lines, int columns, int force)
{
    return resize(lpte, lines, columns, force, lpte->vstatus);
}

void vidsetlog(LPTE lpte, int lines, int columns, int status)
{
    lpte->vstatus = status ? 1 : 0;
    lpte->Lines = teclamp(lines, 1, TE_MAXLINES);
    lpte->Cols = teclamp(columns, 1, TE_MAXCOLS);
    WMSize(lpte, (lpte->_lastsize >> 16) & 0xFFFF, lpte->_lastsize & 0xFFFF);
}

void set132col(LPTE lpte, int flag)
{
    bool want = (flag & 0xFF) != 0;
    bool keep = (flag & 0x100) != 0;
    lpte->mode132 = want ? 1 : 0;
    if (want || lpte->col132 || lpte->vcols != 80 || lpte->Cols != 80) {
        // The screen about to be cleared goes to the scrollback first; a
        // kept screen is re-wrapped to the new width instead.
        if (!keep)
            for (int l = 0; l < lpte->vlines; l++)
                sbaddline(lpte, l);
        int width = want ? 132 : 80;
        if (!lpte->vextend)
            vsetsize(lpte, lpte->vlines + lpte->vstatus, width, 1);
        vidcalc(lpte, 0);
        lpte->col132 = want ? 1 : 0;
    }
    if (!keep)
        vclear2(lpte, 0);
}

// ---------------------------------------------------------------------------
// Status line

namespace {

// Adds a status line below the screen: `vlines` stays as it is.
int addstatus(LPTE lpte)
{
    if (lpte->vstatus)
        return 0;
    if (lpte->vlines + 1 > TE_MAXLINES)
        return 1;
    lpte->vstatus = 1;
    if (resize(lpte, lpte->vlines + 1, lpte->vcols, 1, 0) != 0) {
        lpte->vstatus = 0;
        return 1;
    }
    // One more line now shares the window: the cells change size, so what
    // the screen already shows is drawn again.
    vredraw(lpte);
    return 0;
}

void clearstatus(LPTE lpte)
{
    LPCHATTR cells = lpte->_vscreen[lpte->vlines];
    if (!cells)
        return;
    CHATTR blank = EmGetDefaultAttr(lpte) | SPACE;
    for (int i = 0; i < lpte->_vcolmax; i++)
        cells[i] = blank;
    lpte->vlattr[lpte->vlines] = LA_NORMAL;
    drawline(lpte, lpte->vlines);
}

void leavestatus(LPTE lpte)
{
    if (lpte->vdestline < lpte->vlines)
        return;
    lpte->vdestline = teclamp(lpte->savy, 0, lpte->vlines - 1);
    lpte->vdestcol = teclamp(lpte->savx, 0, lpte->vcols - 1);
    cgoto(lpte);
}

}  // namespace

int vidstatline(LPTE lpte, int operation, int column)
{
    if (!lpte->outflag)
        return lpte->vstatus ? 0 : 1;
    lpte->curstat = operation;
    switch (operation) {
    case 0:
        if (addstatus(lpte))
            return 1;
        clearstatus(lpte);
        return 0;
    case 1:
        if (addstatus(lpte))
            return 1;
        if (lpte->vdestline < lpte->vlines) {
            lpte->savy = lpte->vdestline;
            lpte->savx = lpte->vdestcol;
        }
        lpte->vdestline = lpte->vlines;
        lpte->vdestcol = teclamp(column, 0, lpte->vcols - 1);
        cgoto(lpte);
        return 0;
    case 2:
        leavestatus(lpte);
        return 0;
    case 3:
        if (!lpte->vstatus)
            return 0;
        leavestatus(lpte);
        lpte->vstatus = 0;
        resize(lpte, lpte->vlines, lpte->vcols, 1, 1);
        vredraw(lpte);
        return 0;
    default:
        return 0;
    }
}
