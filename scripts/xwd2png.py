#!/usr/bin/python3
"""X window dumps (xwd) to PNG, and a look at the text lines on a terminal screenshot.

    xwd2png.py IN.xwd OUT.png    convert a dump to an RGB PNG
    xwd2png.py --lines IN.xwd    print the lines of text seen in the terminal area,
                                 one "top bottom left right" (pixels) per line

Standard library only (zlib, struct): the scripts that take screenshots run
where no imaging package is installed.

The dump is read as the X server wrote it: a header of 25 32-bit words in
the writer's byte order (recognised by the file version 7), the window
name, the colour map, then the image in Z format with the server's pixel
byte order, bits per pixel and colour masks.
"""
import struct
import sys
import zlib

XWD_FILE_VERSION = 7
ZPIXMAP = 2
# Visual classes that look the colour up in the colour map.
MAPPED_VISUALS = (0, 1, 2, 3)  # StaticGray, GrayScale, StaticColor, PseudoColor

# A dump larger than this is not a screenshot of this machine's displays.
MAX_PIXELS = 16384 * 16384


class XwdError(Exception):
    pass


def _header(data):
    if len(data) < 100:
        raise XwdError("file too short for an xwd header")
    for order in (">", "<"):
        fields = struct.unpack(order + "25I", data[:100])
        if fields[1] == XWD_FILE_VERSION:
            return order, fields
    raise XwdError("not an xwd file (version 7)")


def _mask_shift(mask):
    """Shift and width of a colour mask, to scale the channel to 8 bits."""
    if mask == 0:
        return 0, 0
    shift = 0
    while not (mask >> shift) & 1:
        shift += 1
    width = 0
    while (mask >> (shift + width)) & 1:
        width += 1
    return shift, width


def _scale(value, width):
    if width >= 8:
        return value >> (width - 8)
    if width == 0:
        return 0
    # Spread a narrow channel over 0..255 so white stays white.
    return (value * 255) // ((1 << width) - 1)


def read_xwd(data):
    """Returns (width, height, rows) with each row as bytes of R, G, B."""
    order, h = _header(data)
    (header_size, _version, pixmap_format, depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bit_order, _bitmap_pad, bpp, bytes_per_line, visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _cmap_entries, ncolors,
     _ww, _wh, _wx, _wy, _bdr) = h
    if pixmap_format != ZPIXMAP:
        raise XwdError("only Z-format dumps are supported (format %d)" % pixmap_format)
    if bpp not in (8, 16, 24, 32) or depth == 0 or depth > 32:
        raise XwdError("unsupported pixel layout: %d bits per pixel, depth %d" % (bpp, depth))
    if width == 0 or height == 0 or width * height > MAX_PIXELS:
        raise XwdError("implausible image size %dx%d" % (width, height))
    if bytes_per_line < width * bpp // 8:
        raise XwdError("line length %d too short for %d pixels" % (bytes_per_line, width))
    cmap_offset = header_size
    image_offset = cmap_offset + ncolors * 12
    if image_offset + bytes_per_line * height > len(data):
        raise XwdError("file truncated: image needs %d bytes"
                       % (image_offset + bytes_per_line * height))

    cmap = {}
    if visual_class in MAPPED_VISUALS:
        for i in range(ncolors):
            pixel, r, g, b, _flags, _pad = struct.unpack_from(order + "I3H2B", data, cmap_offset + i * 12)
            cmap[pixel] = bytes((r >> 8, g >> 8, b >> 8))

    stride = bpp // 8
    rows = []
    fast = (bpp == 32 and not cmap and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF))
    for y in range(height):
        start = image_offset + y * bytes_per_line
        line = data[start:start + width * stride]
        if fast:
            rows.append(_row_fast32(line, width, byte_order))
        else:
            rows.append(_row_generic(line, width, stride, byte_order, cmap,
                                     (red_mask, green_mask, blue_mask)))
    return width, height, rows


def _row_fast32(line, width, byte_order):
    # The common TrueColor layout: one byte per channel in a 32-bit pixel.
    out = bytearray(width * 3)
    if byte_order == 0:  # LSBFirst: B G R x
        out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
    else:                # MSBFirst: x R G B
        out[0::3], out[1::3], out[2::3] = line[1::4], line[2::4], line[3::4]
    return bytes(out)


def _row_generic(line, width, stride, byte_order, cmap, masks):
    endian = "little" if byte_order == 0 else "big"
    shifts = [_mask_shift(m) for m in masks]
    out = bytearray(width * 3)
    for x in range(width):
        pixel = int.from_bytes(line[x * stride:(x + 1) * stride], endian)
        if cmap:
            rgb = cmap.get(pixel, b"\0\0\0")
        else:
            rgb = bytes(_scale((pixel & m) >> s, w) for m, (s, w) in zip(masks, shifts))
        out[x * 3:x * 3 + 3] = rgb
    return bytes(out)


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, rows):
    # Filter type 0 on every line: screenshots are flat colour and compress well anyway.
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 6))
            + _chunk(b"IEND", b""))


def _background(rows, width):
    """The most common colour, sampled on a grid: the terminal's background."""
    counts = {}
    step_y = max(1, len(rows) // 64)
    step_x = max(1, width // 64)
    for row in rows[::step_y]:
        for x in range(0, width, step_x):
            px = row[x * 3:x * 3 + 3]
            counts[px] = counts.get(px, 0) + 1
    return max(counts, key=counts.get)


def _is_caret(box, inksets, chrome):
    """A caret is a filled or outlined rectangle (block, bar, underline or
    the hollow box of an unfocused window): ink all round its edge, which no
    run of text glyphs has."""
    top, bottom, left, right = box
    edge_cols = [x for x in range(left, right + 1) if x not in chrome]
    for y in (top, bottom):
        if any(x not in inksets[y] for x in edge_cols):
            return False
    for y in range(top, bottom + 1):
        if left not in inksets[y] or right not in inksets[y]:
            return False
    return True


def text_lines(width, height, rows):
    """Runs of pixel rows holding text in the terminal area, as (top, bottom, left, right).

    The window may carry menus, tabs, a status line, a frame and a scroll bar
    around the terminal. Rows that are mostly not background are such chrome
    and separate runs; columns that are never background in the lower half
    (scroll bar, frame) are not text. A run that is only the caret is not text.
    """
    bg = _background(rows, width)
    blank = bg * width

    def ink_columns(row):
        if row == blank:
            return []
        return [x for x in range(width) if row[x * 3:x * 3 + 3] != bg]

    inks = [ink_columns(r) for r in rows]
    lower = [set(i) for i in inks[height // 2:]]
    chrome = set.intersection(*lower) if lower else set()
    area = width - len(chrome)

    boxes = []
    current = None
    for y in range(height):
        cols = [x for x in inks[y] if x not in chrome]
        if cols and len(cols) <= area // 2:
            if current is None:
                current = [y, y, cols[0], cols[-1]]
            else:
                current[1] = y
                current[2] = min(current[2], cols[0])
                current[3] = max(current[3], cols[-1])
        elif current is not None:
            boxes.append(current)
            current = None
    if current is not None:
        boxes.append(current)
    inksets = {}
    for box in boxes:
        for y in range(box[0], box[1] + 1):
            inksets[y] = set(inks[y])
    return [b for b in boxes if not _is_caret(b, inksets, chrome)]


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--lines":
            with open(argv[2], "rb") as f:
                w, h, rows = read_xwd(f.read())
            for line in text_lines(w, h, rows):
                print("%d %d %d %d" % tuple(line))
            return 0
        if len(argv) == 3 and not argv[1].startswith("-"):
            with open(argv[1], "rb") as f:
                w, h, rows = read_xwd(f.read())
            data = png_bytes(w, h, rows)
            with open(argv[2], "wb") as f:
                f.write(data)
            return 0
    except (OSError, XwdError) as e:
        print("xwd2png: %s" % e, file=sys.stderr)
        return 1
    print("usage: xwd2png.py IN.xwd OUT.png | xwd2png.py --lines IN.xwd", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
