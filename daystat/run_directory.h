#pragma once

#include <string>

namespace data {

// The directory of the host's executable, without a trailing backslash; fixed at load.
const std::string& runDirectory();

// Sets runDirectory from the executable's full path; called once at start-up.
void initRunDirectory(const std::string& executablePath);

// The text before the last backslash of path, stepping over double-byte
// characters (lead byte 0x80 or above) so that a 0x5C second byte is not taken
// for a separator; empty when there is no backslash.
std::string directoryOf(const std::string& path);

}  // namespace data
