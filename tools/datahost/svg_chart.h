// A small line chart of a result series under the bars' dates, as SVG. A bar
// without a value (a slot the call left untouched, or one not a finite
// number) is a gap in the line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datahost {

struct ChartPoint {
    std::string date;
    std::optional<double> value;
    std::optional<double> price;  // the bar word of the second panel
};

struct ChartOptions {
    std::string title;
    std::string priceLabel;  // the second panel's name; empty: no second panel
    int width = 720;
    int height = 280;  // of the result panel; the second one adds half of it
};

std::string svgChart(const ChartOptions& options, const std::vector<ChartPoint>& points);

}  // namespace datahost
