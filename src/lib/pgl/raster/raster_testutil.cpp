/*
 * Helper bodies for the raster tests: a fixture path builder, and pixel queries that read the
 * surface's row-major pixel array at y * width + x. The counting helpers clip the rectangle to the
 * surface first, so a rectangle hanging over the edges counts only its visible part.
 */
#include "raster_testutil.h"

#include "paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::string testdata(const char* name)
{
    std::string root = kestrel_dev_root();
    // An empty root falls back to the current directory.
    return (root.empty() ? std::string(".") : root) + "/src/lib/pgl/raster/testdata/" + name;
}

bool file_exists(const char* path)
{
    struct stat sb;
    return stat(path, &sb) == 0;
}

RasterRect whole(const RasterSurface* s)
{
    return RasterRect{0, 0, s->width, s->height};
}

RasterPixel pixel(const RasterSurface* s, int x, int y)
{
    return s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
}

int count_pixels(const RasterSurface* s, const RasterRect& r, RasterPixel p)
{
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(s->height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(s->width, r.right); ++x)
            n += pixel(s, x, y) == p;
    return n;
}

int count_other(const RasterSurface* s, const RasterRect& r, RasterPixel p)
{
    // Uses the same clipping as count_pixels, so the area matches the pixels visited; for example,
    // r = {-2, 0, 3, 1} on a surface 5 wide and 1 high gives w = 3 and h = 1.
    int w = std::max(0, std::min(s->width, r.right) - std::max(0, r.left));
    int h = std::max(0, std::min(s->height, r.bottom) - std::max(0, r.top));
    return w * h - count_pixels(s, r, p);
}

RasterRect ink_box(const RasterSurface* s, RasterPixel p)
{
    // Starts inverted, so the first differing pixel sets every edge; right and bottom end up
    // exclusive through x + 1 and y + 1.
    RasterRect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (pixel(s, x, y) != p) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            }
    return b.left == INT_MAX ? RasterRect{0, 0, 0, 0} : b;
}

void clear_to(RasterSurface* s, RasterPixel p)
{
    std::fill(s->pixels, s->pixels + size_t(s->width) * size_t(s->height), p);
}
