// Spans and sweet spots against the literal choice: for arbitrary limits, flag sets and HTT
// ranges (narrow ones around a setting, ranges of a few doubles, across zero, reversed), every
// cut that is not refused covers the range double after double with the literal choice at
// each span's ends and at samples inside, neighbouring spans differ and SweetFrom is the least
// sweet HTT of its span; every sweet spot lies on its grid in its span's sweet part, with the
// literal point there, and the spots come in their order.
#include "FuzzCheck.h"
#include "FuzzLimits.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"
#include "support/SpanCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace ratiowise;

namespace {

// Few enough that an input settles quickly, and a refusal too.
constexpr std::size_t MostSpans = 100;

double RangeEnd(FuzzedDataProvider& in, const TuningLimits& limits, double other) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return limits.HTTMax;
    case 1:
        return fuzz::Near(in, other, 400);
    case 2:
        return -other;
    default:
        return fuzz::Value(in, 400);
    }
}

void CheckSpots(const TuningLimits& limits, const std::vector<Span>& spans,
                const std::vector<SweetSpot>& spots, const GridStep& step) {
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const SweetSpot& spot = spots[i];
        FUZZ_CHECK(spot.From <= spot.HTT && spot.HTT <= spot.To);
        const OperatingPoint literal = reference::OperatingPointAtLiteral(limits, spot.HTT);
        FUZZ_CHECK(spot.Point.LDTIndex == literal.LDTIndex &&
                   spot.Point.RatioIndex == literal.RatioIndex &&
                   testing::SameBits(spot.Point.CPUClock, literal.CPUClock) &&
                   testing::SameBits(spot.Point.MemClock, literal.MemClock) &&
                   testing::SameBits(spot.Point.LDTClock, literal.LDTClock));
        FUZZ_CHECK(testing::IsSweet(limits, literal));
        FUZZ_CHECK(spot.Score.has_value() == (literal.RatioIndex != NoIndex));
        bool inASpan = false;
        for (const Span& span : spans) {
            inASpan = inASpan || (span.SweetFrom && testing::SameBits(*span.SweetFrom, spot.From) &&
                                  testing::SameBits(span.To, spot.To));
        }
        FUZZ_CHECK(inASpan);
        if (step.Units == 0) {
            FUZZ_CHECK(testing::SameBits(spot.HTT, spot.To));
        }
        if (i > 0) {
            const SweetSpot& before = spots[i - 1];
            if (before.Score && spot.Score) {
                FUZZ_CHECK(
                    *before.Score < *spot.Score ||
                    (*before.Score == *spot.Score &&
                     (before.Point.LDTClock > spot.Point.LDTClock ||
                      (before.Point.LDTClock == spot.Point.LDTClock && before.HTT < spot.HTT))));
            } else {
                FUZZ_CHECK(before.Score.has_value() || !spot.Score.has_value());
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TuningLimits limits = fuzz::Limits(in);
    fuzz::Flags(in);
    const double from = in.ConsumeBool() ? limits.HTTMin : fuzz::Value(in, 400);
    const double to = RangeEnd(in, limits, from);
    std::vector<Span> spans;
    if (CutIntoSpans(limits, from, to, spans, MostSpans)) {
        const std::string fault = testing::CheckSpans(limits, from, to, spans, 200);
        if (!fault.empty()) {
            std::fprintf(stderr, "from %a to %a: %s\n", from, to, fault.c_str());
            FUZZ_CHECK(!"the spans differ from the literal choice");
        }
        const GridStep step{in.ConsumeIntegralInRange<std::uint64_t>(0, 1000),
                            in.ConsumeIntegralInRange<std::int32_t>(-6, 3)};
        std::vector<SweetSpot> spots;
        if (RankSweetSpots(limits, spans, from, to, step, spots) == SpotsRefusal::None) {
            CheckSpots(limits, spans, spots, step);
        } else {
            FUZZ_CHECK(spots.empty());
        }
    } else {
        FUZZ_CHECK(spans.empty());
    }
    ResetEnabledFlags();
    return 0;
}
