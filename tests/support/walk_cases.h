// The walk's worked examples, shared by the native unit test (the walk with a
// marking extractor) and the Wine test (BIGORDER and ORDER through the real
// DLL). Days are DayNumbers; a bar lies at noon of its day unless times are
// given. Per bar, the outcome: a digit n pairs it with record n, 'z' gives it
// 0.0, '-' leaves it as the host passed it, 'E' pairs it with no bytes (a bar
// of day 0 past the end of the data).
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

struct WalkExample {
    std::vector<std::uint16_t> records;
    std::vector<std::int32_t> barDays;
    const char* outcomes;
    std::vector<std::int32_t> barTimes = {};  // in seconds, in place of barDays
};

inline const std::vector<WalkExample>& walkExamples() {
    static const std::vector<WalkExample> all = {
        {{10, 11, 13, 14}, {10, 11, 12, 13, 14}, "01z23"},
        {{10, 12, 13, 15}, {11, 12, 13, 14, 15}, "-12z3"},
        {{10, 12, 13, 15}, {12, 14, 15}, "1-3"},  // a pairing while skipping keeps the cursor
        {{10, 12, 16}, {12, 13, 14, 16}, "1-z2"},
        {{10, 15}, {10, 11, 12, 15}, "0zz1"},
        {{20, 21}, {5, 6, 20}, "zz0"},
        {{10, 11}, {10, 11, 12, 13}, "01--"},  // past the last record
        {{10, 10, 10, 12}, {12}, "-"},         // two steps, both on day 10
        {{10, 11}, {10, 10}, "0z"},
        {{12, 10, 11}, {10, 11, 12}, "zz0"},
        {{10}, {}, ""},
        {{5}, {5, 7, 0, -3, 0}, "0-EzE"},  // past the end every record is of day 0
        {{0, 0}, {0, 0, 0, 3}, "01E-"},
        {{0, 1}, {-1, 0, 1}, "z01"},
        {{3, 5}, {4, 5}, "-1"},
        // Day numbers truncate toward zero: -86400 s is day -1, -1 s and 86399 s day 0.
        {{0, 1}, {}, "z0zz1", {-86400, -1, 0, 86399, 86400}},
        {{5}, {}, "0Ez", {5 * 86400, 0, -86400}},
    };
    return all;
}

// The bars' times: barTimes where given, else noon of each day.
inline std::vector<std::int32_t> timesOf(const WalkExample& e) {
    if (!e.barTimes.empty()) return e.barTimes;
    std::vector<std::int32_t> times;
    for (std::int32_t d : e.barDays) times.push_back(d * 86400 + (d < 0 ? -43200 : 43200));
    return times;
}

}  // namespace testsupport
