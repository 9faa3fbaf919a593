// The chart as a picture file: PNG (through libpng, or on Windows through the Windows Imaging
// Component), or binary PPM (P6), both 8-bit RGB rows.
#pragma once

#include "chart/Raster.h"

#include <optional>
#include <string>
#include <string_view>

namespace ratiowise::cli {

enum class ImageFormat { Png, Ppm };

// The format that the file's extension names (.png or .ppm, in any case), if any.
std::optional<ImageFormat> FormatOfFile(std::string_view path);

// Writes the raster to the file at `path` in `format`, as a whole: the bytes go into a temporary
// file in the target's folder, which is flushed and then renamed over the target. On failure
// returns false with the reason in `error` (the system's text, or libpng's), having removed the
// temporary file and left the target as it was. On Linux a target that is not a regular file
// (a device, a pipe) is written in place, and a symbolic link is followed to its file.
bool WriteImageFile(const std::string& path, ImageFormat format, const Raster& raster,
                    std::string& error);

} // namespace ratiowise::cli
