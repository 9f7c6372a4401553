/*
 * Turns GBK bytes into UTF-16 with the system's conversion and that into UTF-8, giving nothing
 * when the bytes are refused.
 */
#include "tools/system/gbk_text.h"

#include "tools/common/win_unicode.h"

#include <windows.h>

namespace toolsystem {

std::optional<std::string> utf8FromGbk(const std::string& bytes) {
    // MultiByteToWideChar fails on a size of 0, which would make empty text look invalid.
    if (bytes.empty()) return bytes;
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), size, &wide[0], n) != n) return std::nullopt;
    return toolcommon::utf8Of(wide.c_str());
}

}  // namespace toolsystem
