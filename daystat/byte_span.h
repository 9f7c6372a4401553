#pragma once

#include "platform/shared_bytes.h"

#include <cstddef>
#include <cstdint>

namespace data {

// File bytes are never changed once read, so the cache and the calls that use
// them share one block.
using platform::SharedBytes;

// A read-only run of bytes that does not own them.
struct ByteSpan {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The bytes of anything that holds them in one run (shared file bytes, a buffer).
template <class Bytes>
ByteSpan spanOf(const Bytes& b) {
    return {b.data(), b.size()};
}

}  // namespace data
