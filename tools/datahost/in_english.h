// What goes into machine-read output (the screen's CSV, a chart's contents)
// is English whatever language the run speaks, so that what reads it need not
// know: the texts said while an InEnglish lives are English. On the thread
// that says them, while no other thread says a text.
#pragma once

#include "tools/common/messages.h"

namespace datahost {

class InEnglish {
public:
    InEnglish() : was_(toolcommon::language()) { toolcommon::useLanguage(toolcommon::Language::English); }
    ~InEnglish() { toolcommon::useLanguage(was_); }
    InEnglish(const InEnglish&) = delete;
    InEnglish& operator=(const InEnglish&) = delete;

private:
    toolcommon::Language was_;
};

}  // namespace datahost
