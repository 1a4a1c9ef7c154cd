// NodeControl.cpp - the node id and the IKsControl of the node plug-in.
#include "NodeControl.h"

CNodeControl::CNodeControl() : m_dwNodeId(0), m_pKsControl(NULL) {}

CNodeControl::~CNodeControl()
{
    if (m_pKsControl)
        m_pKsControl->Release();
}

STDMETHODIMP CNodeControl::put_NodeId(DWORD dwNodeId)
{
    m_dwNodeId = dwNodeId;
    return S_OK;
}

STDMETHODIMP CNodeControl::put_KsControl(PVOID pKsControl)
{
    if (pKsControl == NULL)
        return E_POINTER;
    if (m_pKsControl) {
        m_pKsControl->Release();
        // Cleared so that a failed query below leaves no released pointer for the destructor to
        // release again.
        m_pKsControl = NULL;
    }
    // The query's reference is the one released later.
    return ((IUnknown*)pKsControl)->QueryInterface(IID_IKsControl, (void**)&m_pKsControl);
}
