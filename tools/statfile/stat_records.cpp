/*
 * Turns CSV rows into the bytes of a statistics file and such bytes back into CSV. RecordRows
 * matches the CSV's columns to the known ones once; start then gives the file its header, and add
 * appends one record for each row, in the order the rows come. statFileFromCsv runs these over a
 * whole CSV. statFileCsv goes the other way and adds the columns unread, length and header only
 * where the bytes need them, so that a header or a last record cut short survives the trip.
 */
#include "tools/statfile/stat_records.h"

#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/number_text.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>
#include <string>

namespace statfile {

namespace {

using data::kMaxStatRecords;
using toolcommon::kValueFields;
using toolcommon::NamedField;
using toolcommon::quotedText;
using toolcommon::say;
using toolcommon::sayCount;
// The last 8 bytes of the 28-byte record, carried as hex because no value field covers them.
constexpr std::size_t kUnreadOffset = 20, kUnreadSize = 8;
constexpr std::size_t kRecord = data::kStatRecordSize, kHeader = data::kStatHeaderSize;

// Columns after the value fields.
enum Extra : std::size_t { kUnread = 2 + 8, kLength, kHeaderColumn };

// The largest value that fits: 16777215 for a field of three bytes, 65535 otherwise.
std::uint32_t maxOf(data::StatField f) { return f.width == 3 ? 0xFFFFFFu : 0xFFFFu; }

// Low byte first: 0x012345 in three bytes is stored as 45 23 01. Higher bits would be dropped
// silently, so callers check the range beforehand.
void store(std::uint8_t* record, data::StatField f, std::uint32_t value) {
    for (int k = 0; k < f.width; ++k) record[f.offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Hex digits, two a byte, at most max bytes.
std::optional<std::vector<std::uint8_t>> parseHex(const std::string& text, std::size_t max) {
    // The check of the digits comes before stoul, which would accept a sign or a space and throw
    // on other text. Fewer bytes than max are allowed; a caller that needs an exact count tests
    // it.
    if (text.size() % 2 || text.size() > 2 * max || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

// High half first, so the byte 0xA5 gives "a5", which parseHex reads back. A count of 0 gives an
// empty string.
std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// The order is a contract: a name's place here is the column number add works with. 0 is date, 1
// is day, 2 to 9 are the value fields, and 10 to 12 must agree with the Extra enumeration, so a
// new value field moves all three.
std::vector<std::string> recordColumns() {
    std::vector<std::string> names = {"date", "day"};
    for (const NamedField& f : kValueFields) names.push_back(f.name);
    names.insert(names.end(), {"unread", "length", "header"});
    return names;
}

// found_.of holds, for each column of the CSV, the number of the known column it matched, or npos
// for one to pass over.
RecordRows::RecordRows(const toolcommon::CsvHead& csv, const std::optional<std::array<std::uint8_t, 6>>& header,
                       const toolcommon::ColumnAliases& aliases, const std::vector<std::size_t>& taken)
    : csv_(csv), found_(csv.columns(recordColumns(), aliases)), header_(header) {
    // taken lists positions in the CSV that are not to be read here. They are struck out before
    // the day columns are counted, so a struck-out date does not count as one.
    for (std::size_t c : taken) found_.of[c] = std::string::npos;
    const int headerLine = csv.header().line;
    std::size_t dayColumns = 0;
    // npos is the largest std::size_t, so columns passed over are never below 2.
    for (std::size_t c : found_.of) dayColumns += c < 2 ? 1 : 0;
    if (dayColumns != 1)
        throw csv.error(headerLine, say("name exactly one of the columns \"date\" (YYYY-MM-DD) and \"day\" (days since 1970-01-01)"));
    headerColumn_ = std::find(found_.of.begin(), found_.of.end(), kHeaderColumn) != found_.of.end();
    if (headerColumn_ && header) throw csv.error(headerLine, say("the header column and --header both give the header"));
}

// With a header column the bytes stay empty until the first row brings them, so a CSV with that
// column and no rows makes an empty file. Without one the file begins with the header given, or
// with six zero bytes.
MadeStatFile RecordRows::start() const {
    MadeStatFile made;
    made.ignored = found_.ignored;
    if (!headerColumn_) {
        const std::array<std::uint8_t, 6> given = header_.value_or(std::array<std::uint8_t, 6>{});
        made.bytes.assign(given.begin(), given.end());
    }
    return made;
}

// What is gathered lives in file and not in this object, so one RecordRows can fill several files
// in turn.
void RecordRows::add(MadeStatFile& file, const toolcommon::CsvRow& row) const {
    // A record cut short is known to be the last one only when no row follows it.
    if (file.cutRow) throw csv_.error(file.cutRow->first, say("only the last record can be cut short (length %1)", file.cutRow->second));
    if (file.lines.size() == kMaxStatRecords)
        throw csv_.error(row.line, say("more than %1 records, one for each day that the 16-bit day field can name: no "
                                       "statistics file holds more",
                                       kMaxStatRecords));
    // Starts as zeros, so the bytes of a column the CSV lacks are stored as 0.
    std::uint8_t record[kRecord] = {};
    std::size_t length = kRecord;
    for (std::size_t i = 0; i < found_.of.size(); ++i) {
        const std::string& text = row.fields[i];
        const std::size_t column = found_.of[i];
        // Comes before the test for an empty cell, so a column that is passed over may have empty
        // cells.
        if (column == std::string::npos) continue;
        if (text.empty()) throw csv_.emptyCell(row, i);
        if (column == kHeaderColumn) {
            const auto hex = parseHex(text, kHeader);
            if (!hex) throw csv_.error(row.line, say("header must be up to 12 hex digits, two a byte, not %1", quotedText(text)));
            // The first row sets the header and later ones must repeat it. By then bytes holds
            // records too, so only its first six bytes are compared, or fewer where the header
            // itself is cut short.
            if (file.lines.empty())
                file.bytes = *hex;
            else if (*hex != std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(file.bytes.size(), kHeader))))
                throw csv_.error(row.line, say("header differs from the first row's"));
            continue;
        }
        if (column == kUnread) {
            const auto hex = parseHex(text, kUnreadSize);
            // parseHex takes shorter text as well, so the full 8 bytes are asked for here.
            if (!hex || hex->size() != kUnreadSize)
                throw csv_.error(row.line, say("unread must be 16 hex digits, bytes 20 to 27 of the record, not %1", quotedText(text)));
            std::copy(hex->begin(), hex->end(), record + kUnreadOffset);
            continue;
        }
        if (column == kLength) {
            const auto n = toolcommon::parseUnsigned(text, kRecord);
            if (!n) throw csv_.error(row.line, say("length must be a number of bytes from 0 to 28, not %1", quotedText(text)));
            length = *n;
            continue;
        }
        std::uint32_t value;
        if (column == 0) {
            const auto date = toolcommon::parseDateTime(text);
            if (!date || date->days < 0 || date->days > data::kLastRecordDay)
                throw csv_.error(row.line, say("date must be a day from 1970-01-01 to %1 written as %2, not %3",
                                              toolcommon::formatIsoDate(data::kLastRecordDay), say(toolcommon::kDateForms),
                                              quotedText(text)));
            if (date->seconds != 0)
                throw csv_.error(row.line, say("date %1 has a time of day, but a record is a whole day's: give the day "
                                              "alone (%2), one row a day",
                                              quotedText(text), toolcommon::formatIsoDate(date->days)));
            // The range was checked above, so neither a negative day nor one too large for the day
            // field gets this far.
            value = static_cast<std::uint32_t>(date->days);
        } else if (column == 1) {
            const auto day = toolcommon::parseUnsigned(text, data::kLastRecordDay);
            if (!day)
                throw csv_.error(row.line, say("day must be a whole number from 0 to %1, not %2", data::kLastRecordDay,
                                              quotedText(text)));
            value = *day;
        } else {
            // The columns before and after the value fields have been dealt with, so 2 to 9 are
            // left and give indexes 0 to 7.
            const NamedField& f = kValueFields[column - 2];
            const auto v = toolcommon::parseUnsigned(text, maxOf(f.field));
            if (!v)
                throw csv_.error(row.line, say("%1 must be a whole number from 0 to %2, not %3", f.name, maxOf(f.field),
                                              quotedText(text)));
            value = *v;
        }
        // date and day end in the same field; the constructor saw to it that only one of them is
        // present.
        store(record, column < 2 ? data::field::day : kValueFields[column - 2].field, value);
    }
    // Records start at byte 6, so one put after a shorter header would be read from the wrong
    // place. This waits until the loop is over because header and length may stand in either
    // order.
    if (file.bytes.size() < kHeader && length != 0)
        throw csv_.error(row.line, say("a file whose header is cut short holds no record (length 0)"));
    // A length of 0 counts as cut too, so a row that only carries the header must be the last.
    // With length 10, the first 10 bytes of the record are appended and the rest of what the row
    // gave is dropped.
    if (length < kRecord) file.cutRow = std::make_pair(row.line, length);
    file.bytes.insert(file.bytes.end(), record, record + length);
    file.lines.push_back(row.line);
}

// rows goes up only after take returns, so the row that ran out of memory is not counted in the
// message. Other exceptions pass through unchanged.
void forEachRow(toolcommon::CsvRows& csv, const std::function<void(const toolcommon::CsvRow&)>& take) {
    std::size_t rows = 0;
    try {
        for (toolcommon::CsvRow row; csv.next(row); ++rows) take(row);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(sayCount(rows, "out of memory for the records of %2, %1 record read",
                                          "out of memory for the records of %2, %1 records read", csv.name()));
    }
}

MadeStatFile statFileFromCsv(toolcommon::CsvRows& csv, const std::optional<std::array<std::uint8_t, 6>>& header,
                             const toolcommon::ColumnAliases& aliases) {
    const RecordRows records(csv, header, aliases);
    MadeStatFile made = records.start();
    forEachRow(csv, [&](const toolcommon::CsvRow& row) { records.add(made, row); });
    return made;
}

std::string statFileCsv(const std::vector<std::uint8_t>& file) {
    const data::ByteSpan span = data::spanOf(file);
    const std::size_t headerSize = std::min(file.size(), kHeader);
    // A header cut short is not a zero header even if its bytes are all 0: it needs the header
    // column, or reading back would fill it up to six bytes.
    const bool zeroHeader = headerSize == kHeader && std::all_of(file.begin(), file.begin() + kHeader, [](std::uint8_t b) { return b == 0; });
    std::size_t records = 0;
    bool unread = false;
    bool cut = false;
    if (file.size() > kHeader) {
        // Rounds up so that a last part counts as a record: a file of 44 bytes has 38 after the
        // header, which makes 2 records, the second cut to 10 bytes.
        records = (file.size() - kHeader + kRecord - 1) / kRecord;
        cut = (file.size() - kHeader) % kRecord != 0;
        // The columns must be settled before the first line is written, so all records are looked
        // through here. One byte other than 0 in the unread part gives every row that column.
        for (std::size_t n = 0; n < records; ++n) {
            const data::ByteSpan r = data::recordBytes(span, n);
            for (std::size_t k = kUnreadOffset; k < r.size; ++k) unread = unread || r.data[k] != 0;
        }
    }
    // A file with no record but a header that is not 6 zero bytes needs a
    // row to carry the header, unless it is empty: a header column and no row.
    const bool emptyRow = records == 0 && !zeroHeader && !file.empty();
    const bool lengths = cut || emptyRow;
    std::string out = "date";
    for (const NamedField& f : kValueFields) out += std::string(",") + f.name;
    if (unread) out += ",unread";
    if (lengths) out += ",length";
    if (!zeroHeader) out += ",header";
    out += "\n";
    const std::string headerHex = hexOf(file.data(), headerSize);
    // Serves whole, cut and empty records alike. Where a record is cut, the length column tells
    // add how many of the row's bytes to keep.
    auto row = [&](data::ByteSpan r) {
        out += toolcommon::formatIsoDate(data::readField(r, data::field::day));
        for (const NamedField& f : kValueFields) out += "," + std::to_string(data::readField(r, f.field));
        if (unread) {
            // Filled up with zeros to 8 bytes, since add accepts nothing but 16 digits, even for a
            // cut record.
            std::uint8_t rest[kUnreadSize] = {};
            for (std::size_t k = kUnreadOffset; k < r.size; ++k) rest[k - kUnreadOffset] = r.data[k];
            out += "," + hexOf(rest, kUnreadSize);
        }
        if (lengths) out += "," + std::to_string(r.size);
        if (!zeroHeader) out += "," + headerHex;
        out += "\n";
    };
    for (std::size_t n = 0; n < records; ++n) row(data::recordBytes(span, n));
    // An empty record has length 0, so reading the row back restores the header and adds no
    // record.
    if (emptyRow) row(data::ByteSpan{});
    return out;
}

}  // namespace statfile
