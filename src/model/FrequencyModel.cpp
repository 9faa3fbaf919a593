#include "model/FrequencyModel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace ratiowise {

// Each value is the double nearest to its fraction, which is what dividing the two integers in
// double precision gives. 11/12 and 2/3 come out just below their fractions, 5/6 and 5/7 just
// above; the memory divider at exact multiples depends on which side they lie.
const double RatioValues[RatioCount] = {1.0 / 1.0, 11.0 / 12.0, 5.0 / 6.0, 3.0 / 4.0,
                                        5.0 / 7.0, 2.0 / 3.0,   5.0 / 8.0, 1.0 / 2.0};

const char* const RatioNames[RatioCount] = {
    "1:1 or 200MHz", "11:12 or 183MHz", "5:6 or 166MHz", "3:4 or 150MHz",
    "5:7 or 143MHz", "2:3 or 133MHz",   "5:8 or 125MHz", "1:2 or 100MHz",
};

const unsigned char DefaultRatioEnabled[RatioCount] = {1, 0, 1, 0, 0, 1, 0, 1};
unsigned char RatioEnabled[RatioCount] = {1, 0, 1, 0, 0, 1, 0, 1};

// Constant here, so that their few significant bits are checked as the program is built; the
// header's declaration gives them external linkage.
constexpr double LDTMults[LDTMultCount] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};

const unsigned char DefaultLDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};
unsigned char LDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};

void ResetEnabledFlags() {
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled), RatioEnabled);
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled), LDTMultEnabled);
}

namespace {

// A window of zero width would divide by zero; the term then measures the distance in MHz,
// as if the window were 1 MHz wide.
long double ScoreScale(double maximum, double minimum) {
    const long double width = static_cast<long double>(maximum) - minimum;
    return width == 0.0L ? 1.0L : width;
}

// The memory divider for every ratio and half-step count: the smallest integer not less than
// (j / 2) / RatioValues[k], the quotient kept in extended precision up to the rounding. The
// stored 2/3 and 11/12 lie just below their fractions, so their exact multiples divide by one
// more. Depends on constants only, so it is worked out once.
struct DividerTable {
    std::int32_t divider[RatioCount][MaxHalfSteps + 1];
};

std::int32_t Divider(int ratio, long double mult) {
    return static_cast<std::int32_t>(std::ceil(mult / RatioValues[ratio]));
}

DividerTable MakeDividerTable() {
    DividerTable table{};
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            table.divider[k][j] = Divider(k, static_cast<long double>(j) / 2);
        }
    }
    return table;
}

const DividerTable Dividers = MakeDividerTable();

// 1 / divider, rounded to double, for estimates of the memory clock.
struct ReciprocalTable {
    double reciprocal[RatioCount][MaxHalfSteps + 1];
};

ReciprocalTable MakeReciprocalTable() {
    ReciprocalTable table{};
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            table.reciprocal[k][j] = 1.0 / Dividers.divider[k][j];
        }
    }
    return table;
}

const ReciprocalTable Reciprocals = MakeReciprocalTable();

// The memory clock of a stored CPU clock and a divider. The quotient rounded to extended and
// then to double is the quotient rounded to double at once, as a double division gives it,
// wherever the divider lies below 1024 (every divider of the table): the quotient's bits never
// run ten alike past the double's last bit unless they end, and only such a run can put the
// extended rounding on a double midpoint. Other dividers are divided in extended precision.
double MemClockOf(double cpu, std::int32_t divider) {
    if (divider > -1024 && divider < 1024) {
        return cpu / divider;
    }
    return static_cast<double>(static_cast<long double>(cpu) / divider);
}

// Whether a positive multiplier has at most 11 significant bits: its product with any double
// is then exact in extended precision, so the clock stored from it is rounded once, from the
// exact product, which is what the product of the two doubles gives.
constexpr bool HasElevenBitsAtMost(double multiplier) {
    if (!(multiplier > 0) || multiplier > 0x1p60 || multiplier < 0x1p-60) {
        return false;
    }
    // Scaling by two is exact: bring the multiplier into [2^10, 2^11), where it must be whole.
    while (multiplier >= 0x1p11) {
        multiplier /= 2;
    }
    while (multiplier < 0x1p10) {
        multiplier *= 2;
    }
    return multiplier == static_cast<double>(static_cast<std::int64_t>(multiplier));
}

static_assert(std::all_of(std::begin(LDTMults), std::end(LDTMults), HasElevenBitsAtMost),
              "every LDT multiplier's clock is its product in double");

// The CPU clock of a half step: the product is exact in extended precision (a half step has
// at most six bits), so only the rounding to double rounds.
double CPUClockOf(long double htt, int halfStep) {
    return static_cast<double>(static_cast<long double>(halfStep) * htt / 2);
}

// The least size a term takes between two values of it at the ends of a range over which it
// moves monotonically: none where it changes sign in between.
long double LeastSize(long double a, long double b) {
    if ((a >= 0 && b >= 0) || (a <= 0 && b <= 0)) {
        return std::min(std::fabs(a), std::fabs(b));
    }
    return 0;
}

// A pair's score as real numbers, without roundings: with the CPU clock j h / 2 and the memory
// clock r h / 2 (j half steps, r = j / divider) at HTT h,
//   s(h) = ((CPUMax - j h / 2) / cs)^2 + ((MemMax - r h / 2) / ms)^2.
// Between pairs P and Q each difference of squares factors as (a - b)(a + b), and the
// differences a - b are h times constants, so s_Q(h) - s_P(h) = h L(h) with L affine:
//   L(h) = (jP - jQ)(2 CPUMax - (jP + jQ) h / 2) / (2 cs^2)
//        + (rP - rQ)(2 MemMax - (rP + rQ) h / 2) / (2 ms^2).
// Over positive HTTs from low to high, Q scores more than P by at least low x the smaller of
// L's values at the two ends, and the stored scores lie within Error of the model's.
class ScoreModel {
  public:
    ScoreModel(double CPUMax, double MemMax, long double cpuScale, long double memScale)
        : CPUMax_(CPUMax), MemMax_(MemMax), cs_(static_cast<double>(cpuScale)),
          ms_(static_cast<double>(memScale)) {}

    // A bound on the distance between the stored score of the pair (j half steps, divider)
    // and the model's, over HTTs from low to high. The CPU clock is stored within u = 2^-53 of
    // itself, the memory clock (a quotient of it) within 2u; through the terms that is within
    // a quarter of dc and dm below, which also cover the extended roundings (2^-64 each) and
    // the double ones of this bound. A square moves by at most d (2 |term| + d), and the sum and
    // its rounding to double by 2^-52 of itself. The bound is doubled, and an amount below 2^-1000
    // added for terms that underflow.
    double Error(int j, int divider, double low, double high) const {
        const double half = j * 0.5;
        const double memHalf = static_cast<double>(j) / divider * 0.5;
        const double cpuSize =
            std::max(std::fabs(CPUMax_ - half * low), std::fabs(CPUMax_ - half * high)) /
            std::fabs(cs_);
        const double memSize =
            std::max(std::fabs(MemMax_ - memHalf * low), std::fabs(MemMax_ - memHalf * high)) /
            std::fabs(ms_);
        const double dc = 0x1p-49 * (std::fabs(CPUMax_) + half * high) / std::fabs(cs_);
        const double dm = 0x1p-48 * (std::fabs(MemMax_) + memHalf * high) / std::fabs(ms_);
        const double c = cpuSize + dc;
        const double m = memSize + dm;
        return 2 * (dc * (2 * c + dc) + dm * (2 * m + dm) + 0x1p-50 * (c * c + m * m)) + 0x1p-1000;
    }

    // A lower bound of s_Q - s_P over HTTs from low to high (0 < low <= high), or a value not
    // above 0 where none is shown. L is worked out in double: each of its two parts within
    // 16u of the size of its factors (the ratios r carry u each, and their difference all of
    // theirs), doubled.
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
    double CPUMax_;
    double MemMax_;
    double cs_;
    double ms_;
};

// What DeriveClocks fills, for a point whose HTT, LDTIndex, CPUMult and RatioIndex are set;
// `divider` is the memory divider of its multiplier and ratio (unused without a ratio).
void FillClocks(OperatingPoint& point, std::int32_t divider) {
    point.LDTClock = NoClock;
    point.MemClock = NoClock;
    if (point.LDTIndex != NoIndex) {
        point.LDTClock =
            static_cast<double>(static_cast<long double>(LDTMults[point.LDTIndex]) * point.HTT);
    }
    if (point.RatioIndex == NoIndex) {
        point.CPUMult = NoClock;
        point.CPUClock = NoClock;
        point.MemDivider = NoIndex;
        return;
    }
    point.CPUClock = static_cast<double>(static_cast<long double>(point.HTT) * point.CPUMult);
    point.MemDivider = divider;
    point.MemClock = MemClockOf(point.CPUClock, divider);
}

} // namespace

OperatingPointChooser::OperatingPointChooser(const TuningLimits& limits) {
    // The enabled LDT multipliers, largest first. The table ascends with no two alike, so the
    // first that qualifies is the largest, and the lowest index among equal ones.
    for (int i = LDTMultCount - 1; i >= 0; --i) {
        if (LDTMultEnabled[i] != 0) {
            ldtOrder_[ldtCount_++] = i;
        }
    }
    ldtBound_ = static_cast<long double>(limits.LDTMax) * ClockTolerance;
    for (int k = 0; k < RatioCount; ++k) {
        if (RatioEnabled[k] != 0) {
            ratios_[ratioCount_++] = k;
            ratioEnabled_[k] = true;
        }
    }
    limitsFinite_ = std::isfinite(limits.CPUMax) && std::isfinite(limits.CPUMin) &&
                    std::isfinite(limits.MemMax) && std::isfinite(limits.MemMin);
    CPUMax_ = limits.CPUMax;
    MemMax_ = limits.MemMax;
    cpuBound_ = static_cast<long double>(limits.CPUMax) * ClockTolerance;
    memBound_ = static_cast<long double>(limits.MemMax) * ClockTolerance;
    cap_ = std::max(0, std::min(MaxHalfSteps, limits.MaxMultHalves));
    cpuScale_ = ScoreScale(limits.CPUMax, limits.CPUMin);
    memScale_ = ScoreScale(limits.MemMax, limits.MemMin);
    const double cpuWidth = limits.CPUMax - limits.CPUMin;
    const double memWidth = limits.MemMax - limits.MemMin;
    cpuInverse_ = 1.0 / (cpuWidth == 0 ? 1.0 : cpuWidth);
    memInverse_ = 1.0 / (memWidth == 0 ? 1.0 : memWidth);
    cpuBoundDouble_ = static_cast<double>(cpuBound_);
    memBoundDouble_ = static_cast<double>(memBound_);
}

// The score of a pair: the sum of the squares of its two terms, each the distance of the clock
// below its maximum over the width of its window, in extended precision, stored as a double.
long double OperatingPointChooser::CPUTerm(double cpu) const {
    return (static_cast<long double>(CPUMax_) - cpu) / cpuScale_;
}

long double OperatingPointChooser::MemTerm(double mem) const {
    return (static_cast<long double>(MemMax_) - mem) / memScale_;
}

double OperatingPointChooser::ScoreOfTerms(long double cpuTerm, long double memTerm) {
    const long double cpuSquare = cpuTerm * cpuTerm;
    return static_cast<double>(cpuSquare + memTerm * memTerm);
}

int OperatingPointChooser::LastHalfStep(double HTT) const {
    // Every ratio tries the half steps from 1 upwards and stops at the first whose CPU clock
    // exceeds the widened maximum, or past MaxMultHalves: the same count for every ratio.
    const long double htt = HTT;
    const long double cpuBound = cpuBound_;
    const int cap = cap_;
    const auto exceeds = [htt, cpuBound](int j) {
        return static_cast<long double>(j) * htt / 2 > cpuBound;
    };
    int lastHalfStep = 0;
    if (htt > 0) {
        // The CPU clock grows with the half step (every rounding on the way is monotone), so
        // the last half step that does not exceed is found by stepping from an estimate: up
        // while the next one does not exceed, then down while the current one does. The
        // estimate is nearly always right, so this takes two tests.
        const double estimate = cpuBoundDouble_ * 2 / HTT;
        lastHalfStep = estimate >= cap ? cap : (estimate >= 1 ? static_cast<int>(estimate) : 0);
        while (lastHalfStep < cap && !exceeds(lastHalfStep + 1)) {
            ++lastHalfStep;
        }
        while (lastHalfStep > 0 && exceeds(lastHalfStep)) {
            --lastHalfStep;
        }
    } else {
        while (lastHalfStep < cap && !exceeds(lastHalfStep + 1)) {
            ++lastHalfStep;
        }
    }
    return lastHalfStep;
}

std::int32_t OperatingPointChooser::LDTIndexAt(double HTT) const {
    // The largest enabled multiplier whose clock stays strictly under the widened maximum.
    const long double htt = HTT;
    for (int n = 0; n < ldtCount_; ++n) {
        const int i = ldtOrder_[n];
        if (static_cast<long double>(LDTMults[i]) * htt < ldtBound_) {
            return i;
        }
    }
    return NoIndex;
}

int OperatingPointChooser::Choose(double HTT, ChoiceHint& hint, std::int32_t& LDTIndex,
                                  std::int32_t& RatioIndex) const {
    const long double htt = HTT;
    LDTIndex = LDTIndexAt(HTT);

    // The CPU multiplier and the memory ratio, chosen together by the smallest score. The CPU
    // clock and the CPU term of the score depend on the half step alone.
    RatioIndex = NoIndex;
    if (ratioCount_ == 0) {
        return 0;
    }
    const int lastHalfStep = LastHalfStep(HTT);

    // The pairs are scored in extended precision as the choice defines, but only those that
    // can still win: each is first estimated in double (below), and one whose estimate lies
    // above the best exact score by more than the estimate's error is passed over. The pair
    // named by the hint (as a rule the winner of the column before) is scored first, so that
    // nearly every other pair is passed over; the result does not depend on the hint.
    // Ties go to the lower ratio index, then the lower half step: the visiting order of the
    // choice is ratio by ratio, half steps ascending, and the first of equal scores wins.
    bool found = false;
    double best = 0;
    int bestRatio = 0;
    int bestHalfStep = 0;
    const auto cpuClock = [htt](int j) { return CPUClockOf(htt, j); };
    const auto score = [this](double cpu, double mem) {
        return ScoreOfTerms(CPUTerm(cpu), MemTerm(mem));
    };
    const auto consider = [&](int j, int k, double value) {
        if (!found || value < best ||
            (value == best && (k < bestRatio || (k == bestRatio && j < bestHalfStep)))) {
            found = true;
            best = value;
            bestRatio = k;
            bestHalfStep = j;
        }
    };

    const int hintHalfStep = hint.halfStep;
    const int hintRatio = hint.ratio;
    bool hinted = false;
    if (hintHalfStep >= 1 && hintHalfStep <= lastHalfStep && hintRatio >= 0 &&
        hintRatio < RatioCount && ratioEnabled_[hintRatio]) {
        hinted = true;
        const double cpu = cpuClock(hintHalfStep);
        const double mem = MemClockOf(cpu, Dividers.divider[hintRatio][hintHalfStep]);
        if (static_cast<long double>(mem) <= memBound_) {
            consider(hintHalfStep, hintRatio, score(cpu, mem));
        }
    }

    // The estimates, with u = 2^-53. The CPU term c takes four roundings of its own (the
    // difference, the window, its reciprocal, the product) and its square c2 about nine. The
    // memory clock is estimated with the reciprocal of the divider, within 3u of the stored
    // one; through the memory term m that is at most e = |mem / window| x 2^-50. The sum then
    // lies within about 12u of the score (whose own roundings are u and a few 2^-64) plus
    // 2.01 (2 |m| e + e^2), plus amounts below 2^-1000 where a term underflows or a reciprocal
    // is subnormal: the bound below, 2^-44 x estimate + 4 e (|m| + e) + 2^-900, has room to
    // spare. A half step whose c2 alone lies beyond it above the best cannot win either: the
    // memory term is never negative. For a positive HTT the CPU clock falls with the half step,
    // so once it is at or under CPUMax the CPU term only grows further down, and the first half
    // step that cannot win ends the search. An estimate that is not finite decides nothing.
    const bool rising = HTT > 0;
    const double memBoundSlack = std::fabs(memBoundDouble_) * 0x1p-50 + 0x1p-1000;
    const double memInverseAbs = std::fabs(memInverse_);
    for (int j = lastHalfStep; j >= 1; --j) {
        const double cpu = cpuClock(j);
        const double c = (CPUMax_ - cpu) * cpuInverse_;
        const double c2 = c * c;
        if (found && std::isfinite(c2) && c2 - c2 * 0x1p-44 - 0x1p-900 > best) {
            if (rising && cpu <= CPUMax_) {
                break;
            }
            continue;
        }
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            if (hinted && j == hintHalfStep && k == hintRatio) {
                continue;
            }
            // Above the widened maximum: a larger multiplier can give a larger divider and a
            // lower clock, so this only rules the pair out. Decided on the estimate where it
            // lies clearly on one side (the two clocks within 3u of each other, the double
            // bound within u of the extended one), exactly where it does not.
            const double memEstimate = cpu * Reciprocals.reciprocal[k][j];
            const double over = memEstimate - memBoundDouble_;
            const double slack = std::fabs(memEstimate) * 0x1p-50 + memBoundSlack;
            if (over > slack) {
                continue;
            }
            double mem = 0;
            bool memKnown = false;
            if (!(over < -slack)) {
                mem = MemClockOf(cpu, Dividers.divider[k][j]);
                memKnown = true;
                if (static_cast<long double>(mem) > memBound_) {
                    continue;
                }
            }
            if (found) {
                const double m = (MemMax_ - memEstimate) * memInverse_;
                const double estimate = c2 + m * m;
                const double memError = std::fabs(memEstimate) * memInverseAbs * 0x1p-50;
                const double bound =
                    estimate * 0x1p-44 + 4 * memError * (std::fabs(m) + memError) + 0x1p-900;
                if (std::isfinite(estimate) && std::isfinite(bound) && estimate - bound > best) {
                    continue;
                }
            }
            if (!memKnown) {
                mem = MemClockOf(cpu, Dividers.divider[k][j]);
            }
            consider(j, k, score(cpu, mem));
        }
    }
    if (!found) {
        hint = ChoiceHint{};
        return 0;
    }
    RatioIndex = bestRatio;
    hint.halfStep = bestHalfStep;
    hint.ratio = bestRatio;
    return bestHalfStep;
}

OperatingPoint OperatingPointChooser::At(double HTT, ChoiceHint& hint) const {
    std::int32_t LDTIndex = NoIndex;
    std::int32_t RatioIndex = NoIndex;
    const int halfStep = Choose(HTT, hint, LDTIndex, RatioIndex);
    return PointOf(HTT, LDTIndex, ChoiceHint{halfStep, RatioIndex});
}

OperatingPoint OperatingPointChooser::PointOf(double HTT, std::int32_t LDTIndex,
                                              const ChoiceHint& pair) const {
    OperatingPoint point;
    point.HTT = HTT;
    point.LDTIndex = LDTIndex;
    if (pair.ratio == NoIndex) {
        FillClocks(point, NoIndex);
        return point;
    }
    point.RatioIndex = pair.ratio;
    point.CPUMult = static_cast<double>(static_cast<long double>(pair.halfStep) / 2);
    FillClocks(point, Dividers.divider[pair.ratio][pair.halfStep]);
    return point;
}

double OperatingPointChooser::RunEdge(const ChoiceHint& pair, double low) const {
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
    const double cpuWeightScale = 1 / (2 * static_cast<double>(cpuScale_ * cpuScale_));
    const double memWeightScale = 1 / (2 * static_cast<double>(memScale_ * memScale_));
    const double ownRatio = ownHalfStep * Reciprocals.reciprocal[pair.ratio][ownHalfStep];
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
            const double ratio = j * Reciprocals.reciprocal[k][j];
            if (low * 0.5 * ratio > memBoundDouble_) {
                continue;
            }
            const double memWeight = (ownRatio - ratio) * memWeightScale;
            const double A = 2 * (cpuPart + memWeight * MemMax_);
            const double B = cpuSlope + memWeight * (ownRatio + ratio) * 0.5;
            if (B > 0) {
                edge = std::min(edge, std::max(low, A / B));
            }
        }
    }
    return edge;
}

void OperatingPointChooser::ClocksOf(const double* HTT, int count, std::int32_t LDTIndex,
                                     const ChoiceHint& pair, double* CPUClock, double* MemClock,
                                     double* LDTClock) const {
    if (LDTIndex == NoIndex) {
        std::fill(LDTClock, LDTClock + count, NoClock);
    } else {
        // Rounded once, as every LDT multiplier has few enough bits (checked where they are).
        const double multiplier = LDTMults[LDTIndex];
        for (int i = 0; i < count; ++i) {
            LDTClock[i] = multiplier * HTT[i];
        }
    }
    if (pair.ratio == NoIndex) {
        std::fill(CPUClock, CPUClock + count, NoClock);
        std::fill(MemClock, MemClock + count, NoClock);
        return;
    }
    // A half step of at most 50 has six significant bits: its product is rounded once.
    const double multiplier = static_cast<double>(static_cast<long double>(pair.halfStep) / 2);
    const std::int32_t divider = Dividers.divider[pair.ratio][pair.halfStep];
    for (int i = 0; i < count; ++i) {
        CPUClock[i] = HTT[i] * multiplier;
        MemClock[i] = MemClockOf(CPUClock[i], divider);
    }
}

// Between two HTTs every clock of a pair lies between its values at the two ends: each is a
// product or quotient of the HTT with positive constants, rounded, and rounding keeps order.
// So does each term of a score, a monotone function of its clock, and the score grows with
// the size of either term, again through roundings only. Over the range a pair therefore
// scores at most what the larger size of each term at the ends gives, and at least what the
// smaller sizes give (nothing for a term that changes sign). A half step that stays under the
// widened CPU maximum at high does so below it too, a memory clock within its bound at high is
// within it below, and one over the bound at low stays over above it. With finite limits and
// HTTs no term is ever NaN (no infinity meets another, nor a zero), so the bounds compare.
bool OperatingPointChooser::PairHolds(const ChoiceHint& pair, double low, double high) const {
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
                if (static_cast<long double>(mem) <= memBound_) {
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
    if (static_cast<long double>(memHigh) > memBound_) {
        return false;
    }
    const long double cpuSize = std::max(std::fabs(CPUTerm(cpuLow)), std::fabs(CPUTerm(cpuHigh)));
    const long double memSize = std::max(std::fabs(MemTerm(memLow)), std::fabs(MemTerm(memHigh)));
    const double most = ScoreOfTerms(cpuSize, memSize);
    if (!std::isfinite(most)) {
        return false;
    }
    const ScoreModel model(CPUMax_, MemMax_, cpuScale_, memScale_);
    const double ownError = model.Error(ownHalfStep, ownDivider, low, high);
    // Every other pair that may qualify somewhere in the range scores more throughout, or as
    // much and comes after it in the order of the choice.
    for (int j = lastAtLow; j >= 1; --j) {
        const double cpuFrom = CPUClockOf(low, j);
        const double cpuTo = CPUClockOf(high, j);
        const long double cpuLeast = LeastSize(CPUTerm(cpuFrom), CPUTerm(cpuTo));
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
            if (static_cast<long double>(memFrom) > memBound_) {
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

void ChooseOperatingPoint(const TuningLimits& limits, double HTT, double& CPUMult,
                          std::int32_t& LDTIndex, std::int32_t& RatioIndex) {
    ChoiceHint none;
    const int halfStep = OperatingPointChooser(limits).Choose(HTT, none, LDTIndex, RatioIndex);
    if (RatioIndex != NoIndex) {
        CPUMult = static_cast<double>(static_cast<long double>(halfStep) / 2);
    }
}

void DeriveClocks(OperatingPoint& point) {
    if (point.RatioIndex == NoIndex) {
        FillClocks(point, NoIndex);
        return;
    }
    // A multiplier of j half steps, as the choice gives, takes its divider from the table, which
    // holds the same rounded-up quotient (the ceiling costs a change of the x87 rounding mode).
    const long double halfSteps = static_cast<long double>(point.CPUMult) * 2;
    if (halfSteps >= 1 && halfSteps <= MaxHalfSteps && halfSteps == std::rint(halfSteps)) {
        FillClocks(point, Dividers.divider[point.RatioIndex][std::lrint(halfSteps)]);
    } else {
        FillClocks(point, Divider(point.RatioIndex, point.CPUMult));
    }
}

OperatingPoint OperatingPointAt(const TuningLimits& limits, double HTT) {
    ChoiceHint none;
    return OperatingPointChooser(limits).At(HTT, none);
}

double ColumnToHTT(const TuningLimits& limits, std::int64_t x, std::int32_t width) {
    if (width <= 1) {
        return limits.HTTMin;
    }
    const long double span = static_cast<long double>(limits.HTTMax) - limits.HTTMin;
    return static_cast<double>(span * static_cast<long double>(x) / (width - 1) + limits.HTTMin);
}

void ColumnsToHTT(const TuningLimits& limits, std::int64_t first, int count, std::int32_t width,
                  double* HTT) {
    if (width <= 1) {
        std::fill(HTT, HTT + count, limits.HTTMin);
        return;
    }
    const long double span = static_cast<long double>(limits.HTTMax) - limits.HTTMin;
    const long double columns = width - 1;
    const long double minimum = limits.HTTMin;
    for (int i = 0; i < count; ++i) {
        HTT[i] =
            static_cast<double>(span * static_cast<long double>(first + i) / columns + minimum);
    }
}

} // namespace ratiowise
