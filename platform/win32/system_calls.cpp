#include "platform/win32/system_calls.h"

#include "platform/win32/stamp_lookup.h"

extern "C" {
NTSYSAPI NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES name, PFILE_NETWORK_OPEN_INFORMATION out);
NTSYSAPI NTSTATUS NTAPI RtlMultiByteToUnicodeN(PWCH out, ULONG outBytes, PULONG written, const CHAR* in, ULONG inBytes);
NTSYSAPI NTSTATUS NTAPI RtlOemToUnicodeN(PWCH out, ULONG outBytes, PULONG written, const CHAR* in, ULONG inBytes);
NTSYSAPI ULONG NTAPI RtlIsDosDeviceName_U(PCWSTR path);
}

namespace data::platform {

const SystemCalls kSystemCalls = {
    nativeFirstLookup,
    NtQueryFullAttributesFile,
    GetFileAttributesExA,
    GetFileAttributesExW,
    CreateFileA,
    CreateFileW,
    ReadFile,
    GetFileSizeEx,
    GetFileTime,
    CloseHandle,
    FileTimeToLocalFileTime,
    FileTimeToSystemTime,
    GetModuleFileNameA,
    AreFileApisANSI,
    RtlMultiByteToUnicodeN,
    RtlOemToUnicodeN,
    RtlIsDosDeviceName_U,
    IsDBCSLeadByte,
};

SystemCalls systemCalls = kSystemCalls;

}  // namespace data::platform
