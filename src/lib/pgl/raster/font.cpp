// Font objects: opening faces through FreeType at a pixel size, the
// font-wide metrics the layer above fits cell sizes with, and attributes.
#include "font_internal.h"

#include "trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

int ceil_pixels(FT_Pos v)
{
    return int((v + 63) >> 6);
}

bool regular_file(const char* path)
{
    // A FIFO or device under a font's name would block or never end.
    struct stat sb;
    return stat(path, &sb) == 0 && S_ISREG(sb.st_mode);
}

// Bitmap faces come in fixed strikes: the one nearest the requested height.
bool select_strike(FT_Face face, int height)
{
    int best = -1, bestDist = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        int dist = std::abs(face->available_sizes[i].height - height);
        if (best < 0 || dist < bestDist)
            best = i, bestDist = dist;
    }
    return best >= 0 && FT_Select_Size(face, best) == 0;
}

bool open_face(const char* path, int height, int width, RasterFace* out)
{
    if (!regular_file(path)) {
        TE_Trace(TRACE_RASTER, "font %s: not a readable regular file\n", path);
        return false;
    }
    FT_Face face = nullptr;
    FT_Error err = FT_New_Face(raster_freetype(), path, 0, &face);
    if (err != 0) {
        TE_Trace(TRACE_RASTER, "font %s: FreeType cannot open it (error %d)\n", path, err);
        return false;
    }
    bool sized = false;
    if (face->num_glyphs > 0) {
        if (FT_IS_SCALABLE(face))
            sized = FT_Set_Pixel_Sizes(face, FT_UInt(width), FT_UInt(height)) == 0;
        else
            sized = select_strike(face, height);
    }
    if (!sized || !face->size) {
        TE_Trace(TRACE_RASTER, "font %s: no glyphs at %dx%d pixels\n", path, width, height);
        FT_Done_Face(face);
        return false;
    }
    out->face = face;
    out->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    return true;
}

// Line height and baseline are properties of the font, not of a string:
// the layer above measures once to fit a font to an exact cell height.
bool init_metrics(RasterFont* f)
{
    FT_Face face = f->faces[0].face;
    const FT_Size_Metrics& m = face->size->metrics;
    int ascent = ceil_pixels(m.ascender);
    int descent = std::max(0, ceil_pixels(-m.descender));
    int ppem = std::max<int>(1, m.y_ppem);
    // Some fonts carry no usable vertical metrics; fall back to the em.
    if (ascent <= 0 || ascent + descent > 8 * ppem + 64) {
        ascent = ppem - ppem / 5;
        descent = ppem / 5;
    }
    f->ascent = ascent;
    f->lineHeight = ascent + descent;
    f->scalable = FT_IS_SCALABLE(face);
    f->fixed = FT_IS_FIXED_WIDTH(face);
    f->maxAdvance = std::clamp<int>(int((m.max_advance + 32) >> 6), 0, 8 * RASTER_MAX_FONT_SIZE);
    return f->lineHeight > 0 && f->lineHeight <= RASTER_MAX_DIMENSION;
}

void select_charmap(FT_Face face, int flags, bool unicodeOnly)
{
    if (!unicodeOnly) {
        int i = (flags & RASTER_FONT_CMAP1) ? 1 : (flags & RASTER_FONT_CMAP0) ? 0 : -1;
        if (i >= 0 && i < face->num_charmaps && FT_Set_Charmap(face, face->charmaps[i]) == 0)
            return;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && !face->charmap && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
}

// In a monospace font every glyph takes the advance of the space, measured
// with the hinting the current attributes select.
void init_cell_advance(RasterFont* f)
{
    FT_Face face = f->faces[0].face;
    FT_Int32 load = FT_LOAD_DEFAULT | ((f->flags & RASTER_FONT_ANTIALIAS) ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    int adv = 0;
    FT_UInt gi = FT_Get_Char_Index(face, ' ');
    if (gi != 0 && FT_Load_Glyph(face, gi, load) == 0)
        adv = int((face->glyph->advance.x + 32) >> 6);
    if (adv <= 0 || adv > 8 * RASTER_MAX_FONT_SIZE)
        adv = f->maxAdvance;
    if (adv <= 0)
        adv = std::max(1, f->pixelHeight / 2);
    f->cellAdvance = adv;
    if (f->fixed)
        f->maxAdvance = adv;
}

void apply_attributes(RasterFont* f, int flags)
{
    f->flags = flags;
    for (int i = 0; i < f->faceCount; ++i)
        select_charmap(f->faces[i].face, flags, f->encodingFile);
    if (f->boldFace.face)
        select_charmap(f->boldFace.face, flags, true);
    if (!f->encodingFile) {
        FT_CharMap cm = f->faces[0].face->charmap;
        f->eightBit = !cm || cm->encoding != FT_ENCODING_UNICODE;
    }
    raster_font_flush_glyphs(f);
    init_cell_advance(f);
}

bool open_encoding_file(RasterFont* f, const char* path)
{
    auto ff = std::make_unique<FontFile>();
    if (fontfile_load(path, ff.get()) != 0)
        return false;
    f->encodingFile = true;
    for (int i = 0; i < ff->fontCount; ++i) {
        // A missing fallback is skipped: the next one may still serve.
        if (open_face(ff->fonts[i], f->pixelHeight, f->pixelWidth, &f->faces[f->faceCount]))
            ++f->faceCount;
    }
    if (ff->bold[0] && f->faceCount > 0)
        open_face(ff->bold, f->pixelHeight, f->pixelWidth, &f->boldFace);
    f->eightBit = ff->encoding != FONTFILE_UNICODE;
    f->hasMap = f->eightBit;
    std::memcpy(f->map, ff->map, sizeof f->map);
    return true;
}

void close_faces(RasterFont* f)
{
    for (int i = 0; i < f->faceCount; ++i)
        FT_Done_Face(f->faces[i].face);
    if (f->boldFace.face)
        FT_Done_Face(f->boldFace.face);
    f->faceCount = 0;
    f->boldFace.face = nullptr;
}

}  // namespace

RasterFont* raster_font_create(const char* path, int height, int width)
{
    if (!path || path[0] != '/') {
        TE_Trace(TRACE_RASTER, "font %s: not an absolute path\n", path ? path : "(null)");
        return nullptr;
    }
    if (height < 1 || height > RASTER_MAX_FONT_SIZE || width < 0 || width > RASTER_MAX_FONT_SIZE) {
        TE_Trace(TRACE_RASTER, "font %s: size %dx%d out of range\n", path, width, height);
        return nullptr;
    }
    if (!raster_freetype())
        return nullptr;
    std::unique_ptr<RasterFont> f(new (std::nothrow) RasterFont{});
    if (!f)
        return nullptr;
    f->pixelHeight = height;
    f->pixelWidth = width;
    if (fontfile_is_kfe(path)) {
        if (!open_encoding_file(f.get(), path))
            return nullptr;
    } else if (open_face(path, height, width, &f->faces[0])) {
        f->faceCount = 1;
    }
    if (f->faceCount == 0 || !init_metrics(f.get())) {
        if (f->faceCount > 0)
            TE_Trace(TRACE_RASTER, "font %s: unusable metrics\n", path);
        else
            TE_Trace(TRACE_RASTER, "font %s: no usable font file\n", path);
        close_faces(f.get());
        return nullptr;
    }
    apply_attributes(f.get(), 0);
    return f.release();
}

void raster_font_set_attributes(RasterFont* f, int flags)
{
    if (f)
        apply_attributes(f, flags);
}

void raster_font_destroy(RasterFont* f)
{
    if (!f)
        return;
    raster_font_flush_glyphs(f);
    close_faces(f);
    delete f;
}

int raster_font_encoding(const RasterFont* f)
{
    return f && !f->eightBit ? RASTER_TEXT_16BIT : RASTER_TEXT_8BIT;
}

int raster_font_capabilities(const RasterFont* f)
{
    return f && f->scalable ? RASTER_CAP_SCALE_HEIGHT | RASTER_CAP_SCALE_WIDTH : 0;
}

void raster_font_info(const RasterFont* f, RasterFontInfo* info)
{
    if (!info)
        return;
    if (!f) {
        *info = RasterFontInfo{};
        return;
    }
    info->height = f->lineHeight;
    info->baseline = f->ascent;
    info->maxWidth = f->fixed ? f->cellAdvance : std::max(f->maxAdvance, f->cellAdvance);
    info->fixed = f->fixed;
}
