// statfile: lists, checks, makes, installs and updates daily statistics files. One
// table names its commands, each in a file of its own (dump_command.cpp and
// so on), and its options with the commands they apply to and their help.
// Exit status: 0 done (check: no problem found), 1 check found problems,
// 2 bad usage or input, with one line on standard error.
#include "tools/common/cli_args.h"
#include "tools/common/command_table.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/number_text.h"
#include "tools/common/tool_main.h"
#include "tools/statfile/statfile_commands.h"

#include <cstdio>

// Defined outside the unnamed namespace because the header declares it for the commands too;
// runUpdate also hands it to updateTree as the callback for notes. Notes go to standard error to
// stay out of the data a command writes to standard output, such as the CSV of dump --csv.
void statfile::printNote(const std::string& line) {
    // Standard output is buffered when it goes to a file or a pipe, while standard error is not,
    // so without this flush a note would show up before lines printed earlier when both end in the
    // same place.
    std::fflush(stdout);
    // The text goes in as an argument of %s, not as the format itself: a note may quote a file
    // name, and a percent sign in it must come out as it is.
    std::fprintf(stderr, "statfile: %s\n", toolcommon::say("note: %1", line).c_str());
}

namespace {

using statfile::Options;
using toolcommon::say;
using toolcommon::toSay;
using toolcommon::UsageError;

// One bit for each command, so that an option row can name several commands in one mask: --index
// has kInstall | kUpdate, 8 | 16 = 24, and --force has 4 | 8 | 16 | 32 = 60, which leaves out dump
// and check. A new command needs the next free power of two, 64; a value such as 3 would overlap
// kDump and kCheck.
enum : unsigned { kDump = 1, kCheck = 2, kMake = 4, kInstall = 8, kUpdate = 16, kReplaced = 32 };

// The setters share one signature, since the option rows of kTable hold them side by side with
// lambdas; the middle argument is unnamed because nothing here uses it. A bad value throws
// UsageError before o is touched, so the option's member holds either its default or a checked
// value.
void setHeader(Options& o, const char*, const std::string& hex) {
    // Both tests are needed before the conversion below. The length keeps substr within the text,
    // and the digit test keeps out what std::stoul would let through: it skips leading blanks,
    // takes a sign and stops at the first character that is no digit, so 1g would pass as 1. A
    // pair with no digit at its start would throw std::invalid_argument in place of a usage error.
    if (hex.size() != 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError(say("--header takes the 6 header bytes as 12 hex digits, not %1", toolcommon::quotedText(hex)));
    std::array<std::uint8_t, 6> header{};
    // Two digits make one byte, in the order typed: 0a1b2c3d4e5f gives header[0] = 0x0a = 10 from
    // position 0, header[1] = 0x1b = 27 from position 2 and header[5] = 0x5f = 95 from position
    // 10. Two hex digits reach 255 at most, so the cast loses nothing.
    for (std::size_t i = 0; i < 6; ++i)
        header[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    // Options::header stays empty without the option, so a header given as 000000000000 can still
    // be told from none given.
    o.header = header;
}

void setCut(Options& o, const char*, const std::string& value) {
    // The limit is what the 32-bit Options::cut can hold. The size of the file to be made is not
    // known here, so a cut is not compared with it at this point.
    const auto n = toolcommon::parseUnsigned(value, UINT32_MAX);
    // A number too large gets a message of its own: 4294967296 is all digits but one more than
    // UINT32_MAX, so it is told as out of range, while 12x falls through to the next test. This
    // one has to come first, since the next holds for both.
    if (!n && toolcommon::allDigits(value, 0))
        throw UsageError(say("--cut %1 is out of range: no file has that many bytes", value));
    if (!n) throw UsageError(say("--cut takes a number of bytes, not %1", toolcommon::quotedText(value)));
    o.cut = *n;
}

void setWait(Options& o, const char*, const std::string& value) {
    // The limit stands here, in the message below and in the help of --wait, and has to be changed
    // in all three. Without the option Options::wait keeps kDefaultLockWait.
    const auto n = toolcommon::parseUnsigned(value, 86400);
    if (!n) throw UsageError(say("--wait takes a number of seconds up to 86400, not \"%1\"", value));
    o.wait = static_cast<unsigned>(*n);
}

void setOlderThan(Options& o, const char*, const std::string& value) {
    const auto n = toolcommon::parseUnsigned(value, 36500);
    if (!n) throw UsageError(say("--older-than takes a number of days up to 36500, not %1", toolcommon::quotedText(value)));
    // Options::olderThan is an optional, so that 0, which the help gives as every copy, stays
    // distinct from an option not given. A plain number starting at 0 would make the two look the
    // same to replaced prune.
    o.olderThan = static_cast<unsigned>(*n);
}

// The masks tie the two lists together: a command row carries its bit, and an option row the bits
// of the commands that take it, so a new command has to go into the enum, into the rows here and
// into the masks of the options it shares. --root is the one row with two more entries, a second
// mask and a text of its own. The setters of the flags store true, so giving one twice changes
// nothing; --column appends, and each use adds an alias to those before.
const toolcommon::ToolTable<Options, statfile::CommandRun> kTable = {
    "statfile",
    {
        {"dump", kDump, "FILE", toSay("every record of a statistics file, each field by name"),
         toSay("Every record of a statistics file: its number, date, day and each field by name.\n"), statfile::runDump},
        {"check", kCheck, "FILE|DIR...", toSay("size, records, and what makes the plug-in skip data"),
         toSay("What BIGORDER and ORDER make of each file: its size, whole records, a record cut\n"
         "short, days that repeat or fall; a file of text, such as a CSV, is no statistics\n"
         "file. A file in a market's DAYSTAT folder that the plug-in never reads is named:\n"
         "misplaced (600006.DAT under sz, which is read from sh) or misnamed (SH600003.DAT).\n"
         "A directory is checked with every .DAT file below it, of which only those with\n"
         "findings are shown (--all: every one), then one summary line; so are the leftovers\n"
         "of a run cut short (NAME.*.tmp, NAME.*.aside) and names in one folder that differ\n"
         "only in case, which Windows takes for one file; a statfile.lock is named with its\n"
         "holder. The copies that install keeps (statfile-replaced) are not checked.\n"
         "Exit status 0 when every file is sound, 1 when any has a problem, 2 on an error.\n"),
         statfile::runCheck},
        {"make", kMake, "CSV OUT", toSay("a statistics file from a CSV of records"),
         toSay("A statistics file from a CSV whose header names date or day, and any of orderValue1,\n"
         "orderValue2, bigOrder11 to bigOrder23 (fields not named are 0); also the columns\n"
         "unread, length and header that statfile dump --csv writes. A date is 2024-01-02,\n"
         "2024/1/2 or 20240102, or that day with the time 00:00 after it. Names match in any\n"
         "case, --column gives other names, and other columns are left out, with a note.\n"
         "Fields may be quoted as spreadsheets quote them; the header may be UTF-8 or GBK.\n"
         "OUT is written whole\n"
         "or not at all; never over the CSV itself, nor from a CSV that gives no record or more\n"
         "than 65536 (one for each day a 16-bit day can name). Days that repeat or fall are\n"
         "written as given, with a warning naming the first such line. A day more than a year\n"
         "past today, a mistyped year, is refused naming its line, unless --force.\n"
         "An OUT that exists with other bytes is replaced only with --force, which first keeps\n"
         "it beside itself as OUT.replaced-TIME and names that copy. OUT is written under the\n"
         "lock of its folder, or of the host's folder where OUT lies in a data tree, as\n"
         "statfile install takes it (--wait as there).\n"),
         statfile::runMake},
        {"install", kInstall, "FILE|DIR...", toSay("statistics files into a running host's data tree"),
         toSay("Puts statistics files into the data tree of the host in DIR while it runs: each FILE,\n"
         "named CODE.DAT, and each CODE.DAT of a folder given, goes where the plug-in looks for\n"
         "that code (DIR/data/sh/DAYSTAT/ and so on). Each is written beside its target, flushed\n"
         "to the disk and renamed over it, so that a call reads the old bytes or the new, never\n"
         "a mix, and a power cut keeps one of them whole; a failure leaves the old file in\n"
         "place. A file in place whose name differs only in case is the file in place. Only\n"
         "regular files are read and replaced.\n"
         "One run at a time writes into a tree: a run holds DIR/statfile.lock, made\n"
         "exclusively and naming its host, process and start time, from reading the file in\n"
         "place to the rename. Another run waits for it, saying so, up to --wait S seconds\n"
         "(60), then gives up naming the holder. The lock of a run of this machine that died\n"
         "is taken over; one of another machine is left to the user to remove. The first run\n"
         "to take the lock puts right what a run cut short left: new bytes not yet in place\n"
         "are deleted, an old file moved aside goes back.\n"
         "SIGINT, SIGHUP, SIGTERM or a closed standard output stop the batch once the file in\n"
         "hand is in place: statfile then says on standard error how many files it installed\n"
         "and which it did not, and ends as the signal ends it.\n"
         "A file is refused, and the file in place left as it was, when it would lose what that\n"
         "file holds (fewer records, days it lacks, an older last day) or when statfile check\n"
         "finds faults in it (days that repeat or fall, a record cut short, too short for one\n"
         "record), or when it holds a day more than a year past today, a mistyped year that\n"
         "would make every correct update after it look like a loss. --force installs it all\n"
         "the same. The file it replaces, and one whose days the new file gives other values,\n"
         "is first kept outside the folders the plug-in reads, in DIR/statfile-replaced/TIME/\n"
         "under its path below data (sh/DAYSTAT/600000.DAT): statfile install --force puts it\n"
         "back. A name that is not CODE.DAT for a code of a market is always refused. More\n"
         "than one file end with a summary line.\n"
         "What every file of the batch would meet is told once, with its fix, and nothing more\n"
         "is tried: a DIR without a data folder, a disk that is full or mounted read-only.\n"
         "Exit status 0 when every file is in place, 2 when any is not.\n"),
         statfile::runInstall},
        {"update", kUpdate, "SOURCE...", toSay("the day's records merged into a running host's data tree"),
         toSay("Merges the day's records into the data tree of the host in DIR while it runs, each\n"
         "instrument's into its file in place. A SOURCE is a CSV of many instruments (a code\n"
         "column beside the columns statfile make takes, and an index column, 1 for an index,\n"
         "0 for a stock), a CSV of one instrument named CODE.csv, a statistics file CODE.DAT,\n"
         "or a folder of these; - is a CSV on standard input. CSVs are read as make reads\n"
         "them (its date forms, quoted fields, names in any case, --column); columns neither\n"
         "takes are left out with one note for all the CSVs.\n"
         "Days a file lacks are added in day order; a day it holds with the same values\n"
         "changes nothing; a day it holds with other values is a rewrite of history, made and\n"
         "reported as install makes one, the old file kept in DIR/statfile-replaced/. A code\n"
         "with no file gets a new one. A CSV without an unread column leaves the unread bytes\n"
         "of the days a file holds as they are.\n"
         "A file is refused, and left as it was, when statfile check finds faults in it or in\n"
         "a source (days that repeat or fall, a record cut short), when the merge would lose\n"
         "what it holds, or when it would bring a day more than a year past today (a mistyped\n"
         "year); --force merges it all the same and keeps a copy of the file it replaces. A\n"
         "code of no market, and two sources that give one day other values, are always\n"
         "refused.\n"
         "The run holds the tree's lock throughout, as install does. Each file is written\n"
         "beside its target; all are flushed to the disk together, then each is renamed over\n"
         "its target, so a call reads the old bytes or the new, and a power cut keeps one of\n"
         "them whole. SIGINT, SIGHUP or SIGTERM stop the run once the files in hand are in\n"
         "place, and it says how many it did not reach. A run cut short, by a signal, a kill or\n"
         "a power cut, is completed by running the same update again.\n"
         "It prints a line for each file refused or rewritten, then one summary line.\n"
         "Exit status 0 when every file is up to date, 2 when any is not.\n"),
         statfile::runUpdate},
        {"replaced", kReplaced, "list | restore COPY | prune", toSay("the copies install kept of files it replaced"),
         toSay("The copies that install and update keep of the files they replace, below DIR in\n"
         "statfile-replaced/TIME/ under the path each had below data (sh/DAYSTAT/600000.DAT),\n"
         "TIME the local time of the run's first copy: one folder a run (a file replaced twice\n"
         "in one run is kept the second time in a folder of its own).\n"
         "  list             each copy as a CSV row: the copy, when it was kept, the file it\n"
         "                   was, its bytes, records, first and last day\n"
         "  restore COPY     puts a copy back, as install puts a file: under the tree's lock,\n"
         "                   durably, never over a better file unless --force, which keeps\n"
         "                   what it replaces; COPY as list names it, or its path\n"
         "  prune            removes, under the lock and durably, the folders of copies kept\n"
         "                   more than --older-than DAYS ago (0: every one)\n"
         "A run that keeps a copy says once when the copies hold more than 100 MB.\n"),
         statfile::runReplaced},
    },
    {
        {"--csv", nullptr, kDump,
         toSay("a header line and one row a record, which statfile make turns back into\n"
         "the same bytes (extra columns unread, length and header appear where the\n"
         "file needs them); what the table says of the file goes to standard error"),
         [](Options& o, const char*, const std::string&) { o.csv = true; }},
        {"--all", nullptr, kCheck, toSay("every file found below a folder, not only those with findings"),
         [](Options& o, const char*, const std::string&) { o.all = true; }},
        {"--header", "HEX", kMake, toSay("the 6 header bytes as 12 hex digits"), setHeader},
        {"--cut", "N", kMake, toSay("drops the last N bytes of the file"), setCut},
        {"--index", nullptr, kInstall | kUpdate,
         toSay("the codes are of indices, such as 000001 and 399001 (update: those of sources\n"
         "without an index column)"),
         [](Options& o, const char*, const std::string&) { o.index = true; }},
        {"--force", nullptr, kMake | kInstall | kUpdate | kReplaced,
         toSay("replaces what the command would not, keeping a copy of it first"),
         [](Options& o, const char*, const std::string&) { o.force = true; }},
        {"--older-than", "DAYS", kReplaced, toSay("replaced prune: the age in days of the copies it removes"), setOlderThan},
        {"--wait", "S", kMake | kInstall | kUpdate | kReplaced, toSay("how long to wait for the tree's lock, in seconds (60; at most 86400)"), setWait},
        {"--root", "DIR", kInstall | kUpdate | kReplaced, toSay("the folder of the host whose data tree takes the files"),
         [](Options& o, const char*, const std::string& v) { o.root = v; }, kInstall | kUpdate | kReplaced,
         toSay(", the folder of the host whose data tree takes the files")},
        {"--list", nullptr, kUpdate, toSay("a line for every file, not only those refused or rewritten"),
         [](Options& o, const char*, const std::string&) { o.list = true; }},
        {"--column", "NAME=FIELD", kMake | kUpdate,
         toSay("reads the CSV's column NAME as FIELD, one of the columns make reads, or\n"
         "update's code and index (--column 日期=date); again for more"),
         [](Options& o, const char*, const std::string& v) { o.columns.push_back(toolcommon::parseColumnAlias(v)); }},
    },
    toSay("FILE, CSV and OUT may be - for standard input or output.\n"),
};

// Runs one command line: kTable.parse turns the arguments into options, operands and the command's
// row, and the row's function does the work. Nothing is caught here, so a UsageError from a setter
// or a command passes up to the caller of run.
int run(const std::vector<std::string>& args) {
    const auto line = kTable.parse(args);
    // Version and help are answered before line.command is touched, so neither starts a command.
    // With both set, version wins.
    if (line.version) return toolcommon::printVersion("statfile");
    if (line.help) {
        std::fputs(kTable.usage(line).c_str(), stdout);
        return 0;
    }
    // The command's return value is passed on unchanged as the exit status: runUpdate, for one,
    // gives 2 when a file was refused or not reached.
    return line.command->run(line.options, line.operands);
}

}  // namespace

int main(int argc, char** argv) { return toolcommon::runTool("statfile", argc, argv, run); }
