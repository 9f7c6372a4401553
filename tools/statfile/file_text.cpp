#include "tools/statfile/file_text.h"

#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/number_text.h"

namespace statfile {

std::string shownName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string layoutLine(const std::string& path, const toolcommon::StatFindings& f) {
    std::string line = path + ": " + toolcommon::countText(f.size, "byte", "bytes");
    if (f.size < data::kStatHeaderSize) return line + ", shorter than the 6-byte header";
    line += ": a 6-byte header and " + toolcommon::countText(f.wholeRecords, "whole record", "whole records");
    if (f.cutBytes) line += ", then " + std::to_string(f.cutBytes) + " bytes of record " + std::to_string(f.wholeRecords);
    return line;
}

std::string cutNote(const toolcommon::StatFindings& f) {
    return "record " + std::to_string(f.wholeRecords) + " is cut short: " + std::to_string(f.cutBytes) +
           " of its 28 bytes; the plug-in reads the missing ones as 0";
}

const char* const kNotStatFile =
    "not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one";

std::string notStatFileText(const std::string& path) { return path + " is " + kNotStatFile; }

std::string installedText(const InstallResult& r, const std::vector<std::uint8_t>& bytes) {
    std::string text = r.target + ": ";
    if (r.unchanged)
        text += "holds these bytes already; left as it was";
    else if (r.replaced)
        text += "replaced " + contentText(r.old) + " with " + contentText(bytes);
    else
        text += "new, " + contentText(bytes);
    const std::string rewrite = rewriteText(r.judgement);
    if (!rewrite.empty()) text += "; " + rewrite;
    if (r.judgement.refused()) text += "; " + overriddenText(r.judgement);
    text += "\n";
    if (!r.kept.empty()) text += "  the file it replaced is kept as " + r.kept + "\n";
    if (!r.note.empty()) text += "  " + r.note + "\n";
    return text;
}

std::string contentText(const std::vector<std::uint8_t>& bytes) {
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    std::string text = toolcommon::countText(f.size, "byte", "bytes");
    if (f.recordCount)
        text += " (" + toolcommon::countText(f.recordCount, "record", "records") + ", " +
                toolcommon::formatIsoDate(f.firstDay) + " to " + toolcommon::formatIsoDate(f.lastDay) + ")";
    return text;
}

}  // namespace statfile
