// CSV as the tools read it, strictly: one row a line, fields split at commas,
// blanks around a field dropped, no quoting. Blank lines and lines whose
// first character is '#' are skipped; the first other line is the header,
// naming the columns. A UTF-8 byte-order mark at the start is skipped. Every
// error names the file and the line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace toolcommon {

struct CsvRow {
    int line;  // 1-based line number in the file
    std::vector<std::string> fields;
};

struct CsvTable {
    std::string path;
    CsvRow header;
    std::vector<CsvRow> rows;  // each with as many fields as the header

    // "PATH:LINE: what", for an error in one line.
    std::runtime_error error(int line, const std::string& what) const;
    // For each header column, its position in names; a repeated column is an
    // error. An unknown one is an error that lists the names expected, or, with
    // ignored given, npos with its name added to ignored.
    std::vector<std::size_t> columnsOf(const std::vector<std::string>& names,
                                       std::vector<std::string>* ignored = nullptr) const;
};

// path "-" is standard input.
CsvTable readCsv(const std::string& path);

// A field for CSV that other programs read: quoted, with its quotes doubled,
// when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// Names or phrases as a message lists them: "a, b, c".
std::string joined(const std::vector<std::string>& items);

}  // namespace toolcommon
