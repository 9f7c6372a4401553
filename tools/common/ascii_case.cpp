/*
 * Folds and compares text by plain range checks on A to Z and a to z, so the result does not
 * depend on the C locale.
 */
#include "tools/common/ascii_case.h"

namespace toolcommon {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string asciiUpper(std::string text) {
    for (char& c : text) c = upper(c);
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text) c = lower(c);
    return text;
}

bool sameName(const std::string& a, const std::string& b) {
    // Besides settling unequal lengths early, this keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool endsWithName(const std::string& text, const std::string& suffix) {
    // The length check must come first, as the unsigned subtraction would wrap for a suffix longer
    // than text. An empty suffix matches everything.
    return text.size() >= suffix.size() && sameName(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace toolcommon
