// Each export removes exactly its own argument bytes, stdcall, whether it
// serves the request or refuses it: the caller's stack pointer after the return
// equals its value before the pushes.
#include "tests/support/e2e_support.h"

using namespace testsupport;

namespace {

// The call is stored rather than its result, so that the loop can hand in an FpuCallState and read
// the stack delta afterwards. For the text export the result is 1 for a non-null pointer and 0 for
// null.
struct StackCase {
    const char* name;
    std::function<std::int32_t(hostkit::FpuCallState&)> call;
    std::int32_t expected;
};

// The loop passes a zeroed state, and zero control words would unmask every floating-point
// exception, so both are set to the defaults first.
std::int32_t viaThunk(const void* fn, std::initializer_list<std::uint32_t> args, hostkit::FpuCallState& fpu) {
    fpu.x87ControlIn = hostkit::kX87Default;
    fpu.mxcsrIn = hostkit::kMxcsrDefault;
    // Poison the output so a thunk that wrote nothing cannot pass.
    fpu.stackDelta = 0x7EADBEEF;
    return static_cast<std::int32_t>(hostkit::callChecked(fn, args, fpu));
}

TEST(StackCleanup, EveryExportRemovesItsArgumentBytesOnEveryPath) {
    writeFile(statPath(kSh, "600100"), statBytes({{19000, 7, 8, {1000, 2000, 3000, 4000, 5000, 6000}}}));
    hostkit::HostMemory memory;
    // The returned pointer is used after r is gone, so the record has to live in memory, which is
    // declared outside the lambda. Period 8 is the one BIGORDER and ORDER serve here and FIRST
    // refuses; with period 2 it is the other way round.
    auto daily = [&](std::int32_t period, const char* code) {
        hostkit::RecordBuilder r(memory);
        r.code = code;
        r.periodType = period;
        r.bars = barsOn({19000});
        r.setParam(1, 1.0f);
        r.setParam(2, 2.0f);
        return r.build();
    };
    // Generic because the exports have different function types.
    auto fn = [](auto f) { return reinterpret_cast<const void*>(f); };
    hostkit::DataDll& d = dll();
    // The lambdas capture by reference and build their records only when called, so memory and d
    // must outlive the table.
    const StackCase cases[] = {
        {"BIGORDER served", [&](auto& s) { return viaThunk(fn(d.bigOrder), {hostkit::argOf(daily(8, "600100"))}, s); }, 0},
        {"BIGORDER wrong period", [&](auto& s) { return viaThunk(fn(d.bigOrder), {hostkit::argOf(daily(2, "600100"))}, s); }, -1},
        {"BIGORDER no file", [&](auto& s) { return viaThunk(fn(d.bigOrder), {hostkit::argOf(daily(8, "600199"))}, s); }, -1},
        {"BIGORDER no market", [&](auto& s) { return viaThunk(fn(d.bigOrder), {hostkit::argOf(daily(8, "200000"))}, s); }, -1},
        {"BIGORDER null record", [&](auto& s) { return viaThunk(fn(d.bigOrder), {0}, s); }, -1},
        {"ORDER served", [&](auto& s) { return viaThunk(fn(d.order), {hostkit::argOf(daily(8, "600100"))}, s); }, 0},
        {"ORDER wrong period", [&](auto& s) { return viaThunk(fn(d.order), {hostkit::argOf(daily(2, "600100"))}, s); }, -1},
        {"ORDER no file", [&](auto& s) { return viaThunk(fn(d.order), {hostkit::argOf(daily(8, "600199"))}, s); }, -1},
        {"ORDER null record", [&](auto& s) { return viaThunk(fn(d.order), {0}, s); }, -1},
        {"FIRST served", [&](auto& s) { return viaThunk(fn(d.first), {hostkit::argOf(daily(2, "600100"))}, s); }, 0},
        {"FIRST wrong period", [&](auto& s) { return viaThunk(fn(d.first), {hostkit::argOf(daily(8, "600100"))}, s); }, -1},
        {"FIRST null record", [&](auto& s) { return viaThunk(fn(d.first), {0}, s); }, -1},
        {"text found", [&](auto& s) {
             // Four arguments make 16 bytes to remove. The address returned cannot be known
             // beforehand, so only its being non-null is compared.
             return viaThunk(fn(d.textBetween), {hostkit::argOf("a=1;"), hostkit::argOf("a="), hostkit::argOf(";"), 0}, s) != 0;
         }, 1},
        {"text not found", [&](auto& s) {
             // "b=" does not occur in the source, yet the expected result is still a non-null
             // pointer.
             return viaThunk(fn(d.textBetween), {hostkit::argOf("a=1;"), hostkit::argOf("b="), hostkit::argOf(";"), 0}, s) != 0;
         }, 1},
        {"text all null", [&](auto& s) { return viaThunk(fn(d.textBetween), {0, 0, 0, 0}, s) != 0; }, 1},
    };
    for (const StackCase& c : cases) {
        hostkit::FpuCallState fpu{};
        // This must run before the delta is read, since the call fills it in. An export that left
        // its one argument on the stack would be 4 bytes off.
        EXPECT_EQ(c.call(fpu), c.expected) << c.name;
        EXPECT_EQ(fpu.stackDelta, 0) << c.name;
    }
}

}  // namespace
