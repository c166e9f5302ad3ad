/*
 * Remembers the last reported error code and writes each report to the trace under TRACE_ERROR.
 */
#include "error.h"

#include "trace.h"

namespace {
int g_lastError = 0;
}

int error(int code, ...)
{
    g_lastError = code;
    TE_Trace(TRACE_ERROR, "Error #%d (no strings file)\n", code);
    return code;
}

int lasterror() { return g_lastError; }
void clearerror() { g_lastError = 0; }
