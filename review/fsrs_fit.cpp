// The fit runs the review's own model (review/fsrs.h): in dual numbers for the loss it descends,
// in doubles for the measures it reports.
#include "review/fsrs_fit.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "review/dual_number.h"

namespace {

// The log loss of one prediction.
template <typename T>
T LogLoss(const T &predicted, bool recalled)
{
    T p = Smaller(Larger(predicted, T(1e-6)), T(1.0 - 1e-6));
    return recalled ? 0.0 - Log(p) : 0.0 - Log(T(1.0 - p));
}

// Replays a history with the model and hands score the recall predicted at each rating that
// follows an earlier day's, with whether it was recalled.
template <typename T, typename Score>
void ScoreHistory(const FsrsModel<T> &model, const FitHistory &history, Score score)
{
    if (history.empty())
        return;
    T stability, difficulty;
    model.First(history[0].rating, &stability, &difficulty);
    for (size_t i = 1; i < history.size(); i++) {
        const FitRating &rating = history[i];
        if (rating.elapsedDays >= 1)
            score(model.Recall(rating.elapsedDays, stability), rating.rating > kRatingAgain);
        model.Next(rating.elapsedDays, rating.rating, &stability, &difficulty);
    }
}

// Adds the history's log loss to total, counting its scored ratings.
template <typename T>
void AddHistoryLoss(const FsrsModel<T> &model, const FitHistory &history, T *total, int *count)
{
    ScoreHistory(model, history, [&](const T &predicted, bool recalled) {
        *total = *total + LogLoss(predicted, recalled);
        ++*count;
    });
}

void Clip(FsrsWeights *weights)
{
    FsrsWeights lower, upper;
    FsrsWeightBounds(&lower, &upper);
    for (int i = 0; i < kWeightCount; i++)
        (*weights)[i] = std::min(std::max((*weights)[i], lower[i]), upper[i]);
}

// The initial stability after rating that best predicts each pair's first later review, on the
// forgetting curve of weights' decay (w20).
double FitInitialStability(const std::vector<FitHistory> &histories, int rating, double current,
                           const FsrsWeights &weights)
{
    std::vector<std::pair<int, bool>> outcomes;
    for (const FitHistory &history : histories) {
        if (history.size() < 2 || history[0].rating != rating)
            continue;
        // Only a later day's review right after the first rating tells of the first stability.
        if (history[1].elapsedDays >= 1)
            outcomes.push_back({history[1].elapsedDays, history[1].rating > kRatingAgain});
    }
    if (outcomes.size() < 20)
        return current;
    FsrsWeights lower, upper;
    FsrsWeightBounds(&lower, &upper);
    FsrsModel<double> model = {weights.data()};
    auto loss = [&](double logStability) {
        double s = std::exp(logStability), total = 0;
        for (const auto &outcome : outcomes)
            total += LogLoss(model.Recall(outcome.first, s), outcome.second);
        return total;
    };
    // Golden-section search on the logarithm of the stability.
    double a = std::log(lower[rating - 1]), b = std::log(upper[rating - 1]);
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = loss(c), fd = loss(d);
    for (int i = 0; i < 80; i++) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = loss(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = loss(d);
        }
    }
    return std::exp((a + b) / 2.0);
}

double MeanLoss(const std::vector<FitHistory> &histories, const FsrsWeights &weights)
{
    FsrsModel<double> model = {weights.data()};
    double total = 0;
    int count = 0;
    for (const FitHistory &history : histories)
        AddHistoryLoss(model, history, &total, &count);
    return count ? total / count : 0.0;
}

}  // namespace

void FsrsWeightBounds(FsrsWeights *lower, FsrsWeights *upper)
{
    *lower = {0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
              0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0, 0.0, 0.1};
    *upper = {100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
              5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8};
}

FitQuality MeasureFit(const std::vector<FitHistory> &histories, const FsrsWeights &weights)
{
    FsrsModel<double> model = {weights.data()};
    double total = 0, binPredicted[20] = {}, binRecalled[20] = {};
    int count = 0, binCount[20] = {};
    for (const FitHistory &history : histories)
        ScoreHistory(model, history, [&](double p, bool recalled) {
            total += LogLoss(p, recalled);
            count++;
            int bin = std::min(19, std::max(0, static_cast<int>(p * 20.0)));
            binPredicted[bin] += p;
            binRecalled[bin] += recalled ? 1.0 : 0.0;
            binCount[bin]++;
        });
    double squares = 0;
    for (int bin = 0; bin < 20; bin++)
        if (binCount[bin] > 0) {
            double gap = (binPredicted[bin] - binRecalled[bin]) / binCount[bin];
            squares += binCount[bin] * gap * gap;
        }
    return {count ? total / count : 0.0, count ? std::sqrt(squares / count) : 0.0, count};
}

FsrsWeights FitFsrsWeights(const std::vector<FitHistory> &histories, const FsrsWeights &start,
                           const ProgressSteps *steps)
{
    FsrsWeights weights = start;
    Clip(&weights);
    weights[0] = FitInitialStability(histories, kRatingAgain, weights[0], weights);
    weights[2] = FitInitialStability(histories, kRatingGood, weights[2], weights);

    // Histories in a fixed shuffled order (the generator's sequence is fixed by the standard; the
    // shuffle is written out, as std::shuffle's is not), in batches of about 512 scored ratings.
    std::vector<size_t> order(histories.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::mt19937 generator(20261211u);
    for (size_t i = order.size(); i > 1; i--)
        std::swap(order[i - 1], order[generator() % i]);

    const int epochs = 10;
    const double rate = 0.04, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    int scoredTotal = 0;
    for (const FitHistory &history : histories)
        for (size_t i = 1; i < history.size(); i++)
            scoredTotal += history[i].elapsedDays >= 1 ? 1 : 0;
    int batchesPerEpoch = std::max(1, scoredTotal / 512);
    int totalSteps = epochs * batchesPerEpoch, step = 0;
    FsrsWeights m = {}, v = {};
    bool going = true;
    for (int epoch = 0; epoch < epochs && going; epoch++) {
        size_t next = 0;
        while (next < order.size()) {
            if (!ReportProgress(steps, epoch, epochs)) {
                going = false;
                break;
            }
            std::array<Dual, kWeightCount> w = DualWeights(weights);
            FsrsModel<Dual> model = {w.data()};
            Dual total = 0.0;
            int count = 0;
            while (next < order.size() && count < 512)
                AddHistoryLoss(model, histories[order[next++]], &total, &count);
            if (count == 0)
                continue;
            step++;
            // Cosine annealing of the rate over all the steps.
            double learning = rate * 0.5 * (1.0 + std::cos(3.141592653589793 * step / std::max(1, totalSteps)));
            for (int i = 0; i < kWeightCount; i++) {
                double gradient = total.d[i] / count;
                if (!std::isfinite(gradient))
                    continue;
                m[i] = beta1 * m[i] + (1.0 - beta1) * gradient;
                v[i] = beta2 * v[i] + (1.0 - beta2) * gradient * gradient;
                double mHat = m[i] / (1.0 - std::pow(beta1, step)), vHat = v[i] / (1.0 - std::pow(beta2, step));
                weights[i] -= learning * mHat / (std::sqrt(vHat) + epsilon);
            }
            Clip(&weights);
        }
    }
    // Never worse than where it began.
    return MeanLoss(histories, weights) <= MeanLoss(histories, start) ? weights : start;
}
