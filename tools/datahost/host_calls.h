// Indicator calls through DATA.dll as the host makes them (Windows only): one
// call on a record laid out in host memory, and the screen's call for every
// instrument of a data tree. datahost and the benchmark share them.
#pragma once

#include "hostkit/dll_client.h"
#include "hostkit/host_memory.h"
#include "tools/common/plugin_rules.h"
#include "tools/datahost/screen.h"
#include "tools/datahost/screen_days.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

// Calls an export under the processor's default FPU state, as a host runs;
// throws when it does not clean up its own arguments as stdcall does.
std::uint32_t callExport(const void* fn, std::initializer_list<std::uint32_t> args, const std::string& name);

struct CallOutcome {
    std::int32_t returned;
    data::Refusal refusal;  // the plug-in's reason, where returned is -1
};

// Host memory reused from call to call, grown for the largest chart yet.
class RecordArena {
public:
    hostkit::HostMemory& forBars(std::size_t bars);

private:
    std::unique_ptr<hostkit::HostMemory> memory_;
    std::size_t capacity_ = 0;
};

// A record for the call on fresh memory: code, index flag, period type and
// parameters; the caller adds the bars.
struct CallRecord {
    CallRecord(hostkit::HostMemory& memory, const std::optional<std::string>& code, bool index, std::int32_t period,
               const std::optional<std::uint32_t> (&params)[2]);
    hostkit::RecordBuilder builder;
};

// Lays the record out, lets fill write into its host memory (the bars, say),
// and makes one call of the indicator, whose slots the builder then holds; throws when the call writes outside
// the result buffer. A refused call is given to the plug-in's own code in
// this process as well, for its reason.
CallOutcome callIndicator(const hostkit::DataDll& dll, toolcommon::Indicator which, CallRecord& record,
                          const std::function<void(hostkit::RecordBuilder&)>& fill = {});

struct ScreenRequest {
    toolcommon::Indicator which = toolcommon::Indicator::Order;
    std::optional<std::uint32_t> params[2];
    bool fieldPicked = true;  // fieldPick(which, params...).picked: else paired bars get no value
    const std::vector<hostkit::Bar>* sameBars = nullptr;  // else each file's own days
    const DaysIndex* days = nullptr;  // the days of clean files, learnt beforehand; else each file is read for them
    ScreenPick pick;
};

// The call of one target and its rows, on host memory from arena.
void screenCall(const hostkit::DataDll& dll, const ScreenTarget& target, const ScreenRequest& request, RecordArena& arena,
                std::vector<ScreenRow>& rows);

// One call for each target, in turn, on the daily chart; the rows of all.
// progress is told how many targets are done before each.
std::vector<ScreenRow> screenCalls(const hostkit::DataDll& dll, const std::vector<ScreenTarget>& targets,
                                   const ScreenRequest& request, const std::function<void(std::size_t)>& progress);

}  // namespace datahost
