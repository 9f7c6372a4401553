/*
 * Reads CSV text as a stream of rows and checks its shape against the header, with errors that
 * carry the file name and line. Bytes flow from a source through a chunk buffer into nextLine,
 * from there into nextFields, which handles quotes and joins lines, and then into next, which
 * compares the field count with the header's. The constructor reads the header, so a reader that
 * exists has its column names ready. CsvHead maps those names to the columns a tool knows,
 * directly or through the user's aliases. The helpers at the end write fields and quote text for
 * messages.
 */
#include "tools/common/csv_table.h"

#include "tools/common/ascii_case.h"
#include "tools/common/messages.h"
#include "tools/common/tool_main.h"
#include "tools/common/tool_files.h"
#include "tools/system/gbk_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace toolcommon {

namespace {

// The size of one read, not a limit on lines: nextLine joins a line that spans several chunks.
constexpr std::size_t kChunkBytes = 65536;
// Enough of a field to recognise it by.
constexpr std::size_t kQuotedBytes = 40;

std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// npos stands for no match, and columns() carries that value on into its result for a column it
// ignores.
std::size_t nameIndex(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameName(names[i], name)) return i;
    return std::string::npos;
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A length of 0 marks a byte that cannot start a character: a continuation byte, 0xC0 and
        // 0xC1, which could start overlong forms alone, and anything above 0xF4.
        const std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = code << 6 | (t & 0x3F);
        }
        // The least code point that needs each length, indexed by length. The bytes E0 80 80 pass
        // the lead and continuation tests but decode to 0, below 0x800, and are refused as
        // overlong.
        static const std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

std::string utf16Text() {
    return say("the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, "
               "as \"CSV UTF-8\")");
}

}  // namespace

ColumnAlias parseColumnAlias(const std::string& text) {
    // The last '=' splits the text, so a header name may itself hold one: "a=b=date" makes the
    // header name "a=b" stand for date.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw UsageError(say("--column takes NAME=FIELD, a name of the CSV's header and the column it stands for (--column "
                             "日期=date), not %1",
                             quotedText(text)));
    return {trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

CsvReader::CsvReader(std::string name, Source source)
    : CsvRows(std::move(name)), source_(std::move(source)), buffer_(kChunkBytes) {
    readHeader();
}

std::runtime_error CsvHead::error(int line, const std::string& what) const {
    return std::runtime_error(name_ + ":" + std::to_string(line) + ": " + what);
}

// The result's of has one entry per header column, in header order: an index into names, or npos
// for a column left out. With names date and close, the alias 日期=date and the header 日期,vol,close,
// of becomes 0, npos, 1 and vol lands in ignored. A name that no header column gives is not
// reported here, so a caller that needs it must look for its index.
CsvColumns CsvHead::columns(const std::vector<std::string>& names, const ColumnAliases& aliases) const {
    for (const ColumnAlias& a : aliases)
        if (nameIndex(names, a.field) == std::string::npos)
            throw std::runtime_error(say("--column %1=%2: %3 is no column read here (the columns are %4)", a.name, a.field,
                                         quotedText(a.field), joined(names)));
    CsvColumns out;
    out.aliasUsed.assign(aliases.size(), false);
    // The inverse of out.of: for each known name, the header column that already supplies it. It
    // is what reveals a second column for the same name.
    std::vector<std::size_t> givenBy(names.size(), std::string::npos);
    for (std::size_t c = 0; c < header_.fields.size(); ++c) {
        const std::string& field = header_.fields[c];
        std::string target = field;
        // The first alias that matches wins and replaces the header's own name, even when that
        // name is itself one of names.
        for (std::size_t k = 0; k < aliases.size(); ++k) {
            if (!sameName(field, aliases[k].name)) continue;
            target = aliases[k].field;
            out.aliasUsed[k] = true;
            break;
        }
        const std::size_t index = nameIndex(names, target);
        if (index == std::string::npos) {
            out.ignored.push_back(field);
            out.of.push_back(std::string::npos);
            continue;
        }
        // Two columns collide either because the header repeats a name or because different names
        // lead to the same column, as when 日期 is aliased to date beside a real date column. The
        // two cases get different messages.
        if (givenBy[index] != std::string::npos) {
            const std::string& first = header_.fields[givenBy[index]];
            if (sameName(first, field)) throw error(header_.line, say("column %1 is named twice", quotedText(field)));
            throw error(header_.line, say("columns %1 and %2 both give %3: leave one of them out", quotedText(first),
                                          quotedText(field), names[index]));
        }
        givenBy[index] = c;
        out.of.push_back(index);
    }
    return out;
}

// The strict form, without aliases: a column that columns() would merely list as ignored is an
// error here, so the result holds no npos.
std::vector<std::size_t> CsvHead::columnsOf(const std::vector<std::string>& names) const {
    CsvColumns found = columns(names, {});
    if (!found.ignored.empty())
        throw error(header_.line, say("unknown column %1 (the columns are %2)", quotedText(found.ignored.front()), joined(names)));
    return found.of;
}

// column counts header columns from 0; the message counts fields from 1.
std::runtime_error CsvHead::emptyCell(const CsvRow& row, std::size_t column) const {
    return error(row.line, say("no value in column %1 (field %2): give one, or leave the column out",
                               quotedText(header_.fields[column]), column + 1));
}

// found must come from columns() with the same aliases, since aliasUsed is matched to them by
// position.
void CsvHead::requireAliases(const CsvColumns& found, const ColumnAliases& aliases) const {
    for (std::size_t k = 0; k < aliases.size(); ++k)
        if (!found.aliasUsed[k])
            throw error(header_.line, say("no column %1 for --column %2=%3 (the columns are %4)", quotedText(aliases[k].name),
                                          aliases[k].name, aliases[k].field, joined(header_.fields)));
}

// The next line without its line break, false at the end. A last line
// without a line break counts; nothing after the last line break does.
bool CsvReader::nextLine(std::string& text) {
    text.clear();
    ++line_;
    for (;;) {
        if (at_ == end_) {
            // Once the source has returned 0 it is not asked again; later calls return false from
            // here.
            if (ended_) return false;
            at_ = 0;
            end_ = source_(buffer_.data(), buffer_.size());
            if (end_ == 0) {
                ended_ = true;
                if (!text.empty() && text.back() == '\r') text.pop_back();
                return !text.empty();
            }
        }
        const std::uint8_t* begin = buffer_.data() + at_;
        const auto* newline = static_cast<const std::uint8_t*>(std::memchr(begin, '\n', end_ - at_));
        const std::size_t n = newline ? static_cast<std::size_t>(newline - begin) : end_ - at_;
        // Checked before appending, so text never grows past the limit, even on input without any
        // line break.
        if (text.size() + n > kMaxCsvLineBytes)
            throw error(line_, say("the line is longer than %1 bytes, which no row of a table here needs; is this the CSV meant?",
                                   kMaxCsvLineBytes));
        text.append(reinterpret_cast<const char*>(begin), n);
        at_ += n;
        if (newline) {
            ++at_;
            // Tested on the assembled text and not on the buffer, because the '\r' may have been
            // the last byte of the previous chunk.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            return true;
        }
    }
}

// The next row that is not a blank line or a comment, split into its fields:
// as many lines as its quoted fields hold line breaks, at most
// kMaxCsvLineBytes of them.
bool CsvReader::nextFields(CsvRow& row, bool header) {
    std::string text;
    for (;;) {
        if (!nextLine(text)) return false;
        // The mark has to go before the test for blank lines and comments below, or a '#' right
        // after it would not be seen as the line's first character.
        if (line_ == 1) {
            if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) throw error(1, utf16Text());
            // A byte-order mark, as spreadsheet programs write before UTF-8 text.
            if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        }
        // A comment needs its '#' in the very first position. This test applies where a row
        // starts; lines that continue a quoted field are fetched further down, so a blank line or
        // a '#' there is data.
        if (text.find_first_not_of(" \t") != std::string::npos && text[0] != '#') break;
    }
    // UTF-16 text without its mark has a NUL beside each ASCII character.
    const auto checkNul = [&](const std::string& line) {
        if (line.find('\0') != std::string::npos) throw error(line_, header ? utf16Text() : say("a NUL byte in the line"));
    };
    checkNul(text);
    row.line = line_;
    row.fields.clear();
    std::string field;
    bool quoted = false, closed = false;  // the field opened with a quote; its closing quote has passed
    std::size_t rowBytes = text.size();
    // A quoted field keeps its spaces, while an unquoted one is trimmed. Clearing both flags
    // readies the state for the next field.
    const auto endField = [&] {
        row.fields.push_back(quoted ? field : trimmed(field));
        field.clear();
        quoted = closed = false;
    };
    const auto fieldNumber = [&] { return row.fields.size() + 1; };
    for (std::size_t i = 0;;) {
        // The end of the line ends the row unless a quote is still open. An empty last field is
        // pushed too, so "a,b," gives three fields.
        if (i == text.size()) {
            if (!quoted || closed) {
                endField();
                return true;
            }
            // A line break inside the quotes.
            std::string more;
            // The error names the line where the row began, since by now line_ has run to the end
            // of the file.
            if (!nextLine(more))
                throw error(row.line, say("the quote that opens field %1 is not closed by the end of the file: close it", fieldNumber()));
            // nextLine limits a single line; this total limits the whole row, so a forgotten
            // closing quote cannot gather the rest of a large file. The 1 counts the line break
            // put back into the field.
            rowBytes += more.size() + 1;
            if (rowBytes > kMaxCsvLineBytes)
                throw error(row.line, say("the quote that opens field %1 is not closed within %2 bytes: close it", fieldNumber(),
                                          kMaxCsvLineBytes));
            checkNul(more);
            field += '\n';
            text = std::move(more);
            i = 0;
            continue;
        }
        const char c = text[i++];
        // Inside quotes commas are plain text, and a doubled quote stands for one: "a ""b"", c" in
        // quotes yields the field a "b", c. A single quote closes the field, after which blanks
        // alone may come before the next comma.
        if (quoted && !closed) {
            if (c != '"') {
                field += c;
            } else if (i < text.size() && text[i] == '"') {
                field += '"';
                ++i;
            } else {
                closed = true;
            }
        } else if (c == ',') {
            endField();
        } else if (closed) {
            if (c != ' ' && c != '\t')
                throw error(line_, say("field %1 goes on after its closing quote: within quotes, double a quote (\"\")", fieldNumber()));
        } else if (c != '"') {
            field += c;
        } else if (field.find_first_not_of(" \t") == std::string::npos) {
            // Blanks before the opening quote are dropped here, so a space after a comma does not
            // keep a field from being quoted.
            quoted = true;
            field.clear();
        } else {
            throw error(line_, say("field %1 holds a quote but does not start with one: put the field in quotes and "
                                   "double the quote (\"\")",
                                   fieldNumber()));
        }
    }
}

void CsvReader::readHeader() {
    if (!nextFields(header_, true)) throw std::runtime_error(name_ + ": " + say("no header line naming the columns"));
    std::vector<std::string>& names = header_.fields;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        // "date,close," splits into three names with the last one empty, which earns the message
        // about the comma. An empty name elsewhere, or a header whose sole name is empty, is
        // reported by its number.
        if (i + 1 == names.size() && i > 0)
            throw error(header_.line, say("the header ends in a comma, which names an empty column: remove the comma"));
        throw error(header_.line, say("column %1 of the header has no name: name it, or remove it", i + 1));
    }
    // Names are decoded one by one, and UTF-8 is tried first, so plain ASCII names pass untouched.
    // The cells of the rows are not converted: next() hands them over in the file's own bytes.
    for (std::string& n : names) {
        if (isUtf8(n)) continue;
        std::optional<std::string> decoded = toolsystem::utf8FromGbk(n);
        if (!decoded)
            throw error(header_.line,
                        say("column %1 of the header is neither UTF-8 nor GBK text: save the CSV as UTF-8", &n - names.data() + 1));
        n = std::move(*decoded);
    }
}

bool CsvReader::next(CsvRow& row) {
    if (!nextFields(row, false)) return false;
    const std::size_t want = header_.fields.size();
    // Under a three-column header "1,2,3," gives four fields with an empty last one; this must be
    // tested before the general count check, which would report just the numbers.
    if (row.fields.size() == want + 1 && row.fields.back().empty())
        throw error(row.line,
                    say("the line ends in a comma, which makes one field more than the %1 the header names: remove the comma", want));
    if (row.fields.size() != want)
        throw error(row.line, say("expected %1 fields, as the header names, but found %2", want, row.fields.size()));
    return true;
}

CsvReader openCsv(const std::string& path) {
    // The lambda shares ownership of the file, so it stays open for as long as the reader holds
    // its source.
    auto file = std::make_shared<InputFile>(path);
    return CsvReader(file->name(), [file](std::uint8_t* buffer, std::size_t size) { return file->read(buffer, size); });
}

CsvTable readCsv(const std::string& path) {
    CsvReader reader = openCsv(path);
    CsvTable table(reader.name(), reader.header());
    // The same row is refilled on each pass, so the table stores a copy. The whole file ends up in
    // memory, whereas openCsv lets a caller go row by row.
    for (CsvRow row; reader.next(row);) table.rows.push_back(row);
    return table;
}

// Quotes the field when it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b", which nextFields reads back as a"b.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string ignoredText(const std::vector<std::string>& ignored) {
    return sayCount(ignored.size(), "column %2 left out", "columns %2 left out", joined(ignored));
}

std::string joined(const std::vector<std::string>& items) {
    // The run's language's separator, said once: a list may name thousands of files.
    const std::string comma = say("%1, %2", "", "");
    std::string out;
    for (const std::string& n : items) out += (out.empty() ? "" : comma) + n;
    return out;
}

std::string quotedText(const std::string& text) {
    // Up to 40 bytes are shown whole. In a longer text, a three-byte character that starts at byte
    // 39 covers the cut at 40, so the cut moves back to 39 and the character is left out; the size
    // given is that of the full text.
    if (text.size() <= kQuotedBytes) return say("\"%1\"", text);
    // Cut before a UTF-8 continuation byte, never inside a character.
    std::size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return say("\"%1...\" (%2 bytes)", text.substr(0, cut), text.size());
}

}  // namespace toolcommon
