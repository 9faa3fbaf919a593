// The fast chooser: ChooseOperatingPoint and OperatingPointAt for many HTTs under one set of
// limits, with the proofs that one pair stays the choice over a range of HTTs (a run).
//
// Choose (OperatingPointChooser.cpp) scores only the pairs that can still win, after an estimate
// in double whose error is bounded there. PairHolds and RunEdge (RunProofs.cpp) bound how the
// scores move between two HTTs; their error analysis sits beside them. Both give exactly what
// the literal choice (reference/LiteralModel.cpp) gives, which the tests check.
#pragma once

#include "model/Limits.h"
#include "model/OperatingPoint.h"
#include "model/Tables.h"

#include <cstdint>

namespace ratiowise {

// A pair of CPU multiplier and memory ratio: the multiplier as a count of half steps (1 to 50),
// the ratio as an index into RatioValues, NoIndex for no pair. Every candidate of the choice is
// a pair, and so is its winner.
struct Pair {
    int halfStep = 0;
    int ratio = NoIndex;
};

// The enabled flags are read when it is made: it must not outlive a change of them. Its calls
// hold no ArithmeticGuard, as the chart makes them per column: a caller holds one around them
// (DrawChart and the public operations of OperatingPoint.h do).
class OperatingPointChooser {
  public:
    explicit OperatingPointChooser(const TuningLimits& limits);

    // The choice for HTT, with the half step of the CPU multiplier returned (0 with RatioIndex
    // -1). `hint`, a pair likely to win such as the winner of the column before (none at
    // first), speeds the choice up where it names the winner and never changes it; it is
    // replaced by the winner.
    int Choose(double HTT, Pair& hint, std::int32_t& LDTIndex, std::int32_t& RatioIndex) const;
    // The choice with the clocks derived from it, as OperatingPointAt gives them.
    OperatingPoint At(double HTT, Pair& hint) const;

    // The LDT multiplier of the choice at HTT.
    std::int32_t LDTIndexAt(double HTT) const;

    // Whether `pair` (or no pair, ratio NoIndex) is the choice at every HTT from low to high,
    // both included, for 0 < low <= high. True only where it is; false also where that cannot
    // be shown at once, as where the winner changes in between or two pairs nearly tie. A
    // chart's neighbouring columns share their choice over long runs, which this shows at the
    // cost of about one choice.
    bool PairHolds(const Pair& pair, double low, double high) const;

    // Whether `pair` (or no pair, ratio NoIndex) is the choice at every HTT from low to high,
    // both included, for any finite low <= high, of either sign or zero. Shown by the sizes of
    // the scores' terms at the two ends, which bound them in between, by the model of the
    // scores' differences where the range lies on one side of zero, and for a pair of the same
    // half step by the sizes of the memory terms alone. True only where the pair is the choice.
    bool PairHoldsAtAnySign(const Pair& pair, double low, double high) const;
    // The same, with one other pair left out where it alone is not shown never to beat `pair`:
    // then false with `rival` that pair (no pair, ratio NoIndex, when none or several are left).
    // `pair` qualifies throughout and no pair but the rival beats it anywhere in the range.
    bool PairHoldsAgainstAllBut(const Pair& pair, double low, double high, Pair& rival) const;
    // Whether `other` is shown never to beat `pair` anywhere from low to high, with `pair`
    // qualifying throughout: by the same arguments as PairHoldsAtAnySign, for the two alone,
    // which costs about as much as a choice of one pair.
    bool PairNeverBeaten(const Pair& pair, const Pair& other, double low, double high) const;

    // The score of `pair` (1 to 50 half steps, an enabled ratio) at HTT, exactly as the choice
    // computes it when it scores the pair, whether or not the pair qualifies there.
    double ScoreOf(double HTT, const Pair& pair) const;

    // An estimate of how far above `low` (positive) `pair`, the choice at low, stays the
    // choice: the lowest HTT at which by the scores as real numbers another pair would overtake
    // it or it would stop qualifying; infinity where neither lies ahead, NaN where nothing is
    // estimated. Only an estimate, for where to look: PairHolds shows whether a range holds.
    double RunEdge(const Pair& pair, double low) const;

    // The point at HTT for a choice already made there: the LDT multiplier and the pair
    // (RatioIndex -1 for none), with the clocks derived from them.
    OperatingPoint PointOf(double HTT, std::int32_t LDTIndex, const Pair& pair) const;

    // The clocks PointOf derives, for `count` HTTs that share one LDT multiplier (NoIndex for
    // none) and one pair. A missing clock is -1.0.
    void ClocksOf(const double* HTT, int count, std::int32_t LDTIndex, const Pair& pair,
                  double* CPUClock, double* MemClock, double* LDTClock) const;

  private:
    int LastHalfStep(double HTT) const;

    // The proofs at any sign (RunProofs.cpp): the own pair's bounds over a range, and whether
    // another pair is shown never to beat it there.
    struct RangeBounds;
    bool BoundsOf(const Pair& pair, double low, double high, RangeBounds& own) const;
    bool NeverBeats(const RangeBounds& own, int j, int k) const;

    // The score of a pair: the sum of the squares of its two terms, each the distance of the
    // clock below its maximum over the width of its window, in extended precision, stored as a
    // double. Inline, as the choice and the proofs call them in their inner loops.
    Extended CPUTerm(double cpu) const { return (Extended(CPUMax_) - cpu) / cpuWindow_; }
    Extended MemTerm(double mem) const { return (Extended(MemMax_) - mem) / memWindow_; }
    static double ScoreOfTerms(Extended cpuTerm, Extended memTerm) {
        return ScoreOfSquare(cpuTerm * cpuTerm, memTerm);
    }
    // The same from the square of the CPU term, which every ratio of a half step shares.
    static double ScoreOfSquare(Extended cpuSquare, Extended memTerm) {
        return static_cast<double>(cpuSquare + memTerm * memTerm);
    }

    bool limitsFinite_ = false;
    int ldtOrder_[LDTMultCount] = {}; // the enabled LDT multipliers, largest first
    int ldtCount_ = 0;
    Extended ldtBound_ = 0;
    int ratios_[RatioCount] = {}; // the enabled ratios, in index order
    bool ratioEnabled_[RatioCount] = {};
    int ratioCount_ = 0;
    double CPUMax_ = 0;
    double MemMax_ = 0;
    Extended cpuBound_ = 0; // the widened maxima
    Extended memBound_ = 0;
    int halfStepCap_ = 0; // the highest half step that MaxMultHalves allows
    // The widths of the score's windows (1 for a width of zero), as divisors that divide every
    // term of the choice.
    ExtendedDivisor cpuWindow_{1};
    ExtendedDivisor memWindow_{1};
    double cpuWindowInverse_ = 1; // for the estimates in double
    double memWindowInverse_ = 1;
    double cpuBoundDouble_ = 0;
    double memBoundDouble_ = 0;
    double ldtBoundDouble_ = 0;
};

} // namespace ratiowise
