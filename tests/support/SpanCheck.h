// An independent check of a span list against the literal choice: the spans cover the range
// double after double, each end and each sampled HTT has the span's choice by the literal
// model, neighbouring spans differ, and SweetFrom is the least sweet HTT of its span. Used by
// the tests and the fuzz target; it returns what is wrong, or nothing.
#pragma once

#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ratiowise::testing {

// -0.0 and +0.0 are one HTT, +0.0.
inline double OneZero(double HTT) {
    return HTT == 0 ? 0.0 : HTT;
}
inline double NextUp(double HTT) {
    return OneZero(std::nextafter(OneZero(HTT), std::numeric_limits<double>::infinity()));
}
inline double NextDown(double HTT) {
    return OneZero(std::nextafter(OneZero(HTT), -std::numeric_limits<double>::infinity()));
}
inline bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool SpanHasChoice(const Span& span, const OperatingPoint& point) {
    return span.LDTIndex == point.LDTIndex && span.RatioIndex == point.RatioIndex &&
           SameBits(span.CPUMult, point.CPUMult) && span.MemDivider == point.MemDivider;
}

inline bool SameChoice(const Span& a, const Span& b) {
    return a.LDTIndex == b.LDTIndex && a.RatioIndex == b.RatioIndex &&
           SameBits(a.CPUMult, b.CPUMult) && a.MemDivider == b.MemDivider;
}

inline bool IsSweet(const TuningLimits& limits, const OperatingPoint& point) {
    return point.CPUClock >= limits.CPUMin && point.MemClock >= limits.MemMin &&
           point.LDTClock >= limits.LDTMin;
}

inline std::string Describe(const char* what, double HTT, const Span& span) {
    std::ostringstream out;
    out.precision(17);
    out << what << " at HTT " << HTT << " (span " << span.From << " to " << span.To << ", LDT "
        << span.LDTIndex << ", mult " << span.CPUMult << ", ratio " << span.RatioIndex
        << ", divider " << span.MemDivider << ")";
    return out.str();
}

// `samples` HTTs of the range are checked beyond the ends of every span and their neighbours:
// every double where the range holds no more than that, else random ones (uniform in value
// and near every boundary).
inline std::string CheckSpans(const TuningLimits& limits, double from, double to,
                              const std::vector<Span>& spans, int samples = 2000,
                              std::uint64_t seed = 1) {
    using reference::OperatingPointAtLiteral;
    const double lo = OneZero(std::min(from, to));
    const double hi = OneZero(std::max(from, to));
    if (spans.empty()) {
        return "no spans";
    }
    if (!SameBits(spans.front().From, lo) || !SameBits(spans.back().To, hi)) {
        return Describe("the spans do not start and end with the range", lo, spans.front());
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        if (!(span.From <= span.To)) {
            return Describe("a span ends before it starts", span.From, span);
        }
        if (i > 0) {
            if (!SameBits(span.From, NextUp(spans[i - 1].To))) {
                return Describe("a span does not start just above the one before", span.From, span);
            }
            if (SameChoice(span, spans[i - 1])) {
                return Describe("a span has the choice of the one before", span.From, span);
            }
        }
        for (const double HTT : {span.From, span.To}) {
            if (!SpanHasChoice(span, OperatingPointAtLiteral(limits, HTT))) {
                return Describe("the literal choice differs", HTT, span);
            }
        }
        if (span.SweetFrom) {
            const double sweetFrom = *span.SweetFrom;
            if (!(span.From <= sweetFrom && sweetFrom <= span.To)) {
                return Describe("SweetFrom lies outside its span", sweetFrom, span);
            }
            if (!IsSweet(limits, OperatingPointAtLiteral(limits, sweetFrom)) ||
                !IsSweet(limits, OperatingPointAtLiteral(limits, span.To))) {
                return Describe("not sweet from SweetFrom", sweetFrom, span);
            }
            if (sweetFrom > span.From &&
                IsSweet(limits, OperatingPointAtLiteral(limits, NextDown(sweetFrom)))) {
                return Describe("sweet just below SweetFrom", sweetFrom, span);
            }
        } else if (IsSweet(limits, OperatingPointAtLiteral(limits, span.To))) {
            return Describe("sweet at To without SweetFrom", span.To, span);
        }
    }

    const auto spanOf = [&spans](double HTT) -> const Span& {
        // The last span starting at or below HTT.
        const auto after = std::upper_bound(spans.begin(), spans.end(), HTT,
                                            [](double h, const Span& s) { return h < s.From; });
        return *(after - 1);
    };
    const auto check = [&](double HTT) -> std::string {
        HTT = OneZero(HTT);
        if (!(HTT >= lo && HTT <= hi)) {
            return {};
        }
        const Span& span = spanOf(HTT);
        if (!SpanHasChoice(span, OperatingPointAtLiteral(limits, HTT))) {
            return Describe("the literal choice differs", HTT, span);
        }
        return {};
    };
    // Every double of a range of few doubles.
    {
        double HTT = lo;
        int n = 0;
        for (; n < samples && HTT < hi; ++n) {
            HTT = NextUp(HTT);
        }
        if (HTT >= hi) {
            for (double h = lo;; h = NextUp(h)) {
                if (auto fault = check(h); !fault.empty()) {
                    return fault;
                }
                if (h >= hi) {
                    return {};
                }
            }
        }
    }
    std::mt19937_64 rng(seed);
    for (int n = 0; n < samples; ++n) {
        const double t = std::uniform_real_distribution<>(0, 1)(rng);
        if (auto fault = check(lo + (hi - lo) * t); !fault.empty()) {
            return fault;
        }
    }
    // A few doubles on either side of each boundary, for a flicker the walk would have missed.
    const int near = std::max(1, samples / static_cast<int>(spans.size() + 1));
    for (std::size_t i = 1; i < spans.size(); ++i) {
        double up = spans[i].From;
        double down = spans[i - 1].To;
        for (int n = 0; n < std::min(near, 4); ++n) {
            if (auto fault = check(up); !fault.empty()) {
                return fault;
            }
            if (auto fault = check(down); !fault.empty()) {
                return fault;
            }
            up = NextUp(up);
            down = NextDown(down);
        }
    }
    return {};
}

} // namespace ratiowise::testing
