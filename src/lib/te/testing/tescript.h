// Terminal test scripts (".kts"): bytes in, screen and replies out.
//
// A script is a text file of one command a line; "#" starts a comment line,
// blank lines are ignored. Words are separated by blanks; a string is
// written in double quotes with C escapes (\e or \E for ESC, \a \b \t \n
// \v \f \r \0, \\, \", \xHH, \NNN octal); numbers are decimal or 0x hex.
//
//   term NAME [LxC]        a fresh terminal of emulation NAME (a terminal
//                          name, case-insensitive) with L lines and C
//                          columns (default 24x80); every script starts
//                          with one and may start over with another
//   push "bytes" ...       the bytes (strings are joined) as one received
//                          batch; replaying one byte at a time makes each
//                          byte a batch of its own
//   repeat N "bytes" ...   the bytes N times over, as one batch
//   reply "bytes"          the bytes sent to the host since the last reply
//                          check are exactly these (reply "" = none)
//   cursor R C             buffer cursor on line R, column C (0-based)
//   row N "text"           screen line N shows text (UTF-8; trailing blanks
//                          of both sides are ignored)
//   attrs N "form"         attributes of line N in the compact form of
//                          tes_line_attrs (teheadless.h)
//   lattr N V              line attribute byte of line N
//   sb K "text"            the K-th newest scrollback line (1 = newest)
//   sbcount N              lines stored in the scrollback
//   key CODE "bytes"       the emulation's string for key CODE (a number or
//                          a key name such as F1, UP, BACKSPACE);
//                          key CODE none: the key sends nothing
//   fnkey CODE             press the key: its string goes to the host (and
//                          to the screen with local echo)
//   set FIELD V            set a record field (see kts_field_names)
//   expect FIELD V         a record field holds V
//   reset                  EmReset with the terminal's emulation
//   resize LxC             resize the window and the screen
//   view N                 scroll the view back N lines (0 = live screen)
//   paintcheck             the pixels drawn so far equal a full repaint of
//                          the same buffer
//
// Every script is run twice by the runner: each push as one batch, and
// each byte as a batch of its own; both runs must pass.
#pragma once

#include <string>

struct KtsOptions {
    bool bytewise;       // feed each byte as a batch of its own
    std::string cpfile;  // code page data file for the sessions ("" = built-in tables)
};

// Runs the script `text` (named `name` in messages). Returns the number of
// failed checks and errors; every failure is one line in *log, as
// "name:line: message".
int kts_run(const std::string& text, const std::string& name, const KtsOptions& options, std::string* log);
// The same for a file; a file that cannot be read is one failure.
int kts_run_file(const std::string& path, const KtsOptions& options, std::string* log);
// The names `set` and `expect` accept, blank-separated.
std::string kts_field_names();
