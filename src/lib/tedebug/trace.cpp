/*
 * Filters printf-style messages by a process-wide mask and route and writes them to standard
 * error, the trace file, or both. Each message call checks enabled(), formats into a stack buffer
 * and passes the bytes to emit(), which opens the file lazily. Every setter closes an open file,
 * so the next write reopens it under the current settings.
 */
#include "trace.h"

#include "osfile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The trace channel is process-wide on purpose: every layer writes to it
// without carrying a handle, and it is only used from the GUI thread.
struct TraceState {
    // Areas that trace; a message passes when it shares any bit with this.
    unsigned mask = 0;
    unsigned route = 0;
    // Owned heap copy made by strdup, freed when replaced.
    char* fileName = nullptr;
    // Null until a file-routed message arrives, and again after any setter.
    FILE* file = nullptr;
};

TraceState g_trace;

void closeFile()
{
    if (g_trace.file) {
        std::fclose(g_trace.file);
        g_trace.file = nullptr;
    }
}

// Trace files can hold host data and typed text: they are created 0600 and
// never written through a symbolic link.
FILE* openFile()
{
    if (!g_trace.file && g_trace.fileName && *g_trace.fileName) {
        int fd = os_open_write(g_trace.fileName, OS_OPEN_APPEND, 0600);
        if (fd >= 0) {
            g_trace.file = fdopen(fd, "a");
            // If the stream cannot wrap the descriptor, the descriptor is closed and this message
            // skips the file; the next message tries again.
            if (!g_trace.file)
                ::close(fd);
        }
    }
    return g_trace.file;
}

bool enabled(unsigned mask)
{
    return g_trace.route != 0 && (mask & g_trace.mask) != 0;
}

void emit(const char* text, size_t len)
{
    if (g_trace.route & (TRACE_ROUTE_STDERR | TRACE_ROUTE_STDERR_ALWAYS))
        std::fwrite(text, 1, len, stderr);
    if (g_trace.route & TRACE_ROUTE_FILE) {
        if (FILE* f = openFile()) {
            std::fwrite(text, 1, len, f);
            std::fflush(f);
        }
    }
}

} // namespace

int TE_Trace_VA(unsigned mask, const char* format, va_list args)
{
    if (!enabled(mask))
        return 0;
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0)
        return 0;
    // Longer output is cut to 4095 bytes, the buffer less its terminator; a 10000-byte message
    // emits 4095 bytes but returns 10000.
    size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    emit(buf, len);
    return n;
}

int TE_Trace(unsigned mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = TE_Trace_VA(mask, format, args);
    va_end(args);
    return n;
}

void Dump_Debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TE_Trace_VA(TRACE_DEBUG, format, args);
    va_end(args);
}

void TE_Trace_Data(unsigned mask, const char* label, const void* bytes, int count)
{
    // A negative count prints nothing; a count of zero prints only the heading.
    if (!enabled(mask) || count < 0)
        return;
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char stamp[32];
    // Fields are not zero-padded, so 9:05:03 prints as 9:5:3.
    std::snprintf(stamp, sizeof stamp, "%d:%d:%d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    TE_Trace(mask, "%s %s: %d Bytes\n", stamp, label ? label : "", count);

    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int start = 0; start < count; start += 16) {
        char line[16 * 3 + 16 + 2];
        char* o = line;
        // The last row may be short: 18 bytes give rows of 16 and 2.
        int end = start + 16 < count ? start + 16 : count;
        for (int i = start; i < end; ++i) {
            // Each byte takes exactly three characters; the size 4 leaves room for snprintf's
            // terminator, which the next write overwrites.
            std::snprintf(o, 4, "%02x ", p[i]);
            o += 3;
        }
        for (int i = start; i < end; ++i)
            *o++ = std::isprint(p[i]) ? static_cast<char>(p[i]) : '.';
        *o = '\0';
        TE_Trace(mask, "%s\n", line);
    }
}

unsigned TE_Trace_SetRoute(unsigned route)
{
    unsigned old = g_trace.route;
    g_trace.route = route;
    closeFile();
    return old;
}

unsigned TE_Trace_SetMask(unsigned mask)
{
    unsigned old = g_trace.mask;
    g_trace.mask = mask;
    closeFile();
    return old;
}

unsigned TE_Trace_Route() { return g_trace.route; }
unsigned TE_Trace_Mask() { return g_trace.mask; }

void TE_Trace_SetOutputFile(const char* name)
{
    closeFile();
    std::free(g_trace.fileName);
    // A failed copy also leaves null, which turns file output off.
    g_trace.fileName = (name && *name) ? strdup(name) : nullptr;
}
