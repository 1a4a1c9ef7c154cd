/*
 * Supplies the LAN tests with a free UDP port, a player that sends in the background, and a graph
 * of one source and one sink. PlayerThread opens its sender on the caller's thread and then plays
 * on its own until the play ends or Join sets the stop flag. LanGraph obtains its control
 * interface as the last step of Build, so Run and Stop return E_UNEXPECTED until Build has
 * succeeded. It holds the filters without references of its own, so the caller must keep them
 * alive until the graph is destroyed.
 */
#include "LanTestSupport.h"
#include "Stopwatch.h"

#include <winsock2.h>

int FreeUdpPort()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    int port = 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s != INVALID_SOCKET) {
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        int length = sizeof(address);
        // Binding to port 0 lets the system choose, and getsockname tells which port it took. The
        // socket is closed again, so the port is free for the caller but not reserved; 0 means
        // failure.
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        closesocket(s);
    }
    WSACleanup();
    return port;
}

PlayerThread::PlayerThread(const LanPlayerOptions& player, const LanPlayOptions& play, int port)
    : m_player(player), m_play(play), m_port(port), m_stop(false)
{}

PlayerThread::~PlayerThread()
{
    // Destroying a std::thread that is still joinable ends the process, so the player is stopped
    // and joined here.
    Join(true);
}

bool PlayerThread::Start()
{
    if (!m_sender.Open("127.0.0.1", m_port))
        return false;
    m_thread = std::thread([this] { m_result = LanPlay(m_player, m_sender, m_play, &m_stop); });
    return true;
}

LanPlayResult PlayerThread::Join(bool now)
{
    if (now)
        m_stop = true;
    // A thread can be joined only once, so this check allows repeated calls and a call without a
    // start. m_result is written by the thread and read only after it has ended.
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

namespace {

template <typename T>
void SafeRelease(T*& p)
{
    if (p != NULL) {
        p->Release();
        p = NULL;
    }
}

IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    IEnumPins* pins = NULL;
    if (FAILED(filter->EnumPins(&pins)))
        return NULL;
    IPin* pin = NULL;
    while (pins->Next(1, &pin, NULL) == S_OK) {
        PIN_DIRECTION d;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction)
            break;
        // Also sets pin to NULL, so the function returns NULL when no pin matches. A match leaves
        // the loop with its reference, which the caller releases.
        SafeRelease(pin);
    }
    pins->Release();
    return pin;
}

}  // namespace

LanGraph::LanGraph() : m_graph(NULL), m_control(NULL), m_source(NULL), m_sink(NULL), m_lastStopMs(0) {}

LanGraph::~LanGraph()
{
    if (m_control != NULL)
        m_control->Stop();
    // After a failed start the graph manager may leave filters that it had
    // already paused as they are; they must be stopped to be removed.
    if (m_sink != NULL)
        m_sink->Stop();
    if (m_source != NULL)
        m_source->Stop();
    if (m_graph != NULL) {
        if (m_sink != NULL)
            m_graph->RemoveFilter(m_sink);
        if (m_source != NULL)
            m_graph->RemoveFilter(m_source);
    }
    SafeRelease(m_control);
    SafeRelease(m_graph);
}

HRESULT LanGraph::Build(IBaseFilter* source, IBaseFilter* sink)
{
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_graph));
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = m_graph->AddFilter(source, L"ZelLanVideoSource")))
        return hr;
    // Set only once the filter is in the graph, so the destructor removes just what was added.
    m_source = source;
    if (FAILED(hr = m_graph->AddFilter(sink, L"Sink")))
        return hr;
    m_sink = sink;
    IPin* out = FirstPin(source, PINDIR_OUTPUT);
    IPin* in = FirstPin(sink, PINDIR_INPUT);
    // ConnectDirect puts no converter between the pins, so the sink sees exactly what the source
    // delivers.
    hr = (out != NULL && in != NULL) ? m_graph->ConnectDirect(out, in, NULL) : E_FAIL;
    SafeRelease(out);
    SafeRelease(in);
    if (FAILED(hr))
        return hr;
    return m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
}

HRESULT LanGraph::Run()
{
    return m_control != NULL ? m_control->Run() : E_UNEXPECTED;
}

HRESULT LanGraph::Stop()
{
    if (m_control == NULL)
        return E_UNEXPECTED;
    Stopwatch watch;
    HRESULT hr = m_control->Stop();
    m_lastStopMs = (DWORD)watch.Ms();
    return hr;
}
