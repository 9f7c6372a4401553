// Bars for the stand-in host, read from a CSV file whose header names the
// columns:
//   date   the bar's day (2024-01-02, 2024/1/2, 20240102): its time is that
//          day's 00:00, or the time of day written after it (2024/1/2 15:00)
//   time   or the bar's time itself, seconds since 1970-01-01 (signed 32-bit)
//   word2 ... word8   the bar's other 32-bit words: word2 is bytes 4-7, and so
//          on to word7, bytes 24-27, the float FIRST scans, and word8, bytes
//          28-31. Each is a float (1.5, -2, 1e-7, nan, inf) or raw bits
//          (0x3FC00000); a word the header does not name is 0.
// Exactly one of date and time; the words in any order; names in any ASCII
// case. A word or the time can be taken from a column of another name (a
// downloaded file's "close" as word7); any other column is left out, and
// named in ignored.
#pragma once

#include "hostkit/record_builder.h"
#include "tools/common/csv_table.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datahost {

struct BarFile {
    bool timeInSeconds = false;  // a "time" column rather than "date"
    std::vector<int> words;      // the word numbers the header names, in its order
    std::vector<hostkit::Bar> bars;
    std::vector<std::string> ignored;  // the columns left out, as the header names them
};

// columns: word number (2 to 8) to the name of the column that holds it;
// aliases: other names, as --column gives them. path "-" is standard input.
BarFile readBarFile(const std::string& path, const std::map<int, std::string>& columns = {},
                    const toolcommon::ColumnAliases& aliases = {});

// Word n of a bar, n from 1 (the time) to 8.
std::uint32_t barWord(const hostkit::Bar& bar, int n);

}  // namespace datahost
