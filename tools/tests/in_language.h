// A test's language for the tools' texts, given back at the end of its scope.
#pragma once

#include "tools/common/messages.h"

namespace toolstest {

struct InLanguage {
    explicit InLanguage(toolcommon::Language l) : was(toolcommon::language()) { toolcommon::useLanguage(l); }
    ~InLanguage() { toolcommon::useLanguage(was); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
    toolcommon::Language was;
};

}  // namespace toolstest
