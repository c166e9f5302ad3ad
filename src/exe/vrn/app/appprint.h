// Printing on the desktop's printers: the screen ("Print Screen") and the
// print stream a host sends to a printer slot whose destination is the
// system printer. Both go through the session's one print job: a print
// dialog, a printer, a painter and a monospaced font sized so that a page
// of the configured lines and columns fits the printable area.
//
// GUI thread only.
#pragma once

#include <cstddef>

#include "te/te.h"

struct app_s;
class QPrinter;

// Opens the session's print job for pages of `lines` x `cols` characters
// (-1 for either: the current printer slot's page size; sizes below 1 count
// as 1). Asks the user for a printer ("Print Setup"). The session, or null
// when the user cancelled or the session already has a job open.
app_s* app_print_start(app_s* app, int lines, int cols);
// One screen line: at most `printCols` of the `length` cells, then the next
// line (a new page first when the page is full).
void app_print_addline_chattr(app_s* app, const CHATTR* cells, int length);
// One cell's character at the current position; a full line goes on on the
// next one.
void app_print_add_chattr(app_s* app, unsigned long c);
// One byte of a host's print stream: tab (two widths), line feed (next line,
// same column), form feed (new page), carriage return (column 0); other
// control bytes are dropped; anything else is a character of the host's
// code page.
void app_print_write(app_s* app, int c);
void app_print_newpage(app_s* app);
// Ends the job: the printer prints what was put on it. A job on which
// nothing was put prints nothing.
void app_print_end(app_s* app);

// "Print Screen": the session's screen on one job. Refused, with a word to
// the user, while the host's print job is open. True when it was printed.
bool app_print_screen(app_s* app);

// Connects the engine's print-job destination to the sessions' print jobs
// (once per process). The engine opens a job from inside the data pump, so
// the print dialog is never shown there: the host's bytes are kept until the
// user has answered it from the event loop.
void app_print_register_hooks();
// The session's end: whatever print is still open ends (after the engine
// closed its own).
void app_print_free(app_s* app);

// Replaces the print dialog (tests, headless use): called with the printer
// instead of showing the dialog; it may set the printer up and returns
// whether to print. Null restores the dialog.
using AppPrintDialogHook = bool (*)(QPrinter* printer, void* ctx);
void app_print_set_dialog_hook(AppPrintDialogHook hook, void* ctx);
// Bytes of a host's print kept while the dialog has not been answered
// (64 MiB); past them the print fails. The previous value.
size_t app_print_set_buffer_limit(size_t bytes);
