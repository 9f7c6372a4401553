// Finding the text between two markers in code-page-936 text: markers match
// without regard to ASCII letter case, and never from the second byte of a
// double-byte character (lead byte 0x80 or above).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace data {

// The constant empty text: never allocated, never released.
extern const char kEmptyText[1];

// A text made by an operation: a new NUL-terminated text, or one of the two
// forms of the empty result, null or the constant empty text.
class TextPart {
public:
    static TextPart constantEmpty() { return TextPart(true); }
    static TextPart null() { return TextPart(false); }
    static TextPart copyOf(std::string_view bytes);

    const char* get() const { return constantEmpty_ ? kEmptyText : text_.get(); }
    bool ownsText() const { return text_ != nullptr; }

private:
    explicit TextPart(bool constantEmpty) : constantEmpty_(constantEmpty) {}
    std::unique_ptr<char[]> text_;
    bool constantEmpty_;
};

// The 1-based position of pattern in text from start (1 or less: from the
// beginning), or -1.
std::int64_t findText(std::string_view text, std::string_view pattern, std::optional<std::int64_t> start = {});

// count bytes of text from the 1-based position start, cut at the text's end;
// null for an empty result.
TextPart midText(std::string_view text, std::int64_t start, std::int64_t count);

// The part of source after the first begin marker and before the first end
// marker that follows it: the constant empty text when the begin marker is
// missing, null when nothing lies between it and an end marker or no end
// marker follows.
TextPart textBetween(std::string_view source, std::string_view beginMarker, std::string_view endMarker);

}  // namespace data
