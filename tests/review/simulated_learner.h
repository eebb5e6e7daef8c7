// A simulated learner for the tests and benchmarks of the weights' fit: a year of reviews
// scheduled by the default weights while the learner's memory follows other weights.
#pragma once

#include <vector>

#include "review/fsrs_fit.h"

// New pairs over the first month (the first rating Good with chance 0.6), each reviewed at the
// interval the defaults give until the year is over, recalled with the chance truth gives; after
// each Again a Good the same day. The same seed gives the same year.
std::vector<FitHistory> SimulatedYear(const FsrsWeights &truth, unsigned seed, int pairs);

// Two learners unlike the defaults: one who remembers well and forgets slowly, one who forgets fast.
FsrsWeights QuickLearner();
FsrsWeights SlowLearner();
