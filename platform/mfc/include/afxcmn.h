// afxcmn.h - common controls of our application framework.
#pragma once

#include "afxwin.h"

class CProgressCtrl : public CWnd {
public:
    // Both limits travel in one LPARAM as 16-bit halves; SetRange32 sends them separately and
    // takes full ints.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
    void GetRange(int& lower, int& upper) const;
    int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
    // Returns the position before the change, as do OffsetPos and StepIt; SetStep returns the
    // previous step.
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
    int OffsetPos(int pos) { return (int)SendMessage(PBM_DELTAPOS, pos); }
    int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, step); }
    int StepIt() { return (int)SendMessage(PBM_STEPIT); }
};
