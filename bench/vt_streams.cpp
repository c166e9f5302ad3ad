#include "vt_streams.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// ---- mixed ----------------------------------------------------------------------
// Left exactly as it was first written, argument order included, so that
// the stream keeps its bytes and earlier figures stay comparable.

void Append(std::string* out, const char* fmt, int a, int b = 0)
{
    char buf[32];
    int n = snprintf(buf, sizeof buf, fmt, a, b);
    out->append(buf, static_cast<size_t>(n));
}

// One piece of output of a full-screen program or a fast-scrolling log.
void MixedPiece(std::string* out, VtRandom* r, int lines, int cols)
{
    static const char* const kUtf8[] = {"é", "ü", "ß", "€", "─", "│", "┌", "λ", "→", "…"};
    int kind = r->below(100);
    if (kind < 55) {
        // A line of text in a few attribute runs, then CR LF (scrolls at the bottom).
        int len = 20 + r->below(cols > 20 ? cols - 20 : 1);
        for (int i = 0; i < len;) {
            if (r->below(6) == 0) Append(out, "\x1b[%d;%dm", r->below(2), 30 + r->below(8));
            int run = 1 + r->below(12);
            for (int k = 0; k < run && i < len; k++, i++) {
                if (r->below(40) == 0) out->append(kUtf8[r->below(10)]);
                else out->push_back(static_cast<char>(0x20 + r->below(95)));
            }
        }
        out->append("\x1b[0m\r\n");
    } else if (kind < 70) {
        // Cursor motion and a short write.
        Append(out, "\x1b[%d;%dH", 1 + r->below(lines), 1 + r->below(cols));
        Append(out, "\x1b[%d;4%dm", r->below(2) ? 1 : 7, r->below(8));
        for (int k = 0, n = 1 + r->below(30); k < n; k++) out->push_back(static_cast<char>('A' + r->below(26)));
        out->append("\x1b[m");
    } else if (kind < 80) {
        // Erases: in line, in display below, characters.
        Append(out, "\x1b[%d;%dH", 1 + r->below(lines), 1 + r->below(cols));
        static const char* const kErase[] = {"\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[J", "\x1b[5X"};
        out->append(kErase[r->below(5)]);
    } else if (kind < 92) {
        // A scroll region with line inserts and deletes, then the region reset.
        int top = 1 + r->below(lines / 2 + 1), bottom = top + r->below(lines - top + 1);
        Append(out, "\x1b[%d;%dr", top, bottom);
        Append(out, "\x1b[%d;1H", top + r->below(bottom - top + 1));
        Append(out, r->below(2) ? "\x1b[%dL" : "\x1b[%dM", 1 + r->below(3));
        Append(out, "\x1b[%d;1H", bottom);
        for (int k = 0; k < 3; k++) out->append("scrolling inside the region\n");
        out->append("\x1b[r");
    } else if (kind < 97) {
        // Tabs and backspaces.
        out->append("\tcol\tcol\tcol\b\b\bx\r\n");
    } else {
        // A screen clear now and then, as full-screen programs do.
        out->append("\x1b[H\x1b[2J");
    }
}

// ---- Shared by text and app -------------------------------------------------------
// Every draw from the generator is its own statement: the order in which a
// compiler evaluates function arguments must not change the bytes.

template <size_t N>
const char* Pick(VtRandom* r, const char* const (&list)[N])
{
    return list[r->below(static_cast<int>(N))];
}

const char* const kWords[] = {
    "the",      "build",  "object", "value",   "return", "static",  "const",     "unused", "variable",
    "function", "member", "header", "screen",  "line",   "buffer",  "parse",     "cursor", "window",
    "session",  "record", "table",  "index",   "count",  "width",   "attribute", "colour", "size_t",
    "int",      "char",   "of",     "in",      "to",     "a",       "is",        "from",   "with",
};
const char* const kNames[] = {
    "main",   "vidsync", "ttyout",  "emtext", "raster", "teinit",  "sbaddline", "keymap",  "dialog",
    "README", "config",  "Makefile", "notes",  "résumé", "übersicht", "data",   "backup",  "index",
};
const char* const kDirs[] = {"src", "lib", "te", "em", "ansi", "pgl", "raster", "bench", "tests", "tools", "build"};
const char* const kExts[] = {".cpp", ".h", ".o", ".txt", ".md", ".sh", ".py", ".json", ".tar.gz", ""};

// A path of a few directories and a file.
void AppendPath(std::string* out, VtRandom* r)
{
    int depth = 1 + r->below(4);
    for (int i = 0; i < depth; i++) {
        out->append(Pick(r, kDirs));
        out->push_back('/');
    }
    out->append(Pick(r, kNames));
    out->append(Pick(r, kExts));
}

void AppendWords(std::string* out, VtRandom* r, int count)
{
    for (int i = 0; i < count; i++) {
        if (i) out->push_back(' ');
        out->append(Pick(r, kWords));
    }
}

// ---- text: ls --color -lR, a compiler's log --------------------------------------

// One entry of a long listing, the name coloured by its kind.
void LsEntry(std::string* out, VtRandom* r)
{
    static const struct {
        const char* perms;
        const char* colour;  // "" = plain
    } kKinds[] = {
        {"-rw-r--r--", ""},         {"-rw-r--r--", ""},         {"-rw-------", ""},
        {"drwxr-xr-x", "\x1b[01;34m"}, {"-rwxr-xr-x", "\x1b[01;32m"}, {"lrwxrwxrwx", "\x1b[01;36m"},
        {"-rw-r--r--", "\x1b[01;31m"},
    };
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int kind = r->below(static_cast<int>(std::size(kKinds)));
    int links = 1 + r->below(12);
    int size = r->below(2) ? r->below(4096) : r->below(50000000);
    const char* month = Pick(r, kMonths);
    int day = 1 + r->below(28);
    int hour = r->below(24);
    int minute = r->below(60);
    VtAppendf(out, "%s %2d kestrel users %9d %s %2d %02d:%02d ", kKinds[kind].perms, links, size, month, day, hour,
            minute);
    if (*kKinds[kind].colour) {
        out->append("\x1b[0m");
        out->append(kKinds[kind].colour);
    }
    out->append(Pick(r, kNames));
    if (kind != 3) out->append(Pick(r, kExts));
    if (*kKinds[kind].colour) out->append("\x1b[0m");
    if (kind == 5) {
        out->append(" -> ../");
        AppendPath(out, r);
    }
    out->append("\r\n");
}

// The heading of a directory in a recursive listing.
void LsDirectory(std::string* out, VtRandom* r)
{
    out->append("\r\n./");
    AppendPath(out, r);
    int total = r->below(5000);
    VtAppendf(out, ":\r\ntotal %d\r\n", total);
}

// A diagnostic as a compiler prints it on a terminal: location and kind in
// colour, each colour change followed by an erase to the end of the line,
// then the source line and a marker under it.
void Diagnostic(std::string* out, VtRandom* r)
{
    static const char* const kKinds[] = {"\x1b[01;35m\x1b[Kwarning: ", "\x1b[01;31m\x1b[Kerror: ",
                                         "\x1b[01;36m\x1b[Knote: "};
    static const char* const kFlags[] = {"-Wunused-variable", "-Wsign-compare", "-Wshadow", "-Wconversion"};
    int line = 1 + r->below(2000);
    int col = 1 + r->below(80);
    out->append("\x1b[01m\x1b[K");
    AppendPath(out, r);
    VtAppendf(out, ":%d:%d:\x1b[m\x1b[K ", line, col);
    out->append(Pick(r, kKinds));
    out->append("\x1b[m\x1b[K");
    AppendWords(out, r, 3 + r->below(8));
    out->append(" '\x1b[01m\x1b[K");
    out->append(Pick(r, kNames));
    out->append("\x1b[m\x1b[K' [\x1b[01;35m\x1b[K");
    out->append(Pick(r, kFlags));
    out->append("\x1b[m\x1b[K]\r\n");
    int indent = 4 * r->below(4);
    VtAppendf(out, "%5d | %*s", line, indent, "");
    AppendWords(out, r, 2 + r->below(8));
    out->append(";\r\n      | ");
    VtAppendf(out, "%*s\x1b[01;32m\x1b[K^", indent, "");
    for (int k = 0, n = r->below(12); k < n; k++) out->push_back('~');
    out->append("\x1b[m\x1b[K\r\n");
}

// A log line whose colour changes every few words.
void ColourLog(std::string* out, VtRandom* r)
{
    int words = 4 + r->below(16);
    for (int i = 0; i < words;) {
        int bold = r->below(3) == 0;
        int colour = 30 + r->below(8);
        if (r->below(4) == 0) out->append("\x1b[0m");
        else VtAppendf(out, "\x1b[%s%dm", bold ? "1;" : "", colour);
        int run = 1 + r->below(4);
        if (run > words - i) run = words - i;
        if (i) out->push_back(' ');
        AppendWords(out, r, run);
        i += run;
    }
    out->append("\x1b[0m\r\n");
}

// A build tool's progress lines, each begun with CR and ended with a bare
// LF (the carriage return of the next line takes the cursor home).
void Progress(std::string* out, VtRandom* r)
{
    int total = 100 + r->below(900);
    int done = r->below(total) + 1;
    for (int k = 0, n = 1 + r->below(5); k < n; k++) {
        VtAppendf(out, "\r[%d/%d] Building CXX object ", done + k, total);
        AppendPath(out, r);
        out->append(".o\n");
    }
    out->push_back('\r');
}

// A long command line that wraps over two to five screen lines.
void LongCommand(std::string* out, VtRandom* r)
{
    out->append("/usr/bin/c++ -DKESTREL_HAVE_VTERM -O2 -g -std=c++20 -Wall -Wextra");
    for (int k = 0, n = 3 + r->below(10); k < n; k++) {
        out->append(" -I/work/kestrel/");
        AppendPath(out, r);
    }
    out->append(" -o ");
    AppendPath(out, r);
    out->append(".o -c ");
    AppendPath(out, r);
    out->append("\r\n");
}

void TextPiece(std::string* out, VtRandom* r, int, int)
{
    int kind = r->below(100);
    if (kind < 40) LsEntry(out, r);
    else if (kind < 45) LsDirectory(out, r);
    else if (kind < 70) Diagnostic(out, r);
    else if (kind < 85) ColourLog(out, r);
    else if (kind < 95) Progress(out, r);
    else LongCommand(out, r);
}

// ---- app: a full-screen program redrawing ----------------------------------------

// Text for one screen row, cut at `room` characters; attributes cost no room.
struct Row {
    std::string* out;
    int room;
    void text(const char* s)
    {
        size_t n = strlen(s);
        if (n > static_cast<size_t>(room)) n = static_cast<size_t>(room);
        out->append(s, n);
        room -= static_cast<int>(n);
    }
    [[gnu::format(printf, 2, 3)]] void textf(const char* fmt, ...)
    {
        std::string s;
        va_list ap;
        va_start(ap, fmt);
        VtAppendv(&s, fmt, ap);
        va_end(ap);
        text(s.c_str());
    }
    void sgr(const char* s) { out->append(s); }
};

// Rows are written one short of the right margin: the last row then never
// wraps, and the screen does not scroll under a redraw.
Row StartRow(std::string* out, int row, int cols)
{
    VtAppendf(out, "\x1b[%d;1H", row);
    return Row{out, cols - 1};
}

// The summary at the top of a process monitor.
void MonitorHeader(std::string* out, VtRandom* r, int cols)
{
    int hour = r->below(24);
    int minute = r->below(60);
    int second = r->below(60);
    int load = r->below(400);
    Row row = StartRow(out, 1, cols);
    row.textf("top - %02d:%02d:%02d up 12 days,  3:04,  2 users,  load average: %d.%02d, 0.87, 0.65", hour, minute,
              second, load / 100, load % 100);
    out->append("\x1b[K");
    int tasks = 200 + r->below(50);
    int running = 1 + r->below(4);
    row = StartRow(out, 2, cols);
    row.text("Tasks:");
    row.sgr("\x1b[1m");
    row.textf(" %d ", tasks);
    row.sgr("\x1b[m");
    row.text("total,");
    row.sgr("\x1b[1m");
    row.textf("   %d ", running);
    row.sgr("\x1b[m");
    row.text("running, 240 sleeping,   0 stopped,   0 zombie");
    out->append("\x1b[K");
    int user = r->below(1000);
    int system = r->below(300);
    row = StartRow(out, 3, cols);
    row.textf("%%Cpu(s): %2d.%d us, %2d.%d sy,  0.0 ni, 80.1 id,  0.2 wa,  0.0 hi,  0.1 si,  0.0 st", user / 10,
              user % 10, system / 10, system % 10);
    out->append("\x1b[K");
    int used = 4000 + r->below(8000);
    row = StartRow(out, 4, cols);
    row.textf("MiB Mem :  24000.0 total,   %5d.0 free,   %5d.0 used,   3000.0 buff/cache", 24000 - used, used);
    out->append("\x1b[K");
    row = StartRow(out, 5, cols);
    row.text("MiB Swap:   1024.0 total,   1024.0 free,      0.0 used.  13000.0 avail Mem");
    out->append("\x1b[K");
    row = StartRow(out, 6, cols);
    row.sgr("\x1b[7m");
    row.text("    PID USER      PR  NI    VIRT    RES    SHR S  %CPU  %MEM     TIME+ COMMAND");
    for (int k = 0; k < row.room; k++) out->push_back(' ');
    out->append("\x1b[m");
}

// One process row of a monitor; a running process is bold.
void MonitorRow(std::string* out, VtRandom* r, int line, int cols)
{
    static const char* const kCommands[] = {"kestrel-vrn", "Xvfb", "bash", "cc1plus", "ninja", "systemd", "sshd",
                                            "top", "kworker/0:1", "cat"};
    int pid = 1 + r->below(99999);
    int virt = r->below(4000000);
    int res = r->below(400000);
    int shr = r->below(100000);
    int running = r->below(5) == 0;
    int cpu = r->below(1000);
    int mem = r->below(200);
    int minutes = r->below(600);
    int hundredths = r->below(6000);
    const char* command = Pick(r, kCommands);
    Row row = StartRow(out, line, cols);
    if (running) row.sgr("\x1b[1m");
    row.textf("%7d kestrel   20   0 %7d %6d %6d %c %5.1f %5.1f %3d:%02d.%02d %s", pid, virt, res, shr,
              running ? 'R' : 'S', cpu / 10.0, mem / 10.0, minutes, hundredths / 100, hundredths % 100, command);
    if (running) row.sgr("\x1b[m");
    out->append("\x1b[K");
}

// A monitor's frame: header and every process row rewritten in place,
// the rest of the screen erased.
void MonitorFrame(std::string* out, VtRandom* r, int lines, int cols)
{
    MonitorHeader(out, r, cols);
    for (int line = 7; line <= lines; line++) MonitorRow(out, r, line, cols);
    if (r->below(4) == 0) out->append("\x1b[J");
}

// One line of source in an editor: its number, then tokens coloured by
// kind (keywords, names, strings, comments).
void EditorLine(std::string* out, VtRandom* r, int line, int cols)
{
    static const char* const kKeywords[] = {"if", "for", "while", "return", "static", "const", "auto", "int"};
    int number = 1 + r->below(3000);
    Row row = StartRow(out, line, cols);
    row.sgr("\x1b[33m");
    row.textf("%4d ", number);
    row.sgr("\x1b[m");
    int indent = 4 * r->below(4);
    row.textf("%*s", indent, "");
    for (int k = 0, n = 2 + r->below(10); k < n && row.room > 0; k++) {
        switch (r->below(4)) {
        case 0:
            row.sgr("\x1b[1;33m");
            row.text(Pick(r, kKeywords));
            break;
        case 1:
            row.sgr("\x1b[m");
            row.text(Pick(r, kWords));
            break;
        case 2:
            row.sgr("\x1b[31m");
            row.textf("\"%s\"", Pick(r, kNames));
            break;
        default:
            row.sgr("\x1b[36m");
            row.textf("/* %s */", Pick(r, kWords));
            break;
        }
        row.text(k + 1 < n ? " " : ";");
    }
    row.sgr("\x1b[m");
    out->append("\x1b[K");
}

// The status line and the command line at the bottom, the caret put back.
void EditorStatus(std::string* out, VtRandom* r, int lines, int cols)
{
    int line = 1 + r->below(3000);
    int col = 1 + r->below(80);
    std::string path;
    AppendPath(&path, r);
    Row row = StartRow(out, lines - 1, cols);
    row.sgr("\x1b[7m");
    row.textf(" %s  [+]  %d,%d", path.c_str(), line, col);
    for (int k = 0; k < row.room; k++) out->push_back(' ');
    row.sgr("\x1b[m");
    row = StartRow(out, lines, cols);
    row.text(r->below(3) ? "-- INSERT --" : "");
    out->append("\x1b[K");
    int y = 1 + r->below(lines - 2 > 0 ? lines - 2 : 1);
    int x = 1 + r->below(cols);
    VtAppendf(out, "\x1b[%d;%dH", y, x);
}

// An editor's frame: the whole text area redrawn, a few lines scrolled in
// within the text area (a scroll region above the status line), or a few
// lines rewritten where they stand.
void EditorFrame(std::string* out, VtRandom* r, int lines, int cols)
{
    int text = lines - 2 > 1 ? lines - 2 : 1;
    int kind = r->below(10);
    if (kind < 3) {
        for (int line = 1; line <= text; line++) EditorLine(out, r, line, cols);
    } else if (kind < 6) {
        int n = 1 + r->below(3);
        int down = r->below(2);
        VtAppendf(out, "\x1b[1;%dr", text);
        for (int k = 0; k < n; k++) {
            // Forward by a line feed at the region's bottom, back by a
            // reverse index at its top.
            if (down) out->append("\x1b[H\x1bM");
            else VtAppendf(out, "\x1b[%d;1H\n", text);
            EditorLine(out, r, down ? 1 : text, cols);
        }
        out->append("\x1b[r");
    } else {
        for (int k = 0, n = 1 + r->below(4); k < n; k++) {
            int line = 1 + r->below(text);
            EditorLine(out, r, line, cols);
        }
    }
    EditorStatus(out, r, lines, cols);
}

// A pager's step: the prompt line becomes a line of text and the whole
// screen scrolls up under a new prompt.
void PagerStep(std::string* out, VtRandom* r, int lines, int cols)
{
    Row row = StartRow(out, lines, cols);
    out->append("\x1b[K");
    std::string text;
    AppendWords(&text, r, 3 + r->below(10));
    row.text(text.c_str());
    out->append("\r\n:");
}

void AppPiece(std::string* out, VtRandom* r, int lines, int cols)
{
    int kind = r->below(100);
    if (kind < 4) out->append("\x1b[H\x1b[2J");
    if (kind < 48) MonitorFrame(out, r, lines, cols);
    else if (kind < 96) EditorFrame(out, r, lines, cols);
    else PagerStep(out, r, lines, cols);
}

}  // namespace

const VtStream kVtStreams[3] = {
    {"mixed", "text in colour runs, cursor motion, erases, scroll regions, some UTF-8", MixedPiece},
    {"text", "ls --color -lR and compiler output: coloured lines, CR LF and LF, long lines wrapping", TextPiece},
    {"app", "a full-screen monitor and editor redrawing: cursor addressing, SGR, erases, in place", AppPiece},
};

const VtStream* VtStreamFind(const char* name)
{
    for (const VtStream& s : kVtStreams)
        if (!strcmp(s.name, name)) return &s;
    return nullptr;
}

std::string VtStreamMake(const VtStream& stream, size_t bytes, uint64_t seed, int lines, int cols)
{
    std::string out;
    out.reserve(bytes + 4096);
    VtRandom r{seed};
    while (out.size() < bytes) stream.piece(&out, &r, lines, cols);
    out.resize(bytes);
    return out;
}

void VtAppendv(std::string* out, const char* fmt, va_list ap)
{
    char buf[256];
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    if (n > 0) out->append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

void VtAppendf(std::string* out, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    VtAppendv(out, fmt, ap);
    va_end(ap);
}
