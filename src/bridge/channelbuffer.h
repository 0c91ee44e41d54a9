// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CHANNELBUFFER_H
#define KAVRI_CHANNELBUFFER_H

#include <cstddef>
#include <string>

namespace Kavri {

class KeptChannelBuffer;

// The bytes between a channel text and its JSON value. On the GUI thread it
// is one buffer kept across calls, so that a text of a megabyte does not ask
// the allocator for a fresh megabyte (a fresh mapping, with glibc) each time:
// up to KeptBytes stay for good; a larger buffer stays while texts keep
// coming and is given back once the bridge has been idle for IdleMs. Other
// threads, and a nested use, get a buffer of their own.
class ChannelBuffer
{
public:
    static constexpr std::size_t KeptBytes = 64 * 1024;
    static constexpr int IdleMs = 1000;

    ChannelBuffer();
    ~ChannelBuffer();
    ChannelBuffer(const ChannelBuffer &) = delete;
    ChannelBuffer &operator=(const ChannelBuffer &) = delete;

    // Its whole size is room to write in.
    std::string &bytes() { return *target; }
    // Hands its first `length` bytes over, buffer and all, instead of a copy
    // of them: a large text that outlives the call keeps the bytes it was
    // written into, and the buffer starts anew.
    std::string take(std::size_t length);

    // What the GUI thread's buffer holds on to now.
    static std::size_t keptBytes();

private:
    KeptChannelBuffer *kept = nullptr;
    std::string own;
    std::string *target = &own;
};

} // namespace Kavri

#endif // KAVRI_CHANNELBUFFER_H
