/*
 * Walks the arguments front to back: next() classifies one and leaves its parts in members that
 * the other methods read. After an Option the caller settles its value before calling next()
 * again, through value(), which may consume the following argument, or flag(), which refuses an
 * inline one. A separate value not claimed this way would come back from next() as an argument of
 * its own.
 */
#include "tools/common/cli_args.h"

#include "tools/common/messages.h"

#include <cstdio>

namespace toolcommon {

ArgCursor::Kind ArgCursor::next() {
    inlineValue_ = false;
    if (!optionsEnded_ && !done() && args_[at_] == "--") {
        optionsEnded_ = true;
        ++at_;
    }
    if (done()) return End;
    const std::string& a = args_[at_++];
    if (optionsEnded_ || a.size() < 2 || a[0] != '-') {
        operand_ = a;
        return Operand;
    }
    // Splitting happens at the first '=' and for "--" names alone: "--a=b=c" gives the name "--a"
    // and the value "b=c", while "-x=1" stays whole as a name.
    const std::size_t equals = a.compare(0, 2, "--") == 0 ? a.find('=') : std::string::npos;
    name_ = a.substr(0, equals);
    if (equals != std::string::npos) {
        inlineValue_ = true;
        value_ = a.substr(equals + 1);
    }
    return Option;
}

std::string ArgCursor::value() {
    if (inlineValue_) return value_;
    if (done()) throw UsageError(say("%1 needs a value", name_));
    return args_[at_++];
}

void ArgCursor::flag() const {
    if (inlineValue_) throw UsageError(say("%1 takes no value, not \"%2\"", name_, value_));
}

UsageError ArgCursor::unknown() const { return UsageError(say("unknown option %1", name_)); }

bool ArgCursor::isHelp() const {
    if (name_ != "--help" && name_ != "-h") return false;
    flag();
    return true;
}

bool ArgCursor::isVersion() const {
    if (name_ != "--version") return false;
    flag();
    return true;
}

bool ArgCursor::isLanguage() {
    if (name_ != "--lang") return false;
    (void)value();
    return true;
}

int printVersion(const char* tool) {
    std::printf("%s %s\n", tool, DATA_TOOLS_VERSION);
    return 0;
}

}  // namespace toolcommon
