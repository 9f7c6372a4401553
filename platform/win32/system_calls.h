// Every call that the seam's Windows side makes into the system goes through
// one table, so that a test can swap any entry for another form of the call
// or for one that fails, and see what the seam makes of it. The module itself
// never changes the table. Left out are the calls that cannot fail and that
// nothing would swap: the slim reader/writer locks, the thread id and the
// thread's last-error word.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstdint>

namespace data::platform {

// A file's or directory's last-write time and size as an attribute query
// finds them by name; false when it finds nothing.
using AttributeLookup = bool (*)(const char* path, FILETIME& written, std::uint64_t& size);

struct SystemCalls {
    // The stamp's attribute query: nativeFirstLookup or win32Lookup (stamp_lookup.h).
    AttributeLookup lookUpAttributes;
    NTSTATUS(NTAPI* queryFullAttributesFile)(POBJECT_ATTRIBUTES name, PFILE_NETWORK_OPEN_INFORMATION out);
    BOOL(WINAPI* getFileAttributesExA)(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID out);
    BOOL(WINAPI* getFileAttributesExW)(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID out);
    HANDLE(WINAPI* createFileA)(LPCSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile);
    HANDLE(WINAPI* createFileW)(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* readFile)(HANDLE file, LPVOID into, DWORD count, LPDWORD got, LPOVERLAPPED overlapped);
    BOOL(WINAPI* getFileSizeEx)(HANDLE file, PLARGE_INTEGER size);
    BOOL(WINAPI* getFileTime)(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written);
    BOOL(WINAPI* closeHandle)(HANDLE handle);
    BOOL(WINAPI* fileTimeToLocalFileTime)(const FILETIME* utc, LPFILETIME local);
    BOOL(WINAPI* fileTimeToSystemTime)(const FILETIME* time, LPSYSTEMTIME out);
    DWORD(WINAPI* getModuleFileNameA)(HMODULE module, LPSTR into, DWORD capacity);
    // Which code page the ANSI file functions take paths in, and the
    // conversions from each to UTF-16.
    BOOL(WINAPI* areFileApisANSI)();
    NTSTATUS(NTAPI* multiByteToUnicodeN)(PWCH out, ULONG outBytes, PULONG written, const CHAR* in, ULONG inBytes);
    NTSTATUS(NTAPI* oemToUnicodeN)(PWCH out, ULONG outBytes, PULONG written, const CHAR* in, ULONG inBytes);
    ULONG(NTAPI* isDosDeviceName)(PCWSTR path);
    BOOL(WINAPI* isDBCSLeadByte)(BYTE c);
};

// The system's own calls, with the native lookup first.
extern const SystemCalls kSystemCalls;

// What the seam calls.
extern SystemCalls systemCalls;

}  // namespace data::platform
