// The sweet spots: the greatest grid value of each span's sweet part, ranked by the score of
// its operating point. Grid values are found by their index k: the value of k is the decimal
// k x step rounded as a field rounds it, which never falls as k rises (each rounding is
// monotone), so a search over k from an estimate finds the greatest one at most an HTT.
#include "model/SweetSpots.h"

#include "extended/ArithmeticGuard.h"
#include "model/OperatingPointChooser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace ratiowise {

namespace {

std::uint64_t Magnitude(std::int64_t k) {
    return k < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
}

// The greatest |k| the grid names.
std::int64_t LastNamed(const GridStep& step) {
    const std::uint64_t last = std::numeric_limits<std::uint64_t>::max() / step.Units;
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(last, std::numeric_limits<std::int64_t>::max()));
}

double GridValueUnderGuard(const GridStep& step, std::int64_t k) {
    const std::string digits = std::to_string(Magnitude(k) * step.Units);
    const double value = static_cast<double>(ExtendedFromDecimal(k < 0, digits, step.Exponent));
    return value == 0 ? 0.0 : value; // -0.0 is the HTT +0.0
}

// Where the greatest named k with a property lies: the property holds for every k below one
// where it holds.
struct Found {
    enum Where { Named, NoneNamed, BeyondNamed } where;
    std::int64_t k;
};

template <class Holds>
Found GreatestWith(std::int64_t estimate, std::int64_t lastNamed, Holds holds) {
    using Wide = __int128;
    const Wide first = -Wide{lastNamed};
    const Wide last = lastNamed;
    Wide known; // holds
    Wide other; // does not
    const Wide start = std::clamp<Wide>(estimate, first, last);
    if (holds(static_cast<std::int64_t>(start))) {
        known = start;
        for (Wide step = 1;; step *= 2) {
            if (last - known <= step) {
                if (holds(static_cast<std::int64_t>(last))) {
                    return {Found::BeyondNamed, 0};
                }
                other = last;
                break;
            }
            if (!holds(static_cast<std::int64_t>(known + step))) {
                other = known + step;
                break;
            }
            known += step;
        }
    } else {
        other = start;
        for (Wide step = 1;; step *= 2) {
            if (other - first <= step) {
                if (!holds(static_cast<std::int64_t>(first))) {
                    return {Found::NoneNamed, 0};
                }
                known = first;
                break;
            }
            if (holds(static_cast<std::int64_t>(other - step))) {
                known = other - step;
                break;
            }
            other -= step;
        }
    }
    while (other - known > 1) {
        const Wide middle = known + (other - known) / 2;
        (holds(static_cast<std::int64_t>(middle)) ? known : other) = middle;
    }
    return {Found::Named, static_cast<std::int64_t>(known)};
}

class Grid {
  public:
    explicit Grid(const GridStep& step)
        : step_(step), lastNamed_(LastNamed(step)),
          size_(ExtendedFromDecimal(false, std::to_string(step.Units), step.Exponent)) {}

    double Value(std::int64_t k) const { return GridValueUnderGuard(step_, k); }

    // The greatest k whose value is at most HTT (strictly below it with `below`).
    Found GreatestAtMost(double HTT, bool below = false) const {
        return GreatestWith(Estimate(HTT), lastNamed_, [&](std::int64_t k) {
            const double value = Value(k);
            return below ? value < HTT : value <= HTT;
        });
    }

    // An estimate of HTT / step, within the named k.
    std::int64_t Estimate(double HTT) const {
        const Extended q = Extended(HTT) / size_;
        if (IsNaN(q)) {
            return 0;
        }
        if (q >= Extended(lastNamed_)) {
            return lastNamed_;
        }
        if (q <= -Extended(lastNamed_)) {
            return -lastNamed_;
        }
        return RoundToInt64(Floor(q));
    }

    // How many values lie in [low, high], or a refusal.
    SpotsRefusal CheckCount(double low, double high) const {
        // A count far beyond the limit is refused on the estimate alone.
        const Extended estimate = (Extended(high) - low) / size_;
        if (estimate > Extended(2 * MaxGridValues)) {
            return SpotsRefusal::TooManyGridValues;
        }
        const Found lastIn = GreatestAtMost(high);
        const Found lastBelow = GreatestAtMost(low, true);
        if (lastIn.where == Found::BeyondNamed || lastBelow.where == Found::BeyondNamed ||
            lastIn.where == Found::NoneNamed || lastBelow.where == Found::NoneNamed) {
            return SpotsRefusal::GridOutOfReach;
        }
        if (lastIn.k > lastBelow.k &&
            static_cast<std::uint64_t>(lastIn.k) - static_cast<std::uint64_t>(lastBelow.k) >
                MaxGridValues) {
            return SpotsRefusal::TooManyGridValues;
        }
        return SpotsRefusal::None;
    }

  private:
    GridStep step_;
    std::int64_t lastNamed_;
    Extended size_;
};

bool Before(const SweetSpot& a, const SweetSpot& b) {
    if (a.Score.has_value() != b.Score.has_value()) {
        return a.Score.has_value();
    }
    if (a.Score && *a.Score != *b.Score) {
        return *a.Score < *b.Score;
    }
    if (a.Point.LDTClock != b.Point.LDTClock) {
        return a.Point.LDTClock > b.Point.LDTClock;
    }
    return a.HTT < b.HTT;
}

} // namespace

bool GridNames(const GridStep& step, std::int64_t k) {
    return step.Units > 0 && Magnitude(k) <= std::numeric_limits<std::uint64_t>::max() / step.Units;
}

double GridValue(const GridStep& step, std::int64_t k) {
    const ArithmeticGuard guard;
    return GridValueUnderGuard(step, k);
}

SpotsRefusal RankSweetSpots(const TuningLimits& limits, const std::vector<Span>& spans, double from,
                            double to, const GridStep& step, std::vector<SweetSpot>& spots) {
    const ArithmeticGuard guard;
    spots.clear();
    const std::optional<Grid> grid = step.Units > 0 ? std::optional<Grid>(step) : std::nullopt;
    if (grid) {
        const SpotsRefusal refusal = grid->CheckCount(std::min(from, to), std::max(from, to));
        if (refusal != SpotsRefusal::None) {
            return refusal;
        }
    }
    const OperatingPointChooser chooser(limits);
    std::vector<SweetSpot> found;
    for (const Span& span : spans) {
        if (!span.SweetFrom) {
            continue;
        }
        double HTT = span.To;
        if (grid) {
            const Found k = grid->GreatestAtMost(span.To);
            if (k.where != Found::Named) {
                return SpotsRefusal::GridOutOfReach;
            }
            HTT = grid->Value(k.k);
            if (HTT < *span.SweetFrom) {
                continue;
            }
        }
        // Spans as CutIntoSpans gives them; any other choice is passed over rather than read
        // out of the tables' bounds.
        const bool ratioKnown = span.RatioIndex >= 0 && span.RatioIndex < RatioCount &&
                                span.CPUMult >= 0.5 && span.CPUMult <= MaxHalfSteps / 2;
        if ((span.RatioIndex != NoIndex && !ratioKnown) || span.LDTIndex < NoIndex ||
            span.LDTIndex >= LDTMultCount) {
            continue;
        }
        const Pair pair = span.RatioIndex == NoIndex
                              ? Pair{}
                              : Pair{static_cast<int>(span.CPUMult * 2), span.RatioIndex};
        SweetSpot spot;
        spot.HTT = HTT;
        spot.From = *span.SweetFrom;
        spot.To = span.To;
        spot.Point = chooser.PointOf(HTT, span.LDTIndex, pair);
        if (pair.ratio != NoIndex) {
            spot.Score = chooser.ScoreOf(HTT, pair);
        }
        found.push_back(spot);
    }
    std::sort(found.begin(), found.end(), Before);
    spots = std::move(found);
    return SpotsRefusal::None;
}

} // namespace ratiowise
