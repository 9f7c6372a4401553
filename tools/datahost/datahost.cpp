// datahost: the stand-in host. Loads a DATA.dll, runs one export the way the
// host does, and shows what the call returned and wrote; or runs one
// indicator over every instrument of the data tree, as the host's screen does.
// Each command has a file of its own; one table names the commands and the
// options, and gives their help.
//
// The plug-in finds statistics files below the directory of the running
// program, as it does inside the host (data\sh\DAYSTAT\<code>.DAT and so on),
// so the data tree used is the one beside datahost.exe. The wrapper script
// beside this file runs it against another tree without writing into it.
//
// Exit status, for scripts: 0 when the call returned a result; 1 when the
// plug-in refused it (returned -1), or, for a screen, when no row holds a
// value; 2 for bad usage or input, or a DLL that is not the plug-in or
// misbehaves, with one line on standard error. The text export refuses
// nothing: it exits 0 whatever it returned.
#include "tools/common/cli_args.h"
#include "tools/common/messages.h"
#include "tools/common/tool_main.h"
#include "tools/datahost/options.h"
#include "tools/datahost/session.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The crash line as a format for fprintf, in the run's language once it is
// known: the handler then needs nothing but the C runtime.
std::string crashFormat = "datahost: the call crashed: exception 0x%08lX at address %p\n";

LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
    std::fflush(stdout);
    datahost::clearProgress();
    std::fprintf(stderr, crashFormat.c_str(), e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ExitProcess(2);
}

int run(const std::vector<std::string>& args) {
    crashFormat = "datahost: " + toolcommon::say("the call crashed: exception %1 at address %2", "0x%08lX", "%p") + "\n";
    static const datahost::Table table = datahost::commandTable(datahost::runIndicator, datahost::runText, datahost::runScreen);
    const datahost::CommandLine line = datahost::parseCommandLine(table, args);
    if (line.version) return toolcommon::printVersion("datahost");
    if (line.help) {
        std::fputs(table.usage(line).c_str(), stdout);
        return 0;
    }
    return line.command->run(line.options, datahost::openSession(line.options));
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
    return toolcommon::runTool("datahost", argc, argv, run);
}
