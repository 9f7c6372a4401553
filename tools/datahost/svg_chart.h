// Line charts as SVG: a result series under the bars' dates, with an
// optional second panel below it for one of the bars' own words (the price
// the indicator is read against); or any number of series stacked in panels
// of their own. A bar without a value (a slot the call left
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

// One panel's series: a value or a gap for each date.
struct ChartSeries {
    std::string name;  // above its panel; may be empty
    std::vector<std::optional<double>> values;
    const char* colour = "#1f77b4";
    const char* empty = "no values";  // said across a panel without any
};

// Panels of plotHeight pixels stacked under one title, each series in its own
// with an axis fitted to it, over the same dates, which are written under the
// last panel.
std::string svgPanels(const std::string& title, int width, int plotHeight, const std::vector<std::string>& dates,
                      const std::vector<ChartSeries>& series);
// The height of such a chart of `panels` panels, and the plot height that
// fills a chart of `height` pixels.
double panelsHeight(std::size_t panels, int plotHeight);
int panelPlotHeight(std::size_t panels, int height);

// Round-number ticks covering low to high: about count of them, 1, 2, 2.5 or 5
// times a power of ten apart.
std::vector<double> roundTicks(double low, double high, int count);
// A tick's label, in the units of the largest tick: "2.5M", "150k", "0.25".
std::string tickLabel(double value, double step, double largest);

}  // namespace datahost
