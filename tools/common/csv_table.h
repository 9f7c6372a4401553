// CSV as the tools read it: fields split at commas, blanks around a field
// dropped, and a field in double quotes as spreadsheets write one, which may
// hold commas, line breaks (read as "\n") and quotes, each doubled (""). A
// row is a line but where a quoted field holds a line break. Blank lines and
// lines whose first character is '#' are skipped; the first other line is
// the header, naming the columns: UTF-8, after a byte-order mark or not, or
// GBK, as a Chinese spreadsheet saves it; the names are kept as UTF-8. The
// rows' fields are read as the bytes they are. Every error names the file and
// the line, and quotes at most the start of a field.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

namespace toolcommon {

// The longest line a CSV may hold: a row of any table the tools read is a
// few hundred bytes, so a longer line is no such row, and a reader never
// holds more than this of it.
constexpr std::size_t kMaxCsvLineBytes = 65536;

struct CsvRow {
    int line;  // 1-based line number in the file, of the row's first line
    std::vector<std::string> fields;  // the header's none empty; a row's may be
};

// Another name for a column: the header's name read as field, the name a
// reader takes (--column 日期=date).
struct ColumnAlias {
    std::string name, field;
};
using ColumnAliases = std::vector<ColumnAlias>;

// "NAME=FIELD" as --column takes it; a UsageError for anything else.
ColumnAlias parseColumnAlias(const std::string& text);

// The header's columns matched to the names a reader takes, without regard
// to ASCII case, a column named by an alias read as the alias's field.
struct CsvColumns {
    std::vector<std::size_t> of;       // for each header column, its position in names; npos for one left out
    std::vector<std::string> ignored;  // the columns left out, as the header names them
    std::vector<bool> aliasUsed;       // for each alias, whether a column of the header has its name
};

// A CSV's name and header, and what its readers ask of them: errors naming
// a line, and the header's columns matched to the names they read.
class CsvHead {
public:
    // The file as messages name it.
    const std::string& name() const { return name_; }
    const CsvRow& header() const { return header_; }

    // "NAME:LINE: what", for an error in one line.
    std::runtime_error error(int line, const std::string& what) const;
    // For each header column, its position in names; a repeated column, or
    // an unknown one, is an error that lists the names expected.
    std::vector<std::size_t> columnsOf(const std::vector<std::string>& names) const;
    // The columns with aliases, those unknown left out; an alias whose field
    // is not among names, or a field two columns give, is an error.
    CsvColumns columns(const std::vector<std::string>& names, const ColumnAliases& aliases) const;
    // The error of an empty cell, naming its column.
    std::runtime_error emptyCell(const CsvRow& row, std::size_t column) const;
    // An error naming the first alias whose name the header lacks, if any.
    void requireAliases(const CsvColumns& found, const ColumnAliases& aliases) const;

protected:
    CsvHead() = default;
    CsvHead(std::string name, CsvRow header) : name_(std::move(name)), header_(std::move(header)) {}
    ~CsvHead() = default;
    std::string name_;
    CsvRow header_;
};

// The rows of a CSV after its header, one at a time, wherever they come from.
class CsvRows : public CsvHead {
public:
    virtual ~CsvRows() = default;
    // The next row, with as many fields as the header; false at the end.
    virtual bool next(CsvRow& row) = 0;

protected:
    explicit CsvRows(std::string name, CsvRow header = {}) : CsvHead(std::move(name), std::move(header)) {}
};

// Reads a CSV a row at a time, holding one line of it and a buffer.
class CsvReader : public CsvRows {
public:
    // Gives up to size bytes into buffer, 0 at the end.
    using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;

    // Reads up to the header.
    CsvReader(std::string name, Source source);
    bool next(CsvRow& row) override;

private:
    bool nextLine(std::string& text);
    bool nextFields(CsvRow& row, bool header);
    void readHeader();

    Source source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0, end_ = 0;
    bool ended_ = false;
    int line_ = 0;
};

// A whole CSV, for tables small enough to hold.
struct CsvTable : CsvHead {
    CsvTable() = default;
    CsvTable(std::string name, CsvRow header) : CsvHead(std::move(name), std::move(header)) {}
    std::vector<CsvRow> rows;  // each with as many fields as the header
};

// The reader of the file at path, or of standard input for "-".
CsvReader openCsv(const std::string& path);
// The whole of it.
CsvTable readCsv(const std::string& path);

// A field for CSV that other programs read: quoted, with its quotes doubled,
// when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// "columns open, close left out", for a note.
std::string ignoredText(const std::vector<std::string>& ignored);

// Names or phrases as a message lists them: "a, b, c" ("a、b、c" in Chinese).
std::string joined(const std::vector<std::string>& items);

// Text from the user's input for a message, in the run's language's quotes:
// whole when short, else its first bytes and its length,
// "\"2024-01-0222222...\" (300000 bytes)".
std::string quotedText(const std::string& text);

}  // namespace toolcommon
