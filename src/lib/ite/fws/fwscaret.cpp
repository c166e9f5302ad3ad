// The caret (counted hiding, shape, placement and the view that follows
// it) and the mouse selection rectangle.
#include "fwsint.h"

namespace {

constexpr unsigned kRopDstInvert = 0x550009;

bool caretVisible(const fws_s* f)
{
    return f->caret.x >= f->dispwdw.left && f->caret.x <= f->dispwdw.right && f->caret.y <= f->dispwdw.top &&
           f->caret.y >= f->dispwdw.bottom;
}

int caretHeight(const fws_s* f)
{
    return f->blockcaret ? f->charsize.y : std::max(1, f->charsize.y / 4);
}

// Shows, hides and places the graphics layer's caret as the counts and
// wishes say, without changing the hide count.
void applyCaret(fws_s* f)
{
    if (!f->hwnd)
        return;
    f->iscaret = caretVisible(f);
    bool want = f->iscaret && f->hide == 0 && f->ucshow && f->havefocus && (f->bInited & 2);
    if (!want) {
        if (f->showing) {
            PGL_HideCaret(f->hwnd);
            f->showing = 0;
        }
        return;
    }
    int y = fws_cp_to_y(f, f->caret.y) + f->charsize.y - caretHeight(f);
    PGL_SetCaretPosEx(f->hwnd, fws_cp_to_x(f, f->caret.x), y);
    if (!f->showing) {
        PGL_ShowCaret(f->hwnd);
        f->showing = 1;
    }
}

// Moves `first`..`last` (a view of `size` + 1 cells) so that `pos` lies
// inside it with `margin` cells to spare where the edge allows.
void follow(int pos, int size, int limit, int margin, int* first, int* last)
{
    if (size >= limit) {
        *first = 0;
        *last = limit;
        return;
    }
    if (pos < *first)
        *first = std::max(0, pos - margin);
    else if (pos > *last)
        *first = std::min(limit, pos + margin) - size;
    *first = std::clamp(*first, 0, limit - size);
    *last = *first + size;
}

} // namespace

// ---- Caret -------------------------------------------------------------------------------

void caret_hide(fws_s* f)
{
    if (f->showing && f->havefocus && f->hwnd) {
        PGL_HideCaret(f->hwnd);
        f->showing = 0;
    }
    ++f->hide;
}

void caret_show(fws_s* f)
{
    if (f->hide > 0)
        --f->hide;
    applyCaret(f);
}

void caret_new(fws_s* f) { applyCaret(f); }

void my_create_caret(fws_s* f)
{
    if (!f->hwnd)
        return;
    PGL_CreateCaret(f->hwnd, nullptr, std::max(1, f->charsize.x), caretHeight(f));
    applyCaret(f);
}

int fws_showcaret(fws_s* f, int show)
{
    if ((f->ucshow != 0) == (show != 0))
        return 0;
    f->ucshow = show ? 1 : 0;
    caret_new(f);
    return 1;
}

int fws_cbaselock(const fws_s* f) { return f->cbaselock; }

PGL_RECT fws_dispcalc(const fws_s* f, const PGL_RECT& current)
{
    PGL_RECT v = current;
    // Columns: the caret kept 8 columns inside (4 in a narrow view).
    int margin = f->maxdim.x <= 9 ? 4 : 8;
    follow(f->caret.x, f->maxdim.x, f->lscreen.x, margin, &v.left, &v.right);
    // Rows count upward; the caret row becomes the view's edge row.
    follow(f->caret.y, f->maxdim.y, f->lscreen.y, 0, &v.bottom, &v.top);
    return v;
}

void caretset(fws_s* f, int col, int row, int update)
{
    f->caret.x = std::clamp(col, 0, f->lscreen.x);
    f->caret.y = std::clamp(row, 0, f->lscreen.y);
    if (update) {
        f->caretupd = 0;
        PGL_RECT v = fws_dispcalc(f, f->dispwdw);
        if (v.left != f->dispwdw.left || v.top != f->dispwdw.top || v.right != f->dispwdw.right ||
            v.bottom != f->dispwdw.bottom) {
            f->dispwdw = v;
            update_screen_now(f);
        }
    } else {
        f->caretupd = 1;
    }
    caret_new(f);
}

void fws_caretpos(fws_s* f, int col, int row, int update)
{
    caretset(f, col == -1 ? f->caret.x : col, row == -1 ? f->caret.y : row, update);
    f->caret_was_moved = 1;
}

// ---- Selection --------------------------------------------------------------------------------

namespace {

// The cell under a pixel, clamped to the visible cells: a pointer dragged
// out of the window selects up to the edge.
PGL_POINT cellAt(const fws_s* f, int x, int y)
{
    return PGL_POINT{std::clamp(fws_x_to_cp(f, x), f->dispwdw.left, f->dispwdw.right),
                     std::clamp(fws_y_to_cp(f, y), f->dispwdw.bottom, f->dispwdw.top)};
}

// The pixels of the cells between the anchor and the moving cell, both
// included, corners in order.
PGL_RECT selectionPixels(const fws_s* f)
{
    int left = std::min(f->selanchor.x, f->selmove.x), right = std::max(f->selanchor.x, f->selmove.x);
    int top = std::max(f->selanchor.y, f->selmove.y), bottom = std::min(f->selanchor.y, f->selmove.y);
    return PGL_RECT{fws_cp_to_y(f, top), fws_cp_to_x(f, left), fws_cp_to_y(f, bottom) + f->charsize.y,
                    fws_cp_to_x(f, right) + f->charsize.x};
}

void trackTo(fws_s* f, int x, int y)
{
    f->selmove = cellAt(f, x, y);
    PGL_RECT r = selectionPixels(f);
    if (f->clipshown)
        fws_invert(f, f->cliprect);
    fws_invert(f, r);
    f->cliprect = r;
    f->clipshown = 1;
}

} // namespace

void fws_invert(fws_s* f, const PGL_RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    PGL_HDC hdc = setuphdc(f);
    if (hdc)
        PGL_PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, kRopDstInvert);
    releasehdc(f);
}

void fws_startselection(fws_s* f, int x, int y, int keep)
{
    bool hadAnchor = f->clipshown || f->tracking;
    if (f->clipshown) {
        fws_invert(f, f->cliprect);
        f->clipshown = 0;
    }
    f->tracking = 1;
    PGL_POINT cell = cellAt(f, x, y);
    if (!keep || !hadAnchor)
        f->selanchor = cell;
    f->selmove = cell;
    if (f->hwnd)
        PGL_SetCapture(f->hwnd);
}

void fws_updateselection(fws_s* f, int x, int y)
{
    if (f->tracking)
        trackTo(f, x, y);
}

void fws_endselection(fws_s* f, int x, int y)
{
    if (!f->tracking)
        return;
    trackTo(f, x, y);
    PGL_ReleaseCapture();
    f->tracking = 0;
}

void fws_clearselection(fws_s* f)
{
    if (f->clipshown)
        fws_invert(f, f->cliprect);
    f->clipshown = 0;
    if (f->tracking)
        PGL_ReleaseCapture();
    f->tracking = 0;
}

bool fws_selectioncells(const fws_s* f, PGL_RECT* cells)
{
    if (!f->clipshown)
        return false;
    *cells = PGL_RECT{std::max(f->selanchor.y, f->selmove.y), std::min(f->selanchor.x, f->selmove.x),
                      std::min(f->selanchor.y, f->selmove.y), std::max(f->selanchor.x, f->selmove.x)};
    return true;
}

bool fws_selectionpart(const fws_s* f, int row, int c0, int c1, PGL_RECT* out)
{
    PGL_RECT cells;
    if (!fws_selectioncells(f, &cells) || row > cells.top || row < cells.bottom)
        return false;
    int a = std::max(c0, cells.left), b = std::min(c1, cells.right);
    if (a > b)
        return false;
    int y = fws_cp_to_y(f, row);
    *out = PGL_RECT{y, fws_cp_to_x(f, a), y + f->charsize.y, fws_cp_to_x(f, b) + f->charsize.x};
    return true;
}

// The highlight list: nothing fills it, so these only keep it consistent.
void clearHil(fws_s* f)
{
    for (int i = 0; i < f->hil.numrects; ++i) {
        const PGL_RECT& c = f->hil.rect[i];
        fws_invert(f, PGL_RECT{fws_cp_to_y(f, c.top), fws_cp_to_x(f, c.left), fws_cp_to_y(f, c.bottom) + f->charsize.y,
                               fws_cp_to_x(f, c.right) + f->charsize.x});
    }
    f->hil.numrects = 0;
}

void paintHil(fws_s* f)
{
    for (int i = 0; i < f->hil.numrects; ++i) {
        const PGL_RECT& c = f->hil.rect[i];
        fws_invert(f, PGL_RECT{fws_cp_to_y(f, c.top), fws_cp_to_x(f, c.left), fws_cp_to_y(f, c.bottom) + f->charsize.y,
                               fws_cp_to_x(f, c.right) + f->charsize.x});
    }
}
