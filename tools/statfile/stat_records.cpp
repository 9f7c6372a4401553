#include "stat_records.h"

#include "civil_date.h"
#include "number_text.h"

#include <string>

namespace statfile {

const std::array<NamedField, 8> kValueFields = {{
    {"orderValue1", data::field::orderValue1},
    {"orderValue2", data::field::orderValue2},
    {"bigOrder11", data::field::bigOrder11},
    {"bigOrder12", data::field::bigOrder12},
    {"bigOrder13", data::field::bigOrder13},
    {"bigOrder21", data::field::bigOrder21},
    {"bigOrder22", data::field::bigOrder22},
    {"bigOrder23", data::field::bigOrder23},
}};

namespace {

constexpr std::uint32_t kLastDay = 65535;  // the day field is 16 bits wide

std::uint32_t maxOf(data::StatField f) { return f.width == 3 ? 0xFFFFFFu : 0xFFFFu; }

void store(std::uint8_t* record, data::StatField f, std::uint32_t value) {
    for (int k = 0; k < f.width; ++k) record[f.offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

std::vector<std::uint8_t> statFileFromCsv(const hostkit::CsvTable& table, const std::array<std::uint8_t, 6>& header) {
    // Column names: "date", "day", then the value fields.
    std::vector<std::string> names = {"date", "day"};
    for (const NamedField& f : kValueFields) names.push_back(f.name);
    const std::vector<std::size_t> columns = table.columnsOf(names);
    std::size_t dayColumns = 0;
    for (std::size_t c : columns) dayColumns += c < 2 ? 1 : 0;
    if (dayColumns != 1)
        throw table.error(table.header.line, "name exactly one of the columns \"date\" (YYYY-MM-DD) and \"day\" (days since 1970-01-01)");

    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (const hostkit::CsvRow& row : table.rows) {
        std::uint8_t record[data::kStatRecordSize] = {};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& text = row.fields[i];
            const std::size_t column = columns[i];
            std::uint32_t value;
            if (column == 0) {
                const auto days = hostkit::parseIsoDate(text);
                if (!days || *days < 0 || *days > kLastDay)
                    throw table.error(row.line, "date must be a day from 1970-01-01 to " + hostkit::formatIsoDate(kLastDay) +
                                                    " written YYYY-MM-DD, not \"" + text + "\"");
                value = static_cast<std::uint32_t>(*days);
            } else if (column == 1) {
                const auto day = hostkit::parseUnsigned(text, kLastDay);
                if (!day) throw table.error(row.line, "day must be a whole number from 0 to 65535, not \"" + text + "\"");
                value = *day;
            } else {
                const NamedField& f = kValueFields[column - 2];
                const auto v = hostkit::parseUnsigned(text, maxOf(f.field));
                if (!v)
                    throw table.error(row.line, std::string(f.name) + " must be a whole number from 0 to " +
                                                    std::to_string(maxOf(f.field)) + ", not \"" + text + "\"");
                value = *v;
            }
            store(record, column < 2 ? data::field::day : kValueFields[column - 2].field, value);
        }
        bytes.insert(bytes.end(), record, record + sizeof record);
    }
    return bytes;
}

}  // namespace statfile
