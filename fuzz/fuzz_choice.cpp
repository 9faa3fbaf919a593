// The fast choice against the literal one: for arbitrary limits and flag sets, a sequence of
// HTTs chosen as a chart goes (the chooser reused, the winner carried as the hint) and at will,
// every result of the chooser, the public operations and the derived clocks equals the literal
// steps' bit for bit; where a pair is shown to hold over a range, the literal choice is that
// pair at its ends and inside.
#include "FuzzCheck.h"
#include "FuzzLimits.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace ratiowise;

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckSamePoint(const OperatingPoint& fast, const OperatingPoint& literal) {
    if (fast.LDTIndex == literal.LDTIndex && fast.RatioIndex == literal.RatioIndex &&
        fast.MemDivider == literal.MemDivider && SameBits(fast.HTT, literal.HTT) &&
        SameBits(fast.CPUMult, literal.CPUMult) && SameBits(fast.LDTClock, literal.LDTClock) &&
        SameBits(fast.CPUClock, literal.CPUClock) && SameBits(fast.MemClock, literal.MemClock)) {
        return;
    }
    std::fprintf(stderr,
                 "HTT %a: fast LDT %d ratio %d mult %a divider %d clocks %a %a %a; literal LDT "
                 "%d ratio %d mult %a divider %d clocks %a %a %a\n",
                 fast.HTT, fast.LDTIndex, fast.RatioIndex, fast.CPUMult, fast.MemDivider,
                 fast.LDTClock, fast.CPUClock, fast.MemClock, literal.LDTIndex, literal.RatioIndex,
                 literal.CPUMult, literal.MemDivider, literal.LDTClock, literal.CPUClock,
                 literal.MemClock);
    FUZZ_CHECK(!"the fast point differs from the literal one");
}

// The literal choice at HTT as a pair (no pair: ratio NoIndex).
Pair LiteralPair(const TuningLimits& limits, double htt) {
    double mult = 0;
    std::int32_t ldt = NoIndex;
    std::int32_t ratio = NoIndex;
    reference::ChooseOperatingPointLiteral(limits, htt, mult, ldt, ratio);
    return Pair{ratio == NoIndex ? 0 : static_cast<int>(mult * 2), ratio};
}

bool SamePair(const Pair& a, const Pair& b) {
    return a.ratio == b.ratio && (a.ratio == NoIndex || a.halfStep == b.halfStep);
}

// The next HTT: the next column of a chart, a value close to the one before, or any value.
double NextHTT(FuzzedDataProvider& in, const TuningLimits& limits, double previous) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        const auto width = in.ConsumeIntegralInRange<std::int32_t>(-1, 4000);
        return ColumnToHTT(limits, in.ConsumeIntegralInRange<std::int64_t>(0, 4000), width);
    }
    case 1:
        return fuzz::Near(in, previous, 400);
    default:
        return fuzz::Value(in, 400);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TuningLimits limits = fuzz::Limits(in);
    fuzz::Flags(in);
    const OperatingPointChooser chooser(limits);
    Pair carried; // the winner of the HTT before, as the chart carries it
    double htt = limits.HTTMin;
    const int count = in.ConsumeIntegralInRange<int>(1, 12);
    for (int i = 0; i < count; ++i) {
        htt = NextHTT(in, limits, htt);
        if (!std::isfinite(htt)) {
            continue; // no column of a chart stands for an HTT that is not finite
        }
        const OperatingPoint literal = reference::OperatingPointAtLiteral(limits, htt);

        double fastMult = -123.0;
        double literalMult = -123.0;
        std::int32_t fastLDT = 99, literalLDT = 99, fastRatio = 99, literalRatio = 99;
        ChooseOperatingPoint(limits, htt, fastMult, fastLDT, fastRatio);
        reference::ChooseOperatingPointLiteral(limits, htt, literalMult, literalLDT, literalRatio);
        FUZZ_CHECK(fastLDT == literalLDT && fastRatio == literalRatio);
        FUZZ_CHECK(SameBits(fastMult, literalMult));

        CheckSamePoint(OperatingPointAt(limits, htt), literal);
        CheckSamePoint(chooser.At(htt, carried), literal);
        Pair any{in.ConsumeIntegralInRange<int>(-1, MaxHalfSteps + 2),
                 in.ConsumeIntegralInRange<int>(-2, RatioCount)};
        CheckSamePoint(chooser.At(htt, any), literal);
        FUZZ_CHECK(chooser.LDTIndexAt(htt) == literal.LDTIndex);
        const Pair pair = LiteralPair(limits, htt);
        CheckSamePoint(chooser.PointOf(htt, literal.LDTIndex, pair), literal);

        // The clocks of the literal choice, and of any multiplier whose divider fits.
        for (const double mult : {literalMult, in.ConsumeFloatingPointInRange<double>(0, 500)}) {
            OperatingPoint fast;
            fast.HTT = htt;
            fast.LDTIndex = literalLDT;
            fast.RatioIndex = literalRatio;
            fast.CPUMult = mult;
            OperatingPoint expected = fast;
            DeriveClocks(fast);
            reference::DeriveClocksLiteral(expected);
            CheckSamePoint(fast, expected);
        }

        // A run: where a pair (the choice here, or any) is shown to hold up to `high`, the
        // literal choice is that pair at both ends and at points between them.
        const double high = fuzz::Near(in, htt, 400);
        (void)chooser.RunEdge(pair, htt);
        const Pair candidate = in.ConsumeBool()
                                   ? pair
                                   : Pair{in.ConsumeIntegralInRange<int>(0, MaxHalfSteps + 1),
                                          in.ConsumeIntegralInRange<int>(-1, RatioCount - 1)};
        if (chooser.PairHolds(candidate, htt, high)) {
            FUZZ_CHECK(SamePair(pair, candidate));
            FUZZ_CHECK(SamePair(LiteralPair(limits, high), pair));
            const int inside = in.ConsumeIntegralInRange<int>(0, 4);
            for (int k = 0; k < inside; ++k) {
                const double t = in.ConsumeProbability<double>();
                double between = htt + (high - htt) * t;
                between = between < htt ? htt : (between > high ? high : between);
                FUZZ_CHECK(SamePair(LiteralPair(limits, between), pair));
            }
        }
    }
    return 0;
}
