// The engine's numeric error reporter.
//
// Lower layers never throw: they report a failure by number and leave the
// previous state usable. Without a message catalogue each report is written
// to the trace as "Error #N (no strings file)".
#pragma once

// Reports error `code` (the optional arguments would fill the catalogue's
// message) and remembers it as the last error. Returns `code`.
int error(int code, ...);
int lasterror();
void clearerror();
