#include "tests/review/simulated_learner.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "review/fsrs.h"

std::vector<FitHistory> SimulatedYear(const FsrsWeights &truth, unsigned seed, int pairs)
{
    const FsrsWeights schedule = DefaultFsrsWeights();
    std::mt19937 generator(seed);
    auto chance = [&generator]() { return (generator() + 0.5) / 4294967296.0; };
    std::vector<FitHistory> histories;
    for (int pair = 0; pair < pairs; pair++) {
        FitHistory history;
        int day = pair % 30;
        int rating = chance() < 0.6 ? kRatingGood : kRatingAgain;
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
