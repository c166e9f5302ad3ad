// Terminal benchmark: our engine against libvterm and libtsm on four
// seeded, reproducible VT byte streams (vt_streams.h):
//   mixed  dense text with scrolling, frequent SGR changes, cursor motion
//          and erases, scroll regions with insert/delete line, some UTF-8
//          (the stream of earlier runs: same seed, same bytes);
//   text   lines as `ls --color -lR` or a compiler's log gives them;
//   app    a full-screen monitor and editor redrawing in place;
//   forms  a business application's data-entry screens: protected labels,
//          line-drawn frames, fields, a list scrolled by line insert and
//          delete, a status line.
// Then ours alone on wy60, the screens of forms in Wyse 60 sequences, under
// the Wyse 60 emulation (neither peer has one), at the Wyse 60's own sizes,
// beside ours on forms made to the same screens: the ratio of the two
// says what the Wyse parser costs against the VT one for the same work.
// Likewise ibm3151: data-entry screens as an IBM 3151 host draws them
// (fields between attribute cells, field mode, the message line) under the
// IBM 3151 emulation at its two screen widths, beside ours on the same
// screens in VT sequences.
// Each is fed in 64 KiB blocks to the three terminals in the same run, at
// 80x25 and at 132x60 (columns x lines; 132 columns is the widest screen
// our engine holds, so the peers run that size too and the ratios compare
// like with like), the terminals taking turns, the best of N runs.
//
// How ours paints: a whole block goes through ttyout, then the changed part
// of the screen is painted once into the memory surface (ttflush, vidsync),
// as the window paints at most once per frame. libvterm runs its screen
// layer and flushes its damage once per block; libtsm keeps its screen.
// Neither of them draws pixels.
//
// Prints MiB/s for each terminal with ours/libvterm and ours/libtsm for
// every stream and size, a summary against the targets (ours >= 2.5 x
// libvterm and >= 2 x libtsm), and what one session of ours takes: the
// engine's allocations and the window's pixels, with 10,000 lines of
// scrollback (target: at most 8 MiB for an 80x25 tab). The machine may be
// busy with other work: only the ratios, measured side by side, mean much.
//
//   kestrel-bench-vt [--quick] [--stream mixed|text|app|forms|wy60|ibm3151|all]
//                    [--mib N] [--runs N] [--seed N] [--dump FILE]
//
// --quick feeds small streams once, only to prove that everything runs.
// --dump FILE writes one stream made for 80x25 (--stream, default mixed)
// and exits: the whole-program benchmark shows it in each terminal.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "teheadless.h"
#include "vt_streams.h"

#ifdef KESTREL_HAVE_VTERM
#include <vterm.h>
#endif
#ifdef KESTREL_HAVE_TSM
#include <libtsm.h>
#endif

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int kScrollback = 10000;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kTabTarget = 8 * kMiB;

struct Screen {
    const char* label;
    int lines, cols;
};
const Screen kScreens[] = {{"80x25", 25, 80}, {"132x60", 60, 132}};
// The Wyse 60's screens, each with a status line besides.
const Screen kWyseScreens[] = {{"80x24", 24, 80}, {"132x43", 43, 132}};
// The IBM 3151's screens, each with its message line besides.
const Screen kIbmScreens[] = {{"80x24", 24, 80}, {"132x24", 24, 132}};

// Calls feed(data, n) for each block of the stream; the seconds it took.
template <typename Feed>
double TimeBlocks(const std::string& stream, Feed feed)
{
    auto t0 = std::chrono::steady_clock::now();
    for (size_t off = 0; off < stream.size(); off += kBlock)
        feed(stream.data() + off, stream.size() - off < kBlock ? stream.size() - off : kBlock);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A headless session of ours, built as the application builds one, with
// `scrollback` lines kept.
TeSession* OpenOurs(int lines, int cols, int emode, std::string* err)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = emode;
    c.lines = lines;
    c.cols = cols;
    c.scrollback = kScrollback;
    c.cpfile = tes_codepage_file();
    return tes_open(c, err);
}

double RunOurs(const std::string& stream, int lines, int cols, int emode)
{
    std::string err;
    TeSession* s = OpenOurs(lines, cols, emode, &err);
    if (!s) {
        fprintf(stderr, "kestrel-bench-vt: %s\n", err.c_str());
        return -1;
    }
    double secs = TimeBlocks(stream, [s](const char* p, size_t n) {
        tes_feed(s, p, n);
        s->replies.clear();
    });
    tes_close(s);
    return secs;
}

#ifdef KESTREL_HAVE_VTERM
double RunVterm(const std::string& stream, int lines, int cols, int)
{
    VTerm* vt = vterm_new(lines, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    double secs = TimeBlocks(stream, [vt, screen](const char* p, size_t n) {
        vterm_input_write(vt, p, n);
        vterm_screen_flush_damage(screen);
    });
    vterm_free(vt);
    return secs;
}
#endif

#ifdef KESTREL_HAVE_TSM
void TsmWrite(struct tsm_vte*, const char*, size_t, void*) {}

double RunTsm(const std::string& stream, int lines, int cols, int)
{
    struct tsm_screen* screen = nullptr;
    struct tsm_vte* vte = nullptr;
    if (tsm_screen_new(&screen, nullptr, nullptr) < 0) return -1;
    tsm_screen_resize(screen, static_cast<unsigned>(cols), static_cast<unsigned>(lines));
    if (tsm_vte_new(&vte, screen, TsmWrite, nullptr, nullptr, nullptr) < 0) {
        tsm_screen_unref(screen);
        return -1;
    }
    double secs = TimeBlocks(stream, [vte](const char* p, size_t n) { tsm_vte_input(vte, p, n); });
    tsm_vte_unref(vte);
    tsm_screen_unref(screen);
    return secs;
}
#endif

struct Terminal {
    const char* name;
    const char* how;      // how it is driven, for the output
    const char* missing;  // why it is not in this build; null when it is
    double (*run)(const std::string& stream, int lines, int cols, int emode);
};

// Ours first: the ratios divide by the others.
const Terminal kTerminals[] = {
    {"ours", "block fed, then the changed screen painted once", nullptr, RunOurs},
#ifdef KESTREL_HAVE_VTERM
    {"libvterm", "screen layer, damage flushed per block", nullptr, RunVterm},
#else
    {"libvterm", "", "libvterm-dev missing at build time", nullptr},
#endif
#ifdef KESTREL_HAVE_TSM
    {"libtsm", "screen only", nullptr, RunTsm},
#else
    {"libtsm", "", "libtsm-dev missing at build time", nullptr},
#endif
};
constexpr size_t kTerminalCount = sizeof kTerminals / sizeof kTerminals[0];

const char* Verdict(bool met) { return met ? "met" : "not met"; }

// A line of the report, without the padding at its end.
void Print(std::string line)
{
    while (!line.empty() && line.back() == ' ') line.pop_back();
    puts(line.c_str());
}

// What the summary needs of one stream at one size: MiB/s per terminal
// (0 when it did not run).
struct Result {
    const VtStream* stream;
    const Screen* screen;
    double rate[kTerminalCount];
};

struct Options {
    size_t bytes;
    int runs;
    uint64_t seed;
    int emode;
};

Result Measure(const VtStream& vs, const Screen& sc, const Options& o)
{
    Result res{&vs, &sc, {}};
    std::string stream = VtStreamMake(vs, o.bytes, o.seed, sc.lines, sc.cols);
    double best[kTerminalCount] = {};
    // Taking turns: a burst of other work on the machine slows each alike.
    for (int run = 0; run < o.runs; run++) {
        for (size_t t = 0; t < kTerminalCount; t++) {
            if (!kTerminals[t].run) continue;
            double secs = kTerminals[t].run(stream, sc.lines, sc.cols, o.emode);
            if (secs > 0 && (best[t] == 0 || secs < best[t])) best[t] = secs;
        }
    }
    printf("\n%s %s: %.2f MiB, seed %llu, best of %d\n", vs.name, sc.label, o.bytes / kMiB,
           static_cast<unsigned long long>(o.seed), o.runs);
    for (size_t t = 0; t < kTerminalCount; t++) {
        const Terminal& term = kTerminals[t];
        if (term.missing) {
            printf("  %-9s not built in (%s)\n", term.name, term.missing);
            continue;
        }
        res.rate[t] = best[t] > 0 ? o.bytes / kMiB / best[t] : 0;
        std::string line;
        VtAppendf(&line, "  %-9s %8.1f MiB/s  %-48s", term.name, res.rate[t], term.how);
        if (t > 0 && res.rate[t] > 0) VtAppendf(&line, "  ours/%-8s %.2f", term.name, res.rate[0] / res.rate[t]);
        Print(line);
    }
    return res;
}

// Targets: ours >= 2.5 x libvterm, >= 2 x libtsm.
void Summary(const std::vector<Result>& results)
{
    static const double kTargets[kTerminalCount] = {0, 2.5, 2.0};
    printf("\nsummary: ours / peer, MiB/s against MiB/s in the same run at the same screen size\n");
    std::string head;
    VtAppendf(&head, "  %-7s %-7s", "stream", "size");
    for (size_t t = 1; t < kTerminalCount; t++) {
        std::string ratio = std::string("ours/") + kTerminals[t].name;
        VtAppendf(&head, "  %-14s %-7s %-8s", ratio.c_str(), "target", "");
    }
    Print(head);
    for (const Result& r : results) {
        std::string line;
        VtAppendf(&line, "  %-7s %-7s", r.stream->name, r.screen->label);
        for (size_t t = 1; t < kTerminalCount; t++) {
            char target[16];
            snprintf(target, sizeof target, ">= %.1f", kTargets[t]);
            if (r.rate[t] > 0 && r.rate[0] > 0) {
                double ratio = r.rate[0] / r.rate[t];
                VtAppendf(&line, "  %-14.2f %-7s %-8s", ratio, target, Verdict(ratio >= kTargets[t]));
            } else {
                VtAppendf(&line, "  %-14s %-7s %-8s", "-", target, "");
            }
        }
        Print(line);
    }
}

// A terminal only ours speaks, measured against ours on the same screens
// in VT sequences: its stream, the stream's VT twin, its emulation.
struct Family {
    const VtStream* own;
    const VtStream* twin;  // made for one line more: its last line stands for the status line
    int emode;
    const char* name;      // the emulation's name: "wyse60"
    const char* what;      // the terminal: "Wyse 60"
};

// Ours on a family's stream at one of its screen sizes, and ours on the
// VT twin made to the same screens (one line more: its last line is the
// status line), taking turns. MiB/s of each, 0 when it did not run.
struct FamilyResult {
    const Screen* screen;
    double own, vt;
    double sameScreens;  // time for the screens in VT sequences / in the family's sequences
};

FamilyResult MeasureFamily(const Family& fam, const Screen& sc, const Options& o, int vtmode)
{
    FamilyResult res{&sc, 0, 0, 0};
    size_t pieces = 0;
    std::string own = VtStreamMakeWhole(*fam.own, o.bytes, o.seed, sc.lines, sc.cols, &pieces);
    std::string vt = VtStreamMakePieces(*fam.twin, pieces, o.seed, sc.lines + 1, sc.cols);
    double bestOwn = 0, bestVt = 0;
    for (int run = 0; run < o.runs; run++) {
        double a = RunOurs(own, sc.lines, sc.cols, fam.emode);
        double b = RunOurs(vt, sc.lines + 1, sc.cols, vtmode);
        if (a > 0 && (bestOwn == 0 || a < bestOwn)) bestOwn = a;
        if (b > 0 && (bestVt == 0 || b < bestVt)) bestVt = b;
    }
    const char* name = fam.name;
    printf("\n%s %s and a status line: %.2f MiB (%zu pieces), seed %llu, best of %d\n", fam.own->name, sc.label,
           own.size() / kMiB, pieces, static_cast<unsigned long long>(o.seed), o.runs);
    printf("  libvterm and libtsm have no %s emulation: ours alone, beside ours on the same screens in VT\n",
           fam.what);
    if (bestOwn > 0) res.own = own.size() / kMiB / bestOwn;
    if (bestVt > 0) res.vt = vt.size() / kMiB / bestVt;
    if (bestOwn > 0 && bestVt > 0) res.sameScreens = bestVt / bestOwn;
    printf("  %-9s %8.1f MiB/s  the \"%s\" emulation\n", "ours", res.own, name);
    printf("  %-9s %8.1f MiB/s  \"%s\", %s at %dx%d: the same screens in VT sequences (%.2f MiB)\n", "ours",
           res.vt, EmTerminalName(vtmode), fam.twin->name, sc.cols, sc.lines + 1, vt.size() / kMiB);
    if (res.sameScreens > 0) printf("  the same screens per second, %s / VT: %.2f\n", name, res.sameScreens);
    return res;
}

void FamilySummary(const Family& fam, const std::vector<FamilyResult>& results)
{
    if (results.empty()) return;
    const char* name = fam.name;
    std::string rate = std::string(name) + " MiB/s", ratio = std::string("screens/s ") + name + " / VT";
    printf("\n%s: ours alone (no peer speaks %s); the same screens per second against ours in VT\n",
           fam.own->name, fam.what);
    printf("  %-7s %-14s %-14s %s\n", "size", rate.c_str(), "VT MiB/s", ratio.c_str());
    for (const FamilyResult& r : results) {
        if (r.sameScreens > 0)
            printf("  %-7s %-14.1f %-14.1f %.2f\n", r.screen->label, r.own, r.vt, r.sameScreens);
        else
            printf("  %-7s %-14.1f %-14.1f -\n", r.screen->label, r.own, r.vt);
    }
}

// A family's stream at each of its sizes, when this build has its
// emulation and the VT220 for the twin, and asked for by --stream.
void RunFamily(const Family& fam, const Screen* screens, size_t count, const Options& o, const char* only)
{
    if (only && strcmp(only, "all") && strcmp(only, fam.own->name)) return;
    // The VT side runs as a VT220, which draws what the twins ask for
    // (line drawing, protection against selective erase) as these
    // terminals do.
    if (!EmFindProcs(fam.emode) || !EmFindProcs(EM_VT220)) {
        printf("\n%s: not run: this build has no %s emulation\n", fam.own->name,
               EmFindProcs(fam.emode) ? "VT220" : fam.what);
        return;
    }
    std::vector<FamilyResult> results;
    for (size_t i = 0; i < count; i++) results.push_back(MeasureFamily(fam, screens[i], o, EM_VT220));
    FamilySummary(fam, results);
}

// Lines of text enough to fill the scrollback, as they come from a host.
std::string FillerLines(int count, int cols)
{
    std::string out;
    for (int i = 0; i < count; i++) {
        char buf[32];
        int n = snprintf(buf, sizeof buf, "line %d ", i);
        out.append(buf, static_cast<size_t>(n));
        out.append(static_cast<size_t>(cols > n + 1 ? cols - n - 1 : 0), 'x');
        out.append("\r\n");
    }
    return out;
}

// What one session of ours takes: the engine's allocations (the live
// bytes of its allocator, before and after) once opened and after `fill`
// lines of output, and the window's pixels. Returns the larger total.
double Memory(const char* label, int lines, int cols, int emode, int fill)
{
    size_t before = EmAllocLiveBytes();
    std::string err;
    TeSession* s = OpenOurs(lines, cols, emode, &err);
    if (!s) {
        printf("  %s: %s\n", label, err.c_str());
        return 0;
    }
    size_t opened = EmAllocLiveBytes() - before;
    TimeBlocks(FillerLines(fill, cols), [s](const char* p, size_t n) { tes_feed(s, p, n); });
    size_t full = EmAllocLiveBytes() - before;
    const RasterSurface* surface = s->pgl->psd;
    size_t pixels = surface ? static_cast<size_t>(surface->stride) * static_cast<size_t>(surface->height) : 0;
    size_t engine = full > opened ? full : opened;
    printf("  %s, %d lines of scrollback (%d stored):\n", label, s->lpte->_sb.sblinemax, s->lpte->_sb.sblastline);
    printf("    engine   %6.2f MiB opened, %6.2f MiB after %d lines of output\n", opened / kMiB, full / kMiB, fill);
    if (surface)
        printf("    surface  %6.2f MiB (%dx%d pixels of 4 bytes: 8x16 cells and the margins)\n", pixels / kMiB,
               surface->width, surface->height);
    printf("    total    %6.2f MiB\n", (engine + pixels) / kMiB);
    tes_close(s);
    return static_cast<double>(engine + pixels);
}

// fill: the lines of output before the second look (--quick: a few).
void MemorySection(int emode, int fill)
{
    printf("\nmemory of one session of ours (a tab's engine and window surface; the widget's\n"
           "Qt objects and the process's code are not counted here):\n");
    double tab = Memory("80x25", 25, 80, emode, fill);
    Memory("200x60 asked for, 132x60 ours (the engine holds at most 132 columns)", 60, TE_MAXCOLS, emode, fill);
    printf("  target: at most 8 MiB for an 80x25 tab with 10,000 lines of scrollback: %.2f MiB, %s\n", tab / kMiB,
           Verdict(tab > 0 && tab <= kTabTarget));
}

int Dump(const char* path, const VtStream& vs, size_t bytes, uint64_t seed)
{
    // A Wyse 60 screen has 24 lines and its status line.
    // The IBM 3151 too, with its message line.
    bool status = &vs == &kWy60Stream || &vs == &kIbm3151Stream;
    std::string s = VtStreamMake(vs, bytes, seed, status ? 24 : 25, 80);
    FILE* f = fopen(path, "wb");
    bool ok = f && fwrite(s.data(), 1, s.size(), f) == s.size();
    if (f && fclose(f) != 0) ok = false;
    if (!ok) {
        fprintf(stderr, "kestrel-bench-vt: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Usage()
{
    fprintf(stderr, "usage: kestrel-bench-vt [--quick] [--stream mixed|text|app|forms|wy60|ibm3151|all] [--mib N] "
                    "[--runs N] [--seed N] [--dump FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    double mib = 16;
    Options o{0, 3, 4, EM_TTY};
    const char* dump = nullptr;
    const char* only = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--quick")) quick = true;
        else if (!strcmp(argv[i], "--mib") && i + 1 < argc) mib = atof(argv[++i]);
        else if (!strcmp(argv[i], "--runs") && i + 1 < argc) o.runs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc) o.seed = strtoull(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--dump") && i + 1 < argc) dump = argv[++i];
        else if (!strcmp(argv[i], "--stream") && i + 1 < argc) only = argv[++i];
        else return Usage();
    }
    if (only && strcmp(only, "all") && !VtStreamFind(only)) return Usage();
    if (quick) {
        mib = 0.0625;
        o.runs = 1;
    }
    if (mib <= 0 || mib > 4096) mib = 16;
    if (o.runs < 1 || o.runs > 100) o.runs = 3;
    o.bytes = static_cast<size_t>(mib * kMiB);

    if (dump) {
        if (only && !strcmp(only, "all")) {
            fprintf(stderr, "kestrel-bench-vt: --dump writes one stream: name it with --stream\n");
            return 2;
        }
        return Dump(dump, *VtStreamFind(only ? only : "mixed"), o.bytes, o.seed);
    }

    o.emode = EmFindProcs(EM_LINUX) ? EM_LINUX : EM_TTY;
    printf("kestrel-bench-vt: each stream in %zu KiB blocks to each terminal, the same screen size for all\n"
           "(sizes are columns x lines)\n",
           kBlock / 1024);
    printf("ours paints as the window does: the whole block is fed, then the changed screen is painted\n"
           "once into the memory surface (at most one paint per frame)\n");
    if (o.emode == EM_TTY)
        printf("note: the VT emulations are not built; ours runs the TTY emulation, which shows escape\n"
               "sequences as text instead of acting on them, so its figures are not comparable.\n");
    else
        printf("ours: the \"linux\" emulation, %d lines of scrollback\n", kScrollback);
    printf("figures are noisy on a shared machine: compare the ratios, measured side by side in this run\n");
    printf("streams:\n");
    for (const VtStream& vs : kVtStreams) printf("  %-7s %s\n", vs.name, vs.what);
    printf("  %-7s %s\n", kWy60Stream.name, kWy60Stream.what);
    printf("  %-7s %s\n", kIbm3151Stream.name, kIbm3151Stream.what);

    std::vector<Result> results;
    for (const VtStream& vs : kVtStreams) {
        if (only && strcmp(only, "all") && strcmp(only, vs.name)) continue;
        for (const Screen& sc : kScreens) results.push_back(Measure(vs, sc, o));
    }
    Summary(results);

    RunFamily({&kWy60Stream, VtStreamFind("forms"), EM_WYSE60, "wyse60", "Wyse 60"}, kWyseScreens, std::size(kWyseScreens), o,
              only);
    RunFamily({&kIbm3151Stream, &kIbm3151VtTwin, EM_IBM3151, "ibm3151", "IBM 3151"}, kIbmScreens, std::size(kIbmScreens), o,
              only);
    MemorySection(o.emode, quick ? 100 : kScrollback + 200);
    return 0;
}
