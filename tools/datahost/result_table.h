// The outcome of an indicator call, one row a bar: the bar's number, its day
// as the plug-in counts it, its time when the bar file gave seconds, the
// words the bar file named, and the result slot. A slot the call left as the
// host passed it (still hostkit::kUntouched) is shown as "-" in the table and
// as an empty field in CSV, never as a number.
#pragma once

#include "tools/datahost/bar_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datahost {

bool untouched(std::uint32_t slot);
// The bar's DayNumber (its time divided by 86400, toward zero) as YYYY-MM-DD.
std::string barDate(const hostkit::Bar& bar);

// The rows of the bars numbered in rows (0-based, rising), each under its own
// bar number.
std::string resultTable(const BarFile& file, const std::vector<std::uint32_t>& slots, const std::vector<std::size_t>& rows);
std::string resultCsv(const BarFile& file, const std::vector<std::uint32_t>& slots, const std::vector<std::size_t>& rows);

}  // namespace datahost
