// Font encoding files (".kfe"): one face name standing for a real font plus
// an 8-bit encoding, so the terminal faces whose byte values are defined by
// the character-set library can be drawn from Unicode fonts.
//
//   # comment
//   font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
//   font /usr/share/fonts/opentype/unifont/unifont.otf
//   bold /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
//   encoding termtcs1
//   map 0x00 0x0020
//
// `font` lines name absolute font file paths; several are fallbacks in
// order (a glyph missing from one is taken from the next). `bold` names an
// optional bold variant of the first. `encoding` is termtcs1, termtcs2,
// termtcs3 (byte b stands for the character-set library's character whose
// code in that terminal font is b) or unicode (16-bit text, no table; the
// default). `map BYTE UNICODE` (decimal or 0x hex) overrides one byte of an
// 8-bit encoding. Any error makes the whole file unusable.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FONTFILE_MAX_FONTS = 8;
constexpr int FONTFILE_MAX_LINE = 256;       // characters of a line, newline excluded
constexpr long FONTFILE_MAX_SIZE = 64 * 1024;  // bytes of a whole file

enum FontFileEncoding {
    FONTFILE_UNICODE = 0,
    FONTFILE_TERMTCS1 = 1,
    FONTFILE_TERMTCS2 = 2,
    FONTFILE_TERMTCS3 = 3,
};

struct FontFile {
    int fontCount;
    char fonts[FONTFILE_MAX_FONTS][FONTFILE_MAX_LINE + 1];
    char bold[FONTFILE_MAX_LINE + 1];  // "" when there is none
    FontFileEncoding encoding;
    // For the 8-bit encodings: byte -> Unicode; 0 where no character has
    // that byte (drawn as a blank cell).
    uint16_t map[256];
};

// Parses `len` bytes of encoding-file text. 0 on success; -1 on any error,
// which is traced (mask TRACE_RASTER) with `name` and the line number.
int fontfile_parse(const char* text, size_t len, const char* name, FontFile* out);

// Reads and parses the file at `path` (a regular file of at most
// FONTFILE_MAX_SIZE bytes). 0 or -1 as fontfile_parse.
int fontfile_load(const char* path, FontFile* out);

// True when `path` names an encoding file (extension ".kfe").
bool fontfile_is_kfe(const char* path);
