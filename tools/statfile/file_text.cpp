#include "tools/statfile/file_text.h"

#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"

namespace statfile {

using toolcommon::say;
using toolcommon::sayCount;

std::string shownName(const std::string& path) { return path == "-" ? say("standard input") : path; }

std::string layoutLine(const std::string& path, const toolcommon::StatFindings& f) {
    if (f.size < data::kStatHeaderSize)
        return sayCount(f.size, "%2: %1 byte, shorter than the 6-byte header", "%2: %1 bytes, shorter than the 6-byte header",
                        path);
    std::string line = sayCount(f.size, "%2: %1 byte", "%2: %1 bytes", path) +
                       sayCount(f.wholeRecords, ": a 6-byte header and %1 whole record", ": a 6-byte header and %1 whole records");
    if (f.cutBytes) line += say(", then %1 bytes of record %2", f.cutBytes, f.wholeRecords);
    return line;
}

std::string cutNote(const toolcommon::StatFindings& f) {
    return say("record %1 is cut short: %2 of its 28 bytes; the plug-in reads the missing ones as 0", f.wholeRecords,
               f.cutBytes);
}

std::string notStatFile() {
    return say("not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one");
}

std::string notStatFileText(const std::string& path) {
    return say("%1 is not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one", path);
}

std::string installedText(const InstallResult& r, const std::vector<std::uint8_t>& bytes) {
    std::string text;
    if (r.unchanged)
        text = say("%1: holds these bytes already; left as it was", r.target);
    else if (r.replaced)
        text = say("%1: replaced %2 with %3", r.target, contentText(r.old), contentText(bytes));
    else
        text = say("%1: new, %2", r.target, contentText(bytes));
    const std::string rewrite = rewriteText(r.judgement);
    if (!rewrite.empty()) text += say("; %1", rewrite);
    if (r.judgement.refused()) text += say("; %1", overriddenText(r.judgement));
    text += "\n";
    if (!r.kept.empty()) text += "  " + say("the file it replaced is kept as %1", r.kept) + "\n";
    if (!r.note.empty()) text += "  " + r.note + "\n";
    return text;
}

std::string contentText(const std::vector<std::uint8_t>& bytes) {
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    std::string text = sayCount(f.size, "%1 byte", "%1 bytes");
    if (f.recordCount)
        text += sayCount(f.recordCount, " (%1 record, %2 to %3)", " (%1 records, %2 to %3)", toolcommon::formatIsoDate(f.firstDay),
                         toolcommon::formatIsoDate(f.lastDay));
    return text;
}

std::string listed(const std::vector<std::string>& names) {
    const std::vector<std::string> first(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(names.size(), 3)));
    return toolcommon::joined(first) + (names.size() > 3 ? ", ..." : "");
}

}  // namespace statfile
