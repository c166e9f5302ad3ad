// The code-page data file: an ini-style text file with one section per
// table, read with bounded buffers; the file is outside input, so malformed
// lines are traced and skipped. A session reads a score of tables from it:
// the first read of a file notes where each section starts, and later reads
// go straight there.
#include "tcs.h"

#include "error.h"
#include "osfile.h"
#include "trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

enum LineFlags { LINE_TRUNCATED = 1, LINE_NUL = 2 };

struct LineReader {
    FILE* file;
    size_t pos;
    size_t len;
    long lineNo;
    long long base;  // file offset of chunk[0]
    char chunk[16384];
};

bool refill(LineReader* r)
{
    r->base += static_cast<long long>(r->len);
    r->pos = 0;
    r->len = std::fread(r->chunk, 1, sizeof r->chunk, r->file);
    if (r->len == 0 && std::ferror(r->file))
        TE_Trace(TRACE_TCS, "tcs: read error after line %ld\n", r->lineNo);
    return r->len > 0;
}

// Reads one line (without its LF or CR LF) into `line`, which holds
// TCS_LINE_MAX characters; the rest of a longer line is read and dropped
// so that it never becomes a line of its own. False at the end of the file.
bool readLine(LineReader* r, char* line, int* flags)
{
    int len = 0;
    bool any = false;
    *flags = 0;
    for (;;) {
        if (r->pos == r->len && !refill(r))
            break;
        char c = r->chunk[r->pos++];
        any = true;
        if (c == '\n')
            break;
        if (c == '\0')
            *flags |= LINE_NUL;
        else if (len < TCS_LINE_MAX)
            line[len++] = c;
        else if (c != '\r')
            *flags |= LINE_TRUNCATED;
    }
    if (len > 0 && line[len - 1] == '\r')
        --len;
    line[len] = '\0';
    if (any)
        ++r->lineNo;
    return any;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char* trim(char* s)
{
    while (isBlank(*s))
        ++s;
    size_t n = std::strlen(s);
    while (n > 0 && isBlank(s[n - 1]))
        s[--n] = '\0';
    return s;
}

// Only regular files: a directory reads as an error and a FIFO would block
// the GUI thread in open.
FILE* openData(const char* path)
{
    if (!os_is_file(path))
        return nullptr;
    FILE* f = std::fopen(path, "re");
    if (!f)
        return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// A line starting with "[" ends the section before it. The name runs to
// the "]"; a header without one names no section. Returns the trimmed
// name, or null for a malformed header.
char* headerName(char* p, const LineReader* r)
{
    char* close = std::strchr(p + 1, ']');
    if (!close) {
        TE_Trace(TRACE_TCS, "tcs: line %ld: section header without ']'\n", r->lineNo);
        return nullptr;
    }
    *close = '\0';
    return trim(p + 1);
}

// Reads lines from the file's current offset and calls
// `onLine(line, isHeader, header name, offset of the line)` until it
// returns false.
template <typename F>
void scanFile(FILE* f, F onLine)
{
    LineReader* r = static_cast<LineReader*>(std::malloc(sizeof(LineReader)));
    if (!r) {
        error(100);
        return;
    }
    r->file = f;
    r->pos = r->len = 0;
    r->lineNo = 0;
    r->base = std::ftell(f);
    char line[TCS_LINE_MAX + 1];
    int flags;
    for (;;) {
        long long at = r->base + static_cast<long long>(r->pos);
        if (!readLine(r, line, &flags))
            break;
        if (flags & LINE_NUL) {
            TE_Trace(TRACE_TCS, "tcs: line %ld: NUL byte, line ignored\n", r->lineNo);
            continue;
        }
        if (flags & LINE_TRUNCATED)
            TE_Trace(TRACE_TCS, "tcs: line %ld: longer than %d characters, cut\n", r->lineNo,
                     TCS_LINE_MAX);
        char* p = trim(line);
        bool header = *p == '[';
        char* name = header ? headerName(p, r) : nullptr;
        if (!onLine(p, header, name, at))
            break;
    }
    std::free(r);
}

// Where the sections of a data file start: the offset of the header line
// of each name's first section, for the file as it was when noted (its
// identity, size and time of change). Built by one scan of the file.
struct SectionIndex {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    struct timespec mtime = {0, 0};
    std::vector<std::pair<std::string, long long>> starts;  // lower-case name, offset
};

std::string lowered(const char* s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::mutex g_indexLock;
std::map<std::string, SectionIndex> g_indexes;  // by path

bool sameFile(const SectionIndex& x, const struct stat& st)
{
    return x.dev == st.st_dev && x.ino == st.st_ino && x.size == st.st_size && x.mtime.tv_sec == st.st_mtim.tv_sec &&
           x.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The offset of the first section called `name` in the open file `f` at
// `path` (-1: none), from the index, which is made or made again when the
// file is not the one it was made for.
long long sectionStart(FILE* f, const char* path, const char* name)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        return -1;
    std::lock_guard<std::mutex> lock(g_indexLock);
    SectionIndex& x = g_indexes[path];
    if (!sameFile(x, st)) {
        x = SectionIndex{};
        std::rewind(f);
        scanFile(f, [&](char*, bool header, char* headName, long long at) {
            if (header && headName) {
                std::string key = lowered(headName);
                bool seen = false;
                for (const auto& s : x.starts)
                    seen = seen || s.first == key;
                if (!seen)
                    x.starts.emplace_back(key, at);
            }
            return true;
        });
        x.dev = st.st_dev;
        x.ino = st.st_ino;
        x.size = st.st_size;
        x.mtime = st.st_mtim;
    }
    std::string key = lowered(name);
    for (const auto& s : x.starts)
        if (s.first == key)
            return s.second;
    return -1;
}

// ---------------------------------------------------------------------------
// Numbers of the table entries

// Decimal, or hexadecimal when an "x" follows the first digit ("0x41"); a
// hex letter first reads as 0. False when the text is not such a number
// (empty, a sign, other characters after the digits): a half-read number
// would put a character in the wrong place.
bool parseNumber(const char* s, bool allowHex, long* out)
{
    const long cap = 0x7FFFFFF;  // saturates far above every accepted range
    long v = 0;
    const char* p = s;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (allowHex && digit(s[0]) && (s[1] == 'x' || s[1] == 'X')) {
        for (p = s + 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
            int d = digit(*p) ? *p - '0' : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
            v = v > cap / 16 ? cap : v * 16 + d;
        }
        if (p == s + 2)
            return false;
    } else if (allowHex && s[0] && std::strchr("abcdefABCDEF", s[0])) {
        *out = 0;
        return true;
    } else {
        for (; digit(*p); ++p)
            v = v > cap / 10 ? cap : v * 10 + (*p - '0');
        if (p == s)
            return false;
    }
    if (*p != '\0')
        return false;
    *out = v;
    return true;
}

struct EntryLimits {
    long keyMin, keyMax, valueMax;
    bool hex;
};

EntryLimits limitsOf(int kind)
{
    switch (kind) {
    case TCS_KIND_CPOUT: return {TCS_CHAR_FIRST, TCS_CHAR_LAST, 255, true};
    case TCS_KIND_UNICODE: return {0, TCS_UNICODE_SIZE - 1, 0xFFFF, false};
    default: return {0, TCS_CPIN_SIZE - 1, 0xFFFF, true};
    }
}

void clearTable(int kind, void* table)
{
    switch (kind) {
    case TCS_KIND_CPOUT: std::memset(table, 255, TCS_CHAR_COUNT); break;
    case TCS_KIND_UNICODE: std::memset(table, 0, TCS_UNICODE_SIZE * sizeof(unsigned short)); break;
    default: std::memset(table, 0xFF, TCS_CPIN_SIZE * sizeof(TCS)); break;
    }
}

void storeEntry(int kind, void* table, long key, long value)
{
    if (kind == TCS_KIND_CPOUT)
        static_cast<unsigned char*>(table)[key - TCS_CHAR_FIRST] = static_cast<unsigned char>(value);
    else
        static_cast<unsigned short*>(table)[key] = static_cast<unsigned short>(value);
}

struct EntryStats {
    long entries = 0;
    long ignored = 0;
};

void ignoreEntry(EntryStats* st, const char* section, const char* entry, const char* why)
{
    // A broken table would otherwise flood the trace with one line per entry.
    if (++st->ignored <= 8)
        TE_Trace(TRACE_TCS, "tcs: [%s] \"%.40s\": %s, ignored\n", section, entry, why);
}

// Applies one "key=value" entry of a section to the table.
void applyEntry(int kind, void* table, char* entry, const char* section, EntryStats* st)
{
    char* eq = std::strchr(entry, '=');
    if (!eq) {
        ignoreEntry(st, section, entry, "no '='");
        return;
    }
    ++st->entries;
    *eq = '\0';
    char* key = trim(entry);
    char* value = trim(eq + 1);
    EntryLimits lim = limitsOf(kind);
    long k, v;
    if (!parseNumber(key, lim.hex, &k) || !parseNumber(value, lim.hex, &v))
        ignoreEntry(st, section, key, "not a number");
    else if (k < lim.keyMin || k > lim.keyMax)
        ignoreEntry(st, section, key, "key out of range");
    else if (v > lim.valueMax)
        ignoreEntry(st, section, key, "value out of range");
    else
        storeEntry(kind, table, k, v);
}

// Calls onEntry(entry, length) for each entry line of the first section
// called `name` in the file at `path`, as long as the entries with a NUL
// each, and a final NUL, fit in `budget` bytes: the bound of reading the
// section whole into a buffer of that size. Returns the bytes the entries
// take.
template <typename F>
long scanSection(FILE* f, const char* path, const char* name, long budget, F onEntry)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        long long start = sectionStart(f, path, name);
        if (start < 0 || std::fseek(f, static_cast<long>(start), SEEK_SET) != 0)
            return 0;
        bool found = false, stale = false;
        long used = 0;
        scanFile(f, [&](char* p, bool header, char* headName, long long) {
            if (header) {
                if (found)
                    return false;  // the first section of that name is the one
                found = headName && strcasecmp(headName, name) == 0;
                stale = !found;
                return found;
            }
            if (!found) {
                stale = true;
                return false;
            }
            if (*p == '\0' || *p == ';')
                return true;
            long len = static_cast<long>(std::strlen(p));
            if (used + len + 2 > budget) {
                TE_Trace(TRACE_TCS, "tcs: section [%s] longer than %ld bytes, rest ignored\n", name, budget);
                return false;
            }
            onEntry(p, len);
            used += len + 1;
            return true;
        });
        if (!stale)
            return used;
        // The file changed in a way its time and size did not show: the
        // index is made again.
        std::lock_guard<std::mutex> lock(g_indexLock);
        g_indexes.erase(path);
    }
    return 0;
}

}  // namespace

int TCSDataPath(const char* file, char* out, size_t size)
{
    if (!file || !*file)
        return -1;
    if (file[0] != '/') {
        TE_Trace(TRACE_TCS, "tcs: data file \"%s\" is not an absolute path, not read\n", file);
        return -1;
    }
    const char* last = std::strrchr(file, '/') + 1;
    const char* dot = std::strrchr(last, '.');
    bool hasExt = dot && dot > last;
    size_t len = std::strlen(file);
    size_t need = len + (hasExt ? 0 : 4) + 1;
    if (need > size || need > TCS_PATH_MAX)
        return -1;
    std::memcpy(out, file, len + 1);
    if (!hasExt)
        std::memcpy(out + len, ".dat", 5);
    return 0;
}

long TCSReadSection(const char* path, const char* name, char* buf, long size)
{
    if (!buf || size < 2)
        return -1;
    FILE* f = openData(path);
    if (!f)
        return -1;
    long at = 0;
    long used = scanSection(f, path, name, size, [&](char* entry, long len) {
        std::memcpy(buf + at, entry, static_cast<size_t>(len) + 1);
        at += len + 1;
    });
    std::fclose(f);
    buf[used] = '\0';
    return used;
}

int TCSSectionNames(const char* file, char* buf, long size)
{
    char path[TCS_PATH_MAX];
    if (!buf || size < 1 || TCSDataPath(file, path, sizeof path) != 0)
        return -1;
    FILE* f = openData(path);
    if (!f)
        return -1;
    long used = 0;
    int count = 0;
    buf[0] = '\0';
    scanFile(f, [&](char*, bool, char* name, long long) {
        if (!name || !*name)
            return true;
        for (const char* q = buf; *q; q += std::strlen(q) + 1)
            if (strcasecmp(q, name) == 0)
                return true;
        long len = static_cast<long>(std::strlen(name));
        if (used + len + 2 > size) {
            TE_Trace(TRACE_TCS, "tcs: more section names than fit in %ld bytes\n", size);
            return false;
        }
        std::memcpy(buf + used, name, len + 1);
        used += len + 1;
        buf[used] = '\0';
        ++count;
        return true;
    });
    std::fclose(f);
    return count;
}

int tcsfread(int kind, const char* file, const char* section, void* table)
{
    if (kind < TCS_KIND_CPIN || (kind > TCS_KIND_VT100SG && kind != TCS_KIND_UNICODE))
        return TCS_CPLOAD_BADKIND;
    if (!section)
        section = "";
    char path[TCS_PATH_MAX];
    if (TCSDataPath(file, path, sizeof path) != 0)
        return TCS_READ_NOFILE;
    FILE* f = openData(path);
    if (!f)
        return TCS_READ_NOFILE;
    clearTable(kind, table);
    EntryStats st;
    scanSection(f, path, section, TCS_SECTION_MAX,
                [&](char* entry, long) { applyEntry(kind, table, entry, section, &st); });
    std::fclose(f);
    if (st.ignored > 0)
        TE_Trace(TRACE_TCS, "tcs: [%s]: %ld entries ignored\n", section, st.ignored);
    return st.entries > 0 ? TCS_READ_OK : TCS_READ_EMPTY;
}
