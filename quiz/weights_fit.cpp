#include "quiz/weights_fit.h"


namespace {

// What the fit tells the window: each epoch once, when its first batch begins.
struct FitProgress {
    FitJob *job;
    long long epochTold;
};

// Whether the fit has not been asked to stop.
bool StillGoing(FitJob *job)
{
    return InterlockedCompareExchange(&job->stop, 0, 0) == 0;
}

bool OnFitStep(void *context, long long epoch, long long epochs)
{
    FitProgress *progress = static_cast<FitProgress *>(context);
    if (epoch != progress->epochTold) {
        PostMessageW(progress->job->window, WM_FIT_EPOCH, static_cast<WPARAM>(epoch), static_cast<LPARAM>(epochs));
        progress->epochTold = epoch;
    }
    return StillGoing(progress->job);
}

DWORD WINAPI RunFit(void *parameter)
{
    FitJob *job = static_cast<FitJob *>(parameter);
    FitProgress progress = {job, -1};
    ProgressSteps steps = {OnFitStep, &progress};
    job->before = MeasureFit(job->histories, job->start);
    job->result = FitFsrsWeights(job->histories, job->start, &steps);
    job->stopped = !StillGoing(job);
    // A stopped fit keeps nothing: its quality is never shown.
    job->after = job->stopped ? job->before : MeasureFit(job->histories, job->result);
    PostMessageW(job->window, WM_FIT_DONE, 0, 0);
    return 0;
}

}  // namespace

bool StartFit(FitJob *job)
{
    job->stop = 0;
    job->stopped = false;
    job->thread = CreateThread(nullptr, 0, RunFit, job, 0, nullptr);
    return job->thread != nullptr;
}

void StopFit(FitJob *job)
{
    if (!job->thread)
        return;
    InterlockedExchange(&job->stop, 1);
    WaitForSingleObject(job->thread, INFINITE);
    CloseHandle(job->thread);
    job->thread = nullptr;
}
