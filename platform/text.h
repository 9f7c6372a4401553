// A NUL-terminated text the module owns, made with the module's own allocation.
#pragma once

#include "platform/memory.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace data::platform {

// Texts up to kInline bytes live in the object itself, so that a call builds
// its paths and copies its instrument code in its own storage, with no heap
// allocation (and no contention on the heap's lock between threads); longer
// ones go to the heap.
class Text {
public:
    static constexpr std::size_t kInline = 272;

    constexpr Text() = default;
    Text(Text&& other) noexcept { take(other); }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            deallocate(heap());
            take(other);
        }
        return *this;
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { deallocate(heap()); }

    // The pieces one after the other; nothing when memory runs out.
    static std::optional<Text> join(std::initializer_list<std::string_view> pieces) noexcept;
    static std::optional<Text> copyOf(std::string_view text) noexcept { return join({text}); }

    const char* c_str() const { return data_ ? data_ : ""; }
    std::string_view view() const { return {c_str(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    char* heap() const { return data_ == inline_ ? nullptr : data_; }
    // Takes other's text and leaves other empty.
    void take(Text& other) noexcept {
        size_ = other.size_;
        if (other.data_ == other.inline_) {
            std::memcpy(inline_, other.inline_, other.size_ + 1);
            data_ = inline_;
        } else {
            data_ = other.data_;
        }
        other.data_ = nullptr;
        other.size_ = 0;
    }
    char* data_ = nullptr;  // inline_, a heap block, or null for the empty text
    std::size_t size_ = 0;
    char inline_[kInline] = {};
};

}  // namespace data::platform
