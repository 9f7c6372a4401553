// File bytes shared between the statistics cache and the calls that use them:
// one block, counted references, freed by whoever lets go last. Bytes are
// never changed once the block is shared.
#pragma once

#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace data::platform {

class SharedBytes {
public:
    constexpr SharedBytes() = default;
    // A block for at most capacity bytes, of size capacity, for its maker to
    // fill before sharing it; empty when memory runs out.
    static SharedBytes allocate(std::size_t capacity) noexcept;
    // spare itself, of size size, when no one else holds it and it has room
    // for size bytes (its old bytes left as they are, to be overwritten);
    // else a new block as allocate gives. Reading a file into the block the
    // cache let go of spares the heap a fresh block, whose pages the system
    // would zero-fill first.
    static SharedBytes reuseOrAllocate(SharedBytes spare, std::size_t size) noexcept {
        if (spare.block_ && spare.block_->refs.load(std::memory_order_acquire) == 1 && spare.block_->capacity >= size) {
            spare.block_->size = size;
            return spare;
        }
        spare.letGo();
        return allocate(size);
    }

    SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedBytes(SharedBytes&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedBytes& operator=(SharedBytes other) noexcept {
        Block* old = block_;
        block_ = other.block_;
        other.block_ = old;
        return *this;
    }
    ~SharedBytes() { letGo(); }

    const std::uint8_t* data() const { return block_ ? bytesOf(block_) : nullptr; }
    std::size_t size() const { return block_ ? block_->size : 0; }
    std::size_t capacity() const { return block_ ? block_->capacity : 0; }
    bool empty() const { return size() == 0; }
    bool sameBlock(const SharedBytes& other) const { return block_ == other.block_; }
    // Whether this is the block's only holder.
    bool unique() const { return block_ && block_->refs.load(std::memory_order_acquire) == 1; }

    // For the maker only, before the block is shared.
    std::uint8_t* writableData() { return block_ ? bytesOf(block_) : nullptr; }
    // Keeps the first size bytes (size at most the current size).
    void shrinkTo(std::size_t size) {
        if (block_ && size < block_->size) block_->size = size;
    }

private:
    struct Block {
        std::atomic<std::uint32_t> refs;
        std::size_t size;
        std::size_t capacity;
    };
    static std::uint8_t* bytesOf(Block* b) { return reinterpret_cast<std::uint8_t*>(b + 1); }
    void letGo() noexcept {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            block_->~Block();
            deallocate(block_);
        }
        block_ = nullptr;
    }
    Block* block_ = nullptr;
};

}  // namespace data::platform
