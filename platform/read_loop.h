// The whole-file read both sides of the seam share, around their own read call.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace data::platform {

// read(at, count) reads at most count bytes into at and gives how many came,
// 0 at the end of the file, or a negative number on an error. Reads size bytes
// at most: one buffer of that size, filled until it is full or the file ends.
template <class Read>
SharedBytes readSized(std::uint64_t size, Read&& read) {
    if (size == 0 || size >= kMaxFileBytes) return SharedBytes();
    SharedBytes bytes = SharedBytes::allocate(static_cast<std::size_t>(size));
    if (bytes.empty()) return bytes;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::int64_t n = read(bytes.writableData() + got, bytes.size() - got);
        if (n < 0) return SharedBytes();
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.shrinkTo(got);
    return bytes;
}

}  // namespace data::platform
