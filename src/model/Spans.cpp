// The spans of an HTT range. The choice has two parts that change independently: the LDT
// multiplier, which only falls as the HTT rises (so a few bisections find where it changes),
// and the pair of CPU multiplier and memory ratio, which is walked run by run. A run's end is
// first found by evaluating the choice at single HTTs (an estimate of the edge, then
// bisection), and then every double before it is settled: by the run proofs over sub-ranges,
// and one by one where a proof cannot separate the pair from another (next to a crossover,
// where roundings decide). docs/SPANS.md tells why the ends are exact.
#include "model/Spans.h"

#include "extended/ArithmeticGuard.h"
#include "extended/BitCast.h"
#include "model/OperatingPointChooser.h"
#include "model/Tables.h"
#include "model/detail/Clocks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ratiowise {

namespace {

// The finite doubles in their order as integers: the magnitude's bits, negated for a negative
// double. -0.0 and +0.0 are both 0, one HTT, and 0 reads back as +0.0. Every finite double's
// key lies within 2^63 of 0, so the distance between two keys fits an unsigned 64-bit integer.
std::int64_t KeyOf(double HTT) {
    const auto bits = BitCast<std::uint64_t>(HTT);
    const auto magnitude = static_cast<std::int64_t>(bits & ~(std::uint64_t{1} << 63));
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

double HTTOf(std::int64_t key) {
    const std::uint64_t bits = key >= 0
                                   ? static_cast<std::uint64_t>(key)
                                   : (static_cast<std::uint64_t>(-key) | std::uint64_t{1} << 63);
    return BitCast<double>(bits);
}

// hi - lo for lo <= hi, and the key `distance` above or below `key` (where that is a finite
// double).
std::uint64_t Distance(std::int64_t lo, std::int64_t hi) {
    return static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
}
std::int64_t Above(std::int64_t key, std::uint64_t distance) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(key) + distance);
}
std::int64_t Below(std::int64_t key, std::uint64_t distance) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(key) - distance);
}

bool operator==(const Pair& a, const Pair& b) {
    return a.halfStep == b.halfStep && a.ratio == b.ratio;
}

// The doubles settled one by one, at most this many at once, where a proof is not tried.
constexpr std::uint64_t SettledOneByOne = 32;
// The margins tried where the proof over a whole range fails (see FirstOther): wide enough for
// where the proofs stop separating two scores near a crossover (a few thousand doubles at
// clocks of a few GHz), and no wider, for a proof failing far from the ends.
constexpr std::uint64_t FirstMargin = 16;
constexpr std::uint64_t LastMargin = 16384;
constexpr std::uint64_t OneBinade = std::uint64_t{1} << 52;
// The narrowest piece against a single rival is the rest over this (see AgainstRival).
constexpr std::uint64_t MostDivisor = 512;
// The work allowed before the first span and then for each span found, and in all, in units
// of about a choice at one HTT (a proof over a range counts by the pairs it may visit): far
// more than spans take unless roundings alone decide between two pairs over wide ranges
// (settings of no practical use), where the walk gives up rather than run for minutes; in all,
// some seconds. A request for few spans is allowed less before its first.
constexpr std::uint64_t BaseWork = std::uint64_t{1} << 22;
constexpr std::uint64_t BaseWorkPerAllowedSpan = std::uint64_t{1} << 8;
constexpr std::uint64_t WorkPerSpan = std::uint64_t{1} << 12;
constexpr std::uint64_t MostWork = std::uint64_t{1} << 25;

// What a proof over a range counts: a choice scores a few pairs, a proof looks at every pair
// it may visit.
std::uint64_t ProofWork(const TuningLimits& limits) {
    std::uint64_t ratios = 0;
    for (int k = 0; k < RatioCount; ++k) {
        ratios += RatioEnabled[k] != 0 ? 1 : 0;
    }
    const auto halfSteps =
        static_cast<std::uint64_t>(std::clamp(limits.MaxMultHalves, 0, MaxHalfSteps));
    return 2 + ratios * halfSteps / 16;
}

class PairWalk {
  public:
    PairWalk(const TuningLimits& limits, std::int64_t last, std::size_t maxSpans)
        : chooser_(limits), last_(last), proofWork_(ProofWork(limits)),
          baseWork_(maxSpans >= BaseWork / BaseWorkPerAllowedSpan
                        ? BaseWork
                        : BaseWorkPerAllowedSpan * (static_cast<std::uint64_t>(maxSpans) + 1)) {}

    const OperatingPointChooser& Chooser() const { return chooser_; }
    bool OutOfWork() const { return outOfWork_; }

    Pair PairAt(std::int64_t key) {
        Charge(1);
        std::int32_t ldt = NoIndex;
        std::int32_t ratio = NoIndex;
        const int halfStep = chooser_.Choose(HTTOf(key), hint_, ldt, ratio);
        return Pair{halfStep, ratio};
    }

    // The last key of the run of `pair` that starts at `first` (where `pair` is the choice):
    // every key from first to it has that pair, and the key after it (if within the range)
    // has another. With spansSoFar, for the work allowed.
    std::int64_t RunEnd(const Pair& pair, std::int64_t first, std::uint64_t spansSoFar);

  private:
    void Charge(std::uint64_t work) {
        work_ += work;
        if (work_ > baseWork_ + WorkPerSpan * spansSoFar_ || work_ > MostWork) {
            outOfWork_ = true;
        }
    }

    bool Proven(const Pair& pair, std::int64_t lo, std::int64_t hi) {
        Charge(proofWork_);
        const double low = HTTOf(lo);
        const double high = HTTOf(hi);
        return chooser_.PairHoldsAtAnySign(pair, low, high);
    }

    bool ProvenAgainstAllBut(const Pair& pair, std::int64_t lo, std::int64_t hi, Pair& rival) {
        Charge(proofWork_);
        return chooser_.PairHoldsAgainstAllBut(pair, HTTOf(lo), HTTOf(hi), rival);
    }

    std::optional<std::int64_t> OneByOne(const Pair& pair, std::int64_t lo, std::int64_t hi);
    std::optional<std::int64_t> FirstOther(const Pair& pair, std::int64_t lo, std::int64_t hi);
    std::optional<std::int64_t> FirstOtherNearLow(const Pair& pair, std::int64_t lo,
                                                  std::int64_t hi);
    std::optional<std::int64_t> FirstOtherNearHigh(const Pair& pair, std::int64_t lo,
                                                   std::int64_t hi);
    enum class Near { Low, High };
    std::optional<std::int64_t> AgainstRival(const Pair& pair, const Pair& rival, std::int64_t lo,
                                             std::int64_t hi, Near near);
    std::uint64_t EstimatedRun(const Pair& pair, std::int64_t key) const;

    OperatingPointChooser chooser_;
    std::int64_t last_;
    Pair hint_;
    std::uint64_t proofWork_;
    std::uint64_t work_ = 0;
    std::uint64_t baseWork_;
    std::uint64_t spansSoFar_ = 0;
    bool outOfWork_ = false;
};

std::optional<std::int64_t> PairWalk::OneByOne(const Pair& pair, std::int64_t lo, std::int64_t hi) {
    for (std::int64_t key = lo;; ++key) {
        if (!(PairAt(key) == pair)) {
            return key;
        }
        if (key == hi) {
            return std::nullopt;
        }
    }
}

// The least key from lo to hi whose pair is not `pair`, or none: every key before the one
// returned is shown to have `pair`, by a proof or by its own choice. The pieces are settled in
// order, so the first key found is the least.
//
// A proof over the whole range fails mostly because a pair comes within the roundings of
// `pair` at one end of it: next to the crossover where the run began or where it ends, no
// proof separates the two scores, and only the choice at each double decides. So where the
// whole fails, a middle that proves is sought with margins of 16, 512 and 16384 doubles, and
// the margins are settled toward their outer ends (FirstOtherNearLow, FirstOtherNearHigh);
// where no middle proves, the range is halved.
std::optional<std::int64_t> PairWalk::FirstOther(const Pair& pair, std::int64_t lo,
                                                 std::int64_t hi) {
    if (lo > hi) {
        return std::nullopt;
    }
    if (outOfWork_) {
        return lo; // the caller gives up anyway
    }
    const std::uint64_t width = Distance(lo, hi);
    if (width < SettledOneByOne) {
        return OneByOne(pair, lo, hi);
    }
    if (Proven(pair, lo, hi)) {
        return std::nullopt;
    }
    // Margins only where the range lies within about one binade: a wider one fails for its
    // width (the bounds at its ends lie far apart), and its halves, split by keys, split it
    // by the exponent.
    for (std::uint64_t margin = FirstMargin;
         width <= OneBinade && margin <= LastMargin && margin <= width / 4; margin *= 32) {
        if (Proven(pair, Above(lo, margin), Above(lo, width - margin))) {
            if (auto other = FirstOtherNearLow(pair, lo, Above(lo, margin - 1))) {
                return other;
            }
            return FirstOtherNearHigh(pair, Above(lo, width - margin + 1), hi);
        }
    }
    const std::int64_t half = Above(lo, width / 2);
    if (auto other = FirstOther(pair, lo, half)) {
        return other;
    }
    return FirstOther(pair, half + 1, hi);
}

// The same for a range whose proof fails mostly near its low end: halves, the low one first,
// so that each step proves the high half and the part left to settle halves. A proof fails at
// a distance from a crossover that grows with the width of the range, so this narrows in on
// the crossover with one proof a step.
std::optional<std::int64_t> PairWalk::FirstOtherNearLow(const Pair& pair, std::int64_t lo,
                                                        std::int64_t hi) {
    const std::uint64_t width = Distance(lo, hi);
    if (width < SettledOneByOne || outOfWork_) {
        return FirstOther(pair, lo, hi);
    }
    Pair rival;
    if (ProvenAgainstAllBut(pair, lo, hi, rival)) {
        return std::nullopt;
    }
    if (rival.ratio != NoIndex) {
        return AgainstRival(pair, rival, lo, hi, Near::Low);
    }
    const std::int64_t half = Above(lo, width / 2);
    if (auto other = FirstOtherNearLow(pair, lo, half)) {
        return other;
    }
    if (Proven(pair, half + 1, hi)) {
        return std::nullopt;
    }
    return FirstOtherNearLow(pair, half + 1, hi);
}

// The same near the high end.
std::optional<std::int64_t> PairWalk::FirstOtherNearHigh(const Pair& pair, std::int64_t lo,
                                                         std::int64_t hi) {
    const std::uint64_t width = Distance(lo, hi);
    if (width < SettledOneByOne || outOfWork_) {
        return FirstOther(pair, lo, hi);
    }
    Pair rival;
    if (ProvenAgainstAllBut(pair, lo, hi, rival)) {
        return std::nullopt;
    }
    if (rival.ratio != NoIndex) {
        return AgainstRival(pair, rival, lo, hi, Near::High);
    }
    const std::int64_t half = Above(lo, width / 2);
    if (!Proven(pair, lo, half)) {
        // Too wide for its distance from the crossover: the low half is near it too.
        if (auto other = FirstOtherNearHigh(pair, lo, half)) {
            return other;
        }
    }
    return FirstOtherNearHigh(pair, half + 1, hi);
}

// The same where one rival alone stands in the way of a proof over [lo, hi], its crossover
// with `pair` at the end `near`: in pieces from the far end toward the crossover, each shown
// by the two pairs alone, of a width that shrinks with the distance to the crossover (the
// scores' bounds over a piece must stay apart there), down to the last few doubles, which are
// settled one by one. The widths adapt: a piece that fails is tried again narrower, and after
// one that proves a wider one is tried.
std::optional<std::int64_t> PairWalk::AgainstRival(const Pair& pair, const Pair& rival,
                                                   std::int64_t lo, std::int64_t hi, Near near) {
    std::uint64_t divisor = 8;
    std::int64_t from = lo; // what is left to settle, from ... to
    std::int64_t to = hi;
    while (Distance(from, to) >= SettledOneByOne && !outOfWork_) {
        const std::uint64_t width = Distance(from, to) / divisor + 1;
        const std::int64_t pieceLo = near == Near::Low ? Below(to, width - 1) : from;
        const std::int64_t pieceHi = near == Near::Low ? to : Above(from, width - 1);
        Charge(1);
        if (chooser_.PairNeverBeaten(pair, rival, HTTOf(pieceLo), HTTOf(pieceHi))) {
            (near == Near::Low ? to : from) = near == Near::Low ? pieceLo - 1 : pieceHi + 1;
            divisor = std::max<std::uint64_t>(2, divisor / 2);
        } else if (divisor < MostDivisor) {
            divisor *= 4;
        } else {
            return FirstOther(pair, from, to);
        }
    }
    return OneByOne(pair, from, to);
}

// How many keys above `key` the run of `pair` is estimated to go on: to the edge RunEdge
// estimates, to the end of the range where it estimates none, at least 1.
std::uint64_t PairWalk::EstimatedRun(const Pair& pair, std::int64_t key) const {
    const double HTT = HTTOf(key);
    const std::uint64_t rest = Distance(key, last_);
    if (!(HTT > 0)) {
        return 1;
    }
    const double edge = chooser_.RunEdge(pair, HTT);
    if (!(edge > HTT)) {
        return 1; // NaN, or an edge right here
    }
    if (!std::isfinite(edge) || edge >= HTTOf(last_)) {
        return rest;
    }
    return std::max<std::uint64_t>(1, Distance(key, KeyOf(edge)));
}

std::int64_t PairWalk::RunEnd(const Pair& pair, std::int64_t first, std::uint64_t spansSoFar) {
    spansSoFar_ = spansSoFar;
    if (first == last_) {
        return first;
    }
    // Ahead to a key whose pair differs: first where the edge is estimated, then in steps that
    // grow sixteenfold. `known` has the pair, `other` (when found) does not.
    std::int64_t known = first;
    std::optional<std::int64_t> other;
    std::uint64_t step = EstimatedRun(pair, first);
    std::uint64_t least = 16;
    while (!outOfWork_) {
        const std::uint64_t rest = Distance(known, last_);
        if (rest == 0) {
            break;
        }
        const std::int64_t probe = Above(known, std::min(step, rest));
        if (!(PairAt(probe) == pair)) {
            other = probe;
            break;
        }
        known = probe;
        // The estimate from here, but never less than a step that grows sixteenfold, so that
        // estimates that keep falling short still reach far in a few probes.
        step = std::max(EstimatedRun(pair, known), least);
        least = least >= (std::uint64_t{1} << 59) ? least : least * 16;
    }
    if (other) {
        // Back from `other` in growing steps while the pair still differs, for a close
        // bracket where the estimate was close, then bisection.
        for (std::uint64_t back = 16; !outOfWork_ && Distance(known, *other) > back; back *= 16) {
            const std::int64_t probe = *other - static_cast<std::int64_t>(back);
            if (PairAt(probe) == pair) {
                known = probe;
                break;
            }
            other = probe;
        }
        while (!outOfWork_ && Distance(known, *other) > 1) {
            const std::int64_t middle = Above(known, Distance(known, *other) / 2);
            if (PairAt(middle) == pair) {
                known = middle;
            } else {
                other = middle;
            }
        }
    }
    // `first` and `known` have the pair; every key between is settled.
    if (known > first) {
        if (auto firstOther = FirstOther(pair, first + 1, known)) {
            return *firstOther - 1;
        }
    }
    return known;
}

// The runs of the LDT multiplier over [first, last]: each run's last key and its index. The
// index only falls as the HTT rises (the multipliers whose clock stays under the widened
// maximum are fewer at a higher HTT), so a key with the index of `first` and of a key above
// it has it everywhere between, and bisection finds where it changes.
struct LDTRun {
    std::int64_t last;
    std::int32_t index;
};

std::vector<LDTRun> LDTRuns(const OperatingPointChooser& chooser, std::int64_t first,
                            std::int64_t last) {
    std::vector<LDTRun> runs;
    std::int64_t from = first;
    while (true) {
        const std::int32_t index = chooser.LDTIndexAt(HTTOf(from));
        if (chooser.LDTIndexAt(HTTOf(last)) == index) {
            runs.push_back({last, index});
            return runs;
        }
        std::int64_t same = from;  // has the index
        std::int64_t other = last; // has another
        while (Distance(same, other) > 1) {
            const std::int64_t middle = Above(same, Distance(same, other) / 2);
            (chooser.LDTIndexAt(HTTOf(middle)) == index ? same : other) = middle;
        }
        runs.push_back({same, index});
        from = other;
    }
}

// Whether every clock at HTT meets its minimum, a missing clock counting as -1.0.
bool Sweet(const TuningLimits& limits, const OperatingPoint& point) {
    return point.CPUClock >= limits.CPUMin && point.MemClock >= limits.MemMin &&
           point.LDTClock >= limits.LDTMin;
}

// The least key of [first, last] from which the span is sweet: within a span every clock is
// a rounded product or quotient of the HTT with fixed positive constants, non-decreasing in it.
std::optional<double> SweetFrom(const TuningLimits& limits, const OperatingPointChooser& chooser,
                                std::int64_t first, std::int64_t last, std::int32_t ldt,
                                const Pair& pair) {
    const auto sweet = [&](std::int64_t key) {
        return Sweet(limits, chooser.PointOf(HTTOf(key), ldt, pair));
    };
    if (!sweet(last)) {
        return std::nullopt;
    }
    if (sweet(first)) {
        return HTTOf(first);
    }
    std::int64_t sour = first;
    std::int64_t ripe = last;
    while (Distance(sour, ripe) > 1) {
        const std::int64_t middle = Above(sour, Distance(sour, ripe) / 2);
        (sweet(middle) ? ripe : sour) = middle;
    }
    return HTTOf(ripe);
}

} // namespace

bool CutIntoSpans(const TuningLimits& limits, double from, double to, std::vector<Span>& spans,
                  std::size_t maxSpans) {
    const ArithmeticGuard guard;
    spans.clear();
    if (!std::isfinite(from) || !std::isfinite(to)) {
        return false;
    }
    const std::int64_t first = std::min(KeyOf(from), KeyOf(to));
    const std::int64_t last = std::max(KeyOf(from), KeyOf(to));

    PairWalk walk(limits, last, maxSpans);
    const OperatingPointChooser& chooser = walk.Chooser();
    const std::vector<LDTRun> ldtRuns = LDTRuns(chooser, first, last);
    std::size_t ldtRun = 0;

    std::int64_t start = first;
    Pair pair = walk.PairAt(start);
    while (true) {
        const std::int64_t runEnd = walk.RunEnd(pair, start, spans.size());
        if (walk.OutOfWork()) {
            spans.clear();
            return false;
        }
        // The run of the pair, cut where the LDT multiplier changes within it.
        for (std::int64_t piece = start; piece <= runEnd;) {
            while (ldtRuns[ldtRun].last < piece) {
                ++ldtRun;
            }
            const std::int64_t pieceEnd = std::min(runEnd, ldtRuns[ldtRun].last);
            if (spans.size() == maxSpans) {
                spans.clear();
                return false;
            }
            Span span;
            span.From = HTTOf(piece);
            span.To = HTTOf(pieceEnd);
            span.LDTIndex = ldtRuns[ldtRun].index;
            if (pair.ratio != NoIndex) {
                span.CPUMult = static_cast<double>(Extended(pair.halfStep) / 2);
                span.RatioIndex = pair.ratio;
                span.MemDivider = detail::Dividers.divider[pair.ratio][pair.halfStep];
            }
            span.SweetFrom = SweetFrom(limits, chooser, piece, pieceEnd, span.LDTIndex, pair);
            spans.push_back(span);
            if (pieceEnd == last) {
                return true;
            }
            piece = pieceEnd + 1;
        }
        start = runEnd + 1;
        pair = walk.PairAt(start);
    }
}

} // namespace ratiowise
