// Text in GBK, the Chinese code page (936) in which a Chinese Windows saves
// text that is not Unicode, as UTF-8: through the system's own tables, iconv
// on Linux, the code page's on Windows.
#pragma once

#include <optional>
#include <string>

namespace toolsystem {

// The UTF-8 form of bytes, nothing when they are no GBK text (a byte that
// starts no character, or a lead byte without the byte it needs).
std::optional<std::string> utf8FromGbk(const std::string& bytes);

}  // namespace toolsystem
