// Font objects: opening faces through FreeType sized to a cell (an exact
// line height and advance for scalable faces, the nearest strike for bitmap
// ones), the font-wide metrics the layer above measures, and attributes.
#include "font_internal.h"

#include "trace.h"

#include FT_ADVANCES_H

#include <algorithm>
#include <climits>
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

// Scalable faces are sized by their scales (16.16: 26.6 pixels per font
// unit), not by whole or 26.6 em sizes: ascent and descent each round up to
// whole pixels, and for some lines every em that gives both lies within a
// 64th of a pixel.
FT_Fixed scale_of(FT_Face face, FT_F26Dot6 pixels)
{
    return FT_DivFix(pixels, face->units_per_EM);
}

bool set_scales(FT_Face face, FT_Fixed x, FT_Fixed y)
{
    FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_SCALES, x, y, 0, 0};
    return FT_Request_Size(face, &req) == 0 && face->size;
}

struct LineMetrics {
    int ascent, descent;
};

// The line as the font reports it at its current size, in whole pixels.
LineMetrics line_metrics(FT_Face face)
{
    const FT_Size_Metrics& m = face->size->metrics;
    LineMetrics lm{ceil_pixels(m.ascender), std::max(0, ceil_pixels(-m.descender))};
    int ppem = std::max<int>(1, m.y_ppem);
    // Some fonts carry no usable vertical metrics; fall back to the em.
    if (lm.ascent <= 0 || lm.ascent + lm.descent > 8 * ppem + 64)
        lm = LineMetrics{ppem - ppem / 5, ppem / 5};
    return lm;
}

// The largest scale in [lo, hi] that `measure` (never smaller for a larger
// scale) puts at or below `target`; lo when even lo measures above it.
// Brackets the answer from a guess by steps that double from `step`, then
// bisects: a few dozen measurements at most over the whole range.
template <typename Measure>
FT_Fixed largest_scale_within(FT_Fixed guess, FT_Fixed lo, FT_Fixed hi, FT_Fixed step, int target, Measure measure)
{
    FT_Fixed below, above;  // measure(below) <= target < measure(above)
    guess = std::clamp(guess, lo, hi);
    step = std::max<FT_Fixed>(step, 1);
    if (measure(guess) <= target) {
        for (below = guess;; below = above, step *= 2) {
            if (below == hi)
                return hi;
            above = std::min(hi, below + step);
            if (measure(above) > target)
                break;
        }
    } else {
        for (above = guess;; above = below, step *= 2) {
            if (above == lo)
                return lo;
            below = std::max(lo, above - step);
            if (measure(below) <= target)
                break;
        }
    }
    while (above - below > 1) {
        FT_Fixed mid = below + (above - below) / 2;
        if (measure(mid) <= target)
            below = mid;
        else
            above = mid;
    }
    return below;
}

// What a face is sized to. The primary face: a line (ascent + descent, as
// measured for the font) of `height` pixels. The faces after it, fallbacks
// and the bold face, draw in the primary's cells on its baseline: with
// `ascent` set, they are sized to fit inside the primary's line box.
struct FaceSize {
    int height, width;
    int ascent, descent;  // the primary's line box; 0 for the primary itself
};

// The vertical scale for the face's line. Where no scale gives exactly the
// line asked for, the tallest below it, so glyphs never overflow their
// cell. Of the scales that fit, the largest: the biggest glyphs the line
// holds.
FT_Fixed fit_height(FT_Face face, const FaceSize& fs)
{
    FT_F26Dot6 target = FT_F26Dot6(fs.height) * 64;
    FT_Long span = FT_Long(face->ascender) - face->descender;
    FT_Fixed guess = span > 0 ? FT_DivFix(target, span) : scale_of(face, target);
    auto overflow = [face, &fs](FT_Fixed scale) {
        if (!set_scales(face, scale, scale))
            return INT_MAX;
        LineMetrics lm = line_metrics(face);
        if (fs.ascent > 0)
            return std::max(lm.ascent - fs.ascent, lm.descent - fs.descent);
        return lm.ascent + lm.descent - fs.height;
    };
    // From an em of one pixel up to an em of four lines: a font whose line
    // is a smaller part of its em would need enormous glyphs.
    return largest_scale_within(guess, scale_of(face, 64), scale_of(face, 4 * target), scale_of(face, 8), 0,
                                overflow);
}

// The glyph whose advance makes the cell: the space of a monospace face
// (every glyph takes it), the "$" the graphics layer measures otherwise.
FT_UInt cell_glyph(FT_Face face)
{
    uint32_t first = FT_IS_FIXED_WIDTH(face) ? ' ' : '$', second = first == ' ' ? '$' : ' ';
    FT_UInt gi = raster_char_index(face, first);
    return gi ? gi : raster_char_index(face, second);
}

// Sets the horizontal scale whose cell advance is `width` pixels at the
// face's fitted height, as the glyphs will be loaded with `load`. The
// glyphs then take the cell's shape, narrower or wider than the design,
// as terminals scale them. Where no scale gives exactly that advance, the
// widest below it; a face without the cell glyph scales by its widest
// advance.
bool fit_width(RasterFace* rf, int width, FT_Int32 load)
{
    FT_Face face = rf->face;
    FT_F26Dot6 target = FT_F26Dot6(width) * 64;
    FT_Fixed lo = scale_of(face, 64), hi = scale_of(face, 8 * target);
    FT_UInt gi = cell_glyph(face);
    FT_Fixed units = 0;
    if (gi == 0 || FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &units) != 0 || units <= 0) {
        FT_Fixed x = face->max_advance_width > 0 ? FT_DivFix(target, face->max_advance_width) : hi / 8;
        return set_scales(face, std::clamp(x, lo, hi), rf->yScale);
    }
    auto advance = [rf, gi, load](FT_Fixed scale) {
        if (!set_scales(rf->face, scale, rf->yScale) || FT_Load_Glyph(rf->face, gi, load) != 0)
            return INT_MAX;
        return int((rf->face->glyph->advance.x + 32) >> 6);
    };
    FT_Fixed x = largest_scale_within(FT_DivFix(target, units), lo, hi, scale_of(face, 8), width, advance);
    return set_scales(face, x, rf->yScale);
}

// Sizes a scalable face: its line first, then the cell width when one is
// asked for (0: the design's width for that height).
bool size_scalable(RasterFace* rf, const FaceSize& fs)
{
    if (rf->face->units_per_EM == 0)
        return false;
    rf->yScale = fit_height(rf->face, fs);
    if (!set_scales(rf->face, rf->yScale, rf->yScale))
        return false;
    return fs.width == 0 || fit_width(rf, fs.width, raster_load_flags(0));
}

bool open_face(const char* path, const FaceSize& fs, RasterFace* out)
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
    *out = RasterFace{face, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, 0};
    bool sized = false;
    if (face->num_glyphs > 0) {
        if (FT_IS_SCALABLE(face))
            sized = size_scalable(out, fs);
        else
            sized = select_strike(face, fs.height);
    }
    if (!sized || !face->size) {
        TE_Trace(TRACE_RASTER, "font %s: no glyphs at %dx%d pixels\n", path, fs.width, fs.height);
        FT_Done_Face(face);
        out->face = nullptr;
        return false;
    }
    return true;
}

// Line height and baseline are properties of the font, not of a string:
// the layer above measures once to fit a font to an exact cell height.
bool init_metrics(RasterFont* f)
{
    FT_Face face = f->faces[0].face;
    LineMetrics lm = line_metrics(face);
    f->ascent = lm.ascent;
    f->lineHeight = lm.ascent + lm.descent;
    f->scalable = FT_IS_SCALABLE(face);
    f->fixed = FT_IS_FIXED_WIDTH(face);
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
    f->maxAdvance = std::clamp<int>(int((face->size->metrics.max_advance + 32) >> 6), 0, 8 * RASTER_MAX_FONT_SIZE);
    int adv = 0;
    FT_UInt gi = FT_Get_Char_Index(face, ' ');
    if (gi != 0 && FT_Load_Glyph(face, gi, raster_load_flags(f->flags)) == 0)
        adv = int((face->glyph->advance.x + 32) >> 6);
    if (adv <= 0 || adv > 8 * RASTER_MAX_FONT_SIZE)
        adv = f->maxAdvance;
    if (adv <= 0)
        adv = std::max(1, f->pixelHeight / 2);
    f->cellAdvance = adv;
    if (f->fixed)
        f->maxAdvance = adv;
}

// A fitted cell width holds for the hinting and the character map in
// force: hinting may move an advance by a pixel, so a change of either
// measures the cell glyph again and fits anew when it is off.
void refit_width(RasterFace* rf, int width, FT_Int32 load)
{
    if (!rf->face || !FT_IS_SCALABLE(rf->face))
        return;
    FT_UInt gi = cell_glyph(rf->face);
    if (gi != 0 && FT_Load_Glyph(rf->face, gi, load) == 0 && int((rf->face->glyph->advance.x + 32) >> 6) == width)
        return;
    if (!fit_width(rf, width, load))
        TE_Trace(TRACE_RASTER, "font: cannot size a face to %d pixels wide\n", width);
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
    if (f->pixelWidth > 0) {
        for (int i = 0; i < f->faceCount; ++i)
            refit_width(&f->faces[i], f->pixelWidth, raster_load_flags(flags));
        refit_width(&f->boldFace, f->pixelWidth, raster_load_flags(flags));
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
    FaceSize fs{f->pixelHeight, f->pixelWidth, 0, 0};
    for (int i = 0; i < ff->fontCount; ++i) {
        // A missing fallback is skipped: the next one may still serve.
        if (!open_face(ff->fonts[i], fs, &f->faces[f->faceCount]))
            continue;
        if (f->faceCount++ == 0) {
            LineMetrics box = line_metrics(f->faces[0].face);
            fs.ascent = box.ascent;
            fs.descent = box.descent;
        }
    }
    if (ff->bold[0] && f->faceCount > 0)
        open_face(ff->bold, fs, &f->boldFace);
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
    } else if (open_face(path, FaceSize{height, width, 0, 0}, &f->faces[0])) {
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
