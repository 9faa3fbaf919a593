// The thread pool the chart shares its work out in: every item runs exactly once, whatever
// the number of threads, when several threads run work at once and when an item runs work.
#include "TestFixtures.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "reference/LiteralChart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace ratiowise {
namespace {

using testing::DefaultTables;

// Runs `count` items that each count their own runs, and checks that each ran once: handed
// out in any order, or pinned to threads (more items than threads, and more than the 64 that
// can be pinned, included).
void ExpectEachItemOnce(Workers& workers, std::int64_t count, bool pinned) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    auto body = [&runs](std::int64_t item) { runs[static_cast<std::size_t>(item)]++; };
    if (pinned) {
        workers.RunPinned(count, body);
    } else {
        workers.Run(count, body);
    }
    for (std::int64_t i = 0; i < count; ++i) {
        ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i << " of " << count;
    }
}

TEST(Workers, RunsEveryItemExactlyOnce) {
    for (const int threads : {0, 1, 3}) {
        Workers workers(threads);
        for (const std::int64_t count : {0, 1, 2, 7, 64, 65, 1000}) {
            for (int again = 0; again < 20; ++again) {
                for (const bool pinned : {false, true}) {
                    ASSERT_NO_FATAL_FAILURE(ExpectEachItemOnce(workers, count, pinned))
                        << threads << " threads, pinned " << pinned;
                }
            }
        }
    }
}

TEST(Workers, RunFromInsideAnItemAndFromSeveralThreads) {
    RATIOWISE_SKIP_WITHOUT_THREADS();
    Workers workers(2);
    // Each item runs work of its own in the same pool, which is busy: it runs on the item's
    // thread.
    std::atomic<int> inner{0};
    auto outer = [&](std::int64_t) {
        auto count = [&inner](std::int64_t) { inner++; };
        workers.Run(5, count);
    };
    workers.Run(8, outer);
    EXPECT_EQ(inner.load(), 40);

    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                std::vector<std::atomic<int>> runs(50);
                auto body = [&runs](std::int64_t item) { runs[static_cast<std::size_t>(item)]++; };
                workers.Run(50, body);
                for (auto& r : runs) {
                    failures += r.load() == 1 ? 0 : 1;
                }
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// Two threads drawing charts at once, with the program's shared pool and with a pool of three
// threads (whose four threads share the rows as two pairs): each picture must be the
// literal one. A chart that finds the pool busy is drawn on its own thread alone, which must
// then take on every share of the work itself.
TEST_F(DefaultTables, ChartsDrawnAtOnceFromTwoThreadsAreExact) {
    RATIOWISE_SKIP_WITHOUT_THREADS();
    const TuningLimits defaults = limits;
    Raster expected(601, 233);
    reference::DrawChartLiteral(expected, 601, 233, defaults);
    Workers three(3);
    for (Workers* workers : {&Workers::Shared(), &three}) {
        std::atomic<int> differing{0};
        std::vector<std::thread> painters;
        for (int t = 0; t < 2; ++t) {
            painters.emplace_back([&] {
                Raster raster(601, 233);
                for (int round = 0; round < 30; ++round) {
                    DrawChart(raster, 601, 233, defaults, *workers);
                    if (std::memcmp(raster.Pixels(), expected.Pixels(), 601 * 233 * 4) != 0) {
                        differing++;
                    }
                }
            });
        }
        for (std::thread& painter : painters) {
            painter.join();
        }
        EXPECT_EQ(differing.load(), 0) << workers->Threads() << " threads";
    }
}

} // namespace
} // namespace ratiowise
