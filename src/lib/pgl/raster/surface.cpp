// Memory surfaces and the drawing primitives over them.
//
// Coordinates from callers are untrusted: everything is computed in 64 bits
// and clipped before a pixel is addressed, so huge or negative values only
// ever draw less.
#include "raster.h"
#include "surface_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

RasterRect surface_bounds(const RasterSurface* s)
{
    return RasterRect{0, 0, s->width, s->height};
}

RasterRect intersect(const RasterRect& a, const RasterRect& b)
{
    RasterRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RasterRect{0, 0, 0, 0};
    return r;
}

// A rectangle given as 64-bit position and size, cut down to `limit`.
RasterRect clip_xywh(int64_t x, int64_t y, int64_t w, int64_t h, const RasterRect& limit)
{
    if (w <= 0 || h <= 0)
        return RasterRect{0, 0, 0, 0};
    int64_t l = std::max<int64_t>(x, limit.left);
    int64_t t = std::max<int64_t>(y, limit.top);
    int64_t r = std::min<int64_t>(x + w, limit.right);
    int64_t b = std::min<int64_t>(y + h, limit.bottom);
    if (r <= l || b <= t)
        return RasterRect{0, 0, 0, 0};
    return RasterRect{int(l), int(t), int(r), int(b)};
}

inline RasterPixel* pixel_at(RasterSurface* s, int x, int y)
{
    return s->pixels + size_t(y) * size_t(s->width) + size_t(x);
}

// Row fills are the bulk of a screen update (every run of cells clears its
// background first): four pixels per store, sixteen per step.
typedef uint32_t V4u32 __attribute__((vector_size(16)));

void fill_span(RasterSurface* s, int x0, int x1, int y, RasterPixel p)
{
    RasterPixel* d = pixel_at(s, x0, y);
    int n = x1 - x0, i = 0;
    const V4u32 p4 = {p, p, p, p};
    for (; i + 16 <= n; i += 16) {
        std::memcpy(d + i, &p4, sizeof p4);
        std::memcpy(d + i + 4, &p4, sizeof p4);
        std::memcpy(d + i + 8, &p4, sizeof p4);
        std::memcpy(d + i + 12, &p4, sizeof p4);
    }
    for (; i + 4 <= n; i += 4)
        std::memcpy(d + i, &p4, sizeof p4);
    for (; i < n; ++i)
        d[i] = p;
}

void line_horizontal(RasterSurface* s, int64_t x1, int64_t x2, int64_t y)
{
    if (x1 > x2)
        std::swap(x1, x2);
    RasterRect r = clip_xywh(x1, y, x2 - x1 + 1, 1, s->clip);
    if (r.right == r.left)
        return;
    fill_span(s, r.left, r.right, r.top, s->fg);
    raster_update_add(s, r.left, r.top, r.right - r.left, 1);
}

void line_vertical(RasterSurface* s, int64_t x, int64_t y1, int64_t y2)
{
    if (y1 > y2)
        std::swap(y1, y2);
    RasterRect r = clip_xywh(x, y1, 1, y2 - y1 + 1, s->clip);
    if (r.right == r.left)
        return;
    for (int y = r.top; y < r.bottom; ++y)
        *pixel_at(s, r.left, y) = s->fg;
    raster_update_add(s, r.left, r.top, 1, r.bottom - r.top);
}

// One coordinate pair of a line, named by axis role: the major axis
// advances one pixel per step, the minor axis by the rounded slope.
struct LineAxes {
    int64_t major0, minor0;  // start point
    int64_t dmajor, dminor;  // dmajor > 0, dminor >= 0
    int minorStep;           // +1 or -1
    bool xMajor;
    int64_t clipMajorLo, clipMajorHi, clipMinorLo, clipMinorHi;  // inclusive
};

// The pixel of step i is minor0 + minorStep * round(i * dminor / dmajor),
// halves rounding away from the start. Lines are always walked from the end
// with the smaller major coordinate, so a line and its reverse cover the
// same pixels.
void line_general(RasterSurface* s, const LineAxes& a)
{
    int64_t first = std::max<int64_t>(0, a.clipMajorLo - a.major0);
    int64_t last = std::min<int64_t>(a.dmajor, a.clipMajorHi - a.major0);
    if (first > last)
        return;
    // Bresenham's error term at step `first`, found directly so a line that
    // starts far outside the surface costs nothing to skip.
    unsigned __int128 num = (unsigned __int128)(2 * first) * uint64_t(a.dminor) + uint64_t(a.dmajor);
    uint64_t twoMajor = 2 * uint64_t(a.dmajor);
    int64_t offset = int64_t(num / twoMajor);
    int64_t rem = int64_t(num % twoMajor);
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int64_t i = first; i <= last; ++i) {
        int64_t minor = a.minor0 + a.minorStep * offset;
        if (minor >= a.clipMinorLo && minor <= a.clipMinorHi) {
            int x = int(a.xMajor ? a.major0 + i : minor);
            int y = int(a.xMajor ? minor : a.major0 + i);
            *pixel_at(s, x, y) = s->fg;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        } else if ((a.minorStep > 0 && minor > a.clipMinorHi) || (a.minorStep < 0 && minor < a.clipMinorLo)) {
            break;  // the line has left the clip rectangle for good
        }
        rem += 2 * a.dminor;
        if (rem >= int64_t(twoMajor)) {
            rem -= int64_t(twoMajor);
            ++offset;
        }
    }
    if (minX <= maxX)
        raster_update_add(s, minX, minY, maxX - minX + 1, maxY - minY + 1);
}

}  // namespace

RasterRect raster_clip_xywh(int64_t x, int64_t y, int64_t w, int64_t h, const RasterRect& limit)
{
    return clip_xywh(x, y, w, h, limit);
}

void raster_fill_clipped(RasterSurface* s, const RasterRect& r, RasterPixel p)
{
    for (int y = r.top; y < r.bottom; ++y)
        fill_span(s, r.left, r.right, y, p);
}

RasterPixel raster_pixel(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

RasterSurface* raster_open(int width, int height)
{
    if (width < 1 || height < 1 || width > RASTER_MAX_DIMENSION || height > RASTER_MAX_DIMENSION)
        return nullptr;
    auto* s = static_cast<RasterSurface*>(std::calloc(1, sizeof(RasterSurface)));
    if (!s)
        return nullptr;
    size_t n = size_t(width) * size_t(height);
    s->pixels = static_cast<RasterPixel*>(std::malloc(n * sizeof(RasterPixel)));
    if (!s->pixels) {
        std::free(s);
        return nullptr;
    }
    std::fill(s->pixels, s->pixels + n, 0xFF000000u);
    s->width = width;
    s->height = height;
    s->stride = width * 4;
    raster_set_fg(s, 0x00FFFFFF);
    raster_set_bg(s, 0x00000000);
    s->clip = surface_bounds(s);
    s->useBackground = false;
    raster_update_clear(s);
    return s;
}

void raster_close(RasterSurface* s)
{
    if (!s)
        return;
    std::free(s->pixels);
    std::free(s);
}

void raster_set_fg(RasterSurface* s, COLORREF c)
{
    if (!s)
        return;
    s->fgColor = c;
    s->fg = raster_pixel(c);
}

void raster_set_bg(RasterSurface* s, COLORREF c)
{
    if (!s)
        return;
    s->bgColor = c;
    s->bg = raster_pixel(c);
}

void raster_set_use_background(RasterSurface* s, bool on)
{
    if (!s)
        return;
    s->useBackground = on;
}

void raster_set_clip(RasterSurface* s, const RasterRect* r)
{
    if (!s)
        return;
    s->clip = r ? intersect(*r, surface_bounds(s)) : surface_bounds(s);
}

void raster_update_add(RasterSurface* s, int x, int y, int w, int h)
{
    if (!s)
        return;
    RasterRect r = clip_xywh(x, y, w, h, surface_bounds(s));
    if (r.right == r.left)
        return;
    RasterRegion& u = s->update;
    if (u.count == 0) {
        u.bbox = r;
    } else {
        u.bbox.left = std::min(u.bbox.left, r.left);
        u.bbox.top = std::min(u.bbox.top, r.top);
        u.bbox.right = std::max(u.bbox.right, r.right);
        u.bbox.bottom = std::max(u.bbox.bottom, r.bottom);
    }
    if (u.count < INT_MAX)
        ++u.count;
}

void raster_update_clear(RasterSurface* s)
{
    if (!s)
        return;
    s->update.count = 0;
    s->update.bbox = RasterRect{0, 0, 0, 0};
}

void raster_line(RasterSurface* s, int x1, int y1, int x2, int y2)
{
    if (!s || s->clip.right == s->clip.left)
        return;
    if (y1 == y2)
        return line_horizontal(s, x1, x2, y1);
    if (x1 == x2)
        return line_vertical(s, x1, y1, y2);
    int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
    LineAxes a{};
    a.xMajor = dx >= dy;
    int64_t ma1 = a.xMajor ? x1 : y1, mi1 = a.xMajor ? y1 : x1;
    int64_t ma2 = a.xMajor ? x2 : y2, mi2 = a.xMajor ? y2 : x2;
    if (ma1 > ma2)
        std::swap(ma1, ma2), std::swap(mi1, mi2);
    a.major0 = ma1;
    a.minor0 = mi1;
    a.dmajor = ma2 - ma1;
    a.dminor = std::llabs(mi2 - mi1);
    a.minorStep = mi2 >= mi1 ? 1 : -1;
    const RasterRect& c = s->clip;
    a.clipMajorLo = a.xMajor ? c.left : c.top;
    a.clipMajorHi = (a.xMajor ? c.right : c.bottom) - 1;
    a.clipMinorLo = a.xMajor ? c.top : c.left;
    a.clipMinorHi = (a.xMajor ? c.bottom : c.right) - 1;
    line_general(s, a);
}

void raster_fill_rect(RasterSurface* s, int x, int y, int w, int h)
{
    if (!s)
        return;
    RasterRect r = clip_xywh(x, y, w, h, s->clip);
    if (r.right == r.left)
        return;
    raster_fill_clipped(s, r, s->fg);
    raster_update_add(s, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

namespace {

// Inverting keeps the pixel opaque: the image is shown as ARGB32 and a
// translucent pixel would let the widget's background through.
inline RasterPixel invert(RasterPixel p)
{
    return ~p | 0xFF000000u;
}

void invert_row(RasterPixel* dst, const RasterPixel* src, int n)
{
    if (dst > src && dst < src + n) {  // overlapping move to the right: walk backwards
        for (int i = n - 1; i >= 0; --i)
            dst[i] = invert(src[i]);
    } else {
        for (int i = 0; i < n; ++i)
            dst[i] = invert(src[i]);
    }
}

}  // namespace

void raster_blit(RasterSurface* s, int dx, int dy, int sx, int sy, int w, int h, RasterRop rop)
{
    if (!s || w <= 0 || h <= 0 || (rop != RASTER_ROP_COPY && rop != RASTER_ROP_INVERT))
        return;
    // The source must lie on the surface; what is cut from it is cut from
    // the destination too, and the destination is then cut to the clip.
    int64_t shiftX = int64_t(dx) - sx, shiftY = int64_t(dy) - sy;
    RasterRect src = clip_xywh(sx, sy, w, h, surface_bounds(s));
    if (src.right == src.left)
        return;
    RasterRect dst = clip_xywh(src.left + shiftX, src.top + shiftY, src.right - src.left, src.bottom - src.top, s->clip);
    if (dst.right == dst.left)
        return;
    int fromX = int(dst.left - shiftX), fromY = int(dst.top - shiftY);
    int n = dst.right - dst.left, rows = dst.bottom - dst.top;
    // Moving down copies the bottom row first so no source row is
    // overwritten before it was read.
    bool upward = dst.top > fromY;
    for (int k = 0; k < rows; ++k) {
        int r = upward ? rows - 1 - k : k;
        RasterPixel* to = pixel_at(s, dst.left, dst.top + r);
        const RasterPixel* from = pixel_at(s, fromX, fromY + r);
        if (rop == RASTER_ROP_COPY)
            std::memmove(to, from, size_t(n) * sizeof(RasterPixel));
        else
            invert_row(to, from, n);
    }
    raster_update_add(s, dst.left, dst.top, n, rows);
}
