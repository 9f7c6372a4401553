#include "tools/common/csv_table.h"

#include "tools/common/tool_files.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace toolcommon {

namespace {

constexpr std::size_t kChunkBytes = 65536;
// Enough of a field to recognise it by.
constexpr std::size_t kQuotedBytes = 40;

std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

std::runtime_error lineError(const std::string& name, int line, const std::string& what) {
    return std::runtime_error(name + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::size_t> headerColumns(const std::string& name, const CsvRow& header, const std::vector<std::string>& names,
                                       std::vector<std::string>* ignored) {
    std::vector<std::size_t> columns;
    for (const std::string& field : header.fields) {
        const auto at = std::find(names.begin(), names.end(), field);
        if (at == names.end() && ignored) {
            ignored->push_back(field);
            columns.push_back(std::string::npos);
            continue;
        }
        if (at == names.end())
            throw lineError(name, header.line, "unknown column " + quotedText(field) + " (the columns are " + joined(names) + ")");
        const std::size_t index = static_cast<std::size_t>(at - names.begin());
        if (std::find(columns.begin(), columns.end(), index) != columns.end())
            throw lineError(name, header.line, "column " + quotedText(field) + " is named twice");
        columns.push_back(index);
    }
    return columns;
}

}  // namespace

CsvReader::CsvReader(std::string name, Source source)
    : CsvRows(std::move(name)), source_(std::move(source)), buffer_(kChunkBytes) {
    if (!nextFields(header_)) throw std::runtime_error(name_ + ": no header line naming the columns");
}

std::runtime_error CsvRows::error(int line, const std::string& what) const { return lineError(name_, line, what); }

std::vector<std::size_t> CsvRows::columnsOf(const std::vector<std::string>& names, std::vector<std::string>* ignored) const {
    return headerColumns(name_, header_, names, ignored);
}

// The next line without its line break, false at the end. A last line
// without a line break counts; nothing after the last line break does.
bool CsvReader::nextLine(std::string& text) {
    text.clear();
    ++line_;
    for (;;) {
        if (at_ == end_) {
            if (ended_) return false;
            at_ = 0;
            end_ = source_(buffer_.data(), buffer_.size());
            if (end_ == 0) {
                ended_ = true;
                return !text.empty();
            }
        }
        const std::uint8_t* begin = buffer_.data() + at_;
        const auto* newline = static_cast<const std::uint8_t*>(std::memchr(begin, '\n', end_ - at_));
        const std::size_t n = newline ? static_cast<std::size_t>(newline - begin) : end_ - at_;
        if (text.size() + n > kMaxCsvLineBytes)
            throw error(line_, "the line is longer than " + std::to_string(kMaxCsvLineBytes) +
                                   " bytes, which no row of a table here needs; is this the CSV meant?");
        text.append(reinterpret_cast<const char*>(begin), n);
        at_ += n;
        if (newline) {
            ++at_;
            return true;
        }
    }
}

// The next line that is not blank or a comment, split into its fields.
bool CsvReader::nextFields(CsvRow& row) {
    std::string text;
    for (;;) {
        if (!nextLine(text)) return false;
        // A byte-order mark, as spreadsheet programs write before UTF-8 text.
        if (line_ == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") != std::string::npos && text[0] != '#') break;
    }
    if (text.find('"') != std::string::npos) throw error(line_, "quoted fields are not supported");
    if (text.find('\0') != std::string::npos) throw error(line_, "a NUL byte in the line");
    row.line = line_;
    row.fields.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        row.fields.push_back(trimmed(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (row.fields.back().empty()) throw error(line_, "field " + std::to_string(row.fields.size()) + " is empty");
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return true;
}

bool CsvReader::next(CsvRow& row) {
    if (!nextFields(row)) return false;
    if (row.fields.size() != header_.fields.size())
        throw error(row.line, "expected " + std::to_string(header_.fields.size()) + " fields, as the header names, but found " +
                                  std::to_string(row.fields.size()));
    return true;
}

std::runtime_error CsvTable::error(int line, const std::string& what) const { return lineError(path, line, what); }

std::vector<std::size_t> CsvTable::columnsOf(const std::vector<std::string>& names, std::vector<std::string>* ignored) const {
    return headerColumns(path, header, names, ignored);
}

CsvTableRows::CsvTableRows(const CsvTable& table) : CsvRows(table.path), table_(table) { header_ = table.header; }

bool CsvTableRows::next(CsvRow& row) {
    if (at_ == table_.rows.size()) return false;
    row = table_.rows[at_++];
    return true;
}

CsvReader openCsv(const std::string& path) {
    auto file = std::make_shared<InputFile>(path);
    return CsvReader(file->name(), [file](std::uint8_t* buffer, std::size_t size) { return file->read(buffer, size); });
}

CsvTable readCsv(const std::string& path) {
    CsvReader reader = openCsv(path);
    CsvTable table{reader.name(), reader.header(), {}};
    for (CsvRow row; reader.next(row);) table.rows.push_back(row);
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

std::string quotedText(const std::string& text) {
    if (text.size() <= kQuotedBytes) return "\"" + text + "\"";
    // Cut before a UTF-8 continuation byte, never inside a character.
    std::size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + text.substr(0, cut) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace toolcommon
