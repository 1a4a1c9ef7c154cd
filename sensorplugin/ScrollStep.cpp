// ScrollStep.cpp - the settings dialog's scroll-bar steps.
#include "ScrollStep.h"

#include <windows.h>

namespace {

// Turns one scroll-bar notification into a new position and a decision whether to write the
// setting, without touching the bar itself.
const int kLargeStep = 64;

int Clamp(int value, int minPos, int maxPos)
{
    // Assumes minPos <= maxPos.
    return value < minPos ? minPos : value > maxPos ? maxPos : value;
}

}  // namespace

ScrollStep NextScrollStep(int code, int current, int thumb, int minPos, int maxPos)
{
    // An unlisted code keeps this default: no move, no write.
    ScrollStep step = { false, current, false };
    switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        step.move = true;
        // With current 30 and a minimum of 0, the step gives -34 and the bar stops at 0.
        step.position = Clamp(current - kLargeStep, minPos, maxPos);
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        step.move = true;
        step.position = Clamp(current + kLargeStep, minPos, maxPos);
        break;
    case SB_LEFT:
        step.move = true;
        step.position = Clamp(current - 1, minPos, maxPos);
        break;
    case SB_RIGHT:
        step.move = true;
        step.position = Clamp(current + 1, minPos, maxPos);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        step.move = true;
        step.position = Clamp(thumb, minPos, maxPos);
        step.write = true;
        break;
    // Only the write is requested; position stays at current.
    case SB_ENDSCROLL: step.write = true; break;
    default: break;
    }
    return step;
}
