// KsNodeInterfaces.h - the kernel-streaming proxy's node interfaces that
// mingw-w64 does not declare: IKsTopologyInfo, which the capture filter
// exposes to enumerate its topology nodes and create node objects, and
// IKsNodeControl, through which the proxy hands a node plug-in its node id and
// the filter's IKsControl. Method order and IIDs are the documented ones
// (vidcap.h). IKsControl and IID_IKsControl come from <ksproxy.h>, KSP_NODE
// and KSTOPOLOGY_CONNECTION from <ks.h>, KSNODETYPE_DEV_SPECIFIC from
// <ksmedia.h> (its GUIDs are in the ksguid library).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ks.h>
#include <ksmedia.h>
#include <ksproxy.h>

inline const IID IID_IKsTopologyInfo = {
    0x720D4AC0, 0x7533, 0x11D0, { 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 }
};
inline const IID IID_IKsNodeControl = {
    0x11737C14, 0x24A7, 0x4BB5, { 0x81, 0xA0, 0x0D, 0x00, 0x38, 0x13, 0xB0, 0xC4 }
};

struct IKsTopologyInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_NumCategories(DWORD* pdwNumCategories) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Category(DWORD dwIndex, GUID* pCategory) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumConnections(DWORD* pdwNumConnections) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionInfo(DWORD dwIndex, KSTOPOLOGY_CONNECTION* pConnectionInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NodeName(DWORD dwNodeId, WCHAR* pwchNodeName, DWORD dwBufSize,
                                                   DWORD* pdwNameLen) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumNodes(DWORD* pdwNumNodes) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NodeType(DWORD dwNodeId, GUID* pNodeType) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNodeInstance(DWORD dwNodeId, REFIID iid, void** ppvObject) = 0;
};

struct IKsNodeControl : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_NodeId(DWORD dwNodeId) = 0;
    // pKsControl: an object that answers IKsControl (the proxy passes its own).
    virtual HRESULT STDMETHODCALLTYPE put_KsControl(PVOID pKsControl) = 0;
};
