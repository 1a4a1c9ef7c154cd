// filewriter_record: records a numbered test stream through the file writer
// in the system's filter graph, for the outside readers to check.
//   filewriter_record <file> <frames> <segment units> [width height avgTimePerFrame]
#include <stdio.h>
#include <stdlib.h>

#include "AviLayoutCheck.h"
#include "FileWriterDX.h"
#include "GraphRecorder.h"
#include "RiffWalker.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && argc != 7) {
        fprintf(stderr, "usage: filewriter_record <file> <frames> <segment units> [width height avgTimePerFrame]\n");
        return 2;
    }
    RecordOptions options;
    options.frames = static_cast<uint32_t>(_wtoi(argv[2]));
    uint32_t units = static_cast<uint32_t>(wcstoul(argv[3], NULL, 10));
    if (argc == 7) {
        options.width = _wtoi(argv[4]);
        options.height = _wtoi(argv[5]);
        options.avgTimePerFrame = _wtoi64(argv[6]);
    }

    CoInitializeEx(NULL, COINIT_MULTITHREADED);
    HRESULT hr = E_FAIL;
    CUnknown* unknown = CFileWriterDX::CreateInstance(NULL, &hr);
    if (unknown == NULL) {
        fprintf(stderr, "cannot create the file writer: 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }
    unknown->NonDelegatingAddRef();
    CFileWriterDX* writer = static_cast<CFileWriterDX*>(unknown);
    if (units != 0)
        writer->InputPin()->SetSegmentUnits(units);
    RecordResult r = RecordThroughGraph(writer, argv[1], options);
    unknown->NonDelegatingRelease();
    CoUninitialize();

    if (FAILED(r.hr)) {
        fprintf(stderr, "%s failed: 0x%08lX\n", r.step.c_str(), static_cast<unsigned long>(r.hr));
        return 1;
    }
    std::vector<uint8_t> bytes = ReadWholeFile(argv[1]);
    AviLayout layout = CheckAviLayout(bytes);
    printf("event=%ld written=%ld dropped=%ld segments=%u frames=%u layout=%s\n", r.finalEvent, r.written, r.dropped,
           static_cast<unsigned>(layout.segmentFrames.size()), layout.totalFrames,
           layout.Ok() ? "ok" : layout.error.c_str());
    bool ok = r.finalEvent == EC_COMPLETE && r.written == static_cast<long>(options.frames) && r.dropped == 0 &&
              layout.Ok() && layout.totalFrames == options.frames;
    return ok ? 0 : 1;
}
