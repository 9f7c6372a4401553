// The routes by which a file's stamp is looked up, either of which the
// seam's table names as its attribute query.
#pragma once

#include <windows.h>

#include <cstdint>

namespace data::platform {

// The stamp's two routes. Both find what a directory search of the path finds.
// The Win32 one asks GetFileAttributesExA, or, for a path too long for the
// ANSI functions, GetFileAttributesExW with the path in the long form. The
// native one skips the Win32 layer's path rewriting wherever the rewriting
// would leave the path as it is (NtPath::native()), and asks the Win32 layer
// for every other spelling.
bool win32Lookup(const char* path, FILETIME& written, std::uint64_t& size);
bool nativeFirstLookup(const char* path, FILETIME& written, std::uint64_t& size);

}  // namespace data::platform
