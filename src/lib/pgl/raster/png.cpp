// PNG output of a surface: 8-bit RGBA, no filtering, the image data
// deflated row by row into IDAT chunks of bounded size, so memory stays
// small even for the largest surface.
#include "raster.h"

#include "osfile.h"
#include "trace.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t CHUNK_DATA = 64 * 1024;

void put_be32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// A chunk is length, type, data and a CRC over type and data.
bool write_chunk(int fd, const char type[4], const uint8_t* data, size_t len)
{
    uint8_t head[8], tail[4];
    put_be32(head, uint32_t(len));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (len)
        crc = crc32(crc, data, uInt(len));
    put_be32(tail, uint32_t(crc));
    return os_write_all(fd, head, 8) == 0 && (len == 0 || os_write_all(fd, data, long(len)) == 0) &&
           os_write_all(fd, tail, 4) == 0;
}

bool write_header(int fd, const RasterSurface* s)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    put_be32(ihdr, uint32_t(s->width));
    put_be32(ihdr + 4, uint32_t(s->height));
    ihdr[8] = 8;   // bits per channel
    ihdr[9] = 6;   // colour type: RGBA
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering (each row says "none")
    ihdr[12] = 0;  // not interlaced
    return os_write_all(fd, signature, 8) == 0 && write_chunk(fd, "IHDR", ihdr, sizeof ihdr);
}

struct IdatWriter {
    int fd;
    z_stream z;
    std::vector<uint8_t> out;

    // Runs deflate over the pending input, emitting full chunks.
    bool pump(int flush)
    {
        for (;;) {
            int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                return false;
            size_t have = CHUNK_DATA - z.avail_out;
            if (z.avail_out == 0 || (flush == Z_FINISH && have > 0)) {
                if (!write_chunk(fd, "IDAT", out.data(), have))
                    return false;
                z.next_out = out.data();
                z.avail_out = uInt(CHUNK_DATA);
            }
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
                return true;
        }
    }
};

bool write_pixels(int fd, const RasterSurface* s)
{
    IdatWriter w{fd, {}, std::vector<uint8_t>(CHUNK_DATA)};
    if (deflateInit(&w.z, 6) != Z_OK)
        return false;
    w.z.next_out = w.out.data();
    w.z.avail_out = uInt(CHUNK_DATA);
    std::vector<uint8_t> row(1 + size_t(s->width) * 4);
    bool ok = true;
    for (int y = 0; ok && y < s->height; ++y) {
        row[0] = 0;  // filter type none
        const RasterPixel* p = s->pixels + size_t(y) * size_t(s->width);
        for (int x = 0; x < s->width; ++x) {
            uint8_t* d = &row[1 + 4 * size_t(x)];
            d[0] = uint8_t(p[x] >> 16), d[1] = uint8_t(p[x] >> 8), d[2] = uint8_t(p[x]), d[3] = uint8_t(p[x] >> 24);
        }
        w.z.next_in = row.data();
        w.z.avail_in = uInt(row.size());
        ok = w.pump(Z_NO_FLUSH);
    }
    ok = ok && w.pump(Z_FINISH);
    deflateEnd(&w.z);
    return ok;
}

}  // namespace

int raster_write_png(const RasterSurface* s, const char* path)
{
    if (!s || !path)
        return -1;
    int fd = os_open_write(path, OS_OPEN_TRUNCATE, 0600);
    if (fd < 0) {
        TE_Trace(TRACE_RASTER, "png %s: %s\n", path, std::strerror(errno));
        return -1;
    }
    bool ok = false;
    try {
        ok = write_header(fd, s) && write_pixels(fd, s) && write_chunk(fd, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (close(fd) != 0)
        ok = false;
    if (!ok) {
        TE_Trace(TRACE_RASTER, "png %s: write failed\n", path);
        return -1;
    }
    return 0;
}
