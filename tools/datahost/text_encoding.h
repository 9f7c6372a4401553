// The texts datahost hands the DLL: UTF-8 as the user types and saves it,
// checked and decoded here, with the place of whatever cannot go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

struct Utf8Text {
    std::vector<char32_t> chars;
    std::vector<std::size_t> offsets;  // where each character starts, in bytes
    std::optional<std::size_t> badByte;  // the offset of the first byte that is no UTF-8
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
Utf8Text decodeUtf8(const std::string& bytes);

// Valid UTF-8 holding a byte above 0x7F: a text saved as UTF-8, not in a
// code page (whose double-byte text is rarely valid UTF-8).
bool isUtf8Text(const std::string& bytes);

std::string utf8Char(char32_t c);
// "\"万\" (U+4E07)"; a control character by its number alone.
std::string charShown(char32_t c);

// Why the host could not pass this code (given as UTF-8), naming the first
// character it could not and its place as typed; nothing for a code it can.
std::optional<std::string> codeProblem(const std::string& code);

}  // namespace datahost
