// Fitting FSRS-6's 21 weights to one learner's review log: the initial stabilities first, from each
// pair's first later review, then every weight by gradient descent (Adam, exact derivatives by
// forward-mode dual numbers) on the mean log loss of the recall predicted at each rating that
// follows an earlier day's, each weight kept within the published optimiser's bounds.
// Deterministic: the same log gives the same weights.
#pragma once

#include <vector>

#include "common/progress_steps.h"
#include "review/fsrs.h"

// The bounds each weight is kept within.
void FsrsWeightBounds(FsrsWeights *lower, FsrsWeights *upper);

// One rating of a pair: whole learning days since the pair's previous rating (0 for the first, or
// the same day) and the rating (kRatingAgain or kRatingGood).
struct FitRating {
    int elapsedDays;
    int rating;
};

// A pair's ratings in time order; its first rating's elapsedDays is not read.
typedef std::vector<FitRating> FitHistory;

// How well weights predict the log: the mean log loss of recall at every rating that follows an
// earlier day's rating, and the root mean square error between predicted and actual recall over
// 20 bins of prediction (weighted by their ratings). count is how many ratings were scored.
struct FitQuality {
    double logLoss;
    double rmse;
    int count;
};
FitQuality MeasureFit(const std::vector<FitHistory> &histories, const FsrsWeights &weights);

// Fits the weights, starting from start. steps, when given, is told the epoch under way out of
// the epochs before every batch of ratings, and may return false to stop (the weights so far are
// returned): a stop on a long log need not wait for the epoch's end.
FsrsWeights FitFsrsWeights(const std::vector<FitHistory> &histories, const FsrsWeights &start,
                           const ProgressSteps *steps = nullptr);
