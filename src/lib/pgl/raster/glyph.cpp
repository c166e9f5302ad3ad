// The glyph cache: every glyph is rendered once per font object into an
// 8-bit coverage bitmap, so drawing a cell never calls FreeType.
#include "font_internal.h"

#include "trace.h"

#include <algorithm>
#include <cstring>
#include <new>

#include FT_OUTLINE_H

namespace {

// Larger glyph bitmaps come only from broken or hostile fonts.
constexpr unsigned MAX_GLYPH_SIDE = 4096;
constexpr int MAX_GLYPH_OFFSET = 8192;

// FreeType stores rows top-down at `pitch` apart; a negative pitch means
// the buffer holds them bottom-up.
const uint8_t* bitmap_row(const FT_Bitmap& b, unsigned r)
{
    if (b.pitch >= 0)
        return b.buffer + size_t(r) * size_t(b.pitch);
    return b.buffer + size_t(b.rows - 1 - r) * size_t(-b.pitch);
}

uint8_t coverage_at(const FT_Bitmap& b, const uint8_t* row, unsigned x)
{
    switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4:
        return uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    case FT_PIXEL_MODE_GRAY:
        if (b.num_grays <= 1 || b.num_grays >= 256)
            return row[x];
        return uint8_t(std::min(255u, row[x] * 255u / unsigned(b.num_grays - 1)));
    case FT_PIXEL_MODE_BGRA:
        return row[4 * x + 3];  // premultiplied: alpha is the coverage
    default:
        return 0;
    }
}

bool supported_mode(unsigned char mode)
{
    return mode == FT_PIXEL_MODE_MONO || mode == FT_PIXEL_MODE_GRAY || mode == FT_PIXEL_MODE_GRAY2 ||
           mode == FT_PIXEL_MODE_GRAY4 || mode == FT_PIXEL_MODE_BGRA;
}

// Copies the slot's bitmap as coverage. `overstrike` widens it by one
// column, each pixel also covering its right neighbour: the synthetic bold
// of bitmap fonts, as terminals have always done it.
bool copy_bitmap(FT_GlyphSlot slot, bool overstrike, RasterGlyph* g, size_t* bytes)
{
    const FT_Bitmap& b = slot->bitmap;
    if (slot->bitmap_left < -MAX_GLYPH_OFFSET || slot->bitmap_left > MAX_GLYPH_OFFSET ||
        slot->bitmap_top < -MAX_GLYPH_OFFSET || slot->bitmap_top > MAX_GLYPH_OFFSET)
        return false;
    g->left = int16_t(slot->bitmap_left);
    g->top = int16_t(slot->bitmap_top);
    if (b.width == 0 || b.rows == 0 || !b.buffer)
        return true;  // a blank glyph such as the space
    if (b.width > MAX_GLYPH_SIDE || b.rows > MAX_GLYPH_SIDE || !supported_mode(b.pixel_mode))
        return false;
    unsigned w = b.width + (overstrike ? 1 : 0);
    size_t n = size_t(w) * b.rows;
    g->bits.reset(new (std::nothrow) uint8_t[n]);
    if (!g->bits)
        return false;
    for (unsigned r = 0; r < b.rows; ++r) {
        const uint8_t* src = bitmap_row(b, r);
        uint8_t* dst = g->bits.get() + size_t(r) * w;
        uint8_t prev = 0;
        for (unsigned x = 0; x < w; ++x) {
            uint8_t c = x < b.width ? coverage_at(b, src, x) : 0;
            dst[x] = overstrike ? std::max(c, prev) : c;
            prev = c;
        }
    }
    g->width = uint16_t(w);
    g->rows = uint16_t(b.rows);
    *bytes += n;
    return true;
}

// Outline emboldening by about a twenty-fourth of the em, at least one
// pixel, moved right by half so the left edge stays put: strokes grow into
// the space before the next cell and the advance stays the same.
void embolden_outline(FT_GlyphSlot slot)
{
    FT_Pos strength = std::max<FT_Pos>(64, FT_Pos(slot->face->size->metrics.x_ppem) * 64 / 24);
    strength &= ~FT_Pos(63);  // whole pixels keep hinted stems sharp
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    FT_Outline_Translate(&slot->outline, strength / 2, 0);
}

uint32_t char_code(const RasterFont* f, uint32_t code)
{
    if (!f->hasMap)
        return code;
    uint16_t u = f->map[code & 0xFF];
    return u ? u : 0x20;  // a byte the encoding does not reach: blank cell
}

// The first face that has the character: the bold variant (when bold is
// on), then the primary, then the fallbacks in order. With none, the
// primary's missing-glyph symbol.
const RasterFace* find_glyph(const RasterFont* f, uint32_t cc, FT_UInt* gi)
{
    const RasterFace* primary = &f->faces[0];
    if ((f->flags & RASTER_FONT_BOLD) && f->boldFace.face) {
        primary = &f->boldFace;
        if ((*gi = raster_char_index(primary->face, cc)) != 0)
            return primary;
    }
    for (int i = 0; i < f->faceCount; ++i)
        if ((*gi = raster_char_index(f->faces[i].face, cc)) != 0)
            return &f->faces[i];
    *gi = 0;
    return primary;
}

void render_glyph(RasterFont* f, uint32_t code, RasterGlyph* g, size_t* bytes)
{
    g->loaded = true;
    g->advance = int16_t(f->cellAdvance);
    FT_UInt gi;
    const RasterFace* rf = find_glyph(f, char_code(f, code), &gi);
    bool aa = (f->flags & RASTER_FONT_ANTIALIAS) != 0;
    if (FT_Load_Glyph(rf->face, gi, raster_load_flags(f->flags)) != 0)
        return;
    FT_GlyphSlot slot = rf->face->glyph;
    if (!f->fixed)
        g->advance = int16_t(std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, 0, 8 * RASTER_MAX_FONT_SIZE));
    bool synthetic = (f->flags & RASTER_FONT_BOLD) && !rf->bold;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && synthetic) {
        embolden_outline(slot);
        synthetic = false;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return;
    if (!copy_bitmap(slot, synthetic, g, bytes)) {
        g->bits.reset();
        g->width = g->rows = 0;
    }
}

// A glyph the cache could not hold; drawn as nothing.
const RasterGlyph emptyGlyph{};

// Beyond this the cache starts over rather than grow without end.
constexpr size_t MAX_CACHE_BYTES = 64u << 20;

}  // namespace

FT_UInt raster_char_index(FT_Face face, uint32_t cc)
{
    FT_UInt gi = FT_Get_Char_Index(face, cc);
    // Symbol fonts put their characters at U+F000 + byte.
    if (gi == 0 && cc < 0x100 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        gi = FT_Get_Char_Index(face, 0xF000 + cc);
    return gi;
}

void raster_font_flush_glyphs(RasterFont* f)
{
    for (auto& g : f->low)
        g = RasterGlyph{};
    f->high.clear();
    f->cacheBytes = 0;
    ++f->tiles.generation;
}

const RasterGlyph* raster_font_glyph(RasterFont* f, uint32_t code)
{
    RasterGlyph* g;
    if (code < 256) {
        g = &f->low[code];
        if (g->loaded)
            return g;
    } else {
        auto it = f->high.find(code);
        if (it != f->high.end())
            return &it->second;
    }
    if (f->cacheBytes > MAX_CACHE_BYTES)
        raster_font_flush_glyphs(f);
    if (code >= 256) {
        try {
            g = &f->high[code];
        } catch (const std::bad_alloc&) {
            return &emptyGlyph;
        }
    }
    render_glyph(f, code, g, &f->cacheBytes);
    return g;
}

FT_Library raster_freetype()
{
    // One library for the process: faces are per font object, and every
    // font is used from the GUI thread only.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            TE_Trace(TRACE_RASTER, "FreeType cannot be initialised\n");
            return FT_Library(nullptr);
        }
        return lib;
    }();
    return library;
}
