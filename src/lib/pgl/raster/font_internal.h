// The font record behind RasterFont and its glyph cache.
#pragma once

#include "fontfile.h"
#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

// One rendered glyph: 8-bit coverage, row-major, `width` bytes a row.
struct RasterGlyph {
    std::unique_ptr<uint8_t[]> bits;
    int16_t left;     // pen position to the first column
    int16_t top;      // baseline to the first row, upwards
    uint16_t width, rows;
    int16_t advance;  // whole pixels
    bool loaded;
};

// The pixel of every coverage value of `fg` over `bg`.
struct RasterBlendTable {
    bool valid;
    RasterPixel fg, bg;
    RasterPixel pixel[256];
};
constexpr int RASTER_BLEND_TABLES = 16;

// Opaque cells of a fixed-advance font with the glyph already blended over
// its background: drawing such a cell copies its rows. The tiles are kept
// for one cell geometry at a time (a terminal's cells all share one), by
// code and colour pair in a table with a fixed memory budget; a new
// geometry or a flushed glyph cache empties them.
struct RasterTileKey {
    uint32_t generation;  // the entry is valid when this is the cache's
    uint32_t code;
    RasterPixel fg, bg;
};
struct RasterTiles {
    uint32_t generation = 1;
    int width = 0, height = 0;  // pixels of one cell
    int64_t baseline = 0;       // the glyphs' baseline, from the cell's top
    int64_t rowTop = 0, rowBottom = 0, glyphRight = 0;  // what of a glyph shows, from the cell's top-left
    size_t mask = 0;            // entries - 1 (a power of two)
    std::unique_ptr<RasterTileKey[]> keys;
    std::unique_ptr<RasterPixel[]> pixels;
};
constexpr size_t RASTER_TILE_BUDGET = 512 * 1024;  // bytes of tile pixels a font may hold

struct RasterFace {
    FT_Face face;
    bool bold;  // the face is itself a bold design: no synthetic emboldening
    // Scalable faces: the vertical scale that gives the requested line
    // height. The width is fitted again at this scale when the hinting mode
    // or character map changes (the advance may depend on them).
    FT_Fixed yScale;
};

struct RasterFont {
    // faces[0] is the primary face and gives the metrics; the others are
    // fallbacks searched in order for glyphs the primary lacks.
    RasterFace faces[FONTFILE_MAX_FONTS];
    int faceCount;
    RasterFace boldFace;  // from an encoding file's `bold` line, or none

    int pixelHeight, pixelWidth;  // as requested
    bool scalable;
    bool fixed;          // every glyph takes `cellAdvance`
    int lineHeight;      // ascent + descent
    int ascent;
    int cellAdvance;
    int maxAdvance;

    bool encodingFile;   // opened through a .kfe: always Unicode lookups
    bool eightBit;       // native text is bytes
    bool hasMap;         // bytes go through `map`
    uint16_t map[256];

    int flags;           // RASTER_FONT_* attributes

    // Opaque cells blend each glyph over one known background, so the
    // colour of every coverage value is a table lookup; the tables of the
    // last few colour pairs are kept (text changes colour every few cells).
    RasterBlendTable blend[RASTER_BLEND_TABLES];
    unsigned blendNext;  // the entry replaced next

    RasterTiles tiles;

    RasterGlyph low[256];  // codes below 256: one index, no hashing
    std::unordered_map<uint32_t, RasterGlyph> high;
    size_t cacheBytes;     // coverage bytes held by the cache
};

// FreeType load flags for the attributes: hinted for anti-aliased or for
// two-level output. Glyph advances are measured with the same flags.
inline FT_Int32 raster_load_flags(int flags)
{
    return FT_LOAD_DEFAULT | ((flags & RASTER_FONT_ANTIALIAS) ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
}
// The face's glyph index of character `cc` in its selected character map,
// symbol fonts included (0: none).
FT_UInt raster_char_index(FT_Face face, uint32_t cc);
// The cached glyph of native code `code`, rendered on first use. Never null:
// a glyph that cannot be rendered is cached as empty with the cell advance.
const RasterGlyph* raster_font_glyph(RasterFont* f, uint32_t code);
// Empties the glyph cache.
void raster_font_flush_glyphs(RasterFont* f);
// The process-wide FreeType library (created on first use; null if that failed).
FT_Library raster_freetype();
