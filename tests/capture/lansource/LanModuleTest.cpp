// ZelLanVideoFilter.dll as a capture application meets it: registration,
// the class factory, SetVideoFormat, the capture pin, and the message box
// that a port already in use brings up, answered as a person would.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <string.h>
#include <thread>

#include "LanTestSupport.h"
#include "LanVideoInterface.h"
#include "LanVideoSettings.h"
#include "SampleSink.h"
#include "UiDriver.h"
#include "WaitBounds.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* PFN_DllRegisterServer)();
typedef HRESULT(STDAPICALLTYPE* PFN_DllGetClassObject)(REFCLSID, REFIID, void**);

// The cast goes through void (*)() because some compilers warn about a direct cast between unlike
// function types. A name the module does not export comes back as null, which SetUp checks for two
// of the exports.
template <typename T>
T Export(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module is not freed between tests, so what SetVideoFormat stored in it would outlive the
// test that set it. TearDown therefore hands the defaults back. A test changes its own copy in
// settings and has to pass that to setVideoFormat before it creates the filter.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_MULTITHREADED);
        module = LoadLibraryW(L"ZelLanVideoFilter.dll");
        ASSERT_NE(module, nullptr) << "ZelLanVideoFilter.dll beside the test";
        getClassObject = Export<PFN_DllGetClassObject>(module, "DllGetClassObject");
        setVideoFormat = Export<PFN_SetVideoFormat>(module, "SetVideoFormat");
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_NE(setVideoFormat, nullptr);
        LanDefaultSettings(&settings);
        settings.width = 160;
        settings.height = 128;
    }
    void TearDown() override
    {
        LanVideoSettings defaults;
        LanDefaultSettings(&defaults);
        setVideoFormat(&defaults);
        CoUninitialize();
    }

    // Asks the DLL's own class factory for the filter, so it needs no registry entry and works
    // whether or not the registration test has run. The caller owns the one reference returned;
    // NULL means that a step failed.
    IBaseFilter* SourceFromDll()
    {
        IClassFactory* factory = NULL;
        if (FAILED(getClassObject(CLSID_ZelLanVideoSource, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return NULL;
        IBaseFilter* filter = NULL;
        factory->CreateInstance(NULL, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        factory->Release();
        return filter;
    }

    HMODULE module = NULL;
    PFN_DllGetClassObject getClassObject = NULL;
    PFN_SetVideoFormat setVideoFormat = NULL;
    LanVideoSettings settings;
};

TEST_F(ModuleTest, RegistersAsADoNotUseFilterAndUnregisters)
{
    PFN_DllRegisterServer reg = Export<PFN_DllRegisterServer>(module, "DllRegisterServer");
    // Both exports take nothing and return an HRESULT, so one function type serves for the two.
    PFN_DllRegisterServer unreg = Export<PFN_DllRegisterServer>(module, "DllUnregisterServer");
    ASSERT_EQ(reg(), S_OK);
    IBaseFilter* filter = NULL;
    ASSERT_EQ(CoCreateInstance(CLSID_ZelLanVideoSource, NULL, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    filter->Release();

    // The first GUID is DirectShow's general filter category; a registered filter has its entry
    // under the Instance key of that category.
    const wchar_t* instance = L"CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\"
                              L"{8EEE6DB8-A7B3-416F-B16C-28A3ADCCD56E}";
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, instance, 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR name[64] = { 0 };
    DWORD bytes = sizeof(name);
    EXPECT_EQ(RegQueryValueExW(key, L"FriendlyName", NULL, NULL, reinterpret_cast<BYTE*>(name), &bytes), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"ZelLanVideoSource");
    BYTE data[512];
    bytes = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(key, L"FilterData", NULL, NULL, data, &bytes), ERROR_SUCCESS);
    DWORD merit = 0;
    // FilterData is a packed block that starts with a version DWORD, so the merit is the DWORD at
    // byte 4. MERIT_DO_NOT_USE keeps the filter out of automatic graph building, and an
    // application has to ask for it by its class.
    memcpy(&merit, data + 4, 4);
    EXPECT_EQ(merit, static_cast<DWORD>(MERIT_DO_NOT_USE));
    RegCloseKey(key);

    ASSERT_EQ(unreg(), S_OK);
    // The DLL is still loaded here, but COM finds a class through the registry, so creation has to
    // fail once the entries are gone.
    EXPECT_EQ(CoCreateInstance(CLSID_ZelLanVideoSource, NULL, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(ModuleTest, TheOutputPinIsACapturePinOfTheFormatSet)
{
    settings.pixelFormat = LAN_FORMAT_GREY;
    // More than the source offers: 300 is brought down to 240, so the media type below shows
    // 10000000 / 240 = 41666 units of 100 ns per frame.
    settings.frameRate = 300;
    ASSERT_EQ(setVideoFormat(&settings), 0);
    // A null pointer is refused and leaves the settings of the call before it in force, as the 160
    // by 128 media type below confirms.
    EXPECT_EQ(setVideoFormat(NULL), -1);
    IBaseFilter* filter = SourceFromDll();
    ASSERT_NE(filter, nullptr);

    IAMDroppedFrames* dropped = NULL;
    ASSERT_EQ(filter->QueryInterface(IID_IAMDroppedFrames, reinterpret_cast<void**>(&dropped)), S_OK);
    // Starts at -1 so that the 0 expected below can only have been written by the call.
    long n = -1;
    EXPECT_EQ(dropped->GetNumDropped(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(dropped->GetDroppedInfo(0, NULL, NULL), E_NOTIMPL);
    EXPECT_EQ(dropped->GetAverageFrameSize(&n), E_NOTIMPL);
    dropped->Release();

    IPin* pin = NULL;
    // A source names its pins by number, as QueryId gives them.
    ASSERT_EQ(filter->FindPin(L"1", &pin), S_OK);
    PIN_INFO info;
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"Output");
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    // QueryPinInfo adds a reference to the filter it returns, and without this release the filter
    // would never be destroyed.
    info.pFilter->Release();

    // One media type, from the settings: grey as RGB8 at the highest rate.
    IEnumMediaTypes* types = NULL;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* mt = NULL;
    ASSERT_EQ(types->Next(1, &mt, NULL), S_OK);
    EXPECT_TRUE(IsEqualGUID(mt->subtype, MEDIASUBTYPE_RGB8));
    const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
    EXPECT_EQ(vih->bmiHeader.biWidth, 160);
    EXPECT_EQ(vih->bmiHeader.biHeight, 128);
    EXPECT_EQ(vih->AvgTimePerFrame, 10000000 / 240);
    // The caller owns both blocks that Next hands out. The format block goes first because its
    // pointer is in the structure freed after it, and vih must not be used from here on.
    CoTaskMemFree(mt->pbFormat);
    CoTaskMemFree(mt);
    // Only one type is offered, so a second request finds the end of the list.
    EXPECT_EQ(types->Next(1, &mt, NULL), S_FALSE);
    types->Release();

    IKsPropertySet* props = NULL;
    ASSERT_EQ(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props)), S_OK);
    GUID category = GUID_NULL;
    DWORD returned = 0;
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, NULL, 0, &category, sizeof(category), &returned),
              S_OK);
    EXPECT_TRUE(IsEqualGUID(category, PIN_CATEGORY_CAPTURE));
    EXPECT_EQ(returned, sizeof(GUID));
    // clang-format off
    struct { const GUID* set; DWORD id; bool data; DWORD length; bool returned; HRESULT want; } rows[] = {
        { &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, false, 0,  true,  S_OK },  // a size query
        { &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, false, 0,  false, E_POINTER },
        { &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, true,  15, true,  E_UNEXPECTED },
        { &AMPROPSETID_Pin, 1,                       true,  16, true,  E_PROP_ID_UNSUPPORTED },
        { &GUID_NULL,       AMPROPERTY_PIN_CATEGORY, true,  16, true,  E_PROP_SET_UNSUPPORTED },
    };
    // clang-format on
    for (const auto& row : rows) {
        returned = 0;
        // The rows differ in what the caller passes. With no buffer but a place for the size, the
        // call answers how much is needed; with neither there is nothing to write to, hence
        // E_POINTER. A buffer of 15 bytes is one short of the 16 of a GUID. The last two rows ask
        // for a property and a set that the pin does not have.
        EXPECT_EQ(props->Get(*row.set, row.id, NULL, 0, row.data ? &category : NULL, row.length,
                             row.returned ? &returned : NULL),
                  row.want);
    }
    DWORD support = 0;
    EXPECT_EQ(props->QuerySupported(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, &support), S_OK);
    EXPECT_EQ(support, static_cast<DWORD>(KSPROPERTY_SUPPORT_GET));
    EXPECT_EQ(props->QuerySupported(GUID_NULL, AMPROPERTY_PIN_CATEGORY, &support), E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(props->Set(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, NULL, 0, &category, sizeof(category)), E_NOTIMPL);
    props->Release();
    pin->Release();
    filter->Release();
}

// The source reports the failure from inside Run, which does not return until somebody answers the
// box. The test therefore runs the graph on a second thread and plays the user on this one, then
// checks that the stream works without its socket.
TEST_F(ModuleTest, APortInUseIsReportedOnceAndTheStreamGoesOn)
{
    // Someone else holds the port.
    int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    WSADATA wsa;
    // FreeUdpPort has already undone its own Winsock startup, so the holder socket needs one that
    // lasts until the end of the test.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET holder = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // From here to closesocket the port is taken, so the source cannot have it when the graph
    // starts.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    settings.port = port;
    strcpy(settings.address, "192.168.1.20");
    ASSERT_EQ(setVideoFormat(&settings), 0);
    IBaseFilter* source = SourceFromDll();
    ASSERT_NE(source, nullptr);
    CSampleSink* sink = CSampleSink::Create(false);
    ASSERT_NE(sink, nullptr);
    {
        // The inner block ends the graph before the filters are released and the port is given
        // back, because the graph's destructor still stops and removes both filters.
        LanGraph graph;
        ASSERT_EQ(graph.Build(source, sink), S_OK);
        // The box comes up while the graph starts: start it on a thread of its own.
        HRESULT runResult = E_PENDING;
        std::thread runner([&] { runResult = graph.Run(); });
        uidriver::MessageBoxInfo box;
        bool shown = uidriver::WaitForMessageBox(GetCurrentProcessId(), kUiWaitMs, box);
        if (shown) {
            EXPECT_EQ(box.caption, "");
            EXPECT_EQ(box.text, "Socket Error(Port:" + std::to_string(port) + ", ip:192.168.1.20)");
            ASSERT_EQ(box.buttons.size(), 1u);
            EXPECT_EQ(box.buttons[0].first, IDOK);
            EXPECT_TRUE(uidriver::AnswerMessageBox(box, IDOK));
        }
        // The runner thread writes runResult, so it is read only after the join. S_OK shows that
        // the box merely reports the error and does not fail the start.
        runner.join();
        ASSERT_TRUE(shown);
        EXPECT_EQ(runResult, S_OK);

        // Without a socket the source still delivers a sample each second.
        EXPECT_TRUE(sink->WaitForCount(1, kThreadWaitMs));
        EXPECT_EQ(graph.Stop(), S_OK);
        // Samples come a second apart here, so a stop in under 800 ms shows that it does not wait
        // out the current pause.
        EXPECT_LT(graph.LastStopMs(), 800u);
        // A second box would still be open as a top-level window of this process, so an empty list
        // shows that the error was reported once.
        EXPECT_TRUE(uidriver::TopWindows(GetCurrentProcessId()).empty());
    }
    sink->NonDelegatingRelease();
    source->Release();
    closesocket(holder);
    WSACleanup();
}

}  // namespace
