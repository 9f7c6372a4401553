// A NUL-terminated text the module owns, made with the module's own allocation.
#pragma once

#include "platform/memory.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace data::platform {

class Text {
public:
    constexpr Text() = default;
    Text(Text&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    Text& operator=(Text&& other) noexcept {
        Text old(std::move(*this));
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
        return *this;
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { deallocate(data_); }

    // The pieces one after the other; nothing when memory runs out.
    static std::optional<Text> join(std::initializer_list<std::string_view> pieces) noexcept;
    static std::optional<Text> copyOf(std::string_view text) noexcept { return join({text}); }

    const char* c_str() const { return data_ ? data_ : ""; }
    std::string_view view() const { return {c_str(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace data::platform
