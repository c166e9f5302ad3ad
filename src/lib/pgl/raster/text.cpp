// Measuring and drawing text from the glyph cache. This is the hot path of
// every screen update: no FreeType call and no allocation once the glyphs
// of a font are cached.
#include "font_internal.h"
#include "surface_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

inline uint32_t text_unit(const void* text, int i, bool sixteen)
{
    if (sixteen) {
        uint16_t u;
        std::memcpy(&u, static_cast<const char*>(text) + 2 * size_t(i), 2);
        return u;
    }
    return static_cast<const unsigned char*>(text)[i];
}

// 16-bit text drawn in an 8-bit font keeps the low byte; 8-bit text in a
// 16-bit font is Latin-1, which is the first 256 code points.
inline uint32_t native_code(const RasterFont* f, uint32_t unit)
{
    return f->eightBit ? (unit & 0xFF) : unit;
}

int64_t text_width(RasterFont* f, const void* text, int count, bool sixteen)
{
    if (f->fixed)
        return int64_t(count) * f->cellAdvance;
    int64_t w = 0;
    for (int i = 0; i < count; ++i)
        w += raster_font_glyph(f, native_code(f, text_unit(text, i, sixteen)))->advance;
    return w;
}

// Coverage a (0-255, taken as a/256 with 255 counting as 256 so full
// coverage is exactly the text colour) of fg over dst, per channel:
// (fg * a + dst * (256 - a)) >> 8. The alpha channel stays 0xFF.
inline uint32_t scale_coverage(uint32_t a)
{
    return a + (a >> 7);
}

inline RasterPixel blend(RasterPixel dst, RasterPixel fg, uint32_t a)
{
    uint32_t ia = 256 - a;
    uint32_t rb = (((fg & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
    uint32_t g = (((fg & 0xFF00u) * a + (dst & 0xFF00u) * ia) >> 8) & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// Four pixels at once, same arithmetic as blend(), in 16-bit lanes: the
// compiler maps these vector types to SSE2 or NEON.
typedef uint8_t V16u8 __attribute__((vector_size(16)));
typedef uint16_t V16u16 __attribute__((vector_size(32)));
typedef uint32_t V4u32 __attribute__((vector_size(16)));

inline void blend4(RasterPixel* dst, const uint8_t* cov, const V16u16& fg16)
{
    V4u32 a32 = {cov[0], cov[1], cov[2], cov[3]};
    a32 *= 0x01010101u;  // each pixel's coverage in all four of its channels
    V16u16 a = __builtin_convertvector((V16u8)a32, V16u16);
    a += a >> 7;
    V16u8 d8;
    std::memcpy(&d8, dst, 16);
    V16u16 d = __builtin_convertvector(d8, V16u16);
    V16u16 r = (fg16 * a + d * (256 - a)) >> 8;
    V16u8 r8 = __builtin_convertvector(r, V16u8);
    std::memcpy(dst, &r8, 16);
}

void draw_row(RasterPixel* dst, const uint8_t* src, int n, RasterPixel fg, const V16u16& fg16)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t c4;
        std::memcpy(&c4, src + i, 4);
        if (c4 == 0)
            continue;
        if (c4 == 0xFFFFFFFFu) {
            dst[i] = dst[i + 1] = dst[i + 2] = dst[i + 3] = fg;
            continue;
        }
        blend4(dst + i, src + i, fg16);
    }
    for (; i < n; ++i) {
        uint32_t a = src[i];
        if (a != 0)
            dst[i] = a == 255 ? fg : blend(dst[i], fg, scale_coverage(a));
    }
}

// The part of a glyph's bitmap at `pen` and `baseline` that lies inside
// `box`: its top-left pixel on the surface (gx, gy) and the clipped span
// x0..x1, y0..y1. False when nothing of it is inside.
struct GlyphSpan {
    int64_t gx, gy, x0, x1, y0, y1;
};
bool glyph_span(const RasterGlyph* g, int64_t pen, int64_t baseline, const RasterRect& box, GlyphSpan* sp)
{
    if (!g->bits)
        return false;
    sp->gx = pen + g->left;
    sp->gy = baseline - g->top;
    sp->x0 = std::max<int64_t>(sp->gx, box.left);
    sp->x1 = std::min<int64_t>(sp->gx + g->width, box.right);
    sp->y0 = std::max<int64_t>(sp->gy, box.top);
    sp->y1 = std::min<int64_t>(sp->gy + g->rows, box.bottom);
    return sp->x0 < sp->x1 && sp->y0 < sp->y1;
}

void draw_glyph(RasterSurface* s, const RasterGlyph* g, int64_t pen, int64_t baseline, const RasterRect& box)
{
    GlyphSpan sp;
    if (!glyph_span(g, pen, baseline, box, &sp))
        return;
    const int64_t gx = sp.gx, gy = sp.gy, x0 = sp.x0, x1 = sp.x1, y0 = sp.y0, y1 = sp.y1;
    const RasterPixel fg = s->fg;
    V16u8 fg8;
    const RasterPixel fg4[4] = {fg, fg, fg, fg};
    std::memcpy(&fg8, fg4, 16);
    const V16u16 fg16 = __builtin_convertvector(fg8, V16u16);
    const int n = int(x1 - x0);
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = g->bits.get() + size_t(y - gy) * g->width + size_t(x0 - gx);
        RasterPixel* dst = s->pixels + size_t(y) * size_t(s->width) + size_t(x0);
        draw_row(dst, src, n, fg, fg16);
    }
}

// The blend table of fg over bg, built once per colour pair while it is
// among the font's last few.
const RasterBlendTable& blend_table(RasterFont* f, RasterPixel fg, RasterPixel bg)
{
    for (const RasterBlendTable& t : f->blend)
        if (t.valid && t.fg == fg && t.bg == bg)
            return t;
    RasterBlendTable& t = f->blend[f->blendNext % RASTER_BLEND_TABLES];
    f->blendNext = (f->blendNext + 1) % RASTER_BLEND_TABLES;
    t.fg = fg;
    t.bg = bg;
    t.pixel[0] = bg;
    for (uint32_t a = 1; a < 255; ++a)
        t.pixel[a] = blend(bg, fg, scale_coverage(a));
    t.pixel[255] = fg;
    t.valid = true;
    return t;
}

// A glyph over cells already filled with the table's background: the
// pixels it covers take their table colour, runs of four blank ones are
// left as they are. `dst` holds the pixel at surface position (ox, oy) and
// is `stride` pixels a row: the surface itself, or a tile.
void draw_glyph_opaque(RasterPixel* dst, size_t stride, int64_t ox, int64_t oy, const RasterGlyph* g, int64_t pen,
                       int64_t baseline, const RasterRect& gbox, const RasterBlendTable& t)
{
    GlyphSpan sp;
    if (!glyph_span(g, pen, baseline, gbox, &sp))
        return;
    const int64_t gx = sp.gx, gy = sp.gy, x0 = sp.x0, x1 = sp.x1, y0 = sp.y0, y1 = sp.y1;
    const int n = int(x1 - x0);
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = g->bits.get() + size_t(y - gy) * g->width + size_t(x0 - gx);
        RasterPixel* row = dst + size_t(y - oy) * stride + size_t(x0 - ox);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t c4;
            std::memcpy(&c4, src + i, 4);
            if (c4 == 0)
                continue;
            row[i] = t.pixel[src[i]];
            row[i + 1] = t.pixel[src[i + 1]];
            row[i + 2] = t.pixel[src[i + 2]];
            row[i + 3] = t.pixel[src[i + 3]];
        }
        for (; i < n; ++i)
            row[i] = t.pixel[src[i]];
    }
}

// A tile's rows onto the surface: for the usual cell widths each row is a
// copy of known size (a few vector moves), any other width a loop.
template <int W>
void copy_tile(RasterPixel* dst, size_t stride, const RasterPixel* src, int rows)
{
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + size_t(r) * stride, src + size_t(r) * W, W * sizeof(RasterPixel));
}

void copy_tile(RasterPixel* dst, size_t stride, const RasterPixel* src, int width, int rows)
{
    switch (width) {
    case 6: return copy_tile<6>(dst, stride, src, rows);
    case 7: return copy_tile<7>(dst, stride, src, rows);
    case 8: return copy_tile<8>(dst, stride, src, rows);
    case 9: return copy_tile<9>(dst, stride, src, rows);
    case 10: return copy_tile<10>(dst, stride, src, rows);
    case 11: return copy_tile<11>(dst, stride, src, rows);
    case 12: return copy_tile<12>(dst, stride, src, rows);
    case 14: return copy_tile<14>(dst, stride, src, rows);
    case 16: return copy_tile<16>(dst, stride, src, rows);
    default:
        for (int r = 0; r < rows; ++r)
            std::memcpy(dst + size_t(r) * stride, src + size_t(r) * size_t(width), size_t(width) * sizeof(RasterPixel));
    }
}

// The tiles of cells `width` x `height` whose glyphs sit on `baseline` and
// show rows rowTop..rowBottom and columns up to glyphRight (all from the
// cell's top-left); false when the budget holds no tile of that size.
bool use_tiles(RasterFont* f, int width, int height, int64_t baseline, int64_t rowTop, int64_t rowBottom,
               int64_t glyphRight)
{
    RasterTiles& t = f->tiles;
    if (t.keys && t.width == width && t.height == height && t.baseline == baseline && t.rowTop == rowTop &&
        t.rowBottom == rowBottom && t.glyphRight == glyphRight)
        return true;
    size_t bytes = size_t(width) * size_t(height) * sizeof(RasterPixel);
    if (bytes == 0 || bytes * 64 > RASTER_TILE_BUDGET)
        return false;
    size_t entries = 64;
    while (entries * 2 * bytes <= RASTER_TILE_BUDGET)
        entries *= 2;
    if (!t.keys || t.mask + 1 != entries || t.width * t.height != width * height) {
        t.keys.reset(new (std::nothrow) RasterTileKey[entries]());
        t.pixels.reset(new (std::nothrow) RasterPixel[entries * size_t(width) * size_t(height)]);
        if (!t.keys || !t.pixels) {
            t.keys.reset();
            t.pixels.reset();
            return false;
        }
        t.mask = entries - 1;
    }
    ++t.generation;
    t.width = width;
    t.height = height;
    t.baseline = baseline;
    t.rowTop = rowTop;
    t.rowBottom = rowBottom;
    t.glyphRight = glyphRight;
    return true;
}

// The tile of `code` in the table's colours, made on first use.
const RasterPixel* tile(RasterFont* f, uint32_t code, const RasterBlendTable& table)
{
    RasterTiles& t = f->tiles;
    size_t h = (code * 0x9E3779B1u ^ table.fg * 0x85EBCA77u ^ table.bg * 0xC2B2AE3Du) >> 7;
    size_t i = h & t.mask;
    RasterTileKey& k = t.keys[i];
    size_t cells = size_t(t.width) * size_t(t.height);
    RasterPixel* px = t.pixels.get() + i * cells;
    if (k.generation == t.generation && k.code == code && k.fg == table.fg && k.bg == table.bg)
        return px;
    for (size_t p = 0; p < cells; ++p)
        px[p] = table.bg;
    const RasterGlyph* g = code < 256 && f->low[code].loaded ? &f->low[code] : raster_font_glyph(f, code);
    RasterRect gbox{0, int(t.rowTop), int(t.glyphRight), int(t.rowBottom)};
    draw_glyph_opaque(px, size_t(t.width), 0, 0, g, 0, t.baseline, gbox, table);
    k = RasterTileKey{t.generation, code, table.fg, table.bg};
    return px;
}

}  // namespace

void raster_draw_cells(RasterSurface* s, RasterFont* f, int x, int baseline, const unsigned char* text, int count,
                       int cellWidth, const RasterRect& box, const RasterPixel* background)
{
    if (!s || !f || !text || count <= 0 || cellWidth <= 0)
        return;
    RasterRect run = raster_clip_xywh(box.left, box.top, int64_t(box.right) - box.left, int64_t(box.bottom) - box.top,
                                      s->clip);
    if (run.right == run.left)
        return;
    // A text background of the surface's own is filled under each glyph's
    // box, and the glyph is then blended over that.
    const RasterBlendTable* table =
        background && !s->useBackground ? &blend_table(f, s->fg, *background) : nullptr;
    // Every glyph is also cut to its line, the same rows for the whole run.
    int64_t top = int64_t(baseline) - f->ascent;
    int64_t rowTop = std::max<int64_t>(top, run.top), rowBottom = std::min<int64_t>(top + f->lineHeight, run.bottom);
    // Whole cells of a fixed-advance font are copies of their tiles.
    bool tiles = table && f->fixed && rowBottom > rowTop &&
                 use_tiles(f, cellWidth, run.bottom - run.top, baseline - run.top, rowTop - run.top,
                           rowBottom - run.top, std::min<int64_t>(f->cellAdvance, cellWidth));
    auto whole = [&](int64_t pen) { return tiles && pen >= run.left && pen + cellWidth <= run.right; };
    // The cells tile the run: their background is one fill (not needed
    // when every cell is a tile).
    if (background && !(whole(x) && whole(int64_t(x) + int64_t(count - 1) * cellWidth)))
        raster_fill_clipped(s, run, *background);
    const size_t stride = size_t(s->width);
    for (int i = 0; i < count; ++i) {
        int64_t pen = int64_t(x) + int64_t(i) * cellWidth;
        if (pen >= run.right)
            break;
        if (whole(pen)) {
            const RasterPixel* src = tile(f, text[i], *table);
            RasterPixel* dst = s->pixels + size_t(run.top) * stride + size_t(pen);
            copy_tile(dst, stride, src, cellWidth, f->tiles.height);
            continue;
        }
        int64_t cellLeft = std::max<int64_t>(pen, run.left), cellRight = std::min<int64_t>(pen + cellWidth, run.right);
        if (cellRight <= cellLeft)
            continue;
        // Bytes index the font's direct table: a cached glyph costs no call.
        const RasterGlyph* g = &f->low[text[i]];
        if (!g->loaded)
            g = raster_font_glyph(f, text[i]);
        int64_t advance = f->fixed ? f->cellAdvance : g->advance;
        RasterRect gbox{0, 0, 0, 0};
        int64_t gl = cellLeft, gr = std::min<int64_t>(pen + advance, cellRight);
        if (gr > gl && rowBottom > rowTop)
            gbox = RasterRect{int(gl), int(rowTop), int(gr), int(rowBottom)};
        if (table) {
            draw_glyph_opaque(s->pixels, stride, 0, 0, g, pen, baseline, gbox, *table);
        } else if (gbox.right != gbox.left) {
            if (s->useBackground)
                raster_fill_clipped(s, gbox, s->bg);
            draw_glyph(s, g, pen, baseline, gbox);
        }
    }
    raster_update_add(s, run.left, run.top, run.right - run.left, run.bottom - run.top);
}

void raster_text_size(RasterFont* f, const void* text, int count, int flags, int* width, int* height, int* baseline)
{
    int w = 0, h = 0, b = 0;
    if (f && text && count > 0) {
        bool sixteen = (flags & RASTER_TEXT_ENCODING_MASK) == RASTER_TEXT_16BIT;
        w = int(std::min<int64_t>(text_width(f, text, count, sixteen), INT_MAX));
        h = f->lineHeight;
        b = f->ascent;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (baseline)
        *baseline = b;
}

// Glyphs are clipped to the box of the whole string (its advances by the
// line height), so a string's pixels never reach beyond what the caller
// measured and a repainted cell leaves nothing behind in its neighbours.
void raster_draw_text(RasterSurface* s, RasterFont* f, int x, int y, const void* text, int count, int flags)
{
    if (!s || !f || !text || count <= 0)
        return;
    bool sixteen = (flags & RASTER_TEXT_ENCODING_MASK) == RASTER_TEXT_16BIT;
    int64_t top = (flags & RASTER_TEXT_BASELINE) ? int64_t(y) - f->ascent : int64_t(y);
    int64_t width = text_width(f, text, count, sixteen);
    RasterRect box = raster_clip_xywh(x, top, width, f->lineHeight, s->clip);
    if (box.right == box.left)
        return;
    if (s->useBackground)
        raster_fill_clipped(s, box, s->bg);
    int64_t baseline = top + f->ascent;
    int64_t pen = x;
    // Glyphs may reach left of their pen position, but not by more than a line.
    int64_t stop = int64_t(box.right) + f->lineHeight;
    for (int i = 0; i < count && pen < stop; ++i) {
        const RasterGlyph* g = raster_font_glyph(f, native_code(f, text_unit(text, i, sixteen)));
        if (pen + g->left + g->width > box.left)
            draw_glyph(s, g, pen, baseline, box);
        pen += f->fixed ? f->cellAdvance : g->advance;
    }
    raster_update_add(s, box.left, box.top, box.right - box.left, box.bottom - box.top);
}
