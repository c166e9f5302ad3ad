// Shared fixtures of the graphics layer's tests: temporary font
// directories, headless windows and font handles.
#pragma once

#include <string>

#include "pgl.h"
#include "pglheadless.h"

constexpr const char* kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A private temporary directory, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `text` to name (in the directory) and returns the full path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// A headless window with its device context; closed on destruction.
struct Window {
    explicit Window(int w = 200, int h = 100);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    pgl_t* pgl;
    PGL_HWND hwnd;
    PGL_HDC hdc;
    RasterPixel pixel(int x, int y) const { return pglheadless_pixel(pgl, x, y); }
    int count(int x, int y, int w, int h, RasterPixel p) const { return pglheadless_count(pgl, x, y, w, h, p); }
    // Fills the whole surface with one colour and forgets the update region.
    void clear(COLORREF colour);
};

// A logical font and the font handle made from it (null when it failed).
PGL_LOGFONT logfont(const char* face, int height, int width, int weight = 400, int charset = 0);
PGL_HFONT makefont(const char* face, int height, int width, int weight = 400, int charset = 0);

// The surface pixel of a COLORREF.
inline RasterPixel pix(COLORREF c) { return raster_pixel(c); }
