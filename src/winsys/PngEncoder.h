// The chart raster as a PNG file, through the Windows Imaging Component: 8-bit red, green and
// blue, no alpha, as the Linux build writes with libpng (the bytes differ, the decoded pixels
// are the same).
#pragma once

#include "chart/Raster.h"

#include <string>
#include <vector>

namespace ratiowise::winsys {

// Encodes the raster as PNG into `png`. On failure returns false with the reason in `error`.
// Works on any thread, whether or not COM is already started there.
bool EncodePng(const Raster& raster, std::vector<unsigned char>& png, std::string& error);

// Encodes the raster and writes it to the file at `path` (UTF-8) as WriteFileReplacing does:
// the whole picture or, on failure, the target as it was and the reason in `error`.
bool SavePng(const std::string& path, const Raster& raster, std::string& error);

} // namespace ratiowise::winsys
