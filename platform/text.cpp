/*
 * Joins pieces in two passes, first measuring, then copying.
 */
#include "platform/text.h"

#include <cstring>

namespace data::platform {

std::optional<Text> Text::join(std::initializer_list<std::string_view> pieces) noexcept {
    std::size_t size = 0;
    for (std::string_view p : pieces) {
        // Keeps size + 1, with the terminator, from wrapping around.
        if (p.size() > static_cast<std::size_t>(-1) - 1 - size) return std::nullopt;
        size += p.size();
    }
    Text text;
    if (size == 0) return text;
    // 271 bytes still fit inline with their NUL; 272 go to the heap.
    text.data_ = size < kInline ? text.inline_ : static_cast<char*>(allocate(size + 1));
    if (!text.data_) return std::nullopt;
    char* at = text.data_;
    for (std::string_view p : pieces) {
        if (!p.empty()) std::memcpy(at, p.data(), p.size());
        at += p.size();
    }
    *at = 0;
    text.size_ = size;
    return text;
}

}  // namespace data::platform
