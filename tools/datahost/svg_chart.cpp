#include "tools/datahost/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datahost {

namespace {

constexpr double kLeft = 64, kRight = 20, kTop = 36, kGap = 22, kBottom = 40;
// Panels named above them: room for the name under the title and between panels.
constexpr double kNamedTop = 48, kNamedGap = 30;
constexpr std::size_t kDateLabels = 6;
constexpr std::size_t kDotsUpTo = 40;  // bars; more get the line alone
constexpr int kTicks = 5;

// A single pass over the source, so the & of an entity just written is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// For numbers only: the result is cut at 255 characters, so text of unknown length is joined on
// outside. Each conversion in the pattern must take a double; spare arguments are ignored.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

std::string label(double x, double y, const char* anchor, const std::string& text, const char* extra = "") {
    return format("<text x=\"%.1f\" y=\"%.1f\"", x, y) + " text-anchor=\"" + anchor + "\"" + extra + ">" + escaped(text) +
           "</text>\n";
}

// One panel: a series drawn in the box from top to top + height.
struct Panel {
    double top, height;
    const ChartSeries& series;
};

std::string drawPanel(const Panel& p, double plotWidth, const std::vector<double>& xs) {
    std::string svg;
    bool any = false;
    double low = 0, high = 0;
    const auto& values = p.series.values;
    for (const auto& v : values) {
        if (!v) continue;
        low = any ? std::min(low, *v) : *v;
        high = any ? std::max(high, *v) : *v;
        any = true;
    }
    svg += format("<path d=\"M%.1f %.1fV%.1fH%.1f\" fill=\"none\" stroke=\"#888\"/>\n", kLeft, p.top, p.top + p.height,
                  kLeft + plotWidth);
    if (!p.series.name.empty()) svg += label(kLeft, p.top - 5, "start", p.series.name, " fill=\"#555\"");
    if (!any) {
        svg += label(kLeft + plotWidth / 2, p.top + p.height / 2, "middle", p.series.empty);
        return svg;
    }
    // A tick about every 28 pixels, so that the labels of a low panel keep apart.
    const int tickCount = std::clamp(static_cast<int>(p.height / 28), 2, kTicks);
    const std::vector<double> ticks = roundTicks(low, high, tickCount);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
    const double bottom = ticks.front(), span = ticks.back() - ticks.front();
    const double largest = std::max(std::fabs(ticks.front()), std::fabs(ticks.back()));
    auto y = [&](double v) { return p.top + p.height - (v - bottom) / span * p.height; };
    for (double t : ticks) {
        svg += label(kLeft - 6, y(t) + 4, "end", tickLabel(t, step, largest));
        if (t != bottom) svg += format("<path d=\"M%.1f %.1fH%.1f\" stroke=\"#e4e4e4\"/>\n", kLeft, y(t), kLeft + plotWidth);
    }

    // One polyline for each run of bars with values; the gaps stay empty. Of
    // the bars that share a pixel column only the lowest and the highest are
    // drawn, in their order: the same line, far fewer points.
    std::string run;
    std::size_t runLength = 0;
    auto endRun = [&] {
        if (runLength > 1) svg += std::string("<polyline points=\"") + run + "\" fill=\"none\" stroke=\"" + p.series.colour + "\" stroke-width=\"1.2\"/>\n";
        run.clear();
        runLength = 0;
    };
    auto add = [&](std::size_t i) {
        run += format(runLength ? " %.1f,%.1f" : "%.1f,%.1f", xs[i], y(*values[i]));
        ++runLength;
    };
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n;) {
        if (!values[i]) {
            endRun();
            ++i;
            continue;
        }
        // Bars i to j - 1: the run's bars in i's pixel column.
        std::size_t j = i, lowAt = i, highAt = i;
        while (j < n && values[j] && std::floor(xs[j]) == std::floor(xs[i])) {
            if (*values[j] < *values[lowAt]) lowAt = j;
            if (*values[j] > *values[highAt]) highAt = j;
            ++j;
        }
        add(std::min(lowAt, highAt));
        if (lowAt != highAt) add(std::max(lowAt, highAt));
        i = j;
    }
    endRun();
    if (n <= kDotsUpTo)
        for (std::size_t i = 0; i < n; ++i)
            if (values[i])
                svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\"", xs[i], y(*values[i])) + " fill=\"" + p.series.colour + "\"/>\n";
    return svg;
}

// The chart's frame: its title, the panels stacked under it, each plotHeights[k]
// high with kGap between them, and the dates under the last.
std::string stackedChart(const std::string& fullTitle, double width, const std::vector<double>& plotHeights,
                         const std::vector<std::string>& dates, const std::vector<ChartSeries>& series,
                         double firstTop = kTop, double gap = kGap) {
    const double plotWidth = width - kLeft - kRight;
    const std::size_t n = dates.size();
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i)
        xs[i] = kLeft + (n < 2 ? plotWidth / 2 : plotWidth * static_cast<double>(i) / static_cast<double>(n - 1));
    double height = firstTop + kBottom;
    for (std::size_t k = 0; k < series.size(); ++k) height += plotHeights[k] + (k ? gap : 0);

    std::string svg = format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\"",
                             width, height, width, height) +
                      " font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // About 7 pixels a character at this size: a longer title is cut, whole in a tooltip.
    const std::size_t fits = static_cast<std::size_t>(plotWidth / 7);
    std::string title = fullTitle;
    if (title.size() > fits) title = title.substr(0, fits - 3) + "...";
    svg += "<text x=\"" + format("%.0f", kLeft) + "\" y=\"22\" font-size=\"13\"><title>" + escaped(fullTitle) +
           "</title>" + escaped(title) + "</text>\n";
    double top = firstTop;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (k) top += gap;
        svg += drawPanel({top, plotHeights[k], series[k]}, plotWidth, xs);
        top += plotHeights[k];
    }
    // Dates under the first and the last bar and evenly between.
    const double dateLine = top + 18;
    const std::size_t labels = std::min(n, std::max<std::size_t>(2, std::min<std::size_t>(kDateLabels, static_cast<std::size_t>(plotWidth / 100))));
    // A date is about 62 pixels wide: one that would touch its neighbour is
    // left out (the first one is drawn from its bar on, the last one up to it).
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < labels; ++k) {
        const std::size_t i = labels < 2 ? 0 : (k * (n - 1) + (labels - 1) / 2) / (labels - 1);
        const bool end = k + 1 == labels && labels > 1;
        while (end && at.size() > 1 && xs[i] - xs[at.back()] < 100) at.pop_back();
        if (at.empty() || end || xs[i] - xs[at.back()] >= (at.size() == 1 ? 100 : 70)) at.push_back(i);
    }
    for (std::size_t k = 0; k < at.size(); ++k) {
        const char* anchor = k == 0 && at.size() > 1 ? "start" : k + 1 == at.size() && at.size() > 1 ? "end" : "middle";
        svg += label(xs[at[k]], dateLine, anchor, dates[at[k]]);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace

// The step is the range over count, rounded up to the next round number; the ticks then enclose
// the data. For 3 to 47 and count 5, rough is 8.8 and power 1. No multiple up to 5 reaches it, so
// the step is 10 and the ticks run from 0 to 50.
std::vector<double> roundTicks(double low, double high, int count) {
    if (high < low) std::swap(low, high);
    if (high == low) {
        // One value: a step around it.
        const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
        // Without the padding the range would be 0 and its logarithm below not finite. 50 becomes
        // 45 to 55, and 0 becomes -1 to 1.
        low -= pad;
        high += pad;
    }
    const double rough = (high - low) / count;
    const int exponent = static_cast<int>(std::floor(std::log10(rough)));
    const double power = std::pow(10, exponent);
    double multiple = 10;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= rough) {
            multiple = m;
            break;
        }
    const double step = multiple * power;
    // Tick k is k steps from 0, computed so that 0.2 * 76 comes out as 15.2:
    // a division by the power of ten where it is below 1.
    auto tick = [&](long long k) {
        return exponent < 0 ? static_cast<double>(k) * multiple / std::pow(10, -exponent) : static_cast<double>(k) * step;
    };
    std::vector<double> ticks;
    // The tolerance absorbs rounding noise: a quotient of 2.9999999999 starts at tick 3, where a
    // bare floor would add a needless tick at 2.
    long long k = static_cast<long long>(std::floor(low / step + 1e-9));
    do ticks.push_back(tick(k++));
    while (ticks.back() < high - step * 1e-9);
    if (ticks.size() < 2) ticks.push_back(ticks.back() + step);
    return ticks;
}

// The unit follows largest, not value, so the labels of one axis share it. With step 500000 and
// largest 2500000 the scaled step is 0.5, which takes one decimal: "0.5M", "1.0M".
std::string tickLabel(double value, double step, double largest) {
    struct Unit {
        double size;
        const char* suffix;
    };
    static const Unit kUnits[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}};
    Unit unit = kUnits[3];
    for (const Unit& u : kUnits)
        if (largest >= u.size) {
            unit = u;
            break;
        }
    // Enough decimals to tell the ticks apart, no more.
    const double scaledStep = step / unit.size;
    int decimals = 0;
    for (double scaled = scaledStep; decimals < 9 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled);
         scaled *= 10)
        ++decimals;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, value / unit.size, value == 0 ? "" : unit.suffix);
    return text;
}

std::string svgChart(const ChartOptions& options, const std::vector<ChartPoint>& points) {
    const double width = options.width, mainHeight = options.height;
    const bool pricePanel = !options.priceLabel.empty();
    const double mainPlot = mainHeight - kTop - (pricePanel ? kGap : kBottom);
    std::vector<ChartSeries> series(pricePanel ? 2 : 1);
    series[0].colour = "#1f77b4";
    series[0].empty = "no values: the call wrote no slot";
    if (pricePanel) {
        series[1].name = options.priceLabel;
        series[1].colour = "#7f7f7f";
    }
    std::vector<std::string> dates;
    for (const ChartPoint& p : points) {
        dates.push_back(p.date);
        series[0].values.push_back(p.value);
        if (pricePanel) series[1].values.push_back(p.price);
    }
    return stackedChart(options.title, width, {mainPlot, pricePanel ? mainHeight / 2 - kBottom : 0}, dates, series);
}

std::string svgPanels(const std::string& title, int width, int plotHeight, const std::vector<std::string>& dates,
                      const std::vector<ChartSeries>& series) {
    return stackedChart(title, width, std::vector<double>(series.size(), plotHeight), dates, series, kNamedTop, kNamedGap);
}

double panelsHeight(std::size_t panels, int plotHeight) {
    return kNamedTop + static_cast<double>(panels) * plotHeight + static_cast<double>(panels - 1) * kNamedGap + kBottom;
}

int panelPlotHeight(std::size_t panels, int height) {
    return static_cast<int>((height - kNamedTop - kBottom - static_cast<double>(panels - 1) * kNamedGap) / static_cast<double>(panels));
}

}  // namespace datahost
