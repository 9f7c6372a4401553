#include "tools/datahost/call_notes.h"

#include "tools/common/civil_date.h"
#include "daystat/day_stat_file.h"
#include "tools/common/number_text.h"
#include "daystat/civil_days.h"
#include "tools/common/stat_check.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace datahost {

using toolcommon::Indicator;
using toolcommon::indicatorName;
using toolcommon::parameterValue;
using toolcommon::pickedField;
using toolcommon::wantedPeriod;

namespace {

using data::kSecondsPerDay;

std::int32_t dayOf(std::int32_t time) { return data::barDayNumber(time); }
using toolcommon::formatIsoDate;

// Whole records and one cut short, as statfile counts them: from the size,
// once or twice for each file of a screen.
std::uint64_t recordCount(const std::vector<std::uint8_t>& file) { return toolcommon::recordLayout(file.size()).count; }

// "param1 3", "param1 2.5, which truncates to 2", "param1 not supplied, which reads as 0".
std::string parameterText(const char* name, const std::optional<std::uint32_t>& bits) {
    if (!bits) return std::string(name) + " not supplied, which reads as 0";
    const std::string given = toolcommon::formatFloat32(*bits);
    const float f = hostkit::bitsFloat(*bits);
    if (!std::isfinite(f)) return std::string(name) + " " + given + ", which is no whole number";
    if (std::fabs(f) >= 2147483648.0f)
        return std::string(name) + " " + given + ", which is out of range for a 32-bit whole number (read as " +
               std::to_string(parameterValue(bits)) + ")";
    const std::string whole = std::to_string(parameterValue(bits));
    return std::string(name) + " " + given + (whole == given ? "" : ", which truncates to " + whole);
}

// The parameter as the subject of a sentence: its clause closed by a comma.
std::string parameterSubject(const char* name, const std::optional<std::uint32_t>& bits) {
    const std::string text = parameterText(name, bits);
    return text.find(", which") == std::string::npos ? text : text + ",";
}

}  // namespace

std::string StatFileState::description() const {
    switch (kind) {
        case NoMarket: return "none: " + noMarketText();
        case Missing: return shown + ": not found" + hint;
        case NotAFile: return shown + ": a directory, not a file";
        case TooShort:
            return shown + ": " + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes") +
                   ", too short to use (" + std::to_string(data::kMinStatFileSize) + " at least)";
        case Usable: break;
    }
    const toolcommon::RecordLayout f = toolcommon::recordLayout(bytes.size());
    const std::uint64_t whole = f.whole;
    std::string text = shown + ": " + std::to_string(bytes.size()) + " bytes, " + std::to_string(whole) + " whole record" +
                       (whole == 1 ? "" : "s");
    if (f.cutBytes) text += " and one cut short";
    return text;
}

std::string StatFileState::noMarketText() const {
    return "the code \"" + shown + "\" belongs to no market" + (index ? " as an index" : "") + hint;
}

StatFileState statFileState(const std::string& shown, std::optional<std::vector<std::uint8_t>> bytes) {
    StatFileState s;
    s.shown = shown;
    if (!bytes) return s;
    s.bytes = std::move(*bytes);
    s.kind = s.bytes.size() < data::kMinStatFileSize ? StatFileState::TooShort : StatFileState::Usable;
    return s;
}

std::string refusalReason(data::Refusal why, Indicator which, std::int32_t period, const StatFileState* file) {
    switch (why) {
        case data::Refusal::None:
            return which == Indicator::First ? "no bars" : "for a reason datahost cannot tell";
        case data::Refusal::WrongPeriod:
            return std::string(indicatorName(which)) + " needs period type " + std::to_string(wantedPeriod(which)) +
                   ", not " + std::to_string(period);
        case data::Refusal::NoMarket:
            if (file && file->kind == StatFileState::NoMarket) return file->noMarketText();
            break;
        case data::Refusal::NoFile:
        case data::Refusal::UnreadableFile:
        case data::Refusal::FileTooShort:
            if (file) return "no usable statistics file: " + file->description();
            break;
        default:
            break;
    }
    return data::refusalText(why);
}

FieldPick fieldPick(Indicator which, const std::optional<std::uint32_t>& param1,
                    const std::optional<std::uint32_t>& param2) {
    const auto field = pickedField(which, param1, param2);
    const char* const kNoValue = "; the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor";
    if (which == Indicator::BigOrder) {
        if (field) {
            const std::int32_t p2 = parameterValue(param2);
            return {true, *field + " / 1000",
                    p2 < 1 || p2 > 3 ? parameterSubject("param2", param2) + " is outside 1 to 3: the group's middle field"
                                     : std::string()};
        }
        return {false, "", parameterSubject("param1", param1) + " picks no field (BIGORDER takes 1 or 2)" + kNoValue};
    }
    if (field) return {true, *field, ""};
    return {false, "",
            parameterSubject("param1", param1) + " picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2)" +
                kNoValue};
}

std::string FieldPick::text() const {
    if (!picked) return "none: " + note;
    return note.empty() ? field : field + " (" + note + ")";
}

std::vector<std::string> barWarnings(const std::vector<hostkit::Bar>& bars, const StatFileState* file) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        if (bars[i].time >= bars[i - 1].time) continue;
        out.push_back("the bars are not in ascending time order: bar " + std::to_string(i + 1) + " (" +
                      formatIsoDate(dayOf(bars[i].time)) + ") is older than bar " + std::to_string(i) + " (" +
                      formatIsoDate(dayOf(bars[i - 1].time)) +
                      "); the plug-in walks bars and records forward together, so bars after a step back get "
                      "nothing or 0.0: sort the bars oldest first");
        break;
    }
    if (!file || file->kind != StatFileState::Usable || bars.empty()) return out;
    const std::uint64_t records = recordCount(file->bytes);
    const data::ByteSpan span = data::spanOf(file->bytes);
    std::unordered_set<std::int32_t> days;
    for (std::uint64_t n = 0; n < records; ++n) days.insert(data::recordDay(span, n));
    for (const hostkit::Bar& b : bars)
        if (days.count(dayOf(b.time))) return out;
    out.push_back("no bar has a record of its day, so no bar gets a value: the bars run from " +
                  formatIsoDate(dayOf(bars.front().time)) + " to " + formatIsoDate(dayOf(bars.back().time)) +
                  ", the file's records from " + formatIsoDate(data::recordDay(span, 0)) + " to " +
                  formatIsoDate(data::recordDay(span, records - 1)));
    return out;
}

std::vector<hostkit::Bar> barsFromRecords(const std::vector<std::uint8_t>& file, std::size_t* leftOut) {
    std::vector<hostkit::Bar> bars(writeBarTimes(file, nullptr));
    const std::size_t written = writeBarTimes(file, reinterpret_cast<std::uint8_t*>(bars.data()));
    if (leftOut) *leftOut = static_cast<std::size_t>(recordCount(file)) - written;
    return bars;
}

std::optional<std::int32_t> barTimeOfDay(std::int32_t day) {
    if (day > data::kLastBarDay) return std::nullopt;  // its midnight is past what a bar time holds
    return day * kSecondsPerDay;
}

std::size_t writeBarTimes(const std::vector<std::uint8_t>& file, std::uint8_t* bars) {
    const data::ByteSpan span = data::spanOf(file);
    const std::uint64_t records = recordCount(file);
    std::size_t used = 0;
    for (std::uint64_t n = 0; n < records; ++n) {
        const std::optional<std::int32_t> time = barTimeOfDay(data::recordDay(span, n));
        if (!time) continue;
        if (bars) std::memcpy(bars + used * sizeof(hostkit::Bar), &*time, sizeof *time);
        ++used;
    }
    return used;
}

}  // namespace datahost
