// Numbers as the tools read and print them, strictly: the whole text must be
// the number, nothing before or after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace toolcommon {

// Decimal digits only, from the character at from to the end, and at least one.
bool allDigits(const std::string& text, std::size_t from = 0);
// A decimal number of any size: [+-] (digits [. digits] | . digits) [(e|E) [+-] digits],
// nothing before or after it.
bool isDecimal(const std::string& text);

// Decimal digits only, at most max.
std::optional<std::uint32_t> parseUnsigned(const std::string& text, std::uint32_t max);
// Decimal digits with an optional '-', within the signed 32-bit range.
std::optional<std::int32_t> parseInt32(const std::string& text);
// The bits of a 32-bit float: a decimal number (1.5, -2, 1e-7, .5), nan, inf
// or -inf, or the raw bits as 0x and 1 to 8 hex digits. A finite number
// beyond the float range is refused rather than turned into infinity.
std::optional<std::uint32_t> parseFloat32Bits(const std::string& text);
// The shortest decimal text that reads back as the same float; nan, inf, -inf.
std::string formatFloat32(std::uint32_t bits);

}  // namespace toolcommon
