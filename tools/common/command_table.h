// A tool's command line from two tables: its commands, and its options with
// the commands each applies to and the help it gives. The same rows drive the
// parse, the dispatch, the usage texts and the errors, so what a tool takes
// and what its --help says cannot drift apart. The rows' texts (summary,
// about, help, whyNeeded) are English marked with toSay, shown through say in
// the run's language.
//
// TOOL [OPTION]... COMMAND [OPERAND | OPTION]...: the first operand names the
// command, matched without regard to ASCII case; options may stand before it
// or after, "--name value" and "--name=value" alike (see ArgCursor). --help
// and --version stand wherever an option may.
#pragma once

#include "tools/common/cli_args.h"
#include "tools/common/messages.h"
#include "tools/common/tool_main.h"

#include <string>
#include <vector>

namespace toolcommon {

template <class Options>
struct OptionRow {
    const char* name;   // "--param1"
    const char* value;  // its value as the usage names it ("X"); nullptr for a flag
    unsigned commands;  // the bits of the commands it applies to
    // Its lines in a command's usage, '\n' between them. nullptr for a row
    // told with the one before it: the usage names the run "--word2..--word8".
    const char* help;
    // Reads the value (empty for a flag) into the options; name is the row's,
    // for messages. Throws UsageError.
    void (*apply)(Options& o, const char* name, const std::string& value);
    unsigned requiredBy = 0;     // the bits of the commands that need it
    const char* whyNeeded = "";  // said after "COMMAND needs NAME VALUE"
};

template <class Run>
struct CommandRow {
    const char* name;      // as the usage shows it: "BIGORDER", "dump"
    unsigned bit;          // its bit in the option rows
    const char* operands;  // after the options in its synopsis: "CSV OUT", or ""
    const char* summary;   // its line in the tool's usage
    const char* about;     // its usage: after the synopsis, before the options
    Run run;
};

template <class Options, class Run>
struct CommandLine {
    const CommandRow<Run>* command = nullptr;  // null only with --help or --version
    bool help = false, version = false;
    std::vector<std::string> operands;  // those after the command's name
    Options options;
};

// The non-template half: what the usage texts and the errors need of a row.
struct OptionText {
    const char* name;
    const char* value;
    unsigned commands, requiredBy;
    const char* help;
};
struct CommandText {
    const char* name;
    unsigned bit;
    const char* operands;
    const char* summary;
    const char* about;
};

// The row named, without regard to ASCII case, else a UsageError that lists
// the names and suggests the nearest, when one is near.
std::size_t commandIndex(const std::vector<CommandText>& commands, const std::string& name);
// "name a command: dump, check, make or install"
UsageError noCommand(const std::vector<CommandText>& commands);
// "TOOL [GLOBAL OPTIONS] COMMAND ...", each command's line, then about.
std::string toolUsage(const char* tool, const std::vector<CommandText>& commands, const std::vector<OptionText>& options,
                      const char* about);
// The command's synopsis with every option that applies to it, its about,
// then its options and their help.
std::string commandUsage(const char* tool, const CommandText& command, const std::vector<OptionText>& options);

template <class Run>
std::vector<CommandText> textsOf(const std::vector<CommandRow<Run>>& rows) {
    std::vector<CommandText> out;
    for (const auto& r : rows) out.push_back({r.name, r.bit, r.operands, r.summary, r.about});
    return out;
}

template <class Options>
std::vector<OptionText> textsOf(const std::vector<OptionRow<Options>>& rows) {
    std::vector<OptionText> out;
    for (const auto& r : rows) out.push_back({r.name, r.value, r.commands, r.requiredBy, r.help});
    return out;
}

template <class Options, class Run>
struct ToolTable {
    const char* tool;
    std::vector<CommandRow<Run>> commands;
    std::vector<OptionRow<Options>> options;
    const char* about;  // the end of the tool's usage

    // Throws UsageError for a command or an option it does not know, an
    // option the command does not take or lacks, or a value the option refuses.
    CommandLine<Options, Run> parse(const std::vector<std::string>& args) const;

    std::string usage(const CommandLine<Options, Run>& line) const {
        return line.command ? commandUsage(tool, textsOf(commands)[line.command - commands.data()], textsOf(options))
                            : toolUsage(tool, textsOf(commands), textsOf(options), about);
    }
};

template <class Options, class Run>
CommandLine<Options, Run> ToolTable<Options, Run>::parse(const std::vector<std::string>& args) const {
    CommandLine<Options, Run> line;
    struct Given {
        const OptionRow<Options>* row;
        std::string value;
    };
    std::vector<Given> given;
    ArgCursor cursor(args);
    for (ArgCursor::Kind k; (k = cursor.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            if (line.command)
                line.operands.push_back(cursor.operand());
            else
                line.command = &commands[commandIndex(textsOf(commands), cursor.operand())];
            continue;
        }
        // Help and the version wherever an option may stand, whatever else is given.
        if (cursor.isHelp()) {
            line.help = true;
            continue;
        }
        if (cursor.isLanguage()) continue;
        if (cursor.isVersion()) {
            line.version = true;
            continue;
        }
        const OptionRow<Options>* row = nullptr;
        for (const auto& r : options)
            if (cursor.name() == r.name) row = &r;
        if (!row) throw cursor.unknown();
        std::string value;
        if (row->value)
            value = cursor.value();
        else
            cursor.flag();
        given.push_back({row, value});
    }
    if (line.help || line.version) return line;
    if (!line.command) throw noCommand(textsOf(commands));
    const CommandRow<Run>& c = *line.command;
    for (const Given& g : given)
        if (!(g.row->commands & c.bit)) throw UsageError(say("%1 does not apply to %2", g.row->name, c.name));
    for (const Given& g : given) g.row->apply(line.options, g.row->name, g.value);
    for (const auto& r : options) {
        if (!(r.requiredBy & c.bit)) continue;
        bool present = false;
        for (const Given& g : given) present = present || g.row == &r;
        if (!present)
            throw UsageError(say("%1 needs %2%3", c.name, std::string(r.name) + (r.value ? std::string(" ") + r.value : ""),
                                 say(r.whyNeeded)));
    }
    return line;
}

}  // namespace toolcommon
