// The whole-file read both sides of the seam share, around their own read call.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <new>
#include <stdexcept>

namespace data::platform {

// read(at, count) reads at most count bytes into at and gives how many came,
// 0 at the end of the file, or a negative number on an error.
template <class Read>
Bytes readToEnd(std::uint64_t expectedSize, Read&& read) {
    // A file found too large to hold is not read at all.
    if (expectedSize >= kMaxFileBytes) return Bytes();
    // One byte more than expected, so that a file of that size comes with one
    // read whose short count tells that the end has been reached.
    std::uint64_t first = expectedSize + 1;
    if (first < 4096) first = 4096;
    Bytes bytes;
    std::size_t got = 0;
    try {
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() >= kMaxFileBytes) return Bytes();  // too large to hold
                const std::uint64_t grown = bytes.empty() ? first : 2 * static_cast<std::uint64_t>(bytes.size());
                bytes.resize(static_cast<std::size_t>(grown < kMaxFileBytes ? grown : kMaxFileBytes));
            }
            const std::int64_t n = read(bytes.data() + got, bytes.size() - got);
            if (n < 0) return Bytes();
            got += static_cast<std::size_t>(n);
            if (got < bytes.size()) break;  // a short read: what arrived is the file
        }
    } catch (const std::bad_alloc&) {
        return Bytes();
    } catch (const std::length_error&) {
        return Bytes();
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace data::platform
