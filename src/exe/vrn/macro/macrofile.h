// Macro files: the text format of recorded macros, the directory they live
// in, and reading and rewriting them.
//
// A macro file is text, one record a line, each line starting with its
// record type:
//
//   T title        H host         E emulation      L key label    K key
//   k CODE (C)     a key: the session's key code, and for a reader the
//                  character itself when it is printable ASCII, else "?"
//   h HASH         wait for the 3270 screen whose hash is HASH
//                  (32 hexadecimal digits)
//   c COL ROW      a cursor placement by mouse
//   e              the host ended a 3270 record here (nothing to play)
//   u              the session's user name was typed here
//   p              the password was typed here
//   s REF          the secret value stored under REF was typed here
//
// The header (T first, then H, E, L, K) comes first; a recording ends
// with an empty line. User names, passwords and other secrets are never in
// the file, only these references to them.
//
// Macro files are read whole and checked before any record is used: a line
// longer than MACRO_LINE_MAX, a control byte, a record of an unknown type,
// a malformed hash, key, cursor or reference, or a file that does not start
// with its T record makes the whole file unusable. Playing half of a damaged
// log-in would type the rest of it into whatever field happens to be next.
#pragma once

#include <string>
#include <vector>

enum : int {
    MACRO_LINE_MAX = 4096,        // longest line, without its line end
    MACRO_FILE_MAX = 1 << 20,     // largest macro file read
    MACRO_HASH_DIGITS = 32,       // a screen hash: an MD5 in hexadecimal
    MACRO_KEY_MAX = 0xFFFF,       // largest key code a "k" record may hold
    MACRO_POSITION_MAX = 9999,    // largest column or row of a "c" record
    MACRO_REFERENCE_MAX = 128,    // longest reference of an "s" record
};

// One record of a macro file.
struct MacroRecord {
    char type = 0;      // T H E L K k h c e u p s
    int line = 0;       // its line number, from 1
    int a = 0, b = 0;   // k: the key code; c: column and row
    std::string text;   // T H E L K: the value; h: the hash (lower case); s: the reference
};

// A file's records (blank lines are not kept) or why it was refused.
struct MacroText {
    std::vector<MacroRecord> records;
    std::vector<std::string> lines;  // the file's lines as read, line ends removed
    std::string error;               // "line N: why", or why the file could not be read
};

// 32 hexadecimal digits, nothing else.
bool macro_hash_valid(const std::string& hash);
// A reference of an "s" record: 1 to MACRO_REFERENCE_MAX letters, digits,
// ".", "_", ":" or "-".
bool macro_reference_valid(const std::string& ref);
// A header value (title, host, emulation, key, key label) that can be
// written as one line and read back as written: no control characters, no
// leading blank (the reader skips blanks after the record type), at most
// 1024 bytes.
bool macro_header_value_valid(const std::string& value);

// Parses one line (without its line end) as record `lineNumber`. False with
// *why set when it is not a well-formed record; a blank line gives a record
// of type 0.
bool macro_parse_line(const std::string& line, int lineNumber, MacroRecord* out, std::string* why);
// Splits `bytes` into lines and parses them all. False (error set) when
// any line is refused or the first line is not a T record.
bool macro_parse(const std::string& bytes, MacroText* out);
// Reads the regular file `path` (never through a symbolic link, at most
// MACRO_FILE_MAX bytes) into *bytes. False with *why set otherwise.
bool macro_read_bytes(const std::string& path, std::string* bytes, std::string* why);
// macro_read_bytes, then macro_parse.
bool macro_read_file(const std::string& path, MacroText* out);

// The line of a "k" record for `code`, with its line end: "k 65 (A)\n".
std::string macro_key_line(int code);

// "<configDirectory>/macros", created private (0700) when missing; "" when
// configDirectory is empty or the directory cannot be made.
std::string macro_directory_path(const std::string& configDirectory);
// A name that may be looked up in the macro directory: not empty, not "."
// or "..", no "/" and no control characters. Paths are never taken from a
// caller (session files come from anywhere), only names.
bool macro_name_valid(const char* name);
// 32 random hexadecimal digits (from the kernel's random source), or ""
// when no randomness can be had.
std::string macro_random_name();
// Creates a new private (0600) macro file "<dir>/<random>.ksmacro"; never
// opens a file that exists or follows a symbolic link. The descriptor, or
// -1 (errno set); *path receives the file's path.
int macro_create_file(const std::string& dir, std::string* path);
// Replaces the file `path` by `text`: the text goes into a new private file
// in the same directory, which is renamed over `path` once every byte is on
// disk. False (and `path` untouched, the new file removed) on any failure.
bool macro_replace_file(const std::string& path, const std::string& text);

// The rename that ends macro_replace_file; tests put one in that fails.
// Null restores rename(2).
using MacroRenameFunction = int (*)(const char* from, const char* to);
void macro_set_rename_function(MacroRenameFunction fn);
