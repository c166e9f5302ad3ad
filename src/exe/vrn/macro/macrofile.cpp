/*
 * Reads, checks and writes macro files. macro_read_file takes bytes from macro_read_bytes, which
 * enforces the type and size limits, then macro_parse splits them into lines, strips a trailing CR
 * and runs macro_parse_line on each; that checks length and control bytes, then either keeps a
 * header value or hands the body to parseBody. Any refused line, or a first line that is not T,
 * empties records and sets error to "line N: why". On the writing side, macro_create_file and
 * macro_replace_file name files with macro_random_name and open them with OS_OPEN_NEW and mode
 * 0600. macro_replace_file ends with the rename held in renameFunction, which is module state set
 * through macro_set_rename_function.
 */
#include "macrofile.h"

#include "osfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kHeaderValueMax = 1024;

// Null means rename(2); one setting serves every later macro_replace_file call in the process.
MacroRenameFunction renameFunction = nullptr;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A control byte has no place in a text record; tab only separates fields.
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

size_t skipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

// A decimal number of digits only, at most `max`, starting at *i. Moves *i
// past it.
bool parseNumber(const std::string& s, size_t* i, int max, int* out)
{
    size_t start = *i;
    long long v = 0;
    // Comparing v with max after each digit stops before long long can overflow: with max 65535,
    // "65536" fails at its fifth digit, while "000123" still gives 123.
    while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9') {
        v = v * 10 + (s[*i] - '0');
        if (v > max)
            return false;
        ++*i;
    }
    // No digit at all, as in "-1" or "x", fails; *out is only written on success.
    if (*i == start)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// The token starting at *i, up to the next blank or the line end.
std::string token(const std::string& s, size_t* i)
{
    size_t start = *i;
    while (*i < s.size() && !isBlank(s[*i]))
        ++*i;
    return s.substr(start, *i - start);
}

bool onlyBlanksFrom(const std::string& s, size_t i) { return skipBlanks(s, i) == s.size(); }

// Only A to F are folded, which is enough because callers pass hashes already checked as
// hexadecimal.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string describeType(char c)
{
    char buf[16];
    // A printable byte other than space is shown quoted; space, control and high bytes are shown
    // in hex, so a space reads 0x20.
    if (c > 0x20 && c < 0x7f)
        std::snprintf(buf, sizeof buf, "\"%c\"", c);
    else
        std::snprintf(buf, sizeof buf, "0x%02x", static_cast<unsigned char>(c));
    return buf;
}

// Returns false so callers can write "return fail(...)" or "ok || fail(...)"; why may be null.
bool fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

bool parseBody(const std::string& line, size_t at, MacroRecord* r, std::string* why)
{
    switch (r->type) {
    case 'k':
        // A code of 0 is refused, so the accepted range is 1 to 65535.
        if (!parseNumber(line, &at, MACRO_KEY_MAX, &r->a) || r->a == 0)
            return fail(why, "a key record needs a key code from 1 to 65535");
        // What follows the code is the character, for a reader only.
        if (at < line.size() && !isBlank(line[at]))
            return fail(why, "a key record needs a key code from 1 to 65535");
        return true;
    case 'h':
        r->text = token(line, &at);
        if (!macro_hash_valid(r->text))
            return fail(why, "a screen hash must be exactly 32 hexadecimal digits");
        // Stored in lower case, so hashes written in upper or lower case give the same text.
        r->text = lower(r->text);
        return onlyBlanksFrom(line, at) || fail(why, "text after the screen hash");
    case 'c':
        // The column must be followed by a blank, so "c 12,3" fails; "c 10 20" gives a=10, b=20.
        if (!parseNumber(line, &at, MACRO_POSITION_MAX, &r->a) || at >= line.size()
            || !isBlank(line[at]))
            return fail(why, "a cursor record needs a column and a row from 0 to 9999");
        at = skipBlanks(line, at);
        if (!parseNumber(line, &at, MACRO_POSITION_MAX, &r->b) || !onlyBlanksFrom(line, at))
            return fail(why, "a cursor record needs a column and a row from 0 to 9999");
        return true;
    case 's':
        r->text = token(line, &at);
        if (!macro_reference_valid(r->text))
            return fail(why, "a secure value record needs a reference");
        return onlyBlanksFrom(line, at) || fail(why, "text after the reference");
    case 'e':
    case 'u':
    case 'p':
        // at already lies past the blanks after the type, so "e  " passes, but any other text
        // fails.
        return at == line.size() || fail(why, std::string("text after the ") + r->type + " record");
    }
    // Reached for a lowercase type outside the switch, such as 'x'.
    return fail(why, "unknown record type " + describeType(r->type));
}

} // namespace

bool macro_hash_valid(const std::string& hash)
{
    if (hash.size() != MACRO_HASH_DIGITS)
        return false;
    for (char c : hash)
        if (!isHexDigit(c))
            return false;
    return true;
}

bool macro_reference_valid(const std::string& ref)
{
    if (ref.empty() || ref.size() > MACRO_REFERENCE_MAX)
        return false;
    for (char c : ref) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                  || c == '.' || c == '_' || c == ':' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool macro_header_value_valid(const std::string& value)
{
    // A leading blank is refused because the reader skips blanks after the type and would drop it;
    // tab is refused separately since isControl lets it through.
    if (value.size() > kHeaderValueMax || (!value.empty() && isBlank(value[0])))
        return false;
    for (char c : value)
        if (isControl(static_cast<unsigned char>(c)) || c == '\t')
            return false;
    return true;
}

bool macro_parse_line(const std::string& line, int lineNumber, MacroRecord* out, std::string* why)
{
    *out = MacroRecord{};
    out->line = lineNumber;
    if (line.size() > MACRO_LINE_MAX)
        return fail(why, "longer than 4096 bytes");
    for (char c : line)
        if (isControl(static_cast<unsigned char>(c)))
            return fail(why, "control byte in the text");
    // A blank line succeeds with type 0; macro_parse does not keep such records.
    if (onlyBlanksFrom(line, 0))
        return true;
    out->type = line[0];
    // The type is one letter: "kx" is not a key record.
    if (line.size() > 1 && !isBlank(line[1]))
        return fail(why, "unknown record type " + describeType(line[0]));
    // A header value runs from the first non-blank to the line end, trailing blanks included.
    size_t at = skipBlanks(line, 1);
    switch (out->type) {
    case 'T':
    case 'H':
    case 'E':
    case 'L':
    case 'K':
        out->text = line.substr(at);
        return true;
    }
    return parseBody(line, at, out, why);
}

bool macro_parse(const std::string& bytes, MacroText* out)
{
    *out = MacroText{};
    size_t pos = 0;
    while (pos < bytes.size()) {
        // A last line without a newline is still taken, and a final newline adds no empty line: "T
        // a\n" gives one line, "T a\n\n" gives two.
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        // A file edited on another system may end its lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out->lines.push_back(std::move(line));
        pos = end + 1;
    }
    for (size_t i = 0; i < out->lines.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        MacroRecord r;
        std::string why;
        if (!macro_parse_line(out->lines[i], number, &r, &why)) {
            out->error = "line " + std::to_string(number) + ": " + why;
            out->records.clear();
            return false;
        }
        // A blank first line has type 0 and also fails here.
        if (i == 0 && r.type != 'T') {
            out->error = "line 1: not a macro (it must start with its T record)";
            out->records.clear();
            return false;
        }
        if (r.type)
            out->records.push_back(std::move(r));
    }
    // With empty input the loop never runs, so the file is refused here.
    if (out->lines.empty()) {
        out->error = "empty file";
        return false;
    }
    return true;
}

bool macro_read_bytes(const std::string& path, std::string* bytes, std::string* why)
{
    bytes->clear();
    // O_NOFOLLOW refuses a symbolic link as the last component; O_NONBLOCK keeps open from waiting
    // on a FIFO, which fstat then refuses as not regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(why, std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(why, "not a regular file");
    }
    if (st.st_size > MACRO_FILE_MAX) {
        ::close(fd);
        return fail(why, "larger than 1 MiB");
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return fail(why, std::strerror(e));
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (bytes->size() + static_cast<size_t>(n) > static_cast<size_t>(MACRO_FILE_MAX)) {
            ::close(fd);
            return fail(why, "larger than 1 MiB");
        }
        bytes->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool macro_read_file(const std::string& path, MacroText* out)
{
    std::string bytes;
    std::string why;
    if (!macro_read_bytes(path, &bytes, &why)) {
        *out = MacroText{};
        out->error = why;
        return false;
    }
    return macro_parse(bytes, out);
}

std::string macro_key_line(int code)
{
    // A code outside printable ASCII is shown as '?', so 13 gives "k 13 (?)\n"; the longest int
    // line needs 18 bytes of the 32.
    char c = (code >= 0x20 && code < 0x7f) ? static_cast<char>(code) : '?';
    char buf[32];
    std::snprintf(buf, sizeof buf, "k %d (%c)\n", code, c);
    return buf;
}

std::string macro_directory_path(const std::string& configDirectory)
{
    if (configDirectory.empty())
        return "";
    std::string dir = configDirectory + "/macros";
    // Any nonzero result of os_mkdir_private gives "", the same answer as an empty
    // configDirectory.
    return os_mkdir_private(dir.c_str()) == 0 ? dir : "";
}

bool macro_name_valid(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    if (std::strlen(name) > 255)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || isControl(static_cast<unsigned char>(*p)) || *p == '\t')
            return false;
    return true;
}

std::string macro_random_name()
{
    // 16 bytes become 32 hex digits, high nibble first: byte 0xa3 gives "a3".
    unsigned char r[16];
    size_t have = 0;
    while (have < sizeof r) {
        ssize_t n = ::getrandom(r + have, sizeof r - have, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return "";
        have += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (unsigned char b : r) {
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

int macro_create_file(const std::string& dir, std::string* path)
{
    // 128 random bits: a clash means something else is making files here.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = macro_random_name();
        if (name.empty()) {
            errno = EAGAIN;
            return -1;
        }
        *path = dir + "/" + name + ".ksmacro";
        int fd = os_open_write(path->c_str(), OS_OPEN_NEW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool macro_replace_file(const std::string& path, const std::string& text)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        std::string r = macro_random_name();
        if (r.empty())
            return false;
        // The temporary file sits in the target's directory, so the rename stays within one
        // filesystem: "/d/m.ksmacro" gives "/d/.m.ksmacro.<16 hex digits>.tmp".
        tmp = dir + "/." + base + "." + r.substr(0, 16) + ".tmp";
        fd = os_open_write(tmp.c_str(), OS_OPEN_NEW, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // fsync comes before the rename so the file that appears under path already has its bytes on
    // disk; a close failure below also counts as failure.
    bool ok = os_write_all(fd, text.data(), static_cast<long>(text.size())) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok) {
        MacroRenameFunction fn = renameFunction ? renameFunction : ::rename;
        ok = fn(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        // errno is saved because unlink may change it, so the caller sees the cause of the first
        // failure.
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    // Syncing the directory makes the rename itself durable; a failure here is ignored and true is
    // still returned.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void macro_set_rename_function(MacroRenameFunction fn) { renameFunction = fn; }
