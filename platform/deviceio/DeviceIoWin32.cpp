// DeviceIoWin32.cpp - the hardware backend: every call goes straight to Win32.
#include "DeviceIo.h"

HDEVINFO DevIo_SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags)
{
    return SetupDiGetClassDevsA(classGuid, enumerator, parent, flags);
}

BOOL DevIo_SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA devInfo, const GUID* interfaceGuid,
                                       DWORD memberIndex, PSP_DEVICE_INTERFACE_DATA interfaceData)
{
    return SetupDiEnumDeviceInterfaces(set, devInfo, interfaceGuid, memberIndex, interfaceData);
}

BOOL DevIo_SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                            PDWORD requiredSize, PSP_DEVINFO_DATA devInfo)
{
    return SetupDiGetDeviceInterfaceDetailA(set, interfaceData, detail, detailSize, requiredSize, devInfo);
}

BOOL DevIo_SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    return SetupDiDestroyDeviceInfoList(set);
}

BOOL DevIo_SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, PSP_DEVINFO_DATA devInfo)
{
    return SetupDiEnumDeviceInfo(set, memberIndex, devInfo);
}

BOOL DevIo_SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA devInfo, DWORD property,
                                             PDWORD propertyRegDataType, PBYTE propertyBuffer, DWORD propertyBufferSize,
                                             PDWORD requiredSize)
{
    return SetupDiGetDeviceRegistryPropertyA(set, devInfo, property, propertyRegDataType, propertyBuffer,
                                             propertyBufferSize, requiredSize);
}

HANDLE DevIo_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile)
{
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

BOOL DevIo_DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                           LPDWORD returned, LPOVERLAPPED overlapped)
{
    return DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
}

BOOL DevIo_GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    return GetOverlappedResult(device, overlapped, transferred, wait);
}

BOOL DevIo_CloseHandle(HANDLE handle)
{
    return CloseHandle(handle);
}
