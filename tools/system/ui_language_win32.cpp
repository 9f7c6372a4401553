/*
 * Asks Windows for the user's interface language and compares its primary part, so regional
 * variants of Chinese all count.
 */
#include "tools/system/ui_language.h"

#include <windows.h>

namespace toolsystem {

bool userInterfaceIsChinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

}  // namespace toolsystem
