// Trace channel: mask-filtered diagnostic output shared by every layer.
//
// A message is written only when its mask bit is set in the global mask and
// the route is not 0. Route bits 0x02 and 0x08 send it to standard error,
// 0x04 appends it to the trace file. There are no levels beyond the masks.
#pragma once

#include <cstdarg>
#include <cstddef>

// Mask bits of the areas that trace. The numbers are kept in users' settings
// ("debug/mask"), so they never change.
enum : unsigned {
    TRACE_DATA = 0x1,            // raw host data
    TRACE_EMULATION = 0x10,      // emulation selection, remote size
    TRACE_KEYBOARD = 0x200,      // keyboard layouts
    TRACE_CONNECTION = 0x800,    // connections
    TRACE_PRINT = 0x1000,        // printing and capture
    TRACE_SSH = 0x4000,
    TRACE_DEBUG = 0x8000,        // Dump_Debug
    TRACE_RESIZE = 0x40000,
    TRACE_PS_DUMP = 0x80000,     // 3270 presentation-space dumps
    TRACE_3270_NET = 0x100000,
    TRACE_MACRO = 0x200000,
    TRACE_ERROR = 0x80000000u,   // numeric error reports; always on in the application
};

// Route bits.
enum : unsigned {
    TRACE_ROUTE_STDERR = 0x02,
    TRACE_ROUTE_FILE = 0x04,
    TRACE_ROUTE_STDERR_ALWAYS = 0x08,
};

int TE_Trace(unsigned mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TE_Trace_VA(unsigned mask, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// Hex dump under a time-stamped heading: "H:M:S label: N Bytes", then 16 bytes
// a line as "%02x " followed by their printable characters.
void TE_Trace_Data(unsigned mask, const char* label, const void* bytes, int count);
unsigned TE_Trace_SetRoute(unsigned route);  // returns the old route
unsigned TE_Trace_SetMask(unsigned mask);    // returns the old mask
unsigned TE_Trace_Route();
unsigned TE_Trace_Mask();
// Names the append-only trace file (created 0600, never through a symbolic
// link). A null or empty name turns file output off.
void TE_Trace_SetOutputFile(const char* name);
void Dump_Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
