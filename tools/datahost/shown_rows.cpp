/*
 * Filters by day before it trims by count, so `last` counts only rows the day range let through; a
 * `last` of 0 leaves none.
 */
#include "tools/datahost/shown_rows.h"

namespace datahost {

std::vector<std::size_t> shownRows(const std::vector<std::int64_t>& days, const RowPick& pick) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < days.size(); ++i)
        if ((!pick.from || days[i] >= *pick.from) && (!pick.to || days[i] <= *pick.to)) rows.push_back(i);
    if (pick.last && rows.size() > *pick.last) rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(*pick.last));
    return rows;
}

}  // namespace datahost
