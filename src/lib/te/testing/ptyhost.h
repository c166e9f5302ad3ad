// A real program on a pseudo-terminal, driven like a user at a terminal:
// its output goes into a headless session (and is kept, so that another
// terminal emulator can be fed the same bytes), whatever the emulation
// sends back (answers to device-attribute and cursor-position requests) is
// written to the program at once, and keys are typed with pty_send.
#pragma once

#include <string>
#include <vector>

#include "teheadless.h"

struct PtyHost;

struct PtyHostOptions {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH
    std::vector<std::string> env;   // "NAME=value" added to (or replacing in) the environment
    int lines = 24, cols = 80;      // window size told to the program
    std::string cwd;                // "" = a private temporary directory, removed at the end
};

// Starts the program. `session` may be null (the output is only kept).
// Null with a message in *err when the program cannot be started.
PtyHost* pty_start(const PtyHostOptions& options, TeSession* session, std::string* err);
// Reads and feeds output until nothing arrived for `quiet_ms`, or
// `timeout_ms` passed, or the program closed the terminal. False on timeout.
bool pty_settle(PtyHost* host, int quiet_ms, int timeout_ms);
// Reads and feeds output until some screen line of the session contains
// `text` (UTF-8). False when `timeout_ms` passed first or the program ended.
bool pty_wait_for(PtyHost* host, const std::string& text, int timeout_ms);
// Types bytes to the program.
void pty_send(PtyHost* host, const std::string& bytes);
// Every byte the program wrote so far.
const std::string& pty_output(const PtyHost* host);
// Waits up to `timeout_ms` for the program to end (reading and feeding its
// last output), kills it after that, frees everything. The exit status as
// from waitpid's WEXITSTATUS, or -1 when it had to be killed.
int pty_finish(PtyHost* host, int timeout_ms);

// What the tests that run programs on a pseudo-terminal share.
// Whether an executable of that name is on PATH.
bool pty_on_path(const std::string& exe);
// Writes a whole file; false when it could not be written.
bool pty_write_file(const std::string& path, const std::string& text);
// Removes a directory tree (never following symbolic links).
void pty_remove_tree(const std::string& dir);
