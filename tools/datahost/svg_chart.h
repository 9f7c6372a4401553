// A line chart of a result series under the bars' dates, as SVG, with an
// optional second panel below it for one of the bars' own words (the price
// the indicator is read against). A bar without a value (a slot the call left
// untouched, or one not a finite number) is a gap in the line. The axes are
// fitted to the data with round-number ticks and compact labels (2.5M, 150k);
// long series are drawn at one point pair per pixel column, so the file stays
// small, and dots mark the points only where there are few.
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

// Round-number ticks covering low to high: about count of them, 1, 2, 2.5 or 5
// times a power of ten apart.
std::vector<double> roundTicks(double low, double high, int count);
// A tick's label, in the units of the largest tick: "2.5M", "150k", "0.25".
std::string tickLabel(double value, double step, double largest);

}  // namespace datahost
