// ArithmeticGuard: the x87 modes that the core's extended arithmetic is defined under, held for
// one call into the core and put back afterwards.
//
// The x87 unit keeps its precision and rounding in a per-thread control word, and a process
// does not own it alone: on Windows a DLL that loads into it (a graphics driver, an overlay or
// monitoring tool) may set 53-bit precision or another rounding direction, and new threads on
// 64-bit Windows start at 53 bits. The core's numbers are correct only with 64-bit precision,
// rounding to nearest and every exception masked.
//
// The guard reads the control word (a few cycles), writes it only where it differs, and
// restores what it found when it goes out of scope. The public operations of the core that
// compute (the choice, the clocks, the column axis, number reading and writing, the settings
// pass, the chart and each pool thread's share of it) hold one; the loops inside them do not.
// Guards nest: an inner one finds the word set and changes nothing.
//
// Where Extended is the software type the x87 is not used, and the guard compiles to nothing.
// The SSE modes (MXCSR), which the double estimates run under, are not guarded: reading MXCSR
// on every call slowed x87-heavy code around it several times over on the machine measured
// (docs/EXTENDED.md).
#pragma once

#include "extended/Extended.h"

#include <cstdint>

namespace ratiowise {

class ArithmeticGuard {
  public:
#if RATIOWISE_NATIVE_EXTENDED
    // Exception masks (bits 0-5), precision (8-9) and rounding (10-11) of the x87 control word,
    // and what the core needs there: all masked, 64 bits, to nearest.
    static constexpr std::uint16_t X87Controls = 0x0F3F;
    static constexpr std::uint16_t X87Wanted = 0x033F;

    ArithmeticGuard() noexcept {
        std::uint16_t word;
        __asm__ volatile("fnstcw %0" : "=m"(word));
        if ((word & X87Controls) != X87Wanted) {
            found_ = word;
            changed_ = true;
            const auto wanted = static_cast<std::uint16_t>((word & ~X87Controls) | X87Wanted);
            __asm__ volatile("fldcw %0" : : "m"(wanted) : "memory");
        }
    }

    ~ArithmeticGuard() {
        if (changed_) {
            // An exception the caller had unmasked would trap at its next x87 instruction if
            // the flag that the core's arithmetic raised (inexact, always) were still set.
            if ((found_ & 0x3F) != 0x3F) {
                __asm__ volatile("fnclex" : : : "memory");
            }
            __asm__ volatile("fldcw %0" : : "m"(found_) : "memory");
        }
    }
#else
    ArithmeticGuard() noexcept {}
#endif

    ArithmeticGuard(const ArithmeticGuard&) = delete;
    ArithmeticGuard& operator=(const ArithmeticGuard&) = delete;

#if RATIOWISE_NATIVE_EXTENDED
  private:
    std::uint16_t found_ = 0;
    bool changed_ = false;
#endif
};

} // namespace ratiowise
