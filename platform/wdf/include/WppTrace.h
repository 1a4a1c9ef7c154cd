// WppTrace.h - the software-tracing calls the driver makes. Our framework
// turns them into a filtered text sink that the device host chooses (level,
// flag mask, destination).
#pragma once

#include <windows.h>

#define TRACE_LEVEL_NONE        0
#define TRACE_LEVEL_CRITICAL    1
#define TRACE_LEVEL_ERROR       2
#define TRACE_LEVEL_WARNING     3
#define TRACE_LEVEL_INFORMATION 4
#define TRACE_LEVEL_VERBOSE     5

void WppInitTracing(const GUID* controlGuid);
void WppCleanup(void);
void WppTraceMessage(unsigned level, unsigned flags, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define WPP_INIT_TRACING(driverObject, registryPath) WppInitTracing(&WPP_CONTROL_GUID)
#define WPP_CLEANUP(driverObject)                    WppCleanup()
#define TraceEvents(level, flags, ...)               WppTraceMessage((level), (flags), __FUNCTION__, __VA_ARGS__)
