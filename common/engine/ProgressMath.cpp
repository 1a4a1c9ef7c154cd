// ProgressMath.cpp - the progress bar's position.
#include "ProgressMath.h"

int ProgressPosition(int doneSeconds, int currentSeconds, int elapsedMs, int totalSeconds)
{
    if (totalSeconds <= 0)
        return 0;
    double within = elapsedMs / 1000.0;
    // A step that overruns its estimate waits at the end of its share: done 30, current 10,
    // elapsed 25000 ms, total 60 gives 40 / 60, so 66.
    if (within > currentSeconds)
        within = currentSeconds;
    if (within < 0)
        within = 0;
    const double position = (doneSeconds + within) / totalSeconds * 100.0;
    if (position >= 100.0)
        return 100;
    if (position <= 0.0)
        return 0;
    return (int)position;
}
