// What the LAN source's tests and benchmark need around the filter: a free
// loopback port, the player sending on a thread of its own, and a filter
// graph of the system's filter graph manager from the source to a sink.
#pragma once

#include <streams.h>
#include <atomic>
#include <thread>

#include "LanStreamPlayer.h"
#include "UdpSender.h"

// A UDP port that nothing on this machine has bound (0 when none was found).
int FreeUdpPort();

// The player sending to 127.0.0.1:port on its own thread.
class PlayerThread {
public:
    PlayerThread(const LanPlayerOptions& player, const LanPlayOptions& play, int port);
    ~PlayerThread();
    bool Start();
    // Waits for the play to end, or ends it first when 'now'.
    LanPlayResult Join(bool now = false);

private:
    LanStreamPlayer m_player;
    LanPlayOptions m_play;
    int m_port;
    UdpSender m_sender;
    std::thread m_thread;
    std::atomic<bool> m_stop;
    LanPlayResult m_result;
};

// source -> sink in the system's filter graph manager.
class LanGraph {
public:
    LanGraph();
    ~LanGraph();
    HRESULT Build(IBaseFilter* source, IBaseFilter* sink);
    HRESULT Run();
    HRESULT Stop();
    // How long the last Stop took.
    DWORD LastStopMs() const { return m_lastStopMs; }

private:
    IGraphBuilder* m_graph;
    IMediaControl* m_control;
    IBaseFilter* m_source;
    IBaseFilter* m_sink;
    DWORD m_lastStopMs;
};
