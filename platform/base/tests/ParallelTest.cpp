/*
 * Tests that ParallelFor gives each item index to the callback exactly once. It counts visits in
 * atomic counters and records every range with the thread that ran it under a mutex. It then
 * checks the number of ranges, their lengths and which thread ran them for each case.
 */
#include "platform/base/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Every item is worked on once, in ranges no shorter than asked, one per core at most; a count
// too small to share stays on the calling thread.
TEST(ParallelFor, WorksOnEveryItemOnceInRangesOfTheLeastLengthAtMostOnePerCore) {
    // hardware_concurrency may report 0, so the floor of 1 keeps the range limit meaningful.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        size_t count, minPerPart;
    } cases[] = {{0, 4}, {1, 4}, {7, 4}, {8, 4}, {9, 4}, {1001, 4}, {100, 10}, {100000, 4096}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, at least " << c.minPerPart);
        std::vector<std::atomic<int>> hits(c.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> ranges;
        std::vector<std::thread::id> threads;
        ParallelFor(c.count, c.minPerPart, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                ++hits[i];
            std::lock_guard<std::mutex> lock(mutex);
            ranges.emplace_back(begin, end);
            threads.push_back(std::this_thread::get_id());
        });
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(1, hits[i].load()) << "item " << i;
        EXPECT_LE(ranges.size(), cores);
        // A minimum of 0 counts as 1 here. For example, 7 items with a minimum of 4 cannot form
        // two ranges of 4 (7 < 8), so at most one range may run, on the caller.
        if (c.count < 2 * std::max<size_t>(1, c.minPerPart)) {
            EXPECT_LE(ranges.size(), 1u);
            for (const std::thread::id& id : threads)
                EXPECT_EQ(std::this_thread::get_id(), id);
            continue;
        }
        for (const auto& r : ranges)
            EXPECT_GE(r.second - r.first, c.minPerPart);
        // With one core, a single range is all that the check at the top of the loop allows.
        if (cores > 1) {
            EXPECT_GT(ranges.size(), 1u);
        }
    }
}

} // namespace
