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

// ---- forms, wy60 and ibm3151: a business application's data-entry screens ------------
// The same screens in two dialects: Wyse 60 sequences (wy60) and VT
// sequences (forms). Both dialects draw every random number in the same
// order, so a given seed and piece count give the same screens; only the
// bytes that say so differ. The Wyse 60 screen has `lines` lines and a
// status line of its own; the VT one has one line more, the last standing
// in for the status line (a scroll region keeps it out of scrolling).
//
// ibm3151 draws such screens as an IBM 3151 host does (`fieldCells`): each
// field between two attribute cells (ESC 3: an underlined unprotected one
// before it, a plain protected one after it), which puts the terminal in
// field mode, where line insert and delete work within fields and clears
// spare the protected cells. So the order list is redrawn instead of
// scrolled by line edits, a message is written to its full width instead
// of erased after, the report is written over a cleared screen, and the
// status text goes to the message line (ESC =). Its VT twin draws the same
// screens, everything but the field values protected against selective
// erase, so that the clear of the unprotected cells (ESC K) has its
// counterpart; the IBM 3151 has no dim, so labels are bold in both.

struct Forms {
    std::string* out;
    bool wyse;
    int main;  // lines of the form area (the Wyse 60 screen without its status line)
    int cols;
    bool ibm = false;         // IBM 3151 sequences
    bool fieldCells = false;  // the IBM 3151 host's screens (ibm3151 and its VT twin)
    bool protecting = false;  // writeProtect(true) in force

    // Cursor to line, column (from 0). The Wyse 60 address bytes are
    // offset by 32; past column 95 they would leave ASCII, so the decimal
    // form takes over there. The IBM 3151's short address has the same
    // limit; its long form (ESC y) reaches 132 columns on the first 32
    // lines.
    void at(int line, int col)
    {
        if (ibm) {
            if (line < 96 && col < 96) VtAppendf(out, "\x1bY%c%c", line + 32, col + 32);
            else VtAppendf(out, "\x1by %c%c%c", line + 32, col / 32 + 32, col % 32 + 64);
            return;
        }
        if (!wyse) VtAppendf(out, "\x1b[%d;%dH", line + 1, col + 1);
        else if (line < 96 && col < 96) VtAppendf(out, "\x1b=%c%c", line + 32, col + 32);
        else VtAppendf(out, "\x1b" "a%dR%dC", line + 1, col + 1);
    }
    // A Wyse 60 attribute code: 0 plain, 2 blink, 4 reverse, 8 underline,
    // p dim, t dim reverse. Each replaces the one before, as an SGR
    // that starts with 0 does. On the IBM 3151 (ESC 4 and the attribute
    // byte, 0x40 plus reverse 1, underline 2, blink 4, bright 8) p and t
    // are bold.
    void attr(char code)
    {
        if (ibm) {
            static const char kFrom[] = "248pt", kTo[] = "DABHI";
            const char* p = strchr(kFrom, code);
            VtAppendf(out, "\x1b" "4%c", p && code ? kTo[p - kFrom] : '@');
            return;
        }
        if (fieldCells && (code == 'p' || code == 't')) {
            out->append(code == 'p' ? "\x1b[0;1m" : "\x1b[0;1;7m");
            if (protecting) out->append("\x1b[1\"q");
            return;
        }
        if (wyse) {
            VtAppendf(out, "\x1bG%c", code);
            return;
        }
        switch (code) {
        case '2': out->append("\x1b[0;5m"); break;
        case '4': out->append("\x1b[0;7m"); break;
        case '8': out->append("\x1b[0;4m"); break;
        case 'p': out->append("\x1b[0;2m"); break;
        case 't': out->append("\x1b[0;2;7m"); break;
        default: out->append("\x1b[0m"); break;
        }
        // An SGR that starts with 0 may take the protection with it.
        if (protecting) out->append("\x1b[1\"q");
    }
    // Written characters protected (labels and the frame) or not. On the
    // VT side this is the selective-erase protection.
    void writeProtect(bool on)
    {
        protecting = on;
        if (ibm) return;  // the attribute cells protect
        if (wyse) out->append(on ? "\x1b)" : "\x1b(");
        else out->append(on ? "\x1b[1\"q" : "\x1b[0\"q");
    }
    // Protect mode: a Wyse 60 alone keeps the cursor out of protected cells.
    void protectMode(bool on)
    {
        if (wyse) out->append(on ? "\x1b&" : "\x1b'");
    }
    void clearAll(bool keepProtectMode)
    {
        if (ibm) out->append("\x1bL");
        else if (wyse) out->append(keepProtectMode ? "\x1b+" : "\x1b*");
        else out->append("\x1b[H\x1b[2J");
    }
    // Every unprotected cell blanked, the cursor home.
    void clearUnprotected()
    {
        if (ibm) out->append("\x1bK");
        else if (wyse) out->append("\x1b;");
        else out->append("\x1b[?2J\x1b[H");
    }
    void eraseLine() { out->append(wyse ? "\x1bT" : "\x1b[K"); }
    void eraseScreen() { out->append(wyse ? "\x1bY" : "\x1b[J"); }
    void insertLine() { out->append(wyse ? "\x1b" "E" : "\x1b[L"); }
    void deleteLine() { out->append(wyse ? "\x1bR" : "\x1b[M"); }
    // Line drawing: the Wyse 60 takes it from its secondary character bank,
    // the IBM 3151 from its graphics set designated as G1 (ESC > A) for
    // the bytes with bit 7 set.
    void graphics(bool on)
    {
        if (ibm) out->append(on ? "\x1b>A" : "\x1b>B");
        else if (wyse) out->append(on ? "\x1b" "cE" : "\x1b" "cD");
        else out->append(on ? "\x1b(0" : "\x1b(B");
    }
    // One line-drawing character, named by its VT byte (l q k x m j t u).
    void line(char vt, int count = 1)
    {
        char c = vt;
        if (wyse) {
            static const char kFrom[] = "lqkxmjtu", kTo[] = "ZD?3@YC4";
            const char* p = strchr(kFrom, vt);
            c = p ? kTo[p - kFrom] : vt;
        }
        if (ibm) c = static_cast<char>(vt | 0x80);
        out->append(static_cast<size_t>(count), c);
    }
    // Status text: on the Wyse 60 its status line, on the VT the last line.
    void status(const std::string& text)
    {
        if (ibm) {
            out->append("\x1b=");
            out->append(text);
            out->append("\x1b=");
            return;
        }
        if (wyse) {
            out->append("\x1bz(");
            out->append(text);
            out->push_back('\r');
            return;
        }
        // Protected, as the Wyse 60 status line is out of reach of the
        // clears of unprotected cells.
        VtAppendf(out, "\x1b" "7\x1b[%d;1H\x1b[1\"q", main + 1);
        out->append(text);
        out->append("\x1b[K\x1b[0\"q\x1b" "8");
    }
    // Lines scrolled up the form area from its last line.
    void scrollStart()
    {
        if (!wyse) VtAppendf(out, "\x1b[1;%dr", main);
        at(main - 1, 0);
    }
    void scrollEnd()
    {
        if (!wyse) out->append("\x1b[r");
    }

    // ---- The screen's layout, from its size alone ----
    int inner() const { return cols - 3; }  // inside the frame (which stays off the last column)
    int fieldRows() const
    {
        int n = (main - 12) / 2;
        return n < 1 ? 1 : n > 8 ? 8 : n;
    }
    int fieldLine(int i) const { return 3 + i % fieldRows(); }
    int labelCol(int i) const { return i < fieldRows() ? 2 : cols / 2; }
    int valueCol(int i) const { return labelCol(i) + 14; }
    int valueWidth() const
    {
        int w = cols / 2 - 18;
        return w < 4 ? 4 : w > 30 ? 30 : w;
    }
    int fields() const { return 2 * fieldRows(); }
    int ruleLine() const { return 3 + fieldRows(); }
    int headLine() const { return ruleLine() + 1; }
    int listTop() const { return headLine() + 1; }
    int boxBottom() const { return main - 2 > listTop() ? main - 2 : listTop() + 1; }
    int listBottom() const { return boxBottom() - 1; }
    int messageLine() const { return main - 1; }
};

const char* const kLabels[] = {"Customer", "Account", "Order no", "Date",     "Ship to",  "City",
                               "Postcode", "Terms",   "Sales rep", "Warehouse", "Carrier", "Reference",
                               "Discount", "Tax code", "Currency", "Credit"};
const char* const kCompanies[] = {"ACME TRADING",  "NORTHWIND",   "HARBOUR SUPPLY", "GREYSTONE LTD",
                                  "BLUE RIVER CO", "ORCHARD FARM", "CASTLE MILLS",   "WESTGATE"};
const char* const kItems[] = {"BOLT M8X40",   "WASHER 8MM",  "HINGE 75MM", "PAINT 5L WHITE", "CABLE 2.5MM",
                              "PIPE 22MM",    "VALVE 1/2IN", "GLUE 250ML", "SCREW 4X30",     "TAPE 50M"};

// A field's value: letters, digits or a date, at most the field's width.
std::string FieldValue(VtRandom* r, int field, int width)
{
    std::string v;
    int kind = field % 4;
    if (kind == 0) v = Pick(r, kCompanies);
    else if (kind == 1) VtAppendf(&v, "%06d", r->below(1000000));
    else if (kind == 2) VtAppendf(&v, "%02d/%02d/%02d", 1 + r->below(28), 1 + r->below(12), r->below(100));
    else AppendWords(&v, r, 1 + r->below(3));
    if (static_cast<int>(v.size()) > width) v.resize(static_cast<size_t>(width));
    return v;
}

// One line of the order list, exactly `width` characters.
std::string ListRow(VtRandom* r, int width)
{
    int line = 1 + r->below(999);
    const char* item = Pick(r, kItems);
    int qty = 1 + r->below(500);
    int cents = r->below(10000000);
    std::string row;
    VtAppendf(&row, " %03d  %-16s %5d  %9d.%02d", line, item, qty, cents / 100, cents % 100);
    row.resize(static_cast<size_t>(width > 0 ? width : 0), ' ');
    return row;
}

void FormsField(Forms& f, VtRandom* r, int i)
{
    f.at(f.fieldLine(i), f.valueCol(i));
    f.attr('8');
    std::string v = FieldValue(r, i, f.valueWidth());
    v.resize(static_cast<size_t>(f.valueWidth()), ' ');
    f.out->append(v);
    f.attr('0');
}

// The IBM 3151 host's field: an underlined unprotected attribute cell
// before the value, a plain protected one after it; spaces on the VT.
void FormsFieldCells(Forms& f, int i)
{
    f.at(f.fieldLine(i), f.valueCol(i) - 1);
    if (f.ibm) f.out->append("\x1b" "3\x22@");
    else f.out->push_back(' ');
    f.at(f.fieldLine(i), f.valueCol(i) + f.valueWidth());
    if (f.ibm) f.out->append("\x1b" "3 B");
    else f.out->push_back(' ');
}

void FormsListRow(Forms& f, VtRandom* r, int line)
{
    int look = r->below(10);  // a selected row reversed, an overdue one blinking
    f.at(line, 1);
    if (look == 0) f.attr('4');
    else if (look == 1) f.attr('2');
    f.out->append(ListRow(r, f.inner()));
    if (look < 2) f.attr('0');
}

// The frame across the width, as a rule (t q u) or a top or bottom edge.
void FormsRule(Forms& f, int line, char left, char right)
{
    f.at(line, 0);
    f.graphics(true);
    f.line(left);
    f.line('q', f.inner());
    f.line(right);
    f.graphics(false);
}

// The whole form drawn afresh: the frame and labels protected, the values
// underlined, the order list, then the cursor in the first field.
void FormsScreen(Forms& f, VtRandom* r)
{
    bool keep = r->below(2) == 0;
    f.protectMode(false);
    f.clearAll(keep);
    f.writeProtect(true);
    FormsRule(f, 0, 'l', 'k');
    for (int line = 1; line < f.boxBottom(); line++) {
        if (line == f.ruleLine()) continue;
        f.at(line, 0);
        f.graphics(true);
        f.line('x');
        f.graphics(false);
        f.at(line, f.inner() + 1);
        f.graphics(true);
        f.line('x');
        f.graphics(false);
    }
    FormsRule(f, f.ruleLine(), 't', 'u');
    FormsRule(f, f.boxBottom(), 'm', 'j');
    std::string title = " ORDER ENTRY - ";
    title += Pick(r, kCompanies);
    title += " ";
    int titleCol = (f.cols - static_cast<int>(title.size())) / 2;
    f.at(1, titleCol > 1 ? titleCol : 1);
    f.attr('t');
    f.out->append(title);
    int first = r->below(static_cast<int>(std::size(kLabels)));
    for (int i = 0; i < f.fields(); i++) {
        f.at(f.fieldLine(i), f.labelCol(i));
        f.attr('p');
        VtAppendf(f.out, "%-12s:", kLabels[(first + i) % std::size(kLabels)]);
    }
    f.at(f.headLine(), 1);
    f.attr('p');
    std::string head = " LN   ITEM              QTY         AMOUNT";
    head.resize(static_cast<size_t>(f.inner()), ' ');
    f.out->append(head);
    f.attr('0');
    if (f.fieldCells)
        for (int i = 0; i < f.fields(); i++) FormsFieldCells(f, i);
    f.writeProtect(false);
    for (int i = 0; i < f.fields(); i++) FormsField(f, r, i);
    if (f.fieldCells) f.writeProtect(true);
    for (int line = f.listTop(); line <= f.listBottom(); line++) FormsListRow(f, r, line);
    if (f.fieldCells) f.writeProtect(false);
    f.protectMode(true);
    f.at(f.fieldLine(0), f.valueCol(0));
}

// The host echoing what the operator types into a field, a typing slip
// rubbed out now and then.
void FormsTyping(Forms& f, VtRandom* r)
{
    int i = r->below(f.fields());
    int n = 1 + r->below(f.valueWidth());
    f.at(f.fieldLine(i), f.valueCol(i));
    f.attr('8');
    for (int k = 0; k < n; k++) {
        int c = r->below(36);
        f.out->push_back(static_cast<char>(c < 26 ? 'A' + c : '0' + c - 26));
        if (k > 0 && r->below(12) == 0) f.out->append("\b \b");
    }
    f.attr('0');
}

// The next record: every unprotected cell cleared, the values and the
// list written again.
void FormsNextRecord(Forms& f, VtRandom* r)
{
    f.protectMode(true);
    f.clearUnprotected();
    for (int i = 0; i < f.fields(); i++) FormsField(f, r, i);
    int rows = 1 + r->below(f.listBottom() - f.listTop() + 1);
    if (f.fieldCells) f.writeProtect(true);
    for (int k = 0; k < rows; k++) FormsListRow(f, r, f.listTop() + k);
    if (f.fieldCells) f.writeProtect(false);
    f.at(f.fieldLine(0), f.valueCol(0));
}

// The order list moves on: its top line deleted, a line inserted above the
// frame's bottom edge (which the two moves leave where it was), new rows.
void FormsListScroll(Forms& f, VtRandom* r)
{
    if (f.fieldCells) {
        // Line edits in field mode stay within fields: the list is drawn
        // again.
        f.writeProtect(true);
        for (int line = f.listTop(); line <= f.listBottom(); line++) FormsListRow(f, r, line);
        f.writeProtect(false);
        return;
    }
    for (int k = 0, n = 1 + r->below(4); k < n; k++) {
        f.at(f.listTop(), 0);
        f.deleteLine();
        f.at(f.listBottom(), 0);
        f.insertLine();
        f.at(f.listBottom(), 0);
        f.writeProtect(true);
        f.graphics(true);
        f.line('x');
        f.graphics(false);
        f.writeProtect(false);
        FormsListRow(f, r, f.listBottom());
        f.at(f.listBottom(), f.inner() + 1);
        f.writeProtect(true);
        f.graphics(true);
        f.line('x');
        f.graphics(false);
        f.writeProtect(false);
    }
}

// A report printed over the form, scrolling it away line by line; then
// the form comes back. (Left scrolled, its protected cells would stand
// where the fields were, and a Wyse 60 in protect mode would skip them
// where a VT writes over them.)
void FormsReport(Forms& f, VtRandom* r)
{
    if (f.fieldCells) {
        // Field mode keeps the screen from scrolling: the report is
        // written over a cleared screen.
        f.clearAll(false);
        for (int k = 0, n = 3 + r->below(12); k < n && k < f.main; k++) {
            f.at(k, 0);
            f.out->append(ListRow(r, f.inner()));
        }
        FormsScreen(f, r);
        return;
    }
    f.protectMode(false);
    f.scrollStart();
    for (int k = 0, n = 3 + r->below(12); k < n; k++) {
        std::string row = ListRow(r, f.inner());
        f.out->append(row);
        f.out->append("\r\n");
    }
    f.scrollEnd();
    FormsScreen(f, r);
}

void FormsStatus(Forms& f, VtRandom* r)
{
    std::string text;
    VtAppendf(&text, " F1 Help  F2 Save  F3 Find  F10 Exit   record %d of %d   %02d:%02d", 1 + r->below(5000),
              5000 + r->below(5000), r->below(24), r->below(60));
    if (static_cast<int>(text.size()) > f.cols - 1) text.resize(static_cast<size_t>(f.cols - 1));
    f.status(text);
}

void FormsMessage(Forms& f, VtRandom* r)
{
    static const char* const kMessages[] = {"Record saved", "Credit limit exceeded", "No such account",
                                            "Press F2 to save", "Item out of stock"};
    f.at(f.messageLine(), 1);
    bool warn = r->below(3) == 0;
    f.attr(warn ? '2' : '0');
    if (f.fieldCells) {
        // The clears of field mode spare the protected message line.
        std::string text = Pick(r, kMessages);
        text.resize(static_cast<size_t>(f.inner()), ' ');
        f.out->append(text);
        f.attr('0');
        return;
    }
    f.out->append(Pick(r, kMessages));
    f.attr('0');
    f.eraseLine();
    if (r->below(4) == 0) {
        // Erased to the end of the screen, which on the VT side takes the
        // status line too: both put it back.
        f.at(f.messageLine(), 0);
        f.eraseScreen();
        FormsStatus(f, r);
    }
}

void FormsPiece(std::string* out, VtRandom* r, int main, int cols, bool wyse, bool ibm = false,
                bool fieldCells = false)
{
    Forms f{out, wyse, main, cols, ibm, fieldCells};
    int kind = r->below(100);
    if (kind < 8) FormsScreen(f, r);
    else if (kind < 45) FormsTyping(f, r);
    else if (kind < 55) FormsNextRecord(f, r);
    else if (kind < 75) FormsListScroll(f, r);
    else if (kind < 80) FormsReport(f, r);
    else if (kind < 90) FormsStatus(f, r);
    else FormsMessage(f, r);
}

void FormsVtPiece(std::string* out, VtRandom* r, int lines, int cols) { FormsPiece(out, r, lines - 1, cols, false); }
void FormsWysePiece(std::string* out, VtRandom* r, int lines, int cols) { FormsPiece(out, r, lines, cols, true); }
void FormsIbmPiece(std::string* out, VtRandom* r, int lines, int cols)
{
    FormsPiece(out, r, lines, cols, false, true, true);
}
void FormsIbmVtPiece(std::string* out, VtRandom* r, int lines, int cols)
{
    FormsPiece(out, r, lines - 1, cols, false, false, true);
}

}  // namespace

const VtStream kVtStreams[4] = {
    {"mixed", "text in colour runs, cursor motion, erases, scroll regions, some UTF-8", MixedPiece},
    {"text", "ls --color -lR and compiler output: coloured lines, CR LF and LF, long lines wrapping", TextPiece},
    {"app", "a full-screen monitor and editor redrawing: cursor addressing, SGR, erases, in place", AppPiece},
    {"forms", "data-entry forms: protected labels, line drawing, fields, a scrolling list, a status line",
     FormsVtPiece},
};

const VtStream kWy60Stream = {
    "wy60", "the forms stream's screens in Wyse 60 sequences, for a Wyse 60 screen and its status line",
    FormsWysePiece};

const VtStream kIbm3151Stream = {
    "ibm3151", "data-entry screens in IBM 3151 sequences: attribute-cell fields, field mode, the message line",
    FormsIbmPiece};

const VtStream kIbm3151VtTwin = {
    "ibm3151-vt", "the ibm3151 stream's screens in VT sequences, its last line standing in for the message line",
    FormsIbmVtPiece};

const VtStream* VtStreamFind(const char* name)
{
    for (const VtStream& s : kVtStreams)
        if (!strcmp(s.name, name)) return &s;
    if (!strcmp(kWy60Stream.name, name)) return &kWy60Stream;
    if (!strcmp(kIbm3151Stream.name, name)) return &kIbm3151Stream;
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

std::string VtStreamMakeWhole(const VtStream& stream, size_t bytes, uint64_t seed, int lines, int cols,
                              size_t* pieces)
{
    std::string out;
    out.reserve(bytes + 16384);
    VtRandom r{seed};
    size_t n = 0;
    for (; out.size() < bytes; n++) stream.piece(&out, &r, lines, cols);
    if (pieces) *pieces = n;
    return out;
}

std::string VtStreamMakePieces(const VtStream& stream, size_t pieces, uint64_t seed, int lines, int cols)
{
    std::string out;
    VtRandom r{seed};
    for (size_t n = 0; n < pieces; n++) stream.piece(&out, &r, lines, cols);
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
