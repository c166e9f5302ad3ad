// Printing and capture: six printer slots that take host data (transparent
// printing, the print controller), screen and cursor-line prints and
// automatic line printing, and the capture of the received data stream to
// a file or a spooler.
//
// Files are created private (0600) and never through a symbolic link;
// spooler commands run without a shell. A slot whose destination is 0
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

int setcapt(LPTE lpte, int state);
void capture(LPTE lpte, int byte);
int setprint(LPTE lpte, int state);
void tprint(LPTE lpte, int byte);
void prcurlin(LPTE lpte, int line);
void prscreen(LPTE lpte);
int setaux(LPTE lpte, int bits);
int _te_macsub(LPTE lpte, const char* pattern, char* out, int size, int digits, int restart);
FILE* cpopen(LPTE lpte, const char* pattern, int mode, int printer);
int cpclose(LPTE lpte, FILE* stream, int mode);
// Closes every open printer slot and the capture (session end).
void prcloseall(LPTE lpte);

// The print job of the embedder (the desktop's printer): open, write one
// byte, close. Without hooks the print-job destination cannot open.
struct TePrintJobHooks {
    void* (*open)(LPTE lpte);
    int (*write)(void* job, int c);
    int (*close)(void* job);
};
void TeSetPrintJobHooks(const TePrintJobHooks* hooks);
