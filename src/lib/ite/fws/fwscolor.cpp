// Colours: the window's colour state, the colour ranges rows carry, the
// attribute byte of new text, and the drawing state of a stretch.
#include <cstdlib>

#include "fwsint.h"

namespace {

// Keeps the low three bytes of each system colour and clears the top byte.
constexpr COLORREF kSwapMask = 0x00FFFFFFu;

// Sets or clears FWS_RUNSTART in the cell's attribute byte. Each cell where a colour range begins
// carries the flag, and it is cleared when no range begins there any more.
void mark(fws_s* f, int row, int col, bool on)
{
    unsigned char& a = f->screenattrs[fws_cell(row, col)];
    a = on ? static_cast<unsigned char>(a | FWS_RUNSTART) : static_cast<unsigned char>(a & ~FWS_RUNSTART);
}

// calloc leaves next null. The result is null when allocation fails, so every caller checks it.
EXTATTRIBUTE* newRange(int col, int count, COLORREF fg, COLORREF bg)
{
    EXTATTRIBUTE* r = static_cast<EXTATTRIBUTE*>(calloc(1, sizeof(EXTATTRIBUTE)));
    if (r) {
        r->col = col;
        r->ext_attr = FWS_EXT_COLOR;
        r->nclrcols = count;
        r->fgc = fg;
        r->bgc = bg;
    }
    return r;
}

// Finds the last node by walking from the head. An empty list leaves tail null. It runs after
// every cut, because a cut may free or split the last node.
void fixTail(LineAttrPtrs* list)
{
    list->tail = list->head;
    while (list->tail && list->tail->next)
        list->tail = list->tail->next;
}

// Takes the cells a..b out of every colour range of the row: a range that
// begins before them is shortened, one that reaches beyond them keeps its
// tail as a range of its own, one wholly inside them goes.
void cutRanges(fws_s* f, int row, int a, int b)
{
    // Ranges in a row are sorted by col and never overlap, so the walk can stop at the first range
    // that starts after b.
    LineAttrPtrs* list = &f->screen_extattrs[row];
    EXTATTRIBUTE** link = &list->head;
    while (EXTATTRIBUTE* r = *link) {
        // re is inclusive: col 5 with 10 cells covers 5..14.
        int rs = r->col, re = r->col + r->nclrcols - 1;
        if (rs > b)
            break;
        if (re < a) {
            link = &r->next;
            continue;
        }
        // Straddling both ends, the range is split. Cutting 8..10 from 5..14 leaves 5..7 (3 cells)
        // in r and a new node at 11 with 4 cells.
        if (rs < a && re > b) {
            EXTATTRIBUTE* tail = newRange(b + 1, re - b, r->fgc, r->bgc);
            r->nclrcols = a - rs;
            // Without a new node, the cells after b lose their colour, while r is still shortened.
            if (tail) {
                tail->next = r->next;
                r->next = tail;
                mark(f, row, b + 1, true);
            }
            // No later range can touch a..b once one spans past b.
            break;
        }
        // Starts before a and ends inside a..b, so only its end is pulled back.
        if (rs < a) {
            r->nclrcols = a - rs;
            link = &r->next;
            continue;
        }
        // From here the range starts inside a..b, so its start mark goes.
        mark(f, row, rs, false);
        // The part past b survives, moved to start at b + 1.
        if (re > b) {
            r->col = b + 1;
            r->nclrcols = re - b;
            mark(f, row, b + 1, true);
            break;
        }
        *link = r->next;
        free(r);
    }
    fixTail(list);
}

// Cells col..col+count-1 cut to the logical screen; false when none is left.
bool clipCells(const fws_s* f, int row, int* col, int* count)
{
    // Rows outside the store and zero or negative counts give false.
    if (!fws_rowinstore(f, row) || *count <= 0)
        return false;
    int first = std::max(*col, 0);
    // The sum is done in long long so that a huge count cannot overflow. lscreen.x is the last
    // column. Col -3 with 10 cells on lscreen.x 79 becomes col 0 with 7 cells.
    long long last = std::min<long long>(static_cast<long long>(*col) + *count - 1, f->lscreen.x);
    if (last < first)
        return false;
    *col = first;
    *count = static_cast<int>(last - first + 1);
    return true;
}

} // namespace

// ---- Colour ranges ------------------------------------------------------------------------

void add_colorrange(fws_s* f, int row, int col, int count, COLORREF fg, COLORREF bg)
{
    if (!clipCells(f, row, &col, &count))
        return;
    // The span is cut out first so that the new range overlaps none.
    cutRanges(f, row, col, col + count - 1);
    EXTATTRIBUTE* n = newRange(col, count, fg, bg);
    if (!n)
        return;
    LineAttrPtrs* list = &f->screen_extattrs[row];
    EXTATTRIBUTE** link = &list->head;
    // Inserts before the first range at or after col, which keeps the list sorted.
    while (*link && (*link)->col < col)
        link = &(*link)->next;
    n->next = *link;
    *link = n;
    // A node appended at the end becomes the tail.
    if (!n->next)
        list->tail = n;
    mark(f, row, col, true);
}

void remove_colorrange(fws_s* f, int row, int col, int count)
{
    if (clipCells(f, row, &col, &count))
        cutRanges(f, row, col, col + count - 1);
}

void fws_setcolor(fws_s* f, int row, int col, int count, COLORREF fg, COLORREF bg)
{
    add_colorrange(f, row, col, count, fg, bg);
    // Redraws the cells after the ranges change.
    lineout(f, row, col, count, 1, 1);
}

void fws_resetcolor(fws_s* f, int row, int col, int count)
{
    remove_colorrange(f, row, col, count);
    lineout(f, row, col, count, 1, 1);
}

void free_rowruns(fws_s* f, int row)
{
    if (!fws_rowinstore(f, row))
        return;
    LineAttrPtrs* list = &f->screen_extattrs[row];
    for (EXTATTRIBUTE* r = list->head; r;) {
        EXTATTRIBUTE* next = r->next;
        // Clears each range's start mark before freeing it, so no stale FWS_RUNSTART stays in the
        // row.
        mark(f, row, r->col, false);
        free(r);
        r = next;
    }
    *list = LineAttrPtrs{nullptr, nullptr};
}

void fws_freeallruns(fws_s* f)
{
    // Covers every row of the screen buffer, scrollback included.
    for (int r = 0; r < f->scrbuffer.y; ++r)
        free_rowruns(f, r);
}

const EXTATTRIBUTE* fws_colorat(const fws_s* f, int row, int col)
{
    if (!fws_rowinstore(f, row))
        return nullptr;
    // The sorted order lets the search stop at the first range starting past col.
    for (const EXTATTRIBUTE* r = f->screen_extattrs[row].head; r && r->col <= col; r = r->next)
        if (col < r->col + r->nclrcols)
            return r;
    return nullptr;
}

void fws_enumextattr(fws_s* f, FwsEnumProc proc)
{
    if (!proc)
        return;
    // Visits rows from totrgn.y down to 0. A null proc makes the call do nothing.
    for (int row = f->totrgn.y; row >= 0; --row)
        for (EXTATTRIBUTE* r = f->screen_extattrs[row].head; r; r = r->next)
            proc(f, row, r);
}

// ---- Attribute of new text -------------------------------------------------------------------

int fws_setattr(fws_s* f, int attr)
{
    int old = f->fwsattr;
    // Only the bits in FWS_ATTRMASK are kept. The previous attribute is returned so a caller can
    // restore it.
    f->fwsattr = static_cast<unsigned char>(attr & FWS_ATTRMASK);
    return old;
}

// Both helpers go through fws_setattr, so they mask alike and return the old attribute.
int fws_addattr(fws_s* f, int attr) { return fws_setattr(f, f->fwsattr | attr); }
int fws_subattr(fws_s* f, int attr) { return fws_setattr(f, f->fwsattr & ~attr); }

// ---- Colour state -------------------------------------------------------------------------------

void do_newcolor(fws_s* f)
{
    // Current colours are reset to the system pair. The stdio context is updated only when one
    // exists.
    f->current_fgc = f->sys_fgc;
    f->current_bgc = f->sys_bgc;
    if (f->hDCStdio) {
        PGL_SetTextColor(f->hDCStdio, f->current_fgc);
        PGL_SetBkColor(f->hDCStdio, f->current_bgc);
    }
}

int fws_setcolormode(fws_s* f, int mode)
{
    int old = f->color_mode;
    f->color_mode = mode;
    // Only mode 0 reloads the four system colours. Other modes keep the colours already set.
    if (mode == 0) {
        f->sys_fgc = PGL_GetSysColor(8) & kSwapMask;
        f->sys_bgc = PGL_GetSysColor(5) & kSwapMask;
        f->sys_wc = PGL_GetSysColor(12) & kSwapMask;
        f->sys_wpc = PGL_GetSysColor(1) & kSwapMask;
        do_newcolor(f);
    }
    return old;
}

void fws_newfgc(fws_s* f, COLORREF c)
{
    f->sys_fgc = c;
    do_newcolor(f);
    update_screen_now(f);
}

void fws_newbgc(fws_s* f, COLORREF c)
{
    f->sys_bgc = c;
    do_newcolor(f);
    update_screen_now(f);
}

void fws_newwc(fws_s* f, COLORREF c)
{
    f->sys_wc = c;
    // Only the workspace is redrawn. Screen text does not use this colour.
    update_workspace_now(f);
}

void fws_newwpc(fws_s* f, COLORREF c)
{
    f->sys_wpc = c;
    // The screen is redrawn too, because selectattr draws scrollback text in this colour.
    update_workspace_now(f);
    update_screen_now(f);
}

void fws_newwpattern(fws_s* f, int pattern)
{
    f->sys_wpattern = pattern;
    update_workspace_now(f);
}

void selectattr(fws_s* f, PGL_HDC hdc, int row, unsigned char attr, const EXTATTRIBUTE* range)
{
    const FONTINFO* family = f->fws_extattr.fontptr;
    // Picks the variant by the bold, underline and italic bits.
    const AttrFont& v = family->font[(attr & FWS_BOLD) ? 1 : 0][(attr & FWS_UNDERLINE) ? 1 : 0][(attr & FWS_ITALIC) ? 1 : 0];
    // A variant without a font handle falls back to the regular font.
    const AttrFont& use = v.hfont ? v : family->font[0][0][0];
    COLORREF fg = f->sys_fgc, bg = f->sys_bgc;
    // A colour range wins. Otherwise scrollback rows use the workspace colours, and other rows use
    // the system pair.
    if (range) {
        fg = range->fgc;
        bg = range->bgc;
    } else if (fws_isscrollback(f, row)) {
        fg = f->sys_wpc;
        bg = f->sys_wc;
    }
    // The reverse attribute and the window's reverse mode cancel each other out when both are set.
    if (((attr & FWS_REVERSE) != 0) != (f->reversemode != 0))
        std::swap(fg, bg);
    f->current_fgc = fg;
    f->current_bgc = bg;
    PGL_SetTextColor(hdc, fg);
    PGL_SetBkColor(hdc, bg);
    f->current_font = use.hfont;
    f->current_charsize = use.charsize;
    PGL_SelectObject(hdc, use.hfont);
}
