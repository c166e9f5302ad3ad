// Printing and capture: six printer slots that take host data (transparent
// printing, the print controller), screen and cursor-line prints and
// automatic line printing, and the capture of the received data stream to
// a file or a spooler.
//
// Files are created private (0600) and never through a symbolic link; an
// existing file is truncated only when the slot's flags say "overwrite"
// (0x2). Relative names are made under `prdir` and refused without one.
// Spooler commands run without a shell. A slot whose destination is 0
// (none, the settings' "Ignore") prints nothing.
#pragma once

#include <cstdio>

#include "te/te.h"

// Slot states (`prstat`).
enum : int {
    PR_CLOSED = 0,
    PR_OPEN = 1,
    PR_PRINTING = 4,     // screen, line or automatic lines
    PR_TRANSPARENT = 6,  // host data (print controller)
    PR_HELD = 8,
    PR_FLUSH = 16,
};

// Destinations (`prmode`, `camode`).
enum : int {
    PM_NONE = 0,
    PM_FILE = 1,
    PM_FILE2 = 2,
    PM_SPOOLER = 3,
    PM_PRINTJOB = 4,
    PM_SCREEN = 5,
    PM_CAPTURE = 6,
};

// Flags of `prflags` and `caflags`.
enum : int {
    PRF_APPEND = 0x1,
    PRF_OVERWRITE = 0x2,  // also: close at the end of each print
    PRF_FLUSH = 0x8,
    PRF_BINARY = 0x10,    // capture: keep NUL, CR and DEL
    PRF_NAMES = 0x20,     // capture: write each byte as its printable name
};

// Flags of `prsettype`.
enum : int {
    PRS_RAWDEVICE = 0x20,
    PRS_FORMFEED = 0x80,  // a form feed when a file is closed
};

// Capture state 0 off, 1 paused, 2 capturing; 1 when the destination could
// not be opened (the state is then unchanged).
// The current printer slot, null when `current_printer` names none. Every
// received byte asks for its state, so both are inline.
inline printer_data* prcurrent(LPTE lpte)
{
    if (lpte->current_printer < 0 || lpte->current_printer >= TE_PRINTERS) return nullptr;
    return &lpte->pr_data[lpte->current_printer];
}
// Its state (`prstat`), 0 without a current slot.
inline int prcurstate(LPTE lpte)
{
    const printer_data* p = prcurrent(lpte);
    return p ? p->prstat : PR_CLOSED;
}

int setcapt(LPTE lpte, int state);
// One received byte to the capture.
void capture(LPTE lpte, int byte);
// The printable name of a byte as the capture writes it: "A", "<ESC>",
// "<DEL>", and for a byte of 128 or more "+" and the name of its low seven
// bits ("+<ESC>" for 0x9B). Its length; `out` needs 8 bytes.
int chname(int byte, char* out, int size);
// State of the current printer slot; 1 when the destination could not be
// opened (the state is then unchanged).
int setprint(LPTE lpte, int state);
// One byte to the current printer slot (only while it prints).
void tprint(LPTE lpte, int byte);
void prcurlin(LPTE lpte, int line);
void prscreen(LPTE lpte);
// Automatic printing: the cursor line, as a line feed leaves it (nothing
// while the slot is already printing host data).
void prautoline(LPTE lpte);
// Turns automatic printing off. The job its lines shared ends (the desktop
// prints it) unless the capture or a print in progress still uses it.
void prautooff(LPTE lpte);
int setaux(LPTE lpte, int bits);
int _te_macsub(LPTE lpte, const char* pattern, char* out, int size, int digits, int restart);
// Opens a capture (printer 0) or print (printer 1) destination of mode 1-3:
// the file named by `pattern` ("#" numbered), or for mode 3 the spooler
// command `spooler`. Null on failure (reported).
FILE* cpopen(LPTE lpte, const char* pattern, int mode, int printer);
// Closes a stream cpopen opened (mode 6: stops the capture instead). 0, or
// 1 when the close failed (reported).
int cpclose(LPTE lpte, FILE* stream, int mode);
// Closes every open printer slot, the print job and the capture (session end).
void prcloseall(LPTE lpte);

// The print job of the embedder (the desktop's printer): open, write one
// byte (1 written, 0 failed), close. Without hooks the print-job destination
// cannot open. One process-wide set, installed once at start-up.
struct TePrintJobHooks {
    void* (*open)(LPTE lpte);
    int (*write)(void* job, int c);
    int (*close)(void* job);
};
void TeSetPrintJobHooks(const TePrintJobHooks* hooks);
