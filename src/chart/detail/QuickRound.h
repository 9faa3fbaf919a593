// The rounding estimator of the chart's places and rows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ratiowise::chart_detail {

// Round(((value - low) / (high - low)) x steps), worked out in extended precision by
// HTTToColumn and ValueToRow, first estimated in double. The estimate takes four roundings of
// 2^-53 (the two differences, steps / (high - low), the product) and the extended result four
// of 2^-64, so they lie within 5 x 2^-53 of each other, relative; where the estimate lies
// further than 2^-48 of itself from every half-integer, both round to the same integer. The
// estimate is used only where the scale is finite, nonzero and normal and the estimate well
// inside 2^50, so that nothing overflows and its rounding to an integer is exact; elsewhere
// the caller works the rounding out exactly.
class QuickRound {
  public:
    QuickRound(double low, double high, double steps) : low_(low) {
        const double width = high - low;
        factor_ = steps / width;
        quick_ = std::isfinite(width) && width != 0 && std::isnormal(factor_);
    }

    // For `count` values: where the estimate decides the rounding of value[i], rounded[i] is
    // the result as a double (an integer below 2^50 in size, so exact) and decided[i] is set
    // (all ones); elsewhere decided[i] is 0. The estimate is rounded to an integer by adding
    // and subtracting 1.5 x 2^52, which rounds to nearest, ties to even, in the current
    // rounding mode (which the program never moves from that default) wherever it lies below
    // 2^51 in size. Two values at a time, in SSE2, with no branch: an estimate that is too
    // large, infinite or not a number fails the first test. Processors without SSE2 take the
    // same steps one value at a time; each step is one IEEE double operation, so both give
    // the same bits.
    void Decide(const double* value, int count, double* rounded, std::int64_t* decided) const {
        if (!quick_) {
            std::fill(decided, decided + count, 0);
            return;
        }
#if defined(__SSE2__)
        const __m128d low = _mm_set1_pd(low_);
        const __m128d factor = _mm_set1_pd(factor_);
        const __m128d shifter = _mm_set1_pd(0x1.8p52);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d largest = _mm_set1_pd(0x1p50);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d relative = _mm_set1_pd(0x1p-48);
        const __m128d least = _mm_set1_pd(0x1p-1000);
        const auto decide = [&](__m128d v, __m128d& nearest) {
            const __m128d estimate = _mm_mul_pd(_mm_sub_pd(v, low), factor);
            nearest = _mm_sub_pd(_mm_add_pd(estimate, shifter), shifter);
            const __m128d size = _mm_andnot_pd(sign, estimate);
            const __m128d distance =
                _mm_sub_pd(half, _mm_andnot_pd(sign, _mm_sub_pd(estimate, nearest)));
            return _mm_castpd_si128(
                _mm_and_pd(_mm_cmplt_pd(size, largest),
                           _mm_cmpgt_pd(distance, _mm_add_pd(_mm_mul_pd(size, relative), least))));
        };
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            __m128d nearest;
            const __m128i ok = decide(_mm_loadu_pd(value + i), nearest);
            _mm_storeu_pd(rounded + i, nearest);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(decided + i), ok);
        }
        if (i < count) {
            __m128d nearest;
            const __m128i ok = decide(_mm_set_sd(value[i]), nearest);
            rounded[i] = _mm_cvtsd_f64(nearest);
            decided[i] = _mm_cvtsi128_si64(ok);
        }
#else
        for (int i = 0; i < count; ++i) {
            const double estimate = (value[i] - low_) * factor_;
            const double nearest = (estimate + 0x1.8p52) - 0x1.8p52;
            const double size = std::fabs(estimate);
            const double distance = 0.5 - std::fabs(estimate - nearest);
            rounded[i] = nearest;
            decided[i] = size < 0x1p50 && distance > size * 0x1p-48 + 0x1p-1000 ? -1 : 0;
        }
#endif
    }

  private:
    double low_;
    double factor_ = 0;
    bool quick_ = false;
};

} // namespace ratiowise::chart_detail
