#include "platform/win32/stamp_lookup.h"

#include "platform/win32/nt_path.h"
#include "platform/win32/system_calls.h"

#include <cstring>

namespace data::platform {

namespace {

void takeAttributes(const WIN32_FILE_ATTRIBUTE_DATA& found, FILETIME& written, std::uint64_t& size) {
    written = found.ftLastWriteTime;
    size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
}

// The Win32 layer's query, for a path the ANSI functions take.
bool win32ShortLookup(const char* path, FILETIME& written, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!systemCalls.getFileAttributesExA(path, GetFileExInfoStandard, &found)) return false;
    takeAttributes(found, written, size);
    return true;
}

}  // namespace

// For a name without wildcards an attribute query and a directory search give
// the same entry's time; the query does not open, read and close the directory.
bool win32Lookup(const char* path, FILETIME& written, std::uint64_t& size) {
    if (std::strlen(path) < MAX_PATH) return win32ShortLookup(path, written, size);
    const NtPath longForm(path, NtPath::kLongWin32);
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!longForm.chars() || !systemCalls.getFileAttributesExW(longForm.chars(), GetFileExInfoStandard, &found))
        return false;
    takeAttributes(found, written, size);
    return true;
}

// A path that cannot take the native form (a relative one, or one whose
// conversion failed) goes through the Win32 layer where the ANSI functions
// take it; a long one is then not found.
bool nativeFirstLookup(const char* path, FILETIME& written, std::uint64_t& size) {
    NtPath native(path, NtPath::kNative);
    if (!native.native()) return !native.tooLongForAnsi() && win32ShortLookup(path, written, size);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, native.name(), OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    FILE_NETWORK_OPEN_INFORMATION found;
    if (systemCalls.queryFullAttributesFile(&attributes, &found) < 0) return false;
    written.dwLowDateTime = found.LastWriteTime.LowPart;
    written.dwHighDateTime = static_cast<DWORD>(found.LastWriteTime.HighPart);
    size = static_cast<std::uint64_t>(found.EndOfFile.QuadPart);
    return true;
}

}  // namespace data::platform
