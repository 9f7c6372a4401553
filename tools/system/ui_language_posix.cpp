/*
 * Answers with a constant false and asks the system nothing.
 */
#include "tools/system/ui_language.h"

namespace toolsystem {

bool userInterfaceIsChinese() { return false; }

}  // namespace toolsystem
