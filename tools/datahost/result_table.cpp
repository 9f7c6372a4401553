/*
 * Turns the slots of an indicator call into text, either as an aligned table or as CSV. Both forms
 * take their rows from one shared builder, so they agree on the columns and differ only in
 * separators, padding and the text for an untouched slot.
 */
#include "tools/datahost/result_table.h"

#include "tools/common/civil_date.h"
#include "daystat/civil_days.h"
#include "tools/common/number_text.h"

#include <algorithm>

namespace datahost {

bool untouched(std::uint32_t slot) { return slot == hostkit::kUntouched; }

std::string barDate(const hostkit::Bar& bar) { return toolcommon::formatIsoDate(data::barDayNumber(bar.time)); }

namespace {

// The cells of each row, header first.
std::vector<std::vector<std::string>> cells(const BarFile& file, const std::vector<std::uint32_t>& slots,
                                            const std::vector<std::size_t>& shown, const std::string& untouchedText) {
    std::vector<std::string> header = {"bar", "date"};
    if (file.timeInSeconds) header.push_back("time");
    for (int w : file.words) header.push_back("word" + std::to_string(w));
    header.push_back("result");
    std::vector<std::vector<std::string>> rows = {header};
    // Each i indexes both file.bars and slots, so slots needs an entry for every bar shown. It is
    // 0-based and printed one higher: 0 appears as bar 1.
    for (const std::size_t i : shown) {
        const hostkit::Bar& bar = file.bars[i];
        std::vector<std::string> row = {std::to_string(i + 1), barDate(bar)};
        if (file.timeInSeconds) row.push_back(std::to_string(bar.time));
        for (int w : file.words) row.push_back(toolcommon::formatFloat32(barWord(bar, w)));
        row.push_back(untouched(slots[i]) ? untouchedText : toolcommon::formatFloat32(slots[i]));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::string resultTable(const BarFile& file, const std::vector<std::uint32_t>& slots, const std::vector<std::size_t>& shown) {
    const auto rows = cells(file, slots, shown, "-");
    // The header row is always there, so rows[0] is valid even when no bar is shown, and its
    // length fits every row because the same conditions add the cells.
    std::vector<std::size_t> width(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The bar number right-aligned, everything else left-aligned.
            const std::string pad(width[c] - row[c].size(), ' ');
            // With a width of 3 from the header, bar 7 becomes two spaces and 7. The last cell is
            // not padded, which would only add blanks at the line's end.
            line += c == 0 ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
            if (c + 1 < row.size()) line += "  ";
        }
        out += line + "\n";
    }
    return out;
}

std::string resultCsv(const BarFile& file, const std::vector<std::uint32_t>& slots, const std::vector<std::size_t>& shown) {
    std::string out;
    for (const auto& row : cells(file, slots, shown, "")) {
        for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + row[c];
        out += "\n";
    }
    return out;
}

}  // namespace datahost
