// datahost: the stand-in host. Loads a DATA.dll, runs one export the way the
// host does, and shows what the call returned and wrote.
//
// The plug-in finds statistics files below the directory of the running
// program, as it does inside the host (data\sh\DAYSTAT\<code>.DAT and so on),
// so the data tree used is the one beside datahost.exe. The wrapper script
// beside this file runs it against another tree without writing into it.
//
// Exit status: 0 when the call ran, whatever it returned; 2 for bad usage or
// input, or a DLL that is not the plug-in or misbehaves, with one line on
// standard error.
#include "bar_file.h"
#include "daystat/day_stat_file.h"
#include "daystat/market.h"
#include "daystat/run_directory.h"
#include "dll_client.h"
#include "host_memory.h"
#include "number_text.h"
#include "pe_check.h"
#include "platform/platform.h"
#include "record_builder.h"
#include "result_table.h"
#include "svg_chart.h"
#include "tool_files.h"
#include "tool_main.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: datahost [--dll PATH] [--csv] [--svg FILE] EXPORT ...\n"
    "  datahost BIGORDER --code CODE [--index] [--period N] [--param1 X] [--param2 X] --bars FILE\n"
    "  datahost ORDER    --code CODE [--index] [--period N] [--param1 X] [--param2 X] --bars FILE\n"
    "  datahost FIRST    [--code CODE] [--index] [--period N] [--param1 X] [--param2 X] --bars FILE\n"
    "  datahost TEXT SOURCE BEGIN END   (any of them as --source-file F, --begin-file F, --end-file F)\n"
    "The period type defaults to 8 (daily) for BIGORDER and ORDER, 2 for FIRST. A parameter\n"
    "not given is not supplied. DATA.dll is the one beside datahost.exe unless --dll names one.\n";

using hostkit::UsageError;

enum class Export { BigOrder, Order, First, Text };

struct Options {
    bool help = false;
    std::optional<Export> which;
    std::string exportName;
    std::string dll, svg, bars;
    bool csv = false;
    std::optional<std::string> code;
    bool index = false;
    std::optional<std::int32_t> period;
    std::optional<std::uint32_t> params[2];
    std::string textFiles[3];          // source, begin marker, end marker
    std::vector<int> textArgs;         // argv positions of the texts given as arguments
    std::vector<std::string> callOptions;  // the options given that only an indicator takes
};

const char* const kTextFileOptions[3] = {"--source-file", "--begin-file", "--end-file"};

Options parseOptions(int argc, char** argv) {
    Options o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 == argc) throw UsageError(a + " needs a value");
            return argv[++i];
        };
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            if (o.exportName.empty()) {
                o.exportName = a;
                if (a == "BIGORDER") o.which = Export::BigOrder;
                else if (a == "ORDER") o.which = Export::Order;
                else if (a == "FIRST") o.which = Export::First;
                else if (a == "TEXT") o.which = Export::Text;
                else throw UsageError("unknown export \"" + a + "\" (the exports are BIGORDER, ORDER, FIRST and TEXT)");
            } else {
                o.textArgs.push_back(i);
            }
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dll") {
            o.dll = value();
        } else if (a == "--csv") {
            o.csv = true;
            o.callOptions.push_back(a);
        } else if (a == "--svg") {
            o.svg = value();
            o.callOptions.push_back(a);
        } else if (a == "--bars") {
            o.bars = value();
            o.callOptions.push_back(a);
        } else if (a == "--code") {
            o.code = value();
            o.callOptions.push_back(a);
        } else if (a == "--index") {
            o.index = true;
            o.callOptions.push_back(a);
        } else if (a == "--period") {
            const std::string v = value();
            o.period = hostkit::parseInt32(v);
            if (!o.period) throw UsageError("--period takes a whole number such as 8 or 2, not \"" + v + "\"");
            o.callOptions.push_back(a);
        } else if (a == "--param1" || a == "--param2") {
            const std::string v = value();
            auto& p = o.params[a == "--param1" ? 0 : 1];
            p = hostkit::parseFloat32Bits(v);
            if (!p)
                throw UsageError(a + " takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex "
                                     "digits, not \"" + v + "\"");
            o.callOptions.push_back(a);
        } else if (a == kTextFileOptions[0] || a == kTextFileOptions[1] || a == kTextFileOptions[2]) {
            const int k = a == kTextFileOptions[0] ? 0 : a == kTextFileOptions[1] ? 1 : 2;
            o.textFiles[k] = value();
        } else {
            throw UsageError("unknown option " + a);
        }
    }
    if (o.help) return o;
    if (!o.which) throw UsageError("name an export: BIGORDER, ORDER, FIRST or TEXT");
    if (*o.which == Export::Text) {
        if (!o.callOptions.empty()) throw UsageError(o.callOptions[0] + " does not apply to TEXT");
        std::size_t given = o.textArgs.size();
        for (const std::string& f : o.textFiles) given += f.empty() ? 0 : 1;
        if (given != 3)
            throw UsageError("TEXT takes three texts, the source, the begin marker and the end marker, not " +
                             std::to_string(given));
    } else {
        for (int k = 0; k < 3; ++k)
            if (!o.textFiles[k].empty()) throw UsageError(std::string(kTextFileOptions[k]) + " applies to TEXT only");
        if (!o.textArgs.empty()) throw UsageError("unexpected argument \"" + std::string(argv[o.textArgs[0]]) + "\"");
        if (o.bars.empty()) throw UsageError(o.exportName + " needs --bars FILE");
        if (!o.code && *o.which != Export::First) throw UsageError(o.exportName + " needs --code CODE");
    }
    return o;
}

std::string fullPath(const std::string& path) {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n == 0 || n >= sizeof buffer ? path : std::string(buffer, n);
}

std::string dllVersion(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> info(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return "(no version resource)";
    const auto* v = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u", static_cast<unsigned>(HIWORD(v->dwFileVersionMS)),
                  static_cast<unsigned>(LOWORD(v->dwFileVersionMS)), static_cast<unsigned>(HIWORD(v->dwFileVersionLS)));
    std::string out = text;
    if (LOWORD(v->dwFileVersionLS)) out += "." + std::to_string(LOWORD(v->dwFileVersionLS));
    return out;
}

void printField(const char* name, const std::string& value) { std::printf("%-11s %s\n", name, value.c_str()); }

std::string paramText(const std::optional<std::uint32_t>& p) {
    return p ? hostkit::formatFloat32(*p) : std::string("not supplied");
}

// What the plug-in finds for the code, by the same rules: the file's place
// below the program's directory and what it holds, or why there is none.
struct StatFileView {
    bool usable = false;
    std::string text;
};

StatFileView statFileView(const std::string& code, bool index) {
    const auto instrument = data::resolveMarket(code, index);
    if (!instrument) return {false, "none: the code \"" + code + "\" belongs to no market" + (index ? " as an index" : "")};
    const auto made = data::statPath(instrument->market, instrument->fileCode);
    if (!made) return {false, "none: the program's own folder is unknown"};
    const std::string path(made->view());
    std::string shown = path;
    // Run by the wrapper's --root, the run directory's data is a link to the
    // user's tree: name that tree, not the temporary directory.
    const char* tree = std::getenv("DATAHOST_TREE");
    const std::size_t below = data::runDirectory()->size() + std::strlen("\\data\\");
    if (tree && *tree && path.size() > below) {
        shown = std::string(tree) + "/" + path.substr(below);
        std::replace(shown.begin(), shown.end(), '\\', '/');
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {false, shown + ": not found"};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {false, shown + ": a directory, not a file"};
    const std::uint64_t size = data::platform::readWholeFile(path.c_str(), std::nullopt).size();
    std::string text = shown + ": " + std::to_string(size) + " bytes";
    if (size < data::kMinStatFileSize) return {false, text + ", too short to use (34 at least)"};
    const std::uint64_t records = (size - data::kStatHeaderSize) / data::kStatRecordSize;
    text += ", " + std::to_string(records) + " whole record" + (records == 1 ? "" : "s");
    if ((size - data::kStatHeaderSize) % data::kStatRecordSize) text += " and one cut short";
    return {true, text};
}

std::uint32_t callExport(const void* fn, std::initializer_list<std::uint32_t> args, const std::string& name) {
    // The host's own FPU state: the processor defaults.
    hostkit::FpuCallState state{hostkit::kX87Default, 0, hostkit::kMxcsrDefault, 0, 0, 0, 0};
    const std::uint32_t result = hostkit::callChecked(fn, args, state);
    if (state.stackDelta != 0)
        throw std::runtime_error(name + " left the stack pointer " + std::to_string(state.stackDelta) +
                                 " bytes off: it does not remove its own arguments as stdcall does");
    return result;
}

int runIndicator(const Options& o, const hostkit::DataDll& dll, const std::string& dllLine) {
    const datahost::BarFile bars = datahost::readBarFile(o.bars);
    const Export which = *o.which;
    const char* decorated = which == Export::BigOrder ? "_BIGORDER@4" : which == Export::Order ? "_ORDER@4" : "_FIRST@4";
    const std::int32_t period = o.period.value_or(which == Export::First ? data::kFirstPeriod : data::kDailyPeriod);

    hostkit::HostMemory memory(bars.bars.size() * 40 + (1u << 20));
    hostkit::RecordBuilder builder(memory);
    builder.code = o.code;
    builder.indexFlag = o.index ? 1 : 0;
    builder.periodType = period;
    builder.bars = bars.bars;
    for (int k = 0; k < 2; ++k)
        if (o.params[k]) builder.params[k] = {*o.params[k]};
    const data::HostCalcRecord* record = builder.build();

    const hostkit::IndicatorFn fn = which == Export::BigOrder ? dll.bigOrder : which == Export::Order ? dll.order : dll.first;
    const auto returned = static_cast<std::int32_t>(
        callExport(reinterpret_cast<const void*>(fn), {hostkit::argOf(record)}, decorated));
    if (!builder.guardsIntact()) throw std::runtime_error(std::string(decorated) + " wrote outside the result buffer");
    const std::vector<std::uint32_t> slots = builder.results();

    std::string call = o.exportName;
    if (o.code) call += ", code " + *o.code + (o.index ? " (an index)" : " (not an index)");
    call += ", period type " + std::to_string(period) + ", param1 " + paramText(o.params[0]) + ", param2 " +
            paramText(o.params[1]);

    if (!o.svg.empty()) {
        std::vector<datahost::ChartPoint> points;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            datahost::ChartPoint p{datahost::barDate(bars.bars[i]), std::nullopt};
            const float v = hostkit::bitsFloat(slots[i]);
            if (!datahost::untouched(slots[i]) && std::isfinite(v)) p.value = v;
            points.push_back(p);
        }
        hostkit::writeFileAtomically(o.svg, datahost::svgChart(call, points));
    }

    if (o.csv) {
        std::printf("# %s returned %d\n%s", call.c_str(), returned, datahost::resultCsv(bars, slots).c_str());
        return 0;
    }
    std::string returnedText = std::to_string(returned);
    std::optional<StatFileView> statFile;
    if (which != Export::First && o.code) statFile = statFileView(*o.code, o.index);
    if (returned == -1) {
        const std::int32_t wanted = which == Export::First ? data::kFirstPeriod : data::kDailyPeriod;
        if (period != wanted)
            returnedText += " (refused: " + o.exportName + " needs period type " + std::to_string(wanted) + ")";
        else if (which == Export::First && bars.bars.empty())
            returnedText += " (no bars)";
        else if (statFile && !statFile->usable)
            returnedText += " (refused: no usable statistics file)";
        else
            returnedText += " (refused)";
    } else if (which == Export::First) {
        returnedText += " (the last bar's slot)";
    }

    std::printf("%s\n", dllLine.c_str());
    printField("call", call);
    printField("bars", o.bars + ": " + std::to_string(bars.bars.size()) + (bars.bars.size() == 1 ? " bar" : " bars"));
    if (statFile) printField("statistics", statFile->text);
    printField("returned", returnedText);
    if (!bars.bars.empty())
        std::printf("\n%s\"-\": the call left the slot as the host passed it\n", datahost::resultTable(bars, slots).c_str());
    return 0;
}

std::string codePage936(const wchar_t* text, int argument) {
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lost);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 1u, '\0');
    if (n <= 0 || lost || !WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, &out[0], n, nullptr, &lost) || lost)
        throw UsageError("argument " + std::to_string(argument) +
                         " holds characters that code page 936 cannot write; give the text in a file");
    out.resize(static_cast<std::size_t>(n) - 1);
    return out;
}

// A code-page-936 text for a UTF-8 terminal, quoted; bytes that are no
// character of the code page, and control bytes, as \xNN.
std::string shownText(const std::string& bytes) {
    std::string out = "\"";
    bool plain = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        plain = plain && c < 0x80;
        if (c >= 0x80 && i + 1 < bytes.size()) {
            wchar_t wide[2];
            char utf8[8];
            if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, &bytes[i], 2, wide, 2) == 1) {
                const int m = WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
                out.append(utf8, static_cast<std::size_t>(m));
                ++i;
                continue;
            }
        }
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    out += "\" (" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes");
    if (!plain) {
        out += ":";
        char hex[4];
        for (unsigned char c : bytes) {
            std::snprintf(hex, sizeof hex, " %02X", c);
            out += hex;
        }
    }
    return out + ")";
}

int runText(const Options& o, const hostkit::DataDll& dll, const std::string& dllLine, int argc) {
    // The texts given as arguments come from the Unicode command line, so
    // that Chinese text reaches the export as code page 936 whatever the
    // system's own code page.
    int wideCount = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &wideCount), &LocalFree);
    if (!wide || wideCount != argc) throw std::runtime_error("cannot read the texts from the command line");
    std::string texts[3];
    std::size_t next = 0;
    for (int k = 0; k < 3; ++k) {
        if (!o.textFiles[k].empty()) {
            const std::vector<std::uint8_t> bytes = hostkit::readFileBytes(o.textFiles[k]);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] == 0)
                    throw std::runtime_error(o.textFiles[k] + " holds a NUL byte at offset " + std::to_string(i) +
                                             ", where a text would end");
            texts[k].assign(bytes.begin(), bytes.end());
        } else {
            const int argument = o.textArgs[next++];
            texts[k] = codePage936(wide.get()[argument], argument);
        }
    }
    const char resultSlot[1] = {0};
    const auto* result = reinterpret_cast<const char*>(callExport(
        reinterpret_cast<const void*>(dll.textBetween),
        {hostkit::argOf(texts[0].c_str()), hostkit::argOf(texts[1].c_str()), hostkit::argOf(texts[2].c_str()),
         hostkit::argOf(resultSlot)},
        "_\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE@16"));
    std::printf("%s\n", dllLine.c_str());
    printField("call", "TEXT (_取文本内段@16)");
    printField("source", shownText(texts[0]));
    printField("begin", shownText(texts[1]));
    printField("end", shownText(texts[2]));
    if (!result)
        printField("returned", "a null pointer: the empty result");
    else if (!*result)
        printField("returned", "\"\": the empty text");
    else
        printField("returned", shownText(result));
    return 0;
}

LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
    std::fflush(stdout);
    std::fprintf(stderr, "datahost: the call crashed: exception 0x%08lX at address %p\n",
                 e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ExitProcess(2);
}

int run(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto exe = data::platform::executablePath();
    if (!exe) throw std::runtime_error("cannot tell this program's own path");
    data::initRunDirectory(exe->view());
    const std::string dllPath =
        o.dll.empty() ? std::string(data::directoryOf(exe->view(), data::platform::isLeadByte)) + "\\DATA.dll"
                      : fullPath(o.dll);
    datahost::requireWin32Dll(dllPath, hostkit::readFileBytes(dllPath));
    const hostkit::DataDll dll(dllPath);
    const std::string dllLine = "DATA.dll " + dllVersion(dllPath) + "  " + dllPath;
    if (*o.which == Export::Text) return runText(o, dll, dllLine, argc);
    return runIndicator(o, dll, dllLine);
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
    // The same bytes as on Linux: UTF-8, and no CR before each LF.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return hostkit::runTool("datahost", [&] { return run(argc, argv); });
}
