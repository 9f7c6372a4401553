// Finding the text between two markers in code-page-936 text: markers match
// without regard to ASCII letter case, and never from the second byte of a
// double-byte character (lead byte 0x80 or above).
#pragma once

#include "platform/memory.h"

#include <cstdint>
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
    // Nothing when memory runs out.
    static std::optional<TextPart> copyOf(std::string_view bytes);

    TextPart(TextPart&& other) noexcept : text_(other.text_), constantEmpty_(other.constantEmpty_) {
        other.text_ = nullptr;
    }
    TextPart& operator=(TextPart&& other) noexcept {
        char* old = text_;
        text_ = other.text_;
        constantEmpty_ = other.constantEmpty_;
        other.text_ = nullptr;
        platform::deallocate(old);
        return *this;
    }
    TextPart(const TextPart&) = delete;
    TextPart& operator=(const TextPart&) = delete;
    ~TextPart() { platform::deallocate(text_); }

    const char* get() const { return constantEmpty_ ? kEmptyText : text_; }
    bool ownsText() const { return text_ != nullptr; }
    // Hands the made text to the caller, who gives it back with
    // platform::deallocate; null for the two empty forms.
    char* release() {
        char* t = text_;
        text_ = nullptr;
        return t;
    }

private:
    explicit TextPart(bool constantEmpty) : constantEmpty_(constantEmpty) {}
    char* text_ = nullptr;
    bool constantEmpty_;
};

// The 1-based position of pattern in text from start (1 or less: from the
// beginning), or -1.
std::int64_t findText(std::string_view text, std::string_view pattern, std::optional<std::int64_t> start = {});

// count bytes of text from the 1-based position start, cut at the text's end:
// midSpan gives them in place (empty for an empty result), midText as a new
// text, null for an empty result, nothing when memory runs out.
std::string_view midSpan(std::string_view text, std::int64_t start, std::int64_t count);
std::optional<TextPart> midText(std::string_view text, std::int64_t start, std::int64_t count);

// Where textBetween's result lies in source: no begin marker (the constant
// empty text), nothing between the markers (null), or the part's bytes.
struct BetweenMarkers {
    enum Kind { NoBeginMarker, Nothing, Part } kind;
    std::string_view part;
};
BetweenMarkers findBetween(std::string_view source, std::string_view beginMarker, std::string_view endMarker);

// The part of source after the first begin marker and before the first end
// marker that follows it: the constant empty text when the begin marker is
// missing, null when nothing lies between it and an end marker or no end
// marker follows; nothing when memory runs out.
std::optional<TextPart> textBetween(std::string_view source, std::string_view beginMarker, std::string_view endMarker);

}  // namespace data
