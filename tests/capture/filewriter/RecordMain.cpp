// filewriter_record: records a numbered test stream through the file writer
// in the system's filter graph, for the outside readers to check.
//   filewriter_record <file> <frames> <segment units> [width height avgTimePerFrame]
//                     [--disk <bytes> | --disk-taken <bytes> | --end-at <bytes> | --end-after-writes <n>]
//                     [--ring <frames>]
// --disk: the file is on a disk that holds that many bytes; the recording
//   must fail with a full disk and leave a finished file of the frames it kept.
// --disk-taken: the same, and another file takes at once whatever room
//   cutting the file back frees.
// --end-at: the program ends (unknown to the writer) when the file reaches
//   that many bytes; the file must hold whole frames up to there.
// --end-after-writes: the program ends after the writer's first n writes.
// --ring: the writer's ring (by default room for the whole stream).
// Prints what the file holds; "frames=" is the number of whole frames.
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "AviLayoutCheck.h"
#include "FileWriterDX.h"
#include "GraphRecorder.h"
#include "LimitedAviFile.h"
#include "RiffWalker.h"

namespace {

// The frames count 0, 1, 2, ... from the file's first one.
bool NumberedInOrder(const std::vector<uint8_t>& bytes, const AviLayout& layout)
{
    for (size_t i = 0; i < layout.frameData.size(); i++) {
        uint32_t n = 0;
        memcpy(&n, &bytes[layout.frameData[i]], 4);
        if (n != i)
            return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int positional = argc;
    for (int i = 1; i < argc; i++) {
        if (wcsncmp(argv[i], L"--", 2) == 0) {
            positional = i;
            break;
        }
    }
    if ((positional != 4 && positional != 7) || (argc - positional) % 2 != 0) {
        fprintf(stderr, "usage: filewriter_record <file> <frames> <segment units> [width height avgTimePerFrame]"
                        " [--disk <bytes> | --disk-taken <bytes> | --end-at <bytes> | --end-after-writes <n>]"
                        " [--ring <frames>]\n");
        return 2;
    }
    RecordOptions options;
    options.frames = static_cast<uint32_t>(wcstoul(argv[2], NULL, 10));
    uint32_t units = static_cast<uint32_t>(wcstoul(argv[3], NULL, 10));
    if (positional == 7) {
        options.width = _wtoi(argv[4]);
        options.height = _wtoi(argv[5]);
        options.avgTimePerFrame = _wtoi64(argv[6]);
    }
    CLimitedAviFileFactory limited(CWin32AviFileFactory::Instance());
    for (int i = positional; i < argc; i += 2) {
        if (wcscmp(argv[i], L"--disk") == 0 || wcscmp(argv[i], L"--disk-taken") == 0) {
            limited.diskBytes = _wtoi64(argv[i + 1]);
            limited.othersTakeFreedRoom = wcscmp(argv[i], L"--disk-taken") == 0;
        } else if (wcscmp(argv[i], L"--end-at") == 0) {
            limited.endAt = _wtoi64(argv[i + 1]);
        } else if (wcscmp(argv[i], L"--end-after-writes") == 0) {
            limited.endAfterWrites = _wtoi64(argv[i + 1]);
        } else if (wcscmp(argv[i], L"--ring") == 0) {
            options.bufferCount = _wtoi(argv[i + 1]);
        } else {
            fprintf(stderr, "unknown option %ls\n", argv[i]);
            return 2;
        }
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
    // Taking freed room lowers what the disk holds for the file.
    const int64_t diskBytes = limited.diskBytes;
    const bool cut = limited.endAt >= 0 || limited.endAfterWrites >= 0;
    if (diskBytes >= 0 || cut)
        writer->InputPin()->SetFileFactory(&limited);
    RecordResult r = RecordThroughGraph(writer, argv[1], options);
    unknown->NonDelegatingRelease();
    CoUninitialize();

    if (FAILED(r.hr)) {
        fprintf(stderr, "%s failed: 0x%08lX\n", r.step.c_str(), static_cast<unsigned long>(r.hr));
        return 1;
    }
    std::vector<uint8_t> bytes = ReadWholeFile(argv[1]);
    AviLayout layout = cut ? CheckCutAvi(bytes) : CheckAviLayout(bytes);
    printf("event=0x%lX param=0x%08lX written=%ld dropped=%ld delivered=%ld bytes=%u segments=%u frames=%u layout=%s\n",
           r.finalEvent, static_cast<unsigned long>(r.finalParam1), r.written, r.dropped, r.delivered,
           static_cast<unsigned>(bytes.size()), static_cast<unsigned>(layout.segmentFrames.size()), layout.totalFrames,
           layout.Ok() ? "ok" : layout.error.c_str());

    bool ok = layout.Ok() && NumberedInOrder(bytes, layout);
    if (diskBytes >= 0) {
        // A full disk ends the recording; the frames it kept are the written ones.
        ok = ok && r.finalEvent == EC_ERRORABORT && r.finalParam1 == HRESULT_FROM_WIN32(ERROR_DISK_FULL) &&
             r.written + r.dropped == r.delivered && layout.totalFrames == static_cast<uint32_t>(r.written) &&
             static_cast<int64_t>(bytes.size()) <= diskBytes;
    } else {
        // Whether or not the program "ended", the writer recorded the whole stream.
        ok = ok && r.finalEvent == EC_COMPLETE && r.written == static_cast<long>(options.frames) && r.dropped == 0 &&
             (limited.endAt >= 0 ? static_cast<int64_t>(bytes.size()) == limited.endAt
                                 : cut || layout.totalFrames == options.frames);
    }
    return ok ? 0 : 1;
}
