// WppTrace.cpp - the trace sink: messages pass the host's level and flag
// filter and go to the host's line sink (standard error by default).
#include "FxRuntime.h"
#include "WppTrace.h"

#include <stdarg.h>
#include <stdio.h>

// Formats trace messages into single lines and delivers them to a replaceable sink.
// WppTraceMessage applies the on/off switch, level and flags, then hands the line to FxTraceLine,
// which checks the level alone when called directly. WppSetTraceFilter replaces filter and sink
// together under the mutex.
static unsigned g_traceLevel = TRACE_LEVEL_ERROR;
static unsigned g_traceFlags = 0xFFFFFFFFu;
static WdfTraceSink g_traceSink = nullptr;
static void* g_traceContext = nullptr;
static bool g_tracing = false;
static std::mutex g_traceMutex;

void WppSetTraceFilter(unsigned level, unsigned flags, WdfTraceSink sink, void* context)
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    g_traceLevel = level;
    g_traceFlags = flags;
    g_traceSink = sink;
    g_traceContext = context;
}

void WppInitTracing(const GUID*)
{
    g_tracing = true;
}

void WppCleanup(void)
{
    g_tracing = false;
}

void FxTraceLine(unsigned level, const char* text)
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    if (level > g_traceLevel)
        return;
    // The sink runs with the mutex held, which keeps lines whole but means it must not trace or
    // change the filter itself: the mutex is not recursive.
    if (g_traceSink != nullptr)
        g_traceSink(text, g_traceContext);
    else
        fprintf(stderr, "%s\n", text);
}

void WppTraceMessage(unsigned level, unsigned flags, const char* function, const char* format, ...)
{
    if (!g_tracing || level > g_traceLevel || (flags & g_traceFlags) == 0)
        return;
    char text[1024];
    int used = snprintf(text, sizeof(text), "[%u:%02X] %s: ", level, flags, function);
    // If the prefix fails or does not fit, the message is written from the start instead, keeping
    // the remaining size positive.
    if (used < 0 || used >= (int)sizeof(text))
        used = 0;
    va_list args;
    va_start(args, format);
    vsnprintf(text + used, sizeof(text) - used, format, args);
    va_end(args);
    FxTraceLine(level, text);
}
