// DeviceIo.h - the one narrow layer through which our code reaches devices.
//
// Each function has exactly the shape of the Win32 call it stands for (BOOL
// results, SetLastError, OVERLAPPED filled as Windows fills it). Backends plug
// in at link time: the hardware backend forwards to Win32 and is what ships;
// the simulated-board backend talks to the device host; tests use a scripted
// backend. Events, mutexes and version reading are not part of it.
#pragma once

#include <windows.h>
#include <setupapi.h>

#ifdef __cplusplus
extern "C" {
#endif

HDEVINFO DevIo_SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags);
BOOL DevIo_SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA devInfo, const GUID* interfaceGuid,
                                       DWORD memberIndex, PSP_DEVICE_INTERFACE_DATA interfaceData);
BOOL DevIo_SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                            PDWORD requiredSize, PSP_DEVINFO_DATA devInfo);
BOOL DevIo_SetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL DevIo_SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, PSP_DEVINFO_DATA devInfo);
BOOL DevIo_SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA devInfo, DWORD property,
                                             PDWORD propertyRegDataType, PBYTE propertyBuffer, DWORD propertyBufferSize,
                                             PDWORD requiredSize);
HANDLE DevIo_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile);
BOOL DevIo_DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                           LPDWORD returned, LPOVERLAPPED overlapped);
BOOL DevIo_GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
BOOL DevIo_CloseHandle(HANDLE handle);

#ifdef __cplusplus
}
#endif
