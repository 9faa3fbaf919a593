// Output whose every write is checked: the bytes go to a file descriptor through a buffer of
// their own, and the first failure is kept with the system's error number, so that the program
// can say why it stopped and exit with an honest status.
#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

namespace ratiowise::cli {

// Writes all `size` bytes to `fd`: again after an interrupted or partial write, and, on a
// descriptor left non-blocking, once a full pipe has room again. Returns false with errno set
// when the system refuses the bytes.
bool WriteAll(int fd, const char* data, std::size_t size);

// A stream buffer over a file descriptor that the caller keeps open. Once a write has failed it
// writes nothing more and every further write fails, so a stream over it turns bad and stays
// so. Nothing is flushed on destruction: flush the stream and look at Error().
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd);
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // The errno of the first write that failed, or 0 while every write got through.
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

  private:
    // Writes what the buffer holds and empties it.
    bool Drain();

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

} // namespace ratiowise::cli
