/*
 * Implements the test fixtures. TempDir makes a private directory under /tmp with mkdtemp and
 * removes it recursively on destruction. Window opens a headless pgl window, takes its DC and
 * closes the window when destroyed. logfont and makefont fill a PGL_LOGFONT and turn it into a
 * font handle.
 */
#include "pgl_testutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

TempDir::TempDir()
{
    char tmpl[] = "/tmp/pgltest-XXXXXX";
    const char* p = mkdtemp(tmpl);
    // If mkdtemp fails, the path names a directory that does not exist, so later writes fail in
    // fopen.
    path_ = p ? p : "/nonexistent";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    std::string p = file(name);
    // If the file cannot be opened, nothing is written, but the path is still returned.
    if (FILE* f = fopen(p.c_str(), "w")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return p;
}

Window::Window(int w, int h)
{
    pgl = pglheadless_open(w, h);
    // When opening fails, pgl and hwnd are null and hdc comes from PGL_GetDC(nullptr).
    hwnd = pgl ? pgl->hwnd : nullptr;
    hdc = PGL_GetDC(hwnd);
}

Window::~Window() { pglheadless_close(pgl); }

void Window::clear(COLORREF colour)
{
    winsetfgcolor(pgl, colour);
    winfillrect(pgl, 0, 0, pgl->psd->width, pgl->psd->height);
    // Clearing the update region and the stats means tests see only what they draw afterwards.
    raster_update_clear(pgl->psd);
    pglheadless_resetstats(pgl);
}

PGL_LOGFONT logfont(const char* face, int height, int width, int weight, int charset)
{
    PGL_LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfCharSet = static_cast<uint8_t>(charset);
    // snprintf cuts a long face name to fit the buffer and always terminates it.
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return lf;
}

PGL_HFONT makefont(const char* face, int height, int width, int weight, int charset)
{
    PGL_LOGFONT lf = logfont(face, height, width, weight, charset);
    return PGL_CreateFontIndirect(&lf);
}
