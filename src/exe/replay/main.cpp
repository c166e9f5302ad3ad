// kestrel-replay: feeds a byte stream to a headless terminal engine and
// prints its screen (and, on request, the attributes, the replies to the
// host and the rendered image). Other tools and checks drive it, so its
// interface and output format stay fixed.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "appconfig.h"
#include "keldict.h"
#include "replay.h"
#include "teheadless.h"
#include "teresources.h"

const char kUsage[] =
    "usage: kestrel-replay [--emulation NAME] [--size LINESxCOLS] [--set KEY=VALUE]...\n"
    "                      [--at N]... [--replies FILE] [--png FILE] [--attrs] FILE|-\n"
    "       kestrel-replay --emulation tn3270 [--size LINESxCOLS] [--set KEY=VALUE]...\n"
    "                      [--at N]... [--replies FILE] [--keys FILE] FILE|-\n";

namespace {

const char kHelp[] =
    "Feeds the bytes of FILE (or standard input for \"-\") to a terminal engine as a\n"
    "host would send them, and prints the screen.\n"
    "\n"
    "  --emulation NAME   terminal name, any case (default linux); the names:\n"
    "%s"
    "  --size LxC         screen lines and columns (default 24x80)\n"
    "  --set KEY=VALUE    a session setting as in a session file, applied on top of\n"
    "                     the default session (repeatable); MBMode, cptrxin, bsdel,\n"
    "                     colorfg0, colorbg0 and colorfg4 take effect; the emulation\n"
    "                     and the size come from --emulation and --size\n"
    "  --at N             also print the screen after the first N bytes (repeatable)\n"
    "  --replies FILE     write every byte the terminal sent to the host to FILE\n"
    "  --png FILE         write the final rendered window to FILE\n"
    "  --attrs            after each screen line, print its attributes\n"
    "\n"
    "Output, for each --at N (ascending) and once at the end of the input:\n"
    "  --- at N           N = bytes fed so far\n"
    "  LINES lines        the screen text in UTF-8, trailing blanks trimmed\n"
    "  cursor R C         the cursor's line and column, from 0\n"
    "\n"
    "With --attrs each screen line is followed by \"attrs \" and runs of cells\n"
    "with equal attributes, separated by spaces. A run is the cell count, the\n"
    "flag letters in this order, or \"-\" for none:\n"
    "  b bold  u underline  k blink  r reverse  i invisible  p protected\n"
    "  s protected from selective erase  e embedded field attribute\n"
    "then, for cells with a colour of their own, \"/\" and the foreground and\n"
    "background colour numbers (0-f, PC palette order) as two hex digits.\n"
    "Example: \"attrs 5- 3bu 2r/1e 70-\".\n"
    "\n"
    "With --emulation tn3270, FILE holds a 3270 host's records as they arrive\n"
    "after Telnet negotiation: data with 0xFF doubled, each record ended by\n"
    "IAC EOR (FF EF); a record starting with 0x00 carries a TN3270E header.\n"
    "--size picks the model by its alternate size: 24x80, 32x80, 43x80 or\n"
    "27x132. Rows show blanks for field attributes, nulls and non-display\n"
    "fields. --replies gets every record the terminal sent, in the same form.\n"
    "--set cp3270=PAGE picks the host code page (037, 1140, 273, 285, 297, 500,\n"
    "1047, ...); bsdel also applies.\n"
    "  --keys FILE        after the host records, type these keys: one a line,\n"
    "                     a string in double quotes (\\\" and \\\\ inside) or a key\n"
    "                     name: Enter, PF1-PF24, PA1-PA3, Clear, Tab, BackTab,\n"
    "                     Home, NewLine, EraseEOF, EraseInput, Insert, Delete,\n"
    "                     Reset, Up, Down, Left, Right, BackSpace, Dup,\n"
    "                     FieldMark; blank lines and lines starting with # are\n"
    "                     skipped\n"
    "\n"
    "Exit status: 0 done; 1 the PNG or replies file could not be written;\n"
    "2 bad arguments, an unknown or unavailable emulation, or unreadable input.\n";

// Maps a terminal name to its emulation number, where 0 means the name is unknown. A name whose
// number has no procedures of its own is moved to its relative's number, so lookups with
// EmFindProcs and the session both use the number that has a table.
int EmulationNumber(const std::string& name)
{
    int emode = EmModeFromName(name.c_str());
    // Terminal names without a table of their own run their relative's.
    if (emode == EM_VT102) emode = EM_VT100;
    if (emode == EM_IB3101) emode = EM_IBM3101;
    return emode;
}

// Names, as the help lists them, each after the 21 columns of the option
// column; lines end before column 80.
void AppendNameLines(std::string* out, const std::vector<std::string>& names)
{
    const size_t indent = 21, width = 79;
    std::string line(indent, ' ');
    for (size_t i = 0; i < names.size(); i++) {
        std::string word = names[i] + (i + 1 < names.size() ? "," : "");
        if (line.size() > indent && line.size() + 1 + word.size() > width) {
            *out += line + "\n";
            line.assign(indent, ' ');
        }
        if (line.size() > indent) line += ' ';
        line += word;
    }
    if (line.size() > indent) *out += line + "\n";
}

// Every name --emulation takes: those of the emulation table (EmModeFromName
// takes them), grouped by family, and tn3270; the names whose emulation this
// build lacks are listed apart, since the tool refuses them.
std::string EmulationHelp()
{
    // Fixes the order of the help listing. Only entries that EmModeFromName accepts are kept, so a
    // name missing from the table never appears.
    static const char* const kOrder[] = {
        "tty",    "vt52",   "vt100",  "vt102",  "vt220",  "vt220-7",   "vt320",  "vt320-7", "vt420",
        "ansi",   "at386",  "scoansi", "linux", "wyse50", "wyse60",    "wyse60-25", "tvi912", "tvi925",
        "tvi950", "adm1",   "pcterm", "ibm3101", "ib3101", "ibm3151", "ibm3151-25",
    };
    std::vector<std::string> names;
    for (const char* n : kOrder)
        if (EmModeFromName(n)) names.push_back(n);
    // A name the table has and the order above misses still gets listed.
    for (int i = 1; i <= EM_MAXMODE; i++) {
        std::string n = tl_emulate[i];
        if (n.empty()) continue;
        // The kOrder entries are lowercase, so the table names are lowercased before the duplicate
        // check; otherwise a name listed above could be added a second time.
        for (char& c : n) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::vector<std::string> runs, lacks;
    // A name goes to the second list when EmFindProcs finds no procedures for its mapped number.
    // main refuses such a name later, since tes_open or the lookup fails.
    for (const std::string& n : names) (EmFindProcs(EmulationNumber(n)) ? runs : lacks).push_back(n);
    // tn3270 is not in the emulation table because main handles it before any lookup, so it is
    // always listed as available.
    runs.push_back("tn3270 (below)");
    std::string out;
    AppendNameLines(&out, runs);
    if (!lacks.empty()) {
        out += std::string(21, ' ') + "known, but without an emulation in this build:\n";
        AppendNameLines(&out, lacks);
    }
    return out;
}

bool ParseCount(const char* s, long long* out)
{
    // strtoll would take a sign and give a negative value or a silent "+", so a count starting
    // with either is rejected here. An empty or null string is rejected too.
    if (!s || !*s || *s == '-' || *s == '+') return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(s, &end, 10);
    // Rejects overflow (ERANGE) and trailing characters: "12x" stops at 'x' and fails, and
    // "99999999999999999999" sets errno.
    if (errno || !end || *end) return false;
    *out = v;
    return true;
}

bool ParseSize(const char* s, int* lines, int* cols)
{
    // Splits at the first x or X. "24x80" gives "24" and "80", while "24x" fails because the
    // column part is empty.
    const char* x = strpbrk(s, "xX");
    if (!x) return false;
    std::string l(s, static_cast<size_t>(x - s));
    long long lv, cv;
    if (!ParseCount(l.c_str(), &lv) || !ParseCount(x + 1, &cv)) return false;
    if (lv < 1 || lv > TE_MAXLINES || cv < 1 || cv > TE_MAXCOLS) return false;
    *lines = static_cast<int>(lv);
    *cols = static_cast<int>(cv);
    return true;
}

const char* Value(int argc, char** argv, int* i)
{
    // Exits through Bad when the option is the last argument. Otherwise the index moves past the
    // value, so the loop in ParseArgs never reads that value as an option or as the input.
    if (*i + 1 >= argc) Bad(std::string(argv[*i]) + " needs a value");
    return argv[++*i];
}

Options ParseArgs(int argc, char** argv)
{
    Options o;
    bool haveInput = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            // Help is printed only when reached: an earlier bad option has already exited through
            // Bad. kHelp's %s takes the emulation list built at run time.
            printf("%s\n", kUsage);
            printf(kHelp, EmulationHelp().c_str());
            exit(0);
        } else if (a == "--emulation") {
            o.emulation = Value(argc, argv, &i);
        } else if (a == "--size") {
            const char* v = Value(argc, argv, &i);
            if (!ParseSize(v, &o.lines, &o.cols))
                Bad(std::string("bad --size \"") + v + "\": LINESxCOLS, 1-250 lines, 1-132 columns");
        } else if (a == "--set") {
            std::string v = Value(argc, argv, &i);
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) Bad("bad --set \"" + v + "\": KEY=VALUE");
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--at") {
            const char* v = Value(argc, argv, &i);
            long long n;
            if (!ParseCount(v, &n)) Bad(std::string("bad --at \"") + v + "\": a byte count");
            o.at.push_back(n);
        } else if (a == "--replies") {
            o.replies = Value(argc, argv, &i);
        } else if (a == "--png") {
            o.png = Value(argc, argv, &i);
        } else if (a == "--keys") {
            o.keys = Value(argc, argv, &i);
        } else if (a == "--attrs") {
            o.attrs = true;
        } else if (a.size() > 1 && a[0] == '-') {
            Bad("unknown option \"" + a + "\"");
        } else {
            if (haveInput) Bad("only one input file");
            o.input = a;
            haveInput = true;
        }
    }
    if (!haveInput) Bad("no input file");
    // Replay walks the --at points with one ascending index. Sorting lets the points be given in
    // any order, and removing duplicates prevents a point from printing its block twice.
    std::sort(o.at.begin(), o.at.end());
    o.at.erase(std::unique(o.at.begin(), o.at.end()), o.at.end());
    return o;
}

}  // namespace

[[noreturn]] void Bad(const std::string& message)
{
    // Every argument error ends here, with the usage on standard error and exit status 2, as kHelp
    // documents.
    fprintf(stderr, "kestrel-replay: %s\n%s", message.c_str(), kUsage);
    exit(2);
}

KelDict* SessionDict(const Options& o)
{
    KelDict* d = app_create_default_dictionary();
    if (!d) {
        fprintf(stderr, "kestrel-replay: no memory\n");
        exit(2);
    }
    // These defaults are set before the --set values are applied, so --set lines=... or col=...
    // can override them.
    d->setStringForKey("lines", "24");
    d->setStringForKey("col", "80");
    for (const auto& kv : o.sets) {
        // The emulation always comes from --emulation, so an emulate setting is skipped with a
        // warning rather than rejected.
        if (kv.first == "emulate") {
            fprintf(stderr, "kestrel-replay: --set emulate is not used: --emulation selects the terminal\n");
            continue;
        }
        // A key that the dictionary refuses exits through Bad. The dictionary is freed first
        // because Bad does not return.
        if (!d->setStringForKey(kv.first.c_str(), kv.second.c_str())) {
            delete d;
            Bad("--set " + kv.first + "=" + kv.second + " cannot be kept in a session file");
        }
    }
    return d;
}

bool WriteReplies(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write; success needs both a complete write and a successful
    // close. An empty reply string still creates an empty file.
    return fclose(f) == 0 && ok;
}

namespace {

// The default session with the --set values on top, turned into what the
// engine is built with.
TesConfig SessionConfig(const Options& o)
{
    KelDict* d = SessionDict(o);
    TesConfig c;
    tes_defaults(&c);
    // A --size value (nonzero) takes precedence; otherwise the session's lines and col are used,
    // which are 24 and 80 unless --set changed them.
    c.lines = o.lines ? o.lines : d->intValueForKey("lines");
    c.cols = o.cols ? o.cols : d->intValueForKey("col");
    c.colorfg0 = d->intValueForKey("colorfg0");
    c.colorbg0 = d->intValueForKey("colorbg0");
    c.colorfg4 = d->intValueForKey("colorfg4");
    c.mbmode = d->intValueForKey("MBMode");
    c.bsdel = d->intValueForKey("bsdel");
    c.cpfile = app_codepage_file_path();
    c.cptrxin = d->stringValueForKey("cptrxin");
    delete d;
    // This check is needed even though ParseSize checked --size, because --set lines or col can
    // bring in any value.
    if (c.lines < 1 || c.lines > TE_MAXLINES || c.cols < 1 || c.cols > TE_MAXCOLS)
        Bad("the session's lines and col are outside 1-250 and 1-132");
    return c;
}

void PrintBlock(TeSession* s, long long fed, bool attrs)
{
    LPTE t = s->lpte;
    printf("--- at %lld\n", fed);
    for (int line = 0; line < t->vlines; line++) {
        printf("%s\n", tes_line_text(t, line).c_str());
        if (attrs) printf("attrs %s\n", tes_line_attrs(t, line).c_str());
    }
    // The cursor position is 0-based, printed as line then column.
    printf("cursor %d %d\n", t->vdestline, t->vdestcol);
}

// The data pump reads at most this much at a time.
constexpr size_t kReadSize = 1024;

// Feeds the input as the data pump would, stopping at each --at point to
// print the screen. Returns the bytes fed, or -1 when the input could not
// be read.
long long Replay(FILE* in, TeSession* s, const Options& o)
{
    unsigned char buf[kReadSize];
    long long fed = 0;
    size_t next = 0;  // the next --at point
    for (;;) {
        size_t want = kReadSize;
        // The read is cut short so that it stops exactly at the next --at point. With --at 10 and
        // fed 0, want is 10; after those 10 bytes the block is printed and the next read goes back
        // to 1024.
        if (next < o.at.size() && o.at[next] - fed < static_cast<long long>(want))
            want = static_cast<size_t>(o.at[next] - fed);
        // want is 0 only when the next point equals fed, as with --at 0. Then nothing is read, the
        // block is printed, and the loop goes on, because the break below needs a nonzero want.
        size_t n = want ? fread(buf, 1, want, in) : 0;
        if (n > 0) tes_feed(s, buf, n);
        fed += static_cast<long long>(n);
        while (next < o.at.size() && o.at[next] == fed) PrintBlock(s, o.at[next++], o.attrs);
        // A short read means end of input or an error; ferror below tells the two apart.
        if (want && n < want) break;
    }
    if (ferror(in)) return -1;
    // Points past the end are reported but not printed, so the output has fewer blocks than --at
    // options.
    if (next < o.at.size())
        fprintf(stderr, "kestrel-replay: --at %lld is past the end of the input (%lld bytes)\n", o.at[next], fed);
    return fed;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o = ParseArgs(argc, argv);
    // tn3270 is matched in any case before the emulation table is consulted, because it runs a
    // separate engine with its own options.
    if (strcasecmp(o.emulation.c_str(), "tn3270") == 0)
        return Replay3270(o);
    if (!o.keys.empty()) Bad("--keys is for --emulation tn3270");
    int emode = EmulationNumber(o.emulation);
    if (!emode) Bad("unknown emulation \"" + o.emulation + "\"");
    TesConfig config = SessionConfig(o);
    config.emode = emode;
    // Without its data the engine shows "?" for every character outside
    // ASCII and draws nothing: say so rather than print a wrong screen.
    if (std::string missing = TEMissingResources(); !missing.empty())
        fprintf(stderr, "kestrel-replay: %s", missing.c_str());

    // Standard input is never closed, so each close below checks for it.
    FILE* in = o.input == "-" ? stdin : fopen(o.input.c_str(), "rb");
    if (!in) {
        fprintf(stderr, "kestrel-replay: %s: %s\n", o.input.c_str(), strerror(errno));
        return 2;
    }
    std::string err;
    TeSession* s = tes_open(config, &err);
    if (!s) {
        fprintf(stderr, "kestrel-replay: %s\n", err.c_str());
        if (in != stdin) fclose(in);
        return 2;
    }
    // 64 << 20 = 67108864 bytes, the most replies the session keeps.
    s->replylimit = static_cast<size_t>(64) << 20;
    long long fed = Replay(in, s, o);
    if (in != stdin) fclose(in);
    if (fed < 0) {
        fprintf(stderr, "kestrel-replay: %s: read error\n", o.input.c_str());
        tes_close(s);
        return 2;
    }
    // The final block is always printed. If the last --at point equals the input length, the same
    // screen therefore appears twice, under the same count.
    PrintBlock(s, fed, o.attrs);
    fflush(stdout);

    int status = 0;
    // The reply and image writes are both attempted. Either failure sets status 1 without stopping
    // the other.
    if (!o.replies.empty() && !WriteReplies(o.replies, s->replies)) {
        fprintf(stderr, "kestrel-replay: %s: cannot write the replies\n", o.replies.c_str());
        status = 1;
    }
    if (!o.png.empty() && pglheadless_writepng(s->pgl, o.png.c_str()) != 0) {
        fprintf(stderr, "kestrel-replay: %s: cannot write the image\n", o.png.c_str());
        status = 1;
    }
    tes_close(s);
    return status;
}
