// Drawing over the raster engine: colours, lines, fills, inversion,
// scrolling and text. Every entry point makes its context current first and
// ends by asking the host to repaint what it changed.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "pgl.h"
#include "pglint.h"
#include "trace.h"

namespace {

// Converts an origin and size into a PGL_RECT whose fields run top, left, bottom, right, with
// bottom and right one past the last pixel. For example, x 2, y 3, w 4, h 5 gives top 3, left 2,
// bottom 8, right 6.
PGL_RECT rectOf(int x, int y, int w, int h)
{
    return PGL_RECT{y, x, y + h, x + w};
}

// Text in the encoding a font wants: 16-bit characters keep their low byte
// for an 8-bit font, 8-bit characters are zero-extended for a 16-bit font.
struct EncodedText {
    // Points at the caller's text when no conversion is needed, and otherwise into bytes or chars,
    // so the struct must outlive the raster call that reads it.
    const void* data;
    // The caller's flags with the encoding bits replaced by the font's encoding.
    int flags;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> chars;
};

// Fills out so that out->data and out->flags can go to the raster engine as they are. The
// character count never changes, only the width of each element. A 16-bit value 0x0141 becomes the
// byte 0x41 for an 8-bit font, and the byte 0x41 becomes 0x0041 for a 16-bit font.
void encodeFor(RasterFont* font, const void* text, int count, int flags, EncodedText* out)
{
    // Any encoding in the caller's flags other than 16-bit is read as 8-bit.
    int have = (flags & RASTER_TEXT_ENCODING_MASK) == RASTER_TEXT_16BIT ? RASTER_TEXT_16BIT : RASTER_TEXT_8BIT;
    int want = raster_font_encoding(font);
    out->data = text;
    out->flags = (flags & ~RASTER_TEXT_ENCODING_MASK) | want;
    if (have == want)
        return;
    if (want == RASTER_TEXT_8BIT) {
        const uint16_t* in = static_cast<const uint16_t*>(text);
        out->bytes.assign(in, in + count);  // keeps the low byte
        out->data = out->bytes.data();
    } else {
        const uint8_t* in = static_cast<const uint8_t*>(text);
        out->chars.assign(in, in + count);
        out->data = out->chars.data();
    }
}

// Writes a printable preview of the text to the trace, but only when the text trace bit is set.
// Values outside 32..126 show as '.', and at most 512 characters are shown, whatever count is.
void traceText(int x, int y, const void* text, int count, int flags)
{
    if (!(TE_Trace_Mask() & PGL_TRACE_TEXT))
        return;
    bool wide = (flags & RASTER_TEXT_ENCODING_MASK) == RASTER_TEXT_16BIT;
    std::string s;
    for (int i = 0; i < count && i < 512; ++i) {
        unsigned c = wide ? static_cast<const uint16_t*>(text)[i] : static_cast<const uint8_t*>(text)[i];
        s += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
    }
    TE_Trace(PGL_TRACE_TEXT, "%s: %d %d [%s] %d 0x%08x\n", "font_drawtext", x, y, s.c_str(), count,
             static_cast<unsigned>(flags));
}

} // namespace

// ---- Colours -------------------------------------------------------------------

uint64_t winsetfgcolor(pgl_t* pgl, COLORVAL colour)
{
    // Without a context nothing changes and 0 is returned.
    if (!pgl)
        return 0;
    COLORVAL old = pgl->fgcolor;
    // The surface gets the colour with its top byte forced on, while pgl->fgcolor keeps the
    // caller's value. The field is updated even when there is no surface.
    if (RasterSurface* s = pgl_surface(pgl))
        raster_set_fg(s, colour | 0xFF000000u);
    pgl->fgcolor = colour;
    // The old colour goes in the low 32 bits and the new one in the high 32. Going from 0x111111
    // to 0x222222 returns 0x0000222200111111.
    return static_cast<uint64_t>(old) | (static_cast<uint64_t>(colour) << 32);
}

COLORVAL winsetbgcolor(pgl_t* pgl, COLORVAL colour)
{
    if (!pgl)
        return 0;
    COLORVAL old = pgl->bgcolor;
    RasterSurface* s = pgl_surface(pgl);
    // An unchanged colour skips the surface call. The previous colour is returned either way, so
    // setting the same value twice returns that value.
    if (colour != pgl->bgcolor) {
        if (s)
            raster_set_bg(s, colour | 0xFF000000u);
        pgl->bgcolor = colour;
    }
    return old;
}

// ---- Lines, fills, inversion, scrolling -------------------------------------------

void windrawline(pgl_t* pgl, int x1, int y1, int x2, int y2)
{
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    raster_line(s, x1, y1, x2, y2);
    // The end point is drawn, so it belongs to the repainted area; this also
    // keeps a horizontal or vertical line from being an empty rectangle.
    PGL_RECT r{std::min(y1, y2), std::min(x1, x2), std::max(y1, y2) + 1, std::max(x1, x2) + 1};
    // For example, a line from (5,50) to (15,50) marks top 50, left 5, bottom 51, right 16.
    winsetrepaint(pgl, &r);
}

void winfillrect(pgl_t* pgl, int x, int y, int w, int h)
{
    // A negative origin draws nothing and asks for no repaint.
    if (x < 0 || y < 0)
        return;
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    raster_fill_rect(s, x, y, w, h);
    // A zero or negative size still reaches the raster call but adds no repaint area.
    if (w > 0 && h > 0) {
        PGL_RECT r = rectOf(x, y, w, h);
        winsetrepaint(pgl, &r);
    }
}

// Inverts the rectangle in place by blitting it onto itself with the invert operation, then asks
// for a repaint of the whole surface. A zero width or height does nothing.
void winpatblt(pgl_t* pgl, int x, int y, int w, int h)
{
    if (w == 0 || h == 0)
        return;
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    // A negative size counts back from the origin: x 10 with w -4 becomes x 6, w 4, covering
    // columns 6 to 9. INT_MIN cannot be negated, so it stays negative and the check below drops
    // the call.
    if (w < 0 && w != INT_MIN) {
        x += w;
        w = -w;
    }
    if (h < 0 && h != INT_MIN) {
        y += h;
        h = -h;
    }
    if (w < 0 || h < 0)
        return;
    raster_blit(s, x, y, x, y, w, h, RASTER_ROP_INVERT);
    winsetrepaint(pgl, nullptr);
}

// Moves a block vertically (and horizontally) within the surface; the strip
// it uncovers keeps its old pixels for the caller to clear.
void winscroll(pgl_t* pgl, int dx, int dy, int srcx, int srcy, int srcw, int srch)
{
    RasterSurface* s = pgl_surface(pgl);
    if (!s)
        return;
    // a and c are how far the source start moves in when dx or dy is negative, and h is the rows
    // left after |dy|. For srcy 20, srch 40, dy -5 this gives c 5, h 35, sy 25, ty 20, so rows
    // 25..59 land on 20..54.
    long long a = dx < 0 ? -static_cast<long long>(dx) : 0;
    long long c = dy < 0 ? -static_cast<long long>(dy) : 0;
    long long h = static_cast<long long>(srch) - std::llabs(static_cast<long long>(dy));
    long long sx = srcx + a, sy = srcy + c;
    long long tx = sx + dx, ty = sy + dy;
    // The sums are done in long long and cast to int only when each lies within half the int
    // range. Otherwise nothing is copied, and the same happens when |dy| is at least srch.
    auto fits = [](long long v) { return v > INT_MIN / 2 && v < INT_MAX / 2; };
    if (h > 0 && srcw > 0 && fits(sx) && fits(sy) && fits(tx) && fits(ty))
        raster_blit(s, static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(sx), static_cast<int>(sy),
                    srcw, static_cast<int>(h), RASTER_ROP_COPY);
    // The whole surface is marked for repaint even when nothing was copied.
    winsetrepaint(pgl, nullptr);
}

// ---- Fonts ---------------------------------------------------------------------------

RasterFont* wincreatefont(pgl_t* pgl, const char* face, int height, int width, int flags)
{
    return font_createfont(pgl, face, height, width, flags);
}

void winunloadfont(pgl_t* pgl, RasterFont* font) { font_unloadfont(pgl, font); }

RasterFont* winsetfont(pgl_t* pgl, RasterFont* font)
{
    if (!pgl)
        return nullptr;
    // Returns the previous font without destroying it.
    pgl_contextswap(pgl);
    RasterFont* old = pgl->font;
    pgl->font = font;
    return old;
}

void windrawtext(pgl_t* pgl, int x, int y, const void* text, int count, int flags)
{
    font_drawtext(pgl, x, y, text, count, flags);
}

void wingettextsize(pgl_t* pgl, const void* text, int count, int flags, int* width, int* height, int* baseline)
{
    font_gettextsize(pgl, text, count, flags, width, height, baseline);
}

void wingetfontinfo(pgl_t* pgl, RasterFontInfo* info) { font_getfontinfo(pgl, info); }

char** winenumfonts(pgl_t*, const char* pattern, int maxnames, int* count)
{
    return font_enumfonts(pattern, maxnames, count);
}

void winfreefontnames(char** list) { font_freefontnames(list); }

void font_unloadfont(pgl_t* pgl, RasterFont* font)
{
    if (!font)
        return;
    // A window must not keep drawing with a font that no longer exists.
    if (pgl && pgl->font == font)
        pgl->font = nullptr;
    // The font is destroyed whether or not pgl is given and whether or not it uses the font.
    raster_font_destroy(font);
}

// Traces, draws, then measures the same encoded text, so that exactly the drawn box is marked for
// repaint.
void font_drawtext(pgl_t* pgl, int x, int y, const void* text, int count, int flags)
{
    traceText(x, y, text, count, flags);
    RasterSurface* s = pgl_surface(pgl);
    // Without a surface, a selected font, text or a positive count, nothing is drawn and no
    // repaint is asked for.
    if (!s || !pgl->font || !text || count <= 0)
        return;
    EncodedText t;
    encodeFor(pgl->font, text, count, flags, &t);
    TE_Trace(PGL_TRACE_TEXT, "font_drawtext: using font 0x%x %d %d\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pgl->font)), x, y);
    raster_draw_text(s, pgl->font, x, y, t.data, count, t.flags);
    int w = 0, h = 0, b = 0;
    raster_text_size(pgl->font, t.data, count, t.flags, &w, &h, &b);
    // With RASTER_TEXT_BASELINE, y is the baseline, so the box starts baseline pixels higher: y 30
    // with a baseline of 12 gives top 18.
    int top = (flags & RASTER_TEXT_BASELINE) ? y - b : y;
    PGL_RECT r = rectOf(x, top, w, h);
    winsetrepaint(pgl, &r);
}

// Each output pointer may be null. Each one given is written, and gets 0 when there is no context,
// no font, no text or no positive count.
void font_gettextsize(pgl_t* pgl, const void* text, int count, int flags, int* width, int* height, int* baseline)
{
    int w = 0, h = 0, b = 0;
    if (pgl) {
        pgl_contextswap(pgl);
        if (pgl->font && text && count > 0) {
            EncodedText t;
            encodeFor(pgl->font, text, count, flags, &t);
            raster_text_size(pgl->font, t.data, count, t.flags, &w, &h, &b);
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    if (baseline) *baseline = b;
}

void font_getfontinfo(pgl_t* pgl, RasterFontInfo* info)
{
    if (!info)
        return;
    if (pgl)
        pgl_contextswap(pgl);
    // Without a font only maxWidth is cleared; the other fields of info keep what the caller put
    // there.
    if (pgl && pgl->font)
        raster_font_info(pgl->font, info);
    else
        info->maxWidth = 0;
}
