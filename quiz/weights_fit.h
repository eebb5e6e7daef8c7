// Fitting the review's weights to the open store's log from the progress dialog: the log read as
// each pair's ratings in learning days, whether there is enough of it, and the fit run on a worker
// thread that reports its epochs to a window and can be stopped.
#pragma once

#include <windows.h>

#include <vector>

#include "review/fsrs_fit.h"

struct sqlite3;

// The store's log as the fit takes it: each pair's Again and Good ratings in the order of time,
// then rating, then ID, with whole learning days since the pair's previous rating. scored counts
// the ratings on a later day than the pair's previous one, scoredPairs the pairs that have one.
// False when the log could not be read (cause: SQLite's code or kForeignReviewTables).
bool ReadFitHistories(sqlite3 *db, std::vector<FitHistory> *histories, int *scored, int *scoredPairs, int *cause);

// Below these the log is too short to fit.
constexpr int kLeastFitRatings = 400;
constexpr int kLeastFitPairs = 50;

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
