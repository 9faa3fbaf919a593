// Reads a PNG file back into 8-bit red, green and blue rows, for comparing what a program wrote
// with the chart drawn in the test: with libpng, or on Windows with the Windows Imaging
// Component, whose decoder the user's own programs use there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ratiowise::testing {

struct PngPicture {
    bool ok = false;
    std::string message; // why it could not be read
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false; // whether the file carries an alpha channel
    std::string rgb;       // width * height * 3 bytes, row by row
};

PngPicture ReadPng(const std::filesystem::path& path);

} // namespace ratiowise::testing
