// A file path in the system's own form, made without the Win32 layer's path
// rewriting. Every Win32 file function rewrites its path under one lock of the
// whole process (the current directory's) and with a heap allocation, which
// makes lookups from many threads take turns; a path that the rewriting would
// leave as it is can skip it.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>

namespace data::platform {

class NtPath {
public:
    enum Form {
        kNative,     // "\??\C:\dir\name", "\??\UNC\server\share\name": for the native calls
        kLongWin32,  // "\\?\C:\dir\name", "\\?\UNC\server\share\name": for the wide Win32 ones
    };
    // path in the code page of the ANSI file functions (the OEM one where the
    // process has switched them to it), taken as it is.
    NtPath(const char* path, Form form);
    NtPath(const NtPath&) = delete;
    NtPath& operator=(const NtPath&) = delete;
    ~NtPath();

    // Null where path is neither a drive path, a share path nor one already in
    // the long form ("\\?\..."), is too long for the system, or memory ran out.
    const wchar_t* chars() const { return formed_ ? chars_ : nullptr; }
    UNICODE_STRING* name() { return formed_ ? &name_ : nullptr; }
    // Whether the Win32 layer would pass the path on as it is: one in the long
    // form, or one with no "/", no empty, "." or ".." name, none ending in a
    // dot or a space, and no device name ("NUL", "COM1.DAT") at the end of a
    // drive path.
    bool plain() const { return plain_; }
    // Whether path is too long for the ANSI file functions, which then take
    // it only in the long form, as it is.
    bool tooLongForAnsi() const { return tooLongForAnsi_; }
    // Whether a lookup of path can skip the Win32 layer: the native form is
    // made and the layer would pass the path on unchanged, or could take it
    // only in the long form, where it passes it on unchanged too.
    bool native() const { return formed_ && (plain_ || tooLongForAnsi_); }

private:
    static constexpr std::size_t kInlineChars = MAX_PATH + 16;
    wchar_t inline_[kInlineChars];
    wchar_t* chars_ = inline_;
    UNICODE_STRING name_{};
    bool formed_ = false;
    bool plain_ = false;
    const bool tooLongForAnsi_;
};

}  // namespace data::platform
