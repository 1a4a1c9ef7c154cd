// The file writer's class id and its custom interface.
#pragma once

#include <windows.h>
#include <objbase.h>

// {4B1ABFC2-E95F-4CB3-BEC8-657E6D896A70}
extern "C" const CLSID CLSID_ZelFileWriter;
// {56FEC3C2-E0B0-45B1-B5F5-2128DAC676DA}
extern "C" const IID IID_IFileWriterDXParam;

// Ring settings of the file writer.
MIDL_INTERFACE("56FEC3C2-E0B0-45B1-B5F5-2128DAC676DA")
IFileWriterDXParam : public IUnknown
{
public:
    // Ring slots to allocate at the next run's first sample (at least 2).
    virtual HRESULT STDMETHODCALLTYPE SetBufferCount(LONG frames) = 0;
    // Frames waiting in the ring for the writer thread.
    virtual HRESULT STDMETHODCALLTYPE GetQueuedCount(LONG * frames) = 0;
};
