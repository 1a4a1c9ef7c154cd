// filewriter_endrecord: ends a recording the hard way. It starts
// filewriter_record on an endless 16 x 8 stream (frame chunks 2048 bytes
// apart) in segments of about 64 KB, waits until the file holds at least the
// given number of frames, and ends the recorder with TerminateProcess while
// it writes. The file must then hold, read without an index, whole frames
// with rising numbers (a frame the full ring dropped is missing), and at
// most one cut short after them.
//   filewriter_endrecord <filewriter_record.exe> <file> <frames>
// Prints "frames=" with the number of whole frames.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "AviLayoutCheck.h"
#include "RiffWalker.h"
#include "testing/Launch.h"

namespace {

const ULONGLONG kDeadlineMs = 60000;

int64_t FileSize(const wchar_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: filewriter_endrecord <filewriter_record.exe> <file> <frames>\n");
        return 2;
    }
    const wchar_t* path = argv[2];
    const int64_t frames = _wtoi64(argv[3]);
    DeleteFileW(path);

    std::wstring command =
        std::wstring(L"\"") + argv[1] + L"\" \"" + path + L"\" 4000000000 4096 16 8 400000 --ring 128";
    PROCESS_INFORMATION pi;
    std::string error;
    if (!LaunchProgram(command, LaunchOptions(), &pi, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The header area and movi list take 34816 bytes, each frame 2048 more
    // (and each segment's own chunks a little).
    const int64_t wanted = 34816 + 2048 * frames;
    ULONGLONG deadline = GetTickCount64() + kDeadlineMs;
    bool reached = false;
    while (!reached && GetTickCount64() < deadline && WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT)
        reached = FileSize(path) >= wanted;
    const std::string state = ProcessState(pi.hProcess);
    const bool running = WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!reached || !running) {
        fprintf(stderr, "the recording %s before the file held %lld frames (the recorder %s)\n",
                running ? "did not get far enough" : "ended by itself", static_cast<long long>(frames), state.c_str());
        return 1;
    }

    std::vector<uint8_t> bytes = ReadWholeFile(path);
    AviLayout layout = CheckCutAvi(bytes);
    bool rising = true;
    for (size_t i = 0; i < layout.frameData.size(); i++) {
        uint32_t n = 0;
        memcpy(&n, &bytes[layout.frameData[i]], 4);
        uint32_t previous = 0;
        if (i > 0)
            memcpy(&previous, &bytes[layout.frameData[i - 1]], 4);
        rising = rising && (i == 0 || n > previous);
    }
    printf("bytes=%u frames=%u layout=%s\n", static_cast<unsigned>(bytes.size()), layout.totalFrames,
           layout.Ok() ? "ok" : layout.error.c_str());
    // The segments' own chunks take some of the room counted above for frames.
    return layout.Ok() && rising && layout.totalFrames >= frames / 2 ? 0 : 1;
}
