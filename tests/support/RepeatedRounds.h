// The same work done round after round, measured for what it leaves behind: heap in use, threads, open files.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "ProcessProbes.h"

struct TResourceUse {
    size_t Heap;
    size_t Threads;
    size_t Files;
};

inline TResourceUse ResourceUseNow() { return {HeapInUse(), ThreadCount(), OpenFileCount()}; }

// Heap that may come and go between two measurements without a leak (allocator and toolkit bookkeeping, under
// 1 KiB here); a leak of 80 bytes a round passes it over 100 rounds, one leaked ring (10 buffers of 9600 bytes) by far.
inline constexpr size_t RoundsHeapSlack = 8 * 1024;  // bytes

// Two rounds first, to fill whatever the first runs cache; then Rounds more leave the heap (within the slack), the
// threads and the open files as they were. Measure gives the use at a moment (a cache that is no leak emptied).
inline void ExpectRoundsLeaveNothing(const std::function<void()>& Round, int Rounds,
                                     const std::function<TResourceUse()>& Measure = ResourceUseNow)
{
    ASSERT_NO_FATAL_FAILURE(Round());
    ASSERT_NO_FATAL_FAILURE(Round());
    const TResourceUse Before = Measure();
    for (int Run = 0; Run < Rounds; ++Run)
        ASSERT_NO_FATAL_FAILURE(Round());
    const TResourceUse After = Measure();
    EXPECT_LE(After.Heap, Before.Heap + RoundsHeapSlack);
    EXPECT_EQ(After.Threads, Before.Threads);
    EXPECT_EQ(After.Files, Before.Files);
}
