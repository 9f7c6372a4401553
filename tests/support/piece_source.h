// A source for the tools' CSV reader that hands text over in pieces of at
// most piece bytes, so that rows, quotes and line breaks fall across the
// reader's refills wherever the input puts them. text must outlive the reader.
#pragma once

#include "tools/common/csv_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport {

inline toolcommon::CsvReader::Source pieceSource(const std::string& text, std::size_t piece) {
    return [&text, piece, at = std::size_t{0}](std::uint8_t* buffer, std::size_t room) mutable {
        const std::size_t n = std::min({room, piece, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    };
}

}  // namespace testsupport
