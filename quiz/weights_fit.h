// Fitting the review's weights to the open store's log from the progress dialog: the fit run on a
// worker thread that reports its epochs to a window and can be stopped.
#pragma once

#include <windows.h>

#include <vector>

#include "review/fit_log.h"

// A fit running on its own thread. The window gets WM_FIT_EPOCH (wParam the epoch done, lParam
// the epochs) and, last, WM_FIT_DONE; the results are read once that has come.
constexpr UINT WM_FIT_EPOCH = WM_APP + 40;
constexpr UINT WM_FIT_DONE = WM_APP + 41;

struct FitJob {
    std::vector<FitHistory> histories;
    FsrsWeights start, result;
    FitQuality before, after;
    HWND window;
    volatile LONG stop;
    bool stopped;
    HANDLE thread;
};

// Starts the fit of job's histories from job->start. False when no thread could be made.
bool StartFit(FitJob *job);

// Asks the fit to stop and waits for its thread (an epoch at most).
void StopFit(FitJob *job);
