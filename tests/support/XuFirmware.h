// XuFirmware.h - the board firmware behind the UVC extension unit, as the
// capture filter's property requests reach it: control 1 (I2C write) and 2
// (I2C read) take a 32-byte request, run it on the sensor and report
// completion in byte 0 of the control's reply after some polls; control 6
// answers the versions. The last reply stays until the next request is
// accepted. Faults on request: a failing put, a transaction that never
// completes, a failing size query, failing gets of chosen controls, reads of
// one register that never complete.
#pragma once

#include "SensorModel.h"

#include <windows.h>
#include <map>
#include <mutex>
#include <vector>

struct XuFirmwareFaults {
    bool failPut = false;        // put_Property fails; the last reply stays
    bool neverComplete = false;  // accepted requests never complete
    bool failSizeQuery = false;  // every size query fails
    unsigned failGets = 0;       // bit n: the gets of control n fail (its size query still answers)
    int unreadRegister = -1;     // a read request of this register never completes
};

class CXuFirmware {
public:
    explicit CXuFirmware(CSensorModel* sensor);

    // The reply reports completion at the n-th get after an accepted request
    // (1: the first get).
    void SetCompletionPoll(int poll);
    void SetFaults(const XuFirmwareFaults& faults);
    // Control 6: byte 0 firmware, byte 2 hardware minor, byte 3 hardware major.
    void SetVersion(BYTE firmware, BYTE hardwareMajor, BYTE hardwareMinor);
    // The length a control reports (and answers with); 0 removes the control.
    void SetControlSize(ULONG control, ULONG size);
    // The unit's information block (property id 0).
    void SetInfo(const std::vector<BYTE>& info);

    // One property request on the unit's node: a size query (get without
    // data), a get or a set. Failures are HRESULTs, as the proxy passes them.
    HRESULT Property(ULONG id, bool set, void* data, ULONG length, ULONG* returned);

    int Puts() const;  // requests accepted since construction

private:
    struct Control {
        ULONG size = 0;
        std::vector<BYTE> reply;
        std::vector<BYTE> request;
        bool pending = false;
        int polls = 0;
    };
    void Complete(ULONG id, Control* control);

    mutable std::mutex m_lock;
    CSensorModel* m_sensor;
    int m_completionPoll;
    XuFirmwareFaults m_faults;
    std::map<ULONG, Control> m_controls;
    std::vector<BYTE> m_info;
    int m_puts;
};
