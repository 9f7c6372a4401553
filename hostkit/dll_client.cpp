#include "hostkit/dll_client.h"

#include <windows.h>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace hostkit {

DataDll::DataDll(const std::string& path) {
    HMODULE m = LoadLibraryA(path.c_str());
    if (!m) {
        const DWORD error = GetLastError();
        throw DllLoadError("cannot load " + path + " (error " + std::to_string(error) + ")", error, "");
    }
    module_ = m;
    auto need = [&](const char* name, const char* shown) {
        void* p = symbol(name);
        if (!p) {
            FreeLibrary(m);
            throw DllLoadError(path + " does not export " + shown, 0, name);
        }
        return p;
    };
    bigOrder = reinterpret_cast<IndicatorFn>(need(kBigOrderExportName, kBigOrderExportName));
    first = reinterpret_cast<IndicatorFn>(need(kFirstExportName, kFirstExportName));
    order = reinterpret_cast<IndicatorFn>(need(kOrderExportName, kOrderExportName));
    textBetween = reinterpret_cast<TextFn>(
        need(kTextExportName, (std::string("the text export (") + kTextExportName + ")").c_str()));
}

DataDll::~DataDll() { FreeLibrary(static_cast<HMODULE>(module_)); }

void* DataDll::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
}

// Each argument is one 32-bit stack slot. A stdcall callee that pops its own arguments leaves
// stackDelta at 0; one that leaves two arguments behind gives -8. The thunk keeps the starting
// stack pointer in ebx, so the callee must preserve ebx and ebp.
std::uint32_t callChecked(const void* fn, std::initializer_list<std::uint32_t> args, FpuCallState& state) {
    std::vector<std::uint32_t> list(args);
    return hostkitCallChecked(fn, list.data(), static_cast<int>(list.size()), &state);
}

}  // namespace hostkit

// The thunk: saves the caller's FPU control words, loads the requested ones,
// pushes the arguments, calls, measures the stack pointer, records the FPU
// state, then puts everything back whatever the callee did to the stack.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl _hostkitCallChecked
_hostkitCallChecked:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    sub esp, 12
    fnstcw word ptr [ebp-16]
    stmxcsr dword ptr [ebp-20]
    mov edi, [ebp+20]
    fnclex
    fldcw word ptr [edi]
    ldmxcsr dword ptr [edi+4]
    mov esi, [ebp+12]
    mov ecx, [ebp+16]
    mov ebx, esp
1:
    test ecx, ecx
    jz 2f
    dec ecx
    push dword ptr [esi+ecx*4]
    jmp 1b
2:
    call dword ptr [ebp+8]
    mov edx, esp
    sub edx, ebx
    mov esp, ebx
    mov edi, [ebp+20]
    mov [edi+16], edx
    fnstcw word ptr [edi+8]
    fnstsw word ptr [edi+10]
    stmxcsr dword ptr [edi+12]
    fnclex
    fldcw word ptr [ebp-16]
    ldmxcsr dword ptr [ebp-20]
    add esp, 12
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");
