#include "cli/ImageWriters.h"

#ifdef _WIN32
#include "winsys/Files.h"
#include "winsys/PngEncoder.h"
#else
#include <png.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace ratiowise::cli {

namespace {

// One row of the raster as 8-bit red, green and blue.
void RowToRGB(const Raster& raster, std::int32_t y, unsigned char* rgb) {
    const std::uint32_t* pixel = raster.Pixels() + static_cast<std::size_t>(y) * raster.Width();
    for (std::int32_t x = 0; x < raster.Width(); ++x) {
        const std::uint32_t p = pixel[x]; // 0xFFRRGGBB
        *rgb++ = static_cast<unsigned char>(p >> 16);
        *rgb++ = static_cast<unsigned char>(p >> 8);
        *rgb++ = static_cast<unsigned char>(p);
    }
}

std::string PpmHeader(const Raster& raster) {
    return "P6\n" + std::to_string(raster.Width()) + " " + std::to_string(raster.Height()) +
           "\n255\n";
}

#ifdef _WIN32

// The whole PPM file in memory, for one write of the file as a whole.
std::vector<unsigned char> PpmBytes(const Raster& raster) {
    const std::string header = PpmHeader(raster);
    const std::size_t stride = static_cast<std::size_t>(raster.Width()) * 3;
    std::vector<unsigned char> bytes(header.size() +
                                     stride * static_cast<std::size_t>(raster.Height()));
    std::copy(header.begin(), header.end(), bytes.begin());
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, bytes.data() + header.size() + stride * static_cast<std::size_t>(y));
    }
    return bytes;
}

#else

bool WritePpm(std::FILE* file, const Raster& raster) {
    const std::string header = PpmHeader(raster);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(raster.Width()) * 3);
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, row.data());
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            return false;
        }
    }
    return true;
}

struct PngErrorText {
    char text[200] = "";
};

void PngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The libpng calls, apart so that the jump back on an error crosses no C++ object: the row
// buffer belongs to the caller.
bool WritePngRows(png_structp png, png_infop info, std::FILE* file, const Raster& raster,
                  unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.Width()),
                 static_cast<png_uint_32>(raster.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WritePng(std::FILE* file, const Raster& raster, std::string& error) {
    std::vector<unsigned char> row(static_cast<std::size_t>(raster.Width()) * 3);
    PngErrorText pngError;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start";
        return false;
    }
    const bool ok = WritePngRows(png, info, file, raster, row.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        error = pngError.text;
    }
    return ok;
}

#endif

} // namespace

std::optional<ImageFormat> FormatOfFile(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png") {
        return ImageFormat::Png;
    }
    if (ext == "ppm") {
        return ImageFormat::Ppm;
    }
    return std::nullopt;
}

#ifdef _WIN32

// The file is written as a whole: a failed write leaves no partial file. The whole file is
// held in memory first, which a chart near the largest size may not find.
bool WriteImageFile(const std::string& path, ImageFormat format, const Raster& raster,
                    std::string& error) {
    error.clear();
    try {
        if (format == ImageFormat::Png) {
            return winsys::SavePng(path, raster, error);
        }
        return winsys::WriteFileReplacing(path, PpmBytes(raster), error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the file";
        return false;
    }
}

#else

bool WriteImageFile(const std::string& path, ImageFormat format, const Raster& raster,
                    std::string& error) {
    error.clear();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = format == ImageFormat::Png ? WritePng(file, raster, error) : WritePpm(file, raster);
    if (!ok && error.empty()) {
        error = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    return ok;
}

#endif

} // namespace ratiowise::cli
