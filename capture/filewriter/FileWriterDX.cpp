/*
 * Exposes the recorder to the filter graph and leaves the recording itself to the input pin it
 * owns: file name, buffer count and stop requests go down to the pin, and frame counts come back
 * from it. The filter must have a file name before it runs, because the pin's writer thread copies
 * that name when the first sample arrives. Stopping takes the filter lock first and the receive
 * lock inside the pin second, the same order the pin uses at end of stream.
 */
#include "FileWriterDX.h"

#include <new>
#include <string.h>

CUnknown* WINAPI CFileWriterDX::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    // The constructor reports only failures through hr, so it has to start as S_OK.
    HRESULT hr = S_OK;
    CFileWriterDX* pFilter = new (std::nothrow) CFileWriterDX(pUnk, &hr);
    if (pFilter == NULL) {
        hr = E_OUTOFMEMORY;
    } else if (FAILED(hr)) {
        delete pFilter;
        pFilter = NULL;
    }
    if (phr != NULL)
        *phr = hr;
    return pFilter;
}

CFileWriterDX::CFileWriterDX(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(TEXT("ZelFileWriter"), pUnk, &m_filterLock, CLSID_ZelFileWriter), m_pPin(NULL), m_pPosition(NULL)
{
    m_fileName[0] = 0;
    // Created in the body, once both locks whose addresses it receives have been constructed.
    m_pPin = new (std::nothrow) CInputPin(this, &m_filterLock, &m_receiveLock, phr);
    if (m_pPin == NULL && phr != NULL)
        *phr = E_OUTOFMEMORY;
}

CFileWriterDX::~CFileWriterDX()
{
    // The pin finishes a file still being recorded here, while the locks, being members, still
    // exist.
    delete m_pPin;
    delete m_pPosition;
}

STDMETHODIMP CFileWriterDX::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    CAutoLock lock(&m_filterLock);
    if (IsEqualIID(riid, IID_IFileSinkFilter))
        return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMDroppedFrames))
        return GetInterface(static_cast<IAMDroppedFrames*>(this), ppv);
    if (IsEqualIID(riid, IID_IFileWriterDXParam))
        return GetInterface(static_cast<IFileWriterDXParam*>(this), ppv);
    if (IsEqualIID(riid, IID_IMediaPosition) || IsEqualIID(riid, IID_IMediaSeeking)) {
        // Built on first request under the filter lock, so two callers cannot create it twice.
        if (m_pPosition == NULL) {
            HRESULT hr = S_OK;
            m_pPosition = new (std::nothrow) CPosPassThru(TEXT("Pass-through"), GetOwner(), &hr, m_pPin);
            if (m_pPosition == NULL) {
                *ppv = NULL;
                return E_OUTOFMEMORY;
            }
            if (FAILED(hr)) {
                delete m_pPosition;
                m_pPosition = NULL;
                *ppv = NULL;
                return hr;
            }
        }
        // The object's owner is this filter, so its plain QueryInterface would come straight back
        // here and recurse without end.
        return m_pPosition->NonDelegatingQueryInterface(riid, ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CFileWriterDX::GetPinCount()
{
    return m_pPin != NULL ? 1 : 0;
}

CBasePin* CFileWriterDX::GetPin(int n)
{
    return (n == 0) ? m_pPin : NULL;
}

STDMETHODIMP CFileWriterDX::Stop()
{
    CAutoLock lock(&m_filterLock);
    // Writing ends before the base class changes state: a sample arriving in between is counted as
    // dropped instead of being refused as sent to a stopped filter. The call waits until queued
    // frames are written.
    m_pPin->StopWriting();
    return CBaseFilter::Stop();
}

STDMETHODIMP CFileWriterDX::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*)
{
    if (pszFileName == NULL)
        return E_POINTER;
    // At most 259 characters pass, leaving room for the terminator in the MAX_PATH buffer.
    if (wcsnlen(pszFileName, MAX_PATH) >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

    CAutoLock lock(&m_filterLock);
    // An existing file is removed now, even if no recording follows.
    if (GetFileAttributesW(pszFileName) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(pszFileName)) {
        DWORD error = GetLastError();
        // HRESULT_FROM_WIN32(0) would be S_OK, so a missing error code becomes E_FAIL.
        return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    // Creating an empty file reports an unusable path here instead of on the writer thread; the
    // previous name stays in force on failure.
    HANDLE file = CreateFileW(pszFileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    CloseHandle(file);

    wcscpy(m_fileName, pszFileName);
    m_pPin->SetFileName(m_fileName);
    return S_OK;
}

STDMETHODIMP CFileWriterDX::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    if (ppszFileName == NULL)
        return E_POINTER;
    CAutoLock lock(&m_filterLock);
    // Before any name is set this yields an empty string of one terminator. The caller frees it
    // with CoTaskMemFree.
    size_t bytes = (wcslen(m_fileName) + 1) * sizeof(WCHAR);
    *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (*ppszFileName == NULL)
        return E_OUTOFMEMORY;
    memcpy(*ppszFileName, m_fileName, bytes);
    if (pmt != NULL)
        memset(pmt, 0, sizeof(*pmt));
    return S_OK;
}

STDMETHODIMP CFileWriterDX::GetNumDropped(long* plDropped)
{
    if (plDropped == NULL)
        return E_POINTER;
    *plDropped = m_pPin->Dropped();
    return S_OK;
}

// The pin can move frames from written to dropped when a full disk makes the writer give them up.
STDMETHODIMP CFileWriterDX::GetNumNotDropped(long* plNotDropped)
{
    if (plNotDropped == NULL)
        return E_POINTER;
    *plNotDropped = m_pPin->Written();
    return S_OK;
}

STDMETHODIMP CFileWriterDX::GetDroppedInfo(long, long*, long* plNumCopied)
{
    if (plNumCopied != NULL)
        *plNumCopied = 0;
    return E_NOINTERFACE;
}

STDMETHODIMP CFileWriterDX::GetAverageFrameSize(long* plAverageSize)
{
    if (plAverageSize != NULL)
        *plAverageSize = 0;
    return E_NOINTERFACE;
}

// Takes effect when the next recording allocates its ring; fewer than 2 is rejected.
STDMETHODIMP CFileWriterDX::SetBufferCount(LONG frames)
{
    return m_pPin->SetBufferCount(frames);
}

STDMETHODIMP CFileWriterDX::GetQueuedCount(LONG* frames)
{
    if (frames == NULL)
        return E_POINTER;
    *frames = m_pPin->QueuedCount();
    return S_OK;
}
