#include "tools/statfile/update_sources.h"

#include "daystat/day_stat_file.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"
#include "tools/common/stat_check.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/stat_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace statfile {

using toolcommon::say;
using toolcommon::sayCount;

namespace {

constexpr std::size_t kUnreadOffset = 20;  // bytes 20 to 27 of a record, which nothing reads

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The records of one source, gathered by the file they go into.
class Gathering {
public:
    explicit Gathering(UpdateSources& out) : out_(out) {}

    // The records of file, a statistics file's bytes (a CSV's as make makes
    // them), for code; lines maps record n to its CSV line, none for a
    // statistics file. header tells whether file's header was given.
    void add(const std::string& code, bool index, const std::vector<std::uint8_t>& file, bool header, bool unreadGiven,
             const std::vector<int>* lines) {
        const auto source = static_cast<std::uint32_t>(out_.sources.size() - 1);
        const auto location = toolcommon::locateStatFile(code, index);
        const std::string key = location ? location->relativePath('/') : "\x7f" + code + (index ? "/index" : "");
        auto [at, fresh] = byFile_.try_emplace(key);
        InstrumentUpdate& u = at->second;
        if (fresh) {
            u.code = code;
            u.index = index;
            u.location = location;
            if (!location) u.refusal = noMarketText(code, index);
        }
        if (header && !u.header && file.size() >= data::kStatHeaderSize) {
            std::array<std::uint8_t, 6> h;
            std::copy(file.begin(), file.begin() + 6, h.begin());
            u.header = h;
        }
        const data::ByteSpan span = data::spanOf(file);
        const toolcommon::RecordLayout layout = toolcommon::recordLayout(file.size());
        // Exactly what the first source brings, which is all there is for most instruments.
        if (u.records.empty()) u.records.reserve(layout.count);
        for (std::uint64_t n = 0; n < layout.count; ++n) {
            const data::ByteSpan r = data::recordBytes(span, n);
            SourceRecord s{data::recordDay(span, n), {}, unreadGiven, {source, static_cast<std::uint32_t>(lines ? (*lines)[n] : n)}};
            std::copy(r.data, r.data + r.size, s.bytes.begin());
            u.records.push_back(s);
        }
        if (layout.cutBytes) {
            const RecordOrigin last{source, static_cast<std::uint32_t>(lines ? (*lines)[layout.whole] : layout.whole)};
            u.faults.push_back(say("%1: record cut short (%2 of its 28 bytes; the plug-in reads the missing ones as 0)",
                                   out_.originText(last), layout.cutBytes));
        }
    }

    // The instruments, each with its records by day, one a day.
    void finish() {
        for (auto& [key, u] : byFile_) {
            settleDays(u);
            out_.instruments.push_back(std::move(u));
        }
    }

private:
    // Two records of one day agree when every byte that both sources give is the same.
    static bool agree(const SourceRecord& a, const SourceRecord& b) {
        const std::size_t compared = a.unreadGiven && b.unreadGiven ? 28 : kUnreadOffset;
        return std::memcmp(a.bytes.data(), b.bytes.data(), compared) == 0;
    }

    void settleDays(InstrumentUpdate& u) const {
        std::stable_sort(u.records.begin(), u.records.end(),
                         [](const SourceRecord& a, const SourceRecord& b) { return a.day < b.day; });
        std::vector<SourceRecord> days;
        std::uint64_t conflicts = 0;
        std::string first, firstHeld, firstOther;  // the first such day and its sources
        for (const SourceRecord& r : u.records) {
            if (days.empty() || days.back().day != r.day) {
                days.push_back(r);
                continue;
            }
            SourceRecord& held = days.back();
            if (!agree(held, r)) {
                if (conflicts++ == 0) {
                    first = toolcommon::formatIsoDate(r.day);
                    firstHeld = out_.originText(held.origin);
                    firstOther = out_.originText(r.origin);
                }
            } else if (r.unreadGiven && !held.unreadGiven) {
                held = r;
            }
        }
        u.records = std::move(days);
        if (!u.refusal.empty()) return;
        if (conflicts == 1)
            u.refusal = say("the sources give other values for 1 day, %1 (%2 and %3): keep one of them", first, firstHeld, firstOther);
        if (conflicts > 1)
            u.refusal = say("the sources give other values for %1 days, the first %2 (%3 and %4): keep one of them", conflicts, first,
                            firstHeld, firstOther);
    }

    UpdateSources& out_;
    std::map<std::string, InstrumentUpdate> byFile_;
};

// What the update's CSVs share: the aliases, which of them a header used, and
// the columns left out, for one note in all.
struct CsvReading {
    const toolcommon::ColumnAliases& aliases;
    std::vector<bool> aliasUsed;
    std::vector<std::string> ignored;  // each name once, in the order first met
    std::size_t csvFiles = 0, filesIgnoring = 0;
};

// A CSV's rows, a row at a time, each made the record statfile make makes of
// it and put with its instrument's; held are the records alone, never the text.
void readCsvSource(const std::string& path, bool index, Gathering& gathering, CsvReading& reading) {
    toolcommon::CsvReader csv = toolcommon::openCsv(path);
    // A name such as day.csv is letters too: only a code of a market names an instrument.
    auto named = path == "-" ? std::nullopt : csvFileCode(nameOf(path));
    if (named && !toolcommon::locateStatFile(*named, false) && !toolcommon::locateStatFile(*named, true)) named.reset();
    // The code and the index beside make's columns, found as make finds its own.
    std::vector<std::string> names = {"code", "index"};
    const std::vector<std::string> records = recordColumns();
    names.insert(names.end(), records.begin(), records.end());
    const toolcommon::CsvColumns found = csv.columns(names, reading.aliases);
    ++reading.csvFiles;
    for (std::size_t k = 0; k < found.aliasUsed.size(); ++k) reading.aliasUsed[k] = reading.aliasUsed[k] || found.aliasUsed[k];
    if (!found.ignored.empty()) ++reading.filesIgnoring;
    for (const std::string& n : found.ignored)
        if (std::find(reading.ignored.begin(), reading.ignored.end(), n) == reading.ignored.end()) reading.ignored.push_back(n);
    const auto columnOf = [&](const char* name) {
        const auto at = std::find(found.of.begin(), found.of.end(),
                                  static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin()));
        return at == found.of.end() ? std::string::npos : static_cast<std::size_t>(at - found.of.begin());
    };
    const std::size_t codeColumn = columnOf("code"), indexColumn = columnOf("index");
    std::vector<std::size_t> taken;
    for (std::size_t c : {codeColumn, indexColumn})
        if (c != std::string::npos) taken.push_back(c);
    if (codeColumn == std::string::npos && !named)
        throw csv.error(csv.header().line, say("no code column, and the name is not CODE.csv: add a code column, or name a "
                                               "file of one instrument's records after its code (600000.csv)"));
    // make's reading of the rows takes the aliases of its own columns.
    toolcommon::ColumnAliases recordAliases;
    for (const toolcommon::ColumnAlias& a : reading.aliases)
        if (!toolcommon::sameName(a.field, "code") && !toolcommon::sameName(a.field, "index")) recordAliases.push_back(a);
    const bool unreadGiven = columnOf("unread") != std::string::npos;
    const bool headerGiven = columnOf("header") != std::string::npos;

    // The file of each instrument the rows name, in the order first named.
    struct Group {
        std::string code;
        bool index;
        MadeStatFile file;
    };
    std::vector<Group> groups;
    std::map<std::pair<std::string, bool>, std::size_t> groupOf;
    std::size_t last = 0;  // the group of the row before, which a CSV sorted by code names again
    // Judged at the first row, as make would judge a file of it.
    std::optional<RecordRows> recordRows;
    forEachRow(csv, [&](const toolcommon::CsvRow& row) {
        if (!recordRows) recordRows.emplace(csv, std::nullopt, recordAliases, taken);
        const std::string& code = codeColumn != std::string::npos ? row.fields[codeColumn] : *named;
        if (codeColumn != std::string::npos) {
            if (code.empty()) throw csv.emptyCell(row, codeColumn);
            if (!toolcommon::isCodeText(code))
                throw csv.error(row.line, say("code must be letters and digits, as the plug-in names a file (600000), not \"%1\"", code));
        }
        bool isIndex = index;
        if (indexColumn != std::string::npos) {
            const std::string& flag = row.fields[indexColumn];
            if (flag.empty()) throw csv.emptyCell(row, indexColumn);
            if (flag != "0" && flag != "1")
                throw csv.error(row.line, say("index must be 1 for an index or 0 for a stock, not \"%1\"", flag));
            isIndex = flag == "1";
        }
        if (groups.empty() || groups[last].index != isIndex || groups[last].code != code) {
            const auto [at, fresh] = groupOf.try_emplace({code, isIndex}, groups.size());
            if (fresh) groups.push_back({code, isIndex, recordRows->start()});
            last = at->second;
        }
        recordRows->add(groups[last].file, row);
    });
    for (Group& g : groups) {
        gathering.add(g.code, g.index, g.file.bytes, headerGiven, unreadGiven, &g.file.lines);
        g.file = MadeStatFile();  // its records are the gathering's now
    }
}

void readSource(UpdateSources& out, const std::string& path, bool csv, bool index, Gathering& gathering, CsvReading& reading) {
    out.sources.push_back({path, csv});
    if (csv) return readCsvSource(path, index, gathering, reading);
    const auto code = toolcommon::statFileCode(nameOf(path));
    gathering.add(*code, index, toolcommon::readInput(path), true, true, nullptr);
}

}  // namespace

std::optional<std::string> csvFileCode(const std::string& name) {
    if (name.size() < 5 || !toolcommon::endsWithName(name, ".csv")) return std::nullopt;
    std::string code = name.substr(0, name.size() - 4);
    if (!toolcommon::isCodeText(code)) return std::nullopt;
    return code;
}

std::string UpdateSources::originText(const RecordOrigin& o) const {
    const SourceFile& s = sources[o.source];
    const std::string name = shownName(s.path);
    return s.csv ? name + ":" + std::to_string(o.at) : say("%1 record %2", name, o.at);
}

UpdateSources readUpdateSources(const std::vector<std::string>& paths, bool index, const toolcommon::ColumnAliases& aliases) {
    UpdateSources out;
    Gathering gathering(out);
    CsvReading reading{aliases, std::vector<bool>(aliases.size(), false), {}, 0, 0};
    for (const std::string& path : paths) {
        if (path == "-" || toolcommon::pathKind(path) != toolcommon::PathKind::Folder) {
            const std::string name = nameOf(path);
            const bool dat = path != "-" && toolcommon::endsWithName(name, ".DAT");
            if (dat && !toolcommon::statFileCode(name))
                throw std::runtime_error(say("%1: name it CODE.DAT, as the plug-in names the file of a code (600000.DAT)", path));
            readSource(out, path, !dat, index, gathering, reading);
            continue;
        }
        std::vector<std::string> skipped;
        std::size_t taken = 0;
        for (const toolsystem::FolderEntry& e : toolcommon::listDirectory(path)) {
            const bool csv = !e.directory && toolcommon::endsWithName(e.name, ".csv");
            const bool dat = !e.directory && toolcommon::statFileCode(e.name);
            if (!csv && !dat) {
                skipped.push_back(e.name);
                continue;
            }
            readSource(out, toolcommon::joinPath(path, e.name), csv, index, gathering, reading);
            ++taken;
        }
        if (!taken) throw std::runtime_error(say("%1 holds no CSV file and no CODE.DAT: give the folder of the day's files", path));
        if (!skipped.empty())
            out.notes.push_back(sayCount(skipped.size(), "%2: %1 entry skipped, neither a CSV file nor CODE.DAT: %3",
                                         "%2: %1 entries skipped, neither a CSV file nor CODE.DAT: %3", path, listed(skipped)));
    }
    for (std::size_t k = 0; k < aliases.size(); ++k)
        if (reading.csvFiles && !reading.aliasUsed[k])
            throw std::runtime_error(say("--column %1=%2: no CSV given has a column %3 in its header", aliases[k].name, aliases[k].field,
                                         toolcommon::quotedText(aliases[k].name)));
    // One note for all the CSVs: a market's folder of them shares its columns.
    if (!reading.ignored.empty())
        out.notes.push_back(
            reading.csvFiles == 1
                ? say("%1 in the CSV, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)",
                      toolcommon::ignoredText(reading.ignored))
                : say("%1 in %2 of the %3 CSV files, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)",
                      toolcommon::ignoredText(reading.ignored), reading.filesIgnoring, reading.csvFiles));
    gathering.finish();
    return out;
}

}  // namespace statfile
