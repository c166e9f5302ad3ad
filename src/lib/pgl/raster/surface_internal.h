// Helpers shared by the primitives and the text renderer.
#pragma once

#include "raster.h"

#include <cstdint>

// The rectangle (x, y, w, h), computed in 64 bits, cut down to `limit`; an
// empty result is {0, 0, 0, 0}.
RasterRect raster_clip_xywh(int64_t x, int64_t y, int64_t w, int64_t h, const RasterRect& limit);
// Fills a rectangle that already lies inside the surface.
void raster_fill_clipped(RasterSurface* s, const RasterRect& r, RasterPixel p);
