/*
 * Cuts out the text between two markers without copying it. textBetween finds the begin marker,
 * searches for the end marker from the byte after it, and passes the distance to midSpan.
 * Positions are 1-based and -1 means not found, so a failed search reaches midSpan as a count
 * below 1 and comes out empty. The views point into the source, which must outlive them.
 */
#include "textutil/text_between.h"

namespace data {

const char kEmptyText[1] = {0};

namespace {

// Only the capitals A to Z fold, whatever the system's locale.
inline unsigned char foldAscii(unsigned char c) { return (c >= 0x41 && c <= 0x5A) ? c + 0x20 : c; }

bool equalFolded(const unsigned char* a, const unsigned char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

}  // namespace

// An empty pattern gives 1, whatever start is, if text remains there. With an empty end marker
// textBetween thus gets a count of 0 or less, hence Nothing.
std::int64_t findText(std::string_view text, std::string_view pattern, std::optional<std::int64_t> start) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t length = text.size();
    const std::size_t begin = (start && *start > 1) ? static_cast<std::size_t>(*start - 1) : 0;
    std::size_t remaining = begin < length ? length - begin : 0;
    if (pattern.empty()) return remaining > 0 ? 1 : -1;
    const unsigned char first = foldAscii(p[0]);
    std::size_t at = begin;
    while (remaining >= pattern.size()) {
        const unsigned char c = t[at];
        // The loop condition leaves at least pattern.size() bytes from here, so the comparison
        // stays inside text.
        if (foldAscii(c) == first && equalFolded(t + at + 1, p + 1, pattern.size() - 1))
            return static_cast<std::int64_t>(at) + 1;
        // Steps over both bytes of a double-byte character. Its second byte can equal an ASCII
        // letter or bracket, and stepping by one would let a marker match there.
        if (c >= 0x80) {
            if (at + 1 >= length) return -1;  // a lead byte with nothing after it
            at += 2;
            remaining -= 2;
        } else {
            at += 1;
            remaining -= 1;
        }
    }
    return -1;
}

std::string_view midSpan(std::string_view text, std::int64_t start, std::int64_t count) {
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    const std::int64_t offset = start - 1;
    if (offset < 0 || offset >= length || count <= 0) return {};
    // Compared by subtraction because offset + count could overflow. With 5 bytes, start 4 and
    // count 10, the offset is 3 and 2 bytes are taken.
    const std::int64_t taken = count > length - offset ? length - offset : count;
    return std::string_view(text.data() + offset, static_cast<std::size_t>(taken));
}

BetweenMarkers textBetween(std::string_view source, std::string_view beginMarker, std::string_view endMarker) {
    const std::int64_t p1 = findText(source, beginMarker);
    if (p1 <= 0) return {BetweenMarkers::NoBeginMarker, {}};
    // For "a[b]c" with "[" and "]", p1 is 2, s is 3 and p2 is 4, so one byte, "b", is taken.
    const std::int64_t s = p1 + static_cast<std::int64_t>(beginMarker.size());
    const std::int64_t p2 = findText(source, endMarker, s);
    const std::string_view part = midSpan(source, s, p2 - s);
    return {part.empty() ? BetweenMarkers::Nothing : BetweenMarkers::Part, part};
}

}  // namespace data
