// screen: one call of BIGORDER or ORDER for every statistics file of the data
// tree, through the DLL loaded once, as the host's screen runs it.
#include "tools/datahost/session.h"

#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"
#include "tools/common/win_unicode.h"
#include "tools/datahost/bar_file.h"
#include "tools/datahost/call_notes.h"
#include "tools/datahost/screen.h"
#include "tools/datahost/screen_days.h"
#include "tools/datahost/host_calls.h"
#include "tools/datahost/options.h"
#include "tools/datahost/screen_workers.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>

namespace datahost {

using toolcommon::Indicator;
using toolcommon::say;

namespace {

// A progress line on standard error while that is a console: shown at the
// first instrument, then at most four times a second; cleared before anything
// else is written there.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), on_(toolcommon::isConsole(STD_ERROR_HANDLE)) { active_ = this; }
    ~Progress() {
        clear();
        active_ = nullptr;
    }
    void show(std::size_t done) {
        if (!on_ || (last_ && GetTickCount() - *last_ < 250)) return;
        last_ = GetTickCount();
        std::fprintf(stderr, "\rdatahost: %s", say("screen: %1 of %2 instruments", done, total_).c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void clear() {
        if (!shown_) return;
        std::fprintf(stderr, "\r%*s\r", 60, "");
        std::fflush(stderr);
        shown_ = false;
    }
    static Progress* active() { return active_; }

private:
    static inline Progress* active_ = nullptr;
    std::size_t total_;
    bool on_;
    bool shown_ = false;
    std::optional<DWORD> last_;
};

// DATAHOST_SCREEN=plain: the screen as a reference, one process reading
// every file itself; else spread over processes, with the days of the
// wrapper's native pass where it made one.
bool plainScreen() { return environmentText("DATAHOST_SCREEN") == "plain"; }

// The days file the wrapper's native pass made in the run directory for
// this run (DATAHOST_DAYS names it there), mapped into memory, so that only
// the parts the calls use are read; none without one, or when it cannot be
// read, and each file is then read for its days.
class PassDays {
    static constexpr DWORD kPassWait = 60000;  // at most about a minute, in steps of a millisecond

public:
    explicit PassDays(const Session& session) {
        const std::string name = environmentText("DATAHOST_DAYS");
        if (name.empty()) return;
        const std::wstring path = toolcommon::wideOf(session.runFolder + "\\" + name);
        // The wrapper's pass runs while this program starts: its file, or its
        // mark that it made none, comes when it ends.
        const std::wstring none = path + L".none";
        for (DWORD waited = 0; GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited) {
            if (GetFileAttributesW(none.c_str()) != INVALID_FILE_ATTRIBUTES || waited == kPassWait) return;
            Sleep(1);
        }
        file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER size;
        if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size) || size.QuadPart == 0 || size.HighPart != 0) return;
        mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!mapping_) return;
        view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
        if (!view_) return;
        try {
            index_.emplace(static_cast<const std::uint8_t*>(view_), static_cast<std::size_t>(size.QuadPart));
        } catch (const std::exception&) {
        }
    }
    ~PassDays() {
        index_.reset();
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    PassDays(const PassDays&) = delete;
    PassDays& operator=(const PassDays&) = delete;
    const DaysIndex* index() const { return index_ ? &*index_ : nullptr; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    std::optional<DaysIndex> index_;
};

}  // namespace

void clearProgress() {
    if (Progress* p = Progress::active()) p->clear();
}

int runScreen(const Options& o, const Session& session) {
    const Indicator which = *o.which;
    const bool plain = plainScreen();
    std::optional<PassDays> days;
    ScreenRequest request;
    request.which = which;
    request.params[0] = o.params[0];
    request.params[1] = o.params[1];
    request.fieldPicked = fieldPick(which, o.params[0], o.params[1]).picked;
    request.pick.day = o.date;
    request.pick.last = o.last.value_or(1);
    auto learnDays = [&] {
        if (plain) return;
        days.emplace(session);
        request.days = days->index();
    };
    if (isScreenWorker()) {
        learnDays();
        return runScreenWorker(*session.dll, request);
    }

    const std::string tree = session.runFolder + "\\data";
    const std::string treeName = shownDataPath("", tree);
    if (toolcommon::pathKind(tree) != toolcommon::PathKind::Folder) throw std::runtime_error(say("no data tree at %1", treeName));
    const std::vector<ScreenTarget> targets = screenTargets(tree, o.markets);
    if (targets.empty())
        throw std::runtime_error(say("no statistics file in %1 (its %2 DAYSTAT directories)", treeName, marketFolders(MarketList::And)));

    std::optional<BarFile> sameBars;
    if (!o.bars.empty()) {
        sameBars = readBarFile(o.bars, o.wordColumns, o.columnAliases);
        noteIgnoredColumns(o.bars, sameBars->ignored);
    }
    const FieldPick field = fieldPick(which, o.params[0], o.params[1]);
    if (!field.picked) warn(field.note);

    request.sameBars = sameBars ? &sameBars->bars : nullptr;
    // The same bars for all may come from standard input, which only this process reads.
    const std::size_t processes = plain || sameBars ? 1 : screenProcesses(targets.size());
    std::vector<ScreenRow> rows;
    try {
        Progress progress(targets.size());
        // The days are learnt while the workers start; the calls take them from request.
        rows = screenInProcesses(*session.dll, targets, request, processes, learnDays,
                                 [&](std::size_t done) { progress.show(done); });
    } catch (const WorkerEnded&) {
        return 2;  // it said why on standard error, as a crash in this process says
    }
    if (o.date) {
        // A day after every instrument's last bar: each row says so, and this once for all.
        std::optional<std::int64_t> latest;
        for (const ScreenRow& r : rows)
            if (r.lastDay) latest = std::max(latest.value_or(*r.lastDay), *r.lastDay);
        if (latest && *o.date > *latest)
            warn(say("--date %1 lies past all the data: the last bar of any instrument is of %2", toolcommon::formatIsoDate(*o.date),
                     toolcommon::formatIsoDate(*latest)));
    }
    std::set<std::string> faultyFiles;
    for (const ScreenRow& r : rows)
        if (r.fileFault) faultyFiles.insert(r.market + "/" + r.code);
    const std::size_t faulty = faultyFiles.size();
    if (faulty)
        warn(toolcommon::sayCount(faulty, "%1 file's days repeat or fall, which the reason column tells",
                                  "%1 files' days repeat or fall, which the reason column tells"));
    if (o.top || o.bottom) {
        std::size_t leftOut = 0;
        rows = ranked(rows, o.top.has_value(), o.top ? *o.top : *o.bottom, leftOut);
        if (leftOut)
            note(toolcommon::sayCount(leftOut, "%1 row without a value left out of the ranking",
                                      "%1 rows without a value left out of the ranking"));
    }
    toolcommon::writeOutput("-", screenCsv(rows));
    // 1 tells a script that no row holds a value: every call was refused, or
    // none had a value for the bars asked for.
    return std::any_of(rows.begin(), rows.end(), [](const ScreenRow& r) { return !r.value.empty(); }) ? 0 : 1;
}

}  // namespace datahost
