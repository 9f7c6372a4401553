#include "svg_chart.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace datahost {

namespace {

constexpr double kWidth = 720, kHeight = 280;
constexpr double kLeft = 64, kRight = 44, kTop = 40, kBottom = 44;
constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;
constexpr std::size_t kDateLabels = 6;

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

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

std::string label(double x, double y, const char* anchor, const std::string& text) {
    return format("<text x=\"%.1f\" y=\"%.1f\"", x, y) + " text-anchor=\"" + anchor + "\">" + escaped(text) + "</text>\n";
}

}  // namespace

std::string svgChart(const ChartOptions& options, const std::vector<ChartPoint>& points) {
    const std::string& title = options.title;
    const std::size_t n = points.size();
    bool any = false;
    double low = 0, high = 0;
    for (const ChartPoint& p : points) {
        if (!p.value) continue;
        low = std::min(low, *p.value);
        high = std::max(high, *p.value);
        any = true;
    }
    if (high == low) high = low + 1;
    auto x = [&](std::size_t i) { return kLeft + (n < 2 ? kPlotWidth / 2 : kPlotWidth * static_cast<double>(i) / static_cast<double>(n - 1)); };
    auto y = [&](double v) { return kTop + kPlotHeight - (v - low) / (high - low) * kPlotHeight; };

    std::string svg = format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\"",
                             kWidth, kHeight, kWidth, kHeight) +
                      " font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + format("%.0f", kLeft) + "\" y=\"22\" font-size=\"14\">" + escaped(title) + "</text>\n";
    svg += format("<path d=\"M%.1f %.1fV%.1fH%.1f\" fill=\"none\" stroke=\"#888\"/>\n", kLeft, kTop, kTop + kPlotHeight,
                  kLeft + kPlotWidth);
    // The range always holds 0, the value of bars older than their record.
    std::vector<double> ticks = {low, (low + high) / 2, high};
    if (low < 0 && high > 0) ticks.push_back(0);
    for (double v : ticks) {
        svg += label(kLeft - 6, y(v) + 4, "end", format("%g", v));
        if (v != low) svg += format("<path d=\"M%.1f %.1fH%.1f\" stroke=\"#ddd\"/>\n", kLeft, y(v), kLeft + kPlotWidth);
    }
    // Dates under the first and the last bar and evenly between.
    const std::size_t labels = std::min(n, kDateLabels);
    for (std::size_t k = 0; k < labels; ++k) {
        const std::size_t i = labels < 2 ? 0 : (k * (n - 1) + (labels - 1) / 2) / (labels - 1);
        svg += label(x(i), kTop + kPlotHeight + 18, "middle", points[i].date);
    }

    // One polyline for each run of bars with values; the gaps stay empty.
    std::string run;
    std::size_t runLength = 0;
    auto endRun = [&] {
        if (runLength > 1) svg += "<polyline points=\"" + run + "\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\"/>\n";
        run.clear();
        runLength = 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!points[i].value) {
            endRun();
            continue;
        }
        run += format(runLength ? " %.1f,%.1f" : "%.1f,%.1f", x(i), y(*points[i].value));
        ++runLength;
    }
    endRun();
    for (std::size_t i = 0; i < n; ++i)
        if (points[i].value) svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"#1f77b4\"/>\n", x(i), y(*points[i].value));
    if (!any) svg += label(kLeft + kPlotWidth / 2, kTop + kPlotHeight / 2, "middle", "no values: the call wrote no slot");
    svg += "</svg>\n";
    return svg;
}

}  // namespace datahost
