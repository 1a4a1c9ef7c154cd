// lansource_record: records the player's stamped frames through
// ZelLanVideoFilter.dll and ZelFileWriter.dll, both loaded as a capture
// application loads them, in the system's filter graph manager; for the
// outside readers' check.
//   lansource_record <file> <frames>
#include <stdio.h>
#include <stdlib.h>

#include "FileWriterInterface.h"
#include "LanTestSupport.h"
#include "LanVideoInterface.h"
#include "LanVideoSettings.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* PFN_DllGetClassObject)(REFCLSID, REFIID, void**);

template <typename T>
T Export(HMODULE module, const char* name)
{
    // The step through a plain function pointer keeps the compiler from warning about a cast
    // between unrelated function types. A missing export stays NULL, which the callers test for.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Asks the DLL's own class factory for the filter, so the class need not be registered. Returns
// NULL when the DLL, its export, the factory or the object cannot be had. The module handle is not
// freed, because the filter's code must stay loaded while the filter lives. The caller owns the
// one reference returned.
IBaseFilter* FromDll(const wchar_t* dll, REFCLSID clsid)
{
    HMODULE module = LoadLibraryW(dll);
    PFN_DllGetClassObject getClassObject =
        module != NULL ? Export<PFN_DllGetClassObject>(module, "DllGetClassObject") : NULL;
    IClassFactory* factory = NULL;
    if (getClassObject == NULL || FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return NULL;
    IBaseFilter* filter = NULL;
    factory->CreateInstance(NULL, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    factory->Release();
    return filter;
}

// Reads one of the filter's two counters. It gives -1 when the filter has no IAMDroppedFrames,
// which no valid count can equal.
long Count(IBaseFilter* filter, bool dropped)
{
    IAMDroppedFrames* frames = NULL;
    long n = -1;
    if (SUCCEEDED(filter->QueryInterface(IID_IAMDroppedFrames, reinterpret_cast<void**>(&frames)))) {
        if (dropped)
            frames->GetNumDropped(&n);
        else
            frames->GetNumNotDropped(&n);
        frames->Release();
    }
    return n;
}

int Fail(const char* step, HRESULT hr)
{
    fprintf(stderr, "%s failed: 0x%08lX\n", step, static_cast<unsigned long>(hr));
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: lansource_record <file> <frames>\n");
        return 2;
    }
    long frames = _wtoi(argv[2]);
    CoInitializeEx(NULL, COINIT_MULTITHREADED);

    // FromDll loads the same DLL again below and gets this same module instance, so SetVideoFormat
    // and the source created later work on one copy of its data.
    HMODULE lan = LoadLibraryW(L"ZelLanVideoFilter.dll");
    PFN_SetVideoFormat setVideoFormat = lan != NULL ? Export<PFN_SetVideoFormat>(lan, "SetVideoFormat") : NULL;
    if (setVideoFormat == NULL)
        return Fail("load ZelLanVideoFilter.dll", E_FAIL);
    LanVideoSettings settings;
    LanDefaultSettings(&settings);
    settings.width = 160;
    settings.height = 128;
    settings.frameRate = 25.0;
    settings.port = FreeUdpPort();
    settings.ringSlots = 16;
    settings.receiveBufferSize = 1 << 20;  // room for a busy machine's pauses
    if (setVideoFormat(&settings) != 0)
        return Fail("SetVideoFormat", E_FAIL);

    IBaseFilter* source = FromDll(L"ZelLanVideoFilter.dll", CLSID_ZelLanVideoSource);
    IBaseFilter* writer = FromDll(L"ZelFileWriter.dll", CLSID_ZelFileWriter);
    if (source == NULL || writer == NULL)
        return Fail("create the filters", E_FAIL);
    IFileSinkFilter* file = NULL;
    HRESULT hr = writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
        hr = file->SetFileName(argv[1], NULL);
        file->Release();
    }
    if (FAILED(hr))
        return Fail("SetFileName", hr);

    long captured = 0, dropped = 0, written = 0;
    {
        // The graph lives in its own block so that it is destroyed before the two filters are
        // released and COM is closed.
        LanGraph graph;
        if (FAILED(hr = graph.Build(source, writer)))
            return Fail("connect", hr);
        if (FAILED(hr = graph.Run()))
            return Fail("run", hr);
        LanPlayerOptions player;
        player.width = settings.width;
        player.height = settings.height;
        LanPlayOptions play;
        play.frames = static_cast<uint32_t>(frames);
        play.framesPerSecond = 100;
        PlayerThread sender(player, play, settings.port);
        // The graph is already running here, so the source can be listening when the first packets
        // leave.
        if (!sender.Start())
            return Fail("player", E_FAIL);
        sender.Join();
        // Every frame but the first (the one the socket opened in) reaches the file.
        for (DWORD waited = 0; waited < 10000; waited += 10) {
            captured = Count(source, false);
            written = Count(writer, false);
            // With 100 frames this waits until the source has counted 99 as captured or dropped
            // and the writer has caught up with the captured ones. After about ten seconds it
            // gives up, and the final comparison decides.
            if (captured + Count(source, true) >= frames - 1 && written >= captured)
                break;
            Sleep(10);
        }
        if (FAILED(hr = graph.Stop()))
            return Fail("stop", hr);
        // The counters are read again after the stop, when the streaming has ended and they no
        // longer move.
        captured = Count(source, false);
        dropped = Count(source, true);
        written = Count(writer, false);
    }
    source->Release();
    writer->Release();
    CoUninitialize();
    printf("captured=%ld dropped=%ld written=%ld\n", captured, dropped, written);
    // Stricter than the wait above: for 100 frames, 97 captured and 2 dropped end the wait but
    // give exit code 1. Only 99 captured, none dropped and 99 written give 0.
    return (captured == frames - 1 && dropped == 0 && written == captured) ? 0 : 1;
}
