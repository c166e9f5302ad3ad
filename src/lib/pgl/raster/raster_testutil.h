// Helpers shared by the raster tests: fixture paths and pixel counting.
#pragma once

#include "raster.h"

#include <memory>
#include <string>

constexpr const char* DEJAVU_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* DEJAVU_MONO_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr const char* UNIFONT = "/usr/share/fonts/opentype/unifont/unifont.otf";
constexpr const char* PCF_6X13 = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
constexpr const char* PCF_6X13_LATIN2 = "/usr/share/fonts/X11/misc/6x13-ISO8859-2.pcf.gz";

// $RDROOT/src/lib/pgl/raster/testdata/<name>.
std::string testdata(const char* name);
bool file_exists(const char* path);

// Pixels of `s` inside `r` (clipped to the surface) equal to / different from `p`.
int count_pixels(const RasterSurface* s, const RasterRect& r, RasterPixel p);
int count_other(const RasterSurface* s, const RasterRect& r, RasterPixel p);
RasterRect whole(const RasterSurface* s);
RasterPixel pixel(const RasterSurface* s, int x, int y);
// Bounding box of the pixels that differ from `p` ({0,0,0,0} when none).
RasterRect ink_box(const RasterSurface* s, RasterPixel p);
// Every pixel of `s` set to `p`.
void clear_to(RasterSurface* s, RasterPixel p);

// Owning handles for surfaces and fonts in tests.
struct SurfaceDeleter {
    void operator()(RasterSurface* s) const { raster_close(s); }
};
struct FontDeleter {
    void operator()(RasterFont* f) const { raster_font_destroy(f); }
};
using Surface = std::unique_ptr<RasterSurface, SurfaceDeleter>;
using Font = std::unique_ptr<RasterFont, FontDeleter>;
