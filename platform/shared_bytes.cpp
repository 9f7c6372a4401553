/*
 * Puts a block's reference count, sizes and bytes into one allocation.
 */
#include "platform/shared_bytes.h"

#include <new>

namespace data::platform {

SharedBytes SharedBytes::allocate(std::size_t capacity) noexcept {
    SharedBytes bytes;
    if (capacity > static_cast<std::size_t>(-1) - sizeof(Block)) return bytes;
    void* p = platform::allocate(sizeof(Block) + capacity);
    if (!p) return bytes;
    // The count starts at 1, the maker's own reference.
    bytes.block_ = ::new (p) Block{{1}, capacity, capacity};
    return bytes;
}

}  // namespace data::platform
