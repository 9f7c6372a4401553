// The tools' command tables: the parse, the errors and the usage they make,
// on a small tool of three commands.
#include "tools/common/command_table.h"
#include "tests/support/error_text.h"
#include "tools/tests/in_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace toolcommon;
using toolstest::InLanguage;

// Comparing the log as one string checks which options were applied, their values and their order
// together.
struct Options {
    std::string log;  // every option applied, in order
};

// Fills the run column of the rows; these tests parse and print usage but run no command.
int runNothing(const Options&) { return 0; }
using Tool = ToolTable<Options, int (*)(const Options&)>;

// Writes "name=value;". An option without a value leaves the value empty, as in "--verbose=;".
void add(Options& o, const char* name, const std::string& value) { o.log += std::string(name) + "=" + value + ";"; }

// One bit per command, so an option's row can name several; kAll is 1 + 2 + 4.
enum : unsigned { kDump = 1, kMake = 2, kInstall = 4, kAll = 7 };

// Built once and returned by reference: a test below compares a parsed command's address with a
// row of this same table, which a fresh copy would break.
const Tool& tool() {
    // The rows are chosen for their differences: --w3 has no help and is told with --w2, and
    // --root names kInstall twice, first as the command it applies to and then as the one that
    // cannot do without it, with words for the error after that.
    static const Tool t = {
        "demo",
        {
            {"dump", kDump, "FILE", "every record", "Every record of FILE.\n", runNothing},
            {"make", kMake, "CSV OUT", "a file from a CSV", "A file from a CSV.\n", runNothing},
            {"install", kInstall, "FILE...", "files into a tree", "Files into a tree.\n", runNothing},
        },
        {
            {"--verbose", nullptr, kAll, "say more", add},
            {"--csv", nullptr, kDump, "as CSV", add},
            {"--cut", "N", kMake, "drop the last N bytes\nof the file", add},
            {"--w2", "COL", kMake, "a word from column COL", add},
            {"--w3", "COL", kMake, nullptr, add},
            {"--root", "DIR", kInstall, "the tree", add, kInstall, ", the host's folder"},
        },
        "The end.\n",
    };
    return t;
}

// The message of the UsageError that parse throws, or "no error" when it throws none, as the last
// case of ErrorsNameTheFix expects.
std::string error(const std::vector<std::string>& args) {
    return testsupport::errorText<UsageError>([&] { tool().parse(args); });
}

TEST(CommandTable, FindsTheCommandInAnyCaseAndAppliesItsOptionsInOrder) {
    // Puts the forms into one line: an option before the command, a value joined by = and one as
    // the next argument, an option after an operand. "--" ends the options, so "--out" becomes an
    // operand.
    const auto line = tool().parse({"--verbose", "MaKe", "in.csv", "--cut=3", "--w3", "x", "--", "--out"});
    ASSERT_NE(line.command, nullptr);
    EXPECT_STREQ(line.command->name, "make");
    EXPECT_EQ(line.operands, (std::vector<std::string>{"in.csv", "--out"}));
    EXPECT_EQ(line.options.log, "--verbose=;--cut=3;--w3=x;");
    // Help and the version wherever an option may stand; nothing else is asked of the line then.
    const auto help = tool().parse({"install", "--help"});
    // install without --root would be an error, but not when help is asked for.
    EXPECT_TRUE(help.help);
    // Compares addresses: the command must be the table's own row, not a copy.
    EXPECT_EQ(help.command, &tool().commands[2]);
    EXPECT_TRUE(tool().parse({"--version"}).version);
    // A lone "-" is an operand, not an option with an empty name.
    EXPECT_EQ(tool().parse({"dump", "-"}).operands, (std::vector<std::string>{"-"}));
}

// "mkae" and "INSTAL" are near enough to a command for a suggestion, "mk" and "frobnicate" are
// not. In "--csv make" the option comes before its command, so whether it applies can be judged
// only once the command is known.
TEST(CommandTable, ErrorsNameTheFix) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "name a command: dump, make or install"},
        {{"--verbose"}, "name a command: dump, make or install"},
        {{"mkae", "a", "b"}, "unknown command \"mkae\": did you mean make? (the commands are dump, make and install)"},
        {{"INSTAL"}, "unknown command \"INSTAL\": did you mean install? (the commands are dump, make and install)"},
        {{"frobnicate"}, "unknown command \"frobnicate\" (the commands are dump, make and install)"},
        {{"mk"}, "unknown command \"mk\" (the commands are dump, make and install)"},
        {{"dump", "--cut", "3", "f"}, "--cut does not apply to dump"},
        {{"--csv", "make", "a", "b"}, "--csv does not apply to make"},
        {{"dump", "--fast", "f"}, "unknown option --fast"},
        {{"dump", "--csv=yes", "f"}, "--csv takes no value, not \"yes\""},
        {{"make", "a", "b", "--cut"}, "--cut needs a value"},
        {{"install", "f"}, "install needs --root DIR, the host's folder"},
        {{"install", "f", "--root", "r"}, "no error"},
    };
    // The number of arguments is printed to help find the failing case in the list.
    for (const Case& c : cases) EXPECT_EQ(error(c.args), c.error) << c.args.size();
}

// The table's own words in Chinese; the demo's rows have no Chinese form, so
// they stay English.
TEST(CommandTable, ErrorsInChinese) {
    // Must stand before the errors are made, since a message is worded in the language in force at
    // that moment.
    InLanguage chinese(Language::Chinese);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "请给出一个命令：dump、make 或 install"},
        {{"mkae", "a", "b"}, "不认识的命令“mkae”：是要用 make 吗？（命令有 dump、make 和 install）"},
        {{"frobnicate"}, "不认识的命令“frobnicate”（命令有 dump、make 和 install）"},
        {{"dump", "--cut", "3", "f"}, "--cut 不适用于 dump"},
        {{"dump", "--fast", "f"}, "不认识的选项 --fast"},
        {{"dump", "--csv=yes", "f"}, "--csv 不带值，不能写成“yes”"},
        {{"make", "a", "b", "--cut"}, "--cut 需要一个值"},
        {{"install", "f"}, "install 需要 --root DIR, the host's folder"},
    };
    for (const Case& c : cases) EXPECT_EQ(error(c.args), c.error) << c.args.size();
}

// The usage is made from the rows: what applies to every command in the
// first line, what a command needs beside its name, options in table order,
// rows without help told with the row before them.
TEST(CommandTable, UsageIsMadeFromTheRows) {
    // --verbose is in the first line because it applies to all three commands, and --root DIR
    // stands without brackets because install needs it. The help column begins two spaces after
    // the widest left part, "install --root DIR FILE..." with its 26 characters.
    EXPECT_EQ(tool().usage(tool().parse({"--help"})),
              "usage: demo [--verbose] COMMAND ...\n"
              "  dump FILE                   every record\n"
              "  make CSV OUT                a file from a CSV\n"
              "  install --root DIR FILE...  files into a tree\n"
              "The end.\n"
              "demo COMMAND --help tells more of a command; demo --version names this version;\n"
              "--lang zh or --lang en picks the language of its messages.\n");
    // --csv and --root are missing because they do not apply to make. --w2 and --w3 share one row,
    // and the second line of --cut's help is indented to the help column.
    EXPECT_EQ(tool().usage(tool().parse({"make", "--help"})),
              "usage: demo make [--verbose] [--cut N] [--w2..--w3 COL] CSV OUT\n"
              "A file from a CSV.\n"
              "options:\n"
              "  --verbose       say more\n"
              "  --cut N         drop the last N bytes\n"
              "                  of the file\n"
              "  --w2..--w3 COL  a word from column COL\n");
    // The needed --root moves to the front of the synopsis, while the list of options keeps the
    // table's order with --verbose first.
    EXPECT_EQ(tool().usage(tool().parse({"install", "--help"})),
              "usage: demo install --root DIR [--verbose] FILE...\n"
              "Files into a tree.\n"
              "options:\n"
              "  --verbose   say more\n"
              "  --root DIR  the tree\n");
}

TEST(CommandTable, UsageInChinese) {
    InLanguage chinese(Language::Chinese);
    // Only the table's own words change, the heading and the word for the options; the layout is
    // the same as in English.
    EXPECT_EQ(tool().usage(tool().parse({"make", "--help"})),
              "用法：demo make [--verbose] [--cut N] [--w2..--w3 COL] CSV OUT\n"
              "A file from a CSV.\n"
              "选项：\n"
              "  --verbose       say more\n"
              "  --cut N         drop the last N bytes\n"
              "                  of the file\n"
              "  --w2..--w3 COL  a word from column COL\n");
    // Just the first line is compared, its newline included, where the word for COMMAND is Chinese
    // too.
    const std::string usage = tool().usage(tool().parse({"--help"}));
    EXPECT_EQ(usage.substr(0, usage.find('\n') + 1), "用法：demo [--verbose] 命令 ...\n");
}

// A synopsis wider than a line is broken under its first word, counting a
// Chinese character as the two columns it takes: 14 columns for "用法：wide go ",
// which are 17 bytes, so the first line ends at column 100 in Chinese.
TEST(CommandTable, LongSynopsisWrapsByColumns) {
    // Lengths made to fall on either side of the limit. In brackets a takes 44 columns and b 41.
    // After the 15 columns of "usage: wide go " both would end at 15 + 44 + 1 + 41 = 101, one too
    // many; after the 14 Chinese ones they end at 100 and fit.
    const std::string a = "--" + std::string(40, 'a'), b = "--" + std::string(37, 'b');
    // The rows keep the pointers from c_str, so a and b must outlive wide and not change.
    const Tool wide = {"wide",
                       {{"go", 1, "", "go", "Go.\n", runNothing}},
                       {{a.c_str(), nullptr, 1, "a", add}, {b.c_str(), nullptr, 1, "b", add}, {"--c", nullptr, 1, "c", add}},
                       "End.\n"};
    // Cuts the usage off before the command's own description, which leaves the synopsis with its
    // line breaks.
    const auto synopsis = [&] {
        const std::string u = wide.usage(wide.parse({"go", "--help"}));
        return u.substr(0, u.find("Go.\n"));
    };
    // b does not fit and moves to the second line, indented by the 15 columns of the prefix, and
    // --c follows it there.
    EXPECT_EQ(synopsis(), "usage: wide go [" + a + "]\n" + std::string(15, ' ') + "[" + b + "] [--c]\n");
    InLanguage chinese(Language::Chinese);
    // The same table gives Chinese now, so the wording is looked up when the usage is made.
    // Counted in bytes the first line would be 103 long and b would wrap; the indent is 14 columns
    // too.
    EXPECT_EQ(synopsis(), "用法：wide go [" + a + "] [" + b + "]\n" + std::string(14, ' ') + "[--c]\n");
}

}  // namespace
