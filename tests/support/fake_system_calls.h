// Stand-ins for entries of the seam's table of system calls, for the tests
// that set the table, and the guard that puts the table back as it was.
#pragma once

#include "platform/win32/system_calls.h"

#include <windows.h>

namespace testsupport {

// Restores the seam's table, whatever was set in it, when it leaves scope.
class SystemCallsGuard {
public:
    SystemCallsGuard() = default;
    ~SystemCallsGuard() { data::platform::systemCalls = saved_; }
    SystemCallsGuard(const SystemCallsGuard&) = delete;
    SystemCallsGuard& operator=(const SystemCallsGuard&) = delete;

private:
    const data::platform::SystemCalls saved_ = data::platform::systemCalls;
};

// A name conversion that fails, of either code page.
inline NTSTATUS NTAPI failConversion(PWCH, ULONG, PULONG, const CHAR*, ULONG) {
    return static_cast<NTSTATUS>(0xC0000001);  // STATUS_UNSUCCESSFUL
}

// The file functions taking OEM paths, as after SetFileApisToOEM.
inline BOOL WINAPI oemFileApis() { return FALSE; }

inline void noteNothing() {}

// The Win32 attribute queries, ANSI and wide, failing with error; each calls
// note first, for a test that records what was asked.
template <DWORD error, void (*note)() = noteNothing>
BOOL WINAPI failAttributes(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID) {
    note();
    SetLastError(error);
    return FALSE;
}
template <DWORD error, void (*note)() = noteNothing>
BOOL WINAPI failAttributesWide(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID) {
    note();
    SetLastError(error);
    return FALSE;
}

}  // namespace testsupport
