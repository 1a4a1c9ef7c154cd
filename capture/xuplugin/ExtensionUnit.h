// ExtensionUnit.h - CExtensionUnit (the COM class ExtensionUnit): the typed
// face IExtensionUnit over kernel-streaming property requests on the
// extension-unit node. It exists only inside an aggregate: the proxy's node
// object is its outer unknown, and every AddRef, Release and QueryInterface
// goes there.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include "IExtensionUnit.h"
#include "NodeControl.h"
#include "ZelExtensionPlugin.h"
#include "resource.h"

class ATL_NO_VTABLE CExtensionUnit : public CComObjectRootEx<CComMultiThreadModel>,
                                     public CComCoClass<CExtensionUnit, &CLSID_ExtensionUnit>,
                                     public IExtensionUnit,
                                     public CNodeControl {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);

    BEGIN_COM_MAP(CExtensionUnit)
    COM_INTERFACE_ENTRY_IID(IID_IExtensionUnit, IExtensionUnit)
    COM_INTERFACE_ENTRY_IID(IID_IKsNodeControl, IKsNodeControl)
    END_COM_MAP()

    // E_FAIL without an outer object: the class is only aggregatable.
    HRESULT FinalConstruct();

    // Every method but get_PropertyRange answers E_POINTER before the proxy
    // has given an IKsControl; other failures are the request's HRESULT.
    STDMETHOD(get_InfoSize)(ULONG* pulSize) override;
    STDMETHOD(get_Info)(ULONG ulSize, BYTE pInfo[]) override;
    STDMETHOD(get_PropertySize)(ULONG PropertyId, ULONG* pulSize) override;
    STDMETHOD(get_Property)(ULONG PropertyId, ULONG ulSize, BYTE pValue[]) override;
    STDMETHOD(put_Property)(ULONG PropertyId, ULONG ulSize, BYTE pValue[]) override;
    STDMETHOD(get_PropertyRange)
    (ULONG PropertyId, ULONG ulSize, BYTE pMin[], BYTE pMax[], BYTE pSteppingDelta[], BYTE pDefault[]) override;

private:
    HRESULT Request(ULONG id, ULONG type, void* data, ULONG size, ULONG* returned);
    HRESULT QuerySize(ULONG id, ULONG* size);
};
