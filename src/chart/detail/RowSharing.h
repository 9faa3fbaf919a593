// Sharing the rows of the raster among the threads that paint a block. Where every column
// draws at its own place, the threads pair up and each two share a strip of rows from both
// ends: one takes row spans from the top, the other from the bottom, until they meet. The
// faster thread so gets more, and each ends up with one unbroken range of rows; in a chart
// drawn after another the two meet at about the same place again, so each finds most of the
// rows it wrote last time still in its own cache. Elsewhere each thread takes a band of rows,
// an equal share of the raster, while any is left.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ratiowise::chart_detail {

// What threads share sits on a cache line of its own, so that two threads that take rows of
// different strips do not pass one line back and forth.
inline constexpr std::size_t CacheLineBytes = 64;

// Rows begin to end - 1 that one thread takes at a time.
struct RowSpan {
    std::int64_t begin;
    std::int64_t end; // empty where none was left
};

// A strip of rows that two threads take from both ends. Both counts live in one word, so no
// row is taken twice.
class alignas(CacheLineBytes) SharedStrip {
  public:
    // The next span of the strip of `rows` rows from `first` on, for the thread at the top end
    // or the bottom one: about 1 / `share` of those left, at least `least` (where there are).
    // Empty once the two ends have met.
    RowSpan Take(std::int64_t first, std::int64_t rows, bool fromTop, std::int64_t share,
                 std::int64_t least);

  private:
    static constexpr std::uint64_t BottomOne = std::uint64_t{1} << 32;
    static std::int64_t Top(std::uint64_t taken) {
        return static_cast<std::int64_t>(taken & (BottomOne - 1));
    }
    static std::int64_t Bottom(std::uint64_t taken) {
        return static_cast<std::int64_t>(taken >> 32);
    }
    std::atomic<std::uint64_t> taken_{0}; // rows taken from the top, and (high half) bottom
};

// The rows of one block, shared among `threads` threads: thread t takes rows of strip t / 2,
// from the top where t is even and from the bottom where it is odd, in spans that shrink as
// the two meet. It then helps with the other strips from their bottoms, in case their threads
// have not come (the pool may be busy). A thread that comes when all is taken leaves at once.
class RowSharing {
  public:
    RowSharing(std::int64_t rasterHeight, std::int64_t threads);

    // Hands `take` the spans of rows that thread `thread` takes, one by one.
    template <class Take> void ForEachSpan(std::int64_t thread, Take take);

    // The next band of rows not yet taken, until there are none (the threads' count of them).
    bool NextBand(std::int64_t& band) {
        band = nextBand_.fetch_add(1, std::memory_order_relaxed);
        return band < threads_;
    }
    std::int64_t Bands() const { return threads_; }

    // Whether every row has been taken; marked by the first thread to finish taking.
    bool AllTaken() const { return allTaken_.load(std::memory_order_relaxed); }
    void MarkAllTaken() { allTaken_.store(true, std::memory_order_relaxed); }

  private:
    // The fewest rows a thread takes at a time from a strip it shares with another.
    static constexpr std::int64_t LeastSpanRows = 8;

    std::int64_t rasterHeight_;
    std::int64_t threads_;
    std::int64_t stripCount_;
    std::vector<SharedStrip> strips_;
    alignas(CacheLineBytes) std::atomic<std::int64_t> nextBand_{0};
    alignas(CacheLineBytes) std::atomic<bool> allTaken_{false};
};

template <class Take> void RowSharing::ForEachSpan(std::int64_t thread, Take take) {
    for (std::int64_t k = 0; k < stripCount_; ++k) {
        const std::int64_t s = (thread / 2 + k) % stripCount_;
        const std::int64_t from = rasterHeight_ * s / stripCount_;
        const std::int64_t count = rasterHeight_ * (s + 1) / stripCount_ - from;
        const bool fromTop = k == 0 && thread % 2 == 0;
        // A strip of one thread goes in one span; of two, in spans of about a quarter of what
        // is left, but not below LeastSpanRows.
        const std::int64_t share = threads_ - 2 * s > 1 ? 4 : 1;
        for (;;) {
            const RowSpan span = strips_[static_cast<std::size_t>(s)].Take(from, count, fromTop,
                                                                           share, LeastSpanRows);
            if (span.begin == span.end) {
                break;
            }
            take(span);
        }
    }
}

} // namespace ratiowise::chart_detail
