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
};

std::string svgChart(const std::string& title, const std::vector<ChartPoint>& points);

}  // namespace datahost
