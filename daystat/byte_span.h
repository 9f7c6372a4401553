#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace data {

using Bytes = std::vector<std::uint8_t>;
// File bytes are never changed once read, so the cache and the calls that use
// them share one copy.
using SharedBytes = std::shared_ptr<const Bytes>;

// A read-only run of bytes that does not own them.
struct ByteSpan {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

inline ByteSpan spanOf(const Bytes& b) { return {b.data(), b.size()}; }

}  // namespace data
