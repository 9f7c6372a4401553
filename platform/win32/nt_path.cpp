#include "platform/win32/nt_path.h"

#include "platform/memory.h"
#include "platform/win32/system_calls.h"

#include <cstring>

namespace data::platform {

namespace {

// The longest name the system takes, in UTF-16 units.
constexpr std::size_t kMaxChars = 0x7FFF;

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the names of path[from, end) are all ones the Win32 rewriting keeps.
bool plainNames(const wchar_t* path, std::size_t from, std::size_t end) {
    std::size_t start = from;
    for (std::size_t i = from; i <= end; ++i) {
        if (i < end && path[i] == L'/') return false;
        if (i < end && path[i] != L'\\') continue;
        const std::size_t length = i - start;
        if (length == 0) return false;
        const wchar_t last = path[i - 1];
        if (last == L'.' || last == L' ') return false;  // also "." and ".."
        start = i + 1;
    }
    return true;
}

}  // namespace

NtPath::NtPath(const char* path, Form form) : tooLongForAnsi_(std::strlen(path) >= MAX_PATH) {
    // The first bytes decide the form; bytes below 0x80 are ASCII in every
    // code page the file functions use.
    const bool verbatim = path[0] == '\\' && path[1] == '\\' && path[2] == '?' && path[3] == '\\';
    const bool drive = isDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\';
    const bool share = path[0] == '\\' && path[1] == '\\' && path[2] != '?' && path[2] != '.' && path[2] != '\0';
    if (!verbatim && !drive && !share) return;
    // "\??\" before a drive path and in place of "\\?\", which the Win32
    // layer passes on as it is; "\??\UNC" in place of a share path's first
    // backslash.
    const wchar_t* prefix = nullptr;
    std::size_t prefixChars = 4, skip = 0;
    if (share) {
        prefix = form == kNative ? L"\\??\\UNC" : L"\\\\?\\UNC";
        prefixChars = 7;
        skip = 1;
    } else {
        prefix = form == kNative ? L"\\??\\" : L"\\\\?\\";
        skip = verbatim ? 4 : 0;
    }
    const std::size_t bytes = std::strlen(path + skip);
    if (bytes > 2 * kMaxChars) return;
    // A byte gives at most one UTF-16 unit.
    const std::size_t capacity = prefixChars + bytes + 1;
    if (capacity > kInlineChars) {
        chars_ = static_cast<wchar_t*>(allocate(capacity * sizeof(wchar_t)));
        if (!chars_) return;
    }
    ULONG written = 0;
    const auto convert = systemCalls.areFileApisANSI() ? systemCalls.multiByteToUnicodeN : systemCalls.oemToUnicodeN;
    if (convert(chars_ + prefixChars, static_cast<ULONG>(bytes * sizeof(wchar_t)), &written, path + skip,
                static_cast<ULONG>(bytes)) < 0)
        return;
    const std::size_t length = prefixChars + written / sizeof(wchar_t);
    if (length > kMaxChars) return;
    std::memcpy(chars_, prefix, prefixChars * sizeof(wchar_t));
    chars_[length] = 0;
    name_.Buffer = chars_;
    name_.Length = static_cast<USHORT>(length * sizeof(wchar_t));
    name_.MaximumLength = static_cast<USHORT>(name_.Length + sizeof(wchar_t));
    formed_ = true;
    // Names start after "\??\C:\", and after "\??\UNC\" for a share (the
    // server's name is one of them).
    plain_ = verbatim || (plainNames(chars_, prefixChars + (drive ? 3 : 1), length) &&
                          !(drive && systemCalls.isDosDeviceName(chars_ + prefixChars)));
}

NtPath::~NtPath() {
    if (chars_ != inline_) deallocate(chars_);
}

}  // namespace data::platform
