// The text-between-markers rules written out step by step over NUL-terminated
// bytes, with none of the fast form's shortcuts: the reference the fuzzer
// holds the real operations to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace literal {

inline std::int64_t length(const char* t) {
    std::int64_t n = 0;
    while (t[n] != 0) ++n;
    return n;
}

inline unsigned char fold(unsigned char c) { return (c >= 0x41 && c <= 0x5A) ? static_cast<unsigned char>(c + 0x20) : c; }

// 1-based position of pattern in text from start, or -1.
inline std::int64_t findText(const char* text, const char* pattern, std::optional<std::int64_t> start) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const std::int64_t L = length(text);
    const std::int64_t P = length(pattern);
    std::int64_t b = 0;
    if (start && *start > 1) b = *start - 1;
    std::int64_t R = b < L ? L - b : 0;
    if (P == 0) return R > 0 ? 1 : -1;
    std::int64_t cursor = b;
    while (R >= P) {
        bool equal = true;
        for (std::int64_t k = 0; k < P; ++k)
            if (fold(t[cursor + k]) != fold(p[k])) equal = false;
        if (equal) return cursor + 1;
        if (t[cursor] >= 0x80) {
            if (t[cursor + 1] == 0) return -1;
            cursor += 2;
            R -= 2;
        } else {
            cursor += 1;
            R -= 1;
        }
    }
    return -1;
}

// The result of midText or textBetween: its form and, for a made text, its bytes.
struct Text {
    enum Form { Null, ConstantEmpty, Made } form;
    std::string bytes;
};

inline Text midText(const char* text, std::int64_t s, std::int64_t n) {
    const std::int64_t L = length(text);
    const std::int64_t o = s - 1;
    if (o < 0 || o >= L || n <= 0) return {Text::Null, {}};
    const std::int64_t m = o + n > L ? L - o : n;
    return {Text::Made, std::string(text + o, static_cast<std::size_t>(m))};
}

inline Text textBetween(const char* source, const char* beginMarker, const char* endMarker) {
    const std::int64_t p1 = findText(source, beginMarker, std::nullopt);
    if (p1 <= 0) return {Text::ConstantEmpty, {}};
    const std::int64_t s = p1 + length(beginMarker);
    const std::int64_t p2 = findText(source, endMarker, s);
    return midText(source, s, p2 - s);
}

}  // namespace literal
