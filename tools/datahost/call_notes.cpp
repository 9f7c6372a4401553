/*
 * Works out, from a call's own inputs, the sentences that explain its result, and turns a file's
 * record days into bar times. statFileState sorts a file's bytes by size, refusalReason and
 * barWarnings word what that state implies, and fieldPick words the parameters through the helpers
 * at the top. Nothing here keeps state between calls. writeBarTimes is the one loop that makes
 * bars of records; barsFromRecords runs it twice, first to count and then to fill.
 */
#include "tools/datahost/call_notes.h"

#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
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
using toolcommon::say;
using toolcommon::sayCount;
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

// A parameter that reads as the whole number written: told without a clause.
bool plainParameter(const std::optional<std::uint32_t>& bits) {
    if (!bits) return false;
    const float f = hostkit::bitsFloat(*bits);
    // Plain means that the value as read and the value as given have the same text: 3.0 gives "3"
    // twice, while 2.5 gives "2" against "2.5". NaN, infinities and sizes from 2147483648 up are
    // never plain, so parameterText goes on to their clauses.
    return std::isfinite(f) && std::fabs(f) < 2147483648.0f &&
           std::to_string(parameterValue(bits)) == toolcommon::formatFloat32(*bits);
}

// "param1 3", "param1 2.5, which truncates to 2", "param1 not supplied, which reads as 0".
std::string parameterText(const char* name, const std::optional<std::uint32_t>& bits) {
    if (!bits) return say("%1 not supplied, which reads as 0", name);
    const std::string given = toolcommon::formatFloat32(*bits);
    if (plainParameter(bits)) return std::string(name) + " " + given;
    const float f = hostkit::bitsFloat(*bits);
    const std::string whole = std::to_string(parameterValue(bits));
    // This has to come before the range test: an infinity would pass that one too, and a NaN,
    // which compares false, would fall through to the truncation clause.
    if (!std::isfinite(f)) return say("%1 %2, which is no whole number", name, given);
    if (std::fabs(f) >= 2147483648.0f)
        return say("%1 %2, which is out of range for a 32-bit whole number (read as %3)", name, given, whole);
    return say("%1 %2, which truncates to %3", name, given, whole);
}

// The parameter as the subject of a sentence: its clause closed by a comma.
std::string parameterSubject(const char* name, const std::optional<std::uint32_t>& bits) {
    const std::string text = parameterText(name, bits);
    // 2.5 gives "param1 2.5, which truncates to 2," so that "picks no field" can follow; a plain 3
    // has no clause to close.
    return plainParameter(bits) ? text : say("%1,", text);
}

}  // namespace

std::string StatFileState::description() const {
    switch (kind) {
        case NoMarket: return say("none: %1", noMarketText());
        // The hint is joined on without a separator, so it has to bring its own leading space or
        // punctuation.
        case Missing: return say("%1: not found", shown) + hint;
        case NotAFile: return say("%1: a directory, not a file", shown);
        case TooShort:
            return sayCount(bytes.size(), "%2: %1 byte, too short to use (%3 at least)",
                            "%2: %1 bytes, too short to use (%3 at least)", shown, data::kMinStatFileSize);
        case Usable: break;
    }
    const toolcommon::RecordLayout f = toolcommon::recordLayout(bytes.size());
    // whole leaves out a record cut short, which recordCount includes.
    const std::uint64_t whole = f.whole;
    return f.cutBytes ? sayCount(whole, "%2: %3 bytes, %1 whole record and one cut short",
                                 "%2: %3 bytes, %1 whole records and one cut short", shown, bytes.size())
                      : sayCount(whole, "%2: %3 bytes, %1 whole record", "%2: %3 bytes, %1 whole records", shown, bytes.size());
}

std::string StatFileState::noMarketText() const {
    return (index ? say("the code \"%1\" belongs to no market as an index", shown)
                  : say("the code \"%1\" belongs to no market", shown)) +
           hint;
}

// Yields only Missing, TooShort or Usable; the other kinds, index and hint are for the caller to
// set. An empty vector is a file of no bytes, not a missing one.
StatFileState statFileState(const std::string& shown, std::optional<std::vector<std::uint8_t>> bytes) {
    StatFileState s;
    s.shown = shown;
    if (!bytes) return s;
    s.bytes = std::move(*bytes);
    s.kind = s.bytes.size() < data::kMinStatFileSize ? StatFileState::TooShort : StatFileState::Usable;
    return s;
}

// file may be null: the reasons that would use it then fall through to data::refusalText, as does
// NoMarket when the state given is of another kind.
std::string refusalReason(data::Refusal why, Indicator which, std::int32_t period, const StatFileState* file) {
    switch (why) {
        case data::Refusal::None:
            return which == Indicator::First ? say("no bars") : say("for a reason datahost cannot tell");
        case data::Refusal::WrongPeriod:
            return say("%1 needs period type %2, not %3", indicatorName(which), wantedPeriod(which), period);
        case data::Refusal::NoMarket:
            if (file && file->kind == StatFileState::NoMarket) return file->noMarketText();
            break;
        case data::Refusal::NoFile:
        case data::Refusal::UnreadableFile:
        case data::Refusal::FileTooShort:
            if (file) return say("no usable statistics file: %1", file->description());
            break;
        default:
            break;
    }
    return data::refusalText(why);
}

FieldPick fieldPick(Indicator which, const std::optional<std::uint32_t>& param1,
                    const std::optional<std::uint32_t>& param2) {
    const auto field = pickedField(which, param1, param2);
    if (which == Indicator::BigOrder) {
        if (field) {
            const std::int32_t p2 = parameterValue(param2);
            // A param2 outside 1 to 3 still picks a field, so it earns only a note. The test is on
            // the value as read: 2.5 reads as 2 and passes in silence, while 9, or a param2 not
            // supplied, which reads as 0, gets the note.
            return {true, *field + " / 1000",
                    p2 < 1 || p2 > 3 ? say("%1 is outside 1 to 3: the group's middle field", parameterSubject("param2", param2))
                                     : std::string()};
        }
        return {false, "",
                say("%1 picks no field (BIGORDER takes 1 or 2); the call returns 0 and writes no value, only 0.0 to bars "
                    "older than the record under its cursor",
                    parameterSubject("param1", param1))};
    }
    if (field) return {true, *field, ""};
    return {false, "",
            say("%1 picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2); the call returns 0 and writes no "
                "value, only 0.0 to bars older than the record under its cursor",
                parameterSubject("param1", param1))};
}

std::string FieldPick::text() const {
    if (!picked) return say("none: %1", note);
    return note.empty() ? field : say("%1 (%2)", field, note);
}

std::vector<std::string> barWarnings(const std::vector<hostkit::Bar>& bars, const StatFileState* file) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        // Bars of equal time are no step back. The loop starts at the second bar, so an empty or
        // single-bar chart gets no order warning.
        if (bars[i].time >= bars[i - 1].time) continue;
        out.push_back(say("the bars are not in ascending time order: bar %1 (%2) is older than bar %3 (%4); the plug-in walks "
                          "bars and records forward together, so bars after a step back get nothing or 0.0: sort the bars "
                          "oldest first",
                          i + 1, formatIsoDate(dayOf(bars[i].time)), i, formatIsoDate(dayOf(bars[i - 1].time))));
        // Only the first step back is told.
        break;
    }
    if (!file || file->kind != StatFileState::Usable || bars.empty()) return out;
    const std::uint64_t records = recordCount(file->bytes);
    const data::ByteSpan span = data::spanOf(file->bytes);
    std::unordered_set<std::int32_t> days;
    for (std::uint64_t n = 0; n < records; ++n) days.insert(data::recordDay(span, n));
    // One bar with a record of its day is enough to drop this warning; an order warning already in
    // out is still returned.
    for (const hostkit::Bar& b : bars)
        if (days.count(dayOf(b.time))) return out;
    out.push_back(say("no bar has a record of its day, so no bar gets a value: the bars run from %1 to %2, the file's records "
                      "from %3 to %4",
                      formatIsoDate(dayOf(bars.front().time)), formatIsoDate(dayOf(bars.back().time)),
                      formatIsoDate(data::recordDay(span, 0)), formatIsoDate(data::recordDay(span, records - 1))));
    return out;
}

std::vector<hostkit::Bar> barsFromRecords(const std::vector<std::uint8_t>& file, std::size_t* leftOut) {
    std::vector<hostkit::Bar> bars(writeBarTimes(file, nullptr));
    // The counting pass ran the same loop over the same bytes, so bars has exactly the room this
    // one fills.
    const std::size_t written = writeBarTimes(file, reinterpret_cast<std::uint8_t*>(bars.data()));
    if (leftOut) *leftOut = static_cast<std::size_t>(recordCount(file)) - written;
    return bars;
}

std::optional<std::int32_t> barTimeOfDay(std::int32_t day) {
    if (day > data::kLastBarDay) return std::nullopt;  // its midnight is past what a bar time holds
    // The product has to fit 32 bits: 24855 * 86400 is 2147472000 and fits, while one day more
    // would pass 2147483647.
    return day * kSecondsPerDay;
}

std::size_t writeBarTimes(const std::vector<std::uint8_t>& file, std::uint8_t* bars) {
    const data::ByteSpan span = data::spanOf(file);
    const std::uint64_t records = recordCount(file);
    std::size_t used = 0;
    for (std::uint64_t n = 0; n < records; ++n) {
        const std::optional<std::int32_t> time = barTimeOfDay(data::recordDay(span, n));
        if (!time) continue;
        // used, not n, gives the place, so the bars stay packed: if record 1 of 0 to 2 is left
        // out, record 2 lands in bar 1. The buffer needs room for as many bars as a call with null
        // returns.
        if (bars) std::memcpy(bars + used * sizeof(hostkit::Bar), &*time, sizeof *time);
        ++used;
    }
    return used;
}

}  // namespace datahost
