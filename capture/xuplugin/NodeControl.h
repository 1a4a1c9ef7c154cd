// NodeControl.h - CNodeControl, the node plug-in's IKsNodeControl: the
// kernel-streaming proxy gives it the node id and the filter's IKsControl
// before clients use the object.
#pragma once

#include "KsNodeInterfaces.h"

class CNodeControl : public IKsNodeControl {
public:
    CNodeControl();
    virtual ~CNodeControl();  // releases the IKsControl

    STDMETHOD(put_NodeId)(DWORD dwNodeId) override;
    // Releases the IKsControl held so far, then keeps the given object's.
    STDMETHOD(put_KsControl)(PVOID pKsControl) override;

protected:
    DWORD m_dwNodeId;
    IKsControl* m_pKsControl;
};
