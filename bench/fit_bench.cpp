// Prints how long fitting FSRS-6's weights takes on a simulated learner's year of about 20,000
// ratings (the tests' simulated learner), and how much private memory it takes, with the fit's log loss against the defaults'.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <vector>

#include "bench/clock.h"
#include "review/fsrs_fit.h"
#include "tests/review/simulated_learner.h"

namespace {

double PeakPrivateMiB()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage / 1048576.0;
}

}  // namespace

int wmain()
{
    // A year of 2,300 pairs of a learner who remembers well: some 20,000 ratings.
    const FsrsWeights truth = QuickLearner();
    std::vector<FitHistory> histories = SimulatedYear(truth, 42u, 2300);
    int ratings = 0;
    for (const FitHistory &history : histories)
        ratings += static_cast<int>(history.size());
    double before = PeakPrivateMiB();
    double start = Now();
    FsrsWeights fitted = FitFsrsWeights(histories, DefaultFsrsWeights());
    double seconds = Now() - start;
    printf("fitting the weights to %d ratings of %d pairs: %.3f s, peak private memory grew %.1f MiB; log loss %.4f "
           "(defaults %.4f, the learner's true weights %.4f)\n",
           ratings, static_cast<int>(histories.size()), seconds, PeakPrivateMiB() - before,
           MeasureFit(histories, fitted).logLoss, MeasureFit(histories, DefaultFsrsWeights()).logLoss,
           MeasureFit(histories, truth).logLoss);
    return 0;
}
