// ASCII case, as Windows folds file names and the tools fold option words;
// bytes above 0x7F (code-page or UTF-8 text) are left as they are.
#pragma once

#include <string>

namespace toolcommon {

std::string asciiUpper(std::string text);
std::string asciiLower(std::string text);
// Equal but for ASCII case: "sh" and "SH", "600000.dat" and "600000.DAT".
bool sameName(const std::string& a, const std::string& b);
bool endsWithName(const std::string& text, const std::string& suffix);

}  // namespace toolcommon
