#include "dict.h"

#include "osfile.h"
#include "trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(RAMBUFFER) == 16, "a session buffer is a 16-byte header and its text");

namespace {

// Line pieces are read into buffers of this size: 1023 characters and a NUL.
constexpr int kPiece = DICT_LINE_MAX;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool endsLine(const char* piece)
{
    size_t n = std::strlen(piece);
    return n > 0 && piece[n - 1] == '\n';
}

// A blank line holds only blanks and its LF. A last line without LF is not
// blank: text written after it would join it.
bool isBlankLine(const char* piece)
{
    while (isBlank(*piece))
        ++piece;
    return piece[0] == '\n' && piece[1] == '\0';
}

bool sameKey(const char* a, size_t alen, const char* b)
{
    size_t blen = std::strlen(b);
    if (alen != blen)
        return false;
    for (size_t i = 0; i < alen; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// When `piece` is a key line for `key`, the start of its value (blanks after
// "=" skipped); else null.
const char* matchKey(const char* piece, const char* key)
{
    const char* k0 = piece;
    while (isBlank(*k0))
        ++k0;
    const char* eq = std::strchr(k0, '=');
    if (!eq)
        return nullptr;
    const char* k1 = eq;
    while (k1 > k0 && isBlank(k1[-1]))
        --k1;
    if (!sameKey(k0, static_cast<size_t>(k1 - k0), key))
        return nullptr;
    const char* v = eq + 1;
    while (isBlank(*v))
        ++v;
    return v;
}

struct ValueOut {
    char* buf;     // may be null
    int size;      // room including the NUL
    int len = 0;
    bool cut = false;
};

void putValueChar(ValueOut& out, char c)
{
    if (out.len < out.size - 1)
        out.buf[out.len++] = c;
    else
        out.cut = true;
}

// Reads the value that starts at `p` inside `piece` (a kPiece buffer that is
// reused for the following pieces) and returns the number of pieces the
// value occupies. The whole extent is always scanned, even once `out` is
// full, so that a rewrite removes every line of the old value: a braced
// value left half in place would turn its inner lines into keys.
int readValue(RAMBUFFER* rb, char* piece, const char* p, ValueOut& out)
{
    int pieces = 1;
    char endc = '\n';
    bool done = false;
    for (;;) {
        for (; *p; ++p) {
            char c = *p;
            if (c == '{') {
                endc = '}';
                continue;
            }
            if (c == endc) {
                done = true;
                break;
            }
            if (c != '\n')
                putValueChar(out, c);
        }
        if (done || !RAMfgets(piece, kPiece, rb))
            break;
        ++pieces;
        p = piece;
    }
    // Whatever follows the value on its last line goes with it.
    while (done && !endsLine(piece) && RAMfgets(piece, kPiece, rb))
        ++pieces;
    if (out.size > 0)
        out.buf[out.len] = '\0';
    return pieces;
}

// Looks `key` up and records in dict->scan what the rewrite needs.
bool lookup(DICT* dict, const char* key, ValueOut& out)
{
    DICTSCAN& sc = dict->scan;
    sc = DICTSCAN{};
    RAMBUFFER* rb = dict->rb;
    RAMrewind(rb);
    char piece[kPiece];
    bool nextStartsLine = true;
    int n = 0;
    while (RAMfgets(piece, kPiece, rb)) {
        ++n;
        bool start = nextStartsLine;
        nextStartsLine = endsLine(piece);
        sc.lastblank = start && isBlankLine(piece);
        if (!start)
            continue;  // the rest of a long line is never a key or section
        if (!sc.sectline) {
            if (piece[0] == '[')
                sc.sectline = n;
            continue;
        }
        const char* v = matchKey(piece, key);
        if (!v)
            continue;
        sc.keyline = n;
        sc.keylines = readValue(rb, piece, v, out);
        sc.lines = n + sc.keylines - 1;
        sc.lastblank = 0;
        return true;
    }
    sc.lines = n;
    if (out.size > 0)
        out.buf[0] = '\0';
    return false;
}

RAMBUFFER* ramAlloc(uint32_t maxsize)
{
    // Only the first `size` text bytes are ever read: no need to clear the rest.
    void* block = std::malloc(sizeof(RAMBUFFER) + maxsize);
    if (!block)
        return nullptr;
    RAMBUFFER* rb = static_cast<RAMBUFFER*>(block);
    rb->size = 0;
    rb->maxsize = maxsize;
    rb->curpos = 0;
    rb->modified = 0;
    return rb;
}

bool writeLine(RAMBUFFER* out, const char* key, const char* value)
{
    return RAMfputs(key, out) >= 0 && RAMfputs("=", out) >= 0 && RAMfputs(value, out) >= 0
           && RAMfputs("\n", out) >= 0;
}

// A last line without LF must be ended before another line follows it.
bool endLastLine(RAMBUFFER* out)
{
    if (out->size > 0 && out->buf[out->size - 1] != '\n')
        return RAMfputs("\n", out) >= 0;
    return true;
}

bool skipPieces(RAMBUFFER* in, int n)
{
    char piece[kPiece];
    for (int i = 0; i < n; ++i) {
        if (!RAMfgets(piece, kPiece, in))
            return false;
    }
    return true;
}

// The key's line (all pieces of its value) is replaced in place, or dropped
// when value is null.
bool rewriteFound(RAMBUFFER* in, RAMBUFFER* out, const DICTSCAN& sc, const char* key,
                  const char* value)
{
    if (linecopy(in, out, sc.keyline - 1) < 0)
        return false;
    skipPieces(in, sc.keylines);
    if (value && !writeLine(out, key, value))
        return false;
    return linecopy(in, out, -1) >= 0;
}

// New keys go to the end of the key area, before a final blank line, so a
// file that ends in an empty line keeps ending in one.
bool rewriteAppend(RAMBUFFER* in, RAMBUFFER* out, const DICTSCAN& sc, const char* key,
                   const char* value)
{
    int keep = sc.lines - (sc.lastblank ? 1 : 0);
    return linecopy(in, out, keep) >= 0 && endLastLine(out) && writeLine(out, key, value)
           && linecopy(in, out, -1) >= 0;
}

// Keys are only seen after a section line; the system's files name none,
// which printf renders as "(null)", so its files begin with [(null)].
bool rewriteNewSection(RAMBUFFER* in, RAMBUFFER* out, const DICTSCAN& sc, const char* key,
                       const char* value)
{
    if (linecopy(in, out, -1) < 0)
        return false;
    if (sc.lines > 0 && !sc.lastblank && RAMfputs("\n", out) < 0)
        return false;
    return RAMfputs("[(null)]\n", out) >= 0 && writeLine(out, key, value);
}

// Keys and values are refused when the reader would not give them back as
// written: an LF or CR would end the line early and put the rest on a line
// of its own (another key), "{" would start a braced value that swallows the
// following lines, "=" or "[" in a key would change where the key ends or
// make the line a section line.
const char* badKey(const char* key)
{
    if (!key || !*key)
        return "empty key";
    if (std::strpbrk(key, "=[\n\r"))
        return "key holds \"=\", \"[\", LF or CR";
    if (isBlank(key[0]) || isBlank(key[std::strlen(key) - 1]))
        return "key begins or ends with a blank";
    return nullptr;
}

const char* badValue(const char* key, const char* value)
{
    if (std::strpbrk(value, "\n\r{"))
        return "value holds LF, CR or \"{\"";
    if (std::strlen(key) + std::strlen(value) + 2 > static_cast<size_t>(DICT_LINE_MAX))
        return "line longer than 1024 characters";
    return nullptr;
}

// Regular files only: a FIFO or device would block or never end.
int openRegular(const char* path, struct stat* st)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -2;
    }
    return fd;
}

long readAll(int fd, char* buf, long room)
{
    long total = 0;
    while (total < room) {
        ssize_t n = ::read(fd, buf + total, static_cast<size_t>(room - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

std::string dirOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A private file next to the target, under a name nobody can have prepared:
// O_EXCL never opens an existing file or follows a symbolic link.
int openTemp(const std::string& path, std::string* tmp)
{
    std::string dir = dirOf(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.size() > 64)
        base.resize(64);
    for (int attempt = 0; attempt < 32; ++attempt) {
        unsigned long long r = 0;
        if (getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
            struct timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            r = (static_cast<unsigned long long>(ts.tv_nsec) * 2654435761u)
                ^ (static_cast<unsigned long long>(getpid()) << 32) ^ static_cast<unsigned>(attempt);
        }
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx", r);
        *tmp = dir + "/." + base + suffix;
        int fd = os_open_write(tmp->c_str(), OS_OPEN_NEW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncDir(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void RAMrewind(RAMBUFFER* rb)
{
    if (rb)
        rb->curpos = 0;
}

char* RAMfgets(char* s, int n, RAMBUFFER* rb)
{
    if (!rb || !s || n < 2 || rb->curpos >= rb->size)
        return nullptr;
    int len = 0;
    while (len < n - 1 && rb->curpos < rb->size) {
        char c = rb->buf[rb->curpos++];
        if (c == '\r' || c == '\0')
            continue;
        s[len++] = c;
        if (c == '\n')
            break;
    }
    s[len] = '\0';
    return s;
}

int RAMfputs(const char* s, RAMBUFFER* rb)
{
    if (!rb || !s)
        return -1;
    size_t len = std::strlen(s);
    size_t room = rb->curpos < rb->maxsize ? rb->maxsize - rb->curpos : 0;
    size_t n = len < room ? len : room;
    std::memcpy(rb->buf + rb->curpos, s, n);
    rb->curpos += static_cast<uint32_t>(n);
    if (rb->curpos > rb->size)
        rb->size = rb->curpos;
    if (n > 0)
        rb->modified = 1;
    return n == len ? static_cast<int>(n) : -1;
}

int RAMfprintf(RAMBUFFER* rb, const char* format, ...)
{
    char line[DICT_LINE_MAX];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || n >= static_cast<int>(sizeof line))
        return -1;
    return RAMfputs(line, rb);
}

int linecopy(RAMBUFFER* in, RAMBUFFER* out, int n)
{
    char piece[kPiece];
    int copied = 0;
    while ((n < 0 || copied < n) && RAMfgets(piece, kPiece, in)) {
        if (RAMfputs(piece, out) < 0)
            return -1;
        ++copied;
    }
    return copied;
}

DICT* DictCreate(int maxsize)
{
    if (maxsize < 0)
        return nullptr;
    if (maxsize == 0)
        maxsize = DICT_DEFAULT_SIZE;
    DICT* dict = static_cast<DICT*>(std::calloc(1, sizeof(DICT)));
    if (!dict)
        return nullptr;
    dict->rb = ramAlloc(static_cast<uint32_t>(maxsize));
    if (!dict->rb) {
        std::free(dict);
        return nullptr;
    }
    return dict;
}

void DictClose(DICT* dict)
{
    if (!dict)
        return;
    std::free(dict->rb);
    std::free(dict);
}

int DictReadFile(DICT* dict, const char* path)
{
    if (!dict || !dict->rb || !path || !*path)
        return 0;
    RAMBUFFER* rb = dict->rb;
    struct stat st;
    int fd = openRegular(path, &st);
    if (fd < 0) {
        TE_Trace(TRACE_ERROR, "settings: cannot read %s: %s\n", path,
                 fd == -2 ? "not a regular file" : std::strerror(errno));
        return 0;
    }
    // One byte more than the capacity shows a file that grew past it while
    // being read; a cut file would lose keys without a word.
    long room = static_cast<long>(rb->maxsize) + 1;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(room)));
    long n = -1;
    if (text && st.st_size < room)
        n = readAll(fd, text, room);
    int saved = errno;
    ::close(fd);
    const char* why = nullptr;
    if (!text)
        why = "out of memory";
    else if (st.st_size >= room || n >= room)
        why = "file larger than a session file may be";
    else if (n < 0)
        why = std::strerror(saved);
    else if (std::memchr(text, '\0', static_cast<size_t>(n)))
        why = "NUL byte in the file (session files are text; a NUL would hide the rest of its line)";
    if (why) {
        TE_Trace(TRACE_ERROR, "settings: %s refused: %s (limit %u bytes)\n", path, why, rb->maxsize);
        std::free(text);
        return 0;
    }
    std::memcpy(rb->buf, text, static_cast<size_t>(n));
    std::free(text);
    rb->size = static_cast<uint32_t>(n);
    rb->curpos = 0;
    rb->modified = 0;
    dict->scan = DICTSCAN{};
    return 1;
}

int DictWriteFile(DICT* dict, const char* path)
{
    if (!dict || !dict->rb || !path || !*path)
        return 0;
    std::string target(path);
    std::string tmp;
    int fd = openTemp(target, &tmp);
    if (fd < 0) {
        TE_Trace(TRACE_ERROR, "settings: cannot save %s: %s\n", path, std::strerror(errno));
        return 0;
    }
    const RAMBUFFER* rb = dict->rb;
    bool ok = os_write_all(fd, rb->buf, static_cast<long>(rb->size)) == 0 && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(tmp.c_str(), path) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        TE_Trace(TRACE_ERROR, "settings: cannot save %s: %s (old file kept)\n", path,
                 std::strerror(saved));
        return 0;
    }
    syncDir(dirOf(target));
    dict->rb->modified = 0;
    return 1;
}

DICT* DictCopy(const DICT* dict)
{
    if (!dict || !dict->rb)
        return nullptr;
    DICT* copy = DictCreate(static_cast<int>(dict->rb->maxsize));
    if (!copy)
        return nullptr;
    std::memcpy(copy->rb, dict->rb, sizeof(RAMBUFFER) + dict->rb->size);
    copy->scan = dict->scan;
    return copy;
}

int DictGetValue(DICT* dict, const char* /*section*/, const char* key, const char* defval,
                 char* retbuf, int bufsiz)
{
    if (bufsiz > DICT_LINE_MAX)
        bufsiz = DICT_LINE_MAX;
    if (!retbuf || bufsiz < 0)
        bufsiz = 0;
    ValueOut out{retbuf, bufsiz};
    if (dict && dict->rb && key && *key && lookup(dict, key, out)) {
        if (out.cut)
            TE_Trace(TRACE_ERROR, "settings: value of \"%s\" cut to %d characters\n", key,
                     out.len);
        return out.len > 0 ? out.len : 1;
    }
    if (bufsiz > 0) {
        const char* d = defval ? defval : "";
        size_t n = std::strlen(d);
        if (n > static_cast<size_t>(bufsiz - 1))
            n = static_cast<size_t>(bufsiz - 1);
        std::memcpy(retbuf, d, n);
        retbuf[n] = '\0';
    }
    return 0;
}

const char* DictValueProblem(const char* key, const char* value)
{
    const char* why = badKey(key);
    return why ? why : badValue(key, value ? value : "");
}

int DictSetValue(DICT* dict, const char* /*section*/, const char* key, const char* value)
{
    if (!dict || !dict->rb)
        return 0;
    const char* why = badKey(key);
    if (!why && value)
        why = badValue(key, value);
    if (why) {
        TE_Trace(TRACE_ERROR, "settings: \"%.64s\" not set: %s\n", key ? key : "(null)", why);
        return 0;
    }
    char probe[2];
    ValueOut out{probe, sizeof probe};
    bool found = lookup(dict, key, out);
    if (!found && !value)
        return 1;
    const DICTSCAN sc = dict->scan;
    RAMBUFFER* in = dict->rb;
    RAMBUFFER* next = ramAlloc(in->maxsize);
    if (!next) {
        TE_Trace(TRACE_ERROR, "settings: \"%.64s\" not set: out of memory\n", key);
        return 0;
    }
    RAMrewind(in);
    bool ok;
    if (found)
        ok = rewriteFound(in, next, sc, key, value);
    else if (sc.sectline)
        ok = rewriteAppend(in, next, sc, key, value);
    else
        ok = rewriteNewSection(in, next, sc, key, value);
    if (!ok) {
        std::free(next);
        TE_Trace(TRACE_ERROR, "settings: \"%.64s\" not set: the session text would exceed %u bytes\n",
                 key, in->maxsize);
        return 0;
    }
    next->curpos = 0;
    next->modified = 1;
    std::free(in);
    dict->rb = next;
    dict->scan = DICTSCAN{};
    return 1;
}
