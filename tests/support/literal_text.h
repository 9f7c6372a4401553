// The text-between-markers rules written out byte by byte, with no cleverness:
// the reference that the fast search is compared with. Depends on nothing but
// the standard library, so fuzzers and tests alike can use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

inline unsigned char foldCapital(unsigned char c) { return (c >= 0x41 && c <= 0x5A) ? c + 0x20 : c; }

// 1-based position of pattern in text, or -1. A match is tried only where a
// character begins; a byte of 0x80 or above begins a two-byte character.
inline std::int64_t findText(const std::string& text, const std::string& pattern,
                             std::optional<std::int64_t> start = std::nullopt) {
    const char* t = text.c_str();  // t[L] is the terminating NUL
    const std::int64_t L = static_cast<std::int64_t>(text.size());
    const std::int64_t P = static_cast<std::int64_t>(pattern.size());
    const std::int64_t b = (!start || *start <= 1) ? 0 : *start - 1;
    std::int64_t R = b < L ? L - b : 0;
    if (P == 0) return R > 0 ? 1 : -1;
    std::int64_t cursor = b;
    while (R >= P) {
        bool equal = true;
        for (std::int64_t j = 0; j < P; ++j) {
            const unsigned char x = static_cast<unsigned char>(t[cursor + j]);
            const unsigned char y = static_cast<unsigned char>(pattern[static_cast<std::size_t>(j)]);
            if (foldCapital(x) != foldCapital(y)) equal = false;
        }
        if (equal) return cursor + 1;
        if (static_cast<unsigned char>(t[cursor]) >= 0x80) {
            if (t[cursor + 1] == '\0') return -1;
            cursor += 2;
            R -= 2;
        } else {
            cursor += 1;
            R -= 1;
        }
    }
    return -1;
}

// count bytes from the 1-based position start, cut at the text's end; nothing
// stands for the null result.
inline std::optional<std::string> midText(const std::string& text, std::int64_t start, std::int64_t count) {
    const std::int64_t L = static_cast<std::int64_t>(text.size());
    const std::int64_t o = start - 1;
    if (o < 0 || o >= L || count <= 0) return std::nullopt;
    const std::int64_t m = count > L - o ? L - o : count;
    return text.substr(static_cast<std::size_t>(o), static_cast<std::size_t>(m));
}

struct Between {
    enum class Form { ConstantEmpty, Null, Text };
    Form form;
    std::string text;  // the bytes when form is Text
};

inline Between textBetween(const std::string& source, const std::string& beginMarker, const std::string& endMarker) {
    const std::int64_t p1 = findText(source, beginMarker);
    if (p1 <= 0) return {Between::Form::ConstantEmpty, std::string()};
    const std::int64_t s = p1 + static_cast<std::int64_t>(beginMarker.size());
    const std::int64_t p2 = findText(source, endMarker, s);
    const std::optional<std::string> part = midText(source, s, p2 - s);
    if (!part) return {Between::Form::Null, std::string()};
    return {Between::Form::Text, *part};
}

}  // namespace testsupport
