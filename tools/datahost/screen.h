// A screen: one indicator call for every instrument of a data tree, as the
// host runs it over a whole market, reduced to one CSV row per instrument
// (or per bar, for the last N). The calls themselves are the caller's; this
// is what comes before and after them.
#pragma once

#include "tools/datahost/call_notes.h"
#include "hostkit/record_builder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

// One statistics file of the tree and how a call reaches it.
struct ScreenTarget {
    std::string code;       // the file's name without ".DAT"
    std::string directory;  // "sh", "sz" or "B$" as the tree spells it
    std::string market;     // "SH", "SZ" or "B$"
    std::string path;       // the file, below the tree's root
    bool index = false;     // the code reaches the file as an index
    std::string unreachable;  // why no code reaches this file, or empty
    std::string below;        // path below the tree: "sz/DAYSTAT/000002.DAT", as the tree spells it
};

// The .DAT files of the markets' statistics directories below dataTree (all
// three, or those named: "sh", "sz", "B$"), in market and code order. Names
// are matched without regard to case, as Windows matches them.
std::vector<ScreenTarget> screenTargets(const std::string& dataTree, const std::vector<std::string>& markets);

struct ScreenRow {
    std::string code, market, date, value, reason;
    std::optional<float> number;          // the value, for ranking
    std::optional<std::int64_t> lastDay;  // the day of the instrument's last bar, where it was called
    bool fileFault = false;               // the file's days repeat or fall
};

// What to take of each instrument's results: its value on one day, or its last N.
struct ScreenPick {
    std::optional<std::int64_t> day;
    std::size_t last = 1;
};

// One instrument's bars after its call returned 0: how many, and bar i's time,
// result slot and why the slot is what it is (empty for a plain value), read
// only for the bars the rows show; and what is wrong with the file, if anything.
struct CalledBars {
    std::size_t count;
    std::function<std::int32_t(std::size_t)> time;
    std::function<std::uint32_t(std::size_t)> slot;
    std::function<std::string(std::size_t)> reason;
    std::string fileNote;
};

// The rows of one instrument whose call returned 0.
void addResultRows(const ScreenTarget& t, const CalledBars& bars, const ScreenPick& pick, std::vector<ScreenRow>& rows);
// The row of an instrument without a value at all: refused, or never called.
void addReasonRow(const ScreenTarget& t, const std::string& reason, std::vector<ScreenRow>& rows);

// The rows with values, largest first (top) or smallest first, at most count;
// the number of rows without a value, which cannot be ranked, in leftOut.
std::vector<ScreenRow> ranked(const std::vector<ScreenRow>& rows, bool top, std::size_t count, std::size_t& leftOut);

// "code,market,date,value,reason" and the rows.
std::string screenCsv(const std::vector<ScreenRow>& rows);

}  // namespace datahost
