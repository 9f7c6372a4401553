// Which rows of a single call's output are shown: those whose day lies from
// `from` to `to` (both days included, either end open), then the last `last`
// of them. Only the output is cut: the call is given every bar, so a shown
// row holds the same value it has in the whole output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace datahost {

struct RowPick {
    std::optional<std::int64_t> from, to;  // DayNumbers
    std::optional<std::size_t> last;
    bool cuts() const { return from || to || last; }
};

// The indices of the rows shown, rising, of rows of those days (in the
// order the output has them, which need not be the days' order).
std::vector<std::size_t> shownRows(const std::vector<std::int64_t>& days, const RowPick& pick);

}  // namespace datahost
