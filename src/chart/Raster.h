// A pixel buffer with exactly the canvas operations the chart needs: a pen colour written and
// read back exactly, move to, line to (start pixel in, end pixel out) and set pixel. Whatever
// falls outside the raster is dropped.
//
// Pixels are stored as 32-bit words 0xFFRRGGBB, row by row with no padding: the layout of
// QImage::Format_RGB32, so a window can show the buffer without converting or copying it.
#pragma once

#include <cstdint>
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
    void LineTo(std::int64_t x, std::int64_t y);
    void SetPixel(std::int64_t x, std::int64_t y, TColor color);

  private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint32_t> pixels_;
    TColor pen_ = clBlack;
    std::int64_t penX_ = 0;
    std::int64_t penY_ = 0;
};

} // namespace ratiowise
