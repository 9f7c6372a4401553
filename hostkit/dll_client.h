// Loading DATA.dll and calling its exports the way the host does (Windows only).
#pragma once

#include "hostkit/export_names.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hostkit {

using IndicatorFn = std::int32_t(__attribute__((stdcall)) *)(const void* record);
using TextFn = const char*(__attribute__((stdcall)) *)(const char*, const char*, const char*, const char*);

// What stopped a DLL from serving: its what() in English; the fields let a
// caller say it in its own words.
struct DllLoadError : std::runtime_error {
    DllLoadError(const std::string& text, unsigned long systemError, std::string missingExport)
        : std::runtime_error(text), systemError(systemError), missingExport(std::move(missingExport)) {}
    unsigned long systemError;  // LoadLibraryA's error; 0 when the DLL loaded
    std::string missingExport;  // the decorated name it lacks; empty when it did not load
};

class DataDll {
public:
    // Loads the DLL with LoadLibraryA and looks up the four exports by their
    // decorated names; throws DllLoadError naming what failed.
    explicit DataDll(const std::string& path);
    ~DataDll();
    DataDll(const DataDll&) = delete;
    DataDll& operator=(const DataDll&) = delete;

    // GetProcAddress by name; null when the DLL does not export it.
    void* symbol(const char* name) const;

    IndicatorFn bigOrder = nullptr;
    IndicatorFn first = nullptr;
    IndicatorFn order = nullptr;
    TextFn textBetween = nullptr;

private:
    void* module_ = nullptr;
};

// The FPU state a call runs under and what the call left behind.
struct FpuCallState {
    std::uint16_t x87ControlIn;
    std::uint16_t reserved;
    std::uint32_t mxcsrIn;
    std::uint16_t x87ControlOut;
    std::uint16_t x87StatusOut;  // exception flags raised during the call, in bits 0-5
    std::uint32_t mxcsrOut;      // likewise in bits 0-5
    std::int32_t stackDelta;     // the stack pointer after the return minus before the pushes
};

// All exceptions unmasked, with each x87 precision, and the processor defaults.
constexpr std::uint16_t kX87AllUnmasked24 = 0x0040;  // single precision
constexpr std::uint16_t kX87AllUnmasked53 = 0x0240;  // double precision
constexpr std::uint16_t kX87AllUnmasked64 = 0x0340;  // extended precision
constexpr std::uint32_t kMxcsrAllUnmasked = 0x0000;
constexpr std::uint16_t kX87Default = 0x037F;
constexpr std::uint32_t kMxcsrDefault = 0x1F80;

// Calls fn with args pushed right to left, after loading the FPU state from
// state (x87 status flags cleared first, MXCSR as given, flags included);
// fills in what the call left and
// restores the caller's own FPU state. Returns the callee's EAX.
extern "C" std::uint32_t hostkitCallChecked(const void* fn, const std::uint32_t* args, int argc,
                                            FpuCallState* state);

std::uint32_t callChecked(const void* fn, std::initializer_list<std::uint32_t> args, FpuCallState& state);

template <class P>
std::uint32_t argOf(P* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace hostkit
