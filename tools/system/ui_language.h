// Whether the system's user interface speaks Chinese: on Windows, the
// user's interface language; elsewhere the environment alone says, so never.
#pragma once

namespace toolsystem {

bool userInterfaceIsChinese();

}  // namespace toolsystem
