// The benchmark's VT byte streams: seeded and reproducible, each shaped
// like one kind of real terminal output, made for a given screen size.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// splitmix64: a fixed, portable sequence for a given seed.
struct VtRandom {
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

struct VtStream {
    const char* name;  // as --stream takes it
    const char* what;  // one line for the benchmark's output
    // One piece of output (a line, a few lines or a frame) for a
    // lines x cols screen, appended to *out.
    void (*piece)(std::string* out, VtRandom* r, int lines, int cols);
};

// mixed, text, app, forms: the VT streams every terminal runs.
extern const VtStream kVtStreams[4];

// wy60: the screens of "forms" in Wyse 60 sequences, made for a Wyse 60
// screen of lines x cols with a status line besides; "forms" made for one
// line more draws the same screens, its last line standing in for the
// status line. Only ours speaks it.
extern const VtStream kWy60Stream;

// ibm3151: data-entry screens as an IBM 3151 host draws them (fields
// between attribute cells, field mode), for an IBM 3151 screen of lines x
// cols and its message line; kIbm3151VtTwin made for one line more draws
// the same screens in VT sequences (it is not a --stream of its own).
extern const VtStream kIbm3151Stream;
extern const VtStream kIbm3151VtTwin;

// The stream named `name` (one of kVtStreams, kWy60Stream or
// kIbm3151Stream), or null.
const VtStream* VtStreamFind(const char* name);

// `bytes` bytes of the stream for a lines x cols screen (cut at that size,
// possibly inside a sequence), the same for the same seed.
std::string VtStreamMake(const VtStream& stream, size_t bytes, uint64_t seed, int lines, int cols);

// Whole pieces of the stream, until there are at least `bytes` bytes;
// *pieces gets their count (may be null).
std::string VtStreamMakeWhole(const VtStream& stream, size_t bytes, uint64_t seed, int lines, int cols,
                              size_t* pieces);
// Exactly `pieces` pieces of the stream: with the same seed, the wy60 and
// forms streams then draw the same screens, and so do ibm3151 and its VT
// twin.
std::string VtStreamMakePieces(const VtStream& stream, size_t pieces, uint64_t seed, int lines, int cols);

// printf onto the end of *out (at most 255 characters).
[[gnu::format(printf, 2, 3)]] void VtAppendf(std::string* out, const char* fmt, ...);
void VtAppendv(std::string* out, const char* fmt, va_list ap);
