/*
 * Sizes the pixel buffer, reads single pixels back as colours and sets the position the next line
 * starts from.
 */
#include "chart/Raster.h"

#include <algorithm>
#include <cstddef>

namespace ratiowise {

void Raster::Resize(std::int32_t width, std::int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Only the count matters: going from 4 x 6 to 6 x 4 keeps the buffer with its old pixels.
    if (count != pixels_.size()) {
        // A fresh buffer of exactly the new size: shrinking gives the memory back.
        std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>> fresh(
            count, PixelFromColor(clBlack));
        pixels_.swap(fresh);
    }
}

TColor Raster::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return clBlack;
    }
    return ColorFromPixel(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

// Positions outside the raster are kept as given, since clipping happens when the line is walked.
void Raster::MoveTo(std::int64_t x, std::int64_t y) {
    penX_ = x;
    penY_ = y;
}

} // namespace ratiowise
