// The 3270 keyboard map of a character terminal: which control characters
// and escape sequences the user's terminal sends stand for which 3270 keys.
//
// A map is written in a small language:
//
//     generic | vt100 {            # an entry: its names, then its keys
//         enter = '^m';            # a key: its name, then what the terminal sends
//         delete = '^d' | '^?';    # several sequences for one key
//         pfk1 = '\E1';            # ESC, then "1"
//         pa1 = '^p' '1';          # quoted pieces are joined into one sequence
//     }
//
// Inside quotes "\E" (or "\e") is ESC, "\n", "\r" and "\t" are what they are
// in C, a backslash before any other character gives that character, and
// "^" before a character gives its control character ("^?" is DEL). A
// sequence must start with a non-printable byte, since printable characters
// are typed into the screen. "#" starts a comment to the end of the line.
//
// The chosen entry compiles into a prefix tree that the keyboard walks one
// received byte at a time.
#pragma once

#include <string>

// One node of the key map tree.
struct te3270state {
    int match;              // the byte
    int result;             // -1: a complete sequence that does nothing (its name is not in the key table);
                            // -2: has children; >= 0: key table index
    te3270state* next;      // next node at the same level
    te3270state* address;   // first child
};

// Key table index of a key name (case-insensitive), or -1.
using KeyNameLookup = int (*)(const char* name);

// The most nodes one tree may hold; a map that needs more is refused.
constexpr int kKeyMapMaxNodes = 65536;
// The most bytes one quoted string may hold.
constexpr int kKeyMapMaxQuoted = 500;

// Parses `text`, takes the first entry whose name list holds `entryName`
// (case-insensitive) and builds its tree. Returns the root level (first
// node) or null. On a malformed text or a failing definition, *error (when
// not null) gets a one-line message with the line number, e.g.
// "line 3: expected ';', found '}'"; otherwise it is emptied.
//
// The definitions of the chosen entry read before the first failing one stay
// in force and their tree is returned; a failing definition binds none of its
// sequences. Entries before the chosen one are checked and skipped (an error
// in them leaves no tree); text after the chosen entry is not read.
te3270state* InitKeyTermCapControl(const char* text, const char* entryName, KeyNameLookup lookup,
                                   std::string* error);

// Frees a tree (null is fine). Works without recursion, so any depth is safe.
void CleanUpMapping(te3270state* root);

// Walk: the node at this level whose match is `byte`, or null.
const te3270state* KeyMapFind(const te3270state* level, unsigned char byte);

// The built-in map, whose single entry is named "generic".
extern const char kGenericKeyMap[];
