#include "tools/common/csv_table.h"

#include "tools/common/tool_files.h"

#include <algorithm>

namespace toolcommon {

namespace {

std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

std::runtime_error CsvTable::error(int line, const std::string& what) const {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::size_t> CsvTable::columnsOf(const std::vector<std::string>& names,
                                             std::vector<std::string>* ignored) const {
    std::vector<std::size_t> columns;
    for (const std::string& field : header.fields) {
        const auto at = std::find(names.begin(), names.end(), field);
        if (at == names.end() && ignored) {
            ignored->push_back(field);
            columns.push_back(std::string::npos);
            continue;
        }
        if (at == names.end())
            throw error(header.line, "unknown column \"" + field + "\" (the columns are " + joined(names) + ")");
        const std::size_t index = static_cast<std::size_t>(at - names.begin());
        if (std::find(columns.begin(), columns.end(), index) != columns.end())
            throw error(header.line, "column \"" + field + "\" is named twice");
        columns.push_back(index);
    }
    return columns;
}

CsvTable readCsv(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readInput(path);
    CsvTable table;
    table.path = path == "-" ? "standard input" : path;
    bool haveHeader = false;
    // A byte-order mark, as spreadsheet programs write before UTF-8 text.
    std::size_t at = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    for (int line = 1; at < bytes.size(); ++line) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (trimmed(text).empty() || text[0] == '#') continue;
        if (text.find('"') != std::string::npos) throw table.error(line, "quoted fields are not supported");
        if (text.find('\0') != std::string::npos) throw table.error(line, "a NUL byte in the line");
        CsvRow row{line, {}};
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = text.find(',', from);
            row.fields.push_back(trimmed(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        for (std::size_t i = 0; i < row.fields.size(); ++i)
            if (row.fields[i].empty())
                throw table.error(line, "field " + std::to_string(i + 1) + " is empty");
        if (!haveHeader) {
            table.header = row;
            haveHeader = true;
        } else if (row.fields.size() != table.header.fields.size()) {
            throw table.error(line, "expected " + std::to_string(table.header.fields.size()) +
                                        " fields, as the header names, but found " + std::to_string(row.fields.size()));
        } else {
            table.rows.push_back(row);
        }
    }
    if (!haveHeader) throw std::runtime_error(table.path + ": no header line naming the columns");
    return table;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& n : items) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace toolcommon
