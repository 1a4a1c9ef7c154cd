/*
 * Runs one complete recording as a list of named steps, from creating the graph to reading the
 * writer's frame counts after the stop. The first step that fails leaves its name in the result
 * and jumps to the common cleanup, which a successful run also passes through. A timeout is not a
 * failed step: hr can be S_OK while finalEvent is still 0, so callers have to check both.
 */
#include "GraphRecorder.h"

#include "FileWriterInterface.h"
#include "TestSource.h"

namespace {

// Takes the pointer by reference to clear it, and accepts NULL, so cleanup can cover interfaces
// that were never obtained.
template <typename T>
void SafeRelease(T*& p)
{
    if (p != NULL) {
        p->Release();
        p = NULL;
    }
}

}  // namespace

RecordResult RecordThroughGraph(IBaseFilter* writer, const std::wstring& path, const RecordOptions& options)
{
    RecordResult result;
    // Everything the cleanup touches is declared and initialised here, because C++ does not let a
    // goto jump over an initialisation in the same scope.
    IGraphBuilder* graph = NULL;
    IMediaControl* control = NULL;
    IMediaEvent* events = NULL;
    IFileSinkFilter* sink = NULL;
    IFileWriterDXParam* param = NULL;
    IAMDroppedFrames* dropped = NULL;
    IPin* in = NULL;
    CTestSource* source = NULL;
    HANDLE lock = INVALID_HANDLE_VALUE;
    HRESULT hr = S_OK;

// Only FAILED codes stop the run; success codes such as S_FALSE carry on. The macro relies on hr,
// result and the label done in the enclosing function.
#define STEP(name, expr)                                                                                               \
    do {                                                                                                               \
        hr = (expr);                                                                                                   \
        if (FAILED(hr)) {                                                                                              \
            result.step = name;                                                                                        \
            goto done;                                                                                                 \
        }                                                                                                              \
    } while (0)

    STEP("create graph", CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                          reinterpret_cast<void**>(&graph)));
    source = CTestSource::Create(options.width, options.height, options.avgTimePerFrame, options.frames);
    STEP("create source", source != NULL ? S_OK : E_OUTOFMEMORY);
    STEP("add source", graph->AddFilter(source, L"Test source"));
    STEP("add writer", graph->AddFilter(writer, L"ZelFileWriter"));
    STEP("file sink", writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)));
    STEP("set file name", sink->SetFileName(path.c_str(), NULL));
    // Unless told otherwise, room for the whole stream, so that no frame is
    // dropped however the threads run.
    STEP("writer param", writer->QueryInterface(IID_IFileWriterDXParam, reinterpret_cast<void**>(&param)));
    // The default of 20 frames gives 20 + 2 = 22 buffers.
    STEP("buffer count",
         param->SetBufferCount(options.bufferCount != 0 ? options.bufferCount : static_cast<LONG>(options.frames) + 2));
    STEP("find input", writer->FindPin(L"Input", &in));
    // ConnectDirect puts no other filter in between, so the writer has to accept the source's own
    // type. NULL leaves the choice of type to the pins.
    STEP("connect", graph->ConnectDirect(source->GetPin(0), in, NULL));
    STEP("media control", graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)));
    STEP("media event", graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)));
    if (options.lockFileBeforeRun) {
        // Share mode 0 makes every later open of the file fail until the handle is closed.
        // OPEN_EXISTING means the file must already be there after the steps above, or this step
        // fails.
        lock = CreateFileW(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        STEP("lock file", lock != INVALID_HANDLE_VALUE ? S_OK : HRESULT_FROM_WIN32(GetLastError()));
    }
    STEP("run", control->Run());

    // Each pass takes one event or waits up to 100 ms, and counts as 100 ms either way. The
    // default timeout of 20,000 thus allows at most 200 passes.
    for (DWORD waited = 0; waited < options.timeoutMs && result.finalEvent == 0; waited += 100) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (events->GetEvent(&code, &p1, &p2, 100) == S_OK) {
            if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
                // A nonzero finalEvent ends the loop. Other events are only freed, and they use up
                // a pass.
                result.finalEvent = code;
                result.finalParam1 = p1;
            }
            events->FreeEventParams(code, p1, p2);
        }
    }
    // Also reached after a timeout, so the graph is stopped before the counts are read.
    STEP("stop", control->Stop());
    STEP("dropped frames", writer->QueryInterface(IID_IAMDroppedFrames, reinterpret_cast<void**>(&dropped)));
    dropped->GetNumNotDropped(&result.written);
    dropped->GetNumDropped(&result.dropped);
    result.delivered = static_cast<long>(source->Delivered());
#undef STEP

done:
    result.hr = hr;
    if (lock != INVALID_HANDLE_VALUE)
        CloseHandle(lock);
    // The writer belongs to the caller and outlives the graph, so it is taken out before the graph
    // is released. On an early failure a filter may not have been added yet; the error from
    // RemoveFilter is ignored.
    if (graph != NULL) {
        graph->RemoveFilter(writer);
        if (source != NULL)
            graph->RemoveFilter(source);
    }
    SafeRelease(dropped);
    SafeRelease(in);
    SafeRelease(param);
    SafeRelease(sink);
    SafeRelease(events);
    SafeRelease(control);
    SafeRelease(graph);
    // Gives back the function's own reference from Create, after the graph has let go of the
    // source.
    if (source != NULL)
        source->NonDelegatingRelease();
    return result;
}
