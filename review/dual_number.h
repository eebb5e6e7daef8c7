// Forward-mode dual numbers over FSRS-6's weights: a value with its derivative by every weight, so
// that the model of review/fsrs.h, run on them, gives the fit the exact gradient of its loss.
#pragma once

#include <cmath>

#include "review/fsrs.h"

struct Dual {
    double v;
    FsrsWeights d;

    Dual() : v(0.0), d{} {}
    Dual(double value) : v(value), d{} {}
};

// The weights as dual numbers: each its own derivative.
inline std::array<Dual, kWeightCount> DualWeights(const FsrsWeights &weights)
{
    std::array<Dual, kWeightCount> w;
    for (int i = 0; i < kWeightCount; i++) {
        w[i] = Dual(weights[i]);
        w[i].d[i] = 1.0;
    }
    return w;
}

inline Dual operator+(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v + b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] + b.d[i];
    return r;
}

inline Dual operator-(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v - b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] - b.d[i];
    return r;
}

inline Dual operator*(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v * b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}

inline Dual operator/(const Dual &a, const Dual &b)
{
    Dual r;
    r.v = a.v / b.v;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = (a.d[i] * b.v - a.v * b.d[i]) / (b.v * b.v);
    return r;
}

inline Dual operator+(const Dual &a, double b) { return a + Dual(b); }
inline Dual operator+(double a, const Dual &b) { return Dual(a) + b; }
inline Dual operator-(double a, const Dual &b) { return Dual(a) - b; }
inline Dual operator-(const Dual &a, double b) { return a - Dual(b); }
inline Dual operator*(double a, const Dual &b) { return Dual(a) * b; }
inline Dual operator*(const Dual &a, double b) { return a * Dual(b); }
inline Dual operator/(const Dual &a, double b) { return a / Dual(b); }
inline Dual operator/(double a, const Dual &b) { return Dual(a) / b; }

// f of a, given f's value and derivative at a's value: the chain rule on every part.
inline Dual Chain(const Dual &a, double value, double derivative)
{
    Dual r;
    r.v = value;
    for (int i = 0; i < kWeightCount; i++)
        r.d[i] = a.d[i] * derivative;
    return r;
}

inline Dual Exp(const Dual &a)
{
    double e = std::exp(a.v);
    return Chain(a, e, e);
}

inline Dual Log(const Dual &a)
{
    return Chain(a, std::log(a.v), 1.0 / a.v);
}

inline Dual Pow(const Dual &a, const Dual &b)
{
    return Exp(b * Log(a));
}

inline double ValueOf(const Dual &a)
{
    return a.v;
}
