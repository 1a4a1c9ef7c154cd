/*
 * Stands in for the parts around a filter, so that a test can call it directly without a real
 * graph. The fake pin and the event recorder have fixed reference counts: their lifetime belongs
 * to the test, which must keep them alive as long as the filter may use them. VideoType builds the
 * type offered on connection, and CSampleSource then supplies numbered samples, after Init has set
 * up its allocator.
 */
#include "FilterHarness.h"

#include <string.h>

// Hands out the pointer without AddRef, which would change nothing here because the counts are
// constants.
STDMETHODIMP CFakeOutputPin::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPin)) {
        *ppv = static_cast<IPin*>(this);
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP CFakeOutputPin::ConnectedTo(IPin** pPin)
{
    *pPin = NULL;
    return VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CFakeOutputPin::QueryDirection(PIN_DIRECTION* pPinDir)
{
    *pPinDir = PINDIR_OUTPUT;
    return S_OK;
}

STDMETHODIMP CEventRecorder::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFilterGraph)) {
        *ppv = static_cast<IFilterGraph*>(this);
        return S_OK;
    }
    // Each base class has its own vtable pointer, so this cast yields a different address from the
    // one above. IUnknown is always answered through IFilterGraph, which keeps the COM identity
    // the same.
    if (IsEqualIID(riid, IID_IMediaEventSink)) {
        *ppv = static_cast<IMediaEventSink*>(this);
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP CEventRecorder::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    // A filter may notify from its own thread while the test reads the list, so all access to
    // m_events takes this lock.
    CAutoLock lock(&m_lock);
    m_events.push_back(Event{ code, param1, param2 });
    return S_OK;
}

std::vector<CEventRecorder::Event> CEventRecorder::Events()
{
    CAutoLock lock(&m_lock);
    // The copy is made while the lock is still held, so the caller can walk it as further events
    // arrive.
    return m_events;
}

int CEventRecorder::Count(long code, LONG_PTR param1)
{
    CAutoLock lock(&m_lock);
    int n = 0;
    for (const Event& e : m_events) {
        if (e.code == code && e.param1 == param1)
            n++;
    }
    return n;
}

CMediaType VideoType(const GUID& subtype, const GUID& formatType, int width, int height, REFERENCE_TIME avgTimePerFrame)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&formatType);
    BITMAPINFOHEADER bih;
    memset(&bih, 0, sizeof(bih));
    bih.biSize = 40;
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) ? 24 : 16;
    // For subtypes built from a FOURCC, Data1 is that FOURCC, which is also what biCompression
    // holds.
    bih.biCompression = subtype.Data1;
    if (IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
        bih.biCompression = 0x21646162;  // 'bad!': the pin must make it BI_RGB
    // For example, 64 x 48 at 16 bits gives 64 * 48 * 16 / 8 = 6,144 bytes.
    bih.biSizeImage = static_cast<DWORD>(width * height * bih.biBitCount / 8);
    mt.SetSampleSize(bih.biSizeImage);

    // Any format type other than FORMAT_VideoInfo2 gets the VIDEOINFOHEADER layout, even if the
    // GUID names something else.
    if (IsEqualGUID(formatType, FORMAT_VideoInfo2)) {
        VIDEOINFOHEADER2 vih;
        memset(&vih, 0, sizeof(vih));
        vih.AvgTimePerFrame = avgTimePerFrame;
        vih.bmiHeader = bih;
        mt.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
    } else {
        VIDEOINFOHEADER vih;
        memset(&vih, 0, sizeof(vih));
        vih.AvgTimePerFrame = avgTimePerFrame;
        vih.bmiHeader = bih;
        mt.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
    }
    return mt;
}

CSampleSource::CSampleSource() : m_pAllocator(NULL) {}

CSampleSource::~CSampleSource()
{
    // NULL when Init was never called or could not create the allocator.
    if (m_pAllocator != NULL) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
    }
}

HRESULT CSampleSource::Init(long bufferSize, long buffers)
{
    HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, NULL, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                  reinterpret_cast<void**>(&m_pAllocator));
    if (FAILED(hr))
        return hr;
    // In order: buffer count, buffer size, alignment, prefix. They must be set before Commit, as a
    // committed allocator refuses new properties.
    ALLOCATOR_PROPERTIES want = { buffers, bufferSize, 1, 0 };
    ALLOCATOR_PROPERTIES got;
    hr = m_pAllocator->SetProperties(&want, &got);
    if (FAILED(hr))
        return hr;
    return Commit();
}

// Needs a successful Init first, since the pointer is not tested. Calling it again makes samples
// available after a decommit.
HRESULT CSampleSource::Commit()
{
    return m_pAllocator->Commit();
}

IMediaSample* CSampleSource::Sample(uint32_t number, long length, BYTE fill)
{
    IMediaSample* pSample = NULL;
    // Waits until a buffer is free, so a test that holds all samples blocks here. A decommitted
    // allocator fails instead, which gives NULL. The caller releases the returned sample.
    if (FAILED(m_pAllocator->GetBuffer(&pSample, NULL, NULL, 0)))
        return NULL;
    BYTE* p = NULL;
    pSample->GetPointer(&p);
    long size = pSample->GetSize();
    // Fills the whole buffer before the number goes on top: number 1 with the default fill starts
    // 01 00 00 00 80 80.
    memset(p, fill, static_cast<size_t>(size));
    if (size >= 4)
        memcpy(p, &number, 4);
    pSample->SetActualDataLength(length);
    return pSample;
}

std::wstring TempPath(const std::wstring& name)
{
    WCHAR dir[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, dir);
    std::wstring path = (n > 0 && n < MAX_PATH) ? std::wstring(dir) : std::wstring(L".\\");
    return path + L"krfw_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}
