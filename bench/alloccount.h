// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BENCH_ALLOCCOUNT_H
#define KAVRI_BENCH_ALLOCCOUNT_H

#include <benchmark/benchmark.h>

#include <cstdint>

namespace KavriBench {

// Heap allocations made on the calling thread since the program started:
// every operator new, and every malloc, calloc, realloc and aligned
// allocation, since Qt's containers and strings allocate with malloc rather
// than new. Other threads (Qt's X connection reader, Chromium's) do not
// count, so a figure belongs to the code under the benchmark loop alone.
std::uint64_t allocationCount();

// Reports the allocations since `before` per iteration, as the counter "allocs".
inline void reportAllocations(benchmark::State &state, std::uint64_t before)
{
    state.counters["allocs"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

} // namespace KavriBench

#endif // KAVRI_BENCH_ALLOCCOUNT_H
