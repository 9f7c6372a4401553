// The tools' command lines, read one argument at a time: "--name value" and
// "--name=value" alike, "--" ending the options, "-" an operand (standard
// input or output). Every error is a UsageError naming what the user wrote.
#pragma once

#include "tools/common/tool_main.h"

#include <string>
#include <vector>

namespace toolcommon {

class ArgCursor {
public:
    explicit ArgCursor(std::vector<std::string> args) : args_(std::move(args)) {}

    enum Kind { End, Option, Operand };
    // Takes the next argument: an option (see name()), an operand (see
    // operand()), or End when none is left.
    Kind next();
    // The option as written before any "=": "--param1".
    const std::string& name() const { return name_; }
    const std::string& operand() const { return operand_; }
    // The operand's place on the command line: argv[position()].
    int position() const { return static_cast<int>(at_); }
    // The option's value: after its "=", or the argument after it.
    std::string value();
    // For an option that takes no value: refuses "--csv=yes".
    void flag() const;
    // The error for an option the tool does not know.
    UsageError unknown() const;
    // --help (or -h) and --version, which every command of both tools takes
    // wherever an option may stand; each refuses a value.
    bool isHelp() const;
    bool isVersion() const;
    // --lang LANG, which every command takes too: its value was read before
    // the parse (see chooseLanguage), so it is passed over here.
    bool isLanguage();

private:
    bool done() const { return at_ == args_.size(); }
    std::vector<std::string> args_;
    std::size_t at_ = 0;
    bool optionsEnded_ = false;
    std::string name_, operand_;
    bool inlineValue_ = false;
    std::string value_;
};

// Prints "TOOL VERSION" on standard output; the exit status 0.
int printVersion(const char* tool);

}  // namespace toolcommon
