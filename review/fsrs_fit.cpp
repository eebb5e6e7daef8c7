#include "review/fsrs_fit.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "review/fsrs.h"

namespace {

// A value with its derivatives by every weight.
struct Dual {
    double v;
    FsrsWeights d;

    Dual() : v(0.0), d{} {}
    Dual(double value) : v(value), d{} {}
};

Dual Constant(double value)
{
    Dual x;
    x.v = value;
    x.d.fill(0.0);
    return x;
}

Dual operator+(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v + b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] + b.d[i];
    return r;
}

Dual operator-(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v - b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] - b.d[i];
    return r;
}

Dual operator*(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v * b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}

Dual operator/(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v / b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = (a.d[i] * b.v - a.v * b.d[i]) / (b.v * b.v);
    return r;
}

Dual operator+(const Dual &a, double b) { return a + Constant(b); }
Dual operator+(double a, const Dual &b) { return Constant(a) + b; }
Dual operator-(double a, const Dual &b) { return Constant(a) - b; }
Dual operator-(const Dual &a, double b) { return a - Constant(b); }
Dual operator*(double a, const Dual &b) { return Constant(a) * b; }
Dual operator*(const Dual &a, double b) { return a * Constant(b); }
Dual operator/(const Dual &a, double b) { return a / Constant(b); }
Dual operator/(double a, const Dual &b) { return Constant(a) / b; }

// Applies f (with derivative df at the value) to every part.
Dual Chain(const Dual &a, double value, double derivative)
{
    Dual r;
    r.v = value;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] * derivative;
    return r;
}

Dual Exp(const Dual &a)
{
    double e = std::exp(a.v);
    return Chain(a, e, e);
}

Dual Log(const Dual &a) { return Chain(a, std::log(a.v), 1.0 / a.v); }
Dual Pow(const Dual &a, const Dual &b) { return Exp(b * Log(a)); }
double Exp(double a) { return std::exp(a); }
double Log(double a) { return std::log(a); }
double Pow(double a, double b) { return std::pow(a, b); }
double ValueOf(double a) { return a; }
double ValueOf(const Dual &a) { return a.v; }

template <typename T>
T Larger(const T &a, const T &b)
{
    return ValueOf(a) >= ValueOf(b) ? a : b;
}

template <typename T>
T Smaller(const T &a, const T &b)
{
    return ValueOf(a) <= ValueOf(b) ? a : b;
}

// FSRS-6 as the review computes it (review/fsrs.cpp), over weights of type T.
template <typename T>
struct Model {
    const T *w;

    T Factor() const { return Pow(T(0.9), T(-1.0 / w[20])) - 1.0; }
    T Recall(double days, const T &stability) const
    {
        return Pow(T(1.0 + Factor() * days / stability), T(0.0 - w[20]));
    }
    T InitialDifficulty(int rating) const { return w[4] - Exp(T(w[5] * double(rating - 1))) + 1.0; }
    T Clamp(const T &difficulty) const { return Smaller(Larger(difficulty, T(1.0)), T(10.0)); }
    void First(int rating, T *stability, T *difficulty) const
    {
        *stability = w[rating - 1];
        *difficulty = Clamp(InitialDifficulty(rating));
    }
    void Next(int elapsedDays, int rating, T *stability, T *difficulty) const
    {
        const T &s = *stability, &d = *difficulty;
        T next;
        if (elapsedDays < 1) {
            T increase = Exp(T(w[17] * (double(rating - 3) + w[18]))) * Pow(s, T(0.0 - w[19]));
            if (rating >= kRatingGood)
                increase = Larger(increase, T(1.0));
            next = s * increase;
        } else {
            T recall = Recall(elapsedDays, s);
            if (rating == kRatingAgain) {
                T forgotten = w[11] * Pow(d, T(0.0 - w[12])) * (Pow(T(s + 1.0), w[13]) - 1.0) * Exp(T(w[14] * (1.0 - recall)));
                next = Smaller(forgotten, T(s / Exp(T(w[17] * w[18]))));
            } else {
                next = s * (1.0 + Exp(w[8]) * (11.0 - d) * Pow(s, T(0.0 - w[9])) * (Exp(T(w[10] * (1.0 - recall))) - 1.0));
            }
        }
        T delta = -1.0 * (w[6] * double(rating - 3));
        T damped = d + delta * (10.0 - d) / 9.0;
        *difficulty = Clamp(w[7] * InitialDifficulty(4) + (1.0 - w[7]) * damped);
        // No memory is weaker than the review lets it be.
        *stability = Larger(next, T(0.001));
    }
};

// The log loss of one prediction.
template <typename T>
T LogLoss(const T &predicted, bool recalled)
{
    T p = Smaller(Larger(predicted, T(1e-6)), T(1.0 - 1e-6));
    return recalled ? 0.0 - Log(p) : 0.0 - Log(T(1.0 - p));
}

// Adds the history's log loss to total, counting its scored ratings.
template <typename T>
void AddHistoryLoss(const Model<T> &model, const FitHistory &history, T *total, int *count)
{
    if (history.empty())
        return;
    T stability, difficulty;
    model.First(history[0].rating, &stability, &difficulty);
    for (size_t i = 1; i < history.size(); i++) {
        const FitRating &rating = history[i];
        if (rating.elapsedDays >= 1) {
            *total = *total + LogLoss(model.Recall(rating.elapsedDays, stability), rating.rating > kRatingAgain);
            ++*count;
        }
        model.Next(rating.elapsedDays, rating.rating, &stability, &difficulty);
    }
}

// The weights as dual numbers: each its own derivative.
std::array<Dual, kWeightCount> DualWeights(const FsrsWeights &weights)
{
    std::array<Dual, kWeightCount> w;
    for (int i = 0; i < kWeightCount; i++) {
        w[i] = Constant(weights[i]);
        w[i].d[i] = 1.0;
    }
    return w;
}

void Clip(FsrsWeights *weights)
{
    FsrsWeights lower, upper;
    FsrsWeightBounds(&lower, &upper);
    for (int i = 0; i < kWeightCount; i++)
        (*weights)[i] = std::min(std::max((*weights)[i], lower[i]), upper[i]);
}

// The initial stability after rating that best predicts each pair's first later review.
// The forgetting curve is the one of the decay in use (w20).
double FitInitialStability(const std::vector<FitHistory> &histories, int rating, double current, double decay)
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
    double factor = std::pow(0.9, -1.0 / decay) - 1.0;
    auto loss = [&](double logStability) {
        double s = std::exp(logStability), total = 0;
        for (const auto &outcome : outcomes)
            total += LogLoss(std::pow(1.0 + factor * outcome.first / s, -decay), outcome.second);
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
    Model<double> model = {weights.data()};
    double total = 0;
    int count = 0;
    for (const FitHistory &history : histories)
        AddHistoryLoss(model, history, &total, &count);
    return count ? total / count : 0.0;
}

}  // namespace

FsrsWeights DefaultFsrsWeights()
{
    return {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
            1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
}

void FsrsWeightBounds(FsrsWeights *lower, FsrsWeights *upper)
{
    *lower = {0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
              0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0, 0.0, 0.1};
    *upper = {100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
              5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8};
}

void FsrsFirstState(const FsrsWeights &weights, int rating, double *stability, double *difficulty)
{
    Model<double> model = {weights.data()};
    model.First(rating, stability, difficulty);
}

void FsrsNextState(const FsrsWeights &weights, int elapsedDays, int rating, double *stability, double *difficulty)
{
    Model<double> model = {weights.data()};
    model.Next(elapsedDays, rating, stability, difficulty);
}

double FsrsRecall(const FsrsWeights &weights, double days, double stability)
{
    Model<double> model = {weights.data()};
    return model.Recall(days, stability);
}

FitQuality MeasureFit(const std::vector<FitHistory> &histories, const FsrsWeights &weights)
{
    Model<double> model = {weights.data()};
    double total = 0, binPredicted[20] = {}, binRecalled[20] = {};
    int count = 0, binCount[20] = {};
    for (const FitHistory &history : histories) {
        if (history.empty())
            continue;
        double stability, difficulty;
        model.First(history[0].rating, &stability, &difficulty);
        for (size_t i = 1; i < history.size(); i++) {
            const FitRating &rating = history[i];
            if (rating.elapsedDays >= 1) {
                double p = model.Recall(rating.elapsedDays, stability);
                bool recalled = rating.rating > kRatingAgain;
                total += LogLoss(p, recalled);
                count++;
                int bin = std::min(19, std::max(0, static_cast<int>(p * 20.0)));
                binPredicted[bin] += p;
                binRecalled[bin] += recalled ? 1.0 : 0.0;
                binCount[bin]++;
            }
            model.Next(rating.elapsedDays, rating.rating, &stability, &difficulty);
        }
    }
    double squares = 0;
    for (int bin = 0; bin < 20; bin++)
        if (binCount[bin] > 0) {
            double gap = (binPredicted[bin] - binRecalled[bin]) / binCount[bin];
            squares += binCount[bin] * gap * gap;
        }
    return {count ? total / count : 0.0, count ? std::sqrt(squares / count) : 0.0, count};
}

FsrsWeights FitFsrsWeights(const std::vector<FitHistory> &histories, const FsrsWeights &start, FitSteps *steps)
{
    FsrsWeights weights = start;
    Clip(&weights);
    weights[0] = FitInitialStability(histories, kRatingAgain, weights[0], weights[20]);
    weights[2] = FitInitialStability(histories, kRatingGood, weights[2], weights[20]);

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
        if (steps && !steps->step(steps, epoch, epochs))
            break;
        size_t next = 0;
        while (next < order.size()) {
            if (steps && steps->going && !steps->going(steps)) {
                going = false;
                break;
            }
            std::array<Dual, kWeightCount> w = DualWeights(weights);
            Model<Dual> model = {w.data()};
            Dual total = Constant(0.0);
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
