// A statistics file's fields over its records, a panel each, as SVG: a whole
// instrument at a glance. The values are the file's own numbers, as statfile
// dump prints them; the dates are the records' days, in the file's order.
#pragma once

#include "tools/datahost/shown_rows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

struct FieldsChart {
    std::string title;
    std::vector<std::size_t> fields;  // into toolcommon::kValueFields, in the order drawn
    RowPick pick;                     // the records drawn, by their days
    int width = 720;
    std::optional<int> height;        // the whole chart's; else a set height a panel
};

// Whole records only; a runtime_error when no record is drawn.
std::string fieldsChart(const FieldsChart& chart, const std::vector<std::uint8_t>& file);

// The plot height of a panel for a chart of that many fields, as fieldsChart
// draws it.
int fieldPlotHeight(std::size_t fields, std::optional<int> height);

}  // namespace datahost
