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

struct RasterFace {
    FT_Face face;
    bool bold;  // the face is itself a bold design: no synthetic emboldening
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

    RasterGlyph low[256];  // codes below 256: one index, no hashing
    std::unordered_map<uint32_t, RasterGlyph> high;
    size_t cacheBytes;     // coverage bytes held by the cache
};

// The cached glyph of native code `code`, rendered on first use. Never null:
// a glyph that cannot be rendered is cached as empty with the cell advance.
const RasterGlyph* raster_font_glyph(RasterFont* f, uint32_t code);
// Empties the glyph cache.
void raster_font_flush_glyphs(RasterFont* f);
// The process-wide FreeType library (created on first use; null if that failed).
FT_Library raster_freetype();
