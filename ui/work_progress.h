// A progress bar for work that runs on the main thread: it shows only once the work has taken half
// a second, disables its owner meanwhile, and lets windows paint between the work's steps.
#pragma once

#include <windows.h>

#include "common/progress_steps.h"

struct WorkProgress {
    HWND owner;
    DWORD started;
    UINT caption;        // string of the bar's title
    bool letAllPaint;    // every window may paint (the work only reads what they show)
    HWND bar;
    bool ownerDisabled;
    DWORD shown;         // when the bar last showed a step
};

WorkProgress BeginWorkProgress(HWND owner, UINT caption, bool letAllPaint);

// Between steps: done out of total (total 0: the part is unknown). Shows the bar once half a
// second has gone, and handles its messages and, when allowed, every window's painting, at most
// every 50 ms: painting every step of a fast loop took longer than the work. Nothing else is
// handled here, so no command can reach the work's data in the middle of it.
void StepWorkProgress(WorkProgress *progress, long long done, long long total);

void EndWorkProgress(WorkProgress *progress);

// Steps that step progress, for work that reports through ProgressSteps; they never ask it to
// stop. progress must stay where it is while they are used.
ProgressSteps WorkProgressSteps(WorkProgress *progress);
