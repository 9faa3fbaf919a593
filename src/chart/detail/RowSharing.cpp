/*
 * Take claims rows without a lock: it works out a span from the packed counts it has read and
 * publishes both counts with one compare-and-swap.
 */
#include "chart/detail/RowSharing.h"

#include <algorithm>

namespace ratiowise::chart_detail {

RowSpan SharedStrip::Take(std::int64_t first, std::int64_t rows, bool fromTop, std::int64_t share,
                          std::int64_t least) {
    std::uint64_t seen = taken_.load();
    for (;;) {
        const std::int64_t top = Top(seen);
        const std::int64_t bottom = Bottom(seen);
        const std::int64_t remaining = rows - top - bottom;
        if (remaining <= 0) {
            return {first, first};
        }
        // With share 4 and least 8, 100 rows left give 25, 20 give 8, and 5 give just those 5.
        const std::int64_t count =
            std::min(remaining, std::max(least, remaining / std::max<std::int64_t>(1, share)));
        // The two counts never add up to more than the strip, fewer than 2^31 rows.
        const std::uint64_t counted =
            seen + static_cast<std::uint64_t>(count) * (fromTop ? 1 : BottomOne);
        // A failed exchange loads the current counts into seen, so the next round works out its
        // span afresh.
        if (taken_.compare_exchange_weak(seen, counted)) {
            return fromTop ? RowSpan{first + top, first + top + count}
                           : RowSpan{first + rows - bottom - count, first + rows - bottom};
        }
    }
}

// Five threads make three strips, the last with one thread. strips_ is sized from stripCount_,
// which must stay declared before it.
RowSharing::RowSharing(std::int64_t rasterHeight, std::int64_t threads)
    : rasterHeight_(rasterHeight), threads_(threads), stripCount_((threads + 1) / 2),
      strips_(static_cast<std::size_t>(stripCount_)) {}

} // namespace ratiowise::chart_detail
