#include "tools/common/number_text.h"

#include "tools/common/ascii_case.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace toolcommon {

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

}  // namespace

// A start at or past the end is false, which is how "" and a lone "-" are refused by the parsers.
bool allDigits(const std::string& s, std::size_t from) {
    if (from >= s.size()) return false;
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool isDecimal(const std::string& s) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point will do, so "5." and ".5" pass while "." and "e5" stop
    // here.
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

std::optional<std::uint32_t> parseUnsigned(const std::string& text, std::uint32_t max) {
    // Ten digits are at most 9999999999, so strtoull can't overflow before the comparison with
    // max. Leading zeros count towards the length.
    if (!allDigits(text, 0) || text.size() > 10) return std::nullopt;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > max) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> parseInt32(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    // Eleven characters make room for "-2147483648"; eleven digits without a sign still fit long
    // long and are left to the range check.
    if (!allDigits(text, negative ? 1 : 0) || text.size() > 11) return std::nullopt;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> parseFloat32Bits(const std::string& text) {
    const std::string t = asciiLower(text);
    if (t.size() > 2 && t.compare(0, 2, "0x") == 0) {
        // Ten characters are "0x" and eight digits: "0x3F800000" gives the bits of 1.0.
        if (t.size() > 10 || t.find_first_not_of("0123456789abcdef", 2) != std::string::npos) return std::nullopt;
        return static_cast<std::uint32_t>(std::strtoul(t.c_str() + 2, nullptr, 16));
    }
    if (t == "nan") return 0x7FC00000u;
    if (t == "inf" || t == "+inf") return 0x7F800000u;
    if (t == "-inf") return 0xFF800000u;
    // This keeps out other spellings that strtof knows, such as "infinity" and hexadecimal floats.
    if (!isDecimal(t)) return std::nullopt;
    const float value = std::strtof(t.c_str(), nullptr);
    if (std::isinf(value)) return std::nullopt;
    return bitsOf(value);
}

std::string formatFloat32(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The fewest significant digits that read back as the same float, written
    // out in full unless the exponent is far from zero.
    // No fewer digits than the shortest text that reads back (std::to_chars
    // finds it), so the search starts there; under Wine each try is costly.
    char text[64];
    const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char* begin = text;
    const char* mantissaEnd = std::find(begin, static_cast<const char*>(shortest.ptr), 'e');
    int digits = static_cast<int>(std::count_if(begin, mantissaEnd, [](char c) { return c >= '0' && c <= '9'; }));
    for (; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        if (bitsOf(std::strtof(text, nullptr)) == bits) break;
    }
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    if (exponent >= -5 && exponent < 16)
        std::snprintf(text, sizeof text, "%.*f", digits - 1 - exponent > 0 ? digits - 1 - exponent : 0,
                      static_cast<double>(value));
    return text;
}

}  // namespace toolcommon
