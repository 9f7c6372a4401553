// The records a day's update brings, read from the files users have, and
// grouped by the statistics file each goes into. A source is
//   - a CSV of many instruments: a "code" column beside the columns
//     statfile make takes, and an "index" column (1 for an index, 0 for a
//     stock) where index codes are among them;
//   - a CSV of one instrument without a code column, named CODE.csv after a
//     code of a market, with make's columns;
//   - a statistics file, named CODE.DAT;
//   - a folder of these, its own entries only.
// Sources without an index column are indices when the update is told so
// (--index), as install is.
#pragma once

#include "tools/common/csv_table.h"
#include "tools/common/plugin_rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace statfile {

// Where a record came from, for a message: line 12 of the source's CSV, or
// record 3 of its statistics file.
struct RecordOrigin {
    std::uint32_t source;  // into UpdateSources::sources
    std::uint32_t at;      // the CSV's line, or the file's record number
};

struct SourceRecord {
    std::int32_t day;
    std::array<std::uint8_t, 28> bytes;  // a cut record's missing bytes 0, as the plug-in reads them
    // Bytes 20 to 27, which nothing reads, come from the source: a statistics
    // file, or a CSV with an "unread" column. Else a day the file in place
    // holds keeps its own.
    bool unreadGiven;
    RecordOrigin origin;
};

// One statistics file's share of the update.
struct InstrumentUpdate {
    std::string code;  // as the first source to name it wrote it
    bool index = false;
    std::optional<toolcommon::StatLocation> location;  // none for a code of no market
    // By rising day, one a day.
    std::vector<SourceRecord> records;
    // The header a new file takes: the first source's that gives one, else none (6 zero bytes).
    std::optional<std::array<std::uint8_t, 6>> header;
    // Why the records cannot go in whatever --force says: no market, or two
    // sources that give one day other values. Empty when they can.
    std::string refusal;
    // What statfile check finds in a source, which --force overrides: a record cut short.
    std::vector<std::string> faults;
};

struct SourceFile {
    std::string path;  // as the user named it, or the folder joined with its name
    bool csv;          // else a statistics file
};

struct UpdateSources {
    std::vector<SourceFile> sources;
    // In the order of their files' paths below the data tree; the codes of no
    // market after them.
    std::vector<InstrumentUpdate> instruments;
    // Something the user should know, one line each: entries of a folder
    // skipped, columns of the CSVs left out.
    std::vector<std::string> notes;

    // "day.csv:12", "new/600000.DAT record 3"
    std::string originText(const RecordOrigin& o) const;
};

// Reads every source; an error in one (a file that cannot be read, a CSV that
// make would refuse, a name that gives no code) throws std::runtime_error
// naming the file and the fix, before anything is written.
// The CSVs are read as statfile make reads one, with aliases for their columns,
// a row at a time: what is held of a CSV is its records, never its text.
UpdateSources readUpdateSources(const std::vector<std::string>& paths, bool index, const toolcommon::ColumnAliases& aliases = {});

// The code a CSV's name gives, CODE.csv in any ASCII case; nothing for another name.
std::optional<std::string> csvFileCode(const std::string& name);

}  // namespace statfile
