/*
 * Tests raster_write_png by reading the file back with a small zlib-based reader and comparing the
 * decoded pixels with the surface. The reader checks the signature and every chunk's CRC, joins
 * the IDAT data and inflates it in one call. One test covers a path that cannot be written and one
 * that is a symbolic link. A last test draws mixed text through several fonts and writes the
 * picture to RASTER_SAMPLE_PNG. That file is not removed afterwards.
 */
#include "raster.h"
#include "raster_testutil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


// Reads a big-endian 32-bit value, the byte order of PNG lengths, sizes and CRCs.
uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A minimal reader for what raster_write_png produces: checks the
// signature, every chunk's CRC, and returns the pixels as ARGB.
bool read_png(const std::string& path, int* w, int* h, std::vector<RasterPixel>* out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || std::memcmp(f.data(), sig, 8) != 0)
        return false;
    std::vector<uint8_t> idat;
    bool end = false;
    // A chunk needs at least 12 bytes besides its data: length, type and CRC.
    for (size_t pos = 8; pos + 12 <= f.size() && !end;) {
        uint32_t len = be32(&f[pos]);
        if (pos + 12 + len > f.size())
            return false;
        const uint8_t* type = &f[pos + 4];
        const uint8_t* data = &f[pos + 8];
        // The CRC covers type and data and is stored right after the data.
        if (crc32(crc32(0, type, 4), data, len) != be32(data + len))
            return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            *w = int(be32(data));
            *h = int(be32(data + 4));
            // Accepts only 8 bits per channel with colour type 6, the RGBA form the writer
            // produces.
            if (data[8] != 8 || data[9] != 6)
                return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The writer spreads one deflate stream over IDAT chunks of up to 64 KiB each, so
            // their data is joined before inflating.
            idat.insert(idat.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Chunk types other than IHDR, IDAT and IEND are skipped; reading stops at IEND.
            end = true;
        }
        pos += 12 + len;
    }
    if (!end)
        return false;
    // Each row is a filter byte and 4 bytes per pixel: 257 pixels give 1 + 1028 = 1029 bytes.
    size_t rowBytes = 1 + size_t(*w) * 4;
    std::vector<uint8_t> raw(rowBytes * size_t(*h));
    uLongf rawLen = uLongf(raw.size());
    // The inflated data must fill exactly height rows; shorter or longer data fails.
    if (uncompress(raw.data(), &rawLen, idat.data(), uLong(idat.size())) != Z_OK || rawLen != raw.size())
        return false;
    out->clear();
    for (int y = 0; y < *h; ++y) {
        const uint8_t* r = &raw[size_t(y) * rowBytes];
        // Only filter type 0 is accepted, the one the writer puts on every row.
        if (r[0] != 0)
            return false;
        for (int x = 0; x < *w; ++x) {
            const uint8_t* p = r + 1 + 4 * x;
            // Reorders the file's R, G, B, A bytes into a 0xAARRGGBB pixel.
            out->push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return true;
}

// The process id makes the name unique to this test run.
std::string temp_path(const char* name)
{
    return std::string("/tmp/kestrel-raster-") + std::to_string(getpid()) + "-" + name;
}

}  // namespace

TEST(RasterPng, WrittenFileDecodesToTheSurfacePixels)
{
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {3, 2}, {257, 13}, {640, 400}};
    for (const auto& sz : sizes) {
        Surface s(raster_open(sz.w, sz.h));
        // Opaque pixels whose three channels follow different patterns, so swapped channels or
        // rows show up in the comparison.
        for (int y = 0; y < sz.h; ++y)
            for (int x = 0; x < sz.w; ++x)
                s->pixels[y * sz.w + x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
                                          uint32_t((x ^ y) & 0xFF);
        std::string path = temp_path("png");
        ASSERT_EQ(raster_write_png(s.get(), path.c_str()), 0);
        int w = 0, h = 0;
        std::vector<RasterPixel> px;
        ASSERT_TRUE(read_png(path, &w, &h, &px)) << sz.w << "x" << sz.h;
        EXPECT_EQ(w, sz.w);
        EXPECT_EQ(h, sz.h);
        // px holds w × h pixels, the same count as the surface.
        EXPECT_TRUE(std::equal(px.begin(), px.end(), s->pixels));
        unlink(path.c_str());
    }
}

TEST(RasterPng, UnwritablePathFails)
{
    Surface s(raster_open(4, 4));
    EXPECT_EQ(raster_write_png(s.get(), "/nonexistent-dir/x.png"), -1);
    std::string link = temp_path("link.png");
    // The link's target need not exist; the write must still fail.
    ASSERT_EQ(symlink("/tmp/kestrel-raster-target.png", link.c_str()), 0);
    EXPECT_EQ(raster_write_png(s.get(), link.c_str()), -1);  // never written through a symbolic link
    unlink(link.c_str());
}

namespace {

struct SampleRun {
    const char* text;
    // Index into the fonts array of the sample test.
    int font;        // 0 regular, 1 bold, 2 termtcs1, 3 termtcs2, 4 termtcs1 bold, 5 PCF 6x13
    // COLORREF values, 0x00BBGGRR: 0x0000FF is red, 0x800000 dark blue.
    COLORREF fg, bg;
};

}  // namespace

// A picture of what the layer draws, for people to look at: mixed text,
// code page 437 line drawing and DEC special graphics through encoding files.
TEST(RasterPng, SampleOfMixedText)
{
    // Skips the whole test unless each listed file exists.
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/opentype/unifont/unifont.otf",
                          "/usr/share/fonts/X11/misc/6x13.pcf.gz"})
        if (!file_exists(p))
            GTEST_SKIP() << p << " is not installed";
    const int aa = RASTER_FONT_ANTIALIAS | RASTER_FONT_CMAP0;
    // Fonts 0 and 1 come from the same file, as do 2 and 4; they differ only in the bold flag set
    // below.
    Font fonts[6] = {Font(raster_font_create(DEJAVU_MONO, 16, 0)), Font(raster_font_create(DEJAVU_MONO, 16, 0)),
                     Font(raster_font_create(testdata("termtcs1.kfe").c_str(), 16, 0)),
                     Font(raster_font_create(testdata("termtcs2.kfe").c_str(), 16, 0)),
                     Font(raster_font_create(testdata("termtcs1.kfe").c_str(), 16, 0)),
                     Font(raster_font_create(PCF_6X13, 13, 0))};
    const int flags[6] = {aa, aa | RASTER_FONT_BOLD, aa, aa, aa | RASTER_FONT_BOLD, RASTER_FONT_CMAP0};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(fonts[i]) << i;
        raster_font_set_attributes(fonts[i].get(), flags[i]);
    }
    // Each inner vector is one line of runs. Bytes are 8-bit codes drawn through the chosen font's
    // encoding.
    const std::vector<std::vector<SampleRun>> lines = {
        {{"Kestrel VRN raster sample: ", 0, 0xFFFFFF, 0x800000}, {"DejaVu Sans Mono 16 px", 1, 0x00FFFF, 0x800000}},
        {{"Normal ", 0, 0xC0C0C0, 0}, {"Bold ", 1, 0xFFFFFF, 0}, {"Red ", 0, 0x0000FF, 0}, {"Green ", 0, 0x00FF00, 0},
         {"Reverse", 0, 0x000000, 0xC0C0C0}, {" ", 0, 0, 0}, {"g_|jpqy", 0, 0x00FFFF, 0x404040}},
        {{"\xC9\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xBB  \xDA\xC4\xC4\xC2\xC4\xC4\xBF  \xB0\xB1\xB2\xDB\xDC\xDF", 2, 0x00FFFF, 0}},
        {{"\xBA CP \xBA 437\xBA  \xB3" "ab\xB3" "cd\xB3  \x01\x02\x03\x04\x05\x06\x0E\x0F\x18\x19\x1A\x1B", 2, 0x00FFFF, 0}},
        {{"\xC8\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xBC  \xC0\xC4\xC4\xC1\xC4\xC4\xD9  ", 4, 0x00FFFF, 0},
         {"\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xEA\xEB\xEC\xF1\xF2\xF3\xF6\xF7\xF8\xFB\xFD", 2, 0x80FF80, 0}},
        {{"DEC: ", 0, 0xC0C0C0, 0}, {"\x68\x52\x52\x50\x52\x52\x4d \x95\x96\x97\x98\x99 \x02\x03\x04\x05\x06\x09\x0a \x1d \x6e\x6f\x70\x71", 3, 0xFFC080, 0}},
        {{"DEC: ", 0, 0xC0C0C0, 0}, {"\x51\x52\x52\x53\x52\x52\x42 \x8e\x9d\x9e\xa0\xa3 \x41\x48\x5b\x5c", 3, 0xFFC080, 0}},
        {{"DEC: ", 0, 0xC0C0C0, 0}, {"\x4e\x52\x52\x4f\x52\x52\x67 ", 3, 0xFFC080, 0}, {"6x13 PCF bitmap font: Hello, world!", 5, 0x80C0FF, 0}},
    };
    // Eight lines of 19 pixels, plus 8 pixels of margin.
    Surface s(raster_open(560, 8 * 19 + 8));
    raster_set_use_background(s.get(), true);
    int y = 4;
    for (const auto& line : lines) {
        int x = 6;
        for (const SampleRun& r : line) {
            raster_set_fg(s.get(), r.fg);
            raster_set_bg(s.get(), r.bg);
            int n = int(std::strlen(r.text));
            raster_draw_text(s.get(), fonts[r.font].get(), x, y, r.text, n, RASTER_TEXT_8BIT);
            int w, h, b;
            // The measured width moves x to the end of the run, so the next run starts where this
            // one ended.
            raster_text_size(fonts[r.font].get(), r.text, n, RASTER_TEXT_8BIT, &w, &h, &b);
            x += w;
        }
        y += 19;
    }
    // The file is left in place for people to look at.
    ASSERT_EQ(raster_write_png(s.get(), RASTER_SAMPLE_PNG), 0);
    int w, h;
    std::vector<RasterPixel> px;
    ASSERT_TRUE(read_png(RASTER_SAMPLE_PNG, &w, &h, &px));
    // The sample must also survive the round trip through the reader unchanged.
    EXPECT_TRUE(std::equal(px.begin(), px.end(), s->pixels));
}
