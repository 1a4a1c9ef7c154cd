/*
 * Runs push streams: a filter keeps an array of its output streams, and each stream has a worker
 * thread that fills samples and hands them downstream. A stream joins the array in its constructor
 * and leaves it in its destructor, both under the filter's state lock. Active creates the thread,
 * waits for Init to succeed and then sends Pause, which puts the worker into the fill loop.
 * Inactive sends Stop, then Exit, then waits for the thread to end. A command blocks its sender
 * until the worker calls Reply, so a request that is taken must be answered.
 */
#include "source.h"

#include <new>
#include <stdio.h>
#include <string.h>
#include <vfwmsgs.h>
#include <evcode.h>

// -------------------------------------------------------------------- CSource

CSource::CSource(LPCTSTR pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT*) : CSource(pName, lpunk, clsid) {}

CSource::CSource(LPCTSTR pName, LPUNKNOWN lpunk, CLSID clsid)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid), m_iPins(0), m_paStreams(NULL)
{}

CSource::~CSource()
{
    // Each stream's destructor takes itself off the list.
    while (m_iPins != 0)
        delete m_paStreams[m_iPins - 1];
    delete[] m_paStreams;
}

HRESULT CSource::AddPin(CSourceStream* pStream)
{
    CAutoLock lock(&m_cStateLock);
    // The larger array is built before the old one is freed, so a failed allocation leaves the
    // list as it was.
    CSourceStream** paStreams = new (std::nothrow) CSourceStream*[m_iPins + 1];
    if (paStreams == NULL)
        return E_OUTOFMEMORY;
    for (int i = 0; i < m_iPins; i++)
        paStreams[i] = m_paStreams[i];
    paStreams[m_iPins] = pStream;
    delete[] m_paStreams;
    m_paStreams = paStreams;
    m_iPins++;
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pStream)
{
    CAutoLock lock(&m_cStateLock);
    for (int i = 0; i < m_iPins; i++) {
        if (m_paStreams[i] == pStream) {
            // Closes the gap but keeps the allocation; AddPin sizes its new array from m_iPins,
            // not from the old capacity. The numbers, and so the ids, of later pins drop by one.
            for (int j = i; j + 1 < m_iPins; j++)
                m_paStreams[j] = m_paStreams[j + 1];
            m_iPins--;
            if (m_iPins == 0) {
                delete[] m_paStreams;
                m_paStreams = NULL;
            }
            IncrementPinVersion();
            return S_OK;
        }
    }
    return S_FALSE;
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return m_iPins;
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    if (n >= 0 && n < m_iPins)
        return m_paStreams[n];
    return NULL;
}

STDMETHODIMP CSource::FindPin(LPCWSTR Id, IPin** ppPin)
{
    if (Id == NULL || ppPin == NULL)
        return E_POINTER;
    // Pin ids are their numbers from 1, as QueryId gives them.
    int n = _wtoi(Id);
    // _wtoi returns 0 for text that is no number, which ends as not found; "2" asks for GetPin(1).
    CBasePin* pPin = (n >= 1) ? GetPin(n - 1) : NULL;
    if (pPin == NULL) {
        *ppPin = NULL;
        return VFW_E_NOT_FOUND;
    }
    *ppPin = pPin;
    pPin->AddRef();
    return S_OK;
}

int CSource::FindPinNumber(IPin* iPin)
{
    CAutoLock lock(&m_cStateLock);
    for (int i = 0; i < m_iPins; i++) {
        if (static_cast<IPin*>(m_paStreams[i]) == iPin)
            return i;
    }
    return -1;
}

// -------------------------------------------------------------- CSourceStream

CSourceStream::CSourceStream(LPCTSTR pObjectName, HRESULT* phr, CSource* pms, LPCWSTR pName)
    : CAMThread(phr), CBaseOutputPin(pObjectName, pms, pms->pStateLock(), phr, pName), m_pFilter(pms)
{
    HRESULT hr = m_pFilter->AddPin(this);
    if (FAILED(hr) && phr != NULL)
        *phr = hr;
}

CSourceStream::~CSourceStream()
{
    m_pFilter->RemovePin(this);
}

STDMETHODIMP CSourceStream::QueryId(LPWSTR* Id)
{
    if (Id == NULL)
        return E_POINTER;
    int n = m_pFilter->FindPinNumber(this);
    if (n < 0)
        return VFW_E_NOT_FOUND;
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc(12 * sizeof(WCHAR)));
    if (*Id == NULL)
        return E_OUTOFMEMORY;
    // Twelve characters hold the longest int, 11 with its sign, and the terminator. The stream at
    // index 0 gets "1".
    _snwprintf(*Id, 12, L"%d", n + 1);
    (*Id)[11] = 0;
    return S_OK;
}

HRESULT CSourceStream::Active()
{
    CAutoLock lock(m_pFilter->pStateLock());
    // Going between paused and running must not start a second thread, so an active filter changes
    // nothing here.
    if (m_pFilter->IsActive())
        return S_FALSE;
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (!Create())
        return E_FAIL;
    hr = Init();
    if (FAILED(hr)) {
        // The thread has ended after OnThreadDestroy: let a later start make
        // a new one, and give the buffers back.
        Close();
        CBaseOutputPin::Inactive();
        return hr;
    }
    return Pause();
}

// The state lock is held while this waits for the worker, so a FillBuffer that waits for the same
// lock would deadlock.
HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected())
        return S_OK;
    // Decommit first, so that a thread waiting for a buffer gives up.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        // Stop must precede Exit, because the fill loop answers CMD_EXIT with E_UNEXPECTED and
        // goes on. If the loop has already ended, ThreadProc itself answers the Stop.
        Stop();
        Exit();
        Close();
    }
    return hr;
}

BOOL CSourceStream::CheckRequest(Command* pCom)
{
    DWORD param = 0;
    BOOL got = CAMThread::CheckRequest(&param);
    if (got && pCom != NULL)
        *pCom = static_cast<Command>(param);
    return got;
}

DWORD CSourceStream::ThreadProc()
{
    Command com;
    do {
        com = GetRequest();
        if (com != CMD_INIT)
            Reply(static_cast<DWORD>(E_UNEXPECTED));
    } while (com != CMD_INIT);

    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        // Cleanup runs before the reply, so it is complete when Init returns the error to Active.
        OnThreadDestroy();
        Reply(static_cast<DWORD>(hr));
        return 1;
    }
    Reply(S_OK);

    do {
        com = GetRequest();
        switch (com) {
        case CMD_EXIT:
        case CMD_STOP: Reply(S_OK); break;
        case CMD_RUN:
        case CMD_PAUSE:
            // Replies before entering the loop; otherwise Pause would block its caller until the
            // stream ended.
            Reply(S_OK);
            DoBufferProcessingLoop();
            break;
        default: Reply(static_cast<DWORD>(E_NOTIMPL)); break;
        }
    } while (com != CMD_EXIT);

    OnThreadDestroy();
    return 0;
}

// Pushes samples until a Stop arrives, the stream ends, filling fails or downstream refuses a
// sample. In each case control returns to ThreadProc, which ignores the result and waits for the
// next command.
HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    Command com;
    do {
        while (!CheckRequest(&com)) {
            IMediaSample* pSample = NULL;
            HRESULT hr = GetDeliveryBuffer(&pSample, NULL, NULL, 0);
            if (FAILED(hr)) {
                // The request is checked again on the next pass, so a Stop still gets through when
                // no buffer can be had; the sleep keeps the retries from spinning.
                Sleep(1);
                continue;
            }
            hr = FillBuffer(pSample);
            if (hr == S_OK) {
                hr = Deliver(pSample);
                pSample->Release();
                if (hr != S_OK)
                    return S_OK;  // downstream refused: stop pushing
            } else if (hr == S_FALSE) {
                pSample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                pSample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        // The inner loop ends only with a request in com. Run and Pause are just acknowledged,
        // since samples already flow.
        if (com == CMD_RUN || com == CMD_PAUSE)
            Reply(S_OK);
        else if (com != CMD_STOP)
            Reply(static_cast<DWORD>(E_UNEXPECTED));
    } while (com != CMD_STOP);
    return S_FALSE;
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* pMediaType)
{
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mt;
    if (FAILED(GetMediaType(&mt)))
        return E_FAIL;
    return (mt == *pMediaType) ? S_OK : E_FAIL;
}

HRESULT CSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    // VFW_S_NO_MORE_ITEMS is a success code, so FAILED does not catch it.
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(pMediaType);
}

// Reached when a stream does not override this form. CheckMediaType relies on it, so a stream that
// overrides only the list form must override CheckMediaType too, or every type is refused.
HRESULT CSourceStream::GetMediaType(CMediaType*)
{
    return E_UNEXPECTED;
}
