// The frequency model: tuning limits, the process-wide frequency tables, and the choice of an
// operating point for one HTT value with the clocks derived from it.
//
// All arithmetic runs in x87 extended precision (long double, 64-bit significand) and is
// rounded to double only where a value is stored. The memory divider at exact multiples of
// 11:12 and 2:3 depends on this (see ChooseOperatingPoint).
#pragma once

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "Ratiowise needs x87 extended precision: long double with a 64-bit significand");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

namespace ratiowise {

// The twelve settings, in declaration order. Only the settings pass writes them.
struct TuningLimits {
    double CPUMax = 0;
    double CPUMin = 0;
    double MemMax = 0;
    double MemMin = 0;
    double LDTMax = 0;
    double LDTMin = 0;
    std::int32_t MaxMultHalves = 0; // highest CPU multiplier, counted in half steps
    double HTTMin = 0;
    double HTTMax = 0;
    double CPUGMin = 0;
    double MemGMin = 0;
    double LDTGMin = 0;
};

inline constexpr int RatioCount = 8;
inline constexpr int LDTMultCount = 7;
// The CPU multiplier never goes beyond 25.0, whatever MaxMultHalves says.
inline constexpr int MaxHalfSteps = 50;

// Process-wide frequency tables, initialised data. Only the enabled flags ever change (by the
// options window); any nonzero byte counts as enabled.
extern const double RatioValues[RatioCount];
extern const char* const RatioNames[RatioCount];
extern unsigned char RatioEnabled[RatioCount];
extern const double LDTMults[LDTMultCount];
extern unsigned char LDTMultEnabled[LDTMultCount];

// The initial flags, for whoever needs to put the tables back as they were at start.
extern const unsigned char DefaultRatioEnabled[RatioCount];
extern const unsigned char DefaultLDTMultEnabled[LDTMultCount];

// Puts every enabled flag back as it was at start.
void ResetEnabledFlags();

// Every maximum is widened by 10 ppm in the comparisons of the choice.
inline constexpr long double ClockTolerance = 1.00001L;

// 'None' values: -1 for an index (index 0 is a real table entry), -1.0 for a clock.
inline constexpr std::int32_t NoIndex = -1;
inline constexpr double NoClock = -1.0;

struct OperatingPoint {
    double HTT = 0;
    std::int32_t LDTIndex = NoIndex;
    double CPUMult = NoClock; // -1.0 when RatioIndex is -1: no multiplier was chosen
    std::int32_t RatioIndex = NoIndex;
    double LDTClock = NoClock;
    double CPUClock = NoClock;         // -1.0 when RatioIndex is -1, like the other missing clocks
    std::int32_t MemDivider = NoIndex; // -1 when RatioIndex is -1
    double MemClock = NoClock;
};

// Chooses the LDT multiplier, the CPU multiplier (half steps) and the memory ratio for one HTT.
// CPUMult is left untouched when no pair of CPU multiplier and ratio qualifies (RatioIndex -1).
void ChooseOperatingPoint(const TuningLimits& limits, double HTT, double& CPUMult,
                          std::int32_t& LDTIndex, std::int32_t& RatioIndex);

// A pair of half step and ratio that is likely to win, such as the winner of the column
// before; none at first.
struct ChoiceHint {
    int halfStep = 0;
    int ratio = NoIndex;
};

// ChooseOperatingPoint and OperatingPointAt for many HTTs under one set of limits. The enabled
// flags are read when it is made: it must not outlive a change of them.
class OperatingPointChooser {
  public:
    explicit OperatingPointChooser(const TuningLimits& limits);

    // The choice for HTT, with the half step of the CPU multiplier returned (0 with RatioIndex
    // -1). The hint speeds the choice up where it names the winner and never changes it; it is
    // replaced by the winner.
    int Choose(double HTT, ChoiceHint& hint, std::int32_t& LDTIndex,
               std::int32_t& RatioIndex) const;
    // The choice with the clocks derived from it, as OperatingPointAt gives them.
    OperatingPoint At(double HTT, ChoiceHint& hint) const;

    // The LDT multiplier of the choice at HTT.
    std::int32_t LDTIndexAt(double HTT) const;

    // Whether `pair` (a half step and a ratio, or no ratio for none) is the choice at every HTT
    // from low to high, both included, for 0 < low <= high. True only where it is; false also
    // where that cannot be shown at once, as where the winner changes in between or two pairs
    // nearly tie. A chart's neighbouring columns share their choice over long runs, which this
    // shows at the cost of about one choice.
    bool PairHolds(const ChoiceHint& pair, double low, double high) const;

    // An estimate of how far above `low` (positive) `pair`, the choice at low, stays the
    // choice: the lowest HTT at which by the scores as real numbers another pair would overtake
    // it or it would stop qualifying; infinity where neither lies ahead, NaN where nothing is
    // estimated. Only an estimate, for where to look: PairHolds shows whether a range holds.
    double RunEdge(const ChoiceHint& pair, double low) const;

    // The point at HTT for a choice already made there: the LDT multiplier and the pair
    // (RatioIndex -1 for none), with the clocks derived from them.
    OperatingPoint PointOf(double HTT, std::int32_t LDTIndex, const ChoiceHint& pair) const;

    // The clocks PointOf derives, for `count` HTTs that share one LDT multiplier (NoIndex for
    // none) and one pair. A missing clock is -1.0.
    void ClocksOf(const double* HTT, int count, std::int32_t LDTIndex, const ChoiceHint& pair,
                  double* CPUClock, double* MemClock, double* LDTClock) const;

  private:
    int LastHalfStep(double HTT) const;
    long double CPUTerm(double cpu) const;
    long double MemTerm(double mem) const;
    static double ScoreOfTerms(long double cpuTerm, long double memTerm);

    bool limitsFinite_ = false;
    int ldtOrder_[LDTMultCount] = {}; // the enabled LDT multipliers, largest first
    int ldtCount_ = 0;
    long double ldtBound_ = 0;
    int ratios_[RatioCount] = {}; // the enabled ratios, in index order
    bool ratioEnabled_[RatioCount] = {};
    int ratioCount_ = 0;
    double CPUMax_ = 0;
    double MemMax_ = 0;
    long double cpuBound_ = 0;
    long double memBound_ = 0;
    int cap_ = 0; // the highest half step that MaxMultHalves allows
    long double cpuScale_ = 1;
    long double memScale_ = 1;
    double cpuInverse_ = 1; // for the estimates in double
    double memInverse_ = 1;
    double cpuBoundDouble_ = 0;
    double memBoundDouble_ = 0;
};

// Fills LDTClock, CPUClock, MemDivider and MemClock from HTT, LDTIndex, CPUMult and RatioIndex.
// With RatioIndex -1 the CPU multiplier and clock are 'none': CPUMult and CPUClock become -1.0
// and MemDivider -1.
void DeriveClocks(OperatingPoint& point);

// ChooseOperatingPoint followed at once by DeriveClocks.
OperatingPoint OperatingPointAt(const TuningLimits& limits, double HTT);

// The HTT that pixel column x of a chart `width` pixels wide stands for:
// ((HTTMax - HTTMin) * x) / (width - 1) + HTTMin in extended precision, stored as a double.
// A chart one pixel wide (or narrower) has its column stand for HTTMin.
double ColumnToHTT(const TuningLimits& limits, std::int64_t x, std::int32_t width);

// ColumnToHTT for the `count` columns from `first` on, into HTT[0] to HTT[count - 1].
void ColumnsToHTT(const TuningLimits& limits, std::int64_t first, int count, std::int32_t width,
                  double* HTT);

} // namespace ratiowise
