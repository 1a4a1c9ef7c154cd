// FakeCaptureFilter.h - a capture filter as the kernel-streaming proxy builds
// it for a board, for the tests (Wine's proxy is a stub): a topology of
// configurable nodes (IKsTopologyInfo) and the filter's IKsControl. A node
// object is created the way the proxy does it: the node plug-in registered
// under HKLM\SYSTEM\CurrentControlSet\Control\NodeInterfaces\{property set}
// (its CLSID value) is created aggregated onto the node object, then given
// the node id (put_NodeId) and the filter's IKsControl (put_KsControl).
// Every raw property request is logged; extension-unit requests are answered
// by the firmware model.
#pragma once

#include "KsNodeInterfaces.h"
#include "XuFirmware.h"

#include <mutex>
#include <vector>

struct FakeNode {
    GUID type;         // KSNODETYPE_DEV_SPECIFIC for an extension unit
    GUID propertySet;  // the unit's property set; GUID_NULL for other nodes
};

// One IKsControl::KsProperty call as it arrived.
struct KsRequestRecord {
    std::vector<BYTE> property;  // the raw request (PropertyLength bytes)
    ULONG dataLength;
    bool dataGiven;
    std::vector<BYTE> setData;  // the data of a set request
    HRESULT result;
};

class CFakeCaptureFilter : public IKsTopologyInfo, public IKsControl {
public:
    // The filter's extension-unit requests go to firmware (not owned). The
    // object starts with one reference.
    static CFakeCaptureFilter* Create(const std::vector<FakeNode>& nodes, CXuFirmware* firmware);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IKsTopologyInfo
    STDMETHOD(get_NumCategories)(DWORD* pdwNumCategories) override;
    STDMETHOD(get_Category)(DWORD dwIndex, GUID* pCategory) override;
    STDMETHOD(get_NumConnections)(DWORD* pdwNumConnections) override;
    STDMETHOD(get_ConnectionInfo)(DWORD dwIndex, KSTOPOLOGY_CONNECTION* pConnectionInfo) override;
    STDMETHOD(get_NodeName)(DWORD dwNodeId, WCHAR* pwchNodeName, DWORD dwBufSize, DWORD* pdwNameLen) override;
    STDMETHOD(get_NumNodes)(DWORD* pdwNumNodes) override;
    STDMETHOD(get_NodeType)(DWORD dwNodeId, GUID* pNodeType) override;
    STDMETHOD(CreateNodeInstance)(DWORD dwNodeId, REFIID iid, void** ppvObject) override;

    // IKsControl
    STDMETHOD(KsProperty)
    (PKSPROPERTY Property, ULONG PropertyLength, LPVOID PropertyData, ULONG DataLength, ULONG* BytesReturned) override;
    STDMETHOD(KsMethod)
    (PKSMETHOD Method, ULONG MethodLength, LPVOID MethodData, ULONG DataLength, ULONG* BytesReturned) override;
    STDMETHOD(KsEvent)
    (PKSEVENT Event, ULONG EventLength, LPVOID EventData, ULONG DataLength, ULONG* BytesReturned) override;

    std::vector<KsRequestRecord> Requests() const;
    void ClearRequests();
    LONG References() const { return m_refs; }

private:
    CFakeCaptureFilter(const std::vector<FakeNode>& nodes, CXuFirmware* firmware);
    virtual ~CFakeCaptureFilter() {}
    HRESULT Answer(PKSPROPERTY property, ULONG propertyLength, LPVOID data, ULONG dataLength, ULONG* returned);

    volatile LONG m_refs;
    std::vector<FakeNode> m_nodes;
    CXuFirmware* m_firmware;
    mutable std::mutex m_lock;
    std::vector<KsRequestRecord> m_requests;
};
