// Whether a file can be the host's plug-in at all: a Windows DLL for 32-bit
// x86. Told before loading it, so that the reason is the file's, not a loader
// error number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datahost {

// Throws std::runtime_error naming path and what it is instead.
void requireWin32Dll(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace datahost
