// Settings dictionary: a text buffer of key=value lines kept as text.
//
// A session file is read into an in-memory file (RAMBUFFER) and every edit
// rewrites that text with one line replaced, removed or added, so a file
// keeps its line order, comments and unknown lines through any number of
// edits.
//
// Format rules the functions below implement:
// - Lines end with LF. CR bytes are dropped by the line reader, so a CR LF
//   file reads like an LF file (a rewritten buffer has LF line ends).
// - Lines are read in pieces of at most 1023 characters; only a piece that
//   starts a line can be a section or key line.
// - Keys are seen only after the first section line (first character "[").
//   Section names are never used: any section line opens the key area.
// - A key line is key=value. Blanks (space, tab) before the key, between the
//   key and "=", and after "=" are skipped; trailing blanks of the value are
//   kept. Keys compare without regard to ASCII case; the first match wins.
// - A "{" in a value makes it a braced value: the "{" is dropped, line ends
//   are skipped and the value runs across lines to the next "}".
//
// No function here keeps process-wide state; one DICT must not be used by two
// threads at once.
#pragma once

#include <cstdint>

// An in-memory file: this header followed directly by `maxsize` text bytes
// (one block of 16 + maxsize bytes). The text is not NUL-terminated.
struct RAMBUFFER {
    uint32_t size;     // text bytes in use
    uint32_t maxsize;  // capacity
    uint32_t curpos;   // position of the line functions
    int modified;      // set by a write, cleared when the buffer is saved
    char buf[];        // the text
};

// What the last key lookup saw, kept for the rewrite that follows it. Line
// numbers count pieces as RAMfgets returns them, from 1; 0 means none.
struct DICTSCAN {
    int sectline;   // first section line
    int keyline;    // line of the matching key
    int keylines;   // pieces its value spans (more than 1 for braced values)
    int lines;      // pieces read before the scan stopped
    int lastblank;  // the last piece read was a blank line
};

struct DICT {
    RAMBUFFER* rb;
    DICTSCAN scan;
};

enum : int {
    DICT_DEFAULT_SIZE = 32768,  // capacity of a session file buffer
    DICT_LINE_MAX = 1024,       // longest line DictSetValue writes, with its LF
};

// --- in-memory file -------------------------------------------------------

void RAMrewind(RAMBUFFER* rb);
// Reads one line piece like fgets: at most n - 1 characters, ending after
// the first LF; CR and NUL bytes are dropped. Returns s, or null at the end
// of the text (or when n < 2).
char* RAMfgets(char* s, int n, RAMBUFFER* rb);
// Writes s at the current position, extending the text. Returns the number
// of bytes written, or -1 when s did not fit the capacity (then only the
// part that fits is written).
int RAMfputs(const char* s, RAMBUFFER* rb);
// Formats into a 1024-byte buffer and writes it with RAMfputs. -1 when the
// text did not fit that buffer (nothing is written) or the capacity.
int RAMfprintf(RAMBUFFER* rb, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Copies up to n line pieces (all when n < 0) from the current position of
// `in` to `out`. Returns the number copied, or -1 when `out` ran full.
int linecopy(RAMBUFFER* in, RAMBUFFER* out, int n);

// --- dictionary -----------------------------------------------------------

// Empty dictionary of `maxsize` bytes (0 means DICT_DEFAULT_SIZE). Null when
// memory is short or maxsize is negative.
DICT* DictCreate(int maxsize);
void DictClose(DICT* dict);
// Replaces the text by the bytes of the file at `path`. Returns 1, or 0 with
// the text unchanged when the file cannot be read, is not a regular file, is
// larger than the capacity or holds a NUL byte.
int DictReadFile(DICT* dict, const char* path);
// Saves the text to `path` through a new private (0600) file in the same
// directory that replaces the target only once every byte is on disk, so a
// failed save leaves the old file as it was. Clears `modified`. 1 or 0.
int DictWriteFile(DICT* dict, const char* path);
// Independent copy with the same capacity, text and position.
DICT* DictCopy(const DICT* dict);
// Copies the value of `key` into retbuf (at most bufsiz - 1 characters,
// bufsiz capped at 1024, NUL-terminated) and returns its length, or 1 when
// the key is present with an empty value. When the key is absent, copies
// `defval` (null reads as "") and returns 0. `section` is ignored: the
// format has a single key area.
int DictGetValue(DICT* dict, const char* section, const char* key, const char* defval,
                 char* retbuf, int bufsiz);
// Sets, adds or (value null) removes `key`. Returns 1, or 0 with the text
// unchanged when the dictionary is null, the key or value could not be read
// back as written (see dict.cpp), the line would exceed DICT_LINE_MAX, the
// result would exceed the capacity, or memory is short. Removing an absent
// key succeeds without change. `section` is ignored.
int DictSetValue(DICT* dict, const char* section, const char* key, const char* value);
// Why DictSetValue would refuse to store `value` (null reads as "") under
// `key`, or null when it would store it. Editors check their fields with
// this before the text reaches a dictionary.
const char* DictValueProblem(const char* key, const char* value);
