#include "cli/Output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace ratiowise::cli {

namespace {

// At most this much in one call, which every system's write takes whole or in part.
constexpr std::size_t MaxChunk = std::size_t{1} << 30;

constexpr std::size_t BufferSize = std::size_t{1} << 16;

} // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
    if (fd < 0) {
        // No descriptor at all (a Windows program started without standard output).
        errno = EBADF;
        return false;
    }
    while (size > 0) {
        const std::size_t chunk = std::min(size, MaxChunk);
#ifdef _WIN32
        const int written = _write(fd, data, static_cast<unsigned>(chunk));
#else
        const ssize_t written = ::write(fd, data, chunk);
#endif
        if (written < 0) {
#ifndef _WIN32
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A non-blocking descriptor whose pipe is full: wait for room, as a blocking
                // one would. A reader that has gone makes the next write fail for good.
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                    return false;
                }
                continue;
            }
#endif
            return false;
        }
        if (written == 0) {
            // No progress and no reason: do not spin.
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd), buffer_(BufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool DescriptorBuffer::Drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (error_ != 0) {
        return false;
    }
    if (!WriteAll(fd_, buffer_.data(), size)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    if (error_ != 0 || size <= 0) {
        return 0;
    }
    const auto bytes = static_cast<std::size_t>(size);
    if (bytes > static_cast<std::size_t>(epptr() - pptr())) {
        if (!Drain()) {
            return 0;
        }
        if (bytes >= buffer_.size()) {
            if (!WriteAll(fd_, data, bytes)) {
                error_ = errno != 0 ? errno : EIO;
                return 0;
            }
            return size;
        }
    }
    std::memcpy(pptr(), data, bytes);
    pbump(static_cast<int>(bytes)); // at most BufferSize
    return size;
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

} // namespace ratiowise::cli
