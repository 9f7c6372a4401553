#include "tools/system/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace toolsystem {

std::optional<std::string> utf8FromGbk(const std::string& bytes) {
    // CP936 as Windows has it: GBK and the euro sign at 0x80.
    const iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = bytes, out(bytes.size() * 3 / 2 + 4, '\0');
    char* from = &in[0];
    char* to = &out[0];
    std::size_t left = in.size(), room = out.size();
    const std::size_t done = iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    // Every GBK character is 1 or 2 bytes and at most 3 in UTF-8: the room suffices.
    if (done == static_cast<std::size_t>(-1) || left != 0) return std::nullopt;
    out.resize(out.size() - room);
    return out;
}

}  // namespace toolsystem
