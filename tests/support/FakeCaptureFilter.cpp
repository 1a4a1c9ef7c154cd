// FakeCaptureFilter.cpp - the topology, node objects with their plug-ins, and
// the filter's property requests.
#include "FakeCaptureFilter.h"

#include <new>
#include <string.h>

namespace {

// The node plug-in registered for a property set, as the proxy finds it.
bool RegisteredPlugin(const GUID& propertySet, CLSID* clsid)
{
    // A GUID in text form is 38 characters with its braces, so 40 leaves room for the NUL.
    WCHAR setText[40];
    if (StringFromGUID2(propertySet, setText, 40) == 0)
        return false;
    std::wstring path = L"SYSTEM\\CurrentControlSet\\Control\\NodeInterfaces\\";
    path += setText;
    BYTE value[sizeof(CLSID)];
    DWORD type = 0, size = sizeof(value);
    // A value longer than a CLSID makes the call itself fail, while a shorter one succeeds and is
    // caught by the size test below.
    LONG result = RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"CLSID", RRF_RT_REG_BINARY, &type, value, &size);
    if (result != ERROR_SUCCESS || size != sizeof(CLSID))
        return false;
    memcpy(clsid, value, sizeof(CLSID));
    return true;
}

// The proxy's object for one node: the outer object of the node's plug-in,
// which answers every interface it does not know itself.
class CNodeObject : public IUnknown {
public:
    CNodeObject() : m_refs(1), m_inner(NULL) {}
    virtual ~CNodeObject() {}

    // Creates the plug-in aggregated onto this object and introduces it.
    HRESULT AttachPlugin(const CLSID& clsid, DWORD nodeId, IKsControl* control)
    {
        // COM requires IID_IUnknown when an outer object is passed. The pointer that comes back is
        // the plug-in's own IUnknown, which does not delegate to this object, so holding it makes
        // no reference cycle.
        HRESULT hr = CoCreateInstance(clsid, this, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&m_inner);
        if (FAILED(hr))
            return hr;
        IKsNodeControl* nodeControl = NULL;
        hr = m_inner->QueryInterface(IID_IKsNodeControl, (void**)&nodeControl);
        if (FAILED(hr))
            return hr;
        // The id goes in before the control, and a refused id skips put_KsControl. Either failure
        // is returned to CreateNodeInstance, which then drops the node.
        hr = nodeControl->put_NodeId(nodeId);
        if (SUCCEEDED(hr))
            hr = nodeControl->put_KsControl(control);
        nodeControl->Release();
        return hr;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        // IUnknown is answered here and not by the plug-in, so the aggregate keeps one COM
        // identity.
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The plug-in adds the reference for what it hands out. A node without a plug-in supports
        // nothing beyond IUnknown.
        return m_inner ? m_inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_refs); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            // Held across the inner object's end, as an aggregate must.
            m_refs = 1;
            // The plug-in may take and drop references on its outer object while it ends. From 1
            // such a pair goes to 2 and back to 1, so the count does not reach 0 again and the
            // delete below runs once.
            if (m_inner)
                m_inner->Release();
            delete this;
        }
        return (ULONG)refs;
    }

private:
    volatile LONG m_refs;
    IUnknown* m_inner;
};

}  // namespace

// The node list is copied, so later changes to the caller's vector have no effect here. The
// firmware is held as a plain pointer and has to outlive the filter.
CFakeCaptureFilter::CFakeCaptureFilter(const std::vector<FakeNode>& nodes, CXuFirmware* firmware)
    : m_refs(1), m_nodes(nodes), m_firmware(firmware)
{}

// The constructor and destructor are private, so filters come from this method and live on the
// heap, which the delete in Release depends on.
CFakeCaptureFilter* CFakeCaptureFilter::Create(const std::vector<FakeNode>& nodes, CXuFirmware* firmware)
{
    return new CFakeCaptureFilter(nodes, firmware);
}

STDMETHODIMP CFakeCaptureFilter::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    // Both base interfaces derive from IUnknown, so one of them has to be picked. Using the same
    // one each time gives callers equal pointers when they compare identities.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IKsTopologyInfo))
        *ppv = static_cast<IKsTopologyInfo*>(this);
    else if (IsEqualIID(riid, IID_IKsControl))
        *ppv = static_cast<IKsControl*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CFakeCaptureFilter::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) CFakeCaptureFilter::Release()
{
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return (ULONG)refs;
}

// The topology has no categories and no connections: both counts are 0, and the getters that take
// an index refuse whatever they are given.
STDMETHODIMP CFakeCaptureFilter::get_NumCategories(DWORD* pdwNumCategories)
{
    if (pdwNumCategories == NULL)
        return E_POINTER;
    *pdwNumCategories = 0;
    return S_OK;
}

STDMETHODIMP CFakeCaptureFilter::get_Category(DWORD, GUID*)
{
    return E_INVALIDARG;
}

STDMETHODIMP CFakeCaptureFilter::get_NumConnections(DWORD* pdwNumConnections)
{
    if (pdwNumConnections == NULL)
        return E_POINTER;
    *pdwNumConnections = 0;
    return S_OK;
}

STDMETHODIMP CFakeCaptureFilter::get_ConnectionInfo(DWORD, KSTOPOLOGY_CONNECTION*)
{
    return E_INVALIDARG;
}

STDMETHODIMP CFakeCaptureFilter::get_NodeName(DWORD, WCHAR*, DWORD, DWORD*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CFakeCaptureFilter::get_NumNodes(DWORD* pdwNumNodes)
{
    if (pdwNumNodes == NULL)
        return E_POINTER;
    *pdwNumNodes = (DWORD)m_nodes.size();
    return S_OK;
}

STDMETHODIMP CFakeCaptureFilter::get_NodeType(DWORD dwNodeId, GUID* pNodeType)
{
    if (pNodeType == NULL)
        return E_POINTER;
    // A node id is the index into the node list, so with three nodes the ids 0 to 2 are valid.
    if (dwNodeId >= m_nodes.size())
        return E_INVALIDARG;
    *pNodeType = m_nodes[dwNodeId].type;
    return S_OK;
}

STDMETHODIMP CFakeCaptureFilter::CreateNodeInstance(DWORD dwNodeId, REFIID iid, void** ppvObject)
{
    if (ppvObject == NULL)
        return E_POINTER;
    *ppvObject = NULL;
    if (dwNodeId >= m_nodes.size())
        return E_INVALIDARG;
    CNodeObject* node = new (std::nothrow) CNodeObject;
    if (node == NULL)
        return E_OUTOFMEMORY;
    CLSID plugin;
    HRESULT hr = S_OK;
    // A node with no property set, or with no plug-in registered for it, is still created and hr
    // stays S_OK. A registered plug-in that cannot be attached fails the whole call.
    if (!IsEqualGUID(m_nodes[dwNodeId].propertySet, GUID_NULL) &&
        RegisteredPlugin(m_nodes[dwNodeId].propertySet, &plugin))
        hr = node->AttachPlugin(plugin, dwNodeId, static_cast<IKsControl*>(this));
    if (SUCCEEDED(hr))
        hr = node->QueryInterface(iid, ppvObject);
    // Drops the reference from construction. After a successful QueryInterface the caller's
    // reference keeps the node alive; otherwise the count reaches 0 and the node is deleted.
    node->Release();
    return hr;
}

HRESULT CFakeCaptureFilter::Answer(PKSPROPERTY property, ULONG propertyLength, LPVOID data, ULONG dataLength,
                                   ULONG* returned)
{
    // The length is tested before Flags is read, and it also covers the cast to KSP_NODE below.
    if (property == NULL || propertyLength < sizeof(KSP_NODE) || !(property->Flags & KSPROPERTY_TYPE_TOPOLOGY))
        return E_INVALIDARG;
    const KSP_NODE* request = (const KSP_NODE*)property;
    if (request->NodeId >= m_nodes.size() || !IsEqualGUID(request->Property.Set, m_nodes[request->NodeId].propertySet))
        return HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    // A request with both flags counts as a set, and one with neither is refused.
    bool set = (property->Flags & KSPROPERTY_TYPE_SET) != 0;
    if (!set && !(property->Flags & KSPROPERTY_TYPE_GET))
        return E_INVALIDARG;
    return m_firmware->Property(property->Id, set, data, dataLength, returned);
}

STDMETHODIMP CFakeCaptureFilter::KsProperty(PKSPROPERTY Property, ULONG PropertyLength, LPVOID PropertyData,
                                            ULONG DataLength, ULONG* BytesReturned)
{
    KsRequestRecord record;
    // The request and its set data are copied before Answer runs, so the log shows them as they
    // arrived.
    if (Property != NULL)
        record.property.assign((const BYTE*)Property, (const BYTE*)Property + PropertyLength);
    record.dataLength = DataLength;
    record.dataGiven = PropertyData != NULL;
    if (Property != NULL && PropertyLength >= sizeof(KSPROPERTY) && (Property->Flags & KSPROPERTY_TYPE_SET) &&
        PropertyData != NULL)
        record.setData.assign((const BYTE*)PropertyData, (const BYTE*)PropertyData + DataLength);
    record.result = Answer(Property, PropertyLength, PropertyData, DataLength, BytesReturned);
    // The lock is taken after the firmware has answered, so it is not held during that call.
    // Refused requests are logged too, and concurrent ones appear in the order they finish.
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(record);
    return record.result;
}

STDMETHODIMP CFakeCaptureFilter::KsMethod(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CFakeCaptureFilter::KsEvent(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

std::vector<KsRequestRecord> CFakeCaptureFilter::Requests() const
{
    // The lock covers the copy, so the caller gets a snapshot that later requests do not change.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

void CFakeCaptureFilter::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
}
