// FSRS-6, the memory model behind the review's schedule, written once over the number type: doubles
// for the scheduler, the merge and the weights' fit, dual numbers (review/dual_number.h) for the
// fit's derivatives. A pair's memory is its stability (days until recall falls to 90%) and its
// difficulty (1 to 10); each rating moves both, and the next review falls when recall is expected
// to reach 90%.
#pragma once

#include <array>
#include <cmath>

// The two ratings the review gives: a row shown before it was answered, and a row typed right.
constexpr int kRatingAgain = 1;
constexpr int kRatingGood = 3;

constexpr int kWeightCount = 21;
typedef std::array<double, kWeightCount> FsrsWeights;

// FSRS-6's published defaults.
FsrsWeights DefaultFsrsWeights();

// No memory is weaker than this many days: it keeps every later step finite.
constexpr double kLeastStability = 0.001;

// The recall the review schedules for.
constexpr double kDesiredRetention = 0.9;

// The number functions the model takes of doubles; another number type brings its own, found by
// its argument.
inline double Exp(double a)
{
    return std::exp(a);
}
inline double Log(double a)
{
    return std::log(a);
}
inline double Pow(double a, double b)
{
    return std::pow(a, b);
}
inline double ValueOf(double a)
{
    return a;
}

// The larger and the smaller by value; b when they cannot be compared (a value is not a number).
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

// FSRS-6 over the kWeightCount weights w, of the number type T.
template <typename T>
struct FsrsModel {
    const T *w;

    // Chosen so that recall is exactly 90% when the elapsed time equals the stability.
    T Factor() const { return Pow(T(0.9), T(-1.0 / w[20])) - 1.0; }

    // The probability of recall days after a review that left stability.
    T Recall(double days, const T &stability) const
    {
        return Pow(T(1.0 + Factor() * days / stability), T(0.0 - w[20]));
    }

    // Days from a review that left stability until recall falls to retention.
    T Interval(const T &stability, double retention) const
    {
        return stability / Factor() * (Pow(T(retention), T(-1.0 / w[20])) - 1.0);
    }

    // Unclamped: the mean reversion pulls towards Easy's initial difficulty as the formula gives
    // it, even though it lies below 1.
    T InitialDifficulty(int rating) const { return w[4] - Exp(T(w[5] * double(rating - 1))) + 1.0; }

    T Clamp(const T &difficulty) const { return Smaller(Larger(difficulty, T(1.0)), T(10.0)); }

    // The state after a pair's first rating.
    void First(int rating, T *stability, T *difficulty) const
    {
        *stability = w[rating - 1];
        *difficulty = Clamp(InitialDifficulty(rating));
    }

    // The state after a later rating, elapsedDays whole learning days after the previous one. On
    // the same day (0) the short-term formula applies, whatever the rating; from a day on Good
    // gives the recall stability and Again the forgetting stability.
    void Next(int elapsedDays, int rating, T *stability, T *difficulty) const
    {
        const T &s = *stability, &d = *difficulty;
        T next;
        if (elapsedDays < 1) {
            T increase = Exp(T(w[17] * (double(rating - 3) + w[18]))) * Pow(s, T(0.0 - w[19]));
            // A same-day success never lowers stability.
            if (rating >= kRatingGood)
                increase = Larger(increase, T(1.0));
            next = s * increase;
        } else {
            T recall = Recall(elapsedDays, s);
            if (rating == kRatingAgain) {
                T forgotten = w[11] * Pow(d, T(0.0 - w[12])) * (Pow(T(s + 1.0), w[13]) - 1.0) *
                              Exp(T(w[14] * (1.0 - recall)));
                // A lapse always leaves the pair less stable than it was.
                next = Smaller(forgotten, T(s / Exp(T(w[17] * w[18]))));
            } else {
                // Good's recall stability; Hard's penalty and Easy's bonus are both 1 for Good.
                next = s * (1.0 + Exp(w[8]) * (11.0 - d) * Pow(s, T(0.0 - w[9])) *
                                      (Exp(T(w[10] * (1.0 - recall))) - 1.0));
            }
        }
        // Linear damping: the closer to 10, the less a lapse adds.
        T delta = -1.0 * (w[6] * double(rating - 3));
        T damped = d + delta * (10.0 - d) / 9.0;
        *difficulty = Clamp(w[7] * InitialDifficulty(4) + (1.0 - w[7]) * damped);
        *stability = Larger(next, T(kLeastStability));
    }
};

// The model with weights, in doubles, as the scheduler, the merge and the fit's measures use it.
struct MemoryState {
    double stability;    // days
    double difficulty;   // 1 to 10
};

MemoryState FirstMemoryState(const FsrsWeights &weights, int rating);
MemoryState NextMemoryState(const FsrsWeights &weights, MemoryState state, int elapsedDays, int rating);
double Retrievability(const FsrsWeights &weights, double elapsedDays, double stability);

// Whole days until the next review after a rating that left stability: where recall reaches
// kDesiredRetention, rounded, at least 1 and at most 36500.
int NextIntervalDays(double stability);
