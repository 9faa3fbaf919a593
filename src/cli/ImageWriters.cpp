#include "cli/ImageWriters.h"

#ifdef _WIN32
#include "winsys/Files.h"
#include "winsys/PngEncoder.h"
#else
#include "cli/Output.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace ratiowise::cli {

namespace {

// One row of the raster as 8-bit red, green and blue.
void RowToRGB(const Raster& raster, std::int32_t y, unsigned char* rgb) {
    // Widened before multiplying, so the offset of a late row in a large chart is not computed in
    // 32 bits.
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

// Puts the bytes into the file's buffer; false once a write has failed.
bool Put(DescriptorBuffer& file, const void* data, std::size_t size) {
    const auto length = static_cast<std::streamsize>(size);
    return file.sputn(static_cast<const char*>(data), length) == length;
}

bool WritePpm(DescriptorBuffer& file, const Raster& raster) {
    const std::string header = PpmHeader(raster);
    if (!Put(file, header.data(), header.size())) {
        return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(raster.Width()) * 3);
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, row.data());
        if (!Put(file, row.data(), row.size())) {
            return false;
        }
    }
    return true;
}

struct PngErrorText {
    char text[200] = "";
};

// libpng requires that its error handler never returns, so this one saves the message, cut to 199
// characters if longer, and jumps to the setjmp in WritePngRows.
void PngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to standard error.
void PngWarning(png_structp, png_const_charp) {}

// libpng's bytes go through the file's buffer, which keeps the system's reason for a failure.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    if (!Put(*static_cast<DescriptorBuffer*>(png_get_io_ptr(png)), data, size)) {
        png_error(png, "Write Error");
    }
}

void PngFlush(png_structp) {}

// The libpng calls, apart so that the jump back on an error crosses no C++ object: the row
// buffer belongs to the caller.
bool WritePngRows(png_structp png, png_infop info, DescriptorBuffer& file, const Raster& raster,
                  unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &file, PngWrite, PngFlush);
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

bool WritePng(DescriptorBuffer& file, const Raster& raster, std::string& error) {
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

// The picture into the open file `fd`, every byte of it written and checked; the reason for a
// failure in `error`.
bool WriteImage(int fd, ImageFormat format, const Raster& raster, std::string& error) {
    DescriptorBuffer file(fd);
    bool ok = format == ImageFormat::Png ? WritePng(file, raster, error) : WritePpm(file, raster);
    ok = file.pubsync() == 0 && ok;
    if (file.Error() != 0) {
        error = std::strerror(file.Error()); // the system's reason before libpng's words
    }
    return ok;
}

// The file that a write to `path` reaches: a symbolic link is followed to the file it names, so
// that the link stays and its file is replaced.
std::string TargetOf(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path; // a link to nothing is replaced by the file
    }
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Writes straight into what is there and is not a regular file (a device, a pipe): it cannot be
// replaced, and a folder refuses to be opened.
bool WriteInPlace(const std::string& path, ImageFormat format, const Raster& raster,
                  std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteImage(fd, format, raster, error);
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// A new file beside `target` that no other writer has: the process and a counter in its name,
// and another try while the name is taken. -1 with errno set when none can be made.
int CreateTemporary(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes the whole file into a temporary one in the target's folder, flushed to the disk, and
// renames it over the target in one step: a reader sees the old file or the new one, and a
// failure removes the temporary file and leaves the target as it was.
bool WriteReplacing(const std::string& target, ImageFormat format, const Raster& raster,
                    std::string& error) {
    // A file that may not be written is not replaced either, as writing into it would fail.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A replaced file keeps its permissions, as a file written in place does.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    }
    bool ok = WriteImage(fd, format, raster, error);
    if (ok && fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself onto the disk, where the folder lets itself be flushed.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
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
    try {
        const std::string target = TargetOf(path);
        struct stat there {};
        if (stat(target.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
            return WriteInPlace(target, format, raster, error);
        }
        return WriteReplacing(target, format, raster, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the file";
        return false;
    }
}

#endif

} // namespace ratiowise::cli
