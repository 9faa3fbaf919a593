// A pixel buffer with exactly the canvas operations the chart needs: a pen colour written and
// read back exactly, move to, line to (start pixel in, end pixel out) and set pixel. Whatever
// falls outside the raster is dropped.
//
// Pixels are stored as 32-bit words 0xFFRRGGBB, row by row with no padding: the layout of
// QImage::Format_RGB32, so a window can show the buffer without converting or copying it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace ratiowise {

// 0x00BBGGRR: red in the low byte, green in the next, blue in the third.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clSilver = 0x00C0C0C0;

// The stored word for a colour, and back (the colour's top byte is not stored).
constexpr std::uint32_t PixelFromColor(TColor c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr TColor ColorFromPixel(std::uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// Allocates on whole cache lines (64 bytes), so that each row of a raster whose width is a
// multiple of 16 pixels starts a line: filling rows then writes whole lines.
template <class T> struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};
    CacheLineAllocator() = default;
    template <class U> CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
    template <class U> bool operator==(const CacheLineAllocator<U>&) const { return true; }
};

class Raster {
  public:
    Raster() = default;
    Raster(std::int32_t width, std::int32_t height) { Resize(width, height); }

    // Gives the raster a new size (negative sizes count as 0). The content afterwards is not
    // defined. Shrinking gives the memory back.
    void Resize(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::uint32_t* Pixels() { return pixels_.data(); }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::int64_t BytesPerLine() const { return std::int64_t{width_} * 4; }

    // The colour at (x, y), which must lie inside.
    TColor PixelAt(std::int32_t x, std::int32_t y) const;

    // Canvas operations.
    void SetPenColor(TColor color) { pen_ = color; }
    TColor PenColor() const { return pen_; }
    void MoveTo(std::int64_t x, std::int64_t y);
    std::int64_t PenX() const { return penX_; } // the current position
    std::int64_t PenY() const { return penY_; }
    void LineTo(std::int64_t x, std::int64_t y) {
        const std::uint32_t word = PixelFromColor(pen_);
        WalkTo(x, y, [this, word](std::int64_t px, std::int64_t py) {
            pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(px)] = word;
        });
    }
    void SetPixel(std::int64_t x, std::int64_t y, TColor color) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] = PixelFromColor(color);
        }
    }

    // The line LineTo would draw, without drawing it: calls visit(px, py) for each of its
    // pixels that lies inside the raster, in order from the start. The current position moves
    // as with LineTo.
    template <class Visit> void WalkTo(std::int64_t x, std::int64_t y, Visit visit);

  private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>> pixels_;
    TColor pen_ = clBlack;
    std::int64_t penX_ = 0;
    std::int64_t penY_ = 0;
};

// The thin-line rule, the line rule below for a line one column wide or one row high: with a
// minor distance `a` of 0 or 1 and `b` >= 1 steps along the major axis, the minor offset
// round(i * a / b) (a half rounding toward the end) is 0 before the step this gives and a from
// there on, as 2 * i >= b there. Every walker of such lines takes its turn from here.
template <class Unsigned> constexpr Unsigned ThinLineTurn(Unsigned a, Unsigned b) {
    return a == 0 ? b : (b + 1) / 2;
}

namespace raster_detail {

using Int128 = __int128;
using UInt128 = unsigned __int128;

inline Int128 Abs(Int128 v) {
    return v < 0 ? -v : v;
}

// Quotient and remainder; in 64 bits where both fit, as a 128-bit division is a slow call.
inline void Divide(UInt128 n, UInt128 d, UInt128& q, UInt128& r) {
    if ((n >> 64) == 0 && (d >> 64) == 0) {
        const auto n64 = static_cast<std::uint64_t>(n);
        const auto d64 = static_cast<std::uint64_t>(d);
        q = n64 / d64;
        r = n64 % d64;
    } else {
        q = n / d;
        r = n % d;
    }
}

inline UInt128 DivideRoundingUp(UInt128 n, UInt128 d) {
    UInt128 q = 0;
    UInt128 r = 0;
    Divide(n, d, q, r);
    return r != 0 ? q + 1 : q;
}

// The first step i at which the minor offset of a line reaches k, for 1 <= k <= a (see
// LineTo): the offset round(i * a / b), halves up, is at least k exactly when
// i * a >= b * (k - 1) + ceil(b / 2). Every term stays below 2^128 for a <= b < 2^64.
inline UInt128 FirstStepReaching(UInt128 k, UInt128 a, UInt128 b) {
    const UInt128 threshold = b * (k - 1) + (b + 1) / 2;
    return DivideRoundingUp(threshold, a);
}

// The line rule for a line one column wide or one row high whose ends lie within +-2^61
// (the chart's segments), in 64-bit arithmetic. Returns false, visiting nothing, for any
// other line.
template <class Visit>
bool WalkThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t width, std::int64_t height, Visit& visit) {
    constexpr std::int64_t reach = std::int64_t{1} << 61;
    for (const std::int64_t v : {x0, y0, x1, y1}) {
        if (v < -reach || v > reach) {
            return false;
        }
    }
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const std::int64_t b = xMajor ? adx : ady; // number of pixels
    const std::int64_t a = xMajor ? ady : adx;
    if (a > 1) {
        return false;
    }
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorSize = xMajor ? width : height;
    const std::int64_t minorSize = xMajor ? height : width;

    // Steps i = 0 .. b - 1 whose major coordinate majorStart + majorSign * i lies inside.
    const std::int64_t first =
        std::max<std::int64_t>(0, majorSign > 0 ? -majorStart : majorStart - (majorSize - 1));
    const std::int64_t last =
        std::min<std::int64_t>(b - 1, majorSign > 0 ? majorSize - 1 - majorStart : majorStart);
    const std::int64_t turn = ThinLineTurn(a, b);
    const auto walkSteps = [&](std::int64_t from, std::int64_t to, std::int64_t minor) {
        if (minor < 0 || minor >= minorSize) {
            return;
        }
        for (std::int64_t i = from; i <= to; ++i) {
            const std::int64_t major = majorStart + majorSign * i;
            visit(xMajor ? major : minor, xMajor ? minor : major);
        }
    };
    walkSteps(first, std::min(last, turn - 1), minorStart);
    walkSteps(std::max(first, turn), last, minorStart + minorSign);
    return true;
}

} // namespace raster_detail

// The line rule. A line from (x0, y0) to (x1, y1) has n = max(|x1 - x0|, |y1 - y0|) pixels,
// one for each step i = 0 .. n - 1 along its major axis (x when |x1 - x0| >= |y1 - y0|, else
// y): pixel i lies i steps from the start along the major axis and, along the minor axis,
// round(i * a / n) steps from the start toward the end, where a is the minor distance and a
// half rounds toward the end. So the start pixel (i = 0) is drawn, the end pixel (i = n) is
// not, and a line of length 0 draws nothing.
//
// The line is clipped before it is walked: the steps whose major coordinate lies inside the
// raster form one range, and since the minor offset never falls as i grows, so do the steps
// whose minor coordinate lies inside. Only the steps in both ranges are walked, so the pixels
// are exactly those of the unclipped line and the cost does not depend on how far outside
// the raster the ends lie. Distances reach 2^64 - 1 for 64-bit ends; the arithmetic is done
// in 128 bits.
//
// WalkLine walks the line from (x0, y0) to (x, y) clipped to the box of columns 0 to width - 1
// and rows 0 to height - 1. The rule depends on the two ends' difference alone, so a line
// moved by whole pixels covers the same pixels moved alike: a band of rows is walked by
// moving the line up by the band's first row.
template <class Visit>
void WalkLine(std::int64_t x0, std::int64_t y0, std::int64_t x, std::int64_t y, std::int64_t width,
              std::int64_t height, Visit visit) {
    using namespace raster_detail;
    if (width <= 0 || height <= 0) {
        return;
    }
    if (WalkThinLine(x0, y0, x, y, width, height, visit)) {
        return;
    }

    const Int128 dx = static_cast<Int128>(x) - x0;
    const Int128 dy = static_cast<Int128>(y) - y0;
    const bool xMajor = Abs(dx) >= Abs(dy);
    const Int128 majorDelta = xMajor ? dx : dy;
    const Int128 minorDelta = xMajor ? dy : dx;
    const auto b = static_cast<UInt128>(Abs(majorDelta)); // number of pixels
    const auto a = static_cast<UInt128>(Abs(minorDelta)); // a <= b
    if (b == 0) {
        return;
    }
    const Int128 majorStart = xMajor ? x0 : y0;
    const Int128 minorStart = xMajor ? y0 : x0;
    const int majorSign = majorDelta > 0 ? 1 : -1;
    const int minorSign = minorDelta < 0 ? -1 : 1;
    const Int128 majorSize = xMajor ? width : height;
    const Int128 minorSize = xMajor ? height : width;

    // Steps whose major coordinate majorStart + majorSign * i lies in [0, majorSize).
    Int128 first = 0;
    Int128 last = static_cast<Int128>(b - 1);
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorSize - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorSize - 1));
        last = std::min(last, majorStart);
    }
    if (first > last) {
        return;
    }

    // Minor offsets k (minor coordinate minorStart + minorSign * k) that lie inside.
    const Int128 kLow = minorSign > 0 ? -minorStart : minorStart - (minorSize - 1);
    const Int128 kHigh = minorSign > 0 ? minorSize - 1 - minorStart : minorStart;
    if (kHigh < 0 || kLow > static_cast<Int128>(a)) {
        return;
    }
    if (kLow > 0) {
        first = std::max(first, static_cast<Int128>(FirstStepReaching(kLow, a, b)));
    }
    if (kHigh < static_cast<Int128>(a)) {
        last = std::min(last, static_cast<Int128>(FirstStepReaching(kHigh + 1, a, b)) - 1);
    }
    if (first > last) {
        return;
    }

    auto major = static_cast<std::int64_t>(majorStart + majorSign * first);
    const auto minorBase = static_cast<std::int64_t>(minorStart);
    const std::int64_t count = static_cast<std::int64_t>(last - first) + 1;
    const auto plot = [&](std::int64_t majorAt, std::int64_t minorAt) {
        visit(xMajor ? majorAt : minorAt, xMajor ? minorAt : majorAt);
    };

    // Walk the steps first .. last, keeping i * a = q * b + r; the offset is q, plus one when
    // the remainder is half of b or more. Every pixel walked lies inside the raster. (Thin
    // lines get here only with an end beyond WalkThinLine's reach; this walk gives them the
    // same pixels as the thin-line rule.)
    UInt128 q = 0;
    UInt128 r = 0;
    if (first != 0) {
        Divide(static_cast<UInt128>(first) * a, b, q, r);
    }
    for (std::int64_t step = 0; step < count; ++step) {
        const UInt128 offset = q + (2 * r >= b ? 1 : 0);
        plot(major, static_cast<std::int64_t>(minorBase + minorSign * static_cast<Int128>(offset)));
        major += majorSign;
        r += a;
        if (r >= b) {
            r -= b;
            ++q;
        }
    }
}

template <class Visit> void Raster::WalkTo(std::int64_t x, std::int64_t y, Visit visit) {
    const std::int64_t x0 = penX_;
    const std::int64_t y0 = penY_;
    penX_ = x;
    penY_ = y;
    WalkLine(x0, y0, x, y, width_, height_, visit);
}

} // namespace ratiowise
