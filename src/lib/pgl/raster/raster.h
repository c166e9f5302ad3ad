// Raster layer: memory surfaces of 32-bit ARGB pixels, the few drawing
// primitives the graphics layer needs, and fonts rendered through FreeType
// into a per-font glyph cache. No Qt and no global drawing state: every
// surface carries its own colours, clip rectangle and update region.
#pragma once

#include <cstdint>

typedef uint32_t COLORREF;  // 0x00BBGGRR, as the engines use it
typedef uint32_t RasterPixel;  // 0xAARRGGBB, as the surface and QImage::Format_ARGB32 store it

// Rectangles with exclusive right and bottom edges.
struct RasterRect {
    int left, top, right, bottom;
};

// The update region: only its rectangle count and bounding box are ever read.
struct RasterRegion {
    int count;
    RasterRect bbox;
};

struct RasterSurface {
    RasterPixel* pixels;  // row-major, stride = width * 4 bytes: a QImage can wrap it without copying
    int width, height;
    int stride;           // bytes per row
    COLORREF fgColor, bgColor;
    RasterPixel fg, bg;   // the same colours as pixels
    RasterRect clip;      // drawing is limited to this rectangle (initially the whole surface)
    bool useBackground;   // text fills its cells with bg when set (off by default)
    RasterRegion update;
};

// Largest width or height accepted for a surface.
constexpr int RASTER_MAX_DIMENSION = 16384;

// Trace mask of this layer: fonts that cannot be opened, font encoding files
// with errors, PNG files that cannot be written.
enum : unsigned { TRACE_RASTER = 0x80 };
// Largest pixel height or width accepted for a font.
constexpr int RASTER_MAX_FONT_SIZE = 1024;

RasterPixel raster_pixel(COLORREF c);  // 0x00BBGGRR -> 0xFFRRGGBB

// A new surface filled with opaque black, or null for sizes outside
// 1..RASTER_MAX_DIMENSION or when memory ran out.
RasterSurface* raster_open(int width, int height);
void raster_close(RasterSurface* s);

void raster_set_fg(RasterSurface* s, COLORREF c);
void raster_set_bg(RasterSurface* s, COLORREF c);
void raster_set_use_background(RasterSurface* s, bool on);
void raster_set_clip(RasterSurface* s, const RasterRect* r);  // null: the whole surface

// Update region: rectangles changed since the last paint.
void raster_update_add(RasterSurface* s, int x, int y, int w, int h);  // clipped to the surface
void raster_update_clear(RasterSurface* s);

// Every drawing operation below is clipped and adds the rectangle it touched
// to the update region, as a screen driver's update hook would.

// A line in the foreground colour from (x1, y1) to (x2, y2), end point included.
void raster_line(RasterSurface* s, int x1, int y1, int x2, int y2);
// Fill (x, y, w, h) with the foreground colour.
void raster_fill_rect(RasterSurface* s, int x, int y, int w, int h);

enum RasterRop {
    RASTER_ROP_COPY = 0,
    RASTER_ROP_INVERT = 9,  // destination = inverted source colour, alpha kept at 0xFF
};
// Blit (sx, sy, w, h) of the surface onto (dx, dy) of the same surface; the
// areas may overlap. Source and destination are clipped consistently.
void raster_blit(RasterSurface* s, int dx, int dy, int sx, int sy, int w, int h, RasterRop rop);

// ---- Fonts ----------------------------------------------------------------

struct RasterFont;

// Attribute flags set at creation time.
enum : int {
    RASTER_FONT_ANTIALIAS = 2,
    RASTER_FONT_BOLD = 8,       // synthetic bold when the face has no bold of its own
    RASTER_FONT_CMAP0 = 32,     // use character map 0 of the font file
    RASTER_FONT_CMAP1 = 64,     // use character map 1 (symbol fonts)
};
// Capability flags.
enum : int {
    RASTER_CAP_SCALE_HEIGHT = 0x2000,
    RASTER_CAP_SCALE_WIDTH = 0x4000,
};
// Text flags: bits 0-3 give the encoding of the text passed in.
enum : int {
    RASTER_TEXT_8BIT = 0,
    RASTER_TEXT_16BIT = 2,
    RASTER_TEXT_ENCODING_MASK = 0x0F,
    RASTER_TEXT_BASELINE = 0x2000000,  // y is the baseline, not the top of the cell
};

// Opens a font file (TrueType/OpenType, Type 1, PCF, .pcf.gz, BDF, or a
// font encoding file, see fontfile.h) for a cell of height x width pixels.
// Scalable faces are sized (in fractions of a pixel) so that the line
// height, ascent + descent as raster_font_info reports it, is exactly
// `height` (where no size gives that line, the tallest below it; a height
// below the face's smallest line gets that line), and, for width > 0, so
// that the cell advance (the space of a monospace face, "$" of a
// proportional one) is exactly `width`: the glyphs then take the cell's
// shape, narrower or wider than the design. Width 0: the design's width for
// that height. In an encoding file the first font is sized so; its
// fallbacks and bold font take the largest size whose ascent and descent
// fit in the first font's, so their glyphs sit in its cells on its baseline
// (for width > 0 they take the same cell advance). Bitmap faces take the
// strike whose height is nearest `height` and ignore the width. Null when
// the file cannot be used.
RasterFont* raster_font_create(const char* path, int height, int width);
void raster_font_set_attributes(RasterFont* f, int flags);
void raster_font_destroy(RasterFont* f);
int raster_font_encoding(const RasterFont* f);  // RASTER_TEXT_8BIT or RASTER_TEXT_16BIT
int raster_font_capabilities(const RasterFont* f);

struct RasterFontInfo {
    int height;     // line height in pixels (ascent + descent)
    int baseline;   // ascent: baseline offset from the top
    int maxWidth;   // widest advance
    bool fixed;     // every glyph has the same advance
};
void raster_font_info(const RasterFont* f, RasterFontInfo* info);

// Measures text: width = sum of advances, height = the font's line height,
// baseline = its ascent. All 0 for a null font or count <= 0.
void raster_text_size(RasterFont* f, const void* text, int count, int flags, int* width, int* height, int* baseline);

// Draws text in the surface's foreground colour (filling the cells with the
// background colour only when useBackground is set), clipped, and adds the
// touched rectangle to the update region. Glyphs come from the font's cache.
void raster_draw_text(RasterSurface* s, RasterFont* f, int x, int y, const void* text, int count, int flags);

// Draws a run of terminal cells: byte i of `text` is one character in the
// cell from x + i * cellWidth, cellWidth wide, between box.top and
// box.bottom, its glyph on `baseline` at the cell's left edge and clipped
// to the cell (and to its advance and line, as raster_draw_text clips one
// character), so no glyph marks a neighbouring cell. With `background`
// each cell is first filled with that pixel: the same pixels as filling
// the box and then drawing each character alone. Clipped to `box` and the
// clip; the box is added to the update region.
void raster_draw_cells(RasterSurface* s, RasterFont* f, int x, int baseline, const unsigned char* text, int count,
                       int cellWidth, const RasterRect& box, const RasterPixel* background);

// Writes the surface as an RGBA PNG (for tests, kestrel-replay and
// screenshots). 0 on success, -1 on failure.
int raster_write_png(const RasterSurface* s, const char* path);
