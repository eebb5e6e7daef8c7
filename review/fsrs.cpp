// The model of review/fsrs.h in doubles, and its published default weights.
#include "review/fsrs.h"

#include <algorithm>

namespace {

constexpr int kLongestIntervalDays = 36500;

}  // namespace

FsrsWeights DefaultFsrsWeights()
{
    return {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
            1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
}

MemoryState FirstMemoryState(const FsrsWeights &weights, int rating)
{
    MemoryState state;
    FsrsModel<double>{weights.data()}.First(rating, &state.stability, &state.difficulty);
    return state;
}

MemoryState NextMemoryState(const FsrsWeights &weights, MemoryState state, int elapsedDays, int rating)
{
    FsrsModel<double>{weights.data()}.Next(elapsedDays, rating, &state.stability, &state.difficulty);
    return state;
}

double Retrievability(const FsrsWeights &weights, double elapsedDays, double stability)
{
    return FsrsModel<double>{weights.data()}.Recall(elapsedDays, stability);
}

int NextIntervalDays(double stability)
{
    // At the desired retention of 90%, the one the factor is chosen for, the decay cancels out and
    // the interval is the stability itself. The published decay is the one it has always been
    // worked out with, whatever weights the store schedules with, so that no fitted decay moves a
    // due day by a rounding.
    const FsrsWeights defaults = DefaultFsrsWeights();
    double days = FsrsModel<double>{defaults.data()}.Interval(stability, kDesiredRetention);
    double rounded = std::floor(days + 0.5);
    return static_cast<int>(std::min(std::max(rounded, 1.0), double(kLongestIntervalDays)));
}
