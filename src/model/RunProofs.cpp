// The run proofs: whether one pair stays the choice over a range of HTTs (PairHolds), and an
// estimate of where it stops (RunEdge), with the error analysis that makes PairHolds exact. The
// chart asks these for long runs of columns instead of choosing column by column.
#include "model/OperatingPointChooser.h"

#include "model/detail/Clocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ratiowise {

using detail::CPUClockOf;
using detail::Dividers;
using detail::MemClockOf;
using detail::Reciprocals;

namespace {

// The least size a term takes between two values of it at the ends of a range over which it
// moves monotonically: none where it changes sign in between.
Extended LeastSize(Extended a, Extended b) {
    if ((a >= 0 && b >= 0) || (a <= 0 && b <= 0)) {
        return std::min(Abs(a), Abs(b));
    }
    return 0;
}

// A pair's score as real numbers, without roundings: with the CPU clock j h / 2 and the memory
// clock r h / 2 (j half steps, and r = j / divider the memory clock's half steps) at HTT h,
//   s(h) = ((CPUMax - j h / 2) / cs)^2 + ((MemMax - r h / 2) / ms)^2.
// Between pairs P and Q each difference of squares factors as (a - b)(a + b), and the
// differences a - b are h times constants, so s_Q(h) - s_P(h) = h L(h) with L affine:
//   L(h) = (jP - jQ)(2 CPUMax - (jP + jQ) h / 2) / (2 cs^2)
//        + (rP - rQ)(2 MemMax - (rP + rQ) h / 2) / (2 ms^2).
// Over positive HTTs from low to high, Q scores more than P by at least low x the smaller of
// L's values at the two ends, and the stored scores lie within Error of the model's.
class ScoreModel {
  public:
    ScoreModel() = default;
    ScoreModel(double CPUMax, double MemMax, Extended cpuWindow, Extended memWindow)
        : CPUMax_(CPUMax), MemMax_(MemMax), cs_(static_cast<double>(cpuWindow)),
          ms_(static_cast<double>(memWindow)) {}

    // A bound on the distance between the stored score of the pair (j half steps, divider)
    // and the model's, over HTTs from low to high. The CPU clock is stored within u = 2^-53 of
    // itself, the memory clock (a quotient of it) within 2u; through the terms that is within
    // a quarter of dc and dm below, which also cover the extended roundings (2^-64 each) and
    // the double ones of this bound. A square moves by at most d (2 |term| + d), and the sum and
    // its rounding to double by 2^-52 of itself. The bound is doubled, and an amount below 2^-1000
    // added for terms that underflow.
    double Error(int j, int divider, double low, double high) const {
        return ErrorWithin(j, divider, low, high, high);
    }

    // The same for HTTs of either sign, whose size is at most `reach`: the bound above holds with
    // the largest size of the HTT in place of high, as every step of it bounds sizes.
    double ErrorAnywhere(int j, int divider, double low, double high) const {
        return ErrorWithin(j, divider, low, high, std::max(std::fabs(low), std::fabs(high)));
    }

    // A lower bound of s_Q - s_P over HTTs from low to high on one side of zero, or a value not
    // above 0 where none is shown. For positive HTTs as LeastDifference; for negative ones
    // s_Q - s_P = h L(h) = |h| (-L(h)) is at least |high| x the smaller of -L at the two ends,
    // L worked out as there with the largest size of the HTT in place of high.
    double LeastDifferenceAnywhere(int jP, int dP, int jQ, int dQ, double low, double high) const {
        if (low > 0) {
            return LeastDifference(jP, dP, jQ, dQ, low, high);
        }
        if (!(high < 0)) {
            return 0;
        }
        const double rP = static_cast<double>(jP) / dP;
        const double rQ = static_cast<double>(jQ) / dQ;
        const double cpuWeight = (jP - jQ) / (2 * cs_ * cs_);
        const double memWeight = (rP - rQ) / (2 * ms_ * ms_);
        const double cpuSum = (jP + jQ) * 0.5;
        const double memSum = (rP + rQ) * 0.5;
        const auto minusL = [&](double h) {
            return -(cpuWeight * (2 * CPUMax_ - cpuSum * h) +
                     memWeight * (2 * MemMax_ - memSum * h));
        };
        const double reach = -low;
        const double error =
            0x1p-48 *
            (std::fabs(jP - jQ) * (2 * std::fabs(CPUMax_) + cpuSum * reach) / (2 * cs_ * cs_) +
             (rP + rQ) * (2 * std::fabs(MemMax_) + memSum * reach) / (2 * ms_ * ms_));
        const double least = std::min(minusL(low), minusL(high)) - error;
        return least * -high * (1 - 0x1p-50);
    }

    // The bound of Error with `reach` for the largest size of an HTT of the range.
    double ErrorWithin(int j, int divider, double low, double high, double reach) const {
        const double cpuMult = j * 0.5;
        const double memMult = static_cast<double>(j) / divider * 0.5;
        const double cpuSize =
            std::max(std::fabs(CPUMax_ - cpuMult * low), std::fabs(CPUMax_ - cpuMult * high)) /
            std::fabs(cs_);
        const double memSize =
            std::max(std::fabs(MemMax_ - memMult * low), std::fabs(MemMax_ - memMult * high)) /
            std::fabs(ms_);
        const double dc = 0x1p-49 * (std::fabs(CPUMax_) + cpuMult * reach) / std::fabs(cs_);
        const double dm = 0x1p-48 * (std::fabs(MemMax_) + memMult * reach) / std::fabs(ms_);
        const double c = cpuSize + dc;
        const double m = memSize + dm;
        return 2 * (dc * (2 * c + dc) + dm * (2 * m + dm) + 0x1p-50 * (c * c + m * m)) + 0x1p-1000;
    }

    // A lower bound of s_Q - s_P over HTTs from low to high (0 < low <= high), or a value not
    // above 0 where none is shown. L is worked out in double: each of its two parts within
    // 16u of the size of its factors (each r carries u, and their difference all of theirs),
    // doubled.
    double LeastDifference(int jP, int dP, int jQ, int dQ, double low, double high) const {
        const double rP = static_cast<double>(jP) / dP;
        const double rQ = static_cast<double>(jQ) / dQ;
        const double cpuWeight = (jP - jQ) / (2 * cs_ * cs_);
        const double memWeight = (rP - rQ) / (2 * ms_ * ms_);
        const double cpuSum = (jP + jQ) * 0.5;
        const double memSum = (rP + rQ) * 0.5;
        const auto L = [&](double h) {
            return cpuWeight * (2 * CPUMax_ - cpuSum * h) + memWeight * (2 * MemMax_ - memSum * h);
        };
        const double error =
            0x1p-48 *
            (std::fabs(jP - jQ) * (2 * std::fabs(CPUMax_) + cpuSum * high) / (2 * cs_ * cs_) +
             (rP + rQ) * (2 * std::fabs(MemMax_) + memSum * high) / (2 * ms_ * ms_));
        const double least = std::min(L(low), L(high)) - error;
        return least * low * (1 - 0x1p-50);
    }

  private:
    double CPUMax_ = 0;
    double MemMax_ = 0;
    double cs_ = 1;
    double ms_ = 1;
};

} // namespace

// Between two HTTs every clock of a pair lies between its values at the two ends: each is a
// product or quotient of the HTT with positive constants, rounded, and rounding keeps order.
// So does each term of a score, a monotone function of its clock, and the score grows with
// the size of either term, again through roundings only. Over the range a pair therefore
// scores at most what the larger size of each term at the ends gives, and at least what the
// smaller sizes give (nothing for a term that changes sign). A half step that stays under the
// widened CPU maximum at high does so below it too, a memory clock within its bound at high is
// within it below, and one over the bound at low stays over above it. With finite limits and
// HTTs no term is ever NaN (no infinity meets another, nor a zero), so the bounds compare.
bool OperatingPointChooser::PairHolds(const Pair& pair, double low, double high) const {
    if (!limitsFinite_ || !(low > 0) || !(low <= high) || !std::isfinite(high)) {
        return false;
    }
    const int lastAtLow = LastHalfStep(low);
    if (pair.ratio == NoIndex) {
        // No pair qualifies at low, and then none above it.
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            for (int j = 1; j <= lastAtLow; ++j) {
                const double mem = MemClockOf(CPUClockOf(low, j), Dividers.divider[k][j]);
                if (Extended(mem) <= memBound_) {
                    return false;
                }
            }
        }
        return true;
    }
    const int ownHalfStep = pair.halfStep;
    const int ownRatio = pair.ratio;
    if (ownRatio < 0 || ownRatio >= RatioCount || !ratioEnabled_[ownRatio] || ownHalfStep < 1 ||
        ownHalfStep > LastHalfStep(high)) {
        return false;
    }
    // The pair itself qualifies throughout, and scores at most `most`.
    const int ownDivider = Dividers.divider[ownRatio][ownHalfStep];
    const double cpuLow = CPUClockOf(low, ownHalfStep);
    const double cpuHigh = CPUClockOf(high, ownHalfStep);
    const double memLow = MemClockOf(cpuLow, ownDivider);
    const double memHigh = MemClockOf(cpuHigh, ownDivider);
    if (Extended(memHigh) > memBound_) {
        return false;
    }
    const Extended cpuSize = std::max(Abs(CPUTerm(cpuLow)), Abs(CPUTerm(cpuHigh)));
    const Extended memSize = std::max(Abs(MemTerm(memLow)), Abs(MemTerm(memHigh)));
    const double most = ScoreOfTerms(cpuSize, memSize);
    if (!std::isfinite(most)) {
        return false;
    }
    const ScoreModel model(CPUMax_, MemMax_, cpuWindow_.Value(), memWindow_.Value());
    const double ownError = model.Error(ownHalfStep, ownDivider, low, high);
    // Every other pair that may qualify somewhere in the range scores more throughout, or as
    // much and comes after it in the order of the choice.
    for (int j = lastAtLow; j >= 1; --j) {
        const double cpuFrom = CPUClockOf(low, j);
        const double cpuTo = CPUClockOf(high, j);
        const Extended cpuLeast = LeastSize(CPUTerm(cpuFrom), CPUTerm(cpuTo));
        if (ScoreOfTerms(cpuLeast, 0) > most) {
            // No pair of this half step wins. Once its CPU clock stays at or under CPUMax, a
            // lower half step's lies further under it all along, and none of those wins either.
            if (cpuTo <= CPUMax_) {
                break;
            }
            continue;
        }
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            if (j == ownHalfStep && k == ownRatio) {
                continue;
            }
            const int divider = Dividers.divider[k][j];
            const double memFrom = MemClockOf(cpuFrom, divider);
            if (Extended(memFrom) > memBound_) {
                continue;
            }
            const bool comesAfter = k > ownRatio || (k == ownRatio && j > ownHalfStep);
            if (j == ownHalfStep && divider == ownDivider) {
                // The same clocks, the same score at every HTT: the order decides.
                if (comesAfter) {
                    continue;
                }
                return false;
            }
            // Q scores more at every HTT of the range where the model's difference exceeds
            // what the roundings can move both scores.
            const double apart =
                model.LeastDifference(ownHalfStep, ownDivider, j, divider, low, high);
            const double error = ownError + model.Error(j, divider, low, high);
            if (apart > error && std::isfinite(apart) && std::isfinite(error)) {
                continue;
            }
            // Else by the sizes of its terms, which covers ties too.
            const double memTo = MemClockOf(cpuTo, divider);
            const double least =
                ScoreOfTerms(cpuLeast, LeastSize(MemTerm(memFrom), MemTerm(memTo)));
            if (!(least > most || (least == most && comesAfter))) {
                return false;
            }
        }
    }
    return true;
}

// The bounds of PairHolds, with nothing that needs a positive HTT. Every
// clock of a pair is a rounded product or quotient of the HTT with positive constants, so it
// moves with the HTT monotonically whatever its sign, and so does each term of a score; a
// pair is visited by the choice at an HTT only if every half step up to its own keeps its CPU
// clock under the widened maximum, and it qualifies only if its memory clock stays within its
// bound: both hold for every HTT below one where they hold. So a pair that qualifies anywhere
// in the range qualifies at low, and one that qualifies at high qualifies throughout.
// What the proofs at any sign know of the pair itself over a range: that it qualifies
// throughout, and the most it scores anywhere in it.
struct OperatingPointChooser::RangeBounds {
    int halfStep = 0;
    int ratio = 0;
    int divider = 0;
    double low = 0;
    double high = 0;
    double most = 0; // an infinite score still compares
    Extended memMost = 0;
    bool modelled = false; // the range lies on one side of zero, with finite limits
    ScoreModel model;
    double ownError = 0;
};

bool OperatingPointChooser::BoundsOf(const Pair& pair, double low, double high,
                                     RangeBounds& own) const {
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        return false;
    }
    const int ownHalfStep = pair.halfStep;
    const int ownRatio = pair.ratio;
    if (ownRatio < 0 || ownRatio >= RatioCount || !ratioEnabled_[ownRatio] || ownHalfStep < 1 ||
        ownHalfStep > LastHalfStep(high)) {
        return false;
    }
    const int ownDivider = Dividers.divider[ownRatio][ownHalfStep];
    const double memHigh = MemClockOf(CPUClockOf(high, ownHalfStep), ownDivider);
    if (Extended(memHigh) > memBound_) {
        return false;
    }
    const double memLow = MemClockOf(CPUClockOf(low, ownHalfStep), ownDivider);
    const Extended cpuMost = std::max(Abs(CPUTerm(CPUClockOf(low, ownHalfStep))),
                                      Abs(CPUTerm(CPUClockOf(high, ownHalfStep))));
    own.halfStep = ownHalfStep;
    own.ratio = ownRatio;
    own.divider = ownDivider;
    own.low = low;
    own.high = high;
    own.memMost = std::max(Abs(MemTerm(memLow)), Abs(MemTerm(memHigh)));
    own.most = ScoreOfTerms(cpuMost, own.memMost);
    // Where the range lies on one side of zero, the model of the scores' differences shows most
    // pairs apart over long ranges, as in PairHolds; here only where the HTT's size lies
    // between 2^-1000 and 2^1000, so that no clock is subnormal or overflows and every rounding
    // is relative (the sizes of the terms, below, need no such care).
    const double nearest = low > 0 ? low : -high;
    const double farthest = low > 0 ? high : -low;
    own.modelled =
        limitsFinite_ && (low > 0 || high < 0) && nearest >= 0x1p-1000 && farthest <= 0x1p1000;
    if (own.modelled) {
        own.model = ScoreModel(CPUMax_, MemMax_, cpuWindow_.Value(), memWindow_.Value());
        own.ownError = own.model.ErrorAnywhere(ownHalfStep, ownDivider, low, high);
    }
    return true;
}

// Whether the pair of j half steps and ratio k (not the own pair, j visited at low) is shown
// never to beat the own pair anywhere in its range: it qualifies nowhere there, or scores more
// at every HTT of it, or as much and comes after it in the order of the choice.
bool OperatingPointChooser::NeverBeats(const RangeBounds& own, int j, int k) const {
    const double low = own.low;
    const double high = own.high;
    const int divider = Dividers.divider[k][j];
    const double cpuFrom = CPUClockOf(low, j);
    const double memFrom = MemClockOf(cpuFrom, divider);
    if (Extended(memFrom) > memBound_) {
        return true;
    }
    const bool comesAfter = k > own.ratio || (k == own.ratio && j > own.halfStep);
    if (j == own.halfStep && divider == own.divider) {
        // The same clocks, the same score at every HTT: the order decides.
        return comesAfter;
    }
    // First the model, in double, as in PairHolds; then the sizes of the terms, which also
    // cover ties.
    if (own.modelled) {
        const double apart =
            own.model.LeastDifferenceAnywhere(own.halfStep, own.divider, j, divider, low, high);
        const double error = own.ownError + own.model.ErrorAnywhere(j, divider, low, high);
        if (apart > error && std::isfinite(apart) && std::isfinite(error)) {
            return true;
        }
    }
    const double cpuTo = CPUClockOf(high, j);
    const double memTo = MemClockOf(cpuTo, divider);
    const Extended memLeast = LeastSize(MemTerm(memFrom), MemTerm(memTo));
    // The same CPU clock, so the very same square of the CPU term at every HTT: where this
    // pair's memory term is never smaller in size, its rounded sum is never smaller either, and
    // coming after the own pair it never wins.
    if (j == own.halfStep && comesAfter && memLeast >= own.memMost) {
        return true;
    }
    const Extended cpuLeast = LeastSize(CPUTerm(cpuFrom), CPUTerm(cpuTo));
    const double least = ScoreOfTerms(cpuLeast, memLeast);
    return least > own.most || (least == own.most && comesAfter);
}

bool OperatingPointChooser::PairHoldsAtAnySign(const Pair& pair, double low, double high) const {
    Pair rival;
    return PairHoldsAgainstAllBut(pair, low, high, rival);
}

bool OperatingPointChooser::PairHoldsAgainstAllBut(const Pair& pair, double low, double high,
                                                   Pair& rival) const {
    rival = Pair{};
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        return false;
    }
    const int lastAtLow = LastHalfStep(low);
    if (pair.ratio == NoIndex) {
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            for (int j = 1; j <= lastAtLow; ++j) {
                const double mem = MemClockOf(CPUClockOf(low, j), Dividers.divider[k][j]);
                if (Extended(mem) <= memBound_) {
                    return false;
                }
            }
        }
        return true;
    }
    RangeBounds own;
    if (!BoundsOf(pair, low, high, own)) {
        return false;
    }
    bool rivalFound = false;
    for (int j = lastAtLow; j >= 1; --j) {
        const double cpuTo = CPUClockOf(high, j);
        if (ScoreOfTerms(LeastSize(CPUTerm(CPUClockOf(low, j)), CPUTerm(cpuTo)), 0) > own.most) {
            // As in PairHolds: for positive HTTs a lower half step lies further under CPUMax.
            if (low > 0 && cpuTo <= CPUMax_) {
                break;
            }
            continue;
        }
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            if ((j == own.halfStep && k == own.ratio) || NeverBeats(own, j, k)) {
                continue;
            }
            if (rivalFound) {
                rival = Pair{};
                return false;
            }
            rivalFound = true;
            rival = Pair{j, k};
        }
    }
    return !rivalFound;
}

bool OperatingPointChooser::PairNeverBeaten(const Pair& pair, const Pair& other, double low,
                                            double high) const {
    RangeBounds own;
    if (pair.ratio == NoIndex || other.ratio < 0 || other.ratio >= RatioCount ||
        !ratioEnabled_[other.ratio] || other.halfStep < 1 || other.halfStep > MaxHalfSteps ||
        (other.halfStep == pair.halfStep && other.ratio == pair.ratio) ||
        !BoundsOf(pair, low, high, own)) {
        return false;
    }
    if (other.halfStep > LastHalfStep(low)) {
        return true; // not visited at low, nor above it
    }
    return NeverBeats(own, other.halfStep, other.ratio);
}

double OperatingPointChooser::RunEdge(const Pair& pair, double low) const {
    constexpr double nowhere = std::numeric_limits<double>::infinity();
    if (!limitsFinite_ || !(low > 0) || !std::isfinite(low)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (pair.ratio == NoIndex) {
        // No pair qualifies at low, and then none above it.
        return nowhere;
    }
    const int ownHalfStep = pair.halfStep;
    if (pair.ratio < 0 || pair.ratio >= RatioCount || ownHalfStep < 1 ||
        ownHalfStep > MaxHalfSteps) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const int ownDivider = Dividers.divider[pair.ratio][ownHalfStep];
    // It stops qualifying where its CPU clock or its memory clock passes the widened maximum.
    double edge =
        std::min(cpuBoundDouble_ * 2 / ownHalfStep, memBoundDouble_ * 2 * ownDivider / ownHalfStep);
    // Another pair Q qualifying at low overtakes it where s_Q(h) - s_P(h) = h L(h) turns
    // negative, L(h) = A - B h affine (see ScoreModel): at A / B where B is positive. A pair
    // that does not qualify at low qualifies nowhere above it, and one with the same clocks
    // never overtakes. All in double, with the reciprocals of the dividers: an estimate.
    const double cpuWeightScale =
        1 / (2 * static_cast<double>(cpuWindow_.Value() * cpuWindow_.Value()));
    const double memWeightScale =
        1 / (2 * static_cast<double>(memWindow_.Value() * memWindow_.Value()));
    const double ownMemHalfSteps = ownHalfStep * Reciprocals.reciprocal[pair.ratio][ownHalfStep];
    const int lastAtLow = LastHalfStep(low);
    for (int j = 1; j <= lastAtLow; ++j) {
        const double cpuWeight = (ownHalfStep - j) * cpuWeightScale;
        const double cpuPart = cpuWeight * CPUMax_;
        const double cpuSlope = cpuWeight * (ownHalfStep + j) * 0.5;
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            if (j == ownHalfStep && Dividers.divider[k][j] == ownDivider) {
                continue;
            }
            const double memHalfSteps = j * Reciprocals.reciprocal[k][j];
            if (low * 0.5 * memHalfSteps > memBoundDouble_) {
                continue;
            }
            const double memWeight = (ownMemHalfSteps - memHalfSteps) * memWeightScale;
            const double A = 2 * (cpuPart + memWeight * MemMax_);
            const double B = cpuSlope + memWeight * (ownMemHalfSteps + memHalfSteps) * 0.5;
            if (B > 0) {
                edge = std::min(edge, std::max(low, A / B));
            }
        }
    }
    return edge;
}

} // namespace ratiowise
