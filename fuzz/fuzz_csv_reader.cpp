// The tools' CSV reader on arbitrary text, handed over in pieces of a size the
// input picks: the header, the rows and the error are those of a plain
// reading of the whole text, its lines first and then the rows, quoted fields
// and all, and no message quotes more than the start of a field. Input: one byte for the size of the pieces, then the text.
#include "fuzz/fuzz_require.h"
#include "tests/support/piece_source.h"
#include "tools/common/csv_table.h"
#include "tools/system/gbk_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzing::require;

// Both members can be filled at once: a reading that fails keeps the rows finished before the
// failure, and the two outcomes must agree on those too.
struct Outcome {
    std::vector<toolcommon::CsvRow> rows;  // the header first
    std::string error;
};

// Only blanks and tabs go, so a line break inside the string's text or at its ends stays. Text of
// nothing else gives an empty string; " a b\t" begins at 1, ends at 3 and gives "a b".
std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// Strict UTF-8: the lead byte sets the length n, the lowest code that needs that length and the
// first bits of the code. An empty string passes.
bool plainUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t least, code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 2, least = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3, least = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4, least = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string fails here, before the loop below would
        // index past it.
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138, then
            // 0x4E2D.
            code = code << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Overlong forms fail on the minimum: C0 80 decodes to 0, below 0x80. Surrogates and codes
        // above 0x10FFFF fail too.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Serves two cases: a byte order mark at the start, and a NUL in the header, which is how UTF-16
// without a mark shows itself.
const char kUtf16[] = "the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, as "
                      "\"CSV UTF-8\")";

// The rules read plainly: the whole text split at line breaks first, then
// rows gathered from the lines, a quoted field's line break joining two.
Outcome literalRead(const std::string& text) {
    Outcome o;
    // Returns a copy of the outcome, so the rows gathered so far go out with the error.
    const auto fail = [&](int line, const std::string& what) {
        o.error = "in.csv:" + std::to_string(line) + ": " + what;
        return o;
    };
    // Every line, as long as it is in the file (the mark counts towards the first).
    std::vector<std::string> lines;
    // A final line break adds no empty line: "a\nb" and "a\nb\n" both give two lines.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const int count = static_cast<int>(lines.size());
    for (int line = 1; line <= count; ++line) {
        std::string s = lines[line - 1];
        // Measured before the mark and the carriage return come off, and before the skip below, so
        // an overlong comment line is an error as well.
        if (s.size() > toolcommon::kMaxCsvLineBytes)
            return fail(line, "the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?");
        if (line == 1 && (s.rfind("\xFF\xFE", 0) == 0 || s.rfind("\xFE\xFF", 0) == 0)) return fail(1, kUtf16);
        if (line == 1 && s.rfind("\xEF\xBB\xBF", 0) == 0) s = s.substr(3);
        if (!s.empty() && s.back() == '\r') s.pop_back();
        // Applies only where a row may start; within an open quoted field such lines are content.
        // The "#" must be the very first byte, and the empty test guards s[0].
        if (trimmed(s).empty() || s[0] == '#') continue;
        const bool header = o.rows.empty();
        if (s.find('\0') != std::string::npos) return fail(line, header ? kUtf16 : "a NUL byte in the line");
        toolcommon::CsvRow row{line, {}};
        // A field is quoted when its first byte other than a blank is a quote.
        std::string field;
        bool inQuotes = false, wasQuoted = false;
        // Size of the whole row so far, without the mark or carriage returns; each joined line
        // adds its bytes and one for the break.
        std::size_t bytes = s.size();
        std::size_t i = 0;
        for (;;) {
            if (i >= s.size() && inQuotes) {
                const std::string where = "the quote that opens field " + std::to_string(row.fields.size() + 1);
                // The error names the line where the row began, not the last one read.
                if (line == count) return fail(row.line, where + " is not closed by the end of the file: close it");
                // line counts from 1, so lines[line] is the following line. Raising the outer
                // loop's counter keeps it from reading that line again as a row of its own.
                std::string next = lines[line++];
                if (next.size() > toolcommon::kMaxCsvLineBytes)
                    return fail(line, "the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?");
                if (!next.empty() && next.back() == '\r') next.pop_back();
                bytes += next.size() + 1;
                // Checked after the line's own length and before its NULs; this order decides
                // which error a line with several faults gives.
                if (bytes > toolcommon::kMaxCsvLineBytes) return fail(row.line, where + " is not closed within 65536 bytes: close it");
                if (next.find('\0') != std::string::npos) return fail(line, header ? kUtf16 : "a NUL byte in the line");
                field += '\n';
                s = next;
                i = 0;
                continue;
            }
            // The end of the line closes a field just as a comma does, so "a," gives "a" and an
            // empty field, which the comma checks below rely on.
            if (i >= s.size() || (!inQuotes && s[i] == ',')) {
                row.fields.push_back(wasQuoted ? field : trimmed(field));
                field.clear();
                wasQuoted = false;
                if (i >= s.size()) break;
                ++i;
                continue;
            }
            const char c = s[i++];
            if (inQuotes) {
                // Two quotes stand for one: "a""b" within quotes reads as a"b. A quote that ends
                // the line has no partner there and closes the field.
                if (c == '"' && i < s.size() && s[i] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    inQuotes = false;
                } else {
                    field += c;
                }
            } else if (wasQuoted) {
                if (c != ' ' && c != '\t')
                    return fail(line, "field " + std::to_string(row.fields.size() + 1) +
                                          " goes on after its closing quote: within quotes, double a quote (\"\")");
            } else if (c == '"' && trimmed(field).empty()) {
                // Blanks before the opening quote were already collected in field, so they are
                // cleared here.
                inQuotes = wasQuoted = true;
                field.clear();
            } else if (c == '"') {
                return fail(line, "field " + std::to_string(row.fields.size() + 1) +
                                      " holds a quote but does not start with one: put the field in quotes and double the quote (\"\")");
            } else {
                field += c;
            }
        }
        if (header) {
            for (std::size_t k = 0; k < row.fields.size(); ++k) {
                if (!row.fields[k].empty()) continue;
                // With "a," the second name is empty and last, so the comma is blamed; with "a,,b"
                // column 2 is reported as nameless.
                if (k > 0 && k + 1 == row.fields.size())
                    return fail(row.line, "the header ends in a comma, which names an empty column: remove the comma");
                return fail(row.line, "column " + std::to_string(k + 1) + " of the header has no name: name it, or remove it");
            }
            for (std::size_t k = 0; k < row.fields.size(); ++k) {
                // Decided field by field, and for the header alone: data rows keep their bytes
                // undecoded.
                if (plainUtf8(row.fields[k])) continue;
                const auto decoded = toolsystem::utf8FromGbk(row.fields[k]);
                if (!decoded)
                    return fail(row.line, "column " + std::to_string(k + 1) + " of the header is neither UTF-8 nor GBK text: save the CSV as UTF-8");
                row.fields[k] = *decoded;
            }
        } else {
            const std::size_t want = o.rows[0].fields.size();
            // Tested before the general count: under three names "1,2,3," gets the comma message,
            // "1,2,3,4" the count.
            if (row.fields.size() == want + 1 && row.fields.back().empty())
                return fail(row.line, "the line ends in a comma, which makes one field more than the " + std::to_string(want) +
                                          " the header names: remove the comma");
            if (row.fields.size() != want)
                return fail(row.line, "expected " + std::to_string(want) + " fields, as the header names, but found " +
                                          std::to_string(row.fields.size()));
        }
        // Reached only when every check has passed, so a failing row is never among the rows.
        o.rows.push_back(row);
    }
    if (o.rows.empty()) o.error = "in.csv: no header line naming the columns";
    return o;
}

}  // namespace

// Runs the reader and the plain reading on the same text and aborts at the first difference.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // From 1 to 256, so a piece is never empty.
    const std::size_t piece = data[0] + 1u;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    Outcome got;
    try {
        // An exception from here on leaves in got.rows the rows already delivered, matching what
        // literalRead returns on failure.
        toolcommon::CsvReader csv("in.csv", testsupport::pieceSource(text, piece));
        got.rows.push_back(csv.header());
        // Every column unknown but two: the message names the first unknown one.
        try {
            // Caught on its own, so this deliberate failure does not land in got.error or stop the
            // reading of the rows.
            csv.columnsOf({"date", "day"});
        } catch (const std::runtime_error& e) {
            require(std::strlen(e.what()) < 200, "a column's message quotes more than the start of its name");
        }
        for (toolcommon::CsvRow row; csv.next(row);) got.rows.push_back(row);
    } catch (const std::runtime_error& e) {
        got.error = e.what();
    }

    const Outcome want = literalRead(text);
    // The text includes the line number, so the place of the error is compared as well.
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
