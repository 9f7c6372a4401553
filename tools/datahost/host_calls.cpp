#include "tools/datahost/host_calls.h"

#include "daystat/day_stat_file.h"
#include "hostkit/export_names.h"
#include "hostkit/record_builder.h"
#include "tools/common/messages.h"
#include "tools/datahost/in_english.h"
#include "tools/datahost/slot_reasons.h"
#include "tools/common/stat_check.h"
#include "tools/common/tool_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace datahost {

using toolcommon::Indicator;
using toolcommon::say;
using toolcommon::StatLocation;
using toolcommon::wantedPeriod;

namespace {

const char* decoratedName(Indicator which) {
    return which == Indicator::BigOrder ? hostkit::kBigOrderExportName
           : which == Indicator::Order  ? hostkit::kOrderExportName
                                        : hostkit::kFirstExportName;
}

hostkit::IndicatorFn exportOf(const hostkit::DataDll& dll, Indicator which) {
    return which == Indicator::BigOrder ? dll.bigOrder : which == Indicator::Order ? dll.order : dll.first;
}

// The first bar a row shows, of a clean file's whole chart of `bars` bars:
// the bar of the day picked (the last bar where none is of that day), or the
// first of the last ones picked. The call is given the bars from there on
// alone, which gives every one of them the same slot as the whole chart: the
// days rise from record 0, so the walk reaches bar `first`, of record
// first's day b, with the cursor on record 0, of a day r below b, and skips
// at most b - r steps, each onto a record of a higher day; record first, of
// day b, lies within them (first <= b - r), and the skip pairs the bar with
// it, as rule 3 pairs it in the whole chart; each later bar then finds the
// record before its own under the cursor and pairs with its own in one step.
std::size_t firstShownBar(const FileDays& file, std::size_t bars, const ScreenPick& pick) {
    if (bars == 0) return 0;
    if (pick.day) {
        std::size_t low = 0, high = bars;  // days rise: the first bar of a day at or after the one picked
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (file.day(mid) < *pick.day) low = mid + 1;
            else high = mid;
        }
        return low < bars && file.day(low) == *pick.day ? low : bars - 1;
    }
    return bars > pick.last ? bars - pick.last : 0;
}

}  // namespace

std::uint32_t callExport(const void* fn, std::initializer_list<std::uint32_t> args, const std::string& name) {
    hostkit::FpuCallState state{hostkit::kX87Default, 0, hostkit::kMxcsrDefault, 0, 0, 0, 0};
    const std::uint32_t result = hostkit::callChecked(fn, args, state);
    if (state.stackDelta != 0)
        throw std::runtime_error(
            say("%1 left the stack pointer %2 bytes off: it does not remove its own arguments as stdcall does", name, state.stackDelta));
    return result;
}

hostkit::HostMemory& RecordArena::forBars(std::size_t bars) {
    // Bars, result slots and guards, the code, the parameters and the record.
    const std::size_t needed = bars * 40 + (1u << 16);
    if (!memory_ || needed > capacity_) {
        capacity_ = std::max<std::size_t>(needed * 2, 4u << 20);
        memory_.reset();
        memory_ = std::make_unique<hostkit::HostMemory>(capacity_);
    }
    return *memory_;
}

CallRecord::CallRecord(hostkit::HostMemory& memory, const std::optional<std::string>& code, bool index,
                       std::int32_t period, const std::optional<std::uint32_t> (&params)[2])
    : builder((memory.reset(), memory)) {
    builder.code = code;
    builder.indexFlag = index ? 1 : 0;
    builder.periodType = period;
    for (int k = 0; k < 2; ++k)
        if (params[k]) builder.params[k] = {*params[k]};
}

CallOutcome callIndicator(const hostkit::DataDll& dll, Indicator which, CallRecord& record,
                          const std::function<void(hostkit::RecordBuilder&)>& fill) {
    hostkit::RecordBuilder& builder = record.builder;
    const data::HostCalcRecord* laid = builder.build();
    if (fill) fill(builder);
    const auto returned = static_cast<std::int32_t>(
        callExport(reinterpret_cast<const void*>(exportOf(dll, which)), {hostkit::argOf(laid)}, decoratedName(which)));
    if (!builder.guardsIntact()) throw std::runtime_error(say("%1 wrote outside the result buffer", decoratedName(which)));
    const data::Refusal why = returned == -1 ? refusalOf(which, laid) : data::Refusal::None;
    return {returned, why};
}

void screenCall(const hostkit::DataDll& dll, const ScreenTarget& t, const ScreenRequest& request, RecordArena& arena,
                std::vector<ScreenRow>& rows) {
    if (!t.unreachable.empty()) return addReasonRow(t, t.unreachable, rows);
    const std::int32_t period = wantedPeriod(request.which);
    // The file below the tree, as the system spells paths: sz\DAYSTAT\000002.DAT.
    const StatLocation shownAt{t.market, t.directory, t.code, ""};
    const std::string shown = shownAt.relativePath(toolsystem::kPathSeparator);
    // A clean file whose days the native pass learnt is read here only if a
    // row needs its bytes; any other is read first, for its days.
    const FileDays* known = request.days && !request.sameBars ? request.days->find(t.below) : nullptr;
    if (known && !known->clean()) known = nullptr;
    std::vector<std::uint8_t> bytes;
    bool haveBytes = false;
    // A file that cannot be read is the plug-in's refusal too; the screen goes on.
    // What goes into the rows is English (InEnglish); an error that ends the
    // screen is said in the run's language.
    auto readBytes = [&]() -> std::optional<std::string> {
        if (haveBytes) return std::nullopt;
        const InEnglish english;
        try {
            bytes = toolcommon::readFileBytes(t.path);
        } catch (const std::exception& e) {
            std::string what = e.what();
            const std::size_t at = what.find(t.path);
            if (at != std::string::npos) what.replace(at, t.path.size(), shown);
            return what;
        }
        haveBytes = true;
        return std::nullopt;
    };
    if (!known) {
        if (const auto failed = readBytes()) return addReasonRow(t, *failed, rows);
    }
    // Each file's own days go straight into host memory as the bars' times:
    // the whole chart of count bars, or, for a clean file, the bars from
    // `first` on, those the rows show.
    const std::size_t count = request.sameBars ? request.sameBars->size()
                              : known          ? known->writeBarTimes(nullptr)
                                               : writeBarTimes(bytes, nullptr);
    const std::size_t first = known ? firstShownBar(*known, count, request.pick) : 0;
    CallRecord record(arena.forBars(count - first), t.code, t.index, period, request.params);
    if (request.sameBars)
        record.builder.bars = *request.sameBars;
    else
        record.builder.blankBars = count - first;
    const CallOutcome call = callIndicator(dll, request.which, record, [&](hostkit::RecordBuilder& b) {
        if (request.sameBars) return;
        if (known)
            known->writeBarTimes(b.barMemory(), first);
        else
            writeBarTimes(bytes, b.barMemory());
    });
    if (call.returned == -1) {
        const auto failed = readBytes();
        const InEnglish english;
        const StatFileState file =
            failed ? statFileState(shown, std::nullopt) : statFileState(shown, std::move(bytes));
        return addReasonRow(t, "refused: " + refusalReason(call.refusal, request.which, period, &file), rows);
    }
    // The bars are read back where they lie in host memory, only those the
    // rows show; a clean file's from its days. Bar i of the whole chart has
    // slot i - first.
    const hostkit::RecordBuilder& b = record.builder;
    auto timeAt = [&](std::size_t i) {
        if (known) return known->barTime(i);
        std::int32_t time;
        std::memcpy(&time, b.barMemory() + sizeof(hostkit::Bar) * i, sizeof time);
        return time;
    };
    auto slotAt = [&](std::size_t i) { return b.resultAt(i - first); };
    // Why a slot is what it is, worked out only for a shown slot that is
    // no plain value: left alone, 0, or from a file with a record cut short.
    // A clean file has no record cut short and days that rise.
    std::optional<toolcommon::StatFindings> findings;
    if (!known) findings = toolcommon::checkStatFile(data::spanOf(bytes));
    const bool cutShort = findings && findings->cutBytes != 0;
    std::vector<std::int32_t> times;
    std::vector<data::WalkReason> reasons;
    WalkCall walk;
    walk.file = &bytes;
    walk.barTimes = &times;
    walk.fieldPicked = request.fieldPicked;
    auto reasonAt = [&](std::size_t i) {
        const std::uint32_t slot = slotAt(i);
        if (slot != hostkit::kUntouched && slot != 0 && !cutShort) return std::string();
        if (reasons.empty()) {
            if (readBytes()) bytes.clear();  // gone since the pass: the reasons of an empty file
            if (!findings) findings = toolcommon::checkStatFile(data::spanOf(bytes));
            for (std::size_t k = 0; k < count; ++k) times.push_back(timeAt(k));
            reasons.resize(count);
            data::walkBarsRef(data::spanOf(bytes), times.data(), count, reasons.data());
        }
        walk.findings = &*findings;
        const InEnglish english;
        return slotReasonText(walk, reasons, i);
    };
    const auto daysWarning = [&] {
        const InEnglish english;
        return findings ? fileDaysWarning(*findings) : std::nullopt;
    }();
    addResultRows(t, {count, timeAt, slotAt, reasonAt, daysWarning.value_or("")}, request.pick, rows);
}

std::vector<ScreenRow> screenCalls(const hostkit::DataDll& dll, const std::vector<ScreenTarget>& targets,
                                   const ScreenRequest& request, const std::function<void(std::size_t)>& progress) {
    std::vector<ScreenRow> rows;
    RecordArena arena;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        progress(k);
        screenCall(dll, targets[k], request, arena, rows);
    }
    return rows;
}

}  // namespace datahost
