// Finding the text between two markers in code-page-936 text: markers match
// without regard to ASCII letter case, and never from the second byte of a
// double-byte character (lead byte 0x80 or above).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace data {

// The constant empty text: never allocated, never released.
extern const char kEmptyText[1];

// The 1-based position of pattern in text from start (1 or less: from the
// beginning), or -1.
std::int64_t findText(std::string_view text, std::string_view pattern, std::optional<std::int64_t> start = {});

// count bytes of text from the 1-based position start, cut at the text's end,
// in place; empty for an empty result.
std::string_view midSpan(std::string_view text, std::int64_t start, std::int64_t count);

// Where the part of source after the first begin marker and before the first
// end marker that follows it lies: no begin marker (the result is the constant
// empty text), nothing between it and an end marker or no end marker after it
// (the result is null), or the part's bytes. The export keeps the part as the
// calling thread's result.
struct BetweenMarkers {
    enum Kind { NoBeginMarker, Nothing, Part } kind;
    std::string_view part;
};
BetweenMarkers textBetween(std::string_view source, std::string_view beginMarker, std::string_view endMarker);

}  // namespace data
