// Terminal benchmark: one seeded, reproducible VT byte stream (dense text
// with scrolling, frequent SGR changes, cursor motion and erases, scroll
// regions with insert/delete line, some UTF-8), fed in 64 KiB blocks to our
// engine (painting into its memory surface, as the program works) and, in
// the same run, to libvterm (with its screen layer) and libtsm, at 80x25
// and 200x60. Prints MiB/s for each and our ratio to each.
//
//   kestrel-bench-vt [--quick] [--mib N] [--seed N] [--dump FILE]
//
// --quick feeds a small stream only to prove that everything runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "teheadless.h"

#ifdef KESTREL_HAVE_VTERM
#include <vterm.h>
#endif
#ifdef KESTREL_HAVE_TSM
#include <libtsm.h>
#endif

namespace {

constexpr size_t kBlock = 64 * 1024;

// splitmix64: a fixed, portable sequence for a given seed.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

void Append(std::string* out, const char* fmt, int a, int b = 0)
{
    char buf[32];
    int n = snprintf(buf, sizeof buf, fmt, a, b);
    out->append(buf, static_cast<size_t>(n));
}

// One piece of output of a full-screen program or a fast-scrolling log.
void Piece(std::string* out, Random* r, int lines, int cols)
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

std::string MakeStream(size_t bytes, uint64_t seed, int lines, int cols)
{
    std::string out;
    out.reserve(bytes + 512);
    Random r{seed};
    while (out.size() < bytes) Piece(&out, &r, lines, cols);
    out.resize(bytes);
    return out;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double MiBs(size_t bytes, double secs) { return secs > 0 ? bytes / (1024.0 * 1024.0) / secs : 0; }

// A headless session of ours, built as the application builds one.
TeSession* OpenOurs(int lines, int cols, int emode, std::string* err)
{
    return tes_open_emulation(emode, lines, cols, err);
}

// Ours: every block through ttyout, then the batch painted (ttflush) and
// the caret placed, as the data pump does after its reads.
double RunOurs(const std::string& stream, int lines, int cols, int emode)
{
    std::string err;
    TeSession* s = OpenOurs(lines, cols, emode, &err);
    if (!s) {
        fprintf(stderr, "kestrel-bench-vt: %s\n", err.c_str());
        return -1;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (size_t off = 0; off < stream.size(); off += kBlock) {
        size_t n = stream.size() - off < kBlock ? stream.size() - off : kBlock;
        tes_feed(s, stream.data() + off, n);
        s->replies.clear();
    }
    auto t1 = std::chrono::steady_clock::now();
    tes_close(s);
    return Seconds(t0, t1);
}

#ifdef KESTREL_HAVE_VTERM
double RunVterm(const std::string& stream, int lines, int cols)
{
    VTerm* vt = vterm_new(lines, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    auto t0 = std::chrono::steady_clock::now();
    for (size_t off = 0; off < stream.size(); off += kBlock) {
        size_t n = stream.size() - off < kBlock ? stream.size() - off : kBlock;
        vterm_input_write(vt, stream.data() + off, n);
        vterm_screen_flush_damage(screen);
    }
    auto t1 = std::chrono::steady_clock::now();
    vterm_free(vt);
    return Seconds(t0, t1);
}
#endif

#ifdef KESTREL_HAVE_TSM
void TsmWrite(struct tsm_vte*, const char*, size_t, void*) {}

double RunTsm(const std::string& stream, int lines, int cols)
{
    struct tsm_screen* screen = nullptr;
    struct tsm_vte* vte = nullptr;
    if (tsm_screen_new(&screen, nullptr, nullptr) < 0) return -1;
    tsm_screen_resize(screen, static_cast<unsigned>(cols), static_cast<unsigned>(lines));
    if (tsm_vte_new(&vte, screen, TsmWrite, nullptr, nullptr, nullptr) < 0) {
        tsm_screen_unref(screen);
        return -1;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (size_t off = 0; off < stream.size(); off += kBlock) {
        size_t n = stream.size() - off < kBlock ? stream.size() - off : kBlock;
        tsm_vte_input(vte, stream.data() + off, n);
    }
    auto t1 = std::chrono::steady_clock::now();
    tsm_vte_unref(vte);
    tsm_screen_unref(screen);
    return Seconds(t0, t1);
}
#endif

// Our memory for one session of the given size: everything the record
// holds through the engine's allocator.
size_t OurMemory(int lines, int cols, int emode)
{
    size_t before = EmAllocLiveBytes();
    std::string err;
    TeSession* s = OpenOurs(lines, cols, emode, &err);
    if (!s) return 0;
    size_t used = EmAllocLiveBytes() - before;
    tes_close(s);
    return used;
}

void Size(const char* label, int lines, int cols, size_t bytes, uint64_t seed, int emode)
{
    std::string stream = MakeStream(bytes, seed, lines, cols);
    int ourlines = lines < TE_MAXLINES ? lines : TE_MAXLINES;
    int ourcols = cols < TE_MAXCOLS ? cols : TE_MAXCOLS;
    double mib = bytes / (1024.0 * 1024.0);
    printf("\n%s: %.1f MiB, seed %llu\n", label, mib, static_cast<unsigned long long>(seed));
    double ours = RunOurs(stream, ourlines, ourcols, emode);
    double oursrate = MiBs(bytes, ours);
    if (ourcols != cols || ourlines != lines)
        printf("  ours      %8.1f MiB/s  (%dx%d: the engine's limit is %d columns)\n", oursrate, ourlines, ourcols,
               TE_MAXCOLS);
    else
        printf("  ours      %8.1f MiB/s  (painting into the surface)\n", oursrate);
#ifdef KESTREL_HAVE_VTERM
    double vt = MiBs(bytes, RunVterm(stream, lines, cols));
    printf("  libvterm  %8.1f MiB/s  (screen layer)   ours/libvterm %.2f\n", vt, vt > 0 ? oursrate / vt : 0);
#else
    printf("  libvterm  not built in (libvterm-dev missing)\n");
#endif
#ifdef KESTREL_HAVE_TSM
    double tsm = MiBs(bytes, RunTsm(stream, lines, cols));
    printf("  libtsm    %8.1f MiB/s                   ours/libtsm   %.2f\n", tsm, tsm > 0 ? oursrate / tsm : 0);
#else
    printf("  libtsm    not built in (libtsm-dev missing)\n");
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    double mib = 16;
    uint64_t seed = 4;
    const char* dump = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--quick")) quick = true;
        else if (!strcmp(argv[i], "--mib") && i + 1 < argc) mib = atof(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc) seed = strtoull(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--dump") && i + 1 < argc) dump = argv[++i];
        else {
            fprintf(stderr, "usage: kestrel-bench-vt [--quick] [--mib N] [--seed N] [--dump FILE]\n");
            return 2;
        }
    }
    if (quick) mib = 0.25;
    if (mib <= 0 || mib > 4096) mib = 16;
    size_t bytes = static_cast<size_t>(mib * 1024 * 1024);

    if (dump) {
        // The 80x25 stream, for replaying it elsewhere (kestrel-replay, a terminal).
        std::string s = MakeStream(bytes, seed, 25, 80);
        FILE* f = fopen(dump, "wb");
        if (!f || fwrite(s.data(), 1, s.size(), f) != s.size() || fclose(f) != 0) {
            fprintf(stderr, "kestrel-bench-vt: cannot write %s\n", dump);
            return 1;
        }
        return 0;
    }

    int emode = EmFindProcs(EM_LINUX) ? EM_LINUX : EM_TTY;
    printf("kestrel-bench-vt: the same stream in %zu KiB blocks to each terminal\n", kBlock / 1024);
    if (emode == EM_TTY)
        printf("note: the VT emulations are not built yet; ours runs the TTY emulation, which shows\n"
               "escape sequences as text instead of acting on them, so its figure is not comparable.\n");
    else
        printf("ours: the \"linux\" emulation\n");
    Size("80x25", 25, 80, bytes, seed, emode);
    Size("200x60", 60, 200, bytes, seed, emode);
    printf("\nmemory: %zu bytes through the engine's allocator for one 80x25 session "
           "(default scrollback)\n",
           OurMemory(25, 80, emode));
    return 0;
}
