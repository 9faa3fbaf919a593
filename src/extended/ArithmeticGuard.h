// ArithmeticGuard: the floating-point modes that the core's numbers are defined under, held for
// one call into the core and put back afterwards.
//
// On x86 the processor keeps its rounding and precision in per-thread control registers, and a
// process does not own them alone: on Windows a DLL that loads into it (a graphics driver, an
// overlay or monitoring tool) may set the x87 unit to 53-bit precision or another rounding
// direction, and threads there start at 53-bit precision. The core's extended arithmetic and
// its double estimates are correct only with
//
//   the x87 control word: 64-bit precision, rounding to nearest, every exception masked;
//   MXCSR (SSE): rounding to nearest, no flush-to-zero, no denormals-are-zero, every exception
//   masked.
//
// The guard reads both registers (a few cycles), writes them only where they differ, and
// restores what it found when it goes out of scope. The public operations of the core that
// compute (the choice, the clocks, the column axis, number reading and writing, the settings
// pass, the chart and each pool thread's share of it) hold one; the loops inside them do not.
// Guards nest: an inner one finds the modes set and changes nothing.
//
// Where Extended is the software type, the x87 is not used and its part compiles to nothing;
// the SSE part stays wherever the doubles are SSE arithmetic (x86-64, or x86 built for SSE2).
// Other processors have no part at all.
#pragma once

#include "extended/Extended.h"

#include <cstdint>

#if RATIOWISE_NATIVE_EXTENDED
#define RATIOWISE_GUARD_X87 1
#else
#define RATIOWISE_GUARD_X87 0
#endif
#if (defined(__x86_64__) || defined(__SSE2_MATH__)) && defined(__GNUC__)
#define RATIOWISE_GUARD_SSE 1
#include <xmmintrin.h>
#else
#define RATIOWISE_GUARD_SSE 0
#endif

namespace ratiowise {

class ArithmeticGuard {
  public:
    // Exception masks (bits 0-5), precision (8-9) and rounding (10-11) of the x87 control word,
    // and what the core needs there: all masked, 64 bits, to nearest.
    static constexpr std::uint16_t X87Controls = 0x0F3F;
    static constexpr std::uint16_t X87Wanted = 0x033F;
    // Denormals-are-zero (bit 6), exception masks (7-12), rounding (13-14) and flush-to-zero
    // (15) of MXCSR; bits 0-5 are the exception flags, which the guard leaves alone.
    static constexpr std::uint32_t SseControls = 0xFFC0;
    static constexpr std::uint32_t SseWanted = 0x1F80;

    ArithmeticGuard() noexcept {
#if RATIOWISE_GUARD_X87
        std::uint16_t word;
        __asm__ volatile("fnstcw %0" : "=m"(word));
        if ((word & X87Controls) != X87Wanted) {
            x87Found_ = word;
            x87Changed_ = true;
            const std::uint16_t wanted =
                static_cast<std::uint16_t>((word & ~X87Controls) | X87Wanted);
            __asm__ volatile("fldcw %0" : : "m"(wanted) : "memory");
        }
#endif
#if RATIOWISE_GUARD_SSE
        const std::uint32_t csr = _mm_getcsr();
        if ((csr & SseControls) != SseWanted) {
            sseFound_ = csr;
            sseChanged_ = true;
            _mm_setcsr((csr & ~SseControls) | SseWanted);
            __asm__ volatile("" : : : "memory");
        }
#endif
    }

    ~ArithmeticGuard() {
#if RATIOWISE_GUARD_X87
        if (x87Changed_) {
            // An exception the caller had unmasked would trap at its next x87 instruction if
            // the flag that the core's arithmetic raised (inexact, always) were still set.
            if ((x87Found_ & 0x3F) != 0x3F) {
                __asm__ volatile("fnclex" : : : "memory");
            }
            __asm__ volatile("fldcw %0" : : "m"(x87Found_) : "memory");
        }
#endif
#if RATIOWISE_GUARD_SSE
        if (sseChanged_) {
            __asm__ volatile("" : : : "memory");
            _mm_setcsr((_mm_getcsr() & ~SseControls) | (sseFound_ & SseControls));
        }
#endif
    }

    ArithmeticGuard(const ArithmeticGuard&) = delete;
    ArithmeticGuard& operator=(const ArithmeticGuard&) = delete;

  private:
#if RATIOWISE_GUARD_X87
    std::uint16_t x87Found_ = 0;
    bool x87Changed_ = false;
#endif
#if RATIOWISE_GUARD_SSE
    std::uint32_t sseFound_ = 0;
    bool sseChanged_ = false;
#endif
};

} // namespace ratiowise
