// dump: every record of a statistics file, as a table or as the CSV that
// make turns back into the same bytes.
#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/stat_records.h"
#include "tools/statfile/statfile_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace statfile {

using toolcommon::formatIsoDate;
using toolcommon::kValueFields;
using toolcommon::say;
using toolcommon::UsageError;

namespace {

std::uint32_t fieldOf(data::ByteSpan record, data::StatField f) {
    return static_cast<std::uint32_t>(data::readField(record, f));
}

}  // namespace

int runDump(const Options& o, const std::vector<std::string>& files) {
    if (files.size() != 1) throw UsageError(say("dump needs one file, optionally after --csv"));
    const std::vector<std::uint8_t> bytes = toolcommon::readInput(files[0], toolcommon::kStatFileLimit);
    const data::ByteSpan file = data::spanOf(bytes);
    const std::string name = shownName(files[0]);
    if (toolcommon::isTextFile(file)) throw std::runtime_error(notStatFileText(name));
    const toolcommon::StatFindings f = toolcommon::checkStatFile(file);
    const std::string header = hexOf(bytes.data(), std::min<std::size_t>(bytes.size(), data::kStatHeaderSize));
    if (o.csv) {
        std::fprintf(stderr, "statfile: %s\n", say("%1 (header %2)", layoutLine(name, f), header).c_str());
        if (f.cutBytes) std::fprintf(stderr, "statfile: %s\n", cutNote(f).c_str());
        std::string text;
        try {
            text = statFileCsv(bytes);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error(say("out of memory for the CSV of %1", name));
        }
        toolcommon::writeOutput("-", text);
        return 0;
    }
    std::printf("%s\nrecord  date        day  ", say("%1 (header %2)", layoutLine(name, f), header).c_str());
    for (const auto& nf : kValueFields) std::printf("  %s", nf.name);
    std::printf("\n");
    for (std::uint64_t n = 0; n < f.recordCount; ++n) {
        const data::ByteSpan record = data::recordBytes(file, n);
        const std::int32_t day = data::readField(record, data::field::day);
        std::printf("%6llu  %s  %5d", static_cast<unsigned long long>(n), formatIsoDate(day).c_str(), day);
        for (const auto& nf : kValueFields)
            std::printf("  %*u", static_cast<int>(std::strlen(nf.name)), fieldOf(record, nf.field));
        if (record.size < data::kStatRecordSize)
            std::printf("  %s", say("(cut short: %1 of 28 bytes, the missing ones read as 0)", record.size).c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace statfile
