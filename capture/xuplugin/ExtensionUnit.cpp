// ExtensionUnit.cpp - each IExtensionUnit call as one property request on the
// extension-unit node.
#include "ExtensionUnit.h"
#include "NodeRequest.h"

namespace {

// What a size query answers with the size in the bytes returned.
const HRESULT kSizeAnswer = HRESULT_FROM_WIN32(ERROR_MORE_DATA);  // 0x800700EA

// The information size get_InfoSize reports when the driver answers the size
// query without one.
const ULONG kDefaultInfoSize = 123;

}  // namespace

HRESULT WINAPI CExtensionUnit::UpdateRegistry(BOOL bRegister)
{
    _ATL_REGMAP_ENTRY entries[] = {
        { L"APPID", L"{1656E6DA-4632-4519-AE5A-D8BE13EB694C}" },
        { NULL, NULL },
    };
    return _pAtlModule->UpdateRegistryFromResource(IDR_EXTENSIONUNIT, bRegister, entries);
}

HRESULT CExtensionUnit::FinalConstruct()
{
    return m_pOuterUnknown == NULL ? E_FAIL : S_OK;
}

HRESULT CExtensionUnit::Request(ULONG id, ULONG type, void* data, ULONG size, ULONG* returned)
{
    KSP_NODE request = MakeNodeRequest(id, type, m_dwNodeId);
    return m_pKsControl->KsProperty(&request.Property, sizeof(request), data, size, returned);
}

// A get without data: the driver answers ERROR_MORE_DATA with the size in
// the bytes returned; any other answer is passed on and size is not written.
HRESULT CExtensionUnit::QuerySize(ULONG id, ULONG* size)
{
    ULONG returned = 0;
    HRESULT hr = Request(id, KSPROPERTY_TYPE_GET, NULL, 0, &returned);
    if (hr != kSizeAnswer)
        return hr;
    *size = returned;
    return S_OK;
}

STDMETHODIMP CExtensionUnit::get_InfoSize(ULONG* pulSize)
{
    if (pulSize == NULL)
        return E_POINTER;
    *pulSize = kDefaultInfoSize;
    if (m_pKsControl == NULL)
        return E_POINTER;
    return QuerySize(XU_PROPERTY_INFO, pulSize);
}

STDMETHODIMP CExtensionUnit::get_Info(ULONG ulSize, BYTE pInfo[])
{
    if (m_pKsControl == NULL)
        return E_POINTER;
    ULONG returned = 0;
    return Request(XU_PROPERTY_INFO, KSPROPERTY_TYPE_GET, pInfo, ulSize, &returned);
}

STDMETHODIMP CExtensionUnit::get_PropertySize(ULONG PropertyId, ULONG* pulSize)
{
    if (pulSize == NULL || m_pKsControl == NULL)
        return E_POINTER;
    return QuerySize(PropertyId, pulSize);
}

STDMETHODIMP CExtensionUnit::get_Property(ULONG PropertyId, ULONG ulSize, BYTE pValue[])
{
    if (m_pKsControl == NULL)
        return E_POINTER;
    ULONG returned = 0;
    return Request(PropertyId, KSPROPERTY_TYPE_GET, pValue, ulSize, &returned);
}

STDMETHODIMP CExtensionUnit::put_Property(ULONG PropertyId, ULONG ulSize, BYTE pValue[])
{
    if (m_pKsControl == NULL)
        return E_POINTER;
    ULONG returned = 0;
    return Request(PropertyId, KSPROPERTY_TYPE_SET, pValue, ulSize, &returned);
}

STDMETHODIMP CExtensionUnit::get_PropertyRange(ULONG, ULONG, BYTE[], BYTE[], BYTE[], BYTE[])
{
    // The unit's ranges are not read: say so rather than report an empty success.
    return E_NOTIMPL;
}
