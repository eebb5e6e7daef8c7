// Fitting FSRS-6's weights: the model the fit uses is the review's own with the default weights,
// and on simulated learners whose memory follows known weights the fitted weights predict their
// history about as well as the true ones do, and clearly better than the defaults; the same log
// always gives the same weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "review/fsrs.h"
#include "review/fsrs_fit.h"
#include "tests/review/simulated_learner.h"

namespace {

TEST(FsrsFit, TheModelIsTheReviewsOwnWithTheDefaults)
{
    const FsrsWeights defaults = DefaultFsrsWeights();
    const FitRating ratings[] = {{0, kRatingGood}, {0, kRatingAgain}, {3, kRatingGood}, {1, kRatingAgain},
                                 {0, kRatingGood}, {12, kRatingGood}, {40, kRatingAgain}, {2, kRatingGood}};
    for (int first : {kRatingAgain, kRatingGood}) {
        MemoryState review = FirstMemoryState(first);
        double stability, difficulty;
        FsrsFirstState(defaults, first, &stability, &difficulty);
        EXPECT_NEAR(stability, review.stability, 1e-12);
        EXPECT_NEAR(difficulty, review.difficulty, 1e-12);
        for (const FitRating &rating : ratings) {
            EXPECT_NEAR(FsrsRecall(defaults, rating.elapsedDays, stability), Retrievability(rating.elapsedDays, review.stability),
                        1e-12);
            review = NextMemoryState(review, rating.elapsedDays, rating.rating);
            review.stability = std::max(review.stability, 0.001);
            FsrsNextState(defaults, rating.elapsedDays, rating.rating, &stability, &difficulty);
            EXPECT_NEAR(stability, review.stability, 1e-9 * review.stability);
            EXPECT_NEAR(difficulty, review.difficulty, 1e-12);
        }
    }
}

TEST(FsrsFit, FittedWeightsPredictASimulatedLearnerAsWellAsTheTruth)
{
    for (const FsrsWeights &truth : {QuickLearner(), SlowLearner()}) {
        for (unsigned seed : {7u, 2026u}) {
            SCOPED_TRACE(seed);
            std::vector<FitHistory> histories = SimulatedYear(truth, seed, 1000);
            FsrsWeights fitted = FitFsrsWeights(histories, DefaultFsrsWeights());
            FitQuality byTruth = MeasureFit(histories, truth), byFit = MeasureFit(histories, fitted),
                       byDefaults = MeasureFit(histories, DefaultFsrsWeights());
            EXPECT_GT(byFit.count, 2000);
            EXPECT_LE(byFit.logLoss, byTruth.logLoss + 0.002)
                << "truth " << byTruth.logLoss << ", defaults " << byDefaults.logLoss;
            EXPECT_LT(byFit.logLoss, byDefaults.logLoss - 0.004) << "truth " << byTruth.logLoss;
            EXPECT_EQ(FitFsrsWeights(histories, DefaultFsrsWeights()), fitted) << "the same log, the same weights";
        }
    }
}

// A stop is heard between batches of ratings, not only at the end of an epoch.
TEST(FsrsFit, AStopIsHeardBeforeTheNextBatch)
{
    struct Counting {
        FitSteps steps;
        int epochs = 0, batches = 0;
    } counting = {{[](FitSteps *self, int, int) { return ++reinterpret_cast<Counting *>(self)->epochs > 0; },
                   [](FitSteps *self) { return ++reinterpret_cast<Counting *>(self)->batches < 3; }}};
    std::vector<FitHistory> histories = SimulatedYear(QuickLearner(), 7u, 1000);
    FitFsrsWeights(histories, DefaultFsrsWeights(), &counting.steps);
    EXPECT_EQ(counting.epochs, 1);
    EXPECT_EQ(counting.batches, 3);
}

}  // namespace
