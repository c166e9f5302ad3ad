// A headless terminal session: one terminal record drawing into the memory
// surface of a headless graphics window, built and configured the way the
// application builds a session (construction, resize, emulation, colours,
// size, code pages), with the bytes the emulation sends to the host kept
// in memory. The test-script harness, kestrel-replay, the engine fuzz
// target and the benchmark drive the engine through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "em.h"
#include "pglheadless.h"

// What a session is built with; tes_defaults gives the values of a
// default session file, TTY and a 24 x 80 screen of 8 x 16 pixel cells.
struct TesConfig {
    int emode;            // emulation number (em.h EM_*)
    int lines, cols;      // screen size
    int colorfg0;         // text colours: 1-based palette entries; 0 = leave
    int colorbg0;
    int colorfg4;         // bold text colour
    int mbmode;           // multi-byte mode (1 = UTF-8)
    int bsdel;            // Backspace sends DEL
    int cellw, cellh;     // pixel size of a cell (the window is sized for it)
    int scrollback;       // scrollback lines; 0 = the engine's default
    std::string cpfile;   // code page data file; "" = the built-in tables
    std::string cptrxin;  // host code page (loaded only from a cpfile); "" = keep
                          // the construction tables
};
void tes_defaults(TesConfig* config);

// The code page data file the program would use (paths.h: RDROOT's tree,
// the source tree of the build tree the tool runs from, or the installed
// one); "" when there is none (sessions then use the built-in tables).
std::string tes_codepage_file();


struct TeSession {
    pgl_t* pgl;
    LPTE lpte;
    std::string replies;  // bytes sent towards the host, oldest first
    size_t replylimit;    // replies beyond this many bytes are dropped
};

// A session of emulation `emode` with lines x cols, the defaults otherwise
// and the source tree's code page file; null with a message in *err.
TeSession* tes_open_emulation(int emode, int lines, int cols, std::string* err);

// A new session, the screen blank with the cursor home, or null with a message in *err (no such emulation, no
// memory, no surface).
TeSession* tes_open(const TesConfig& config, std::string* err);
void tes_close(TeSession* s);

// One batch of received bytes, as the data pump hands them over (ttywrite),
// then the screen painted and the caret placed.
void tes_feed(TeSession* s, const void* bytes, size_t count);
// The same bytes, each as a batch of its own (a host that sends one byte
// per read), each through ttyout: the road of one byte, never the bulk
// text path, so comparing the two checks one against the other.
void tes_feed_bytewise(TeSession* s, const void* bytes, size_t count);

// Resize to lines x cols (window and screen), as the application does when
// its size settings change.
void tes_resize(TeSession* s, int lines, int cols);

// The compact attribute form of screen line `line`: runs of cells with the
// same attributes, separated by single spaces. A run is the cell count,
// then the flag letters in this order, or "-" when none is set:
//   b bold, u underline, k blink, r reverse, i invisible, p protected,
//   s protected from selective erase, e embedded field attribute;
// then, for cells that carry their own colour byte, "/" and the foreground
// and background colour numbers as two hexadecimal digits. Example:
// "5- 3bu 2r/1e 70-" is 5 plain cells, 3 bold underlined, 2 reverse with
// foreground 1 on background 14, and 70 plain. "" for a line outside the
// screen.
std::string tes_line_attrs(LPTE lpte, int line);
// The flags part of one attribute word, as in tes_line_attrs.
std::string tes_attr_flags(CHATTR attr);
// The UTF-8 text of screen line `line`, trailing blanks trimmed.
std::string tes_line_text(LPTE lpte, int line);
// The k-th newest scrollback line (k = 1 the newest) as text, "" when
// there is none.
std::string tes_sb_text(LPTE lpte, int k);

// How two sessions fed the same bytes differ: buffer and display cursors,
// pending wrap, current attribute, parser state, protect and block modes,
// screen size, every line's attribute and cells, and the replies. "" when
// they agree; otherwise one line of the record fields and one a cell.
std::string tes_differences(const TeSession* a, const TeSession* b);

// A session for a fuzz target: the default settings with emulation
// `emode` and the code page file `cpfile`, a short scrollback (resizes
// re-wrap the whole ring: a short one keeps them cheap enough for many runs
// a second, and wrap-around comes sooner) and a 64 KiB reply limit. A
// session that cannot be opened ends the process with a message that
// names `who`.
TeSession* tes_open_fuzz(int emode, const std::string& cpfile, const char* who);
// One chunk of a fuzz input to both sessions of a pair: to `bulk` as the
// data pump hands it over, to `single` one byte at a time, painted after
// every byte (`paint_each`) or once at the end.
void tes_feed_pair(TeSession* bulk, TeSession* single, const uint8_t* bytes, size_t count, bool paint_each);
// The two sessions of a pair left the same terminal behind; otherwise the
// difference is printed, naming `who`, and the process aborts.
void tes_expect_same(TeSession* a, TeSession* b, const char* who);
