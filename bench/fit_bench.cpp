// Prints how long fitting FSRS-6's weights takes on a simulated learner's year of about 20,000
// ratings, and how much private memory it takes, with the fit's log loss against the defaults'.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/clock.h"
#include "review/fsrs.h"
#include "review/fsrs_fit.h"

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
    FsrsWeights truth = DefaultFsrsWeights(), schedule = DefaultFsrsWeights();
    truth[2] = 4.0;
    truth[8] = 2.0;
    truth[20] = 0.25;
    std::mt19937 generator(42u);
    auto chance = [&generator]() { return (generator() + 0.5) / 4294967296.0; };
    std::vector<FitHistory> histories;
    int ratings = 0;
    for (int pair = 0; ratings < 20000; pair++) {
        FitHistory history;
        int day = pair % 60, rating = chance() < 0.6 ? kRatingGood : kRatingAgain;
        double trueS, trueD, planS, planD;
        FsrsFirstState(truth, rating, &trueS, &trueD);
        FsrsFirstState(schedule, rating, &planS, &planD);
        history.push_back({0, rating});
        for (;;) {
            if (rating == kRatingAgain) {
                history.push_back({0, kRatingGood});
                FsrsNextState(truth, 0, kRatingGood, &trueS, &trueD);
                FsrsNextState(schedule, 0, kRatingGood, &planS, &planD);
            }
            int interval = std::max(1, static_cast<int>(std::floor(planS + 0.5)));
            day += interval;
            if (day > 365)
                break;
            rating = chance() < FsrsRecall(truth, interval, trueS) ? kRatingGood : kRatingAgain;
            history.push_back({interval, rating});
            FsrsNextState(truth, interval, rating, &trueS, &trueD);
            FsrsNextState(schedule, interval, rating, &planS, &planD);
        }
        ratings += static_cast<int>(history.size());
        histories.push_back(history);
    }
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
