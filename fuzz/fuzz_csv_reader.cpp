// The tools' CSV reader on arbitrary text, handed over in pieces of a size the
// input picks: the header, the rows and the error are those of a plain
// reading of the whole text, line by line, and no message quotes more than
// the start of a field. Input: one byte for the size of the pieces, then the text.
#include "tools/common/csv_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    std::vector<toolcommon::CsvRow> rows;  // the header first
    std::string error;
};

std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// The rules read plainly: the whole text split at line breaks first.
Outcome literalRead(const std::string& text) {
    Outcome o;
    const auto fail = [&](int line, const std::string& what) {
        o.error = "in.csv:" + std::to_string(line) + ": " + what;
        return o;
    };
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int line = 1; at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(at, end - at);
        // The mark counts towards the first line's length.
        if (s.size() + (line == 1 ? at : 0) > toolcommon::kMaxCsvLineBytes)
            return fail(line, "the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?");
        at = end + 1;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (trimmed(s).empty() || s[0] == '#') continue;
        if (s.find('"') != std::string::npos) return fail(line, "quoted fields are not supported");
        if (s.find('\0') != std::string::npos) return fail(line, "a NUL byte in the line");
        toolcommon::CsvRow row{line, {}};
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = s.find(',', from);
            row.fields.push_back(trimmed(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        for (std::size_t i = 0; i < row.fields.size(); ++i)
            if (row.fields[i].empty()) return fail(line, "field " + std::to_string(i + 1) + " is empty");
        if (!o.rows.empty() && row.fields.size() != o.rows[0].fields.size())
            return fail(line, "expected " + std::to_string(o.rows[0].fields.size()) + " fields, as the header names, but found " +
                                  std::to_string(row.fields.size()));
        o.rows.push_back(row);
    }
    if (o.rows.empty()) o.error = "in.csv: no header line naming the columns";
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = data[0] + 1u;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    Outcome got;
    std::size_t at = 0;
    try {
        toolcommon::CsvReader csv("in.csv", [&](std::uint8_t* buffer, std::size_t room) {
            const std::size_t n = std::min({room, piece, text.size() - at});
            std::memcpy(buffer, text.data() + at, n);
            at += n;
            return n;
        });
        got.rows.push_back(csv.header());
        // Every column unknown but two: the message names the first unknown one.
        try {
            csv.columnsOf({"date", "day"});
        } catch (const std::runtime_error& e) {
            require(std::strlen(e.what()) < 200, "a column's message quotes more than the start of its name");
        }
        for (toolcommon::CsvRow row; csv.next(row);) got.rows.push_back(row);
    } catch (const std::runtime_error& e) {
        got.error = e.what();
    }

    const Outcome want = literalRead(text);
    require(got.error == want.error, "the error");
    require(got.error.size() < 200, "a message that long quotes the input");
    // Rows up to the error agree as well.
    require(got.rows.size() == want.rows.size(), "the number of rows");
    for (std::size_t i = 0; i < got.rows.size(); ++i) {
        require(got.rows[i].line == want.rows[i].line, "a row's line");
        require(got.rows[i].fields == want.rows[i].fields, "a row's fields");
    }
    return 0;
}
