// statfile: lists, checks and makes daily statistics files.
//   statfile dump [--csv] FILE        every record, each field by name
//   statfile check FILE               size, records, and what makes the plug-in skip data
//   statfile make [--header HEX] [--cut N] CSV OUT
// Exit status: 0 done (check: no problem found), 1 check found problems,
// 2 bad usage or input, with one line on standard error.
#include "civil_date.h"
#include "csv_table.h"
#include "number_text.h"
#include "stat_check.h"
#include "stat_records.h"
#include "tool_files.h"
#include "tool_main.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char kUsage[] =
    "usage: statfile dump [--csv] FILE\n"
    "       statfile check FILE\n"
    "       statfile make [--header HEX] [--cut N] CSV OUT\n";

using hostkit::UsageError;

std::string dateOf(std::int32_t day) { return hostkit::formatIsoDate(day); }

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string headerHex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char pair[3];
    for (std::size_t i = 0; i < data::kStatHeaderSize && i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

// "FILE: 314 bytes: a 6-byte header and 11 whole records, then 6 bytes of record 11"
std::string layoutLine(const std::string& path, const statfile::StatFindings& f) {
    std::string line = path + ": " + plural(f.size, "byte", "bytes");
    if (f.size < data::kStatHeaderSize) return line + ", shorter than the 6-byte header";
    line += ": a 6-byte header and " + plural(f.wholeRecords, "whole record", "whole records");
    if (f.cutBytes) line += ", then " + std::to_string(f.cutBytes) + " bytes of record " + std::to_string(f.wholeRecords);
    return line;
}

std::string cutNote(const statfile::StatFindings& f) {
    return "record " + std::to_string(f.wholeRecords) + " is cut short: " + std::to_string(f.cutBytes) +
           " of its 28 bytes; the plug-in reads the missing ones as 0";
}

std::uint32_t fieldOf(data::ByteSpan record, data::StatField f) {
    return static_cast<std::uint32_t>(data::readField(record, f));
}

int dump(const std::string& path, bool csv) {
    const std::vector<std::uint8_t> bytes = hostkit::readFileBytes(path);
    const data::ByteSpan file = data::spanOf(bytes);
    const statfile::StatFindings f = statfile::checkStatFile(file);
    if (csv) {
        std::printf("# %s\n# header %s\ndate", layoutLine(path, f).c_str(), headerHex(bytes).c_str());
        for (const auto& nf : statfile::kValueFields) std::printf(",%s", nf.name);
        std::printf("\n");
    } else {
        std::printf("%s (header %s)\nrecord  date        day  ", layoutLine(path, f).c_str(), headerHex(bytes).c_str());
        for (const auto& nf : statfile::kValueFields) std::printf("  %s", nf.name);
        std::printf("\n");
    }
    for (std::uint64_t n = 0; n < f.recordCount; ++n) {
        const data::ByteSpan record = data::recordBytes(file, n);
        const std::int32_t day = data::readField(record, data::field::day);
        const bool cut = record.size < data::kStatRecordSize;
        if (csv) {
            if (cut) std::printf("# %s\n", cutNote(f).c_str());
            std::printf("%s", dateOf(day).c_str());
            for (const auto& nf : statfile::kValueFields) std::printf(",%u", fieldOf(record, nf.field));
        } else {
            std::printf("%6llu  %s  %5d", static_cast<unsigned long long>(n), dateOf(day).c_str(), day);
            for (const auto& nf : statfile::kValueFields)
                std::printf("  %*u", static_cast<int>(std::strlen(nf.name)), fieldOf(record, nf.field));
            if (cut) std::printf("  (cut short: %u of 28 bytes, the missing ones read as 0)", static_cast<unsigned>(record.size));
        }
        std::printf("\n");
    }
    return 0;
}

int check(const std::string& path) {
    const std::vector<std::uint8_t> bytes = hostkit::readFileBytes(path);
    const statfile::StatFindings f = statfile::checkStatFile(data::spanOf(bytes));
    std::printf("%s\n", layoutLine(path, f).c_str());
    if (f.tooShort)
        std::printf("  too short to use: BIGORDER and ORDER refuse a file of fewer than 34 bytes (the header and "
                    "one record) and return -1\n");
    if (f.recordCount)
        std::printf("  days %s (%d) to %s (%d)\n", dateOf(f.firstDay).c_str(), f.firstDay, dateOf(f.lastDay).c_str(),
                    f.lastDay);
    if (f.cutBytes) std::printf("  %s\n", cutNote(f).c_str());
    for (const statfile::DayStep& s : f.disorder) {
        const auto record = static_cast<unsigned long long>(s.record);
        if (s.day == s.previousDay)
            std::printf("  record %llu repeats the day of record %llu, %s (%d)\n", record, record - 1,
                        dateOf(s.day).c_str(), s.day);
        else
            std::printf("  record %llu falls back to %s (%d) from %s (%d) in record %llu\n", record,
                        dateOf(s.day).c_str(), s.day, dateOf(s.previousDay).c_str(), s.previousDay, record - 1);
    }
    if (!f.disorder.empty())
        std::printf("  where days repeat or fall, the walk that pairs bars with records can run out of steps: bars "
                    "of later days may get nothing\n");
    if (f.problems() == 0) {
        std::printf("ok: days rise from record to record\n");
        return 0;
    }
    std::printf("%s\n", plural(f.problems(), "problem", "problems").c_str());
    return 1;
}

std::array<std::uint8_t, 6> parseHeader(const std::string& hex) {
    std::array<std::uint8_t, 6> header{};
    if (hex.size() != 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError("--header takes the 6 header bytes as 12 hex digits, not \"" + hex + "\"");
    for (std::size_t i = 0; i < 6; ++i)
        header[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return header;
}

int make(const std::vector<std::string>& args) {
    std::array<std::uint8_t, 6> header{};
    std::uint32_t cut = 0;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--header" || a == "--cut") {
            if (i + 1 == args.size()) throw UsageError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--header") {
                header = parseHeader(value);
            } else {
                const auto n = hostkit::parseUnsigned(value, UINT32_MAX);
                if (!n) throw UsageError("--cut takes a number of bytes, not \"" + value + "\"");
                cut = *n;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a + " for make");
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) throw UsageError("make needs a CSV file and an output file");
    std::vector<std::uint8_t> bytes = statfile::statFileFromCsv(hostkit::readCsv(files[0]), header);
    if (cut > bytes.size())
        throw UsageError("--cut " + std::to_string(cut) + " is more than the " + std::to_string(bytes.size()) +
                         " bytes that " + files[0] + " makes");
    bytes.resize(bytes.size() - cut);
    hostkit::writeFileAtomically(files[1], bytes);
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "dump") {
        const bool csv = !rest.empty() && rest[0] == "--csv";
        if (rest.size() != (csv ? 2u : 1u)) throw UsageError("dump needs one file, optionally after --csv");
        return dump(rest.back(), csv);
    }
    if (command == "check") {
        if (rest.size() != 1) throw UsageError("check needs one file");
        return check(rest[0]);
    }
    if (command == "make") return make(rest);
    throw UsageError("unknown command \"" + command + "\" (the commands are dump, check and make)");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on Linux: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    return hostkit::runTool("statfile", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
