// ScrollStep.h - what the settings dialog does with one scroll-bar message:
// where the bar moves and whether the setting is written. The value written
// is the position the bar had when the message arrived, so while the thumb is
// dragged each message writes the previous position and the closing
// SB_ENDSCROLL the final one.
#pragma once

struct ScrollStep {
    bool move;     // set the bar to position
    int position;  // within the bar's range
    bool write;    // write the setting (with the position before the move)
};

ScrollStep NextScrollStep(int code, int current, int thumb, int minPos, int maxPos);
