// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "alloccount.h"

#include <cerrno>
#include <cstddef>
#include <new>

// Linked into a benchmark binary, these definitions take the place of the
// C library's allocator entry points and of the global operator new for the
// whole process, Kavri and Qt included (glibc only: they forward to its
// __libc_* functions). Counting is thread-local; the counter lives in the
// executable's static TLS block, so reading it never allocates.

extern "C" {
// Counts heap requests by standing in front of glibc: the allocation functions below add one to
// the calling thread's counter and hand the request on, while free and the delete forms hand on
// without counting. The throwing new forms go through two helpers; the nothrow forms and the C
// functions count for themselves. The counter only rises, so a measurement is the difference
// between two allocationCount readings taken on one thread.
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);
}

namespace {

// Each thread starts at zero and touches its own copy, so the increments need no atomics or locks.
thread_local std::uint64_t allocations = 0;

// Calls __libc_malloc rather than malloc, since the malloc below would count the same request a
// second time. A failed request is counted too, as the increment comes first.
void *newBlock(std::size_t size)
{
    ++allocations;
    // A successful operator new may not return null, even for zero bytes, so a size of 0 asks for
    // one byte.
    if (void *p = __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *newAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    if (void *p = __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace KavriBench {

std::uint64_t allocationCount()
{
    return allocations;
}

} // namespace KavriBench

extern "C" {

void *malloc(std::size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    ++allocations;
    return __libc_calloc(count, size);
}

void *realloc(void *p, std::size_t size)
{
    ++allocations;
    return __libc_realloc(p, size);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    ++allocations;
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    ++allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size)
{
    ++allocations;
    void *p = __libc_memalign(alignment, size);
    // The result is an error code, not errno, and *out is left as it was on failure.
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void *p)
{
    __libc_free(p);
}

} // extern "C"

void *operator new(std::size_t size) { return newBlock(size); }
void *operator new[](std::size_t size) { return newBlock(size); }
// Does not go through newBlock, whose bad_alloc would end the program at this noexcept; a failure
// comes back as null.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    ++allocations;
    return __libc_malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    ++allocations;
    return __libc_malloc(size ? size : 1);
}
void *operator new(std::size_t size, std::align_val_t a) { return newAligned(size, a); }
void *operator new[](std::size_t size, std::align_val_t a) { return newAligned(size, a); }
void *operator new(std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    ++allocations;
    return __libc_memalign(static_cast<std::size_t>(a), size ? size : 1);
}
void *operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    ++allocations;
    return __libc_memalign(static_cast<std::size_t>(a), size ? size : 1);
}

// The size, alignment and nothrow arguments of the forms below are dropped: glibc's free needs
// only the pointer, whether the block came from __libc_malloc or __libc_memalign.
void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete[](void *p) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete(void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { __libc_free(p); }
