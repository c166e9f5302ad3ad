// Font encoding file parser. The files are small and written by hand, so
// every deviation is an error with its line number rather than a guess.
#include "fontfile.h"

#include "raster.h"
#include "tcs.h"
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries the parse position for error messages and collects map lines until build_map runs after
// the last line, so map and encoding lines may come in either order.
struct ParseState {
    const char* name;
    int line;
    FontFile* out;
    bool haveEncoding;
    // A later map line for the same byte silently replaces an earlier one.
    bool mapSet[256];
    uint16_t mapValue[256];
    bool anyMap;
};

// Always returns -1, so callers can write "return fail(...)" to trace and abort in one step.
int fail(const ParseState& st, const char* what)
{
    TE_Trace(TRACE_RASTER, "font encoding file %s line %d: %s\n", st.name, st.line, what);
    return -1;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Decimal or 0x hexadecimal, nothing else; false past `max`.
bool parse_number(const char*& p, long max, long* value)
{
    long v = 0;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        base = 16, p += 2;
    const char* start = p;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        v = v * base + d;
        // Checking after each digit keeps v at most max times the base plus a digit, so long
        // cannot overflow; "256" as a byte fails at the third digit.
        if (v > max)
            return false;
    }
    // A sign or any non-digit as the first character leaves p at start.
    if (p == start)
        return false;
    *value = v;
    return true;
}

int take_path(ParseState& st, const char* arg, char* dst)
{
    if (!*arg)
        return fail(st, "missing path");
    // Fonts are never looked up relative to the working directory.
    if (arg[0] != '/')
        return fail(st, "font path is not absolute");
    std::strcpy(dst, arg);  // arg is part of a line, so it fits
    return 0;
}

int do_font(ParseState& st, const char* arg)
{
    // Checked before take_path writes, so the slot index never reaches the array bound.
    if (st.out->fontCount >= FONTFILE_MAX_FONTS)
        return fail(st, "too many font lines");
    if (take_path(st, arg, st.out->fonts[st.out->fontCount]) != 0)
        return -1;
    // Counted only after the path is accepted, so a rejected path leaves no empty slot.
    ++st.out->fontCount;
    return 0;
}

int do_bold(ParseState& st, const char* arg)
{
    // out was zeroed by fontfile_parse, and an accepted path starts with '/', so a nonzero first
    // byte means a bold line was already taken.
    if (st.out->bold[0])
        return fail(st, "second bold line");
    return take_path(st, arg, st.out->bold);
}

int do_encoding(ParseState& st, const char* arg)
{
    static const struct {
        const char* name;
        FontFileEncoding encoding;
    } names[] = {
        {"unicode", FONTFILE_UNICODE},
        {"termtcs1", FONTFILE_TERMTCS1},
        {"termtcs2", FONTFILE_TERMTCS2},
        {"termtcs3", FONTFILE_TERMTCS3},
    };
    // An explicit "unicode" line also counts, although it equals the zeroed default.
    if (st.haveEncoding)
        return fail(st, "second encoding line");
    for (const auto& n : names) {
        // Exact match on the whole argument, so "termtcs1 x" is an unknown encoding.
        if (std::strcmp(arg, n.name) == 0) {
            st.out->encoding = n.encoding;
            st.haveEncoding = true;
            return 0;
        }
    }
    return fail(st, "unknown encoding");
}

int do_map(ParseState& st, const char* arg)
{
    const char* p = arg;
    long byte, code;
    // At least one blank must separate the two numbers; "0x41" alone fails here.
    if (!parse_number(p, 255, &byte) || !is_blank(*p))
        return fail(st, "map: bad byte");
    while (is_blank(*p))
        ++p;
    // The value must end the line, since parse_line has already trimmed trailing blanks.
    if (!parse_number(p, 0xFFFF, &code) || *p)
        return fail(st, "map: bad Unicode value");
    st.mapSet[byte] = true;
    st.mapValue[byte] = uint16_t(code);
    st.anyMap = true;
    return 0;
}

// One line without its newline, already checked for length.
int parse_line(ParseState& st, char* line)
{
    size_t n = std::strlen(line);
    // Strips any trailing blanks and stray CRs the caller did not remove.
    while (n > 0 && (is_blank(line[n - 1]) || line[n - 1] == '\r'))
        line[--n] = '\0';
    char* p = line;
    while (is_blank(*p))
        ++p;
    // '#' starts a comment only as the first non-blank character.
    if (!*p || *p == '#')
        return 0;
    char* kw = p;
    while (*p && !is_blank(*p))
        ++p;
    // A keyword without argument leaves p on the terminator, so the handlers see "".
    if (*p) {
        *p++ = '\0';
        while (is_blank(*p))
            ++p;
    }
    if (std::strcmp(kw, "font") == 0)
        return do_font(st, p);
    if (std::strcmp(kw, "bold") == 0)
        return do_bold(st, p);
    if (std::strcmp(kw, "encoding") == 0)
        return do_encoding(st, p);
    if (std::strcmp(kw, "map") == 0)
        return do_map(st, p);
    return fail(st, "unknown keyword");
}

// Byte b of a terminal font stands for the character whose code in that
// font is b; 0 in the table means "not in this font", so byte 0 is never
// reached through it.
void build_map(const ParseState& st, FontFile* out)
{
    // Any 8-bit encoding other than termtcs1 or termtcs2 selects the termtcs3 table.
    const unsigned char* table = out->encoding == FONTFILE_TERMTCS1   ? TCStoTERMTCS1
                                 : out->encoding == FONTFILE_TERMTCS2 ? TCStoTERMTCS2
                                                                      : TCStoTERMTCS3;
    for (int t = 0; t < TCS_CHAR_COUNT; ++t) {
        unsigned b = table[t];
        // When two characters share a byte, the first one already stored keeps it.
        if (b != 0 && out->map[b] == 0)
            out->map[b] = TCSBuiltinUnicode[t];
    }
    // Applied last, so map lines override the table, and are the only way to give byte 0 a
    // character.
    for (int b = 0; b < 256; ++b)
        if (st.mapSet[b])
            out->map[b] = st.mapValue[b];
}

}  // namespace

int fontfile_parse(const char* text, size_t len, const char* name, FontFile* out)
{
    // Cleared first so a failed parse never leaves data from an earlier file.
    std::memset(out, 0, sizeof *out);
    ParseState st{};
    st.name = name ? name : "(memory)";
    st.out = out;
    char line[FONTFILE_MAX_LINE + 1];
    size_t pos = 0;
    while (pos < len) {
        ++st.line;
        const void* nl = std::memchr(text + pos, '\n', len - pos);
        // A last line without newline ends at len; a final newline makes pos reach len, so no
        // empty extra line is parsed.
        size_t end = nl ? size_t(static_cast<const char*>(nl) - text) : len;
        size_t n = end - pos;
        if (n > 0 && text[end - 1] == '\r')  // CRLF files
            --n;
        // The limit excludes the CR, matching the line buffer and the path arrays of
        // FONTFILE_MAX_LINE + 1 bytes.
        if (n > size_t(FONTFILE_MAX_LINE))
            return fail(st, "line too long");
        if (std::memchr(text + pos, '\0', n))
            return fail(st, "NUL byte");
        std::memcpy(line, text + pos, n);
        line[n] = '\0';
        if (parse_line(st, line) != 0)
            return -1;
        pos = end + 1;
    }
    // These checks run after all lines, so their trace shows the number of the last line, or 0 for
    // empty text.
    if (out->fontCount == 0)
        return fail(st, "no font line");
    if (out->encoding == FONTFILE_UNICODE && st.anyMap)
        return fail(st, "map lines need an 8-bit encoding");
    if (out->encoding != FONTFILE_UNICODE)
        build_map(st, out);
    return 0;
}

int fontfile_load(const char* path, FontFile* out)
{
    // Zeroed here too, because the early returns below skip fontfile_parse.
    std::memset(out, 0, sizeof *out);
    // O_NONBLOCK: a FIFO planted under the name must not hang the opener.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        TE_Trace(TRACE_RASTER, "font encoding file %s: %s\n", path, std::strerror(errno));
        return -1;
    }
    struct stat sb;
    // A directory or device fails here before any read.
    if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size > FONTFILE_MAX_SIZE) {
        close(fd);
        TE_Trace(TRACE_RASTER, "font encoding file %s: not a regular file of at most %ld bytes\n", path,
                 FONTFILE_MAX_SIZE);
        return -1;
    }
    // One byte more than allowed, to notice a file that grew meanwhile.
    constexpr size_t cap = FONTFILE_MAX_SIZE + 1;
    std::unique_ptr<char[]> buf(new (std::nothrow) char[cap]);
    if (!buf) {
        close(fd);
        return -1;
    }
    size_t got = 0;
    for (;;) {
        ssize_t r = read(fd, buf.get() + got, cap - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
        // Reaching cap means the file holds more than FONTFILE_MAX_SIZE bytes, so reading further
        // is pointless.
        if (got == cap)
            break;
    }
    close(fd);
    if (got > size_t(FONTFILE_MAX_SIZE)) {  // grew while we read it
        TE_Trace(TRACE_RASTER, "font encoding file %s: larger than %ld bytes\n", path, FONTFILE_MAX_SIZE);
        return -1;
    }
    return fontfile_parse(buf.get(), got, path, out);
}

bool fontfile_is_kfe(const char* path)
{
    size_t n = path ? std::strlen(path) : 0;
    // Requires at least one character before the suffix and matches case-sensitively; a null path
    // gives false.
    return n > 4 && std::strcmp(path + n - 4, ".kfe") == 0;
}
