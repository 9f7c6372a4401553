#pragma once

#include <optional>
#include <string_view>

namespace data {

// The directory of the host's executable, without a trailing backslash; fixed
// at load. Nothing when the executable's path could not be had: then no
// statistics file can be found, rather than one under the root of the drive.
std::optional<std::string_view> runDirectory();

// Sets runDirectory from the executable's full path, or to nothing; called
// once at start-up. False when memory ran out (runDirectory is nothing then).
bool initRunDirectory(std::optional<std::string_view> executablePath);

// Releases the run directory at unload.
void releaseRunDirectory();

// The text before the last backslash of path, stepping over double-byte
// characters (isLeadByte tells their first bytes) so that a 0x5C second byte
// is not taken for a separator; empty when there is no backslash.
std::string_view directoryOf(std::string_view path, bool (*isLeadByte)(unsigned char));

}  // namespace data
