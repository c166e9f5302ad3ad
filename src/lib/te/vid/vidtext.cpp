// Drawing runs of cells: text in the current font and attribute, underline,
// strike-out and double strike, double-byte characters, and line-drawing
// characters drawn as vector strokes.
#include <cstring>

#include "te/teout.h"
#include "trace.h"
#include "vid.h"
#include "vidint.h"

// ---- Line-drawing glyphs ----------------------------------------------------------

namespace {

// Stroke program bytes: 1-9 are the nine points of the cell (corners, edge
// middles and centre, row by row); the others nudge the middle point or
// the edges by one pixel, lift the pen or change it.
enum : unsigned char {
    SP_CY_UP = 16, SP_CY_DOWN = 17, SP_CX_LEFT = 18, SP_CX_RIGHT = 19,
    SP_UP_LEFT = 20, SP_UP_RIGHT = 21, SP_DOWN_LEFT = 22, SP_DOWN_RIGHT = 23,
    SP_X_IN = 24, SP_R_IN = 25, SP_Y_IN = 26, SP_B_IN = 27,
    SP_PEN_UP = 32, SP_SHADOW = 33, SP_LIGHT = 34,
};

// Each glyph is drawn twice, once in the light and once in the shadow pen,
// one pixel apart: the chiseled look, or a two-pixel line when both pens
// have the text colour.
const unsigned char kGlyph1[] = {34, 4, 5, 32, 2, 5, 20, 33, 4, 5, 32, 2, 5, 0};         // ┘
const unsigned char kGlyph2[] = {34, 4, 5, 8, 20, 33, 4, 5, 8, 0};                       // ┐
const unsigned char kGlyph3[] = {34, 5, 8, 32, 5, 6, 20, 33, 5, 8, 32, 5, 6, 0};         // ┌
const unsigned char kGlyph4[] = {33, 20, 2, 5, 6, 23, 34, 2, 5, 6, 0};                   // └
const unsigned char kGlyph5[] = {34, 4, 6, 16, 33, 4, 6, 34, 2, 8, 18, 33, 2, 8, 0};     // ┼
const unsigned char kGlyph6[] = {33, 1, 3, 26, 34, 1, 3, 0};                             // scan line 1
const unsigned char kGlyph7[] = {34, 16, 16, 16, 4, 6, 16, 33, 4, 6, 0};                 // scan line 3
const unsigned char kGlyph8[] = {34, 4, 6, 16, 33, 4, 6, 0};                             // ─
const unsigned char kGlyph9[] = {34, 17, 17, 17, 4, 6, 16, 33, 4, 6, 0};                 // scan line 7
const unsigned char kGlyph10[] = {27, 34, 7, 9, 27, 33, 7, 9, 0};                        // scan line 9
const unsigned char kGlyph11[] = {20, 33, 2, 8, 32, 5, 6, 23, 34, 2, 8, 32, 5, 6, 0};    // ├
const unsigned char kGlyph12[] = {34, 2, 8, 32, 4, 5, 20, 33, 2, 8, 32, 4, 5, 0};        // ┤
const unsigned char kGlyph13[] = {20, 33, 4, 6, 32, 2, 5, 23, 34, 4, 6, 32, 2, 5, 0};    // ┴
const unsigned char kGlyph14[] = {34, 4, 6, 32, 5, 8, 20, 33, 4, 6, 32, 5, 8, 0};        // ┬
const unsigned char kGlyph15[] = {34, 2, 8, 18, 33, 2, 8, 0};                            // │

// Non-zero entries of T2toGraphics: a code of the second terminal font and
// its glyph. The single and double box-drawing variants of code page 437
// share the single-line glyphs.
struct T2Glyph {
    unsigned char code, glyph;
};
constexpr T2Glyph kT2Glyphs[] = {
    {65, 15}, {66, 12}, {67, 12}, {68, 12}, {69, 2}, {70, 2}, {71, 12}, {72, 15}, {73, 2}, {74, 1},
    {75, 1}, {76, 1}, {77, 2}, {78, 4}, {79, 13}, {80, 14}, {81, 11}, {82, 8}, {83, 5}, {84, 11},
    {85, 11}, {86, 4}, {87, 3}, {88, 13}, {89, 14}, {90, 11}, {91, 8}, {92, 5}, {93, 13}, {94, 13},
    {95, 14}, {96, 14}, {97, 4}, {98, 4}, {99, 3}, {100, 3}, {101, 5}, {102, 5}, {103, 1}, {104, 3},
    {149, 6}, {150, 7}, {151, 8}, {152, 9}, {153, 10}, {155, 8}, {157, 8},
};

struct T2Table {
    unsigned char t[256];
};

constexpr T2Table makeT2Table()
{
    T2Table table{};
    for (const T2Glyph& g : kT2Glyphs)
        table.t[g.code] = g.glyph;
    return table;
}

constexpr T2Table kT2Table = makeT2Table();

} // namespace

const unsigned char (&T2toGraphics)[256] = kT2Table.t;

const unsigned char* const GraphMap[16] = {
    nullptr, kGlyph1, kGlyph2, kGlyph3, kGlyph4, kGlyph5, kGlyph6, kGlyph7,
    kGlyph8, kGlyph9, kGlyph10, kGlyph11, kGlyph12, kGlyph13, kGlyph14, kGlyph15,
};

int vidLineDrawGlyph(int tc)
{
    if (tc < TCS_CHAR_FIRST || tc > TCS_CHAR_LAST)
        return 0;
    return T2toGraphics[TCStoTERMTCS2[tc - TCS_CHAR_FIRST]];
}

// ---- Drawing helpers ---------------------------------------------------------------

namespace {

// Colours chiseled line drawing uses: the classic button shadow and
// highlight (the host reports no system colours of its own).
constexpr COLORREF kChiselShadow = 0xFF808080u;
constexpr COLORREF kChiselLight = 0xFFFFFFFFu;

// Limits drawing to a window-pixel rectangle: each cell's pixels stay in
// the cell, so a cell drawn later, alone or in another run, looks the same.
class Clip {
public:
    Clip(LPTE lpte, const PGL_RECT& r) : s_(vidPgl(lpte) ? vidPgl(lpte)->psd : nullptr) { set(r); }
    ~Clip()
    {
        if (s_)
            raster_set_clip(s_, nullptr);
    }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    void set(const PGL_RECT& r)
    {
        if (!s_)
            return;
        RasterRect rr{r.left, r.top, r.right, r.bottom};
        raster_set_clip(s_, &rr);
    }
    RasterSurface* surface() const { return s_; }

private:
    RasterSurface* s_;
};

PGL_RECT intersect(const PGL_RECT& a, const PGL_RECT& b)
{
    PGL_RECT r{a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
               a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right};
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

COLORREF textColour(LPTE lpte)
{
    return lpte->_revvideo ? lpte->bColor : lpte->fColor;
}

COLORREF backColour(LPTE lpte)
{
    // Debug drawing shows where automatic wraps joined lines.
    if (lpte->debug && (vidLineAttrAt(lpte, lpte->yPOS) & LA_WRAPPED))
        return 0xFF00FF00u;
    return lpte->_revvideo ? lpte->fColor : lpte->bColor;
}

// With text tracing on, one line per run drawn (never on the per-byte path).
void traceRun(int x, int y, const unsigned char* bytes, int count)
{
    if (!(TE_Trace_Mask() & PGL_TRACE_TEXT))
        return;
    char text[133];
    int n = count < 132 ? count : 132;
    for (int i = 0; i < n; ++i)
        text[i] = bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char>(bytes[i]) : '.';
    text[n] = '\0';
    TE_Trace(PGL_TRACE_TEXT, "vidTextOut: %d %d [%s] %d\n", x, y, text, count);
}

// The raster font behind a font handle.
RasterFont* rasterFont(PGL_HFONT font)
{
    return font ? static_cast<RasterFont*>(font->object) : nullptr;
}

// The device context keeps no pen between draws: the pens the video layer
// selects are replaced and deleted with the colours, and a context must
// never be left holding one of them.
void releasePen(PGL_HDC hdc)
{
    hdc->pen = nullptr;
}

// The line-drawing pens of one run.
struct Pens {
    PGL_HPEN shadow;
    PGL_HPEN light;
};

// Runs a stroke program over one cell of width w and glyph height h.
void strokeCell(PGL_HDC hdc, const unsigned char* prog, const Pens& pens, int x, int y, int w, int h)
{
    int r = x + w, b = y + h;
    int cx = x + w / 2, cy = y + h / 2;
    bool down = false;
    for (const unsigned char* p = prog; *p; ++p) {
        int px = 0, py = 0;
        switch (*p) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: {
            int col = (*p - 1) % 3, row = (*p - 1) / 3;
            px = col == 0 ? x : col == 1 ? cx : r;
            py = row == 0 ? y : row == 1 ? cy : b;
            if (down)
                PGL_LineTo(hdc, px, py);
            else
                PGL_MoveToEx(hdc, px, py, nullptr);
            down = true;
            break;
        }
        case SP_CY_UP: --cy; break;
        case SP_CY_DOWN: ++cy; break;
        case SP_CX_LEFT: --cx; break;
        case SP_CX_RIGHT: ++cx; break;
        case SP_UP_LEFT: --cx; --cy; break;
        case SP_UP_RIGHT: ++cx; --cy; break;
        case SP_DOWN_LEFT: --cx; ++cy; break;
        case SP_DOWN_RIGHT: ++cx; ++cy; break;
        case SP_X_IN: ++x; break;
        case SP_R_IN: --r; break;
        case SP_Y_IN: ++y; break;
        case SP_B_IN: --b; break;
        case SP_PEN_UP: down = false; break;
        case SP_SHADOW: PGL_SelectObject(hdc, pens.shadow); down = false; break;
        case SP_LIGHT: PGL_SelectObject(hdc, pens.light); down = false; break;
        default: break;
        }
    }
}

// Glyph height and top of a run: a double-height line draws glyphs two
// lines tall, the lower half starting one line higher (ttflush2 passes that
// top), both cut to their own line by the clip.
int glyphHeight(LPTE lpte)
{
    int size = vidLineSize(vidLineAttrAt(lpte, lpte->yPOS));
    return size == LA_DOUBLETOP || size == LA_DOUBLEBOTTOM ? 2 * lpte->yChar : lpte->yChar;
}

// The table and lead-byte limit of a double-byte mode, and the table index
// of a pair (bounded to the 65536-entry table whatever the bytes are).
const uint16_t* dbcsTable(LPTE lpte, int* limit)
{
    switch (lpte->MBMode) {
    case 2:
        *limit = 160;
        return lpte->GB23122Unicode;
    case 3:
        *limit = 160;
        return lpte->Big52Unicode;
    case 4:
        *limit = 128;
        return lpte->SJIS2Unicode;
    }
    return nullptr;
}

// The Unicode character of a double-byte pair. A GB2312 table is indexed
// by the row and cell codes (each byte less 128); a table indexed by the
// byte pair as it is (the EUC form, as the shipped data file has it) is
// looked up that way when the first index holds nothing. Indexes stay
// inside the 65536-entry table whatever the bytes are.
uint16_t dbcsChar(int mode, const uint16_t* table, int lead, int trail)
{
    if (!table)
        return 0;
    unsigned pair = static_cast<unsigned>(((lead & 0xFF) << 8) | (trail & 0xFF));
    if (mode == 2) {
        unsigned rowcell = static_cast<unsigned>((((lead - 128) & 0xFF) << 8) | ((trail - 128) & 0xFF));
        if (table[rowcell])
            return table[rowcell];
    }
    return table[pair];
}

// Draws `cells` cells' worth of text (one byte, or one 16-bit character
// over two cells) at cell x from the font's glyph cache, clipped to those
// cells: a glyph that reaches beyond its cell never marks a neighbour, so
// each cell looks the same whether it was drawn alone or in a run. The run
// as a whole is reported to the window once (vidTextOut).
void drawGlyph(LPTE lpte, Clip* clip, RasterFont* rf, const PGL_RECT& run, int x, int y, const void* text,
               int flags, int cells)
{
    PGL_RECT cell{run.top, x, run.bottom, x + cells * lpte->xChar};
    clip->set(intersect(cell, run));
    raster_draw_text(clip->surface(), rf, x, y, text, 1, flags | RASTER_TEXT_BASELINE);
}

// The double-width variant of the current font (the normal font on lines
// that are already double width).
PGL_HFONT wideFont(LPTE lpte)
{
    int size = vidLineSize(vidLineAttrAt(lpte, lpte->yPOS));
    if (size != LA_NORMAL)
        return lpte->hCurFont;
    return vidSlotFont(lpte, lpte->nCurFont, LA_DOUBLEWIDE, (lpte->physattr & PA_BOLD) ? 1 : 0);
}

void drawCells(LPTE lpte, Clip* clip, RasterFont* rf, const PGL_RECT& run, int left, int baseline,
               const unsigned char* bytes, int count)
{
    int limit = 0;
    const uint16_t* table = dbcsTable(lpte, &limit);
    bool dbcs = lpte->MBMode >= 2 && lpte->MBMode <= 4;
    int lead = -1, leadx = 0;
    for (int i = 0; i < count; ++i) {
        int b = bytes[i];
        int x = left + i * lpte->xChar;
        if (dbcs && lead >= 0) {
            uint16_t ch = dbcsChar(lpte->MBMode, table, lead, b);
            if (!ch)
                ch = '?';
            // A font's glyphs are one cell wide: the pair's character is
            // drawn in the slot's double-width variant, over its two cells.
            RasterFont* wide = rasterFont(wideFont(lpte));
            drawGlyph(lpte, clip, wide ? wide : rf, run, leadx, baseline, &ch, RASTER_TEXT_16BIT, 2);
            lead = -1;
            continue;
        }
        if (dbcs && b > limit) {
            lead = b;
            leadx = x;
            continue;
        }
        drawGlyph(lpte, clip, rf, run, x, baseline, &bytes[i], RASTER_TEXT_8BIT, 1);
    }
}

} // namespace

void vidFillColour(LPTE lpte, const PGL_RECT* rect, COLORREF colour)
{
    pgl_t* pgl = vidPgl(lpte);
    if (!pgl || !rect)
        return;
    // Above or left of the window there is nothing to fill.
    int x = rect->left > 0 ? rect->left : 0;
    int y = rect->top > 0 ? rect->top : 0;
    if (rect->right <= x || rect->bottom <= y)
        return;
    COLORVAL saved = pgl->fgcolor;
    winsetfgcolor(pgl, colour | 0xFF000000u);
    winfillrect(pgl, x, y, rect->right - x, rect->bottom - y);
    winsetfgcolor(pgl, saved);
}

// ---- Runs ----------------------------------------------------------------------------

void ttflush2(LPTE lpte, const unsigned char* bytes, int count)
{
    if (count <= 0 || !bytes || !lpte->outflag)
        return;
    int size = vidLineSize(vidLineAttrAt(lpte, lpte->yPOS));
    PGL_RECT r{lpte->curloc.top, lpte->curloc.left, lpte->curloc.top + lpte->yChar,
               lpte->curloc.left + count * lpte->xChar};
    vidAdjustRect(lpte, &r, 0, 0);
    int top = size == LA_DOUBLEBOTTOM ? r.top - lpte->yChar : r.top;
    vidTextOut(lpte, r.left, top, &r, bytes, count, VID_OPAQUE);
    PHATTR pa = lpte->physattr;
    if (pa & PA_DOUBLESTRIKE)
        vidTextOut(lpte, r.left + 1, top, &r, bytes, count, VID_TRANSPARENT);
    if (size == LA_DOUBLETOP || !(pa & (PA_UNDERLINE | PA_STRIKEOUT)))
        return;
    pgl_t* pgl = vidPgl(lpte);
    if (!pgl)
        return;
    // The lines are drawn in the pen colour (`hpen` always carries fColor;
    // a replayed batch draws each run in its own colours). They end on the
    // run's last pixel column, so they never reach a neighbouring cell
    // that may be drawn separately later.
    bool high = size == LA_DOUBLEBOTTOM;
    Clip clip(lpte, r);
    COLORVAL saved = pgl->fgcolor;
    winsetfgcolor(pgl, lpte->fColor | 0xFF000000u);
    if (pa & PA_UNDERLINE) {
        int y = top + (high ? 2 * (lpte->yChar - 1) : lpte->yChar - 1);
        windrawline(pgl, r.left, y, r.right - 1, y);
    }
    if (pa & PA_STRIKEOUT) {
        int y = top + (high ? 2 * (lpte->yChar / 2) : lpte->yChar / 2);
        windrawline(pgl, r.left, y, r.right - 1, y);
    }
    winsetfgcolor(pgl, saved);
}

void vidTextOut(LPTE lpte, int left, int top, const PGL_RECT* rect, const unsigned char* bytes, int count,
                int style)
{
    PGL_HDC hdc = vidDC(lpte);
    if (!hdc || !rect || !bytes || count <= 0)
        return;
    if (lpte->nCurFont == VID_LINEDRAW_FONT) {
        vidGraphicsOut(lpte, left, top, rect, bytes, count, style);
        return;
    }
    COLORREF fg = textColour(lpte);
    PGL_HFONT font = lpte->hCurFont;
    RasterFont* rf = rasterFont(font);
    pgl_t* pgl = vidPgl(lpte);
    bool dbcs = lpte->MBMode >= 2 && lpte->MBMode <= 4;
    if (rf && pgl && pgl->psd && !dbcs) {
        // One byte per cell: the run's background is one fill and each
        // glyph is drawn over it from a colour table, never blended pixel
        // by pixel; every glyph stays inside its cell, as drawn alone.
        traceRun(left, top, bytes, count);
        winsetfgcolor(pgl, fg | 0xFF000000u);
        RasterPixel bg = raster_pixel(backColour(lpte) | 0xFF000000u);
        // Above or left of the window there is nothing to draw.
        RasterRect box{rect->left > 0 ? rect->left : 0, rect->top > 0 ? rect->top : 0, rect->right, rect->bottom};
        if (box.right <= box.left || box.bottom <= box.top)
            return;
        raster_set_clip(pgl->psd, nullptr);
        raster_draw_cells(pgl->psd, rf, left, top + font->baseline, bytes, count, lpte->xChar, box,
                          style == VID_OPAQUE ? &bg : nullptr);
        return;
    }
    if (style == VID_OPAQUE)
        vidFillColour(lpte, rect, backColour(lpte));
    if (!rf)
        return;
    Clip clip(lpte, *rect);
    if (!clip.surface())
        return;
    traceRun(left, top, bytes, count);
    winsetfgcolor(pgl, fg | 0xFF000000u);
    drawCells(lpte, &clip, rf, *rect, left, top + font->baseline, bytes, count);
}

void vidGraphicsOut(LPTE lpte, int left, int top, const PGL_RECT* rect, const unsigned char* bytes, int count,
                    int style)
{
    PGL_HDC hdc = vidDC(lpte);
    if (!hdc || !rect || !bytes || count <= 0)
        return;
    COLORREF fg = textColour(lpte);
    if (style == VID_OPAQUE)
        vidFillColour(lpte, rect, backColour(lpte));
    bool chiseled = lpte->fWinLookFeel || lpte->bChiseled;
    Pens pens{PGL_CreatePen(0, 0, chiseled ? kChiselShadow : fg), PGL_CreatePen(0, 0, chiseled ? kChiselLight : fg)};
    PGL_SelectObject(hdc, pens.light);
    int h = glyphHeight(lpte);
    Clip clip(lpte, *rect);
    for (int i = 0; i < count; ++i) {
        int x = left + i * lpte->xChar;
        PGL_RECT cell{top, x, top + h, x + lpte->xChar};
        clip.set(intersect(cell, *rect));
        const unsigned char* prog = GraphMap[T2toGraphics[bytes[i]] & 15];
        if (!prog) {
            PGL_RECT fill = intersect(cell, *rect);
            vidFillColour(lpte, &fill, fg);
            continue;
        }
        PGL_SelectObject(hdc, pens.light);
        strokeCell(hdc, prog, pens, x, top, lpte->xChar, h);
    }
    releasePen(hdc);
    PGL_DeleteObject(pens.shadow);
    PGL_DeleteObject(pens.light);
}
