// GetUSBVersion.h - at which USB version do the attached boards run? Walks the
// USB tree from every host controller through all hubs and averages the bcdUSB
// values of the devices that belong to the boards.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <afx.h>
#include <vector>

#include "BoardIds.h"  // BOARD_VENDOR_ID, the boards' own USB vendor id

class CGetUSBVersion {
public:
    CGetUSBVersion();
    virtual ~CGetUSBVersion() {}

    // The integer average bcdUSB of the matching devices (0x0300 for USB 3.0),
    // -1 when none was counted, -2 when the host controllers cannot be listed.
    // mode 1 and 2 pick a match table; any other mode matches both.
    int GetVersion(int mode);

    // 1 when the ids belong to the boards under the current mode, else 0.
    int IsTargetDevice(unsigned vendorId, unsigned productId) const;

    // Name queries: FALSE when the device gives no name.
    BOOL GetHcdDriverKeyName(HANDLE hostController, CString& name) const;
    BOOL GetRootHubName(HANDLE hostController, CString& name) const;
    BOOL GetExternalHubName(HANDLE hub, ULONG port, CString& name) const;
    BOOL GetDriverKeyName(HANDLE hub, ULONG port, CString& name) const;

    // A device registry property; FALSE on failure.
    BOOL GetDeviceProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property, std::vector<BYTE>& value) const;

    // UTF-16 text of at most byteLength bytes, up to its NUL, in the ANSI code page.
    static CString WideToAnsi(const WCHAR* text, size_t byteLength);

    int m_count;  // matching devices counted
    int m_sum;    // sum of their bcdUSB values
    int m_mode;   // match table in use

private:
    int EnumerateHostControllers();
    void WalkHub(const CString& hubName, int depth);
    BOOL QueryName(HANDLE device, DWORD ioctl, bool perPort, ULONG port, bool emptyAllowed, CString& name) const;
};
