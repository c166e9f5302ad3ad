// Painting the cell store: pixel geometry, the row painter, the paint
// entry of the window, the layout of the view, and invalidation.
#include <vector>

#include "fwsint.h"

namespace {

bool paintingAllowed(const fws_s* f) { return f->hwnd && f->isupdated && !f->nopaint && (f->bInited & 2); }

PGL_RECT clientRect(const fws_s* f)
{
    PGL_RECT c{0, 0, 0, 0};
    if (f->hwnd)
        PGL_GetClientRect(f->hwnd, &c);
    return c;
}

PGL_RECT intersect(const PGL_RECT& a, const PGL_RECT& b)
{
    return PGL_RECT{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                    std::min(a.right, b.right)};
}

bool isEmpty(const PGL_RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void fill(PGL_HDC hdc, const PGL_RECT& r, COLORREF colour)
{
    if (!isEmpty(r))
        PGL_FastFill(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

// The first cell after `col` where a colour range starts or ends, and the
// range over `col` (null when none).
const EXTATTRIBUTE* rangeAt(const fws_s* f, int row, int col, int* boundary)
{
    *boundary = FWS_STRIDE;
    for (const EXTATTRIBUTE* r = f->screen_extattrs[row].head; r; r = r->next) {
        if (r->col > col) {
            *boundary = r->col;
            return nullptr;
        }
        if (col < r->col + r->nclrcols) {
            *boundary = r->col + r->nclrcols;
            return r;
        }
    }
    return nullptr;
}

bool isSpecial(uint16_t c, unsigned char attr)
{
    return (attr & FWS_GE) || c == FWS_DUP || c == FWS_FM || c == '|';
}

// One cell that is not plain text: DUP and FM with a line over them,
// line-drawing shapes, APL characters.
void drawSpecial(fws_s* f, PGL_HDC hdc, int x, int y, uint16_t c, unsigned char attr)
{
    int cx = f->charsize.x, cy = f->charsize.y;
    COLORREF fg = f->current_fgc, bg = f->current_bgc;
    if (attr & FWS_GE) {
        unsigned code = c & 0xFF;
        if (lineDrawCharacter(hdc, x, y, cx, cy, code, fg, bg))
            return;
        uint16_t apl = aplToUnicode(code);
        uint16_t glyph = apl ? apl : uint16_t('#');
        PGL_HFONT font = (apl && f->apl_font) ? f->apl_font : f->current_font;
        PGL_SelectObject(hdc, font);
        PGL_ExtTextOutW(hdc, x, y, 0, nullptr, &glyph, 1, nullptr);
        PGL_SelectObject(hdc, f->current_font);
        return;
    }
    if (c == '|') {
        lineDrawCharacter(hdc, x, y, cx, cy, 0x85, fg, bg);
        return;
    }
    // DUP and FM: the asterisk and semicolon of their keys, with a line over.
    uint16_t glyph = c == FWS_DUP ? '*' : ';';
    PGL_ExtTextOutW(hdc, x, y, 0, nullptr, &glyph, 1, nullptr);
    fws_line(hdc, x, y + 1, x + cx - 1, y + 1, fg);
}

// Cells c0..c1 of a row, all with the attribute byte `attr`, in the
// colours and font selectattr chose.
void drawStretch(fws_s* f, PGL_HDC hdc, int row, int c0, int c1, unsigned char attr)
{
    const uint16_t* chars = f->screenchars + fws_cell(row, 0);
    int cx = f->charsize.x, cy = f->charsize.y;
    int y = fws_cp_to_y(f, row);
    int n = c1 - c0 + 1;
    // A font shorter or narrower than the cell leaves a gap its own
    // background fill does not cover.
    bool exact = f->current_charsize.x == cx && f->current_charsize.y >= cy;
    if (!exact)
        fill(hdc, PGL_RECT{y, fws_cp_to_x(f, c0), y + cy, fws_cp_to_x(f, c1) + cx}, f->current_bgc);
    for (int c = c0; c <= c1;) {
        int x = fws_cp_to_x(f, c);
        if (isSpecial(chars[c], attr)) {
            drawSpecial(f, hdc, x, y, chars[c], attr);
            ++c;
            continue;
        }
        int e = c;
        while (e + 1 <= c1 && !isSpecial(chars[e + 1], attr))
            ++e;
        if (exact) {
            PGL_ExtTextOutW(hdc, x, y, 0, nullptr, chars + c, e - c + 1, nullptr);
        } else {
            for (int i = c; i <= e; ++i)
                PGL_ExtTextOutW(hdc, fws_cp_to_x(f, i), y, 0, nullptr, chars + i, 1, nullptr);
        }
        c = e + 1;
    }
    if (attr & FWS_UNDERLINE)
        fws_line(hdc, fws_cp_to_x(f, c0), y + cy - 1, fws_cp_to_x(f, c0) + n * cx - 1, y + cy - 1, f->current_fgc);
    // Pixel fix-up: a font whose glyphs start one row low leaves the
    // cell's second pixel row to be set to the background.
    if (f->penfixup && !(attr & FWS_BOLD)) {
        bool reversed = ((attr & FWS_REVERSE) != 0) != (f->reversemode != 0);
        fws_line(hdc, fws_cp_to_x(f, c0), y + 1, fws_cp_to_x(f, c0) + n * cx - 1, y + 1,
                 reversed ? f->current_fgc : f->current_bgc);
    }
}

} // namespace

// ---- Geometry -------------------------------------------------------------------------------

int fws_cp_to_x(const fws_s* f, int col) { return f->xadj + (col - f->dispwdw.left) * f->charsize.x; }

int fws_cp_to_y(const fws_s* f, int row)
{
    return f->yadj + f->charsize.y * (f->dispwdw.top - row) + f->user_space_vert - f->yfix;
}

int fws_x_to_cp(const fws_s* f, int x)
{
    if (x < f->xadj || f->charsize.x <= 0)
        return FWS_BEFORE;
    int col = f->dispwdw.left + (x - f->xadj) / f->charsize.x;
    return col > f->dispwdw.right ? FWS_AFTER : col;
}

int fws_y_to_cp(const fws_s* f, int y)
{
    int origin = f->yadj + f->user_space_vert - f->yfix;
    if (y < origin || f->charsize.y <= 0)
        return FWS_AFTER;  // above the top row
    int row = f->dispwdw.top - (y - origin) / f->charsize.y;
    return row < f->dispwdw.bottom ? FWS_BEFORE : row;
}

void fws_textrect(const fws_s* f, PGL_RECT* r)
{
    *r = clientRect(f);
    r->bottom = std::max(r->top, r->bottom - 2 * f->charsize.y);
}

void fws_statusrect(const fws_s* f, PGL_RECT* r)
{
    *r = clientRect(f);
    r->top = std::max(r->top, r->bottom - 2 * f->charsize.y);
}

PGL_RECT fws_cellarea(const fws_s* f)
{
    return PGL_RECT{fws_cp_to_y(f, f->dispwdw.top), fws_cp_to_x(f, f->dispwdw.left),
                    fws_cp_to_y(f, f->dispwdw.bottom) + f->charsize.y, fws_cp_to_x(f, f->dispwdw.right) + f->charsize.x};
}

void fws_line(PGL_HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour)
{
    if (x1 == x2 || y1 == y2) {
        PGL_FastFill(hdc, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, colour);
        return;
    }
    PGL_HPEN pen = PGL_CreatePen(0, 1, colour);
    PGL_HGDIOBJ old = PGL_SelectObject(hdc, pen);
    PGL_MoveToEx(hdc, x1, y1, nullptr);
    PGL_LineTo(hdc, x2, y2);
    if (old)
        PGL_SelectObject(hdc, old);
    PGL_DeleteObject(pen);
}

// ---- The row painter ------------------------------------------------------------------------

void lineout(fws_s* f, int row, int col, int count, int hidecaret, int validate)
{
    if (!paintingAllowed(f) || !fws_rowinstore(f, row) || row < f->dispwdw.bottom || row > f->dispwdw.top)
        return;
    int c0 = std::max(col, f->dispwdw.left);
    int c1 = std::min(col + count - 1, f->dispwdw.right);
    if (c0 > c1 || !fws_regularfont(f))
        return;
    if (hidecaret)
        caret_hide(f);
    PGL_HDC hdc = setuphdc(f);
    const unsigned char* attrs = f->screenattrs + fws_cell(row, 0);
    for (int c = c0; c <= c1;) {
        int boundary;
        const EXTATTRIBUTE* range = rangeAt(f, row, c, &boundary);
        unsigned char attr = attrs[c] & FWS_ATTRMASK;
        int e = c;
        while (e + 1 <= c1 && e + 1 < boundary && (attrs[e + 1] & FWS_ATTRMASK) == attr)
            ++e;
        selectattr(f, hdc, row, attr, range);
        drawStretch(f, hdc, row, c, e, attr);
        c = e + 1;
    }
    // Painted cells lose the selection's inversion: put it back.
    PGL_RECT sel;
    if (fws_selectionpart(f, row, c0, c1, &sel))
        fws_invert(f, sel);
    if (validate) {
        int y = fws_cp_to_y(f, row);
        PGL_RECT r{y, fws_cp_to_x(f, c0), y + f->charsize.y, fws_cp_to_x(f, c1) + f->charsize.x};
        PGL_ValidateRect(f->hwnd, &r);
    }
    releasehdc(f);
    if (hidecaret)
        caret_show(f);
}

// ---- Paint ------------------------------------------------------------------------------------

namespace {

// The parts of `r` in the text area that no cell covers, in the window
// colour (the pattern colour for the solid pattern 100).
void paintWorkspace(fws_s* f, PGL_HDC hdc, const PGL_RECT& r)
{
    PGL_RECT text;
    fws_textrect(f, &text);
    PGL_RECT area = intersect(text, r);
    if (isEmpty(area))
        return;
    PGL_RECT cells = intersect(fws_cellarea(f), text);
    COLORREF colour = f->sys_wpattern == 100 ? f->sys_wpc : f->sys_wc;
    fill(hdc, intersect(area, PGL_RECT{area.top, area.left, cells.top, area.right}), colour);
    fill(hdc, intersect(area, PGL_RECT{cells.bottom, area.left, area.bottom, area.right}), colour);
    fill(hdc, intersect(area, PGL_RECT{cells.top, area.left, cells.bottom, cells.left}), colour);
    fill(hdc, intersect(area, PGL_RECT{cells.top, cells.right, cells.bottom, area.right}), colour);
}

void paintRows(fws_s* f, const PGL_RECT& r)
{
    int top = fws_y_to_cp(f, r.top);
    int bottom = fws_y_to_cp(f, r.bottom - 1);
    int left = fws_x_to_cp(f, r.left);
    int right = fws_x_to_cp(f, r.right - 1);
    if (top == FWS_BEFORE || bottom == FWS_AFTER || left == FWS_AFTER || right == FWS_BEFORE)
        return;  // wholly below, above, right or left of the cells
    top = top == FWS_AFTER ? f->dispwdw.top : top;
    bottom = bottom == FWS_BEFORE ? f->dispwdw.bottom : bottom;
    left = left == FWS_BEFORE ? f->dispwdw.left : left;
    right = right == FWS_AFTER ? f->dispwdw.right : right;
    for (int row = top; row >= bottom; --row)
        lineout(f, row, left, right - left + 1, 0, 1);
}

void paintStatusArea(fws_s* f, PGL_HDC hdc)
{
    PGL_RECT s;
    fws_statusrect(f, &s);
    if (f->statuspaint && !isEmpty(s))
        f->statuspaint(f->statusctx, f, hdc, &s);
    else
        fill(hdc, s, f->sys_bgc);
    // The status painter chose its own font and colours.
    if (f->current_font)
        PGL_SelectObject(hdc, f->current_font);
}

} // namespace

void stdiopaint(fws_s* f, const PGL_RECT* rect)
{
    if (!f || !f->hwnd || !(f->bInited & 1))
        return;
    PGL_PAINTSTRUCT ps{};
    PGL_BeginPaint(f->hwnd, &ps);
    PGL_RECT r = rect ? *rect : clientRect(f);
    caret_hide(f);
    PGL_HDC hdc = setuphdc(f);
    if (!isEmpty(r) && !f->nopaint && (f->bInited & 2)) {
        f->isupdated = 1;
        paintWorkspace(f, hdc, r);
        paintRows(f, r);
        paintHil(f);
    }
    paintStatusArea(f, hdc);
    releasehdc(f);
    PGL_EndPaint(f->hwnd, &ps);
    caret_show(f);
}

void update_screen_now(fws_s* f)
{
    if (!f->hwnd)
        return;
    PGL_RECT r;
    fws_textrect(f, &r);
    PGL_InvalidateRect(f->hwnd, &r);
    stdiopaint(f, &r);
}

void update_workspace_now(fws_s* f)
{
    if (!f->hwnd || !f->isupdated || !(f->bInited & 2))
        return;
    PGL_RECT r;
    fws_textrect(f, &r);
    PGL_HDC hdc = setuphdc(f);
    paintWorkspace(f, hdc, r);
    releasehdc(f);
    PGL_InvalidateRect(f->hwnd, &r);
}

void fws_paintstatus(fws_s* f)
{
    if (!f->hwnd || !(f->bInited & 1))
        return;
    PGL_RECT s;
    fws_statusrect(f, &s);
    PGL_HDC hdc = setuphdc(f);
    paintStatusArea(f, hdc);
    releasehdc(f);
    PGL_InvalidateRect(f->hwnd, &s);
}

// ---- Layout ------------------------------------------------------------------------------------

void sizewnd(fws_s* f)
{
    PGL_RECT t;
    fws_textrect(f, &t);
    int cx = f->charsize.x, cy = f->charsize.y;
    int w = t.right - t.left - f->xadj - f->user_space_horz;
    int h = t.bottom - t.top - f->yadj - f->user_space_vert;
    if (cx <= 0 || cy <= 0) {
        // No cell size to lay out with: one cell at the origin.
        for (int i = 0; i < 4; ++i)
            PGL_MessageBeep(0);
        f->maxdim = PGL_POINT{0, 0};
        f->dispwdw = PGL_RECT{0, 0, 0, 0};
        return;
    }
    int cols = std::clamp(w / cx, 1, std::min(f->vport > 0 ? f->vport : f->wndsize.x, f->wndsize.x));
    int rows = std::clamp(h / cy, 1, f->wndsize.y);
    f->maxdim = PGL_POINT{std::min(cols - 1, std::max(f->maxwdw.x, 0)), std::min(rows - 1, std::max(f->maxwdw.y, 0))};
    f->xfix = w - (f->maxdim.x + 1) * cx;
    // Not even one row fits: the row's bottom stays in the window.
    f->yfix = std::max(0, cy - h);
    f->dispwdw = fws_dispcalc(f, f->dispwdw);
}
