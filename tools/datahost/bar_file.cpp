/*
 * Turns a CSV table into bars of 32-bit words. The header is settled first: the caller's word
 * mappings join the aliases, and the column lookup gives each column an index into one list of
 * names. That index then decides how a cell is parsed and where its value goes. Bad input ends the
 * read with an error thrown through the table, so no partial result is returned.
 */
#include "tools/datahost/bar_file.h"

#include "daystat/civil_days.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/number_text.h"

#include <algorithm>
#include <cstdint>

namespace datahost {

namespace {

using toolcommon::joined;
using toolcommon::say;

// Words 2 to 6 lie in bar.words[0] to [4], while 7 and 8 have fields of their own. Word 1 must not
// be asked for here: it is the signed time, and n - 2 would be -1.
std::uint32_t* wordSlot(hostkit::Bar& bar, int n) {
    if (n == 7) return &bar.first;
    if (n == 8) return &bar.last;
    return &bar.words[n - 2];
}

}  // namespace

// Reads by the same layout as wordSlot, with the time as word 1. The cast keeps its bits, so a
// time of -1 comes back as 0xFFFFFFFF.
std::uint32_t barWord(const hostkit::Bar& bar, int n) {
    if (n == 1) return static_cast<std::uint32_t>(bar.time);
    if (n == 7) return bar.first;
    if (n == 8) return bar.last;
    return bar.words[n - 2];
}

BarFile readBarFile(const std::string& path, const std::map<int, std::string>& mapped, const toolcommon::ColumnAliases& given) {
    const toolcommon::CsvTable table = toolcommon::readCsv(path);
    // Column i of names is word i for i >= 2; 0 and 1 are the two ways to give the time.
    const std::vector<std::string> names = {"date", "time", "word2", "word3", "word4", "word5", "word6", "word7", "word8"};
    toolcommon::ColumnAliases aliases = given;
    for (const auto& m : mapped) {
        const int word = m.first;
        const std::string& name = m.second;  // a lambda takes no structured binding
        // Checked before the lookup so that the error can name the --word option and list the
        // columns there are.
        if (std::none_of(table.header().fields.begin(), table.header().fields.end(),
                         [&](const std::string& f) { return toolcommon::sameName(f, name); }))
            throw table.error(table.header().line,
                              say("no column \"%1\" for --word%2 (the columns are %3)", name, word, joined(table.header().fields)));
        // The word number indexes names unchecked, so it must be 2 to 8: word 7 with the name
        // "close" adds the alias "close" for "word7".
        aliases.push_back({name, names[static_cast<std::size_t>(word)]});
    }
    BarFile file;
    toolcommon::CsvColumns found = table.columns(names, aliases);
    table.requireAliases(found, aliases);
    file.ignored = std::move(found.ignored);
    // Only found.ignored was moved from, so found.of is still whole; found has to outlive this
    // reference.
    const std::vector<std::size_t>& columns = found.of;
    int timeColumns = 0;
    for (std::size_t c : columns) {
        // npos marks a column that matches none of the names.
        if (c == std::string::npos) continue;
        if (c < 2) {
            ++timeColumns;
            file.timeInSeconds = c == 1;
        } else {
            file.words.push_back(static_cast<int>(c));
        }
    }
    // Neither column gives 0 and both give 2; either way the bars' time would be undecided.
    if (timeColumns != 1)
        throw table.error(table.header().line,
                          say("name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)"));

    for (const toolcommon::CsvRow& row : table.rows) {
        hostkit::Bar bar;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Cells are matched to the header by position, so a row needs at least as many fields
            // as the header. A column left out is skipped before the test for empty text and may
            // be blank.
            const std::string& text = row.fields[i];
            if (columns[i] == std::string::npos) continue;
            if (text.empty()) throw table.emptyCell(row, i);
            if (columns[i] == 0) {
                // A bar's time is the moment it names: a date alone is its midnight.
                const auto date = toolcommon::parseDateTime(text);
                // For 2024-01-02 15:00 this is 19724 * 86400 + 54000 = 1704207600. The 0 for
                // unreadable text is never stored, as the next test throws.
                const std::int64_t time = date ? date->days * data::kSecondsPerDay + date->seconds : 0;
                // The sum is tested as well as the day, because signed 32-bit seconds end within a
                // day, at 2038-01-19 03:14:07.
                if (!date || date->days < data::kFirstBarDay || date->days > data::kLastBarDay || time > INT32_MAX)
                    throw table.error(row.line, say("date must be a day from %1 to %2 written as %3, not %4",
                                                    toolcommon::formatIsoDate(data::kFirstBarDay),
                                                    toolcommon::formatIsoDate(data::kLastBarDay), say(toolcommon::kDateForms),
                                                    toolcommon::quotedText(text)));
                bar.time = static_cast<std::int32_t>(time);
            } else if (columns[i] == 1) {
                const auto seconds = toolcommon::parseInt32(text);
                if (!seconds)
                    throw table.error(row.line, say("time must be whole seconds since 1970-01-01, from -2147483648 to "
                                                    "2147483647, not %1",
                                                    toolcommon::quotedText(text)));
                bar.time = *seconds;
            } else {
                // The word is kept as bits, not as a float: 1.5 and 0x3FC00000 store the same
                // value.
                const auto bits = toolcommon::parseFloat32Bits(text);
                if (!bits)
                    throw table.error(row.line, say("%1 must be a 32-bit float (such as 1.5, -2, 1e-7, nan, inf) or its bits "
                                                    "as 0x and 1 to 8 hex digits, not %2",
                                                    table.header().fields[i], toolcommon::quotedText(text)));
                *wordSlot(bar, static_cast<int>(columns[i])) = *bits;
            }
        }
        // Bars stay in the order of the rows; times are neither sorted nor compared with each
        // other here.
        file.bars.push_back(bar);
    }
    return file;
}

}  // namespace datahost
