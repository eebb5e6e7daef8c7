// Fitting FSRS-6's weights: the fit differentiates the review's own model, its dual numbers giving
// the values the scheduler's doubles give with the default weights and the derivatives the model's
// slopes show; on simulated learners whose memory follows known weights the fitted weights predict
// their history about as well as the true ones do, and clearly better than the defaults; the same
// log always gives the same weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "review/dual_number.h"
#include "review/fsrs.h"
#include "review/fsrs_fit.h"
#include "tests/review/simulated_learner.h"

namespace {

// The state and the recall before each rating, after the ratings, in doubles with weights.
struct Replayed {
    std::vector<MemoryState> states;
    std::vector<double> recalls;
};

const FitRating kRatings[] = {{0, kRatingGood}, {0, kRatingAgain}, {3, kRatingGood}, {1, kRatingAgain},
                              {0, kRatingGood}, {12, kRatingGood}, {40, kRatingAgain}, {2, kRatingGood}};

Replayed ReplayInDoubles(const FsrsWeights &weights, int first)
{
    Replayed replayed;
    replayed.states.push_back(FirstMemoryState(weights, first));
    for (const FitRating &rating : kRatings) {
        replayed.recalls.push_back(Retrievability(weights, rating.elapsedDays, replayed.states.back().stability));
        replayed.states.push_back(NextMemoryState(weights, replayed.states.back(), rating.elapsedDays, rating.rating));
    }
    return replayed;
}

TEST(FsrsFit, TheDualNumbersRunTheReviewsModel)
{
    const FsrsWeights defaults = DefaultFsrsWeights();
    std::array<Dual, kWeightCount> w = DualWeights(defaults);
    FsrsModel<Dual> model = {w.data()};
    for (int first : {kRatingAgain, kRatingGood}) {
        SCOPED_TRACE(first);
        // Each weight moved a little either way, for the slopes of the model in doubles.
        std::vector<Replayed> lower, upper;
        const double h = 1e-6;
        for (int i = 0; i < kWeightCount; i++) {
            FsrsWeights down = defaults, up = defaults;
            down[i] -= h;
            up[i] += h;
            lower.push_back(ReplayInDoubles(down, first));
            upper.push_back(ReplayInDoubles(up, first));
        }
        auto expectSlopes = [&](const Dual &value, auto of) {
            for (int i = 0; i < kWeightCount; i++) {
                double slope = (of(upper[i]) - of(lower[i])) / (2 * h);
                EXPECT_NEAR(value.d[i], slope, 1e-6 * (1.0 + std::fabs(slope))) << "by w" << i;
            }
        };
        Replayed review = ReplayInDoubles(defaults, first);
        Dual stability, difficulty;
        model.First(first, &stability, &difficulty);
        EXPECT_NEAR(stability.v, review.states[0].stability, 1e-12);
        EXPECT_NEAR(difficulty.v, review.states[0].difficulty, 1e-12);
        for (size_t step = 0; step < sizeof kRatings / sizeof kRatings[0]; step++) {
            SCOPED_TRACE(step);
            const FitRating &rating = kRatings[step];
            Dual recall = model.Recall(rating.elapsedDays, stability);
            EXPECT_NEAR(recall.v, review.recalls[step], 1e-12);
            expectSlopes(recall, [step](const Replayed &r) { return r.recalls[step]; });
            model.Next(rating.elapsedDays, rating.rating, &stability, &difficulty);
            const MemoryState &state = review.states[step + 1];
            EXPECT_NEAR(stability.v, state.stability, 1e-9 * state.stability);
            EXPECT_NEAR(difficulty.v, state.difficulty, 1e-12);
            expectSlopes(stability, [step](const Replayed &r) { return r.states[step + 1].stability; });
            expectSlopes(difficulty, [step](const Replayed &r) { return r.states[step + 1].difficulty; });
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
        int reports = 0;
        long long lastEpoch = -1, epochs = 0;
    } counting;
    ProgressSteps steps = {[](void *context, long long epoch, long long epochs) {
                               Counting *counting = static_cast<Counting *>(context);
                               counting->lastEpoch = epoch;
                               counting->epochs = epochs;
                               return ++counting->reports < 3;
                           },
                           &counting};
    std::vector<FitHistory> histories = SimulatedYear(QuickLearner(), 7u, 1000);
    FitFsrsWeights(histories, DefaultFsrsWeights(), &steps);
    EXPECT_EQ(counting.reports, 3) << "nothing after the stop";
    EXPECT_EQ(counting.lastEpoch, 0) << "stopped in the first epoch";
    EXPECT_EQ(counting.epochs, 10);
}

}  // namespace
