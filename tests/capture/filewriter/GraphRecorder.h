// Records a test stream through a file writer in the system's own filter
// graph manager, and reports the events the graph gives back.
#pragma once

#include <streams.h>
#include <string>
#include <vector>

struct RecordOptions {
    int width = 64;
    int height = 48;
    REFERENCE_TIME avgTimePerFrame = 400000;  // 25 frames per second
    uint32_t frames = 20;
    LONG bufferCount = 0;  // the writer's ring; 0: room for the whole stream
    DWORD timeoutMs = 20000;
    bool lockFileBeforeRun = false;  // hold the named file open, unshared, while the graph runs
};

struct RecordResult {
    HRESULT hr = E_FAIL;  // the first failing step, or S_OK
    std::string step;     // which step failed
    long finalEvent = 0;  // EC_COMPLETE, EC_ERRORABORT, ... (0 when none came in time)
    LONG_PTR finalParam1 = 0;
    long written = -1;  // IAMDroppedFrames after the stop
    long dropped = -1;
    long delivered = -1;  // frames the source handed to the writer
};

// Builds source -> writer, names the file, runs until the graph reports
// completion or an error, and stops. The writer is referenced by the caller.
RecordResult RecordThroughGraph(IBaseFilter* writer, const std::wstring& path, const RecordOptions& options);
