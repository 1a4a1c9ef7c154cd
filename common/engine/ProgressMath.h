// ProgressMath.h - where the progress bar of a multi-area update stands:
// steps of expected seconds, the bar moving once a second within the running
// step and never past the step's share.
#pragma once

// Position 0-100 of the bar: (done + min(elapsed, current)) / total x 100,
// truncated. done: expected seconds of the closed steps; current: those of
// the running step; elapsedMs: time counted in the running step. 0 when the
// total is 0 or less.
int ProgressPosition(int doneSeconds, int currentSeconds, int elapsedMs, int totalSeconds);
