/*
 * Builds repeatable review histories in which review days follow the default weights' intervals
 * while each recall is drawn from the truth weights. The log therefore looks like one scheduled
 * with the defaults but answered by a different memory. Two weight sets change a few default
 * weights.
 */
#include "tests/review/simulated_learner.h"

#include <random>

#include "review/fsrs.h"

std::vector<FitHistory> SimulatedYear(const FsrsWeights &truth, unsigned seed, int pairs)
{
    const FsrsWeights schedule = DefaultFsrsWeights();
    std::mt19937 generator(seed);
    // Maps the 32-bit generator output into the open interval (0, 1) as (x + 0.5) / 2^32, so a
    // comparison with a probability of 0 or 1 is never a tie.
    auto chance = [&generator]() { return (generator() + 0.5) / 4294967296.0; };
    std::vector<FitHistory> histories;
    for (int pair = 0; pair < pairs; pair++) {
        FitHistory history;
        // Pair start days cycle through 0 to 29 by index.
        int day = pair % 30;
        int rating = chance() < 0.6 ? kRatingGood : kRatingAgain;
        // trueState decides recall; plan decides when the next review falls.
        MemoryState trueState = FirstMemoryState(truth, rating), plan = FirstMemoryState(schedule, rating);
        history.push_back({0, rating});
        for (;;) {
            if (rating == kRatingAgain) {
                history.push_back({0, kRatingGood});
                trueState = NextMemoryState(truth, trueState, 0, kRatingGood);
                plan = NextMemoryState(schedule, plan, 0, kRatingGood);
            }
            int interval = NextIntervalDays(plan.stability);
            day += interval;
            // A review that would land after day 365 is not recorded.
            if (day > 365)
                break;
            // Good with probability equal to the truth's retrievability after the planned
            // interval.
            rating = chance() < Retrievability(truth, interval, trueState.stability) ? kRatingGood : kRatingAgain;
            history.push_back({interval, rating});
            trueState = NextMemoryState(truth, trueState, interval, rating);
            plan = NextMemoryState(schedule, plan, interval, rating);
        }
        histories.push_back(history);
    }
    return histories;
}

FsrsWeights QuickLearner()
{
    FsrsWeights weights = DefaultFsrsWeights();
    weights[0] = 0.6;
    weights[2] = 5.0;
    weights[8] = 2.2;
    weights[10] = 1.1;
    weights[11] = 2.2;
    weights[20] = 0.3;
    return weights;
}

FsrsWeights SlowLearner()
{
    FsrsWeights weights = DefaultFsrsWeights();
    weights[0] = 0.08;
    weights[2] = 0.9;
    weights[8] = 1.2;
    weights[9] = 0.3;
    weights[14] = 1.0;
    weights[20] = 0.12;
    return weights;
}
