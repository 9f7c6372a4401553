/*
 * Turns the raw bytes of a statistics file into an SVG with a panel for each field. The day of
 * each whole record is read first and shownRows picks records by those days. The indices it
 * returns then drive both the dates and every field's values, so that the two line up one to one.
 * The drawing itself is left to svgPanels, with the plot height from fieldPlotHeight.
 */
#include "tools/datahost/stat_chart.h"

#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"
#include "tools/common/stat_fields.h"
#include "tools/datahost/svg_chart.h"

#include <stdexcept>

namespace datahost {

namespace {

constexpr int kPlotHeight = 72;  // a panel's, unless the chart's height is given
// Told apart side by side, none too pale on white.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf"};

}  // namespace

int fieldPlotHeight(std::size_t fields, std::optional<int> height) {
    // With a given height the panels get lower as fields are added; without one the chart grows
    // instead.
    return height ? panelPlotHeight(fields, *height) : kPlotHeight;
}

std::string fieldsChart(const FieldsChart& chart, const std::vector<std::uint8_t>& file) {
    const data::ByteSpan bytes = data::spanOf(file);
    const auto records = static_cast<std::size_t>(toolcommon::recordLayout(file.size()).whole);
    std::vector<std::int64_t> days(records);
    for (std::size_t r = 0; r < records; ++r) days[r] = data::recordDay(bytes, r);
    const std::vector<std::size_t> shown = shownRows(days, chart.pick);
    if (shown.empty())
        throw std::runtime_error(records ? toolcommon::say("no record of the statistics file lies in the days asked for: the chart "
                                                           "would be empty")
                                         : toolcommon::say("the statistics file holds no whole record to draw"));
    std::vector<std::string> dates;
    for (std::size_t r : shown) dates.push_back(toolcommon::formatIsoDate(days[r]));
    std::vector<ChartSeries> series;
    for (std::size_t k = 0; k < chart.fields.size(); ++k) {
        // at() throws std::out_of_range for an index outside kValueFields.
        const toolcommon::NamedField& f = toolcommon::kValueFields.at(chart.fields[k]);
        ChartSeries s;
        s.name = f.name;
        // The colours start over after the eighth: the ninth field, k = 8, has the first one's.
        s.colour = kColours[k % std::size(kColours)];
        for (std::size_t r : shown) s.values.push_back(data::readField(data::recordBytes(bytes, r), f.field));
        series.push_back(std::move(s));
    }
    return svgPanels(chart.title, chart.width, fieldPlotHeight(series.size(), chart.height), dates, series);
}

}  // namespace datahost
