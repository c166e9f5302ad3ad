// The device-context API of the engines: objects, text, lines, fills,
// invalidation and the caret, drawn through the window's context.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pgl.h"
#include "pglint.h"
#include "trace.h"

namespace {

PGL_HWND g_focus = nullptr;  // the window with the keyboard focus
PGL_HWND g_caret = nullptr;  // the window whose caret the caret calls move

// Sets the top byte to 0xFF, which is how every stored colour here is kept: 0x00112233 becomes
// 0xFF112233, and an already opaque value is unchanged.
COLORREF opaque(COLORREF c) { return c | 0xFF000000u; }

// calloc zero-fills the record, so a new object starts with a null object pointer and zero
// metrics. On allocation failure it returns null, and each caller checks for that.
PGL_HGDIOBJ newObject(GDITYPE type)
{
    PGL_HGDIOBJ o = static_cast<PGL_HGDIOBJ>(calloc(1, sizeof(pgltagHGDIOBJECT)));
    if (o)
        o->type = type;
    return o;
}

// Reads the handle's object field as a RasterFont; a null handle gives null, which winsetfont
// receives as is.
RasterFont* rasterFont(PGL_HFONT font)
{
    return font ? static_cast<RasterFont*>(font->object) : nullptr;
}

// Lengths derived from a count of cells, kept far inside int.
int cellSpan(long long count, long long size)
{
    // The product is taken in long long, so no int count times cell width can overflow before the
    // clamp. For example, 10 cells of 8 px give 80, and 2^30 cells of 64 px clamp to 16777216.
    return static_cast<int>(std::clamp(count * size, -(1LL << 24), 1LL << 24));
}

// Leaves the context's foreground set to the fill colour. Callers that need the previous colour
// back, such as PGL_FillRect, restore it themselves.
void fillWith(pgl_t* pgl, COLORREF colour, int x, int y, int w, int h)
{
    winsetfgcolor(pgl, colour);
    winfillrect(pgl, x, y, w, h);
}

// The text half of ExtTextOut: box filled with the background colour, then
// the glyphs drawn transparently on their baseline.
int textOut(PGL_HDC hdc, int x, int y, const PGL_RECT* rect, const void* text, int count, int encoding)
{
    // Returns 0 and draws nothing without a context or a selected font. That includes the
    // rectangle-only path PGL_FastFillRect relies on.
    pgl_t* pgl = pgl_of(hdc);
    if (!pgl || !hdc->font)
        return 0;
    PGL_HFONT font = hdc->font;
    // No text means only the optional rectangle is filled with the background colour. This is the
    // path PGL_FastFillRect takes.
    if (!text || count <= 0) {
        if (rect)
            fillWith(pgl, hdc->_bkcolor, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        // Both paths end with the text colour as the foreground, so the caller sees the same state
        // either way.
        winsetfgcolor(pgl, hdc->_textcolor);
        return 1;
    }
    // The box is count cells of the handle's width field by its height field, not a measured
    // extent. For example, 5 characters at width 8 give a box 40 px wide.
    fillWith(pgl, hdc->_bkcolor, x, y, cellSpan(count, font->width), font->height);
    winsetfgcolor(pgl, hdc->_textcolor);
    winsetbgcolor(pgl, hdc->_bkcolor);
    winsetfont(pgl, rasterFont(font));
    // With RASTER_TEXT_BASELINE the y passed is the baseline, so adding the font's baseline offset
    // turns the caller's y, the cell top, into it.
    windrawtext(pgl, x, y + font->baseline, text, count, encoding | RASTER_TEXT_BASELINE);
    return 1;
}

// A null window means the current caret window.
pgl_t* caretPgl(PGL_HWND hwnd)
{
    return pgl_of(hwnd ? hwnd : g_caret);
}

// Only asks for a repaint of the caret's rectangle, in top, left, bottom, right order. A 2x16
// caret at (10, 20) gives {20, 10, 36, 12}.
void drawCaret(pgl_t* pgl)
{
    PGL_RECT r{pgl->caret_y, pgl->caret_x, pgl->caret_y + pgl->caret_h, pgl->caret_x + pgl->caret_w};
    winsetrepaint(pgl, &r);
}

// The old rectangle is repainted first so the host stops painting the caret there, then the new
// one so it appears at the new place.
void moveCaret(pgl_t* pgl, int x, int y)
{
    drawCaret(pgl);
    pgl->caret_x = x;
    pgl->caret_y = y;
    drawCaret(pgl);
}

} // namespace

// Clears the process-wide focus and caret links to a window being released, so PGL_GetFocus and
// the caret calls cannot reach it afterwards.
void pgl_forgetwindow(PGL_HWND hwnd)
{
    if (g_focus == hwnd)
        g_focus = nullptr;
    if (g_caret == hwnd)
        g_caret = nullptr;
}

// ---- Device contexts and objects ---------------------------------------------

PGL_HDC PGL_GetDC(PGL_HWND hwnd) { return hwnd ? &hwnd->hdc : nullptr; }
// The device context is part of the window record, so there is nothing to release or free.
int PGL_ReleaseDC(PGL_HWND, PGL_HDC) { return 1; }
int PGL_DeleteDC(PGL_HDC hdc) { return hdc ? 1 : 0; }

// The colour is stored opaque; the object field stays null for a brush.
PGL_HBRUSH PGL_CreateSolidBrush(COLORREF colour)
{
    PGL_HBRUSH b = newObject(GDIBRUSH);
    if (b)
        b->_color = opaque(colour);
    return b;
}

// Two allocations are made; if either fails both are freed (free of null does nothing) and null is
// returned. The width is halved with integer division, so 3 becomes 1.
PGL_HPEN PGL_CreatePen(int style, int width, COLORREF colour)
{
    PGL_HPEN p = newObject(GDIPEN);
    pgltagPEN* pen = static_cast<pgltagPEN*>(calloc(1, sizeof(pgltagPEN)));
    if (!p || !pen) {
        free(p);
        free(pen);
        return nullptr;
    }
    pen->_pencolor = opaque(colour);
    pen->nWidth = width / 2;
    pen->nPenStyle = style;
    p->object = pen;
    return p;
}

namespace {

// Fonts are shared by every window that asks for the same one: the
// sessions of a process draw the same faces at the same few sizes, and a
// font (its faces, glyphs and opaque cells) is the largest thing a tab
// would otherwise hold once more; a new tab also skips building them. A
// font no handle uses any more is kept for a while, for the next session
// or a resize back to its size.
struct SharedFont {
    // These four fields form the lookup key; a hit needs all of them equal.
    std::string face;
    int height, width, flags;
    RasterFont* font;
    // The number of font handles sharing this entry; 0 marks an idle entry.
    int users;
};
// The idle ones in the order they fell idle. Never destroyed: the fonts
// it keeps stay reachable (and in use by late windows) until the process
// ends.
std::vector<SharedFont>& g_fonts = *new std::vector<SharedFont>;
// The most idle fonts kept; the ninth font to fall idle unloads the one idle longest.
constexpr int kIdleFonts = 8;

// Searches linearly. A hit only counts one more user, which also revives an idle entry where it
// stands. A miss creates the font and appends it with one user. A failed creation stores nothing,
// so a later request tries again.
RasterFont* acquireFont(pgl_t* pgl, const char* face, int height, int width, int flags)
{
    for (SharedFont& f : g_fonts) {
        if (f.height == height && f.width == width && f.flags == flags && f.face == face) {
            ++f.users;
            return f.font;
        }
    }
    RasterFont* rf = font_createfont(pgl, face, height, width, flags);
    if (rf)
        g_fonts.push_back(SharedFont{face, height, width, flags, rf, 1});
    return rf;
}

// A font not in the table is unloaded at once. A shared one is unloaded only when it falls idle
// and more than kIdleFonts are idle.
void releaseFont(RasterFont* rf)
{
    auto it = std::find_if(g_fonts.begin(), g_fonts.end(), [rf](const SharedFont& f) { return f.font == rf; });
    if (it == g_fonts.end()) {
        font_unloadfont(pgl_currentcontext(), rf);
        return;
    }
    if (--it->users > 0)
        return;
    // The newly idle entry moves to the end, so the idle entries nearest the front are the ones
    // idle longest.
    SharedFont idle = *it;
    g_fonts.erase(it);
    g_fonts.push_back(idle);
    int idleCount = 0;
    for (const SharedFont& f : g_fonts)
        idleCount += f.users == 0;
    // Erases idle entries from the front until at most kIdleFonts remain. With 9 idle, the oldest
    // is unloaded and 8 stay.
    for (auto f = g_fonts.begin(); idleCount > kIdleFonts && f != g_fonts.end();) {
        if (f->users == 0) {
            font_unloadfont(pgl_currentcontext(), f->font);
            f = g_fonts.erase(f);
            --idleCount;
        } else {
            ++f;
        }
    }
}

} // namespace

// INT_MIN is refused because its height is negated below, and negating INT_MIN overflows.
PGL_HFONT PGL_CreateFontIndirect(const PGL_LOGFONT* lf)
{
    if (!lf || lf->lfHeight == INT_MIN)
        return nullptr;
    // The font is created for the focus window's context, which is null when no window has the
    // focus.
    pgl_t* pgl = pgl_of(g_focus);
    // Character set 2 picks the second character map and any other the first; every font is
    // antialiased. A weight of 700 or more adds bold.
    int flags = (lf->lfCharSet == 2 ? RASTER_FONT_CMAP1 : RASTER_FONT_CMAP0) | RASTER_FONT_ANTIALIAS;
    if (lf->lfWeight > 699)
        flags |= RASTER_FONT_BOLD;
    char face[PGL_LF_FACESIZE];
    // Copies at most 1024 bytes and terminates them, so a face name with no terminator inside the
    // field still ends.
    memcpy(face, lf->lfFaceName, sizeof face - 1);
    face[sizeof face - 1] = '\0';
    // The height is negated, so a positive lfHeight of 16 reaches font_createfont as -16. Per its
    // contract, that asks for exactly 16 pixels.
    RasterFont* rf = acquireFont(pgl, face, -lf->lfHeight, lf->lfWidth, flags);
    if (!rf)
        return nullptr;
    PGL_HFONT f = newObject(GDIFONT);
    // Without a handle, the share just taken is given back so the entry's user count stays right.
    if (!f) {
        releaseFont(rf);
        return nullptr;
    }
    f->object = rf;
    f->width = lf->lfWidth;
    f->height = lf->lfHeight;
    f->misc = lf->lfWeight;
    // The baseline is measured on a sample in the font's own encoding, so a 16-bit font is
    // measured with 16-bit characters.
    int w = 0, h = 0, b = 0;
    if (raster_font_encoding(rf) == RASTER_TEXT_16BIT) {
        const uint16_t sample[] = {'A', 'l', 'g', '_'};
        raster_text_size(rf, sample, 4, RASTER_TEXT_16BIT, &w, &h, &b);
    } else {
        raster_text_size(rf, "Alg_", 4, RASTER_TEXT_8BIT, &w, &h, &b);
    }
    f->baseline = b;
    return f;
}

// Returns the previously selected object of the same type. An unknown type changes nothing and
// returns null. Selecting a font also makes it the context's drawing font when the DC has a
// context.
PGL_HGDIOBJ PGL_SelectObject(PGL_HDC hdc, PGL_HGDIOBJ object)
{
    if (!hdc || !object)
        return nullptr;
    PGL_HGDIOBJ old = nullptr;
    switch (object->type) {
    case GDIFONT:
        old = hdc->font;
        hdc->font = object;
        if (hdc->pgl)
            winsetfont(hdc->pgl, rasterFont(object));
        return old;
    case GDIBRUSH:
        old = hdc->brush;
        hdc->brush = object;
        return old;
    case GDIPEN:
        old = hdc->pen;
        hdc->pen = object;
        return old;
    }
    return nullptr;
}

// A pen frees its pgltagPEN record and then the handle. A font drops its share of the shared font
// before the handle is freed. The result is 0 for every type.
int PGL_DeleteObject(PGL_HGDIOBJ object)
{
    if (!object)
        return 0;
    switch (object->type) {
    case GDIPEN:
        free(object->object);
        free(object);
        break;
    case GDIBRUSH:
        free(object);
        break;
    case GDIFONT:
        pgl_forgetfont(object);
        releaseFont(rasterFont(object));
        free(object);
        break;
    }
    return 0;
}

COLORREF PGL_SetTextColor(PGL_HDC hdc, COLORREF colour)
{
    if (!hdc)
        return 0;
    // Returns the stored, already opaque value, and 0 for a null DC.
    COLORREF old = hdc->_textcolor;
    hdc->_textcolor = opaque(colour);
    return old;
}

COLORREF PGL_SetBkColor(PGL_HDC hdc, COLORREF colour)
{
    if (!hdc)
        return 0;
    COLORREF old = hdc->_bkcolor;
    hdc->_bkcolor = opaque(colour);
    return old;
}

COLORREF PGL_GetTextColor(PGL_HDC hdc) { return hdc ? hdc->_textcolor : 0; }

// ---- Lines and fills ------------------------------------------------------------------

int PGL_MoveToEx(PGL_HDC hdc, int x, int y, PGL_POINT* old)
{
    if (!hdc)
        return 0;
    // Only records the pen position; nothing is drawn.
    if (old)
        *old = PGL_POINT{hdc->x, hdc->y};
    hdc->x = x;
    hdc->y = y;
    return 1;
}

int PGL_LineTo(PGL_HDC hdc, int x, int y)
{
    pgl_t* pgl = pgl_of(hdc);
    if (!pgl)
        return 0;
    // Without a pen the line uses whatever foreground colour the context already has.
    if (hdc->pen && hdc->pen->object)
        winsetfgcolor(pgl, static_cast<pgltagPEN*>(hdc->pen->object)->_pencolor);
    windrawline(pgl, hdc->x, hdc->y, x, y);
    // The end point becomes the new position, so successive PGL_LineTo calls draw a connected
    // polyline.
    hdc->x = x;
    hdc->y = y;
    return 1;
}

int PGL_FillRect(PGL_HDC hdc, const PGL_RECT* rect, PGL_HBRUSH brush)
{
    pgl_t* pgl = pgl_of(hdc);
    // Returns 1 even when nothing could be drawn.
    if (!pgl || !rect || !brush)
        return 1;
    // The foreground is restored after the fill, so the brush colour does not leak into later
    // lines or text.
    COLORVAL saved = pgl->fgcolor;
    fillWith(pgl, brush->_color, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    winsetfgcolor(pgl, saved);
    return 1;
}

int PGL_FastFillRect(PGL_HDC hdc, const PGL_RECT* rect, COLORREF colour)
{
    if (!hdc)
        return 0;
    // Fills through ExtTextOut's no-text path with the background set to the fill colour, then
    // puts the DC's background back. Without a selected font nothing is filled and 0 is returned.
    COLORREF saved = PGL_SetBkColor(hdc, colour);
    int r = PGL_ExtTextOutA(hdc, 0, 0, 0, rect, nullptr, 0, nullptr);
    hdc->_bkcolor = saved;
    return r;
}

int PGL_FastFill(PGL_HDC hdc, int x, int y, int w, int h, COLORREF colour)
{
    // Converts to top, left, bottom, right: (x 5, y 10, w 20, h 4) becomes {10, 5, 14, 25}.
    PGL_RECT r{y, x, y + h, x + w};
    return PGL_FastFillRect(hdc, &r, colour);
}

int PGL_DrawRect(PGL_HDC hdc, int x, int y, int w, int h)
{
    pgl_t* pgl = pgl_of(hdc);
    if (!pgl)
        return 0;
    // The outline is drawn in the DC's text colour and leaves it as the foreground.
    winsetfgcolor(pgl, hdc->_textcolor);
    windrawline(pgl, x, y, x, y + h);
    windrawline(pgl, x, y + h, x + w, y + h);
    windrawline(pgl, x + w, y + h, x + w, y);
    windrawline(pgl, x + w, y, x, y);
    return 1;
}

int PGL_Draw3dBox(PGL_HDC hdc, int x, int y, int w, int h, COLORREF top, COLORREF bottom)
{
    pgl_t* pgl = pgl_of(hdc);
    if (!pgl)
        return 0;
    // The top colour draws the left and top edges and the bottom colour the right and bottom ones.
    // The foreground stays at the bottom colour afterwards.
    winsetfgcolor(pgl, opaque(top));
    windrawline(pgl, x, y + h - 2, x, y);
    windrawline(pgl, x, y, x + w - 1, y);
    winsetfgcolor(pgl, opaque(bottom));
    windrawline(pgl, x + w - 1, y, x + w - 1, y + h - 1);
    windrawline(pgl, x + w - 1, y + h - 1, x - 1, y + h - 1);
    return 1;
}

int PGL_PatBlt(PGL_HDC hdc, int x, int y, int w, int h, unsigned)
{
    // The raster operation argument is not used.
    if (pgl_t* pgl = pgl_of(hdc))
        winpatblt(pgl, x, y, w, h);
    return 1;
}

int PGL_ScrollDC(PGL_HDC hdc, int dx, int dy, const PGL_RECT* rect, const PGL_RECT*, PGL_HRGN, PGL_RECT*)
{
    pgl_t* pgl = pgl_of(hdc);
    // Only the source rectangle is used; the clip, region and update rectangle arguments are not
    // used.
    if (pgl && rect)
        winscroll(pgl, dx, dy, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return 1;
}

// ---- Text ------------------------------------------------------------------------------------

int PGL_ExtTextOutA(PGL_HDC hdc, int x, int y, unsigned, const PGL_RECT* rect, const char* text, int count,
                    const int*)
{
    return textOut(hdc, x, y, rect, text, count, RASTER_TEXT_8BIT);
}

int PGL_ExtTextOutW(PGL_HDC hdc, int x, int y, unsigned, const PGL_RECT* rect, const uint16_t* text, int count,
                    const int*)
{
    return textOut(hdc, x, y, rect, text, count, RASTER_TEXT_16BIT);
}

int PGL_TextOut(PGL_HDC hdc, int x, int y, const char* text, int count)
{
    pgl_t* pgl = pgl_of(hdc);
    if (!pgl || !hdc->font)
        return 1;
    PGL_HFONT font = hdc->font;
    // Unlike textOut, this path does not set the context's background colour, and it returns 1
    // even with no font selected.
    fillWith(pgl, hdc->_bkcolor, x, y, cellSpan(count, font->width), font->height);
    winsetfgcolor(pgl, hdc->_textcolor);
    winsetfont(pgl, rasterFont(font));
    windrawtext(pgl, x, y + font->baseline, text, count, RASTER_TEXT_8BIT | RASTER_TEXT_BASELINE);
    return 1;
}

int PGL_GetTextExtentPoint32(PGL_HDC hdc, const char* text, int count, PGL_SIZE* size)
{
    int w = 0, h = 0, b = 0;
    // The extent is measured with the context's current drawing font, through wingettextsize,
    // rather than through the DC's font handle.
    wingettextsize(pgl_of(hdc), text, count, RASTER_TEXT_8BIT, &w, &h, &b);
    TE_Trace(PGL_TRACE_FONT, "%s: Got font of size w=%d h=%d\n", "PGL_GetTextExtentPoint32", w, h);
    if (size)
        *size = PGL_SIZE{w, h};
    return 1;
}

int PGL_GetTextMetrics(PGL_HDC hdc, PGL_TEXTMETRIC* tm)
{
    if (!tm)
        return 0;
    int w = 0, h = 0, b = 0;
    // Only the height, the maximum width, the two leadings and the pitch are written; every other
    // field keeps what the caller had there.
    wingettextsize(pgl_of(hdc), "Alg_$", 5, RASTER_TEXT_8BIT, &w, &h, &b);
    tm->tmHeight = h;
    tm->tmMaxCharWidth = w;
    tm->tmInternalLeading = 0;
    tm->tmExternalLeading = 0;
    tm->tmPitchAndFamily = 4;
    return 1;
}

int PGL_GetCharABCWidths(PGL_HDC hdc, unsigned first, unsigned last, PGL_ABC* abc)
{
    if (!abc)
        return 0;
    pgl_t* pgl = pgl_of(hdc);
    // The loop writes one entry per code point from first to last, stopping at 0xFFFF, so abc must
    // hold last - first + 1 entries. For example, 65..67 writes 3. If first is greater than last,
    // nothing is written.
    for (unsigned c = first, i = 0; c <= last && c <= 0xFFFF; ++c, ++i) {
        uint16_t ch = static_cast<uint16_t>(c);
        int w = 0, h = 0, b = 0;
        wingettextsize(pgl, &ch, 1, RASTER_TEXT_16BIT, &w, &h, &b);
        // B is the measured advance of the single character; A and C are always 0.
        abc[i] = PGL_ABC{0, static_cast<uint32_t>(w), 0};
    }
    return 1;
}

// ---- Windows, invalidation, painting ---------------------------------------------------

int PGL_InvalidateRect(PGL_HWND hwnd, const PGL_RECT* rect, int)
{
    winsetrepaint(pgl_of(hwnd), rect);
    return 1;
}

int PGL_UpdateWindow(PGL_HWND hwnd)
{
    // Asks for a repaint of the whole window instead of painting now.
    winsetrepaint(pgl_of(hwnd), nullptr);
    return 1;
}

int PGL_GetUpdateRect(PGL_HWND hwnd, PGL_RECT* rect, int)
{
    // Makes the window current, then always reports an empty update rectangle and returns 0.
    if (pgl_t* pgl = pgl_of(hwnd))
        pgl_contextswap(pgl);
    if (rect)
        *rect = PGL_RECT{0, 0, 0, 0};
    return 0;
}

PGL_HDC PGL_BeginPaint(PGL_HWND hwnd, PGL_PAINTSTRUCT* paint)
{
    RasterSurface* s = pgl_surface(pgl_of(hwnd));
    if (paint) {
        // The update region's bounding box is copied into the RECT field order; an empty region
        // gives zeros. PGL_EndPaint does nothing, so this call does not empty the region.
        if (s && s->update.count > 0) {
            const RasterRect& b = s->update.bbox;
            paint->rcPaint = PGL_RECT{b.top, b.left, b.bottom, b.right};
        } else {
            paint->rcPaint = PGL_RECT{0, 0, 0, 0};
        }
    }
    return PGL_GetDC(hwnd);
}

int PGL_EndPaint(PGL_HWND, const PGL_PAINTSTRUCT*) { return 0; }
int PGL_GetClipBox(PGL_HDC, PGL_RECT*) { return 0; }

int PGL_GetClientRect(PGL_HWND hwnd, PGL_RECT* rect)
{
    RasterSurface* s = pgl_surface(pgl_of(hwnd));
    // The rectangle is at the origin with the surface's size, or all zeros when there is no
    // surface.
    if (rect)
        *rect = PGL_RECT{0, 0, s ? s->height : 0, s ? s->width : 0};
    return 1;
}

int PGL_GetWindowRect(PGL_HWND hwnd, PGL_RECT* rect)
{
    int x = 0, y = 0, w = 0, h = 0;
    wingetclientrect(pgl_of(hwnd), &x, &y, &w, &h);
    // Converts the client position and size into top, left, bottom, right.
    if (rect)
        *rect = PGL_RECT{y, x, y + h, x + w};
    return 1;
}

PGL_HWND PGL_GetFocus() { return g_focus; }

void winsetfocushwnd(pgl_t*, PGL_HWND hwnd)
{
    // The keyboard focus also takes the caret with it.
    g_focus = hwnd;
    g_caret = hwnd;
}

PGL_HWND wingethwnd(pgl_t* pgl) { return pgl ? pgl->hwnd : nullptr; }

int PGL_GetSystemMetrics(int index)
{
    switch (index) {
    // Only indices 0 and 1 have values; every other index gives 0.
    case 0:
        return 2048;
    case 1:
        return 1920;
    }
    return 0;
}

int PGL_GetKeyState(int) { return 0; }
// The 64-bit tick count is truncated to 32 bits, so the result wraps.
uint32_t PGL_GetTickCount() { return static_cast<uint32_t>(wingettickcount()); }
int PGL_MessageBeep(unsigned) { return 1; }

// ---- Caret --------------------------------------------------------------------------------------
// The caret is never drawn into the surface: the host paints it over the
// image at paint time, so these calls only keep its state and ask for a
// repaint of its rectangle.

int PGL_CreateCaret(PGL_HWND hwnd, PGL_HBITMAP, int w, int h)
{
    // The bitmap argument is not used. The caret's position and visibility count are unchanged,
    // and this window becomes the caret window.
    if (pgl_t* pgl = pgl_of(hwnd)) {
        pgl->caret_w = w;
        pgl->caret_h = h;
        g_caret = hwnd;
    }
    return 1;
}

int PGL_SetCaretPos(int x, int y)
{
    // Without a caret window nothing moves.
    if (pgl_t* pgl = pgl_of(g_caret))
        moveCaret(pgl, x, y);
    return 1;
}

int PGL_SetCaretPosEx(PGL_HWND hwnd, int x, int y)
{
    if (pgl_t* pgl = pgl_of(hwnd))
        moveCaret(pgl, x, y);
    return 1;
}

int PGL_HideCaret(PGL_HWND hwnd)
{
    pgl_t* pgl = caretPgl(hwnd);
    if (!pgl)
        return 0;
    // The visible flag drops on every hide. Only the change of the count from 1 to 0 repaints and
    // returns 1; a count of 0 becomes -1 and returns 0.
    pgl->caret_drawn = 0;
    if (pgl->caret_count-- != 1)
        return 0;
    drawCaret(pgl);
    return 1;
}

int PGL_ShowCaret(PGL_HWND hwnd)
{
    pgl_t* pgl = caretPgl(hwnd);
    if (!pgl)
        return 0;
    // The count is capped at 1 once positive, so repeated shows never need matching hides. From
    // -1, the first show only reaches 0 and returns 0, and the second makes the caret visible.
    if (pgl->caret_count < INT_MAX)
        ++pgl->caret_count;
    if (pgl->caret_count <= 0)
        return 0;
    pgl->caret_count = 1;
    pgl->caret_drawn = 1;
    drawCaret(pgl);
    return 1;
}

int PGL_SetCaretBlinkTime(unsigned ms)
{
    if (pgl_t* pgl = pgl_of(g_caret))
        pgl->caret_time = static_cast<int32_t>(std::min<unsigned>(ms, INT_MAX));
    return 1;
}

unsigned PGL_GetCaretBlinkTime()
{
    pgl_t* pgl = pgl_of(g_caret);
    // Reports a steady caret when there is no caret window.
    return pgl ? static_cast<unsigned>(pgl->caret_time) : static_cast<unsigned>(PGL_CARET_STEADY);
}

// The 530 ms window tick: the caret blinks off for one tick and on for the
// next, and the application's timers run in between.
void handle_blink(pgl_t* pgl)
{
    // Only the caret window blinks. Starting visible at count 1, the calls go hide to 0, show to
    // 1, then handle_caret hides to 0. On the next tick, starting at 0, they go hide to -1, show
    // to 0, then handle_caret shows to 1. The caret stays hidden while winontimer runs.
    if (!pgl || !pgl->hwnd || pgl->hwnd != g_caret)
        return;
    PGL_HideCaret(pgl->hwnd);
    winontimer(pgl);
    // The application's timer may have moved the caret to another window.
    if (pgl->hwnd != g_caret)
        return;
    PGL_ShowCaret(pgl->hwnd);
    handle_caret(pgl);
}

void handle_caret(pgl_t* pgl)
{
    // A steady caret is left as the hide and show pair put it: a count of 1 stays 1 and a count of
    // 0 stays 0.
    if (!pgl || !pgl->hwnd || pgl->caret_time == PGL_CARET_STEADY)
        return;
    if (pgl->caret_count <= 0)
        PGL_ShowCaret(pgl->hwnd);
    else
        PGL_HideCaret(pgl->hwnd);
}

// ---- Memory ---------------------------------------------------------------------------------------

void* PGL_LocalAlloc(unsigned, size_t n) { return calloc(1, n ? n : 1); }
// Allocations are plain pointers, so locking returns the pointer itself and unlocking has nothing
// to do.
void* PGL_LocalLock(void* handle) { return handle; }
int PGL_LocalUnlock(void*) { return 1; }
void* PGL_LocalFree(void* handle)
{
    free(handle);
    return nullptr;
}
// A size of 0 still allocates one byte, so success never gives a null pointer.
void* PGL_GlobalAlloc(unsigned, size_t n) { return calloc(1, n ? n : 1); }
void* PGL_GlobalLock(void* handle) { return handle; }
int PGL_GlobalUnlock(void*) { return 1; }
void* PGL_GlobalFree(void* handle)
{
    free(handle);
    return nullptr;
}
// Always 0; the allocation's size is not recorded.
size_t PGL_GlobalSize(void*) { return 0; }

int csdprintf(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    // Output longer than 1023 characters is cut in the trace. The return value is vsnprintf's full
    // length, which can be larger than what was written.
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    TE_Trace(PGL_TRACE_CSD, "%s", buf);
    return n;
}
