// Statistics files made from a CSV of records, and the CSV that gives a file
// back byte for byte.
#pragma once

#include "tools/common/csv_table.h"
#include "tools/common/stat_fields.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace statfile {

// A record row: "date" (2024-01-02, 2024/1/2, 20240102, or that day's
// midnight after it: a record is a whole day's, so another time of day is
// refused) or "day" (the day number), and any of the value fields by name; a
// field not named is 0. Names match without regard to ASCII case, aliases
// give other names, and other columns are left out. Three more columns carry what
// no field does, so that any file can be written:
//   unread  bytes 20-27 of the record, which nothing reads, as 16 hex digits (else 0)
//   length  how many of the record's 28 bytes the file holds: less only in the
//           last row, 0 in a row that stands for no record at all
//   header  the file's header as hex, the same in every row: 12 digits, or
//           fewer for a file that ends inside it; with no row, the file is empty
// Without a header column the header is the one given, else 6 zero bytes.
// Reads the rows as they come, so that no more of the CSV is held than a
// line: the memory grows with the file made, at most kMaxStatRecords records.
struct MadeStatFile {
    std::vector<std::uint8_t> bytes;
    std::vector<int> lines;            // the line of the CSV that gave each record
    std::vector<std::string> ignored;  // the columns left out, as the header names them
    // The line and length of a record cut short: only the last row may give one.
    std::optional<std::pair<int, std::size_t>> cutRow;
};
MadeStatFile statFileFromCsv(toolcommon::CsvRows& csv, const std::optional<std::array<std::uint8_t, 6>>& header,
                             const toolcommon::ColumnAliases& aliases = {});

// statFileFromCsv a row at a time, for a CSV whose rows go into many files
// (update's market CSV, a file for each instrument): the header's columns
// judged once, each row then turned into a record of the file given.
class RecordRows {
public:
    // Throws, naming the header's line, where its columns give no file.
    // taken are columns the caller reads itself (update's code and index),
    // which give no field here.
    RecordRows(const toolcommon::CsvHead& csv, const std::optional<std::array<std::uint8_t, 6>>& header,
               const toolcommon::ColumnAliases& aliases, const std::vector<std::size_t>& taken = {});
    // A file of no record yet, with the columns left out and the aliases used.
    MadeStatFile start() const;
    // Adds the record of row to file; throws, naming the line, for a row that
    // file cannot take, or a field that gives no value.
    void add(MadeStatFile& file, const toolcommon::CsvRow& row) const;

private:
    const toolcommon::CsvHead& csv_;
    toolcommon::CsvColumns found_;
    bool headerColumn_;
    std::optional<std::array<std::uint8_t, 6>> header_;
};

// Gives take each row of csv in turn. Memory running out on the way is an
// error that names csv and the rows read.
void forEachRow(toolcommon::CsvRows& csv, const std::function<void(const toolcommon::CsvRow&)>& take);

// The columns statFileFromCsv reads, in the order it numbers them.
std::vector<std::string> recordColumns();

// The CSV of a file that statFileFromCsv turns back into the same bytes: a
// header line and one row a record, the extra columns only where the file
// needs them. For a file of at most kMaxStatFileSize bytes.
std::string statFileCsv(const std::vector<std::uint8_t>& file);

std::string hexOf(const std::uint8_t* bytes, std::size_t count);

}  // namespace statfile
