// Fitting FSRS-6's weights: the model the fit uses is the review's own with the default weights,
// and on simulated learners whose memory follows known weights the fitted weights predict their
// history about as well as the true ones do, and clearly better than the defaults; the same log
// always gives the same weights.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "review/fsrs.h"
#include "review/fsrs_fit.h"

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

// A learner whose memory follows truth, reviewed for a year by the schedule of the defaults: new
// pairs over the first month, a rating typed right after each Again on the same day.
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

TEST(FsrsFit, FittedWeightsPredictASimulatedLearnerAsWellAsTheTruth)
{
    FsrsWeights quick = DefaultFsrsWeights(), slow = DefaultFsrsWeights();
    // A learner who remembers well and forgets slowly...
    quick[0] = 0.6;
    quick[2] = 5.0;
    quick[8] = 2.2;
    quick[10] = 1.1;
    quick[11] = 2.2;
    quick[20] = 0.3;
    // ...and one who forgets fast.
    slow[0] = 0.08;
    slow[2] = 0.9;
    slow[8] = 1.2;
    slow[9] = 0.3;
    slow[14] = 1.0;
    slow[20] = 0.12;
    for (const FsrsWeights &truth : {quick, slow}) {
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

}  // namespace
