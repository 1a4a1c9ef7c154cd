// ZelFileWriter.dll as a capture application meets it: registration, its
// class factory, and recordings in the system's own filter graph manager,
// read back by our layout walker and by the system's AVI file library.
#include <gtest/gtest.h>

#include <string.h>

#include "AviLayoutCheck.h"
#include "FileWriterDX.h"
#include "FileWriterInterface.h"
#include "GraphRecorder.h"
#include "RiffWalker.h"
#include "TestSource.h"

#include <vfw.h>

namespace {

// Four tests share a fixture that starts COM, loads the DLL and deletes the test files afterwards.
// Registration and aggregation are checked through the DLL's exported functions. The recording
// tests hand a writer to RecordThroughGraph, assert on its RecordResult first, and then, where a
// recording is expected, read the finished file. Frames are told apart by the number in their
// first four bytes, so a lost, repeated or reordered frame shows up as a mismatch at its index.
typedef HRESULT(STDAPICALLTYPE* PFN_DllRegisterServer)();
typedef HRESULT(STDAPICALLTYPE* PFN_DllGetClassObject)(REFCLSID, REFIID, void**);

// The process id keeps test runs that share a temp directory apart. If GetTempPathW fails or needs
// more than MAX_PATH characters, the file goes to the current directory.
std::wstring TempFile(const std::wstring& name)
{
    WCHAR dir[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, dir);
    std::wstring base = (n > 0 && n < MAX_PATH) ? std::wstring(dir) : std::wstring(L".\\");
    return base + L"krfwgraph_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// Copies the bytes because the offset in a file need not be aligned for a uint32_t. At least four
// bytes must follow the offset, as the index is not checked.
uint32_t FrameNumber(const std::vector<uint8_t>& bytes, uint64_t offset)
{
    uint32_t n = 0;
    memcpy(&n, &bytes[offset], 4);
    return n;
}

// An outer object for aggregation that only counts its references.
class COuter : public IUnknown {
public:
    // Refusing every interface proves that whatever the aggregated object answers comes from
    // itself and not from here.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    // Never deletes, because the test keeps this object on its stack; the count starts at 1 for
    // the test itself.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    long refs = 1;
};

class FilterGraphTest : public ::testing::Test {
protected:
    // An ASSERT that fails here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_MULTITHREADED);
        module = LoadLibraryW(L"ZelFileWriter.dll");
        ASSERT_NE(module, nullptr) << "ZelFileWriter.dll beside the test";
        getClassObject = reinterpret_cast<PFN_DllGetClassObject>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
        ASSERT_NE(getClassObject, nullptr);
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a test that stops early leaves no recording behind. A
        // path whose file was never made only makes DeleteFileW fail, which is ignored.
        for (const std::wstring& f : created)
            DeleteFileW(f.c_str());
        CoUninitialize();
    }

    // A writer from the DLL's class factory, the way a host makes one.
    IBaseFilter* WriterFromDll()
    {
        IClassFactory* factory = NULL;
        if (FAILED(getClassObject(CLSID_ZelFileWriter, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return NULL;
        IBaseFilter* filter = NULL;
        // The result is not tested here: callers assert that the returned pointer is not NULL. The
        // reference passes to the caller, who must release it.
        factory->CreateInstance(NULL, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        factory->Release();
        return filter;
    }

    std::wstring NewFile(const std::wstring& name)
    {
        std::wstring path = TempFile(name);
        // Noted before the file exists, so that cleanup covers a recording that breaks off
        // halfway.
        created.push_back(path);
        return path;
    }

    HMODULE module = NULL;
    PFN_DllGetClassObject getClassObject = NULL;
    std::vector<std::wstring> created;
};

TEST_F(FilterGraphTest, RegistersWithTheFilterMapperAndUnregisters)
{
    PFN_DllRegisterServer reg = reinterpret_cast<PFN_DllRegisterServer>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")));
    PFN_DllRegisterServer unreg = reinterpret_cast<PFN_DllRegisterServer>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);

    // Registers for real in the registry, so the process needs the rights to write there.
    ASSERT_EQ(reg(), S_OK);
    IBaseFilter* filter = NULL;
    ASSERT_EQ(CoCreateInstance(CLSID_ZelFileWriter, NULL, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    filter->Release();

    // The filter's entry in the DirectShow filter category: name and merit.
    const wchar_t* instance = L"CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\"
                              L"{4B1ABFC2-E95F-4CB3-BEC8-657E6D896A70}";
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, instance, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Zeroed because RegQueryValueExW adds no terminator to a string that was stored without one.
    WCHAR name[64] = { 0 };
    DWORD bytes = sizeof(name);
    EXPECT_EQ(RegQueryValueExW(key, L"FriendlyName", NULL, NULL, reinterpret_cast<BYTE*>(name), &bytes), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"ZelFileWriter");
    BYTE data[512];
    // The size is both input and output: the previous query replaced it with the length of the
    // name, so it has to be set to the buffer's capacity again.
    bytes = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(key, L"FilterData", NULL, NULL, data, &bytes), ERROR_SUCCESS);
    // The merit is the DWORD at offset 4, so 4 + 4 = 8 bytes must be present before it is copied.
    ASSERT_GE(bytes, 8u);
    DWORD merit = 0;
    memcpy(&merit, data + 4, 4);
    EXPECT_EQ(merit, static_cast<DWORD>(MERIT_DO_NOT_USE));
    RegCloseKey(key);

    ASSERT_EQ(unreg(), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_ZelFileWriter, NULL, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              REGDB_E_CLASSNOTREG);
    // The category entry must be gone as well as the class; a leftover would still be listed by
    // the filter mapper.
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, instance, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(FilterGraphTest, ClassFactoryAggregatesAndCountsItsObjects)
{
    IClassFactory* factory = NULL;
    // An unknown class id must be refused even though the interface asked for is a valid one.
    EXPECT_EQ(getClassObject(CLSID_NULL, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_ZelFileWriter, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);

    COuter outer;
    IUnknown* inner = NULL;
    // Under aggregation COM allows only IID_IUnknown to be asked for, since the outer object needs
    // the inner one's own unknown to control its lifetime. Any other interface must be refused.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IBaseFilter, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    IFileSinkFilter* sink = NULL;
    // This query goes to the inner object's own unknown, which finds the interface itself but
    // counts the new reference on the outer object: refs goes from 1 to 2, and back to 1 on
    // release.
    ASSERT_EQ(inner->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)), S_OK);
    EXPECT_EQ(outer.refs, 2);  // the face counts on the outer object
    sink->Release();
    EXPECT_EQ(outer.refs, 1);

    typedef HRESULT(STDAPICALLTYPE * PFN_DllCanUnloadNow)();
    PFN_DllCanUnloadNow canUnload =
        reinterpret_cast<PFN_DllCanUnloadNow>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(canUnload, nullptr);
    // While the inner object and the factory are held, the DLL must refuse to unload. The answer
    // covers the whole module, so an object leaked anywhere in it would also spoil the S_OK
    // expected below.
    EXPECT_EQ(canUnload(), S_FALSE);
    inner->Release();
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(FilterGraphTest, RecordsAStreamAndCompletes)
{
    IBaseFilter* writer = WriterFromDll();
    ASSERT_NE(writer, nullptr);
    std::wstring path = NewFile(L"graph.avi");
    RecordOptions options;
    options.frames = 30;
    RecordResult r = RecordThroughGraph(writer, path, options);
    writer->Release();
    // The step name tells which call in the graph setup failed. It has to be asserted before the
    // counts, which stay at -1 when the recording stopped early.
    ASSERT_EQ(r.hr, S_OK) << r.step;
    EXPECT_EQ(r.finalEvent, EC_COMPLETE);
    EXPECT_EQ(r.written, 30);
    EXPECT_EQ(r.dropped, 0);

    std::vector<uint8_t> bytes = ReadWholeFile(path);
    AviLayout layout = CheckAviLayout(bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    EXPECT_EQ(layout.segmentFrames.size(), 1u);
    // The default frame time of 400,000 units of 100 ns gives 10,000,000 / 400,000 = 25.
    EXPECT_EQ(layout.framesPerSecond, 25u);
    // UYVY takes two bytes per pixel, so a frame is 64 * 48 * 2 = 6,144 bytes.
    EXPECT_EQ(layout.frameSize, 64u * 48 * 2);
    ASSERT_EQ(layout.totalFrames, 30u);
    for (uint32_t i = 0; i < 30; i++)
        EXPECT_EQ(FrameNumber(bytes, layout.frameData[i]), i);

    // The system's AVI file library reads the stream back.
    AVIFileInit();
    PAVIFILE file = NULL;
    ASSERT_EQ(AVIFileOpenW(&file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, NULL), 0);
    PAVISTREAM stream = NULL;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), 0);
    AVISTREAMINFOW info;
    ASSERT_EQ(AVIStreamInfoW(stream, &info, sizeof(info)), 0);
    EXPECT_EQ(info.fccHandler, 0x59565955u);  // 'UYVY'
    EXPECT_EQ(info.dwLength, 30u);
    EXPECT_EQ(info.dwRate / info.dwScale, 25u);
    std::vector<uint8_t> frame(layout.frameSize);
    LONG got = 0, samples = 0;
    // Sample 17 lies in the middle of the stream, so the library has to locate it rather than just
    // read the first data it meets.
    ASSERT_EQ(AVIStreamRead(stream, 17, 1, frame.data(), static_cast<LONG>(frame.size()), &got, &samples), 0);
    EXPECT_EQ(got, static_cast<LONG>(layout.frameSize));
    EXPECT_EQ(FrameNumber(frame, 0), 17u);
    // The stream goes before its file, and both before AVIFileExit, which ends the use of the
    // library.
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
}

TEST_F(FilterGraphTest, RecordsManySegmentsThroughTheGraph)
{
    // Starts as a failure, so the assertion passes only if CreateInstance itself reports S_OK.
    HRESULT hr = E_FAIL;
    // Made directly from the class and not by the DLL, because the segment size is set through
    // InputPin(), a method of the C++ class.
    CUnknown* unknown = CFileWriterDX::CreateInstance(NULL, &hr);
    ASSERT_EQ(hr, S_OK);
    // A CUnknown starts with a count of zero. Without this reference the graph's last release
    // would destroy the writer while the test still holds it; the matching release follows the
    // recording.
    unknown->NonDelegatingAddRef();
    CFileWriterDX* writer = static_cast<CFileWriterDX*>(unknown);
    writer->InputPin()->SetSegmentUnits(4096);  // segments of about 64 KB
    std::wstring path = NewFile(L"segments.avi");
    RecordOptions options;
    options.frames = 60;
    RecordResult r = RecordThroughGraph(writer, path, options);
    ASSERT_EQ(r.hr, S_OK) << r.step;
    EXPECT_EQ(r.finalEvent, EC_COMPLETE);
    EXPECT_EQ(r.written, 60);
    unknown->NonDelegatingRelease();

    std::vector<uint8_t> bytes = ReadWholeFile(path);
    AviLayout layout = CheckAviLayout(bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    // 60 frames of 6,144 bytes make 368,640 bytes, which is about 5.6 segments of 65,536 bytes.
    EXPECT_GE(layout.segmentFrames.size(), 5u);
    ASSERT_EQ(layout.totalFrames, 60u);
    for (uint32_t i = 0; i < 60; i++)
        EXPECT_EQ(FrameNumber(bytes, layout.frameData[i]), i);

    // The system's AVI file library opens the first segment.
    AVIFileInit();
    PAVIFILE file = NULL;
    ASSERT_EQ(AVIFileOpenW(&file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, NULL), 0);
    PAVISTREAM stream = NULL;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), 0);
    LONG length = AVIStreamLength(stream);
    // Only a lower bound, as the library may count frames beyond the first segment.
    EXPECT_GE(length, static_cast<LONG>(layout.segmentFrames[0]));
    std::vector<uint8_t> frame(layout.frameSize);
    LONG got = 0, samples = 0;
    ASSERT_EQ(AVIStreamRead(stream, 1, 1, frame.data(), static_cast<LONG>(frame.size()), &got, &samples), 0);
    EXPECT_EQ(FrameNumber(frame, 0), 1u);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
}

// The recorder holds the file open without sharing, so the writer cannot open it once the graph
// runs. The recording steps themselves still succeed, hence S_OK in r.hr; the failure is visible
// only in the final event, whose first parameter carries the writer's HRESULT.
TEST_F(FilterGraphTest, WriterFailureArrivesAsAnErrorEvent)
{
    IBaseFilter* writer = WriterFromDll();
    ASSERT_NE(writer, nullptr);
    std::wstring path = NewFile(L"locked.avi");
    RecordOptions options;
    options.frames = 30;
    options.lockFileBeforeRun = true;
    options.timeoutMs = 10000;
    RecordResult r = RecordThroughGraph(writer, path, options);
    writer->Release();
    ASSERT_EQ(r.hr, S_OK) << r.step;
    EXPECT_EQ(r.finalEvent, EC_ERRORABORT);
    EXPECT_EQ(r.finalParam1, static_cast<LONG_PTR>(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_EQ(r.written, 0);
}

}  // namespace
