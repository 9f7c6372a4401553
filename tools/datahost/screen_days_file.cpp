// The writing side of the days file, which the native pass builds in (it
// needs nothing of Windows or of the rest of datahost).
#include "tools/datahost/screen_days.h"

#include "daystat/day_stat_file.h"
#include "tools/common/stat_check.h"

namespace datahost {

namespace {

void appendLittle(std::string& out, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>(v >> (8 * k) & 0xFF);
}

}  // namespace

const char kDaysMagic[8] = {'D', 'H', 'D', 'A', 'Y', 'S', '1', '\n'};

void appendFileDays(std::string& out, const std::string& below, data::ByteSpan span) {
    const std::uint64_t records = toolcommon::recordLayout(span.size).count;
    appendLittle(out, below.size(), 4);
    out += below;
    appendLittle(out, span.size, 8);
    for (std::uint64_t n = 0; n < records; ++n) appendLittle(out, static_cast<std::uint32_t>(data::recordDay(span, n)), 2);
}

}  // namespace datahost
