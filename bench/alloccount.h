#ifndef KAVRI_BENCH_ALLOCCOUNT_H
#define KAVRI_BENCH_ALLOCCOUNT_H

#include <cstdint>

namespace KavriBench {

// Heap allocations made on the calling thread since the program started:
// every operator new, and every malloc, calloc, realloc and aligned
// allocation, since Qt's containers and strings allocate with malloc rather
// than new. Other threads (Qt's X connection reader, Chromium's) do not
// count, so a figure belongs to the code under the benchmark loop alone.
std::uint64_t allocationCount();

} // namespace KavriBench

#endif // KAVRI_BENCH_ALLOCCOUNT_H
